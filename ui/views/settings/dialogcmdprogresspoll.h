#pragma once
#include "logger_data_handler_class.h"
#include "procstatusreply.h"

#include <QByteArray>
#include <QDialog>
#include <QPointer>
#include <QString>

#include <cstdint>

class QShowEvent;
class QTimer;
namespace Ui {
class DialogCmdProgressPoll;
}

// How long a process dialog waits for the replies to its commands. The defaults are the production values;
// tests shorten them.
struct ProcessCmdTimeouts {
    int start_ms = 30000;
    int status_ms = 3000;
    int kill_ms = 30000;
};

// Starts a numbered process on the logger and watches it until it ends. Showing the dialog sends the start
// command; a timer, running from construction on, polls the process's status; the texts the process reports
// are collected in a coloured log (rich text, every text escaped); a busy bar fills when the process ends, and
// turns red when it failed or took too long, in which case it is killed.
//
// The time-out counts poll intervals, not the time spent waiting for replies: it is reached at the poll whose
// interval sum first exceeds it. Closing the dialog in any way (OK, title-bar button, Escape) stops the polling
// and deletes it without killing the process, so a clean-up is never cut short.
//
// GUI thread only; every command blocks until its reply or its time-out. Never created itself: the subclasses
// DialogOrphanedInodes and DialogPing fix the process.
class DialogCmdProgressPoll : public QDialog {
    Q_OBJECT
public:
    DialogCmdProgressPoll(QWidget* parent, Logger_Data_Handler_Class* data_handler, uint32_t timeout_ms,
                          int poll_interval_ms, const QString& title, const QString& status_text);
    ~DialogCmdProgressPoll() override;

    // Sets the label's text and scrolls to its end.
    void setStatusText(const QString& text);
    void killProc();

    // Test seam: set before the dialog is shown, as showing sends the start command.
    void setCommandTimeouts(const ProcessCmdTimeouts& t) { cmd_timeouts = t; }

    uint32_t getTimeout() const { return timeout_ms; }
    void setTimeout(uint32_t ms) { timeout_ms = ms; }
    uint32_t getElapsed() const { return elapsed_ms; }
    void setElapsed(uint32_t ms) { elapsed_ms = ms; }
    int getPollInterval() const { return poll_interval_ms; }
    void setPollInterval(int ms);
    Logger_Data_Handler_Class* getFacade() const { return data_handler; }
    void setFacade(Logger_Data_Handler_Class* f) { data_handler = f; }
    Ui::DialogCmdProgressPoll* getForm() const { return ui; }
    uint32_t getProcessNumber() const { return process_number; }
    void setProcessNumber(uint32_t n) { process_number = n; }
    // Appends UTF-8 text to the log as it stands.
    void appendToLog(const QByteArray& utf8) { log_text += QString::fromUtf8(utf8); }

public slots:
    void slotTimerTriggered();
    void on_okButton_clicked();

protected:
    void showEvent(QShowEvent* event) override;
    virtual ProcStatusReply pollProcStatus();
    virtual QString getStartCmd();
    void done(int result) override;

private:
    QByteArray send(const QString& cmd, int timeout_ms);
    void appendLogPiece(const char* pattern, const QByteArray& text);

    uint32_t process_number = 0;
    Ui::DialogCmdProgressPoll* ui;
    QTimer* poll_timer = nullptr;
    uint32_t timeout_ms;
    uint32_t elapsed_ms = 0;
    int poll_interval_ms;
    bool polling = false; // a poll waits for the logger
    // One poll and what it shows (slotTimerTriggered without its guard).
    void pollAndShow();
    QPointer<Logger_Data_Handler_Class> data_handler;
    QString log_text;
    ProcessCmdTimeouts cmd_timeouts;
};

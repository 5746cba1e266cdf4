#pragma once
#include "logger_data_handler_class.h"
#include "procstatusreply.h"

#include <QByteArray>
#include <QDialog>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>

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
// GUI thread only. The start command is the user's: it waits for its reply (with the wait window on a slow
// link). Everything after it goes out unattended, in the order the dialog sends it: the status polls, one at a
// time and only once the start has been answered, and the kill; their replies are handled when they come, so
// the dialog and the window stay responsive. Never created itself: the subclasses DialogOrphanedInodes and
// DialogPing fix the process.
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
    // Whether a status poll has gone out and its reply has not been handled yet.
    bool pollPending() const { return polling; }

public slots:
    void slotTimerTriggered();
    void on_okButton_clicked();

protected:
    void showEvent(QShowEvent* event) override;
    // Sends one status poll; `take` gets the decoded reply when it has come (at once when it cannot go out).
    virtual void pollProcStatus(const std::function<void(ProcStatusReply)>& take);
    virtual QString getStartCmd();
    void done(int result) override;

private:
    QByteArray send(const QString& cmd, int timeout_ms);
    // Sends `cmd` unattended, after what the dialog sent before; `take` gets its reply (empty when none came),
    // at once when it cannot go out.
    void sendUnattended(const QString& cmd, int timeout_ms, const std::function<void(const QByteArray&)>& take);
    void appendLogPiece(const char* pattern, const QByteArray& text);
    // Shows one poll's reply and ends the dialog's process when it ended.
    void showPoll(ProcStatusReply r);

    uint32_t process_number = 0;
    Ui::DialogCmdProgressPoll* ui;
    QTimer* poll_timer = nullptr;
    uint32_t timeout_ms;
    uint32_t elapsed_ms = 0;
    int poll_interval_ms;
    bool polling = false; // a poll is out and its reply not handled yet
    bool started = false; // the start command has been answered (or given up): polls may go out
    QPointer<Logger_Data_Handler_Class> data_handler;
    QString log_text;
    ProcessCmdTimeouts cmd_timeouts;
};

#pragma once
#include "appcomponentbaseclass.h"
#include "dialogcmdprogresspoll.h"

#include <QByteArray>
#include <QString>
#include <QWidget>

class AppController;
class Logger_Data_Handler_Class;
class QComboBox;
class QLineEdit;
namespace Ui {
class LoggerSettingsView;
}

// How long the settings page waits for each of its commands, and the time-outs and poll intervals of the
// process dialogs it opens. The defaults are the production values; tests shorten them.
struct LoggerSettingsTimeouts {
    int vbat_out_ms = 1000;
    int set_lan_ms = 15000;
    int get_lan_ms = 3000;
    int set_ssid_ms = 3000;
    int get_ssid_ms = 3000;
    int set_debug_lvl_ms = 2000;
    int get_debug_lvl_ms = 3000;
    int clock_ms = 1000; // each of get_rtc_status, get_datetime and set_datetime
    int ping_timeout_ms = 50000;
    int ping_poll_ms = 500;
    int cleanup_timeout_ms = 5000;
    int cleanup_poll_ms = 1000;
    ProcessCmdTimeouts process_cmds;
};

// The page of the logger's own settings: its clock, the address of its Ethernet port, its Wi-Fi SSID, the debug
// levels of three logger-side log channels, and a status panel (voltages, firmware version, digital inputs and
// outputs, the reset of a tripped supply output). It opens the latency test and the file-system clean-up.
//
// Everything goes to the logger as text commands over the facade's command channel; the page never touches the
// configuration record. GUI thread only: every command blocks until its reply or its time-out. A failure shows a
// warning box and leaves the page usable; nothing is retried.
class LoggerSettingsView : public QWidget, public AppComponentBaseClass {
    Q_OBJECT
public:
    LoggerSettingsView(QWidget* parent, Logger_Data_Handler_Class* data_handler, AppController* controller,
                       const QString& name);
    ~LoggerSettingsView() override;

    void appStateChanged(AppSta_t& state) override;
    // Called by the main window's firmware gate once it has read the version.
    void set_logger_sw_version(int major, int minor);

    // Test seam.
    void setTimeouts(const LoggerSettingsTimeouts& t) { timeouts = t; }
    const LoggerSettingsTimeouts& getTimeouts() const { return timeouts; }

public slots:
    void full_update();
    void on_pushButton_rtc_read_clicked();
    void on_pushButton_rtc_write_clicked();
    void slotEnableDisableGuiNUpdRTC();
    void on_pushButton_reset_vbat_error_clicked();
    void on_pushButton_write_new_lan_ip_clicked();
    void read_lan_ip();
    void read_wifi_ssids();
    void on_pushButton_read_new_lan_ip_clicked();
    void gather_logger_infos();
    void on_pushButton_read_wifi_ssids_clicked();
    void on_pushButton_write_wifi_ssid_clicked();
    void on_fs_pushButton_clicked();
    void on_pushButton_clicked();
    void on_pushButtDbgLvlRead_clicked();
    void on_pushButtDbgLvlWrite_clicked();

private:
    // Sends one command (Latin-1) and returns the reply; empty when none came in time.
    QByteArray send(const QString& cmd, int timeout_ms);
    // Judges the reply of a command that changes something; true for "OK". Other replies show their message.
    bool judgeSetting(const QByteArray& reply, const QString& noReplyText);
    // Reads a "<key>=<a>,<b>" reply into two boxes that were cleared before.
    void readPair(const QString& cmd, int timeout_ms, const QString& noReplyText, const QString& key, QLineEdit* first,
                  QLineEdit* second);
    void warn(const QString& text);
    // The warning about a command's reply, unless the failure is told already (see the facade).
    void warnReply(const QString& text);
    void setClockLabelsEnabled(bool enabled);
    void setClockLabelsVisible(bool visible);
    // Shows a process dialog without parent and without making it modal; it ends itself.
    void openProcessDialog(DialogCmdProgressPoll* dialog);

    Ui::LoggerSettingsView* ui;
    Logger_Data_Handler_Class* data_handler;
    QComboBox* level_boxes[3] = {};
    int32_t levels[3] = {6, 6, 6};
    LoggerSettingsTimeouts timeouts;
};

#pragma once
#include "appcomponentbaseclass.h"
#include "conversionglobal.h"
#include "logging_page_seams.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>

class AppController;
class Logger_Data_Handler_Class;
class IniSettingsFile;
class QRegularExpressionValidator;
class StreamingClass_DBC_Signal;
namespace Ui {
class Logger_Main_View;
}

// The logger's main page: logging and auxiliary-supply status, log trigger, event name and supply mode,
// free storage and the log files on the logger (delete, download), event folders and automatic export
// formats of downloads.
//
// The page reads the facade's working configuration and never writes into it, except for the chosen
// trigger signal; every edit goes out as a changed copy through the facade, and the page shows the record
// again when it comes back (from the logger, or offline from the facade's own receive path). While it
// fills widgets from a record it takes their sending connections off, so showing never sends.
//
// GUI thread only. The text commands of the storage group block the GUI thread until their reply or
// time-out. The settings file is the main window's and is shared with the download dialog; whoever
// changes a value saves the whole file.
//
// The work is split over several sources: the page itself (logger_main_view.cpp), trigger and event name
// (_trigger), storage and log files (_storage), event folders and export formats (_folders).
class Logger_Main_View : public QWidget, public AppComponentBaseClass {
    Q_OBJECT
public:
    Logger_Main_View(QWidget* parent, Logger_Data_Handler_Class* data_handler, IniSettingsFile* settings,
                     AppController* controller, const QString& name);
    ~Logger_Main_View() override;

    void appStateChanged(AppSta_t& state) override;
    // The event folder the page shows (what a download goes to), trimmed; empty when none.
    QString current_event_folder() const;

signals:
    void signal_start_dialog_tcp_file_transfer(QStringList names, QList<qint64> sizes, QString event_folder,
                                               ConversionGlobal::OutputFormatFlags formats);

public slots:
    void full_update();
    // Refills the event folders, then shows the page.
    void show();
    void slot_update_gui_data();
    void request_logfile_infos();
    void enable_disable_logfile_buttons();
    void update_cfg_logtrigger();
    void slot_update_gui_system_infos();
    void send_req_logtrigger_cfg();
    void on_pushButton_refresh_storage_clicked();
    void on_pushButton_delete_selected_logfile_clicked();
    void on_pushButton_download_selected_logfile_clicked();
    void logtrigger_delay_seconds(int);
    void logtrigger_signal_value(double);
    void logtrigger_can_nr(int);
    void connect_disconnect_logtrigger_cfg_spinboxes(bool connect_them);
    void connect_disconnect_logtrigger_signal_combobox(bool connect_it);
    void combobox_logtrigger_signal_filling();
    void trigger_signal_combobox_text_changed(QString text);
    void on_pushButton_set_event_meassurement_name_clicked();
    void gather_logger_infos();
    void fill_combobox_with_event_folders();
    void on_checkBox_generate_mdf4_clicked();
    void on_checkBox_generate_blf_stateChanged(int);
    int get_free_event_folder_nr();
    void on_pushButton_show_folder_clicked();
    void on_pushButton_remove_selected_frolder_from_list_clicked();
    void on_pushButton_add_selected_frolder_from_list_clicked();
    void on_pushButton_select_all_files_less_than_mb_clicked();
    void gather_disc_space_info();
    void comboBox_aux_supply_control_currentIndexChanged(int index);
    void connect_disconnect_aux_supply_control(bool connect_it);
    void on_checkBox_generate_asc_clicked();
    void on_checkBox_generate_asc_zip_clicked();

private:
    // The time-outs of the page's own commands, in proportion to the facade's.
    LoggingCmdTimeouts cmd_timeouts() const;
    void enable_disable_control_groups(bool enable);
    // Sends the working log-trigger record with the form's settings; a non-null signal replaces the
    // record's trigger or multiplexor signal in the copy.
    void send_logtrigger_cfg(const StreamingClass_DBC_Signal* trigger, const StreamingClass_DBC_Signal* mux);
    void set_auto_export_flag(uint8_t flag, bool on);
    // Shows the files of a list reply, newest request wins; rows in reverse reply order.
    void show_logfiles(const QStringList& names, const QList<qint64>& sizes);
    // Saves the shared settings file where the main window keeps it.
    void save_settings();

    Ui::Logger_Main_View* ui;
    Logger_Data_Handler_Class* facade;
    IniSettingsFile* settings;
    QRegularExpressionValidator* name_validator = nullptr;
    // 0 nothing shown yet, 1 "recording", 2 "stopped".
    uint32_t last_logging_state = 0;
};

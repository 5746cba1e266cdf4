#pragma once
#include "appcomponentbaseclass.h"
#include "conversionglobal.h"
#include "inisettingsfile.h"

#include <QByteArray>
#include <QList>
#include <QMainWindow>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class CompactButtonRow;
class DialogCmdWindow;
class Logger_AGM_View;
class Logger_CAN_View;
class Logger_Data_Handler_Class;
class Logger_EtherCAT_View;
class Logger_Ethernet_View;
class Logger_LTE_view;
class Logger_Main_View;
class Logger_RS485_View;
class Logger_gps_view;
class LoggerSettingsView;
class Module_AIM_Messreaeder;
class QAction;
class QCloseEvent;
class QTreeWidgetItem;
class WidgetConverterBase;
namespace Ui {
class MainWindow;
}

// The program's one top-level window and the place where every other component is made.
//
// Construction reads usr_settings.ini (next to the executable), builds the logger facade and every page,
// registering each at the AppController right after making it (the facade first); `main` registers the
// window itself last, so on every state change the window is told after all pages. That matters: the
// firmware gate runs inside the window's appStateChanged for "Connected - Init" and requests further
// states from there.
//
// Everything runs on the GUI thread. Logger commands block it until their reply or time-out; message and
// question boxes go through the prompter (prompter.h) and file dialogs through fileDialogs() (filedialogs.h).
//
// Each page has its own type and folder (ui/views/<family>/) and is made by one line of createPages();
// pages whose views are not built yet are empty widgets of their final type.
class MainWindow : public QMainWindow, public AppComponentBaseClass {
    Q_OBJECT
public:
    MainWindow(QWidget* parent, AppController* controller, const QString& name);
    ~MainWindow() override;

    void appStateChanged(AppSta_t& state) override;

    // Outcomes of the firmware gate (check_logger_sw_version).
    enum GateOutcome {
        GATE_DECLINED = 0,      // firmware differs, update declined; disconnected
        GATE_UPDATE_SENT = 1,   // firmware image sent; disconnected, countdown running
        GATE_UPDATE_FAILED = 2, // sending the image failed; disconnected
        GATE_NO_VERSION = 3,    // no firmware version; disconnected
        GATE_NOT_READY = 5,     // capabilities, readiness or stopping logging failed; disconnected
        GATE_NO_CFG = 6,        // the configuration request failed; disconnected
        GATE_READY = 7,         // logging state set, configuration requested, live data on
        GATE_CANCELLED = 8,     // the user cancelled a step's wait; disconnected
    };

    Logger_Data_Handler_Class* facade() const { return logger_data_handler; }
    IniSettingsFile* settings() { return &usr_settings; }
    QString configurationFileName() const { return cfg_file_name; }
    // True when the configuration on screen differs from what was last loaded, saved, made new or received
    // from the logger. While connected every change goes to the logger, which keeps it, so there is nothing
    // unsaved then.
    bool isConfigurationModified();
    // True while the top row shows some buttons by their icons only (a window too narrow for their texts).
    bool buttonRowCompact() const;
    // The outcome of the last gate run, -1 before the first.
    int lastGateOutcome() const { return last_gate_outcome; }
    // Where usr_settings.ini lives: next to the executable.
    static QString settingsFilePath();
    // Test seam: another settings file for windows made from now on; empty restores the default.
    static void setSettingsFilePath(const QString& path);

public slots:
    void hideAllInterfaceViews();
    void tree_widget_selection_changed();
    void on_pushButton_connect_disconnect_clicked();
    void on_pushButton_new_empty_configuration_clicked();
    void on_pushButton_open_configuration_clicked();
    bool on_pushButton_save_configuration_clicked();
    bool on_pushButton_save_as_configuration_clicked();
    void on_pushButton_info_clicked();
    void show_tcp_error(QString text);
    void show_warning_if_logger_is_connected(QString title, QString text);
    void softwareUpdAutoReconnect();
    void on_comboBox_ipAddr_currentTextChanged(const QString& text);
    void onTranspModeSwitchClicked(bool);
    void on_pushButton_ip_nfo_clicked();
    void on_pushButton_test_TEDitor_clicked();
    // Asks for raw log files and an output folder and opens the converter dialog for them.
    void startConversion(ConversionGlobal::OutputFormat format);
    // Downloads the chosen log files of the logging page into the event folder (the page's
    // signal_start_dialog_tcp_file_transfer).
    void start_dialog_file_download(QStringList names, QList<qint64> sizes, QString event_folder,
                                    ConversionGlobal::OutputFormatFlags formats);

protected:
    // Closing with unsaved edits asks first; Cancel keeps the window open. So does closing while conversions
    // run (they would end with the program).
    void closeEvent(QCloseEvent* event) override;

private:
    void init();
    void fit_tree_width();
    void update_window_title();
    // What the title and the save question call the configuration: its file, the logger it came from, or
    // nothing for a new one.
    QString configuration_name() const;
    // Takes the configuration on screen as the saved one (no "*").
    void mark_configuration_saved();
    // Compares the configuration on screen with the saved one and shows the result in the title.
    void refresh_modified_state();
    // With unsaved edits: "Save the changes to <name>?" with Save, Discard and Cancel. True when the
    // configuration may be replaced now (nothing unsaved, saved, or discarded).
    bool may_replace_configuration();
    // The conversions of the converter windows that have not ended.
    QList<WidgetConverterBase*> unfinished_conversions() const;
    // The connect/disconnect button; `askToSave` is false for the automatic reconnect after an update.
    void connect_or_disconnect(bool askToSave);
    int check_logger_sw_version();
    int run_update_flow(int major, int minor);
    void set_connect_button_icon(bool disconnected);
    void save_ip_address_setting();
    void update_interface_tree(bool all);
    void hide_module_items();
    QTreeWidgetItem* findDataloggerItem() const;
    QWidget* pageForItemText(const QString& text) const;

    // Makes one component with the window as parent, `args`, the window's controller and `name`, and
    // registers it at once, before anything else is made.
    template <typename Component, typename... Args>
    Component* makeRegistered(const QString& name, Args... args)
    {
        auto* component = new Component(this, args..., getController(), name);
        component->registerAtController();
        return component;
    }
    // Makes and registers every page, in registration order (mainwindow_pages.cpp).
    void createPages();
    // Every page, in the order they are stacked in the page frame.
    std::vector<QWidget*> pagesInLayoutOrder() const;

    Ui::MainWindow* ui;
    CompactButtonRow* button_row = nullptr;
    Logger_Data_Handler_Class* logger_data_handler = nullptr;

    // Pages, in the order they are made.
    Logger_Main_View* logger_main_view = nullptr;
    LoggerSettingsView* logger_settings_view = nullptr;
    Logger_gps_view* logger_gps_view = nullptr;
    Logger_AGM_View* logger_agm_view = nullptr;
    Logger_LTE_view* logger_lte_view = nullptr;
    Logger_EtherCAT_View* logger_ethercat_view = nullptr;
    Module_AIM_Messreaeder* module_aim_messreaeder = nullptr;
    Logger_CAN_View* logger_can_view[12] = {};
    Logger_RS485_View* logger_rs485_view[10] = {};
    Logger_Ethernet_View* logger_ethernet_view = nullptr;
    DialogCmdWindow* cmd_window = nullptr;

    QString cfg_file_name;
    // The logger whose configuration is on screen ("Logger 192.168.1.111"), while no file names it.
    QString cfg_logger_name;
    // A digest of the configuration as it was last saved, loaded, made new or received from the logger.
    QByteArray saved_cfg_digest;
    bool cfg_modified = false;
    IniSettingsFile usr_settings;
    int last_gate_outcome = -1;

    // The state to return to when the transparent mode is switched off; one for the whole program.
    static AppSta_t transparent_return_state;
};

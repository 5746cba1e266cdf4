#pragma once
#include "appcomponentbaseclass.h"
#include "doublespinboxdelegate.h"
#include "loada2lasync.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <memory>

class AppController;
class CAN_Msg_Class;
class DBC_File_Parser;
class DialogDaqAssStratSel;
class Dialog_A2L_Loadselector;
class Logger_Data_Handler_Class;
class Model_A2L_Signals;
class Model_CAN_Rx_List_Items;
class Model_DBC_Signals;
class RawMessageBaseClass;
class StreamingClass_A2L_Module;
class StreamingClass_Cfg_CAN;
class StreamingClass_DBC_Signal;
class Ui_Logger_CAN_View;

// The page of one CAN channel (0 to 11): enables the channel and its CCP/XCP session, sends single frames,
// lists the distinct frames received and shows the channel's live DBC and CCP/XCP values and session state.
//
// The page keeps no copy of its record: it reads the channel's record in the facade's working configuration
// at every use and refreshes every widget from it when the facade reports the record (or the whole
// configuration) as updated and on every change of the application state. The enable switches only ask the
// facade to send a changed record; the page shows the new state when the record comes back.
// GUI thread only; the facade's live signals arrive there.
class Logger_CAN_View : public QWidget, public AppComponentBaseClass {
    Q_OBJECT
public:
    Logger_CAN_View(QWidget* parent, Logger_Data_Handler_Class* data_handler, int channel, AppController* controller,
                    const QString& name);
    ~Logger_CAN_View() override;

    void appStateChanged(AppSta_t& state) override;

    Logger_Data_Handler_Class* get_data_handler() const { return data_handler; }
    int get_can_nr() const { return can_nr; }
    // "CAN-<channel>", with "-" and the custom channel-group name when there is one.
    void update_channel_title();

    // The page's models, for its tests and benchmarks.
    Model_CAN_Rx_List_Items* rx_list() const { return rx_list_model; }
    Model_DBC_Signals* dbc_model() const { return dbc_signal_model; }
    Model_A2L_Signals* a2l_model() const { return a2l_signal_model; }

signals:
    void signalCanMsgForwarder(QList<RawMessageBaseClass*> messages);
    void signal_update_can_cfg_window();
    void signal_create_eth_config_dialog(int);
    void signal_enable_can(int, int, int*);
    void signal_send_can_msg(int, int, int, int, int, QByteArray, int*);
    void signal_load_dbc_file(int);

private slots:
    // Transmit panel.
    void on_spinBox_dlc_valueChanged(int value);
    void on_checkBox_fd_format_clicked();
    void on_pushButton_send_msg_clicked();
    void on_checkBox_29_bit_clicked();
    void on_lineEdit_id_textChanged(const QString& text);
    // Channel.
    void on_pushButton_can_enable_clicked();
    void on_pushButton_can_disable_clicked();
    void on_pushButton_can_configuration_clicked();
    // DBC and A2L import.
    void on_pushButton_load_dbc_file_clicked();

public slots:
    void slot_update_cfg_can(int channel);
    void insert_dbc_signals(QList<StreamingClass_DBC_Signal*>* dbcSignals);
    // Live data of the facade: the frames of one batch, and the CCP/XCP session state and last error.
    void slot_receive_can_msg_list(int channel, QList<CAN_Msg_Class*> frames);
    void slot_receive_ccp_xcp_infos(int channel, uchar state, uchar error);

private slots:
    void on_pushButton_save_rx_list_clicked();
    void on_pushButton_remove_selected_clicked();
    void slotA2lModelChanged(bool changed);
    void slotDbcModelChanged(bool changed);

public slots:
    void full_update();
    void set_a2l_configuration(StreamingClass_A2L_Module* module);

private slots:
    void on_pushButton_load_a2l_file_clicked();
    void on_a2lFileLoadFinished(bool ok);
    void on_pushButton_remove_selected_a2l_measurement_clicked();
    void on_pushButton_ccp_enable_clicked();
    void on_pushButton_ccp_disable_clicked();
    void on_pushButton_show_daq_list_clicked();
    void on_buttChanExpOpt_clicked();
    void slotA2lDaqStratSelectionCanceled();
    void slotA2lDaqStratSelectionFinished();
    void on_checkBox_SkipChecks_clicked();

private:
    StreamingClass_Cfg_CAN& record() const;
    void set_editing_enabled(bool on);
    // The CCP/XCP session text while no logger is connected, and after a connect until the logger reports.
    void show_session_connection();
    void connect_dbc_model(bool on);
    void connect_a2l_model(bool on);
    // Transmit panel: the classic rule for lengths 0 to 8, and the long field for an FD length.
    void apply_classic_length(int length);
    void set_long_field(int length);
    void set_length_quietly(int length);
    // Empties the manual acceptance filters and sends the record.
    void reset_filters_and_send_cfg();
    // Closes the strategy and selection windows of an earlier import, which read the loader's module.
    void close_import_windows();
    void open_a2l_selection();
    // When an A2L import would change how the channel meets the bus (bit rate, sample point, mode,
    // listen-only, single shot, termination): one box lists each change as "old -> new". True for Ok or
    // when nothing of that changes.
    bool accept_bus_changes_of_a2l(const StreamingClass_Cfg_CAN& before, const StreamingClass_Cfg_CAN& after);

    Ui_Logger_CAN_View* ui = nullptr;
    int can_nr;
    int last_data_length = 0;
    std::unique_ptr<DBC_File_Parser> dbc_parser;
    Model_DBC_Signals* dbc_signal_model = nullptr;
    Logger_Data_Handler_Class* data_handler;
    Model_CAN_Rx_List_Items* rx_list_model = nullptr;
    DoubleSpinBoxDelegate delegate;
    LoadA2lAsync a2l_loader;
    Model_A2L_Signals* a2l_signal_model = nullptr;
    QPointer<DialogDaqAssStratSel> strategy_dialog;
    QPointer<Dialog_A2L_Loadselector> a2l_selector;
};

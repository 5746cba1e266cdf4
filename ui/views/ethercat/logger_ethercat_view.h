#pragma once
#include "appcomponentbaseclass.h"

#include <QByteArray>
#include <QList>
#include <QModelIndex>
#include <QString>
#include <QVector>
#include <QWidget>

#include <functional>

class AppController;
class Logger_Data_Handler_Class;
class Model_EtherCAT_Signals;
class Model_EtherCAT_Slaves;
class StreamingClass_Cfg_EtherCAT;
class StreamingClass_EtherCAT_Slave;
namespace Ui {
class Logger_ethercat_View;
}

// The page of the logger's EtherCAT master: on/off, sample rate, the master's live state, the discovery of the
// slaves and their TX-PDO signals, the signal table with live values, and the comparison of the configured slaves
// with those on the bus.
//
// The page works on EtherCAT record `ethercat_nr` of the facade's working configuration and changes it only through
// the facade's typed writes (the discovery rebuilds the record's slave list in place and then sends it). GUI thread
// only: every command blocks until its reply or its time-out.
class Logger_EtherCAT_View : public QWidget, public AppComponentBaseClass {
    Q_OBJECT
public:
    // The bus holds at most this many slaves besides the master.
    static constexpr int MAX_SLAVES = 15;
    // A slave reporting more TX-PDO entries than this is not believed.
    static constexpr int MAX_TX_PDO_ENTRIES = 1024;
    // Live process data is taken at most this often.
    static constexpr qint64 LIVE_INTERVAL_MS = 250;

    Logger_EtherCAT_View(QWidget* parent, Logger_Data_Handler_Class* data_handler, int interface_index,
                         AppController* controller, const QString& name);
    ~Logger_EtherCAT_View() override;

    void appStateChanged(AppSta_t& state) override;

    static QString stateText(uchar masterState);
    static QString errorText(quint16 lastErrEnum);
    void updateEnabledWidgets();

    // Test seams: the monotonic clock (ms) of the live-data throttle, which also forgets the throttle's start;
    // and the reply time-out of the discovery commands.
    static void set_live_clock(std::function<qint64()> clock);
    void set_command_timeout_ms(int ms) { cmd_timeout_ms = ms; }

    const QList<StreamingClass_EtherCAT_Slave*>& currentSlaves() const { return current_slaves; }
    Model_EtherCAT_Signals* signalsModel() const { return signals_model; }

public slots:
    void full_update();
    void slot_update_cfg(int ethercat_nr);
    void on_pushButton_ecat_enable_clicked();
    void on_pushButton_ecat_disable_clicked();
    void on_pushButton_show_ecat_details_clicked();
    void on_pushButton_show_ecat_slaves_clicked();
    void on_control_sampling_spinBox_valueChanged(int arg1);
    void on_control_sampling_spinBox_editingFinished();
    void on_pushButton_ecat_reset_clicked();
    void slot_receive_ethercat_infos(int ethercat_nr, uchar masterState, quint16 workingCounter, quint16 lastErrEnum,
                                     quint8 lastErrSlave);
    void slot_signal_data_changed(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                  const QVector<int>& roles);
    void slot_receive_ethercat_prot(int ethercat_nr, unsigned char* data, int length);
    void slot_term_struct_transfer_requested();

private:
    StreamingClass_Cfg_EtherCAT& record() const;
    QByteArray send(const QString& cmd) const;
    // A reply that came and is no error.
    static bool usable(const QByteArray& reply);
    // OK/Cancel before the configured slaves are thrown away; true to go on.
    bool confirmErase(const QString& text);
    StreamingClass_EtherCAT_Slave* slaveFromReply(const QStringList& args, bool cut_name) const;
    void clear_current_slaves();

    Ui::Logger_ethercat_View* ui;
    int ethercat_nr;
    Logger_Data_Handler_Class* facade;
    Model_EtherCAT_Signals* signals_model;
    Model_EtherCAT_Slaves* configured_slaves_model;
    Model_EtherCAT_Slaves* current_slaves_model;
    quint16 pending_sample_rate = 0;
    QList<StreamingClass_EtherCAT_Slave*> current_slaves;
    int cmd_timeout_ms = 1000;
};

#pragma once
#include "appcomponentbaseclass.h"
#include "dialog_status_nfo.h"
#include "eth_frame_class.h"
#include "loada2lasync.h"
#include "model_pcap_packets.h"
#include "model_raw_tunneling_msgs.h"
#include "rawmessagebaseclass.h"
#include "tunnelingmsg.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <cstdint>

class AppController;
class Dialog_A2L_CCP_XCP_DAQs;
class Dialog_A2L_Loadselector;
class Logger_Data_Handler_Class;
class Model_A2L_Signals;
class StreamingClass_A2L_Module;
class StreamingClass_Cfg_Ethernet;
class Ui_Logger_Ethernet_View;

// The page of the logger's Ethernet port: its module selection (XCP on Ethernet, HSFZ), the HSFZ activation,
// OEM tunnelling with the tunnelled CAN and LIN messages, port mirroring with the sniffed packets, the two status
// windows, the HSFZ options and the MDF4 naming of the port's channel groups.
//
// The page keeps no copy of its record: it reads the port's Ethernet record in the facade's working configuration
// at every use and refreshes every widget from it (full_update) when the facade reports the record, a whole
// configuration or a new application state. The enable switches send the record with one field replaced for the
// transfer only, so the page shows what the logger confirmed.
//
// Ownership: tunnelled messages, Ethernet frames and info-record blocks that the facade hands over belong to the
// page; messages and parsed records go to the lists, which delete them when their rows go, and every block is
// released with free(). GUI thread only.
class Logger_Ethernet_View : public QWidget, public AppComponentBaseClass {
    Q_OBJECT
public:
    // The lists keep the newest this many rows.
    static constexpr int MaxMessageRows = 600;
    // Option bits of the HSFZ settings.
    static constexpr uint32_t HsfzOptionLiveData = 0x1;
    static constexpr uint32_t HsfzOptionSkipDiscovery = 0x2;

    Logger_Ethernet_View(QWidget* parent, Logger_Data_Handler_Class* data_handler, int port, AppController* controller,
                         const QString& name);
    ~Logger_Ethernet_View() override;

    int get_eth_nr() const { return port; }
    Logger_Data_Handler_Class* get_data_handler() const { return data_handler; }
    Ui_Logger_Ethernet_View* get_ui() const { return ui; }
    ModelRawTunnelingMsgs* get_tunneling_model() { return &tunnelingModel; }
    ModelPcapPackets* get_packet_model() { return &packetModel; }
    DialogTunnelingNfo* get_tunneling_status_dialog() { return &tunnelingNfoDialog; }
    DialogSniffingNfo* get_sniffing_status_dialog() { return &sniffingNfoDialog; }
    LoadA2lAsync& get_a2l_loader() { return a2lLoader; }
    Model_A2L_Signals* get_signal_model() const { return signalModel; }
    // The page's record in the facade's working configuration, read at every use.
    StreamingClass_Cfg_Ethernet& record() const;
    // The DAQ views and the A2L selection window this page opened and that are still open.
    QList<Dialog_A2L_CCP_XCP_DAQs*> open_daq_views() const;
    Dialog_A2L_Loadselector* open_selection_dialog() const;

    // "ETH-<port>", with "-" and the custom channel-group name when there is one.
    void update_channel_title();
    // Stores the tunnelling target fallback address and sends the record.
    void set_fallback_ip(const QString& address);

    void appStateChanged(AppSta_t& state) override;

signals:
    void sigEthFrameForwarder(QList<RawMessageBaseClass*> frames);

public slots:
    void slot_update_cfg_ethernet(int port);
    void full_update();
    void on_pushButton_eth_configuration_clicked();
    void on_checkBoxModuleXCP_clicked();
    void on_checkBoxModuleHSFZ_clicked();
    // XCP on Ethernet.
    void slot_receive_eth_frameList(int port, QList<ETH_Frame_Class*> frames);
    void slotEthXcpNfos(uint8_t port, int8_t state, int8_t a, int8_t b, int8_t error);
    void slotA2lModelChanged(bool changed);
    void set_a2l_configuration(StreamingClass_A2L_Module* module);
    void on_pushButton_load_a2l_file_clicked();
    void on_a2lFileLoadFinished(bool ok);
    void on_pushButton_remove_selected_a2l_measurement_clicked();
    void on_pushButton_xcp_enable_clicked();
    void on_pushButton_xcp_disable_clicked();
    void on_pushButton_show_daq_list_clicked();
    // HSFZ: tunnelling and mirroring.
    void on_chkBoxActivateHsfz_clicked();
    void on_pushButtTunnelingFallbackIp_clicked();
    void on_pushButtTunnelingStatus_clicked();
    void slotReceiveTunnelingMsgs(int port, QList<TunnelingMsg*> messages);
    void slotReceiveEthHSFZNfo(uchar port, quint8* entry, uint length);
    void on_pushButtTunnelingFilters_clicked();
    void on_pushButtonClearMsgListTun_clicked();
    void on_pushButtonDisTun_clicked();
    void on_pushButtonEnTun_clicked();
    void on_pushButtMirroringFilters_clicked();
    void on_pushButtonEnMirr_clicked();
    void on_pushButtonDisMirr_clicked();
    void slotReceiveEthMirroringNfo(uchar port, quint8* entry, uint length);
    void on_pushButtonPcapSniffingStatus_clicked();
    void on_pushButtonClearMsgListMirr_clicked();
    // Naming and options.
    void on_buttCustomExpOpt_clicked();
    void on_checkBox_LiveData_clicked();
    void on_checkBox_skipDiscovery_clicked();
    // XCP on Ethernet: the DAQ view and the strategy dialog of an import.
    void slotDaqViewClosed();
    void slotA2lDaqStratSelectionFinished();
    void slotA2lDaqStratSelectionCanceled();

private:
    // The XCP state in its colour (invalid: the label's usual colour).
    void show_xcp_status(const QString& text, const QColor& colour = QColor());
    // Module selection from the two module check boxes (one handler for both).
    void select_modules();
    // Sets or clears one HSFZ option bit from a check box and sends the record.
    void set_option_bit(uint32_t bit, bool on);
    void set_hsfz_activation(uint8_t state);
    // Live values are written into the signal model with its change signal disconnected: they never count as a
    // change of the selection.
    void connect_signal_model(bool on);
    // Closes what reads the port's module or the imported one before either is replaced.
    void close_daq_views();
    void close_selection_dialog();
    void close_strategy_dialog();
    void show_selection_dialog(StreamingClass_A2L_Module* imported);

    Ui_Logger_Ethernet_View* ui;
    int port;
    Logger_Data_Handler_Class* data_handler;
    LoadA2lAsync a2lLoader;
    Model_A2L_Signals* signalModel = nullptr;
    ModelRawTunnelingMsgs tunnelingModel;
    bool daqViewOpen = false; // while any DAQ view opened here is open
    QList<QPointer<Dialog_A2L_CCP_XCP_DAQs>> daqViews;
    QPointer<Dialog_A2L_Loadselector> selectionDialog;
    QPointer<QDialog> strategyDialog; // the strategy question of the running import
    ModelPcapPackets packetModel;
    DialogTunnelingNfo tunnelingNfoDialog;
    DialogSniffingNfo sniffingNfoDialog;
};

#pragma once
#include "appcomponentbaseclass.h"
#include "link_timeouts.h"
#include "streaming_frame.h"

#include <QByteArray>
#include <QDataStream>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

class CMD_Handler_Class;
class N5TapCommandLink;
class Data_Handler_Class;
class N5TAPTransparent;
class TerminalStruct;
class StreamingClass_Cfg_AGM;
class StreamingClass_Cfg_LogTrigger;
class StreamingClass_Cfg_Event_Measurement;
class StreamingClass_Cfg_CAN;
class StreamingClass_Cfg_EtherCAT;
class StreamingClass_Cfg_Ethernet;
class AGM_DataContainer;
class GPS_DataContainer;
class LTE_DataContainer;
class CAN_Msg_Class;
class N5Tap_Msg_Class;
class ETH_Frame_Class;
class TunnelingMsg;
class LiveDataDecoder;
class SystemInfo_DataContainer;

// The one logger facade: everything the program says to a logger and hears from it goes through here.
//
// Owns the command-channel thread, the live-data thread and the working configuration "MASTER - Local",
// which outlives every connection. Lives on the GUI thread; a command waits for its reply or its time-out
// while the GUI thread goes on handling events (link_wait.h), and the channel threads' queued signals
// (records sent back, errors, disconnects, keep-alive requests, live data) are held and handled after the
// wait has ended, in their order (when_idle).
//
// A connection that ends without the program asking is told to the user once (signal_show_tcp_error), with
// the reason, whichever notice of it comes first; a command that failed for it, or that the user cancelled,
// needs no message of its own (failure_already_said).
//
// The working configuration changes only through the receive path (slot_streaming_prot_received): by a
// record from the logger, or offline by the same bytes fed in locally by the typed writes. Pages refresh
// from the update signals.
//
// The live-data side (the live-data thread, its hand-over and decoding) lives in its own source files.
class Logger_Data_Handler_Class : public QObject, public AppComponentBaseClass {
    Q_OBJECT
public:
    static constexpr quint16 CMD_PORT = 19867;
    static constexpr quint16 LIVE_DATA_PORT = 19860;

    Logger_Data_Handler_Class(QObject* parent, AppController* controller, const QString& name);
    ~Logger_Data_Handler_Class() override;

    void appStateChanged(AppSta_t& state) override;

    // Test seam: shorter time-outs. The facade gives its channels the defaults of LinkTimeouts when it is
    // built, and production keeps them.
    void set_timeouts(const LinkTimeouts& timeouts);
    // Test seam: send this firmware image, checked against this manifest, instead of the compiled-in one.
    void set_update_file(const QString& image_path, const QString& manifest_path)
    {
        update_image_path = image_path;
        update_manifest_path = manifest_path;
    }
    const LinkTimeouts& get_timeouts() const { return timeouts; }

    // Connection: both channels stand, or neither.
    bool connectLogger(const QHostAddress& address);
    bool is_connected() const;
    // Why the connection ended without the program asking (empty while it stands, and after a disconnect the
    // program asked for): the command channel's reason, or, for a host that never answered as a logger, that it
    // is none. The facade reports it once, through signal_show_tcp_error; a command that failed for it need not
    // be reported again.
    QString lost_connection_reason() const;
    // Whether the failure of the command just made is told already (the connection was lost, and that is
    // said once) or needs no telling (the user cancelled the wait, or its reply did not come during the
    // connect's steps): pages then show no box of their own.
    bool failure_already_said() const;
    // Whether the latest change of the working configuration came from the logger (a record it sent), as
    // opposed to an offline edit. True only while that change is being handled.
    bool handling_logger_record() const { return from_logger; }

    // The steps of a connect (the main window's firmware gate) run between these two calls. Meanwhile a text
    // command or the configuration request whose reply does not come is sent again as long as the connect's
    // time budget lasts (LinkTimeouts::connect_steps_ms, counted from begin_connect_steps), so that a logger
    // that answers again after a stall is connected; an unacknowledged configuration request is left to the
    // step to tell, and a command that got no reply in the end says so with the logger's address.
    void begin_connect_steps();
    void end_connect_steps();
    // Whether the latest text command or configuration request of the facade failed because its reply did not
    // come (rather than a wrong reply, a cancel or a lost connection).
    bool last_command_unanswered() const { return unanswered; }

    // Configuration.
    bool cmd_request_cfg();
    bool save_cfg_to_file(const QString& path);
    bool load_cfg_from_file(const QString& path);

    // Typed record writes: with a logger the record goes out and the working configuration changes when
    // the logger sends it back; without one the same bytes go straight into the receive path.
    bool cmd_write_terminal_struct();
    void cmd_write_gps_enabled(uint8_t enabled);
    void cmd_write_agm_enabled(uint8_t enabled);
    void cmd_write_agm_cfg(const StreamingClass_Cfg_AGM& record);
    void cmd_write_logtrigger_cfg(const StreamingClass_Cfg_LogTrigger& record);
    void cmd_write_event_measurement_name(const StreamingClass_Cfg_Event_Measurement& record);
    void cmd_write_aux_supply_control(uint8_t control);
    void cmd_write_can_enabled(int channel, uint8_t enabled);
    void cmd_write_ccp_xcp_enabled(int channel, uint8_t enabled);
    void cmd_write_can_cfg(int channel, const StreamingClass_Cfg_CAN& record);
    void cmd_write_rs485_supply_out_enabled(int port, uint8_t enabled);
    void cmd_write_rs485_voltage_lvl(int port, int16_t level);
    void cmd_write_n5tap_enabled(int port, uint8_t enabled);
    void cmd_write_n5tap_mode(int port, uint8_t mode, uint8_t sampleRate, int32_t value);
    void cmd_write_ethercat_enabled(int index, uint8_t enabled);
    void cmd_write_ethercat_sample_rate(int index, uint16_t rate);
    void cmd_write_ethercat_cfg(int index, const StreamingClass_Cfg_EtherCAT& record);
    void cmd_write_eth_module_selection(int index, uint8_t selection);
    void cmd_write_eth_xcp_enabled(int index, uint8_t enabled);
    void cmd_write_eth_tunneling_enabled(int index, uint8_t enabled);
    void cmd_write_eth_mirroring_enabled(int index, uint8_t enabled);
    void cmd_write_eth_cfg(int index, const StreamingClass_Cfg_Ethernet& record);
    bool cmd_send_update_file();

    // Text commands on behalf of pages: true on an accepted reply; the reason of a failure in last_error.
    bool cmd_get_software_version(int* major, int* minor);
    bool cmd_get_system_capabilities();
    bool cmd_get_subsystems_rdy();
    bool cmd_get_mst_cpu_hw_version(int* version);
    bool cmd_disable_stop_logging();
    bool cmd_restart_lte();
    bool cmd_write_lte_config(const QString& text);
    bool cmd_read_lte_config(QString* text);
    bool cmd_get_n5tap_channel_infos(int port, int channel, QString* moduleUuid, QString* oneWireUuid,
                                     uint8_t* oneWireStatus, uint8_t* busTermination, QString* bootloaderVersion,
                                     QString* firmwareVersion, QString* hardwareVersion);
    bool cmd_send_can_msg(int channel, uint8_t ext29, uint8_t rtr, int id, uint8_t length, const QByteArray& data);

    // Read directly by the main window and the pages.
    N5TAPTransparent* n5tap_transparent[10] = {}; // one per RS485 port, in port order; owned
    int32_t sys_cap_0 = 0;
    int32_t sys_cap_agm = 0;
    int32_t sys_cap_gps = 0;
    int32_t sys_cap_lte = 0;
    int32_t sys_cap_can_channels = 0;
    int32_t sys_cap_automotive_eth = 0;
    int32_t sys_cap_rs485_ports = 0;
    int32_t sys_cap_ethercat = 0;
    CMD_Handler_Class* cmd_handler = nullptr;
    Data_Handler_Class* data_handler = nullptr;
    // The live-data decoding and its accumulators (owned, a child of the facade), and the logger's system
    // status it keeps: pages read it after signal_system_infos_received. The decoder also offers the
    // transparent RS485 data of each port (signal_transparent_data) for the transparent-mode controllers.
    LiveDataDecoder* live_decoder = nullptr;
    SystemInfo_DataContainer* system_infos = nullptr;
    TerminalStruct* terminal_struct = nullptr;
    QString last_error;

signals:
    void signal_update_cfg_gps();
    void sigUpdCfgAgm();
    void signal_update_cfg_can(int channel);
    void signal_update_cfg_ethernet(int index);
    void signal_update_cfg_rs485(int port);
    void signal_update_cfg_logtrigger();
    void signal_agm_data_list(QList<AGM_DataContainer*> list);
    void signal_gps_data_list(QList<GPS_DataContainer*> list);
    void signal_lte_data_list(QList<LTE_DataContainer*> list);
    void signal_can_msg_list(int channel, QList<CAN_Msg_Class*> list);
    void signal_n5tap_msg_list(int port, QList<N5Tap_Msg_Class*> list);
    void signal_n5tap_TED_infos(int port, int channel, QString text);
    void signal_rs485_infos(int port, uchar status, uint16_t value);
    void signal_n5tap_infos(int port, int channel, uint16_t status);
    void signal_ccp_xcp_infos(int channel, uchar state, uchar last_error);
    void signal_system_infos_received();
    void signal_full_update();
    void signal_show_tcp_error(QString text);
    void signal_show_error_if_connected(QString title, QString text);
    void signal_update_cfg_ethercat(int index);
    void signal_ethercat_infos(int index, uchar a, ushort b, ushort c, uchar d);
    void signal_ethercat_data_prot(int index, unsigned char* data, int size);
    void signal_ethernet_frame_list(int port, QList<ETH_Frame_Class*> list);
    void sigEthTunnelingMsgList(int port, QList<TunnelingMsg*> list);
    void sigEthXcpNfos(uint8_t port, int8_t a, int8_t b, int8_t c, int8_t d);
    void sigEthHSFZNfo(uchar port, quint8* block, uint size);
    void sigEthMirroringNfo(uchar port, quint8* block, uint size);

public slots:
    void disconnectLogger();
    void format_cmd_timeout_error(int type);
    void slot_streaming_prot_received(int type, const QByteArray& payload);
    void slot_take_logger_data(QList<QByteArray*> frames);
    void slot_process_logger_data();
    void send_signals_to_data_receivers();
    void check_emit_tcp_error_signal(QString text);
    void req_keep_alive();

private:
    // The live-data side, defined with the live-data channel: make, wire and release the live-data thread,
    // and reach it as a QObject for invocations by name (null while there is none).
    void init_live_channel();
    void release_live_channel();
    QObject* live_channel() const;
    // Forgets the live frames not yet decoded and what the decoder holds for the pages.
    void drop_live_data();
    // The transparent-mode controllers of the RS485 ports and the command link they share.
    void init_n5tap();
    void release_n5tap();
    std::unique_ptr<N5TapCommandLink> n5tap_link;
    // The working configuration, defined with the receive path.
    void init_configuration();
    void release_configuration();
    // Receive path of the CAN (20-31) and Ethernet (80) records; false for any other type.
    bool receive_can_or_ethernet_record(int type, QDataStream& in);
    // The offline steps after a CAN record, or after a whole configuration (channel -1: all channels).
    void limit_can_dbc_filters(int channel);
    // The firmware image and the manifest it is checked against (test seam; the compiled-in resource by default).
    QString update_image_path = QStringLiteral(":/update_file/update.enc");
    QString update_manifest_path = QStringLiteral(":/update_file/update.enc.manifest");

    // The offline path of the typed writes: the bytes go straight into the receive path.
    void fake_streaming_prot_transfer(int type, const QByteArray& payload);
    // Sends a typed record, or feeds it to the receive path when no logger is connected.
    bool write_record(int type, const QByteArray& payload);
    // Shared judging of the text commands that answer "OK" (or an error).
    bool send_ok_cmd(const QString& cmd, const QString& name, bool error_replies_have_text);
    // Shared judging of the keyed queries; on success *args holds the reply's arguments.
    bool send_query_cmd(const QString& cmd, const QString& name, const QString& key, QByteArray* reply,
                        QStringList* args);
    // Why the text command `name` got no reply: "No CMD-Response. (name)", or why the command channel
    // dropped the connection while it waited.
    QString no_reply_text(const QString& name) const;
    // Sends a text command of the facade and returns its reply; during the connect's steps one whose reply
    // did not come is sent again while the budget lasts (unanswered says whether it came in the end).
    QByteArray send_text(const QString& cmd);
    // During the connect's steps, with time left and the connection standing: a command may be sent again.
    bool may_send_again() const;
    // The reason of an error reply; the channel's own "not connected" after it dropped the connection says why.
    QString error_reply_text(const QByteArray& reply) const;
    // The live-data channel's part of connecting; false (and said) when it cannot connect.
    bool connect_live_channel(const QHostAddress& address);
    // Why a connect attempt to `address`:`port` failed, for the user.
    QString connect_failure_text(const QHostAddress& address, quint16 port, int error, const QString& reason) const;
    // True (with the reason in last_error) when the command channel is gone: a record or request then fails at
    // once instead of waiting out its time-out, and is not taken as an offline edit either.
    bool command_link_lost();
    // Runs `fn` now, or after the wait for the logger in progress has ended.
    void when_idle(std::function<void()> fn);
    // The current connection ended for `fallback` (or the command channel's own reason): said once, then
    // both channels are closed.
    void connection_ended(const QString& fallback);
    // Tells the user `text` about the end of the current connection, unless that end was told already.
    void tell_connection_end(const QString& text);

    // Runs what is held, in order, as long as no wait for the logger is in progress.
    void flush_held();

    std::deque<std::function<void()>> held;
    bool flush_scheduled = false;
    bool from_logger = false;
    // The connection (command channel's serial) whose end needs no more telling.
    quint64 said_serial = 0;

    uint8_t logger_connected = 0;
    QHostAddress logger_address; // of the latest connect
    LinkTimeouts timeouts;
    bool connect_steps = false;
    QElapsedTimer connect_steps_clock;
    bool unanswered = false;
    // The connection numbers of the two channels of the standing connection (0 while none stands), for the
    // live-data channel's thread: a loss it notices ends the command channel's connection at once.
    // Guarded by pair_mutex while the command channel is told, so that it is not told once it is gone.
    std::atomic<quint64> paired_cmd_serial{0};
    std::atomic<quint64> paired_live_serial{0};
    std::mutex pair_mutex;

public:
    // Guards logger_data_frames, shared with the live-data thread.
    QMutex data_mutex;
    QList<QByteArray*> logger_data_frames;
};

#pragma once
#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>

#include "sim_signal_values.h"

#include <cstdint>

class QTcpServer;
class QTcpSocket;
class QTimer;
class SimConfigStore;
class SimRecorder;
class SimSystemState;
class StreamingClass_A2L_Module;
class StreamingClass_A2L_ODT;

// What the simulated logger's live-data stream does. The defaults give a steady, well-formed stream.
struct SimLiveKnobs {
    bool streaming = true;        // false: connections stay open but nothing is sent
    int interval_ms = 10;         // one burst per interval
    int can_per_burst = 12;       // CAN FD frames per burst, spread over the twelve channels
    bool all_record_types = true; // every burst also carries one record of every other type
    int split_bytes = 0;          // >0: each burst is written in pieces of this many bytes
    QByteArray stray_bytes;       // written before every burst (bytes outside any frame)
    QByteArray gps_frame;         // non-empty: this whole frame in place of the generated GPS record
    QByteArray agm_frame;         // likewise for the accelerometer / gyroscope / magnetometer record
    // While the logger's Ethernet record has tunnelling on: tunnelled messages per burst (in one record), and a
    // tunnelling status; while it has mirroring on: sniffed packets per burst, from several IPv4 sources, and a
    // sniffer status.
    int tunneled_per_burst = 8;
    int packets_per_burst = 4;
    // While the logger's Ethernet record has XCP enabled: each of these XCP data transfer objects (PID first)
    // as an XCP on Ethernet frame, and the XCP state record with these four bytes (error, state, a, b) when
    // given, in every burst.
    QList<QByteArray> xcp_dtos;
    QByteArray xcp_state;
    // Every burst also carries a record of XCP on Ethernet, tunnelling, mirroring and a CAN channel's CCP/XCP
    // session, whatever the configuration has on (for tests of the program's decoding). Off, as a logger does:
    // those come only while the configuration has them on.
    bool unconfigured_records = false;
};

// The live-data service of the simulated logger (TCP 19860): streams framed live records of every type the
// program decodes to every connected client, without being asked, and ignores what clients send.
//
// Its CAN frames are what the logger puts on its buses: the generated ones, those of the AIM modules, on every
// enabled channel one frame of a message of the channel's DBC signals per burst, in turn, each data byte
// holding how often that message was sent before (modulo 256), so that its signals change, and on every
// enabled channel whose CCP/XCP is enabled the DAQ lists' transfers. While the logger records, they go to its
// recorder too, also while no client is connected.
//
// Threads: lives in the simulated logger's thread; knobs() and set_knobs() may be called from any thread.
class SimLiveService : public QObject {
    Q_OBJECT
public:
    static constexpr quint16 LIVE_PORT = 19860;

    // `system`, when given, supplies the voltages and status word of the system status records; `config`, when
    // given, is the logger's configuration (read in this object's thread): its Ethernet record switches the
    // streams of OEM tunnelling and port mirroring, and EtherCAT status and data records (0xF9, 0x0A) are
    // streamed only while one of its masters is enabled, as a real logger's master sends nothing when off.
    // `recorder`, when given, gets the CAN frames of every burst while it records.
    explicit SimLiveService(QObject* parent = nullptr, SimSystemState* system = nullptr,
                            const SimConfigStore* config = nullptr, SimRecorder* recorder = nullptr);
    ~SimLiveService() override;

    bool listen(const QHostAddress& address, QString* error, quint16 port = LIVE_PORT);
    SimLiveKnobs knobs() const;
    void set_knobs(const SimLiveKnobs& knobs);
    int client_count() const;
    // Chosen records (whole frames, e.g. from LiveRecordBuilder): written once, with the next burst and
    // ahead of everything generated, also while streaming is off. Any thread.
    void queue_records(const QByteArray& frames);

    // A frame the logger's buses carry besides the configured messages, on `channel`: on an identifier no
    // configured module uses, of a length that identifier always has and the channel can carry (8 bytes on
    // classic CAN, 64 for the extended one on an FD channel).
    static QByteArray busFrame(uint8_t channel, uint32_t counter, bool fd);
    // A CAN identifier of the configuration (bit 31 marks a 29-bit one) as the logger's CAN records carry it
    // (bit 30).
    static uint32_t canIdWord(qint32 canId);
    // The data length a frame of `wanted` bytes has on a channel: at most 8 on classic CAN, the next CAN FD
    // length on an FD channel.
    static int busLength(int wanted, bool fd);
    // One frame of the record type (and subtype, where the type has several), built from the counter; the
    // knobs' frames where they give one. The system status made here has the default status word; the
    // logger's bursts take theirs from its state.
    static QByteArray generate(uint8_t type, uint8_t subtype, uint32_t counter,
                               const SimLiveKnobs& knobs = SimLiveKnobs());
    // The record types (with subtypes) that every burst carries besides its CAN frames. RS485 transparent
    // data is not among them: it only comes as a module's answer to what the program sent (sim_rs485_bus).
    static QList<QPair<uint8_t, uint8_t>> recordTypes();
    // The records of OEM tunnelling and of port mirroring that one burst carries while they are on.
    static QByteArray tunnelingRecords(uint32_t counter, int messages);
    static QByteArray mirroringRecords(uint32_t counter, int packets);
    // One sniffed Ethernet frame: UDP over IPv4 from one of four sources, or now and then an ARP frame.
    static QByteArray sniffedFrame(uint32_t counter);

public slots:
    void close_connections();

private:
    void on_connection();
    void send_burst();
    bool ethercat_running() const;
    // The frames of the DBC messages on the enabled channels; `dbc_ids` gets the identifiers of each channel's
    // messages.
    QByteArray dbc_frames(uint32_t stamp_us, QList<uint32_t> (&dbc_ids)[12]);
    // What XCP on Ethernet, tunnelling and mirroring stream now, as the Ethernet record says.
    QByteArray hsfz_records(const SimLiveKnobs& k);
    // The CCP/XCP sessions on the CAN channels since the last burst: each DAQ list's ODTs once when a period of
    // the list has passed (one CAN frame each: the ODT's PID, then the count of the list's transfers in every
    // other byte) and, every 100 ms, each session's state into `states`. `daq_ids` gets the lists' identifiers.
    QByteArray ccp_xcp_sessions(uint64_t now_us, QList<uint32_t> (&daq_ids)[12], QByteArray* states);
    // The XCP on Ethernet session of the Ethernet port, while its record selects and enables XCP on UDP or
    // TCP: each DAQ list's ODTs (PID first) as Ethernet frames once a period of the list has passed, and every
    // 100 ms the session's running state into `states`.
    QByteArray xcp_eth_session(uint64_t now_us, QByteArray* states);
    // The ODT's data bytes after its PID, `length` in all: each element's measurement as it sweeps its range,
    // the count of the list's transfers where an element has none.
    QByteArray odt_data(const StreamingClass_A2L_Module& module, const StreamingClass_A2L_ODT& odt, int length,
                        uint32_t transfer);
    // The logger's microseconds since its first burst: the time of the DBC and DAQ frames.
    uint64_t bus_time_us();
    // Whether the configuration runs the CAN channel in CAN FD mode.
    bool is_fd(int channel) const;
    // Forgets what was computed from an earlier configuration.
    void follow_configuration();

    QTcpServer* server = nullptr;
    QTimer* timer = nullptr;
    QList<QTcpSocket*> clients;
    uint32_t counter = 0;
    SimSystemState* system = nullptr;
    const SimConfigStore* config = nullptr;
    SimRecorder* recorder = nullptr;
    uint32_t dbc_sent[12] = {};              // DBC frames sent per channel
    QHash<quint64, uint32_t> dbc_times_sent; // per channel (high half) and message identifier
    QElapsedTimer bus_clock;                 // the logger's time, from the first burst
    uint64_t session_clock_us = 0;           // the CCP/XCP sessions' time at the last burst
    QHash<quint64, uint32_t> daq_transfers;  // per channel (high half) and DAQ list; channel 12: Ethernet
    uint64_t eth_session_clock_us = 0;       // the Ethernet XCP session's time at the last burst
    simvalues::ElementValues element_values; // of the configuration of values_revision
    quint64 values_revision = ~quint64(0);
    mutable QMutex mutex;                    // guards current_knobs, queued and client total
    SimLiveKnobs current_knobs;
    QByteArray queued;
    int clients_now = 0;
};

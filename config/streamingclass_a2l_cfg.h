#pragma once
// Everything about one CCP or XCP slave that is not a measurement: how the logger reaches it, the protocol
// parameters its A2L file declares, the user's DAQ assignment strategy and the two owned lists that
// describe the measurement layout (raster/event channels and DAQ lists with their ODTs).
//
// The record owns every raster event and DAQ list in its lists; replacing a list deletes the old elements.
// A copy goes through the blob (the lists are never shared), with transport copied besides.
// GUI thread only; the MDF4 conversion works on its own copy read from a raw-log head.
#include "streamingclass_a2l_daq.h"

#include <QDataStream>
#include <QList>
#include <QString>
#include <QtGlobal>

// Interface of an A2L module.
enum ActiveA2lIf_t : quint8 {
    ACTIVE_A2L_IF_NONE = 0,
    ACTIVE_A2L_IF_CCP_XCP_O_CAN = 1, // CCP on CAN, or XCP on CAN when daq_mode has 0x08
    ACTIVE_A2L_IF_XCP_O_UDP = 2,
    ACTIVE_A2L_IF_XCP_O_TCP = 3,
};

// How measurements are cut into ODT elements.
enum DaqAssStrat_t : quint8 {
    DAQ_ASS_STRAT_NO_SPLIT = 0,
    DAQ_ASS_STRAT_ENFORCE_BYTE_SIZE = 1,
    DAQ_ASS_STRAT_OPT_MSG_CNT = 2,
};

class StreamingClass_A2L_CFG {
public:
    static constexpr qint32 kFormatVersion = 3;

    // daq_flags bits
    static constexpr quint32 kDaqFlagNoOverloadIndication = 0x02;
    static constexpr quint32 kDaqFlagOverloadIndicationPid = 0x04;
    static constexpr quint32 kDaqFlagOverloadIndicationEvent = 0x08;
    static constexpr quint32 kDaqFlagExpandedPids = 0x10;
    // daq_mode bits
    static constexpr quint8 kDaqModeBurst = 0x01;
    static constexpr quint8 kDaqModeDynamic = 0x02;
    static constexpr quint8 kDaqModeXcp = 0x08;
    static constexpr quint8 kDaqModeIdentificationAbsolute = 0x10;
    // consistency bits
    static constexpr quint8 kConsistencyDaq = 0x02;
    static constexpr quint8 kConsistencyOdt = 0x04;
    static constexpr quint8 kConsistencyNotGuaranteed = 0x08;

    // Logger limits on CAN.
    static constexpr int kMaxDaqsPerCan = 16;
    static constexpr int kMaxOdtsPerDaqOnCan = 128;
    static constexpr int kMaxTotalOdts = 127;

    StreamingClass_A2L_CFG();
    StreamingClass_A2L_CFG(const StreamingClass_A2L_CFG& other);
    StreamingClass_A2L_CFG& operator=(const StreamingClass_A2L_CFG& other);
    ~StreamingClass_A2L_CFG();

    // Every member to its default, lists deleted and emptied; protocol_version and transport stay.
    void set_defaults();

    QString get_ip_address() const { return ip_address; }
    void set_ip_address(const QString& address) { ip_address = address; }
    quint16 get_port() const { return port; }
    void set_port(quint16 p) { port = p; }
    QString get_protocol_version() const { return protocol_version; }
    void set_protocol_version(const QString& version) { protocol_version = version; }
    quint32 get_daq_flags() const { return daq_flags; }
    void set_daq_flags(quint32 flags) { daq_flags = flags; }
    quint8 get_max_pid_expanded() const { return max_pid_expanded; }
    void set_max_pid_expanded(quint8 pid) { max_pid_expanded = pid; }
    quint8 get_transport() const { return transport; }
    void set_transport(quint8 t) { transport = t; }

    // Delete the current elements, then own the given ones.
    void set_raster_events(const QList<StreamingClass_A2L_RASTER_EVENT*>& list);
    void set_daqs(const QList<StreamingClass_A2L_DAQ*>& list);

    // The first raster event whose channel is the DAQ list's event channel, or null.
    StreamingClass_A2L_RASTER_EVENT* get_raster_event(const StreamingClass_A2L_DAQ& daq) const;
    // Bytes of all ODT elements, each DAQ list's sum taken modulo 65536; nonzero means an assignment exists.
    int get_assigned_bytes() const;
    // The ODT limit of the slave: 127, or max_pid_expanded + 1 (modulo 256) with expanded PIDs.
    int odt_limit() const;
    // Validates the DAQ lists against the logger's limits; errorText receives the last failed check.
    bool check_daq_limits(QString* errorText = nullptr) const;
    // DAQ numbers, ODT numbers and PIDs, element numbers. The lists of a static slave keep the numbers the
    // slave knows them by (keeps_daq_numbers); the others are numbered by their place.
    void number_daqs_and_odts();
    // Whether the DAQ lists carry their slave's own numbers, which the numbering keeps: a static slave's lists
    // (not dynamic) whose numbers rise from list to list, as the import leaves the numbers a file gives, gaps
    // and all. Lists that were never numbered (all 0) or are out of order are numbered by their place.
    bool keeps_daq_numbers() const;

    // Everything except ip_address, port, protocol_version and transport.
    bool operator==(const StreamingClass_A2L_CFG& other) const;
    bool operator!=(const StreamingClass_A2L_CFG& other) const { return !(*this == other); }

    QString ip_address;
    quint16 port = 0;
    QString protocol_version = QLatin1String("");
    quint8 transport = ACTIVE_A2L_IF_NONE; // streamed by the module, not by this record
    qint16 ccp_version = 0;
    qint16 blob_version = 0;
    qint32 can_id_send = 0;
    qint32 can_id_recv = 0;
    qint16 station_address = 0;
    qint32 baudrate = 0;
    quint8 sample_point = 0;
    quint8 sample_rate = 0;
    quint8 btl_cycles = 0;
    quint8 sjw = 0;
    quint8 address_extension = 0;
    quint32 daq_flags = 0;
    quint8 max_pid_expanded = 0;
    quint8 assign_strategy = DAQ_ASS_STRAT_NO_SPLIT;
    quint8 daq_mode = 0;
    quint8 consistency = 0;
    qint16 byte_order = 0;
    QList<qint16> optional_cmds;
    QList<StreamingClass_A2L_RASTER_EVENT*> raster_events; // owned
    QList<StreamingClass_A2L_DAQ*> daqs;                   // owned, in DAQ-number order
    // The longest ODT entry the slave takes (its DAQ's MAX_ODT_ENTRY_SIZE, in bytes); 0: none shorter than an
    // ODT. The A2L file alone tells it, so it is known right after an import, where the selection places the
    // measurements: not streamed and not compared, kept by a copy.
    quint16 max_odt_entry_size = 0;
};

// Blob of format version 3; transport is not part of it.
QDataStream& operator<<(QDataStream& out, const StreamingClass_A2L_CFG& r);
QDataStream& operator>>(QDataStream& in, StreamingClass_A2L_CFG& r);

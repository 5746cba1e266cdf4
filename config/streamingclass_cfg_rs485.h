#pragma once
// One RS485 port: its supply output and the N5TAP modules on it; configuration record types 50 to 59.
#include <QDataStream>
#include <QList>
#include <QtGlobal>

class N5Tap_TED_Info;

// N5TAP acquisition settings of one port.
class StreamingClass_Cfg_N5TAP {
public:
    quint8 enabled = 0;
    // N5TapMode_t: 0 "High-Speed-Mode  ( up to 6 Channels ) ", 1 "Frame-Mode   ( up to 15 Channels ) ",
    // 2 "refresh DTI-Bus-Voltage", 3 "VKD-Speed-Mode ( up to 12 Channels )"
    quint8 mode = 0;
    // N5TapSampleRate_t: 0 20 kHz, 1 10 kHz, 2 1 kHz, 3 5 kHz
    quint8 sample_rate = 0;
    qint32 value = 1000;
};

QDataStream& operator<<(QDataStream& out, const StreamingClass_Cfg_N5TAP& n5tap);
QDataStream& operator>>(QDataStream& in, StreamingClass_Cfg_N5TAP& n5tap);

// Owns the TED summaries in `ted_infos` (run time only: never streamed, never compared). Not copyable;
// copy the streamed part through the record's blob.
class StreamingClass_Cfg_RS485 {
public:
    StreamingClass_Cfg_RS485() = default;
    ~StreamingClass_Cfg_RS485();
    StreamingClass_Cfg_RS485(const StreamingClass_Cfg_RS485&) = delete;
    StreamingClass_Cfg_RS485& operator=(const StreamingClass_Cfg_RS485&) = delete;

    // Deletes every TED summary and leaves the list empty.
    void clear_ted_infos();

    StreamingClass_Cfg_N5TAP n5tap_cfg;
    QList<N5Tap_TED_Info*> ted_infos; // index = N5TAP channel; owned
    quint8 supply_out_enabled = 0;
    qint16 voltage_lvl = 5500; // mV
};

QDataStream& operator<<(QDataStream& out, const StreamingClass_Cfg_RS485& rs485);
// Reads the streamed settings; the TED summaries stay as they are.
QDataStream& operator>>(QDataStream& in, StreamingClass_Cfg_RS485& rs485);

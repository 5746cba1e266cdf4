#pragma once
// When a recording starts and stops: after a delay, or when a DBC signal on a CAN channel reaches a value;
// optionally a digital input starts a new log file. Configuration record type 40.
#include "streamingclass_dbc_signal.h"

#include <QDataStream>
#include <QtGlobal>

#include <array>

class StreamingClass_Cfg_CAN;

class StreamingClass_Cfg_LogTrigger {
public:
    // Whether the trigger signal, and for a multiplexed trigger signal also its multiplexor switch, are
    // among the DBC signals of channel `can_nr` of the given twelve channel records.
    bool find_trigger_signals(const std::array<StreamingClass_Cfg_CAN, 12>& can) const;
    // Copies `signal` into `mux_signal` through its blob.
    void set_multiplexor_signal(const StreamingClass_DBC_Signal& signal);
    // The seven scalar settings back to their defaults; both signals keep what they hold.
    void reset_settings();

    quint8 trigger_on_signal = 0;     // 0 "delayed start", 1 "start if signal value >="
    quint8 input_options_enabled = 0; // "Digital-Input Option"
    quint8 logfile_split_input = 1;   // 1 "use Input 1", 2 "use Input 2"
    qint32 delay_seconds = 0;
    quint8 stop_if_value_lower = 0;
    double signal_value = 0.0; // physical threshold of the trigger signal
    quint8 can_nr = 0;         // CAN channel 0 to 11 of the trigger signal
    StreamingClass_DBC_Signal trigger_signal;
    StreamingClass_DBC_Signal mux_signal; // multiplexor switch of a multiplexed trigger signal
};

QDataStream& operator<<(QDataStream& out, const StreamingClass_Cfg_LogTrigger& trigger);
// Reads every field whatever the version; the signals' run-time values are not changed.
QDataStream& operator>>(QDataStream& in, StreamingClass_Cfg_LogTrigger& trigger);

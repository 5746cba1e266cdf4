#pragma once
// One signal of one CAN message as a DBC file defines it, with the Record and Live choices of the user.
// Streamed inside the CAN channel record and the log trigger, so its blob is part of the configuration
// format shared with the logger. GUI thread only.
#include <QDataStream>
#include <QList>
#include <QString>
#include <QtGlobal>

// Multiplexing role of a signal (DbcMuxType_t, one byte).
enum DbcMuxType_t : quint8 {
    DBC_MUX_NONE = 0,        // plain signal, always present
    DBC_MUX_MULTIPLEXED = 1, // present only when the message's multiplexor has muxValue
    DBC_MUX_SWITCH = 2,      // the multiplexor switch of the message
};

class StreamingClass_DBC_Signal {
public:
    static constexpr qint32 kFormatVersion = 1;
    // flags bits
    static constexpr quint8 kFlagRecord = 0x01;
    static constexpr quint8 kFlagLive = 0x02;

    // Identity of a signal: same message (number and identifier format) and same name, case-sensitive.
    bool is_same_signal(const StreamingClass_DBC_Signal& other) const;

    QString name = QLatin1String("");
    QString unit = QLatin1String("");
    QString description = QLatin1String("");
    quint8 muxType = DBC_MUX_NONE;
    qint32 muxValue = 0;
    qint16 startBit = 0;
    qint16 bitLength = 0;
    quint8 byteOrder = 1; // 0 Motorola, 1 Intel
    quint8 valueType = 0; // 0 unsigned, 1 signed, 2 float, 3 double
    double factor = 0.0;
    double offset = 0.0;
    double minimum = 0.0;
    double maximum = 0.0;
    quint8 flags = 0;   // kFlagRecord | kFlagLive
    double value = 0.0; // last decoded physical value; run time only, never streamed or compared
    quint8 dlc = 0;
    quint32 msgId = 0;     // without the extended-frame marker
    quint8 isExtended = 0; // 1 for a 29-bit identifier
};

QDataStream& operator<<(QDataStream& out, const StreamingClass_DBC_Signal& signal);
// Reads every field whatever the version; value keeps what it held.
QDataStream& operator>>(QDataStream& in, StreamingClass_DBC_Signal& signal);
// Allocating reader: a new signal (value 0.0) owned by the caller.
QDataStream& operator>>(QDataStream& in, StreamingClass_DBC_Signal*& signal);

// All streamed fields except flags; value takes no part either.
bool operator==(const StreamingClass_DBC_Signal& a, const StreamingClass_DBC_Signal& b);
bool operator!=(const StreamingClass_DBC_Signal& a, const StreamingClass_DBC_Signal& b);

// List operations on an owning list of signals (the list holder owns every element). The signal tables
// never show a multiplexor switch as a row, so positions below skip switches.

// Number of signals that are not multiplexor switches (the tables' row count).
int count_dbc_signals_without_multiplexors(const QList<StreamingClass_DBC_Signal*>& list);
// The signal at row index when switches are skipped; the last signal of the list when no such row exists.
// The list must not be empty.
StreamingClass_DBC_Signal* dbc_signal_at(int index, const QList<StreamingClass_DBC_Signal*>& list);
// Removes and deletes the signal at row index (switches skipped); no such row leaves the list as it is.
void remove_dbc_signal_at(int index, QList<StreamingClass_DBC_Signal*>& list);
// Brings newly chosen signals into a channel's list: every signal of `added` is appended, in order, as a
// copy of its own; a signal of `current` with the same identity gives its flags to the added signal (and
// its copy) and is removed and deleted. `added` stays with its owner, with those flags taken over.
void merge_dbc_signal_list(QList<StreamingClass_DBC_Signal*>& current, QList<StreamingClass_DBC_Signal*>& added);
// The signals of `after` take the last value of the signal of the same identity in `before`, where there is
// one: a record that comes back for an edit keeps the readings on screen.
void keep_dbc_live_values(const QList<StreamingClass_DBC_Signal*>& before,
                          const QList<StreamingClass_DBC_Signal*>& after);

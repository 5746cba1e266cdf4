#pragma once
// One CCP/XCP measurement of an A2L module: what the A2L file says about it, the user's selection flags
// and, apart from that, the live state that the live decoding keeps in the record. The live state is
// never streamed or compared, and every record made by a reader starts with it cleared.
// GUI thread only; the MDF4 conversion works on its own copies read from a raw-log head.
#include <QDataStream>
#include <QString>
#include <QtGlobal>

// Data type of a measurement, one byte.
enum A2lDataType_t : quint8 {
    A2L_UBYTE = 0,
    A2L_SBYTE = 1,
    A2L_UWORD = 2,
    A2L_SWORD = 3,
    A2L_ULONG = 4,
    A2L_SLONG = 5,
    A2L_A_UINT64 = 6,
    A2L_A_INT64 = 7,
    A2L_FLOAT32_IEEE = 8,
    A2L_FLOAT64_IEEE = 9,
};

// Byte order of a measurement, one byte. Codes 0, 2, 4, 5, 6 and 8 are read least significant byte first,
// 1, 3 and 7 most significant byte first.
enum A2lByteOrder_t : quint8 {
    A2L_LITTLE_ENDIAN = 0,
    A2L_BIG_ENDIAN = 1,
    A2L_MSB_LAST = 2,
    A2L_MSB_FIRST = 3,
    A2L_MSB_FIRST_MSW_LAST = 4,
    A2L_MSB_LAST_MSW_FIRST = 5,
    A2L_BYTE_ORDER_6 = 6,
    A2L_BYTE_ORDER_PROTOCOL_MSB_FIRST = 7, // taken from the protocol layer
    A2L_BYTE_ORDER_UNSPECIFIED = 8,
};

// Bit operation applied after the bit mask, one byte.
enum A2lBitOperation_t : quint8 {
    A2L_BITOP_NONE = 0,
    A2L_BITOP_INVERT = 1,
    A2L_BITOP_LEFT_SHIFT = 2,
    A2L_BITOP_RIGHT_SHIFT = 3,
    A2L_BITOP_LEFT_SHIFT_INVERT = 4,
    A2L_BITOP_RIGHT_SHIFT_INVERT = 5,
};

class StreamingClass_A2L_MEASUREMENT {
public:
    static constexpr qint32 kFormatVersion = 1;
    static constexpr int kHelperBytes = 64;
    // selection_flags bits
    static constexpr quint8 kSelRecording = 0x01;
    static constexpr quint8 kSelLive = 0x02;
    static constexpr quint8 kSelReload = 0x04;

    quint8 get_dataType() const { return data_type; }
    // Diagnostic dump of helper_raw_bytes to the debug output.
    void printHelperRawBytes() const;
    // Clears the live state (start_pid, value, value_is_raw and both gathering arrays).
    void clearLiveState();
    // Stores one gathered byte at position pos (0 to 63) and marks it; storing over a marked byte first
    // clears every mark, so a value only completes from bytes of one round. Defined with the live decoding.
    void setHelperRawBytes(int pos, quint8 byte);

    quint8 start_pid = 0; // live state
    QString name;
    QString long_identifier;
    quint8 data_type = A2L_UBYTE;
    QString conversion; // name of the computation method
    double lower_limit = 0.0;
    double upper_limit = 0.0;
    quint64 bit_mask = ~quint64(0);
    quint8 bit_operation = A2L_BITOP_NONE;
    qint64 shift_count = 0;
    quint8 byte_order = A2L_MSB_LAST;
    quint32 ecu_address = 0;
    qint16 ecu_address_extension = 0;
    quint8 selection_flags = 0;
    // Live state below: never streamed, never compared.
    double value = 0.0;
    quint8 value_is_raw = 0;
    quint8 helper_raw_bytes[kHelperBytes] = {};
    quint8 helper_raw_bytes_set[kHelperBytes] = {};
};

QDataStream& operator<<(QDataStream& out, const StreamingClass_A2L_MEASUREMENT& m);
// In-place reader: the live state keeps what it held.
QDataStream& operator>>(QDataStream& in, StreamingClass_A2L_MEASUREMENT& m);
// Allocating reader: a new measurement, live state cleared, owned by the caller.
QDataStream& operator>>(QDataStream& in, StreamingClass_A2L_MEASUREMENT*& m);

// Name, long identifier, data type, conversion, limits (as doubles: a NaN limit is never equal), mask,
// bit operation, shift, byte order, address and extension; selection flags and live state take no part.
bool operator==(const StreamingClass_A2L_MEASUREMENT& a, const StreamingClass_A2L_MEASUREMENT& b);
bool operator!=(const StreamingClass_A2L_MEASUREMENT& a, const StreamingClass_A2L_MEASUREMENT& b);

// The measurements of `after` take the last value of the measurement of the same name, address and extension
// in `before`, where there is one: a module that comes back for an edit keeps the readings on screen.
void keep_a2l_live_values(const QList<StreamingClass_A2L_MEASUREMENT*>& before,
                          const QList<StreamingClass_A2L_MEASUREMENT*>& after);

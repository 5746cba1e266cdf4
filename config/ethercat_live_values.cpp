/*
 * Reads EtherCAT signal values out of process data and gives the names of their type codes. The
 * update goes through the signals slave by slave, has each one read by the single-value reader and
 * stores the result in the signal. That reader takes the width from the type code, checks it
 * against the data size and only then touches the bytes.
 */
#include "ethercat_live_values.h"

const char* ethercat_data_type_name(quint8 code)
{
    // Indexed by the code itself, so the order of the names must not change.
    static const char* const low[] = {"ECT_NOTHING",     "ECT_BOOLEAN",        "ECT_INTEGER8",     "ECT_INTEGER16",
                                      "ECT_INTEGER32",   "ECT_UNSIGNED8",      "ECT_UNSIGNED16",   "ECT_UNSIGNED32",
                                      "ECT_REAL32",      "ECT_VISIBLE_STRING", "ECT_OCTET_STRING", "ECT_UNICODE_STRING",
                                      "ECT_TIME_OF_DAY", "ECT_TIME_DIFFERENCE"};
    static const char* const bits[] = {"ECT_BIT1", "ECT_BIT2", "ECT_BIT3", "ECT_BIT4",
                                       "ECT_BIT5", "ECT_BIT6", "ECT_BIT7", "ECT_BIT8"};
    if (code <= 13)
        return low[code];
    if (code >= 48 && code <= 55)
        return bits[code - 48];
    switch (code) {
    case 15:
        return "ECT_DOMAIN";
    case 16:
        return "ECT_INTEGER24";
    case 17:
        return "ECT_REAL64";
    case 21:
        return "ECT_INTEGER64";
    case 22:
        return "ECT_UNSIGNED24";
    case 27:
        return "ECT_UNSIGNED64";
    default:
        return nullptr;
    }
}

bool ethercat_data_type_is_signed(quint8 code)
{
    // These are the codes whose values the reader below sign-extends.
    return code >= 2 && code <= 4;
}

bool ethercat_signal_value(const unsigned char* process_data, int size, const StreamingClass_EtherCAT_Signal& signal,
                           qint64* value, int* width)
{
    const quint8 code = signal.data_type;
    const int w = (code == 3 || code == 6) ? 2 : (code == 4 || code == 7) ? 4 : 1;
    // Set before the bounds test, so a caller learns the width even when the read fails.
    if (width)
        *width = w;
    // Start bit 20 with code 3 begins at byte 2 and needs bytes 2 and 3, so the size must be at
    // least 4.
    const int first = signal.start_bit / 8;
    if (first + w > size)
        return false;
    const unsigned char* p = process_data + first;
    switch (code) {
    case 1:
        *value = (p[0] >> (signal.start_bit % 8)) & 1;
        break;
    case 2:
        *value = qint8(p[0]);
        break;
    // The cast through qint16 extends the sign: the bytes FE FF give -2.
    case 3:
        *value = qint16(quint16(p[0] | (p[1] << 8)));
        break;
    // Each byte is widened to quint32 first, because it would otherwise be shifted as an int,
    // where a high byte of 0x80 or more does not fit.
    case 4:
        *value = qint32(quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24);
        break;
    case 5:
    case 8:
    case 10:
    case 17:
        *value = p[0];
        break;
    case 6:
        *value = quint16(p[0] | (p[1] << 8));
        break;
    case 7:
        *value = qint64(quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24);
        break;
    default:
        // ECT_BIT1..ECT_BIT8 name the bit of the byte themselves.
        *value = (code >= 48 && code <= 55) ? (p[0] >> (code - 48)) & 1 : 0;
        break;
    }
    return true;
}

void update_raw_values(StreamingClass_Cfg_EtherCAT& record, const unsigned char* data, int length)
{
    constexpr int header = 8;
    // A record of 8 bytes or fewer has no process data, so the old values stay.
    if (!data || length <= header)
        return;
    const unsigned char* process = data + header;
    const int size = length - header;
    for (StreamingClass_EtherCAT_Slave* slave : qAsConst(record.slave_list)) {
        for (StreamingClass_EtherCAT_Signal* signal : qAsConst(slave->signal_list)) {
            qint64 v = 0;
            // Leaves only this slave's signals; the next slave is still read.
            if (!ethercat_signal_value(process, size, *signal, &v))
                break;
            // A negative value keeps its bit pattern, so -2 is stored as 0xFFFFFFFFFFFFFFFE.
            signal->raw_value = quint64(v);
        }
    }
}

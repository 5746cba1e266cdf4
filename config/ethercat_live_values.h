#pragma once
// Live values of the EtherCAT signals: how a signal is read from the process data of a live record. The live
// tables and the MDF4 conversion read them the same way, so that the table shows what a conversion records.
#include "streamingclass_cfg_ethercat.h"

#include <QtGlobal>

// Takes every signal's raw value from an EtherCAT live-data record (`data` from its record-type byte on, `length`
// bytes; the process data begins at byte 8). A signal whose bytes lie beyond the record keeps its value, and so do
// the signals after it in its slave.
void update_raw_values(StreamingClass_Cfg_EtherCAT& record, const unsigned char* data, int length);

// The CoE data type codes of the EtherCAT signals under the names the program shows; nullptr for a code
// without a name.
const char* ethercat_data_type_name(quint8 code);
// Whether the code is one of the signed integer types (their raw values are stored sign-extended).
bool ethercat_data_type_is_signed(quint8 code);

// A signal's value in process data, read the one way the live tables and the MDF4 conversion share: from byte
// start_bit / 8, its bit start_bit % 8 for a boolean, little-endian, signed types sign-extended; types without a
// defined reading give 0 (real types their first byte). `*width` gets the bytes the signal needs from its first
// byte on; false (value untouched) when they lie beyond `size`.
bool ethercat_signal_value(const unsigned char* process_data, int size, const StreamingClass_EtherCAT_Signal& signal,
                           qint64* value, int* width = nullptr);

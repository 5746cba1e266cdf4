#pragma once
// The measurement readers of the bit extraction, taking a measurement record. The extraction itself lives in
// a bottom target that knows no configuration record; these wrappers only hand it the record's fields.
// A failed read (unknown byte order, value outside the payload) comes back as a status to report, never as
// an exception.
#include "bitextract.h"
#include "streamingclass_a2l_measurement.h"

inline A2lValueFormat a2lValueFormat(const StreamingClass_A2L_MEASUREMENT& m)
{
    A2lValueFormat f;
    f.dataType = m.data_type;
    f.byteOrder = m.byte_order;
    f.bitMask = m.bit_mask;
    f.bitOperation = m.bit_operation;
    f.shiftCount = quint64(m.shift_count);
    return f;
}

inline Extracted<uint64_t> extractMeasurementU64(const uint8_t* data, int32_t payloadLength, uint8_t byteOffset,
                                                 const StreamingClass_A2L_MEASUREMENT* m)
{
    return extractMeasurementU64(data, payloadLength, byteOffset, a2lValueFormat(*m));
}

inline Extracted<int64_t> extractMeasurementI64(const uint8_t* data, int32_t payloadLength, uint8_t byteOffset,
                                                const StreamingClass_A2L_MEASUREMENT* m)
{
    return extractMeasurementI64(data, payloadLength, byteOffset, a2lValueFormat(*m));
}

inline Extracted<float> extractMeasurementFloat(const uint8_t* data, int32_t payloadLength, uint8_t byteOffset,
                                                const StreamingClass_A2L_MEASUREMENT* m)
{
    return extractMeasurementFloat(data, payloadLength, byteOffset, a2lValueFormat(*m));
}

inline Extracted<double> extractMeasurementDouble(const uint8_t* data, int32_t payloadLength, uint8_t byteOffset,
                                                  const StreamingClass_A2L_MEASUREMENT* m)
{
    return extractMeasurementDouble(data, payloadLength, byteOffset, a2lValueFormat(*m));
}

/*
 * Checks how a measurement value is taken out of raw bytes as its record describes: data type,
 * byte order, mask and shift. Each test fills a record, passes it with a buffer, a length and an
 * offset, and looks at the value or the status returned.
 */
#include "a2l_measurement_extract.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(A2lMeasurementExtract, ReadsWithTheRecordsFields)
{
    StreamingClass_A2L_MEASUREMENT m;
    m.data_type = A2L_ULONG;
    m.byte_order = A2L_LITTLE_ENDIAN;
    m.bit_mask = 0xFF00;
    m.bit_operation = A2L_BITOP_RIGHT_SHIFT;
    m.shift_count = 8;
    const uint8_t data[] = {0x78, 0x56, 0x34, 0x12};
    // The bytes read as 0x12345678; the mask leaves 0x5600, and shifting right by 8 gives 0x56.
    EXPECT_EQ(extractMeasurementU64(data, 4, 0, &m).value, 0x56u);

    m.data_type = A2L_SWORD;
    m.byte_order = A2L_MSB_FIRST;
    // The record is reused, so the mask and the shift of the first part have to be undone.
    m.bit_mask = ~quint64(0);
    m.bit_operation = A2L_BITOP_NONE;
    const uint8_t neg[] = {0x00, 0xFF, 0xFE};
    // Offset 1 skips the zero byte; 0xFFFE, high byte first, is -2 as a signed word.
    EXPECT_EQ(extractMeasurementI64(neg, 3, 1, &m).value, -2);
}

TEST(A2lMeasurementExtract, NegativeShiftCountIsTakenModulo64AsUnsigned)
{
    StreamingClass_A2L_MEASUREMENT m;
    m.data_type = A2L_UBYTE;
    m.bit_operation = A2L_BITOP_LEFT_SHIFT;
    m.shift_count = -1; // 2^64 - 1, modulo 64 is 63
    const uint8_t data[] = {0x01};
    EXPECT_EQ(extractMeasurementU64(data, 1, 0, &m).value, uint64_t(1) << 63);
}

TEST(A2lMeasurementExtract, FloatDoubleAndFailures)
{
    StreamingClass_A2L_MEASUREMENT m;
    m.data_type = A2L_FLOAT32_IEEE;
    m.byte_order = A2L_LITTLE_ENDIAN;
    const float f = 2.5f;
    uint8_t data[8];
    std::memcpy(data, &f, 4); // little-endian host
    EXPECT_EQ(extractMeasurementFloat(data, 4, 0, &m).value, 2.5f);

    m.data_type = A2L_FLOAT64_IEEE;
    const double d = -7.75;
    std::memcpy(data, &d, 8);
    EXPECT_EQ(extractMeasurementDouble(data, 8, 0, &m).value, -7.75);
    // One byte fewer than a double needs.
    EXPECT_EQ(extractMeasurementDouble(data, 7, 0, &m).status, ExtractStatus::ShortPayload);

    m.byte_order = 9;
    EXPECT_EQ(extractMeasurementDouble(data, 8, 0, &m).status, ExtractStatus::UnknownByteOrder);
}

} // namespace

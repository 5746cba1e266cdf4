/*
 * Pins down how bit fields and typed values are read out of a byte payload. The first part drives
 * extractBits with a mode (0 Intel, 1 whole bytes, 2 Motorola), once for values and once for
 * limits. The raw and measurement readers follow; they take a byte-order code in place of a mode
 * and add sign extension or a floating-point view of the bits. A measurement read is described by
 * the format built in fmt, which also carries mask, bit operation and shift. The tests share just
 * constant byte arrays, so they can run in any order.
 */
#include "bitextract.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

int32_t len(const Bytes& b)
{
    return int32_t(b.size());
}

// ---- extractBits -------------------------------------------------------------------------------------------

struct BitsCase {
    const char* what;
    Bytes data;
    // Counted as byte * 8 + bit, with bit 0 the lowest of its byte. Mode 0 takes it as the field's
    // lowest bit, mode 2 as its highest, and mode 1 uses just startBit / 8, so 13 reads from byte
    // 1 as 8 does.
    int32_t startBit;
    int32_t bitLength;
    int32_t mode;
    uint64_t expected;
};

class ExtractBitsTable : public ::testing::TestWithParam<BitsCase> {};

TEST_P(ExtractBitsTable, GivesTheField)
{
    const BitsCase& c = GetParam();
    const Extracted<uint64_t> r = extractBits(c.data.data(), len(c.data), c.startBit, c.bitLength, c.mode);
    // A failed read ends the case here; otherwise the cases that expect 0 would also match the 0
    // that goes with a failure.
    ASSERT_TRUE(r.ok()) << c.what << ": " << extractStatusText(r.status);
    EXPECT_EQ(r.value, c.expected) << c.what << std::hex << " got 0x" << r.value << " want 0x" << c.expected;
}

const Bytes b12345678 = {0x12, 0x34, 0x56, 0x78};
// A 64-bit field that starts off a byte boundary touches nine bytes: Intel start 7 covers bits 7
// to 70, and bit 70 lies in byte 8.
const Bytes nine = {0x81, 0x42, 0x24, 0x18, 0xA5, 0x5A, 0xC3, 0x3C, 0xFF};

// Intel gathers bits upwards: start 4 with 8 bits takes the high nibble of 0x12 as low digit and
// the low nibble of 0x34 as high digit, which gives 0x41. Motorola runs downwards and goes on at
// bit 7 of the next byte: start 3 with 8 bits takes 2 from 0x12, then 3 from 0x34, giving 0x23.
// Whole-byte mode rounds the length down, so 12 bits read one byte and 7 bits read none, still
// with status Ok.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExtractBitsTable,
    ::testing::Values(BitsCase{"Intel start 4, 8 bits", b12345678, 4, 8, 0, 0x41},
                      BitsCase{"Motorola start 7, 16 bits", b12345678, 7, 16, 2, 0x1234},
                      BitsCase{"Motorola start 3, 4 bits inside one byte", b12345678, 3, 4, 2, 0x2},
                      BitsCase{"Motorola start 3, 8 bits", b12345678, 3, 8, 2, 0x23},
                      BitsCase{"whole bytes start 8, 16 bits", b12345678, 8, 16, 1, 0x3456},
                      BitsCase{"whole bytes: start bit's bit part ignored", b12345678, 13, 16, 1, 0x3456},
                      BitsCase{"whole bytes: remainder below 8 bits not read", b12345678, 8, 12, 1, 0x34},
                      BitsCase{"whole bytes: less than a byte reads nothing", b12345678, 0, 7, 1, 0},
                      BitsCase{"Intel whole word", b12345678, 0, 32, 0, 0x78563412},
                      BitsCase{"Motorola whole word", b12345678, 7, 32, 2, 0x12345678},
                      BitsCase{"Intel across three bytes", b12345678, 6, 12, 0, 0x8D0},
                      BitsCase{"Motorola across three bytes", b12345678, 1, 12, 2, 0x8D1},
                      BitsCase{"Motorola top bit of byte 1", b12345678, 15, 1, 2, 0},
                      BitsCase{"Intel 1 bit, bit 1 of byte 0", b12345678, 1, 1, 0, 1},
                      BitsCase{"Motorola 1 bit, bit 1 of byte 0", b12345678, 1, 1, 2, 1},
                      BitsCase{"Intel 1 bit, bit 4 of byte 1", b12345678, 12, 1, 0, 1},
                      BitsCase{"Motorola 1 bit, bit 4 of byte 1", b12345678, 12, 1, 2, 1},
                      BitsCase{"Intel 64 bits", nine, 0, 64, 0, 0x3CC35AA518244281ull},
                      BitsCase{"Motorola 64 bits", nine, 7, 64, 2, 0x81422418A55AC33Cull},
                      BitsCase{"whole bytes 64 bits", nine, 0, 64, 1, 0x81422418A55AC33Cull},
                      BitsCase{"Intel start 7, 64 bits over nine bytes", nine, 7, 64, 0, 0xFE7986B54A304885ull},
                      BitsCase{"Motorola start 0, 64 bits over nine bytes", nine, 0, 64, 2, 0xA1120C52AD619E7Full},
                      BitsCase{"Intel length 0", b12345678, 5, 0, 0, 0},
                      BitsCase{"whole bytes length 0", b12345678, 5, 0, 1, 0},
                      BitsCase{"Motorola length 0", b12345678, 5, 0, 2, 0}));

// The nine-byte expectations above are worked out by hand; this checks them independently bit by bit.
TEST(ExtractBits, NineByteFieldsAreAssembledExactly)
{
    // Intel start 7: field bit i is buffer bit 7 + i.
    uint64_t intel = 0;
    for (int i = 0; i < 64; ++i) {
        const int pos = 7 + i;
        // The bit is widened to 64 bits before the shift, since i goes up to 63.
        intel |= uint64_t((nine[pos / 8] >> (pos % 8)) & 1u) << i;
    }
    EXPECT_EQ(extractBits(nine.data(), 9, 7, 64, 0).value, intel);
    // Motorola start 0: the field's top bit is bit 0 of byte 0, then bit 7 of byte 1 downwards.
    uint64_t motorola = uint64_t(nine[0] & 1u);
    for (int j = 1; j <= 7; ++j)
        motorola = (motorola << 8) | nine[j];
    // One bit and seven whole bytes make 57 bits; the missing seven are the top seven of byte 8,
    // 0xFF >> 1 = 0x7F.
    motorola = (motorola << 7) | (nine[8] >> 1);
    EXPECT_EQ(extractBits(nine.data(), 9, 0, 64, 2).value, motorola);
}

TEST(ExtractBits, OneBitFieldIsTheSameBitInIntelAndMotorola)
{
    const Bytes data = {0xA5, 0x3C, 0x0F, 0xF0};
    // With one bit, the lowest and the highest bit of the field coincide, so both directions must
    // agree. For k = 10 that is bit 2 of byte 1, which is set in 0x3C, so both modes give 1.
    for (int32_t k = 0; k < 32; ++k) {
        const uint64_t bit = (data[k / 8] >> (k % 8)) & 1u;
        EXPECT_EQ(extractBits(data.data(), 4, k, 1, 0).value, bit) << k;
        EXPECT_EQ(extractBits(data.data(), 4, k, 1, 2).value, bit) << k;
    }
}

TEST(ExtractBits, LengthZeroReadsNothing)
{
    for (int32_t mode : {0, 1, 2}) {
        // An empty field is a success with value 0. No byte is needed, so the null buffer, the
        // payload length of 0 and the far start bit do not matter.
        const Extracted<uint64_t> r = extractBits(nullptr, 0, 1000, 0, mode);
        EXPECT_TRUE(r.ok()) << mode;
        EXPECT_EQ(r.value, 0u) << mode;
    }
}

// ---- bounds and failures -----------------------------------------------------------------------------------

struct BoundCase {
    const char* what;
    int32_t payloadLength; // bytes that really exist
    int32_t startBit;
    int32_t bitLength;
    int32_t mode;
    ExtractStatus expected;
};

class ExtractBitsBounds : public ::testing::TestWithParam<BoundCase> {};

TEST_P(ExtractBitsBounds, NeverReadsOutsideThePayload)
{
    const BoundCase& c = GetParam();
    // Exactly payloadLength bytes on the heap, so that AddressSanitizer sees any read past them.
    std::vector<uint8_t> buffer(static_cast<size_t>(c.payloadLength), 0xFF);
    const Extracted<uint64_t> r = extractBits(buffer.data(), c.payloadLength, c.startBit, c.bitLength, c.mode);
    EXPECT_EQ(r.status, c.expected) << c.what;
    if (!r.ok()) {
        // A failure carries 0 and not part of a field; with the 0xFF fill, bits gathered before
        // the failure would show up here.
        EXPECT_EQ(r.value, 0u) << c.what;
    }
}

// The limit is the last byte the field touches. Intel start 1 with 64 bits ends at bit 64, in byte
// 8, so eight bytes are one too few. Motorola start 7 with 17 bits uses 8 + 8 + 1 bits and needs a
// third byte; start 0 with 64 bits uses 1 + 56 + 7 and needs nine. INT32_MAX + 8 does not fit in
// int32_t, so the check must reach ShortPayload without relying on a wrapped sum. A length of 65
// is InvalidField even though 16 bytes would hold it.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExtractBitsBounds,
    ::testing::Values(BoundCase{"Intel ends at last byte", 8, 0, 64, 0, ExtractStatus::Ok},
                      BoundCase{"Intel one bit past", 8, 1, 64, 0, ExtractStatus::ShortPayload},
                      BoundCase{"Intel nine bytes present", 9, 7, 64, 0, ExtractStatus::Ok},
                      BoundCase{"Intel start in last byte, reaching over", 2, 12, 5, 0, ExtractStatus::ShortPayload},
                      BoundCase{"Intel start beyond payload", 2, 16, 1, 0, ExtractStatus::ShortPayload},
                      BoundCase{"Motorola ends at last byte", 2, 7, 16, 2, ExtractStatus::Ok},
                      BoundCase{"Motorola one byte short", 2, 7, 17, 2, ExtractStatus::ShortPayload},
                      BoundCase{"Motorola inside last byte", 3, 23, 8, 2, ExtractStatus::Ok},
                      BoundCase{"Motorola nine bytes short", 8, 0, 64, 2, ExtractStatus::ShortPayload},
                      BoundCase{"whole bytes exact", 4, 16, 16, 1, ExtractStatus::Ok},
                      BoundCase{"whole bytes one short", 4, 24, 16, 1, ExtractStatus::ShortPayload},
                      BoundCase{"empty payload", 0, 0, 1, 0, ExtractStatus::ShortPayload},
                      BoundCase{"huge start bit", 8, INT32_MAX, 8, 0, ExtractStatus::ShortPayload},
                      BoundCase{"negative start bit", 8, -1, 8, 0, ExtractStatus::InvalidField},
                      BoundCase{"length above 64", 16, 0, 65, 0, ExtractStatus::InvalidField},
                      BoundCase{"negative length", 8, 0, -1, 2, ExtractStatus::InvalidField},
                      BoundCase{"mode 3", 8, 0, 8, 3, ExtractStatus::UnknownByteOrder},
                      BoundCase{"mode -1", 8, 0, 8, -1, ExtractStatus::UnknownByteOrder}));

// ---- raw readers -------------------------------------------------------------------------------------------

TEST(ExtractRaw, ByteOrderSelectsMotorolaOrIntel)
{
    // Here 0 means Motorola and 1 means Intel, unlike the modes of extractBits, where 0 is Intel
    // and 1 is whole bytes. Handing a byte order through as a mode would read the wrong bits.
    EXPECT_EQ(extractRawU64(b12345678.data(), 4, 7, 16, 0).value, 0x1234u);
    EXPECT_EQ(extractRawU64(b12345678.data(), 4, 0, 16, 1).value, 0x3412u);
}

TEST(ExtractRaw, UnknownByteOrderIsReportedNotThrown)
{
    // 2 is a valid mode of extractBits but no byte order here, so it has to be refused and not
    // passed on.
    for (int32_t order : {2, -1, 255}) {
        const Extracted<uint64_t> u = extractRawU64(b12345678.data(), 4, 0, 8, order);
        EXPECT_EQ(u.status, ExtractStatus::UnknownByteOrder);
        EXPECT_EQ(u.value, 0u);
        EXPECT_EQ(extractRawI64(b12345678.data(), 4, 0, 8, order).status, ExtractStatus::UnknownByteOrder);
        EXPECT_EQ(extractRawFloat(b12345678.data(), 4, 0, 32, order).status, ExtractStatus::UnknownByteOrder);
        EXPECT_EQ(extractRawDouble(b12345678.data(), 4, 0, 32, order).status, ExtractStatus::UnknownByteOrder);
    }
}

struct SignedCase {
    Bytes data;
    int32_t startBit;
    int32_t bitLength;
    // 0 is Motorola, 1 is Intel. startBit depends on it: the low nibble of byte 0 is start 3 in
    // Motorola and start 0 in Intel.
    int32_t byteOrder;
    int64_t expected;
};

class ExtractRawSigned : public ::testing::TestWithParam<SignedCase> {};

TEST_P(ExtractRawSigned, SignExtendsFromTheFieldsTopBit)
{
    const SignedCase& c = GetParam();
    const Extracted<int64_t> r = extractRawI64(c.data.data(), len(c.data), c.startBit, c.bitLength, c.byteOrder);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.value, c.expected);
}

// The top bit of the field decides the sign, whatever the width. The 4-bit field 0xA is 1010, so
// 10 - 16 = -6, while 0x5 stays 5. In a one-bit field the only bit is also the sign, so 1 becomes
// -1. With 63 bits the sign is bit 62 and just bit 63 has to be filled in; with 64 bits nothing is
// left to fill.
INSTANTIATE_TEST_SUITE_P(Cases, ExtractRawSigned,
                         ::testing::Values(SignedCase{{0x0A}, 0, 4, 1, -6},                  // 4-bit 0xA
                                           SignedCase{{0x0A}, 3, 4, 0, -6},                  // same, Motorola
                                           SignedCase{{0x05}, 0, 4, 1, 5},                   // top bit clear
                                           SignedCase{{0x01}, 0, 1, 1, -1},                  // one-bit field
                                           SignedCase{{0x80, 0xFF}, 0, 16, 1, -128},         // Intel 16 bits 0xFF80
                                           SignedCase{{0xFF, 0x80}, 7, 16, 0, -128},         // Motorola 16 bits 0xFF80
                                           SignedCase{{0, 0, 0, 0x80}, 0, 32, 1, INT32_MIN}, // 32 bits
                                           SignedCase{
                                               {0, 0, 0, 0, 0, 0, 0, 0x80}, 0, 64, 1, INT64_MIN}, // 64 bits as they are
                                           SignedCase{{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}, 0, 63, 1, -1},
                                           SignedCase{{0xFF}, 0, 0, 1, 0})); // 0-bit field

TEST(ExtractRaw, FloatAndDoubleReinterpretTheBits)
{
    const float f = -1.5f;
    uint32_t fb;
    // memcpy gets the bit pattern without breaking the aliasing rules. -1.5f is 0xBFC00000, so fl
    // holds 00 00 C0 BF and fm holds BF C0 00 00.
    std::memcpy(&fb, &f, 4);
    const Bytes fl = {uint8_t(fb), uint8_t(fb >> 8), uint8_t(fb >> 16), uint8_t(fb >> 24)};
    EXPECT_EQ(extractRawFloat(fl.data(), 4, 0, 32, 1).value, -1.5f);
    const Bytes fm = {uint8_t(fb >> 24), uint8_t(fb >> 16), uint8_t(fb >> 8), uint8_t(fb)};
    EXPECT_EQ(extractRawFloat(fm.data(), 4, 7, 32, 0).value, -1.5f);

    const double d = 1234.5678;
    uint64_t db;
    std::memcpy(&db, &d, 8);
    Bytes dl(8), dm(8);
    // Step i puts byte i of the pattern at i in dl and at 7 - i in dm, so dm is dl reversed. The
    // comparisons below can be exact because the bits are moved without arithmetic.
    for (int i = 0; i < 8; ++i) {
        dl[size_t(i)] = uint8_t(db >> (8 * i));
        dm[size_t(7 - i)] = uint8_t(db >> (8 * i));
    }
    EXPECT_EQ(extractRawDouble(dl.data(), 8, 0, 64, 1).value, d);
    EXPECT_EQ(extractRawDouble(dm.data(), 8, 7, 64, 0).value, d);
}

// ---- data type sizes ---------------------------------------------------------------------------------------

TEST(A2lDataTypeSize, BitsAndBytesOfEveryType)
{
    // Indexed by the type code; the byte sizes are derived from it by dividing by 8.
    const int32_t bits[] = {8, 8, 16, 16, 32, 32, 64, 64, 32, 64};
    for (uint32_t t = 0; t < 10; ++t) {
        EXPECT_EQ(a2lDataTypeSize(t, 0), bits[t]) << t;
        EXPECT_EQ(a2lDataTypeSize(t, 1), bits[t] / 8) << t;
        EXPECT_EQ(a2lDataTypeSize(t, 2), bits[t]) << t; // only 1 selects bytes
    }
    EXPECT_EQ(a2lDataTypeSize(9, 1), 8);
    // A code past the last type has size 0 in both units, however large it is, so callers can tell
    // an unknown type by the 0.
    for (uint32_t t : {10u, 255u, 0xFFFFFFFFu}) {
        EXPECT_EQ(a2lDataTypeSize(t, 0), 0);
        EXPECT_EQ(a2lDataTypeSize(t, 1), 0);
    }
}

// ---- measurement readers -----------------------------------------------------------------------------------

A2lValueFormat fmt(uint32_t type, int32_t order, uint64_t mask = ~0ull, uint8_t op = 0, uint64_t shift = 0)
{
    // The default arguments make a plain read: a mask of all ones keeps every bit and operation 0
    // leaves the value alone. Tests that give just type and order therefore see the bytes as they
    // are.
    A2lValueFormat f;
    f.dataType = type;
    f.byteOrder = order;
    f.bitMask = mask;
    f.bitOperation = op;
    f.shiftCount = shift;
    return f;
}

TEST(ExtractMeasurement, UwordAtOffsetOneInEveryByteOrder)
{
    const Bytes data = {0x12, 0x34, 0x56};
    const uint64_t little = 0x5634, big = 0x3456;
    // Codes 1, 3 and 7 read the high byte first, the other six the low byte first. Offset 1 holds
    // 34 56, which gives 0x3456 or 0x5634.
    const uint64_t expected[9] = {little, big, little, big, little, little, little, big, little};
    for (int32_t order = 0; order <= 8; ++order)
        EXPECT_EQ(extractMeasurementU64(data.data(), 3, 1, fmt(2, order)).value, expected[order]) << order;
}

TEST(ExtractMeasurement, UbyteIsTheSameByteInEveryByteOrder)
{
    // A single byte has no order, so the nine codes must agree. Offset 2 is the last byte, so
    // asking for more than one byte would fail.
    const Bytes data = {0x12, 0x34, 0x56};
    for (int32_t order = 0; order <= 8; ++order)
        EXPECT_EQ(extractMeasurementU64(data.data(), 3, 2, fmt(0, order)).value, 0x56u) << order;
}

TEST(ExtractMeasurement, WidthsOfEveryTypeLittleAndBig)
{
    // 0xAA stands in front of the value at offset 1 and would turn up in the results if the offset
    // were ignored.
    const Bytes data = {0xAA, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08};
    struct Row {
        uint32_t type;
        uint64_t little, big;
    };
    const Row rows[] = {
        {0, 0x01, 0x01},
        {1, 0x01, 0x01},
        {2, 0x0201, 0x0102},
        {3, 0x0201, 0x0102},
        {4, 0x04030201, 0x01020304},
        {5, 0x04030201, 0x01020304},
        {6, 0x0807060504030201ull, 0x0102030405060708ull},
        {7, 0x0807060504030201ull, 0x0102030405060708ull},
        {8, 0x04030201, 0x01020304},
        {9, 0x0807060504030201ull, 0x0102030405060708ull},
    };
    // Types 8 and 9 go through the integer reader as well and give the raw bit pattern, not a
    // converted number.
    for (const Row& r : rows) {
        EXPECT_EQ(extractMeasurementU64(data.data(), 9, 1, fmt(r.type, 0)).value, r.little) << r.type;
        EXPECT_EQ(extractMeasurementU64(data.data(), 9, 1, fmt(r.type, 1)).value, r.big) << r.type;
    }
}

TEST(ExtractMeasurement, SignedByteWithMask)
{
    const Bytes data = {0xF0};
    // 0xF0 has bit 7 set, so 240 - 256 = -16. The mask 0x0F removes the four set bits, the sign
    // among them, and 0 remains.
    EXPECT_EQ(extractMeasurementI64(data.data(), 1, 0, fmt(1, 0)).value, -16);
    EXPECT_EQ(extractMeasurementI64(data.data(), 1, 0, fmt(1, 0, 0x0F)).value, 0);
}

TEST(ExtractMeasurement, SignExtendsByTheTypesWidth)
{
    // Low byte first, this buffer is negative at three widths: 0x8000, 0xFFFF8000 and
    // 0xFFFFFFFFFFFF8000 are each -32768.
    const Bytes data = {0x00, 0x80, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(extractMeasurementI64(data.data(), 8, 0, fmt(3, 0)).value, INT16_MIN); // SWORD 0x8000
    EXPECT_EQ(extractMeasurementI64(data.data(), 8, 0, fmt(5, 0)).value, -32768);    // SLONG 0xFFFF8000
    EXPECT_EQ(extractMeasurementI64(data.data(), 8, 0, fmt(7, 0)).value, -32768);    // A_INT64 as it is
    // Type 2 is unsigned, yet the signed reader extends from bit 15: the width of the type counts,
    // not its signedness.
    EXPECT_EQ(extractMeasurementI64(data.data(), 8, 0, fmt(2, 0)).value, INT16_MIN); // sign by type width
    const Bytes positive = {0xFF, 0x7F};
    EXPECT_EQ(extractMeasurementI64(positive.data(), 2, 0, fmt(3, 0)).value, 0x7FFF);
}

TEST(ExtractMeasurement, SignExtensionFollowsTheBitOperation)
{
    const Bytes data = {0x7F};
    // SIGN_EXTEND of an SBYTE without a mask of its own: bit 7 is the sign, and 0x7F keeps its value.
    EXPECT_EQ(extractMeasurementI64(data.data(), 1, 0, fmt(1, 0, ~0ull, 1)).value, 127);
    // Shifting 0x40 left by one sets bit 7: negative as SBYTE.
    const Bytes d40 = {0x40};
    EXPECT_EQ(extractMeasurementI64(d40.data(), 1, 0, fmt(1, 0, ~0ull, 2, 1)).value, -128);
    // A clear sign bit leaves what the operation made: 0x80 shifted left by one is 0x100, bit 7 clear.
    const Bytes d80 = {0x80};
    // The result is not cut back to eight bits, so 256 comes out although the type is one byte
    // wide.
    EXPECT_EQ(extractMeasurementI64(d80.data(), 1, 0, fmt(1, 0, ~0ull, 2, 1)).value, 0x100);
}

struct OpCase {
    uint8_t op;
    // Taken modulo 64, so 72 acts as 8 and 64 as 0; in C++ a shift of a 64-bit value by 64 or more
    // is undefined.
    uint64_t shift;
    uint64_t expected;
};

class ExtractMeasurementOps : public ::testing::TestWithParam<OpCase> {};

TEST_P(ExtractMeasurementOps, MaskThenBitOperation)
{
    const OpCase& c = GetParam();
    // Low byte first this is 0x12345678, and the mask 0xFF00 leaves 0x5600 for the operation. The
    // order matters: shifting right by 8 before masking would give 0x3400 and not 0x56.
    const Bytes data = {0x78, 0x56, 0x34, 0x12};
    EXPECT_EQ(extractMeasurementU64(data.data(), 4, 0, fmt(4, 0, 0xFF00, c.op, c.shift)).value, c.expected)
        << int(c.op);
}

// The mask's top bit, 15, moves with the shift: to 23 for code 4 and to 7 for code 5. Both are
// clear in the results, so these codes match the plain shifts 2 and 3. A shift of 63 leaves 0
// because the highest set bit of 0x5600 is bit 14.
INSTANTIATE_TEST_SUITE_P(Cases, ExtractMeasurementOps,
                         ::testing::Values(OpCase{0, 8, 0x5600},   // none
                                           OpCase{1, 8, 0x5600},   // sign extension, sign (bit 15) clear
                                           OpCase{2, 8, 0x560000}, // shift left
                                           OpCase{3, 8, 0x56},     // shift right
                                           OpCase{4, 8, 0x560000}, // shift left, sign extension (bit 23 clear)
                                           OpCase{5, 8, 0x56},     // shift right, sign extension (bit 7 clear)
                                           OpCase{6, 8, 0x5600},              // unknown: unchanged
                                           OpCase{255, 8, 0x5600},            // unknown: unchanged
                                           OpCase{3, 72, 0x56},               // shift modulo 64
                                           OpCase{2, 64, 0x5600},             // 64 is shift 0
                                           OpCase{3, 63, 0}));

// SIGN_EXTEND (codes 1, 4 and 5) extends the sign bit of the masked and shifted value: the highest bit of the
// mask (within the data type) after the same shift. The value then is one of the data type: an unsigned type
// holds the extended value's bits of its width.
TEST(ExtractMeasurement, SignExtendExtendsTheTopBitOfTheMaskAfterTheShift)
{
    struct Case {
        const char* what;
        uint32_t type;
        int32_t order;
        uint64_t mask;
        uint8_t op;
        uint64_t shift;
        Bytes data;
        int64_t signedValue;    // extractMeasurementI64
        uint64_t unsignedValue; // extractMeasurementU64
    };
    // Take mask 0xFFF0, shift 4 and bytes 00 80: the value 0x8000 passes the mask and becomes
    // 0x0800. The mask's top bit has moved from 15 to 11 and is set there, so the result is 0x0800
    // - 0x1000 = -2048; the unsigned reader gives its low 16 bits, 0xF800. Bits above the mask
    // have no say, as 0xF800 is first cut to 0x0800. A one-bit mask makes that bit the sign, 4 - 8
    // = -4, and an empty mask leaves 0.
    const Case cases[] = {
        {"SWORD, mask 0x0FFF, 0x07FF", 3, 0, 0x0FFF, 1, 0, {0xFF, 0x07}, 2047, 0x07FF},
        {"SWORD, mask 0x0FFF, 0x0800", 3, 0, 0x0FFF, 1, 0, {0x00, 0x08}, -2048, 0xF800},
        {"SWORD, mask 0x0FFF, 0x0FFF", 3, 0, 0x0FFF, 1, 0, {0xFF, 0x0F}, -1, 0xFFFF},
        {"SWORD, mask 0x0FFF, bits above the mask", 3, 0, 0x0FFF, 1, 0, {0x00, 0xF8}, -2048, 0xF800},
        {"SWORD, mask 0x0FFF, big-endian", 3, 3, 0x0FFF, 1, 0, {0x08, 0x00}, -2048, 0xF800},
        {"SWORD, mask 0xFFF0 shifted right by 4, 0x8000", 3, 0, 0xFFF0, 5, 4, {0x00, 0x80}, -2048, 0xF800},
        {"SWORD, mask 0xFFF0 shifted right by 4, 0x7FF0", 3, 0, 0xFFF0, 5, 4, {0xF0, 0x7F}, 2047, 0x07FF},
        {"SBYTE, mask 0x0F shifted left by 4, 0x08", 1, 0, 0x0F, 4, 4, {0x08}, -128, 0x80},
        {"SBYTE, mask 0x0F shifted left by 4, 0x07", 1, 0, 0x0F, 4, 4, {0x07}, 112, 0x70},
        {"SLONG, mask 0x00FF0000 shifted right by 16", 5, 0, 0x00FF0000, 5, 16, {0, 0, 0x80, 0}, -128, 0xFFFFFF80},
        {"SWORD without a mask: its own sign bit", 3, 0, ~0ull, 1, 0, {0x00, 0x80}, -32768, 0x8000},
        {"SWORD without a mask, positive", 3, 0, ~0ull, 1, 0, {0xFF, 0x7F}, 32767, 0x7FFF},
        {"UWORD, mask 0x0FFF, 0x0800", 2, 0, 0x0FFF, 1, 0, {0x00, 0x08}, -2048, 0xF800},
        {"UWORD, mask 0x0FFF, 0x07FF", 2, 0, 0x0FFF, 1, 0, {0xFF, 0x07}, 2047, 0x07FF},
        {"A_INT64 shifted right by 4: the sign comes down with it", 7, 0, ~0ull, 5, 4,
         {0, 0, 0, 0, 0, 0, 0, 0x80}, int64_t(0xF800000000000000ull), 0xF800000000000000ull},
        {"a mask of one bit", 3, 0, 0x0004, 1, 0, {0x04, 0x00}, -4, 0xFFFC},
        {"an empty mask", 3, 0, 0, 1, 0, {0xFF, 0xFF}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const A2lValueFormat f = fmt(c.type, c.order, c.mask, c.op, c.shift);
        const Extracted<int64_t> s = extractMeasurementI64(c.data.data(), len(c.data), 0, f);
        const Extracted<uint64_t> u = extractMeasurementU64(c.data.data(), len(c.data), 0, f);
        // ASSERT leaves the whole test, so the rows after a failed read are not run; the trace
        // names the row that stopped it.
        ASSERT_TRUE(s.ok());
        ASSERT_TRUE(u.ok());
        EXPECT_EQ(s.value, c.signedValue);
        EXPECT_EQ(u.value, c.unsignedValue);
    }
}

TEST(ExtractMeasurement, UnknownDataTypeStartsFromZero)
{
    const Bytes data = {0x12};
    // Type 10 is the first code without a size, so no byte is fetched and the value stays 0 with
    // status Ok.
    EXPECT_EQ(extractMeasurementU64(data.data(), 1, 0, fmt(10, 0)).value, 0u);
    // No bit of the value, so no sign to extend.
    EXPECT_EQ(extractMeasurementU64(data.data(), 1, 0, fmt(10, 0, ~0ull, 1)).value, 0u);
    EXPECT_EQ(extractMeasurementI64(data.data(), 1, 0, fmt(10, 0, ~0ull, 1)).value, 0);
    // It reads no byte, so even an offset beyond the payload is no failure.
    EXPECT_TRUE(extractMeasurementU64(data.data(), 1, 200, fmt(10, 0)).ok());
}

TEST(ExtractMeasurement, FloatAndDouble)
{
    const float f = 3.25f;
    uint32_t fb;
    std::memcpy(&fb, &f, 4);
    // The leading 0 moves the float to offset 1. 3.25f is 0x40500000, stored as 40 50 00 00, and
    // order 3 reads the high byte first.
    const Bytes fbig = {0, uint8_t(fb >> 24), uint8_t(fb >> 16), uint8_t(fb >> 8), uint8_t(fb)};
    EXPECT_EQ(extractMeasurementFloat(fbig.data(), 5, 1, fmt(8, 3)).value, 3.25f);

    const double d = -0.125;
    uint64_t db;
    std::memcpy(&db, &d, 8);
    Bytes dl(8);
    for (int i = 0; i < 8; ++i)
        dl[size_t(i)] = uint8_t(db >> (8 * i));
    EXPECT_EQ(extractMeasurementDouble(dl.data(), 8, 0, fmt(9, 0)).value, d);
}

TEST(ExtractMeasurement, UnknownByteOrderIsReportedNotThrown)
{
    const Bytes data = {0x12, 0x34};
    // Measurement orders run from 0 to 8, so 9 is the first code past the end.
    for (int32_t order : {9, -1, 255}) {
        EXPECT_EQ(extractMeasurementU64(data.data(), 2, 0, fmt(2, order)).status, ExtractStatus::UnknownByteOrder);
        EXPECT_EQ(extractMeasurementI64(data.data(), 2, 0, fmt(2, order)).status, ExtractStatus::UnknownByteOrder);
        EXPECT_EQ(extractMeasurementFloat(data.data(), 2, 0, fmt(8, order)).status, ExtractStatus::UnknownByteOrder);
        EXPECT_EQ(extractMeasurementDouble(data.data(), 2, 0, fmt(9, order)).status, ExtractStatus::UnknownByteOrder);
    }
}

TEST(ExtractMeasurement, ShortPayloadIsReported)
{
    std::vector<uint8_t> data(7, 0xEE); // a CAN DTO of 7 payload bytes
    // Offset 3 plus four bytes ends exactly at 7 and is accepted; offset 4 would need byte 7, one
    // past the end.
    EXPECT_TRUE(extractMeasurementU64(data.data(), 7, 3, fmt(4, 0)).ok());
    EXPECT_EQ(extractMeasurementU64(data.data(), 7, 4, fmt(4, 0)).status, ExtractStatus::ShortPayload);
    EXPECT_EQ(extractMeasurementI64(data.data(), 7, 0, fmt(7, 1)).status, ExtractStatus::ShortPayload);
    EXPECT_EQ(extractMeasurementDouble(data.data(), 7, 0, fmt(9, 0)).value, 0.0);
    EXPECT_EQ(extractMeasurementU64(data.data(), 7, 255, fmt(0, 0)).status, ExtractStatus::ShortPayload);
}

TEST(ExtractStatusText, NamesEveryStatus)
{
    // The wording is compared exactly, so a changed text in extractStatusText has to be changed
    // here too.
    EXPECT_STREQ(extractStatusText(ExtractStatus::UnknownByteOrder), "unknown byte order");
    EXPECT_STREQ(extractStatusText(ExtractStatus::ShortPayload), "value outside the payload");
    EXPECT_STREQ(extractStatusText(ExtractStatus::InvalidField), "invalid start bit or bit length");
}

} // namespace

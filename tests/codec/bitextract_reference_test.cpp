// The extractors against a slow, obviously correct reference that works one bit at a time, over many random
// cases. The seed is printed; set VKD_TEST_SEED to repeat a run.
#include "bitextract.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <random>
#include <vector>

namespace {

// The static makes one seed for the whole process, so the value printed, the value in failure
// messages and the value used by the generators agree.
uint64_t testSeed()
{
    static const uint64_t seed = [] {
        // Base 0 accepts both decimal and 0x forms. Text that is no number gives seed 0, not a
        // random one.
        if (const char* env = std::getenv("VKD_TEST_SEED"))
            return uint64_t(std::strtoull(env, nullptr, 0));
        // Each random_device call yields 32 bits, so two are joined to fill the 64-bit seed.
        return uint64_t(std::random_device{}()) << 32 | std::random_device{}();
    }();
    return seed;
}

// Buffer positions (byte, bit) of each field bit, least significant field bit first, as a DBC file numbers
// them: Intel runs upward from the start bit; Motorola starts at the field's top bit and runs down to bit 0
// of a byte, then on from bit 7 of the next byte.
std::vector<int> fieldPositions(int startBit, int bitLength, int mode)
{
    std::vector<int> msbFirst;
    if (mode == EXTRACT_MODE_INTEL) {
        std::vector<int> lsbFirst;
        for (int i = 0; i < bitLength; ++i)
            lsbFirst.push_back(startBit + i);
        // Intel positions are already least significant first, so they skip the reversal at the
        // end.
        return lsbFirst;
    }
    if (mode == EXTRACT_MODE_MOTOROLA) {
        // With start bit 2 and length 5 the positions are 2, 1, 0, 15, 14: from bit 0 of byte 0,
        // adding 15 lands on bit 7 of byte 1.
        int pos = startBit;
        for (int i = 0; i < bitLength; ++i) {
            msbFirst.push_back(pos);
            pos = (pos % 8 == 0) ? pos + 15 : pos - 1;
        }
    } else { // whole bytes from startBit / 8, first byte most significant; a partial byte is not read
        // Start bit 12 and length 20 give first byte 1 and two whole bytes, so positions 15 to 8
        // and then 23 to 16; the remaining 4 bits of the length are dropped.
        const int first = startBit / 8;
        for (int byte = 0; byte < bitLength / 8; ++byte)
            for (int bit = 7; bit >= 0; --bit)
                msbFirst.push_back((first + byte) * 8 + bit);
    }
    // Reversed so that index i holds the bit worth 2 to the power i, which referenceRead and
    // referencePack rely on.
    return std::vector<int>(msbFirst.rbegin(), msbFirst.rend());
}

// An empty position list fits every payload, even one of length 0, so a field of no bits is
// expected to succeed.
bool fits(const std::vector<int>& positions, int payloadLength)
{
    for (int p : positions)
        if (p / 8 >= payloadLength)
            return false;
    return true;
}

// Every position must lie inside the buffer, since nothing is checked here; callers size the
// buffer for the field or ask fits first. No positions give 0.
uint64_t referenceRead(const std::vector<uint8_t>& buf, const std::vector<int>& positions)
{
    uint64_t v = 0;
    for (size_t i = 0; i < positions.size(); ++i)
        if ((buf[size_t(positions[i] / 8)] >> (positions[i] % 8)) & 1u)
            v |= uint64_t(1) << i;
    return v;
}

// Clears bits as well as setting them, because the buffer starts out random. Bits outside the
// field stay as they were, so an extractor that reads a neighbour is noticed.
void referencePack(std::vector<uint8_t>& buf, const std::vector<int>& positions, uint64_t value)
{
    for (size_t i = 0; i < positions.size(); ++i) {
        uint8_t& byte = buf[size_t(positions[i] / 8)];
        const uint8_t bit = uint8_t(1u << (positions[i] % 8));
        byte = ((value >> i) & 1u) ? uint8_t(byte | bit) : uint8_t(byte & ~bit);
    }
}

// Expects no bits of v above the width. For 4 bits and v = 13 the inverted low bits are 2, plus 1
// is 3, so the result is -3.
int64_t referenceSigned(uint64_t v, int bits)
{
    // Width 0 would shift by -1 below and width 64 would shift by 64, both undefined in C++.
    if (bits == 0 || bits == 64)
        return int64_t(v);
    const bool negative = (v >> (bits - 1)) & 1u;
    // two's complement value of a bits-wide field, computed arithmetically
    return negative ? -int64_t((~v & ((uint64_t(1) << bits) - 1)) + 1) : int64_t(v);
}

// Gives each test its own generator, started afresh from the seed and the test's name. A single
// test run through a filter therefore draws the same numbers as in a full run.
class BitExtractReference : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Flushed before the test body starts, so the seed is on the screen even if an extractor
        // crashes the process.
        std::cout << "[ seed ] VKD_TEST_SEED=" << testSeed() << std::endl;
        // std::hash may differ between standard libraries, so a seed repeats a run only when built
        // with the same one.
        rng.seed(testSeed()
                 ^ std::hash<std::string>{}(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    }
    std::mt19937_64 rng;
};

TEST_F(BitExtractReference, PackedFieldsReadBackInEveryModeWidthAndStartBit)
{
    SCOPED_TRACE("VKD_TEST_SEED=" + std::to_string(testSeed()));
    int checked = 0;
    for (int mode : {0, 1, 2}) {
        for (int bitLength = 0; bitLength <= 64; ++bitLength) {
            for (int startBit = 0; startBit < 80; ++startBit) {
                const std::vector<int> pos = fieldPositions(startBit, bitLength, mode);
                // One more than the highest byte used. A field of no bits needs 0 bytes, but the
                // buffer still gets one so that its pointer is valid.
                int needed = 0;
                for (int p : pos)
                    needed = std::max(needed, p / 8 + 1);
                // Exactly as many bytes as the field needs, with random bits around it.
                std::vector<uint8_t> buf(size_t(std::max(needed, 1)));
                for (uint8_t& b : buf)
                    b = uint8_t(rng());
                // Length 64 is handled apart because shifting by 64 is undefined. Length 0 gives
                // mask 0 and so the value 0.
                const uint64_t value = rng() & (bitLength == 64 ? ~0ull : (1ull << bitLength) - 1);
                referencePack(buf, pos, value);
                // Mode 1 reads whole bytes only: of a 20-bit value just the low 16 bits were
                // packed and can come back, and below 8 bits the result is 0.
                const uint64_t expected =
                    (mode == 1) ? value & (bitLength / 8 == 8 ? ~0ull : (1ull << (bitLength / 8 * 8)) - 1) : value;
                const Extracted<uint64_t> r = extractBits(buf.data(), int32_t(buf.size()), startBit, bitLength, mode);
                ASSERT_TRUE(r.ok()) << "mode " << mode << " start " << startBit << " length " << bitLength;
                ASSERT_EQ(r.value, expected) << "mode " << mode << " start " << startBit << " length " << bitLength;
                ++checked;
            }
        }
    }
    // Guards against a change to the loop limits that would let the test pass without checking
    // anything.
    EXPECT_GT(checked, 0);
}

TEST_F(BitExtractReference, RandomBuffersMatchTheBitwiseReaderAndNeverOverread)
{
    SCOPED_TRACE("VKD_TEST_SEED=" + std::to_string(testSeed()));
    for (int i = 0; i < 100000; ++i) {
        // Start bits reach 95 while payloads hold 0 to 13 bytes, so fields that fit and fields
        // that run over the end both turn up often.
        const int mode = int(rng() % 3);
        const int bitLength = int(rng() % 65);
        const int startBit = int(rng() % 96);
        const int payloadLength = int(rng() % 14);
        std::vector<uint8_t> buf(static_cast<size_t>(payloadLength));
        for (uint8_t& b : buf)
            b = uint8_t(rng());
        const std::vector<int> pos = fieldPositions(startBit, bitLength, mode);
        // The vector has exactly payloadLength bytes, so a read past them leaves its storage and a
        // memory checker can see it. For an empty payload the pointer may be null, yet a field
        // that reads no bits must still be ok.
        const Extracted<uint64_t> r = extractBits(buf.data(), payloadLength, startBit, bitLength, mode);
        if (!fits(pos, payloadLength)) {
            ASSERT_EQ(r.status, ExtractStatus::ShortPayload)
                << "mode " << mode << " start " << startBit << " length " << bitLength << " payload " << payloadLength;
            continue;
        }
        ASSERT_TRUE(r.ok()) << "mode " << mode << " start " << startBit << " length " << bitLength << " payload "
                            << payloadLength;
        ASSERT_EQ(r.value, referenceRead(buf, pos))
            << "mode " << mode << " start " << startBit << " length " << bitLength;
    }
}

TEST_F(BitExtractReference, RawReadersAgreeWithTheReferenceForSignAndType)
{
    SCOPED_TRACE("VKD_TEST_SEED=" + std::to_string(testSeed()));
    for (int i = 0; i < 50000; ++i) {
        const int byteOrder = int(rng() % 2); // DBC: 0 Motorola, 1 Intel
        const int mode = byteOrder == 0 ? 2 : 0;
        const int bitLength = int(rng() % 65);
        const int startBit = int(rng() % 64);
        // A start bit up to 63 and a length up to 64 reach byte 15 at most in either byte order,
        // so 17 bytes always hold the field and the status needs no check.
        std::vector<uint8_t> buf(17);
        for (uint8_t& b : buf)
            b = uint8_t(rng());
        const std::vector<int> pos = fieldPositions(startBit, bitLength, mode);
        const uint64_t ref = referenceRead(buf, pos);
        const int32_t n = int32_t(buf.size());

        ASSERT_EQ(extractRawU64(buf.data(), n, startBit, bitLength, byteOrder).value, ref);
        ASSERT_EQ(extractRawI64(buf.data(), n, startBit, bitLength, byteOrder).value, referenceSigned(ref, bitLength))
            << "start " << startBit << " length " << bitLength;
        // The float is built from the low 32 bits of the field, whatever its length: longer fields
        // lose their upper bits and shorter ones are filled with zeros.
        const uint32_t low = uint32_t(ref);
        float f;
        std::memcpy(&f, &low, 4);
        const float gotF = extractRawFloat(buf.data(), n, startBit, bitLength, byteOrder).value;
        // Compared as bytes because random bits can form a NaN, which is not equal even to itself.
        ASSERT_EQ(std::memcmp(&gotF, &f, 4), 0);
        double d;
        std::memcpy(&d, &ref, 8);
        const double gotD = extractRawDouble(buf.data(), n, startBit, bitLength, byteOrder).value;
        ASSERT_EQ(std::memcmp(&gotD, &d, 8), 0);
    }
}

TEST_F(BitExtractReference, MeasurementReadersAgreeWithTheReference)
{
    SCOPED_TRACE("VKD_TEST_SEED=" + std::to_string(testSeed()));
    // Bytes per data type, indexed by dataType. Type 10 has size 0: nothing is read and the value
    // stays 0.
    const int typeBytes[11] = {1, 1, 2, 2, 4, 4, 8, 8, 4, 8, 0};
    // Indexed by byteOrder and covers codes 0 to 8. The draw below also yields 9, which must be
    // rejected before this table is used.
    const bool mostSignificantFirst[9] = {false, true, false, true, false, false, false, true, false};
    for (int i = 0; i < 50000; ++i) {
        A2lValueFormat f;
        f.dataType = uint32_t(rng() % 11);
        f.byteOrder = int32_t(rng() % 10);
        // Half of the masks keep all bits and half are random. Operations 0 and 6 fall to the
        // default case and change nothing, and half of the shift counts are arbitrary 64-bit
        // numbers.
        f.bitMask = (rng() & 1) ? ~0ull : rng();
        f.bitOperation = uint8_t(rng() % 7);
        f.shiftCount = (rng() & 1) ? rng() % 70 : rng();
        const int payloadLength = int(rng() % 12);
        const uint8_t offset = uint8_t(rng() % 12);
        std::vector<uint8_t> buf(static_cast<size_t>(payloadLength));
        for (uint8_t& b : buf)
            b = uint8_t(rng());

        const Extracted<uint64_t> r = extractMeasurementU64(buf.data(), payloadLength, offset, f);
        const Extracted<int64_t> s = extractMeasurementI64(buf.data(), payloadLength, offset, f);
        // Tested before the payload length: with both wrong, the readers must report the byte
        // order.
        if (f.byteOrder > 8) {
            ASSERT_EQ(r.status, ExtractStatus::UnknownByteOrder);
            ASSERT_EQ(s.status, ExtractStatus::UnknownByteOrder);
            continue;
        }
        const int nbytes = typeBytes[f.dataType];
        // A type of size 0 cannot be short, so it succeeds even when the offset lies beyond the
        // payload.
        if (nbytes > 0 && offset + nbytes > payloadLength) {
            ASSERT_EQ(r.status, ExtractStatus::ShortPayload);
            ASSERT_EQ(s.status, ExtractStatus::ShortPayload);
            continue;
        }
        uint64_t v = 0;
        for (int k = 0; k < nbytes; ++k) {
            // Picks the bytes so that the most significant comes first. Bytes 12 34 in hex give
            // 0x1234 when the flag is set and 0x3412 when it is not.
            const int index = mostSignificantFirst[f.byteOrder] ? k : nbytes - 1 - k;
            v = v * 256 + buf[size_t(offset + index)];
        }
        v &= f.bitMask;
        // Counts wrap at 64, so 69 shifts by 5. It also keeps the shifts below defined, as C++
        // leaves shifts of 64 or more undefined.
        const unsigned sh = unsigned(f.shiftCount % 64);
        // The mask's bits that the data type holds, moved as the value is; its top bit is the sign of a
        // sign extension.
        uint64_t held = 0;
        for (int b = 0; b < nbytes * 8; ++b)
            held |= f.bitMask & (uint64_t(1) << b);
        // With a one-byte type, mask 0x0F and value 0x0A, the top mask bit is 3 and is set in the
        // value, so ones fill the bits above it and the cut to 8 bits leaves 0xFA. An empty mask
        // has no sign bit, so nothing is extended.
        const auto signExtended = [&](uint64_t value, uint64_t mask) {
            int top = -1;
            for (int b = 0; b < 64; ++b)
                if ((mask >> b) & 1u)
                    top = b;
            if (top >= 0 && ((value >> top) & 1u))
                for (int b = top + 1; b < 64; ++b)
                    value |= uint64_t(1) << b;
            // A value of the data type: the bits of its width.
            if (nbytes > 0 && nbytes < 8)
                value &= (uint64_t(1) << (nbytes * 8)) - 1;
            return value;
        };
        switch (f.bitOperation) {
        case 1:
            v = signExtended(v, held);
            break;
        case 2:
            // A plain left shift is not cut to the type's width: 0x80 of a one-byte type shifted
            // by 1 stays 0x100. Operation 4 ends in the cut and gives 0 for the same input.
            v = v << sh;
            break;
        case 3:
            v = v >> sh;
            break;
        case 4:
            // The mask moves with the value, so the sign is taken from where the top mask bit
            // lands after the shift.
            v = signExtended(v << sh, held << sh);
            break;
        case 5:
            v = signExtended(v >> sh, held >> sh);
            break;
        default:
            break;
        }
        ASSERT_TRUE(r.ok());
        ASSERT_EQ(r.value, v) << "type " << f.dataType << " order " << f.byteOrder << " op " << int(f.bitOperation);
        // The sign comes from the top bit of the type's width after the bit operation; a clear sign bit
        // leaves the value as the operation made it.
        const int width = nbytes * 8;
        // For a one-byte type 0xFA has bit 7 set and becomes -6, while 0x100 has it clear and
        // stays 256. Widths 0 and 64 are left alone, since the shifts would be undefined.
        int64_t expectSigned = int64_t(v);
        if (width > 0 && width < 64 && ((v >> (width - 1)) & 1u))
            expectSigned = int64_t(v | (~0ull << width));
        ASSERT_EQ(s.value, expectSigned) << "type " << f.dataType << " order " << f.byteOrder << " op "
                                         << int(f.bitOperation);
    }
}

// Every layout of a window's frame in both byte orders, signed and not: a field of at most eight bytes inside
// the window has a plan, and the plan reads what the raw readers read; anything else has none.
TEST_F(BitExtractReference, PlannedFieldsReadWhatTheRawReadersRead)
{
    SCOPED_TRACE("VKD_TEST_SEED=" + std::to_string(testSeed()));
    // 8 is the smallest window that can have plans, and 9 leaves just one byte of room for moving
    // the eight-byte load.
    for (int window : {8, 9, 16, 64}) {
        std::vector<uint8_t> buf(static_cast<size_t>(window));
        for (int byteOrder : {0, 1}) {
            const int mode = byteOrder == 0 ? EXTRACT_MODE_MOTOROLA : EXTRACT_MODE_INTEL;
            for (int bitLength = 1; bitLength <= 64; ++bitLength) {
                // Runs 8 bits past the window, so start bits outside it must be refused too.
                for (int startBit = 0; startBit < window * 8 + 8; ++startBit) {
                    const std::vector<int> pos = fieldPositions(startBit, bitLength, mode);
                    int lowByte = pos.front() / 8;
                    int highByte = lowByte;
                    for (int p : pos) {
                        lowByte = std::min(lowByte, p / 8);
                        highByte = std::max(highByte, p / 8);
                    }
                    // A field of 64 bits or less can still touch nine bytes: Intel start bit 7
                    // with length 64 covers bytes 0 to 8, a span of 8, and gets no plan.
                    const bool plannable = highByte < window && highByte - lowByte < 8;
                    for (bool sign : {false, true}) {
                        RawFieldPlan plan;
                        const bool planned = planRawField(plan, startBit, bitLength, byteOrder, window, sign);
                        ASSERT_EQ(planned, plannable)
                            << "window " << window << " order " << byteOrder << " start " << startBit << " length "
                            << bitLength;
                        if (!planned)
                            continue;
                        // readPlanned is given no length, so the plan itself has to keep an
                        // eight-byte load from running past the end of the window.
                        ASSERT_LE(plan.loadAt + 8, window);
                        for (uint8_t& b : buf)
                            b = uint8_t(rng());
                        const int32_t n = int32_t(window);
                        // The raw readers were compared with the bitwise reference in an earlier
                        // test, so they serve as the reference here. Signed results are compared
                        // as their 64-bit pattern.
                        const uint64_t expected =
                            sign ? uint64_t(extractRawI64(buf.data(), n, startBit, bitLength, byteOrder).value)
                                 : extractRawU64(buf.data(), n, startBit, bitLength, byteOrder).value;
                        ASSERT_EQ(readPlanned(buf.data(), plan), expected)
                            << "window " << window << " order " << byteOrder << " start " << startBit << " length "
                            << bitLength << " signed " << sign;
                    }
                }
            }
        }
    }
    RawFieldPlan plan;
    // The loops above use only valid orders, lengths from 1, start bits from 0 and windows from 8,
    // so the refusals outside those ranges are checked here one at a time.
    EXPECT_FALSE(planRawField(plan, 0, 8, 2, 8, false)) << "unknown byte order";
    EXPECT_FALSE(planRawField(plan, 0, 0, 1, 8, false)) << "length 0";
    EXPECT_FALSE(planRawField(plan, -1, 8, 1, 8, false)) << "negative start bit";
    // The field would fit in 7 bytes, but an eight-byte load would not.
    EXPECT_FALSE(planRawField(plan, 0, 8, 1, 7, false)) << "window under eight bytes";
}

} // namespace

/*
 * Reads and writes single channel values inside raw record bytes and condenses many of them into
 * one reduction record. The running state lives in the caller's m4ChannelLayout: m4ResetStatistics
 * prepares it, m4AccumulateValue feeds it from records or m4AccumulateReduced from existing
 * reduction records, and m4StoreReduced writes the result. Values pass through m4DecodeValue and
 * m4EncodeValue, which choose between the CANopen time, float and integer forms. Throughout, count
 * == invalid means that no valid value has been met yet, so an invalid value must raise both
 * counters.
 */
#include "mdf4_statistics.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

using Bits = unsigned __int128; // a value of up to 64 bits that does not start on a byte boundary spans 9 bytes

// The channel's bytes as one number, in its byte order.
Bits gather(const uint8_t* p, uint32_t n, bool bigEndian)
{
    Bits v = 0;
    // Byte i of the number has weight 2^(8i): the bytes 0x12 0x34 give 0x3412 in little-endian
    // order and 0x1234 in big-endian order.
    for (uint32_t i = 0; i < n; ++i)
        v |= static_cast<Bits>(p[bigEndian ? n - 1 - i : i]) << (8 * i);
    return v;
}

// Inverse of gather; it needs the same n and byte order, or the neighbouring bits would not return
// to their places.
void scatter(uint8_t* p, uint32_t n, bool bigEndian, Bits v)
{
    for (uint32_t i = 0; i < n; ++i)
        p[bigEndian ? n - 1 - i : i] = static_cast<uint8_t>(v >> (8 * i));
}

uint64_t mask(uint32_t bits)
{
    // Shifting a 64-bit number by 64 is undefined, hence the separate case; 12 bits give 0xFFF.
    return bits >= 64 ? ~uint64_t{0} : (uint64_t{1} << bits) - 1;
}

// Bytes that hold the value: from the byte of its first bit to the byte of its last.
uint32_t spanOf(const m4ChannelLayout& e)
{
    // 12 bits at position 13 start at bit 5 of their byte: (5 + 12 + 7) / 8 = 3 bytes. 64 bits
    // starting at bit 7 need 9.
    return static_cast<uint32_t>((e.bitPosition % 8 + e.bitCount + 7) / 8);
}

double decodeFloat(const uint8_t* p, const m4ChannelLayout& e)
{
    // The bytes are put in little-endian order, which the copy into a float or double takes as the
    // host's order. The bit offset within the first byte is ignored, so a float has to start on a
    // byte boundary.
    uint8_t bytes[8];
    for (uint32_t i = 0; i < e.byteCount; ++i)
        bytes[i] = p[e.bigEndian ? e.byteCount - 1 - i : i];
    if (e.bitCount == 32) {
        float f;
        std::memcpy(&f, bytes, 4);
        return f;
    }
    double d;
    std::memcpy(&d, bytes, 8);
    return d;
}

void encodeFloat(uint8_t* p, const m4ChannelLayout& e, double value)
{
    uint8_t bytes[8];
    if (e.bitCount == 32) {
        const float f = static_cast<float>(value);
        std::memcpy(bytes, &f, 4);
    } else {
        std::memcpy(bytes, &value, 8);
    }
    for (uint32_t i = 0; i < e.byteCount; ++i)
        p[e.bigEndian ? e.byteCount - 1 - i : i] = bytes[i];
}

constexpr double kMillisecondsPerDay = 86400000.0;
constexpr uint32_t kMillisecondsOfDayMask = 0x0FFFFFFF; // the 4 bits above are reserved

double decodeCanopenTime(const uint8_t* p)
{
    // The top byte is widened to unsigned first, because shifting it by 24 as an int could run
    // into the sign bit.
    const uint32_t ms = (p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24) & kMillisecondsOfDayMask;
    const uint32_t days = p[4] | p[5] << 8;
    return days * kMillisecondsPerDay + ms;
}

void encodeCanopenTime(uint8_t* p, double value)
{
    // The day count has 16 bits, so the last storable value is the final millisecond of day 65535.
    const double last = 65536.0 * kMillisecondsPerDay - 1.0;
    const double v = std::isnan(value) || value < 0.0 ? 0.0 : std::min(std::trunc(value), last);
    // 129600000 ms splits into day 1 and 43200000 ms of that day.
    const double days = std::floor(v / kMillisecondsPerDay);
    const uint32_t ms = static_cast<uint32_t>(v - days * kMillisecondsPerDay);
    // The reserved bits have to be picked up before the loop below overwrites these bytes.
    const uint32_t stored = (p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24) & ~kMillisecondsOfDayMask;
    const uint32_t word = stored | ms;
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(word >> (8 * i));
    const auto d = static_cast<uint32_t>(days);
    p[4] = static_cast<uint8_t>(d);
    p[5] = static_cast<uint8_t>(d >> 8);
}

// An integer of bits bits from value: truncated toward zero and kept within the range the bits can hold.
uint64_t integerBits(double value, uint32_t bits, bool isSigned)
{
    if (std::isnan(value))
        return 0;
    value = std::trunc(value);
    if (isSigned) {
        // The limit is a power of two and so exact as a double, which INT64_MAX is not; comparing
        // with >= keeps the cast below in range. For 8 bits hi is 128: 200 becomes 127 and -200
        // becomes -128.
        const double hi = std::ldexp(1.0, static_cast<int>(bits) - 1);
        int64_t v;
        if (value >= hi)
            v = static_cast<int64_t>(mask(bits - 1));
        else if (value < -hi)
            v = bits >= 64 ? INT64_MIN : -static_cast<int64_t>(uint64_t{1} << (bits - 1));
        else
            v = static_cast<int64_t>(value);
        // Cuts off the sign extension, so -1 in 12 bits is 0xFFF and cannot spill into
        // neighbouring bits.
        return static_cast<uint64_t>(v) & mask(bits);
    }
    if (value <= 0)
        return 0;
    if (value >= std::ldexp(1.0, static_cast<int>(bits)))
        return mask(bits);
    return static_cast<uint64_t>(value);
}

} // namespace

namespace {

// An invalid value counts (unless peek) as a value and as an invalid one.
bool countedInvalid(const uint8_t* data, m4ChannelLayout& e, uint32_t invalOffset, bool peek)
{
    if (!m4IsInvalid(data, e, invalOffset))
        return false;
    if (!peek) {
        ++e.count;
        ++e.invalid;
    }
    return true;
}

} // namespace

void m4ResetStatistics(m4ChannelLayout* entries, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        m4ChannelLayout& e = entries[i];
        e.sum = e.master || e.virtualMaster ? M4_STAT_HUGE : 0.0;
        // The extremes start reversed, so the first ordinary value replaces both.
        e.min = M4_STAT_HUGE;
        e.max = -M4_STAT_HUGE;
        e.count = 0;
        e.invalid = 0;
    }
}

double m4DecodeValue(const uint8_t* data, const m4ChannelLayout& e)
{
    if (!e.described || e.bitCount == 0)
        return 0.0;
    const uint8_t* p = data + e.bitPosition / 8;
    if (e.canopenTime)
        return decodeCanopenTime(p);
    if (!e.integer)
        return decodeFloat(p, e);
    // The bytes are ordered before the shift: little-endian 0xA5 0x3C with 12 bits at position 4
    // is 0x3CA5, shifted to 0x3CA.
    const uint64_t raw =
        static_cast<uint64_t>(gather(p, spanOf(e), e.bigEndian) >> (e.bitPosition % 8)) & mask(e.bitCount);
    // Extends the sign: 0xFFE in 12 bits has its top bit set, is filled with ones above and gives
    // -2.
    if (e.signedOrFloat && e.bitCount < 64 && (raw >> (e.bitCount - 1)) & 1)
        return static_cast<double>(static_cast<int64_t>(raw | ~mask(e.bitCount)));
    if (e.signedOrFloat)
        return static_cast<double>(static_cast<int64_t>(raw));
    // Beyond 2^53 a double cannot hold every integer, so large 64-bit values are rounded.
    return static_cast<double>(raw);
}

void m4EncodeValue(uint8_t* data, const m4ChannelLayout& e, double value)
{
    if (!e.described || e.bitCount == 0)
        return;
    uint8_t* p = data + e.bitPosition / 8;
    if (e.canopenTime) {
        encodeCanopenTime(p, value);
        return;
    }
    if (!e.integer) {
        encodeFloat(p, e, value);
        return;
    }
    const uint32_t span = spanOf(e);
    const uint32_t shift = static_cast<uint32_t>(e.bitPosition % 8);
    // Read, change, write back: only the channel's bits are cleared and replaced, since other
    // channels may share the first and last byte.
    Bits v = gather(p, span, e.bigEndian);
    v &= ~(static_cast<Bits>(mask(e.bitCount)) << shift);
    v |= static_cast<Bits>(integerBits(value, e.bitCount, e.signedOrFloat)) << shift;
    scatter(p, span, e.bigEndian, v);
}

bool m4IsInvalid(const uint8_t* data, const m4ChannelLayout& e, uint32_t invalOffset)
{
    if (e.invalBitPosition == UINT32_MAX)
        return false;
    // Bits count from the lowest of each byte: position 10 is bit 2 of byte 1.
    return (data[invalOffset + e.invalBitPosition / 8] >> (e.invalBitPosition % 8)) & 1;
}

double m4AccumulateValue(const uint8_t* data, m4ChannelLayout& e, uint32_t invalOffset, bool peek)
{
    if (!e.described)
        return 0.0;
    if (countedInvalid(data, e, invalOffset, peek))
        return M4_STAT_HUGE;
    const double v = m4DecodeValue(data, e);
    if (peek)
        return v;
    if (e.master) {
        // This test relies on count being raised only at the end.
        if (e.count == e.invalid) // the first valid value
            e.sum = v;
    } else if (!e.virtualMaster) {
        e.sum += v;
        if (v < e.min)
            e.min = v;
        if (v > e.max)
            e.max = v;
    }
    ++e.count;
    return v;
}

double m4AccumulateReduced(const uint8_t* reduction, m4ChannelLayout& e, uint32_t dataBytes, bool peek)
{
    if (!e.described)
        return 0.0;
    // The invalidation bytes follow the three images; a set bit drops the whole reduction record
    // as one invalid value.
    if (countedInvalid(reduction, e, 3 * dataBytes, peek))
        return M4_STAT_HUGE;
    const double mean = m4DecodeValue(reduction, e);
    if (peek)
        return mean;
    const double lo = m4DecodeValue(reduction + dataBytes, e);
    const double hi = m4DecodeValue(reduction + 2 * dataBytes, e);
    if (e.master || e.virtualMaster) {
        if (e.count == e.invalid)
            e.sum = mean;
    } else {
        e.sum += mean;
    }
    if (lo < e.min)
        e.min = lo;
    if (hi > e.max)
        e.max = hi;
    // Counts reduction records, not the records behind them, so each mean weighs the same in a
    // later average.
    ++e.count;
    return e.master || e.virtualMaster ? e.sum : mean;
}

void m4StoreReduced(uint8_t* reduction, const m4ChannelLayout& e, uint32_t dataBytes)
{
    if (!e.described)
        return;
    // Also true when nothing was accumulated. The images are then left as they are.
    if (e.count == e.invalid) {
        if (e.invalBitPosition != UINT32_MAX)
            reduction[3 * dataBytes + e.invalBitPosition / 8] |= static_cast<uint8_t>(1u << (e.invalBitPosition % 8));
        return;
    }
    const uint64_t valid = e.count - e.invalid;
    // Only valid values divide the sum: sum 10, count 5 and invalid 1 give 2.5. A master's sum is
    // a first value and must not be divided.
    const double mean = e.master || e.virtualMaster || valid < 2 ? e.sum : e.sum / static_cast<double>(valid);
    m4EncodeValue(reduction, e, mean);
    m4EncodeValue(reduction + dataBytes, e, e.min);
    m4EncodeValue(reduction + 2 * dataBytes, e, e.max);
}

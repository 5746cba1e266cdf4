/*
 * Turns a frame or transfer count into payload bytes whose decoded values move up and down within
 * their declared limits. For DBC messages the raw value is computed backwards from the physical
 * one, and its bits are laid over a background of counter bytes. For A2L measurements no inverse
 * is computed: candidate raw values go through the program's own conversion, and a bisection
 * searches for one that lands near the target. That search is costly, so ElementValues keeps the
 * results of one full sweep for an ODT element until clear() is called.
 */
#include "sim_signal_values.h"

#include "bitextract.h"
#include "streamingclass_a2l_conversion.h"
#include "streamingclass_a2l_daq.h"
#include "streamingclass_a2l_module.h"
#include "streamingclass_a2l_measurement.h"
#include "streamingclass_dbc_signal.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace simvalues {

namespace {

constexpr uint32_t kSteps = 32; // from the bottom of a range to its top

uint64_t lowBits(int bits)
{
    return bits >= 64 ? ~uint64_t(0) : (uint64_t(1) << bits) - 1;
}

template <typename To, typename From>
To bitCast(From v)
{
    static_assert(sizeof(To) == sizeof(From), "same size");
    To out;
    std::memcpy(&out, &v, sizeof out);
    return out;
}

// Codes 1, 3 and 7 are read most significant byte first, every other code least significant byte first.
bool msbFirst(quint8 byteOrder)
{
    return byteOrder == A2L_BIG_ENDIAN || byteOrder == A2L_MSB_FIRST
           || byteOrder == A2L_BYTE_ORDER_PROTOCOL_MSB_FIRST;
}

// The raw value 0x1234 in 2 bytes becomes 34 12, or 12 34 when the most significant byte goes
// first. The size must not exceed 8, since the shift would then reach 64.
QByteArray encode(uint64_t raw, int size, quint8 byteOrder)
{
    QByteArray out(size, '\0');
    for (int i = 0; i < size; ++i) {
        const char byte = char((raw >> (8 * i)) & 0xFF);
        out[msbFirst(byteOrder) ? size - 1 - i : i] = byte;
    }
    return out;
}

struct Probe {
    const StreamingClass_A2L_MEASUREMENT& m;
    const StreamingClass_A2L_COMPU_METHOD* method;
    int size;

    // What the program shows for these raw bits; NaN when it cannot convert them.
    double value(uint64_t bits) const
    {
        const QByteArray bytes = encode(bits, size, m.byte_order);
        double v = 0.0;
        convert_measurement_value(reinterpret_cast<const quint8*>(bytes.constData()), 0, &m, method, &v, bytes.size());
        return v;
    }
};

// The raw bits of an integer or floating-point number of the data type.
uint64_t bitsOf(quint8 dataType, double x)
{
    switch (dataType) {
    case A2L_FLOAT32_IEEE:
        return bitCast<uint32_t>(float(x));
    case A2L_FLOAT64_IEEE:
        return bitCast<uint64_t>(x);
    default:
        // A negative number keeps its two's complement form, of which encode() takes the low
        // bytes: -2 in 2 bytes is 0xFFFE.
        return uint64_t(int64_t(std::llround(x)));
    }
}

// The number range of the data type (the integers a bisection may try).
void rangeOf(quint8 dataType, double* lo, double* hi)
{
    switch (dataType) {
    case A2L_UBYTE:
        *lo = 0, *hi = 255;
        break;
    case A2L_SBYTE:
        *lo = -128, *hi = 127;
        break;
    case A2L_UWORD:
        *lo = 0, *hi = 65535;
        break;
    case A2L_SWORD:
        *lo = -32768, *hi = 32767;
        break;
    case A2L_ULONG:
        *lo = 0, *hi = 4294967295.0;
        break;
    case A2L_SLONG:
        *lo = -2147483648.0, *hi = 2147483647.0;
        break;
    // Both 64-bit types stop at 9.0e18, below the int64_t maximum of about 9.22e18, because
    // bitsOf() rounds through a signed 64-bit integer.
    case A2L_A_UINT64:
        *lo = 0, *hi = 9.0e18;
        break;
    case A2L_A_INT64:
        *lo = -9.0e18, *hi = 9.0e18;
        break;
    case A2L_FLOAT32_IEEE:
        *lo = -3.0e38, *hi = 3.0e38;
        break;
    default:
        *lo = -1.0e300, *hi = 1.0e300;
        break;
    }
}

} // namespace

double sweep(uint32_t n)
{
    // The count 48 gives 64 - 48 = 16 and so 0.5, on the way down. The period of 64 divides 2^32,
    // so the sweep goes on without a jump when n overflows.
    const uint32_t s = n % (2 * kSteps);
    return double(s <= kSteps ? s : 2 * kSteps - s) / double(kSteps);
}

void insertBits(uint8_t* data, int size, int startBit, int bitLength, int byteOrder, uint64_t raw)
{
    if (startBit < 0 || bitLength < 1 || bitLength > 64)
        return;
    auto put = [&](int pos, bool bit) {
        const int byte = pos / 8;
        if (byte < 0 || byte >= size)
            return;
        const uint8_t mask = uint8_t(1u << (pos % 8));
        data[byte] = bit ? uint8_t(data[byte] | mask) : uint8_t(data[byte] & ~mask);
    };
    if (byteOrder == 1) {
        for (int i = 0; i < bitLength; ++i)
            put(startBit + i, (raw >> i) & 1);
        return;
    }
    // Motorola: from the most significant bit down through each byte, then on to the next byte's bit 7.
    int pos = startBit;
    for (int i = bitLength - 1; i >= 0; --i) {
        put(pos, (raw >> i) & 1);
        // Start bit 3 with 8 bits fills bits 3 to 0 of byte 0; position 0 then moves on by 15, to
        // bit 7 of byte 1, and the field ends at position 12.
        pos = pos % 8 == 0 ? pos + 15 : pos - 1;
    }
}

bool hasRange(const StreamingClass_DBC_Signal& s)
{
    // The factor must not be zero because dbcRaw() divides by it. Comparisons with NaN are false,
    // so a NaN limit counts as no range, and so does a span too large for a double.
    return s.maximum > s.minimum && s.factor != 0.0 && std::isfinite(s.factor) && std::isfinite(s.maximum - s.minimum);
}

uint64_t dbcRaw(const StreamingClass_DBC_Signal& s, uint32_t n)
{
    const int bits = std::clamp<int>(s.bitLength, 1, 64);
    if (!hasRange(s))
        return uint64_t(n) & lowBits(bits);
    const double physical = s.minimum + (s.maximum - s.minimum) * sweep(n);
    const double scaled = (physical - s.offset) / s.factor;
    if (s.valueType == 2)
        return bitCast<uint32_t>(float(scaled));
    if (s.valueType == 3)
        return bitCast<uint64_t>(scaled);
    // The nearest raw value that the field holds, moved inwards where rounding left the range.
    const bool isSigned = s.valueType == 1;
    const double lo = isSigned ? -std::ldexp(1.0, bits - 1) : 0.0;
    const double hi = isSigned ? std::ldexp(1.0, bits - 1) - 1.0 : std::ldexp(1.0, bits) - 1.0;
    double raw = std::clamp(std::round(scaled), lo, hi);
    const auto inside = [&](double r) {
        const double v = r * s.factor + s.offset;
        return v >= s.minimum && v <= s.maximum;
    };
    // With a range of 0 to 10 and a factor of 4, the top of the sweep scales to 2.5 and rounds to
    // 3, which means 12. One step towards the middle gives 2, which means 8. A negative factor
    // turns the step round, since a larger raw value is then a smaller physical one.
    if (!inside(raw)) {
        const double toward = (s.minimum + s.maximum) / 2.0 > raw * s.factor + s.offset ? 1.0 : -1.0;
        const double step = s.factor > 0 ? toward : -toward;
        if (inside(raw + step) && raw + step >= lo && raw + step <= hi)
            raw += step;
    }
    return uint64_t(int64_t(raw)) & lowBits(bits);
}

QByteArray dbcMessageData(const QList<const StreamingClass_DBC_Signal*>& signalsOfMessage, int length, uint32_t n)
{
    // Every byte counts the message's frames, then each signal with a range gets a value inside it.
    QByteArray data(length, char(n & 0xFF));
    auto* bytes = reinterpret_cast<uint8_t*>(data.data());
    // The multiplexor steps through the values that the message's multiplexed signals use, in turn.
    QList<qint32> muxValues;
    for (const StreamingClass_DBC_Signal* s : signalsOfMessage)
        if (s->muxType == DBC_MUX_MULTIPLEXED && !muxValues.contains(s->muxValue))
            muxValues << s->muxValue;
    std::sort(muxValues.begin(), muxValues.end());
    // With the multiplexor values 1 and 4, frames 0 to 3 select 1, 4, 1, 4 while round is 0, 0, 1,
    // 1. Sweeping a multiplexed signal by round lets it take every step; with 64 values, n would
    // give it the same step each time.
    const qint32 selected = muxValues.isEmpty() ? 0 : muxValues[int(n % uint32_t(muxValues.size()))];
    const uint32_t round = muxValues.isEmpty() ? n : n / uint32_t(muxValues.size());
    for (const StreamingClass_DBC_Signal* s : signalsOfMessage) {
        uint64_t raw = 0;
        // The multiplexor takes the selected value even if it declares no range, because the
        // multiplexed signals written below are chosen to match it.
        if (s->muxType == DBC_MUX_SWITCH && !muxValues.isEmpty())
            raw = uint64_t(selected);
        else if ((s->muxType == DBC_MUX_MULTIPLEXED && s->muxValue != selected) || !hasRange(*s))
            continue;
        else
            raw = dbcRaw(*s, s->muxType == DBC_MUX_MULTIPLEXED ? round : n);
        insertBits(bytes, length, s->startBit, s->bitLength, s->byteOrder, raw);
    }
    return data;
}

QByteArray measurementBytes(const StreamingClass_A2L_MEASUREMENT& m, const StreamingClass_A2L_COMPU_METHOD* method,
                            uint32_t n)
{
    const int size = a2lDataTypeSize(m.data_type, 1);
    if (size <= 0 || !(m.upper_limit > m.lower_limit) || !std::isfinite(m.upper_limit - m.lower_limit))
        return QByteArray();
    const Probe probe{m, method, size};
    const double target = m.lower_limit + (m.upper_limit - m.lower_limit) * sweep(n);
    const auto inside = [&](double v) { return v >= m.lower_limit && v <= m.upper_limit; };
    const bool integral = m.data_type != A2L_FLOAT32_IEEE && m.data_type != A2L_FLOAT64_IEEE;

    // The conversions a measurement has are monotonic in its raw value: bisect for the target.
    double lo = 0.0, hi = 0.0;
    rangeOf(m.data_type, &lo, &hi);
    const double atLo = probe.value(bitsOf(m.data_type, lo));
    const double atHi = probe.value(bitsOf(m.data_type, hi));
    // The two ends show the direction. If the converted value falls as the raw value rises, a
    // result below the target means that the raw value is too large, so hi moves down.
    const bool rising = atHi >= atLo;
    for (int i = 0; i < 200 && (integral ? hi - lo > 1.0 : lo < hi); ++i) {
        double mid = lo + (hi - lo) / 2.0;
        if (integral)
            mid = std::floor(mid);
        if (mid <= lo || mid >= hi)
            break;
        const double v = probe.value(bitsOf(m.data_type, mid));
        if ((v < target) == rising)
            lo = mid;
        else
            hi = mid;
    }
    // With a conversion of raw * 0.5 - 10, limits of 0.1 to 0.5 and a target of 0.3, the search
    // ends between 20 and 21. Raw 20 gives 0, outside the limits, so 21 is used, which gives 0.5.
    for (double x : {lo, hi}) {
        const uint64_t bits = bitsOf(m.data_type, x);
        if (inside(probe.value(bits)))
            return encode(bits, size, m.byte_order);
    }
    // Not monotonic after all: any raw value of a coarse scan that lands inside.
    rangeOf(m.data_type, &lo, &hi);
    for (int k = 0; k <= 4096; ++k) {
        const uint64_t bits = bitsOf(m.data_type, lo + (hi - lo) * double(k) / 4096.0);
        if (inside(probe.value(bits)))
            return encode(bits, size, m.byte_order);
    }
    return QByteArray();
}

const QByteArray& ElementValues::bytes(const StreamingClass_A2L_ODT_ELEMENT& element,
                                       const StreamingClass_A2L_Module& module, uint32_t n)
{
    // The key is the element's address, so another element at a reused address would get the old
    // bytes unless clear() ran before. The returned reference points into this cache: use it
    // before the next call or clear().
    QList<QByteArray>& steps = cache[&element];
    if (steps.isEmpty()) {
        const StreamingClass_A2L_MEASUREMENT* m = nullptr;
        for (const QString& name : element.names) {
            for (const StreamingClass_A2L_MEASUREMENT* candidate : module.measurements)
                if (candidate && candidate->name == name) {
                    m = candidate;
                    break;
                }
            if (m)
                break;
        }
        if (m) {
            const StreamingClass_A2L_COMPU_METHOD* method = module.get_compu_method(*m);
            for (uint32_t i = 0; i < 2 * kSteps; ++i)
                steps << measurementBytes(*m, method, i);
        } else {
            // One empty entry marks the element as looked up, so that the search is not repeated
            // and the modulo below does not divide by zero.
            steps << QByteArray();
        }
    }
    return steps[int(n % uint32_t(steps.size()))];
}

} // namespace simvalues

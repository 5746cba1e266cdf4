#include "bitextract.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int32_t a2lTypeBits[10] = {8, 8, 16, 16, 32, 32, 64, 64, 32, 64};

inline uint64_t lowBitsMask(int32_t bits)
{
    return bits >= 64 ? ~uint64_t(0) : (uint64_t(1) << bits) - 1;
}

// n (0 to 8) bytes from p, p[0] least significant.
inline uint64_t loadLittle(const uint8_t* p, int32_t n)
{
    uint64_t v = 0;
    for (int32_t i = n - 1; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

// n (0 to 8) bytes from p, p[0] most significant.
inline uint64_t loadBig(const uint8_t* p, int32_t n)
{
    uint64_t v = 0;
    for (int32_t i = 0; i < n; ++i)
        v = (v << 8) | p[i];
    return v;
}

template <typename T>
inline Extracted<T> failed(ExtractStatus status)
{
    Extracted<T> r;
    r.status = status;
    return r;
}

template <typename T>
inline Extracted<T> good(T value)
{
    Extracted<T> r;
    r.value = value;
    return r;
}

// Whether bytes [first, first + count) lie inside the payload; computed wide so that no start bit overflows.
inline bool inPayload(int64_t first, int64_t count, int32_t payloadLength)
{
    return first >= 0 && count >= 0 && first + count <= int64_t(payloadLength);
}

inline uint64_t signExtend(uint64_t v, int32_t width)
{
    if (width >= 1 && width <= 63 && ((v >> (width - 1)) & 1u))
        v |= ~uint64_t(0) << width;
    return v;
}

// SIGN_EXTEND of an A2L measurement: the value v with the top bit of `sign` (the mask as the value was shifted)
// copied into every bit above it, as a value of the data type's width (bits beyond a width of 1 to 63 cleared).
// A mask without bits leaves v as it is.
inline uint64_t signExtended(uint64_t v, uint64_t sign, int32_t width)
{
    if (sign != 0)
        v = signExtend(v, 64 - __builtin_clzll(sign));
    if (width >= 1 && width <= 63)
        v &= (uint64_t(1) << width) - 1;
    return v;
}

inline float bitsToFloat(uint64_t v)
{
    const uint32_t low = uint32_t(v);
    float f;
    std::memcpy(&f, &low, sizeof f);
    return f;
}

inline double bitsToDouble(uint64_t v)
{
    double d;
    std::memcpy(&d, &v, sizeof d);
    return d;
}

template <typename T, typename Convert>
inline Extracted<T> convert(const Extracted<uint64_t>& raw, Convert fn)
{
    if (!raw.ok())
        return failed<T>(raw.status);
    return good<T>(fn(raw.value));
}

} // namespace

const char* extractStatusText(ExtractStatus status)
{
    switch (status) {
    case ExtractStatus::Ok:
        return "ok";
    case ExtractStatus::UnknownByteOrder:
        return "unknown byte order";
    case ExtractStatus::ShortPayload:
        return "value outside the payload";
    case ExtractStatus::InvalidField:
        return "invalid start bit or bit length";
    }
    return "unknown status";
}

int32_t a2lDataTypeSize(uint32_t dataType, int32_t unit)
{
    if (dataType > 9)
        return 0;
    const int32_t bits = a2lTypeBits[dataType];
    return unit == 1 ? bits / 8 : bits;
}

Extracted<uint64_t> extractBits(const uint8_t* data, int32_t payloadLength, int32_t startBit, int32_t bitLength,
                                int32_t mode)
{
    if (mode < EXTRACT_MODE_INTEL || mode > EXTRACT_MODE_MOTOROLA)
        return failed<uint64_t>(ExtractStatus::UnknownByteOrder);
    if (startBit < 0 || bitLength < 0 || bitLength > 64)
        return failed<uint64_t>(ExtractStatus::InvalidField);
    if (bitLength == 0)
        return good<uint64_t>(0);

    const int32_t first = startBit / 8;
    const int32_t b = startBit % 8;
    const uint64_t mask = lowBitsMask(bitLength);

    switch (mode) {
    case EXTRACT_MODE_INTEL: {
        const int32_t n = (bitLength + b + 7) / 8; // 1 to 9
        if (!inPayload(first, n, payloadLength))
            return failed<uint64_t>(ExtractStatus::ShortPayload);
        const uint8_t* p = data + first;
        if (n <= 8)
            return good<uint64_t>((loadLittle(p, n) >> b) & mask);
        // Nine bytes: b > 0, the ninth byte supplies the field's top bits.
        const uint64_t low = loadLittle(p, 8) >> b;
        const uint64_t top = uint64_t(p[8]) << (64 - b);
        return good<uint64_t>((low | top) & mask);
    }
    case EXTRACT_MODE_BYTES_MSB: {
        const int32_t n = bitLength / 8; // bits below a whole byte are not read
        if (n == 0)
            return good<uint64_t>(0);
        if (!inPayload(first, n, payloadLength))
            return failed<uint64_t>(ExtractStatus::ShortPayload);
        return good<uint64_t>(loadBig(data + first, n) & mask);
    }
    default: { // EXTRACT_MODE_MOTOROLA
        const int32_t rest = bitLength - (b + 1);
        if (rest <= 0) {
            if (!inPayload(first, 1, payloadLength))
                return failed<uint64_t>(ExtractStatus::ShortPayload);
            return good<uint64_t>((uint64_t(data[first]) >> (b - bitLength + 1)) & mask);
        }
        const int32_t n = 1 + (rest + 7) / 8; // 2 to 9
        if (!inPayload(first, n, payloadLength))
            return failed<uint64_t>(ExtractStatus::ShortPayload);
        const int32_t below = (8 - rest % 8) % 8; // bits under the field in the last byte
        const uint8_t* p = data + first;
        if (n <= 8)
            return good<uint64_t>((loadBig(p, n) >> below) & mask);
        // Nine bytes: the 72-bit integer shifted right by `below`, kept to 64 bits.
        const uint64_t high = loadBig(p, 8);
        return good<uint64_t>(((high << (8 - below)) | (uint64_t(p[8]) >> below)) & mask);
    }
    }
}

Extracted<uint64_t> extractRawU64(const uint8_t* data, int32_t payloadLength, int32_t startBit, int32_t bitLength,
                                  int32_t byteOrder)
{
    const std::optional<int32_t> mode = dbcByteOrderModes.find(byteOrder);
    if (!mode)
        return failed<uint64_t>(ExtractStatus::UnknownByteOrder);
    return extractBits(data, payloadLength, startBit, bitLength, *mode);
}

Extracted<int64_t> extractRawI64(const uint8_t* data, int32_t payloadLength, int32_t startBit, int32_t bitLength,
                                 int32_t byteOrder)
{
    return convert<int64_t>(extractRawU64(data, payloadLength, startBit, bitLength, byteOrder),
                            [bitLength](uint64_t v) { return int64_t(signExtend(v, bitLength)); });
}

Extracted<float> extractRawFloat(const uint8_t* data, int32_t payloadLength, int32_t startBit, int32_t bitLength,
                                 int32_t byteOrder)
{
    return convert<float>(extractRawU64(data, payloadLength, startBit, bitLength, byteOrder), bitsToFloat);
}

Extracted<double> extractRawDouble(const uint8_t* data, int32_t payloadLength, int32_t startBit, int32_t bitLength,
                                   int32_t byteOrder)
{
    return convert<double>(extractRawU64(data, payloadLength, startBit, bitLength, byteOrder), bitsToDouble);
}

bool planRawField(RawFieldPlan& plan, int32_t startBit, int32_t bitLength, int32_t byteOrder, int32_t window,
                  bool signExtend)
{
    const std::optional<int32_t> mode = dbcByteOrderModes.find(byteOrder);
    if (!mode || *mode == EXTRACT_MODE_BYTES_MSB || startBit < 0 || bitLength < 1 || bitLength > 64 || window < 8)
        return false;
    const int32_t first = startBit / 8;
    const int32_t b = startBit % 8;
    // Bytes [first, first + n) hold the field; lowest: its lowest bit counted from bit 0 of byte `first` in
    // the loaded order (Intel: upward through little-endian bytes; Motorola: byte `first` most significant).
    int32_t n = 0;
    if (*mode == EXTRACT_MODE_INTEL)
        n = (bitLength + b + 7) / 8;
    else
        n = bitLength <= b + 1 ? 1 : 1 + (bitLength - (b + 1) + 7) / 8;
    if (n > 8 || int64_t(first) + n > window)
        return false;
    // The eight bytes start at the field where they can, else end at the window's end.
    const int32_t loadAt = std::min(first, window - 8);
    int32_t shift = 0; // of the loaded value to the field's lowest bit
    if (*mode == EXTRACT_MODE_INTEL)
        shift = (first - loadAt) * 8 + b;
    else
        shift = (7 - (first - loadAt)) * 8 + b - (bitLength - 1);
    if (shift < 0 || shift + bitLength > 64 || loadAt > 255)
        return false;
    plan.loadAt = uint8_t(loadAt);
    plan.up = uint8_t(64 - shift - bitLength);
    plan.down = uint8_t(64 - bitLength);
    plan.motorola = *mode == EXTRACT_MODE_MOTOROLA;
    plan.sign = signExtend;
    return true;
}

Extracted<uint64_t> extractMeasurementU64(const uint8_t* data, int32_t payloadLength, uint8_t byteOffset,
                                          const A2lValueFormat& format)
{
    const std::optional<int32_t> mode = a2lByteOrderModes.find(format.byteOrder);
    if (!mode)
        return failed<uint64_t>(ExtractStatus::UnknownByteOrder);
    const int32_t width = a2lDataTypeSize(format.dataType, 0) / 8 * 8;
    const Extracted<uint64_t> raw = extractBits(data, payloadLength, int32_t(byteOffset) * 8, width, *mode);
    if (!raw.ok())
        return raw;

    uint64_t v = raw.value & format.bitMask;
    const uint32_t shift = uint32_t(format.shiftCount % 64);
    // The mask's bits that the value can hold: their top one, moved as the value is, is the sign bit that
    // SIGN_EXTEND (codes 1, 4 and 5) extends.
    const uint64_t held = width >= 64 ? format.bitMask : format.bitMask & ((uint64_t(1) << width) - 1);
    switch (format.bitOperation) {
    case 1:
        v = signExtended(v, held, width);
        break;
    case 2:
        v <<= shift;
        break;
    case 3:
        v >>= shift;
        break;
    case 4:
        v = signExtended(v << shift, held << shift, width);
        break;
    case 5:
        v = signExtended(v >> shift, held >> shift, width);
        break;
    default:
        break;
    }
    return good<uint64_t>(v);
}

Extracted<int64_t> extractMeasurementI64(const uint8_t* data, int32_t payloadLength, uint8_t byteOffset,
                                         const A2lValueFormat& format)
{
    const int32_t width = a2lDataTypeSize(format.dataType, 0);
    return convert<int64_t>(extractMeasurementU64(data, payloadLength, byteOffset, format),
                            [width](uint64_t v) { return int64_t(signExtend(v, width)); });
}

Extracted<float> extractMeasurementFloat(const uint8_t* data, int32_t payloadLength, uint8_t byteOffset,
                                         const A2lValueFormat& format)
{
    return convert<float>(extractMeasurementU64(data, payloadLength, byteOffset, format), bitsToFloat);
}

Extracted<double> extractMeasurementDouble(const uint8_t* data, int32_t payloadLength, uint8_t byteOffset,
                                           const A2lValueFormat& format)
{
    return convert<double>(extractMeasurementU64(data, payloadLength, byteOffset, format), bitsToDouble);
}

#pragma once
// Taking one signal value out of the payload bytes of a CAN frame, an XCP/CCP DTO or a log entry.
//
// Two families share one bit-field extractor (extractBits):
//  - the raw readers read a signal described the DBC way: start bit, length in bits, byte order 0 (Motorola)
//    or 1 (Intel);
//  - the measurement readers read an A2L measurement at a byte offset, with its data type, byte order, bit
//    mask and bit operation. config/ offers overloads that take a StreamingClass_A2L_MEASUREMENT.
//
// Every reader is told the payload's real length and never reads a byte outside it. A value that cannot be
// read (unknown byte order, field outside the payload, impossible start bit or length) is not an exception:
// the result carries a status, its value is 0, and the caller skips the value and reports the status.
//
// Pure functions with no state besides the constant byte-order tables: safe from any thread, no allocation,
// a bounded loop over at most nine bytes.
//
// This target includes nothing of the program.

#include "byteorder_tables.h"

#include <cstdint>

enum class ExtractStatus : uint8_t {
    Ok = 0,
    UnknownByteOrder, // the byte order (or mode) has no extraction mode
    ShortPayload,     // the field reaches past the end of the payload
    InvalidField,     // negative start bit, or a bit length outside 0 to 64
};

// A short English text for reports ("unknown byte order", ...).
const char* extractStatusText(ExtractStatus status);

template <typename T>
struct Extracted {
    T value = 0; // 0 unless status is Ok
    ExtractStatus status = ExtractStatus::Ok;

    bool ok() const { return status == ExtractStatus::Ok; }
    explicit operator bool() const { return ok(); }
};

// The layout of an A2L measurement's value inside a DTO, as the measurement record describes it.
struct A2lValueFormat {
    uint32_t dataType = 0; // 0 UBYTE .. 9 FLOAT64_IEEE
    int32_t byteOrder = 0; // key of a2lByteOrderToExtractMode
    uint64_t bitMask = ~uint64_t(0);
    // 0 none, 1 sign extension (SIGN_EXTEND), 2 shl, 3 shr, 4 shl + sign extension, 5 shr + sign extension
    uint8_t bitOperation = 0;
    uint64_t shiftCount = 0;  // taken modulo 64
};

// Size of an A2L data type: in bits, or in bytes when unit is 1; 0 for a type above 9.
int32_t a2lDataTypeSize(uint32_t dataType, int32_t unit);

// The bit field of the given mode, right-aligned, bits above bitLength zero. A bitLength of 0 gives 0 and
// reads nothing.
Extracted<uint64_t> extractBits(const uint8_t* data, int32_t payloadLength, int32_t startBit, int32_t bitLength,
                                int32_t mode);

// DBC signals: byteOrder 0 Motorola, 1 Intel.
Extracted<uint64_t> extractRawU64(const uint8_t* data, int32_t payloadLength, int32_t startBit, int32_t bitLength,
                                  int32_t byteOrder);
// Sign-extended from bit bitLength - 1; a 64-bit field as it is.
Extracted<int64_t> extractRawI64(const uint8_t* data, int32_t payloadLength, int32_t startBit, int32_t bitLength,
                                 int32_t byteOrder);
// The low 32 bits of the raw value as IEEE 754 single precision.
Extracted<float> extractRawFloat(const uint8_t* data, int32_t payloadLength, int32_t startBit, int32_t bitLength,
                                 int32_t byteOrder);
// The 64 bits of the raw value as IEEE 754 double precision.
Extracted<double> extractRawDouble(const uint8_t* data, int32_t payloadLength, int32_t startBit, int32_t bitLength,
                                   int32_t byteOrder);

// A DBC signal prepared once for a message, so that every frame reads it with one 8-byte load, two shifts
// and, for Motorola, a byte swap, where extractRawU64 walks its bytes. planRawField makes the plan for frames
// of at least `window` bytes (8 or more); a field that one 8-byte load cannot hold (nine bytes, length 0, a
// layout outside the window or an unknown byte order) has none, and is read with extractRawU64.
// readPlanned gives what extractRawU64 gives (extractRawI64's value where the plan sign-extends); it reads
// bytes [loadAt, loadAt + 8) of data, which must be there.
struct RawFieldPlan {
    uint8_t loadAt = 0;   // first byte of the eight loaded
    uint8_t up = 0;       // left shift that drops the bits above the field
    uint8_t down = 0;     // right shift that brings the field down to bit 0
    bool motorola = false;
    bool sign = false;    // sign-extended from the field's top bit
};

bool planRawField(RawFieldPlan& plan, int32_t startBit, int32_t bitLength, int32_t byteOrder, int32_t window,
                  bool signExtend);

// readPlanned from the plan's eight bytes as loaded (intel) and byte-swapped (motorola): fields that share their
// eight bytes are read with one load.
inline uint64_t readPlannedLoaded(uint64_t intel, uint64_t motorola, const RawFieldPlan& plan)
{
    const uint64_t w = (plan.motorola ? motorola : intel) << plan.up;
    return plan.sign ? uint64_t(int64_t(w) >> plan.down) : w >> plan.down;
}

inline uint64_t readPlanned(const uint8_t* data, const RawFieldPlan& plan)
{
    static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the 8-byte load is taken as little-endian");
    uint64_t w;
    __builtin_memcpy(&w, data + plan.loadAt, 8);
    return readPlannedLoaded(w, __builtin_bswap64(w), plan);
}

// A2L measurements: the data type's whole bytes from byteOffset, then the bit mask, then the bit operation.
// A sign extension copies the sign bit, the top bit of the mask (within the data type) after the shift, into
// every bit above it and gives the result in the data type's width, as the data type's bytes hold it.
// An unknown data type reads no byte and starts from 0.
Extracted<uint64_t> extractMeasurementU64(const uint8_t* data, int32_t payloadLength, uint8_t byteOffset,
                                          const A2lValueFormat& format);
// As extractMeasurementU64, sign-extended by the data type's width (a 64-bit type as it is).
Extracted<int64_t> extractMeasurementI64(const uint8_t* data, int32_t payloadLength, uint8_t byteOffset,
                                         const A2lValueFormat& format);
Extracted<float> extractMeasurementFloat(const uint8_t* data, int32_t payloadLength, uint8_t byteOffset,
                                         const A2lValueFormat& format);
Extracted<double> extractMeasurementDouble(const uint8_t* data, int32_t payloadLength, uint8_t byteOffset,
                                           const A2lValueFormat& format);

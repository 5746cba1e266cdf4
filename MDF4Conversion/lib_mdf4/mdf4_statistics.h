#pragma once
// Channel values of records and reduction records: where a channel lies in a record (m4ChannelLayout, filled by
// MDF4File::readChannelLayout), its value, and the running statistics of the sample reduction (sum or first
// value, minimum, maximum, counts).
//
// Positions are counted in the record's data bytes, after any record id. A channel whose value the layout does
// not describe (a data type above 5 other than a CANopen time, a bit count the type cannot have, bits beyond the
// data bytes, a channel without bits in the record) is left out: it is neither decoded, nor accumulated, nor
// stored. A CANopen time (data type 14, 48 bits on a byte boundary) has the value of milliseconds since
// 1984-01-01 00:00; its 4 reserved bits are kept when it is stored, and a value outside the days it can hold
// is stored as the first or the last of them.
#include <cstddef>
#include <cstdint>

struct m4ChannelLayout {
    double sum = 0.0; // running sum of a plain channel; first value of a master channel
    double min = 0.0;
    double max = 0.0;
    uint64_t count = 0;                     // values met, invalid ones included
    uint64_t invalid = 0;                   // invalid values met
    uint64_t bitPosition = 0;               // of the value, in the data bytes
    uint32_t invalBitPosition = UINT32_MAX; // in the invalidation bytes; all bits set: the channel has none
    uint8_t bitCount = 0;
    uint8_t byteCount = 0;      // (bit count + 7) / 8
    bool described = false;     // the value can be decoded (or, for a virtual master, computed)
    bool master = false;        // cn_type 2
    bool virtualMaster = false; // cn_type 3: its value is record index x raster + offset
    bool integer = false;       // cn_data_type 0 to 3
    bool signedOrFloat = false; // cn_data_type 2 to 5
    bool bigEndian = false;     // odd cn_data_type
    bool canopenTime = false;   // cn_data_type 14
};

constexpr double M4_STAT_HUGE = 1e308;

// Sum or first value := 1e308 for master channels, else 0; minimum := 1e308; maximum := -1e308; counts 0.
void m4ResetStatistics(m4ChannelLayout* entries, size_t count);

// The channel's value in data (the record's data bytes); 0 for a channel the layout does not describe.
double m4DecodeValue(const uint8_t* data, const m4ChannelLayout& e);
// Stores value into data at the channel's place: integers truncated toward zero and kept within the range of
// the bit count, floats as 4- or 8-byte floats; the other bits of data stay.
void m4EncodeValue(uint8_t* data, const m4ChannelLayout& e, double value);
// Whether the channel's invalidation bit is set; invalOffset is the offset of the invalidation bytes.
bool m4IsInvalid(const uint8_t* data, const m4ChannelLayout& e, uint32_t invalOffset);

// One record's value: an invalid value counts as invalid and gives 1e308. Otherwise, unless peek, a master
// channel keeps its first value, a plain channel adds to its sum and moves its minimum and maximum, and the count
// grows. Returns the value.
double m4AccumulateValue(const uint8_t* data, m4ChannelLayout& e, uint32_t invalOffset, bool peek);
// One reduction record (three images of dataBytes each, then the invalidation bytes) as one value: the mean
// image adds to the sum (first value of a master channel), the minimum and maximum images move minimum and
// maximum. Returns the mean (the first value for a master channel); peek only returns it.
double m4AccumulateReduced(const uint8_t* reduction, m4ChannelLayout& e, uint32_t dataBytes, bool peek);
// Writes the interval's mean (first value of a master channel), minimum and maximum into the three images of
// reduction; when every value was invalid, only the invalidation bit is set.
void m4StoreReduced(uint8_t* reduction, const m4ChannelLayout& e, uint32_t dataBytes);

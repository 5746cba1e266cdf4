/*
 * Parses raw log entries into a reusable StdLogEntry and copies such entries. The inline rebuild()
 * in the header takes the common CAN frames itself and hands everything else to rebuildAny, which
 * checks marker and length, picks a body layout by type and copies the payload. Both paths must
 * read a CAN body from the same offsets.
 */
#include "stdlogentry.h"

#include <QtGlobal>

#include <cstring>

namespace {

uint16_t le16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t le32(const uint8_t* p)
{
    // Each byte is widened before its shift: as a promoted int, a top byte of 0x80 or more would
    // be shifted into the sign bit.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16)
           | (static_cast<uint32_t>(p[3]) << 24);
}

// n bytes from src to dst with fixed-size moves for the short payloads of most entries (CAN frames, AGM samples),
// which a call of memcpy with a variable size costs more than it copies.
inline void copyPayload(uint8_t* dst, const uint8_t* src, size_t n)
{
    // Two moves that may overlap cover every size in the range: for n = 11 the first writes bytes
    // 0 to 7, the second 3 to 10.
    if (n >= 8 && n <= 16) {
        std::memcpy(dst, src, 8);
        std::memcpy(dst + n - 8, src + n - 8, 8);
    } else if (n >= 4 && n < 8) {
        std::memcpy(dst, src, 4);
        std::memcpy(dst + n - 4, src + n - 4, 4);
    } else if (n > 16 && n <= 32) {
        std::memcpy(dst, src, 16);
        std::memcpy(dst + n - 16, src + n - 16, 16);
    } else if (n > 0) {
        std::memcpy(dst, src, n);
    }
}

enum class Body { CanFrame, Timestamped, StartTime, Plain, Unknown };

Body bodyOf(uint8_t type)
{
    switch (type) {
    case 1:
        return Body::CanFrame;
    case 2:
    case 4:
    case 5:
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
        return Body::Timestamped;
    case 239:
        return Body::StartTime;
    case 13:
    case 14:
    case 240:
    case 248:
    case 249:
    case 250:
    case 251:
    case 252:
    case 253:
    case 254:
    case 255:
        return Body::Plain;
    default:
        return Body::Unknown;
    }
}

} // namespace

StdLogEntry::StdLogEntry(const StdLogEntry& other)
    : valid(other.valid), marker(other.marker), length(other.length), type(other.type),
      interfaceIndex(other.interfaceIndex), headerByte1(other.headerByte1), headerByte2(other.headerByte2),
      timed(other.timed), timestamp(other.timestamp), identifier(canIdentifierValue(other.identifier)),
      payload(other.payload)
{
}

StdLogEntry& StdLogEntry::operator=(const StdLogEntry& other)
{
    // Self-assignment would otherwise strip the identifier's format flag and hand the payload
    // iterators into itself.
    if (this != &other) {
        valid = other.valid;
        marker = other.marker;
        length = other.length;
        type = other.type;
        interfaceIndex = other.interfaceIndex;
        headerByte1 = other.headerByte1;
        headerByte2 = other.headerByte2;
        timed = other.timed;
        timestamp = other.timestamp;
        identifier = canIdentifierValue(other.identifier);
        payload.assign(other.payload.begin(), other.payload.end());
    }
    return *this;
}

void StdLogEntry::assign(const StdLogEntry& other)
{
    if (this == &other)
        return;
    *this = other;
    // The assignment above has reduced 0x40012345 to 0x12345; this puts the flag back.
    identifier = other.identifier;
}

void StdLogEntry::rebuildAny(const uint8_t* data, size_t maxLen)
{
    // Cleared first, so every early return leaves the entry invalid, with the previous payload
    // still in it.
    valid = false;
    timed = false;
    if (maxLen < 8)
        return;
    marker = le16(data);
    if (marker != kMarker)
        return;
    length = le16(data + 2);
    const size_t entrySize = static_cast<size_t>(length) + 4;
    if (entrySize > maxLen)
        return;
    type = data[4];
    interfaceIndex = data[5];
    headerByte1 = data[6];
    headerByte2 = data[7];

    size_t payloadStart = 8;
    switch (bodyOf(type)) {
    case Body::CanFrame:
        timed = entrySize >= 12;
        timestamp = timed ? le32(data + 8) : 0;
        // An entry of 12 to 15 bytes has a timestamp but gets identifier 0 and an empty payload.
        identifier = entrySize >= 16 ? le32(data + 12) : 0;
        payloadStart = 16;
        break;
    case Body::Timestamped:
        timed = entrySize >= 12;
        timestamp = timed ? le32(data + 8) : 0;
        payloadStart = 12;
        break;
    case Body::StartTime:
        // Bytes 8 to 11 are left out of the payload, and timed stays false.
        payloadStart = 12;
        break;
    case Body::Plain:
        break;
    case Body::Unknown:
        qCritical("StdLogEntry::rebuild( uint8_t * data, size_t maxLen ) Landed in Default... (type %u)", type);
        break;
    }
    // The comparison keeps the unsigned subtraction from wrapping, as with a 10-byte entry whose
    // payload would start at 12.
    const size_t n = entrySize > payloadStart ? entrySize - payloadStart : 0;
    // Most entries of a log have the size of the one before: then the payload's storage is only overwritten.
    payload.resize(n);
    copyPayload(payload.data(), data + payloadStart, n);
    valid = true;
}

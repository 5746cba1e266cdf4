#pragma once
// One entry of a raw log file (.rld) as the conversion reads it.
//
// An entry in the file: AA 55, N (u16 little-endian: the bytes from offset 4 to the entry's end), type,
// interface index, two header bytes, then a body laid out by type (timestamp, CAN identifier, payload).
// rebuild() parses one entry from bytes that the caller has checked to be there; it never reads past maxLen.
//
// The conversion keeps one entry object for the whole log and rebuilds it for every entry, so that only the
// payload's storage is ever (re)allocated, and only while it grows.
#include <cstddef>
#include <cstdint>
#include <vector>

struct StdLogEntry {
    static constexpr uint16_t kMarker = 0x55AA; // bytes AA 55 read as a little-endian u16
    static constexpr uint32_t kExtendedIdFlag = 1u << 30;
    // Entry types that several parts of the conversion look for.
    static constexpr uint8_t kTypeCan = 1;
    static constexpr uint8_t kTypeAgm = 2;

    StdLogEntry() = default;
    // Copies every field, but keeps only the value of the CAN identifier: its low 29 bits when bit 30 marks an
    // extended identifier, else its low 11 bits (the flag itself is not kept).
    StdLogEntry(const StdLogEntry& other);
    // The same as the copy constructor, reusing this entry's payload storage.
    StdLogEntry& operator=(const StdLogEntry& other);
    // Every field as it is, the identifier's format flag included (unlike the copy above), reusing this entry's
    // payload storage: an entry held back to be handled later.
    void assign(const StdLogEntry& other);

    // Parses the entry that starts at data, reading at most maxLen bytes; valid tells whether a whole entry was
    // there. Fields that the entry's type (or its short length) does not carry: the timestamp and identifier of
    // a type that has none stay as they were; those of an entry too short to hold them become 0.
    void rebuild(const uint8_t* data, size_t maxLen)
    {
        // Most entries of a log are CAN frames of the size of the one before (8 to 16 payload bytes): they are
        // taken here, the rest by rebuildAny.
        static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "fields are loaded as little-endian");
        if (maxLen >= 24 && data[0] == 0xAA && data[1] == 0x55 && data[4] == kTypeCan) {
            const size_t entrySize = static_cast<size_t>(data[2] | (data[3] << 8)) + 4;
            const size_t n = entrySize - 16;
            if (entrySize <= maxLen && entrySize >= 24 && n <= 16 && n == payload.size()) {
                marker = kMarker;
                length = static_cast<uint16_t>(entrySize - 4);
                type = kTypeCan;
                interfaceIndex = data[5];
                headerByte1 = data[6];
                headerByte2 = data[7];
                timed = true;
                __builtin_memcpy(&timestamp, data + 8, 4);
                __builtin_memcpy(&identifier, data + 12, 4);
                __builtin_memcpy(payload.data(), data + 16, 8);
                __builtin_memcpy(payload.data() + n - 8, data + 8 + n, 8);
                valid = true;
                return;
            }
        }
        rebuildAny(data, maxLen);
    }

    // Whether data (eight bytes or more) starts the entry of a CAN frame of eight payload bytes: 24 bytes in all,
    // the most common entry of a log.
    static bool startsFrameOf8(const uint8_t* data)
    {
        uint64_t head = 0;
        __builtin_memcpy(&head, data, 8);
        return (head & 0xFFFFFFFFFFull) == 0x01001455AAull; // AA 55, N = 20, type 1
    }
    static constexpr size_t kFrameOf8Size = 24;

    const uint8_t* payloadData() const { return payload.data(); }
    int32_t payloadSize() const { return static_cast<int32_t>(payload.size()); }

private:
    void rebuildAny(const uint8_t* data, size_t maxLen);

public:
    bool valid = false;
    uint16_t marker = 0;
    uint16_t length = 0; // N
    uint8_t type = 0;
    uint8_t interfaceIndex = 0;
    uint8_t headerByte1 = 0;
    uint8_t headerByte2 = 0;
    bool timed = false;      // the last rebuild read a timestamp (a type that has one, long enough to hold it)
    uint32_t timestamp = 0;  // logger's 32-bit microsecond counter
    uint32_t identifier = 0; // type 1 only; bit 30 = extended identifier
    std::vector<uint8_t> payload;
};

// The CAN identifier's value without its format flag: 29 bits for an extended identifier, else 11 bits.
inline uint32_t canIdentifierValue(uint32_t identifier)
{
    return (identifier & StdLogEntry::kExtendedIdFlag) ? identifier & 0x1FFFFFFFu : identifier & 0x7FFu;
}

#pragma once
// Turning CCP/XCP DTOs of a raw log back into measurement values.
//
// A DTO's first payload byte is the PID of one ODT; the bytes of the ODT's elements follow in element order. A
// measurement lies whole in one element (one part) or is split over several elements, possibly in several ODTs;
// then each part carries some of its bytes with their position in the value, and the value exists once every
// byte has arrived. CCP_XCP_Signal is one measurement of one DAQ list as the conversion sees it: it decides
// whether an entry carries bytes of it, collects the bytes of a split measurement and yields the value through
// the measurement readers.
//
// The signal refers to records of the configuration rebuilt from the raw log's head (not owned, they outlive it)
// and owns its parts and byte container. Copying a signal copies everything but the container, which starts
// empty. Used in the conversion worker's thread only.
#include "stdlogentry.h"

#include <cstdint>
#include <vector>

class StreamingClass_A2L_COMPU_METHOD;
class StreamingClass_A2L_DAQ;
class StreamingClass_A2L_MEASUREMENT;

struct CCP_XCP_Signal_Part {
    uint8_t pid = 0;
    uint16_t offset = 0;  // byte offset of the element in the ODT's data, after the PID
    uint8_t length = 0;   // bytes of the element
    uint8_t position = 0; // where the element's bytes belong in the value (split measurements)
};

// The bytes of a split measurement, with a received mark per byte.
class CCP_XCP_Splitted_Byte_Container {
public:
    enum Flags : uint8_t { Complete = 1, Incomplete = 2, Repeated = 4 };

    CCP_XCP_Splitted_Byte_Container() = default;
    explicit CCP_XCP_Splitted_Byte_Container(uint8_t n) { resize(n); }

    void resize(uint8_t n);
    // Stores count bytes from source at position .. position + count - 1 and marks them; Complete or Incomplete,
    // with Repeated when a byte had arrived before. A range reaching past the container stores nothing.
    uint8_t addReceivedByte(uint8_t position, const uint8_t* source, uint8_t count);
    void reset();
    const uint8_t* data() const { return bytes.data(); }
    void dump() const;

    uint8_t size = 0;
    std::vector<uint8_t> bytes;
    std::vector<uint8_t> status;
};

class CCP_XCP_Signal {
public:
    enum InterfaceKind : uint8_t { Can = 0, Ethernet = 1 };

    explicit CCP_XCP_Signal(uint8_t interfaceKind);
    CCP_XCP_Signal(const CCP_XCP_Signal& other);
    CCP_XCP_Signal& operator=(const CCP_XCP_Signal& other);

    // Whether the entry completes a value of the measurement (for a split one, after storing its bytes).
    bool processMessage(const StdLogEntry* entry);
    // Whether the entry would be offered bytes of this signal (interface and PID), without storing anything.
    bool matchesEntry(const StdLogEntry* entry) const;
    // The parts' lengths add up (8 bits) to the size of the measurement's data type.
    bool hasAllParts() const;
    // Payload bytes a DTO must hold for every part of this signal to be read.
    uint32_t payloadNeed() const;

    // The value from the payload of the entry processMessage accepted, or, for a split signal, from the container
    // (which is then cleared for the next value).
    uint64_t getU64Value(const uint8_t* payload, int32_t size);
    int64_t getI64Value(const uint8_t* payload, int32_t size);
    float getFloatValue(const uint8_t* payload, int32_t size);
    double getDoubleValue(const uint8_t* payload, int32_t size);

    void dump() const;

    uint32_t canId = 0; // bit 31: a 29-bit identifier
    uint8_t splitted = 0;
    uint8_t interfaceKind = Can;
    std::vector<CCP_XCP_Signal_Part> parts;
    const StreamingClass_A2L_DAQ* daq = nullptr;
    const StreamingClass_A2L_MEASUREMENT* measurement = nullptr;
    const StreamingClass_A2L_COMPU_METHOD* compuMethod = nullptr;
    int32_t conversionType = 0;
    CCP_XCP_Splitted_Byte_Container byteContainer;

private:
    bool interfaceMatches(const StdLogEntry* entry) const;
    template <class T, class Read>
    T value(const uint8_t* payload, int32_t size, Read read);
};

#pragma once
#include <cstdint>

// Common view of a received CAN or Ethernet frame, so that CCP/XCP decoding and the DAQ view can read the raw
// bytes of a message without knowing its bus.
class RawMessageBaseClass {
public:
    virtual ~RawMessageBaseClass() = default;

    // Byte 0 of the raw data (the PID of a DTO).
    virtual uint8_t get_first_byte() const = 0;
    // The raw data bytes; at least get_size() bytes may be read (and written) through the pointer.
    virtual uint8_t* get_data() = 0;
    virtual int32_t get_size() const = 0;

protected:
    RawMessageBaseClass() = default;
    RawMessageBaseClass(const RawMessageBaseClass&) = default;
    RawMessageBaseClass& operator=(const RawMessageBaseClass&) = default;
};

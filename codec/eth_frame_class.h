#pragma once
#include "rawmessagebaseclass.h"

#include <cstdint>

// One received Ethernet frame. `data` is a block of exactly `length` bytes from the C allocator, owned by the
// object; an empty frame has no block at all and reads 0 as its first byte.
class ETH_Frame_Class : public RawMessageBaseClass {
public:
    ETH_Frame_Class() = default;
    // Copies `n` bytes. When the block cannot be allocated the frame stays empty.
    ETH_Frame_Class(const uint8_t* bytes, uint32_t n);
    ~ETH_Frame_Class() override;

    ETH_Frame_Class(const ETH_Frame_Class&) = delete;
    ETH_Frame_Class& operator=(const ETH_Frame_Class&) = delete;

    uint8_t get_first_byte() const override { return length ? data[0] : 0; }
    uint8_t* get_data() override { return data; }
    int32_t get_size() const override { return static_cast<int32_t>(length); }

    uint32_t length = 0;
    uint8_t* data = nullptr;
};

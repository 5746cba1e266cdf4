#pragma once
#include "rawmessagebaseclass.h"

#include <cstdint>

// One received CAN or CAN FD frame. Only the first `length` data bytes come from the frame; the rest of the
// 64-byte area is zero, so a reader that goes by get_size() never sees stale bytes.
class CAN_Msg_Class : public RawMessageBaseClass {
public:
    static constexpr int DataCapacity = 64;

    CAN_Msg_Class() = default;
    CAN_Msg_Class(const CAN_Msg_Class&) = default;
    CAN_Msg_Class& operator=(const CAN_Msg_Class&) = default;
    ~CAN_Msg_Class() override = default;

    uint8_t get_first_byte() const override { return data[0]; }
    uint8_t* get_data() override { return data; }
    // The capacity of `data`, whatever `length` is: readers bound their reading by `length`.
    int32_t get_size() const override { return DataCapacity; }

    // Fills every field from the identifier word and data of a live CAN record. `n` must not exceed 64.
    void set_from_record(uint32_t timestampUs, uint32_t idWord, const uint8_t* bytes, uint8_t n);

    uint32_t id = 0;         // bits 0 to 28 of the identifier word
    uint8_t extended_id = 0; // bit 30: 29-bit identifier
    uint8_t flag_bit29 = 0;  // bit 29, carried unchanged
    uint8_t length = 0;      // data bytes, 0 to 64
    uint8_t data[DataCapacity] = {};
    uint32_t timestamp = 0; // microseconds of logger time
};

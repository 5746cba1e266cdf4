/*
 * Unpacks a live CAN record into a reusable frame object.
 */
#include "can_msg_class.h"

#include <cstring>

void CAN_Msg_Class::set_from_record(uint32_t timestampUs, uint32_t idWord, const uint8_t* bytes, uint8_t n)
{
    if (n > DataCapacity)
        n = DataCapacity;
    timestamp = timestampUs;
    // An idWord of 0x40000123 gives id 0x123, extended_id 1, flag_bit29 0.
    id = idWord & 0x1FFFFFFFu;
    flag_bit29 = (idWord >> 29) & 1u;
    extended_id = (idWord >> 30) & 1u;
    length = n;
    if (n)
        std::memcpy(data, bytes, n);
    std::memset(data + n, 0, DataCapacity - n);
}

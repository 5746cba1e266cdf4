#pragma once
#include "can_msg_class.h"

#include <QString>

#include <cstdint>

// One row of a CAN page's received-message list: the latest frame of one (identifier, format, length) with
// the user's comment, the time between its last two receptions and how often it came.
class CAN_RX_List_Item_Class : public CAN_Msg_Class {
public:
    CAN_RX_List_Item_Class() = default;
    // Copies identifier, both flags, length, all 64 data bytes and the timestamp; the comment stays empty.
    explicit CAN_RX_List_Item_Class(const CAN_Msg_Class& frame) : CAN_Msg_Class(frame) {}

    QString comment;
    uint32_t period = 0; // microseconds
    uint32_t count = 0;
};

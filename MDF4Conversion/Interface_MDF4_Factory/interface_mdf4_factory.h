#pragma once
// The channel-group factory: which groups a conversion writes, made from the configuration read from the raw
// log's head, in this order: GPS, AGM, N5TAP ports 0-9, CAN DBC messages of channels 0-11, CAN CCP/XCP of
// channels 0-11, EtherCAT records 0-7, Ethernet XCP, CAN AIM modules of channels 0-11. Finally every data
// channel of every group is given the conversion context.
//
// Layouts that do not fit (a DBC signal or multiplexor outside its message or with an unknown byte order, an
// AIM row outside its message) get no channel or group and an error line; the conversion goes on.
//
// The caller owns the groups. Runs in the conversion worker's thread, reading the configuration only.
#include "mdf4_channelgroup.h"

#include <QString>

#include <memory>
#include <vector>

class TerminalStruct;

using MDF4_ChannelGroupVector = std::vector<std::unique_ptr<MDF4_ChannelGroup>>;

MDF4_ChannelGroupVector createChannelGroups(MDF4_Conversion_Context* context, const TerminalStruct& cfg);

// One group per AIM module row of CAN channels 0 to 11 whose layout fits its message.
MDF4_ChannelGroupVector createCanAimGroups(MDF4_Conversion_Context* context, const TerminalStruct& cfg);

// The DBC groups of one CAN channel: per message (keyed by format, data length, identifier, ascending) its
// plain group, then one group per multiplexor value, ascending.
MDF4_ChannelGroupVector createCanDbcGroupsOfChannel(MDF4_Conversion_Context* context, uint8_t canNr,
                                                    const TerminalStruct& cfg);

// A DBC message of a CAN channel whose multiplexed group the configuration asks for but cannot have: its
// multiplexed signals have no switch, or its switch has no multiplexed signal to record (the program's signal
// selection stores a switch only along with multiplexed signals of its message, so in a configuration read
// from a damaged head either means that what the group needed was lost).
struct CanDbcGroupLeftOut {
    QString group;   // the name the multiplexed group would have had
    QString message; // "CAN-3 msgID:1a0"
    uint32_t msgId = 0;
    bool extended = false;
    uint8_t dlc = 0;

    // Whether the entry is a frame that the group would have been offered (its channel, identifier and length).
    bool isFrameOf(uint8_t canNr, const StdLogEntry& entry) const;
};
std::vector<CanDbcGroupLeftOut> canDbcGroupsLeftOut(const TerminalStruct& cfg, uint8_t canNr);

#pragma once
// AIM measuring modules on a CAN channel: one group "CAN_<c>_AIM_<m>" per module row of the channel, with one
// channel per module channel. A module's message carries, per channel, a run of samples but one timestamp: the
// group spreads a message's samples evenly over the time up to the module's next message and writes one record
// per sample then, so the samples of a message are written when the next one arrives (the last message of a
// module is never written).
//
// The group owns its channels and the copy of the previous message. Used in the conversion worker's thread only.
#include "aimmsgmeta.h"
#include "mdf4_channelgroup.h"

#include <optional>

class MDF4_DataChannel_Linear_CAN_AIM : public MDF4_DataChannel_Linear {
public:
    MDF4_DataChannel_Linear_CAN_AIM(uint8_t canNr, uint32_t channelIndex, const QString& name,
                                    const AimMsgMeta& layout);

    // Never used: the group decodes the samples (a call is a broken invariant).
    bool extractData(const StdLogEntry* entry, std::vector<uint8_t>& out) override;
    // Appends sample s of this channel from a message of the module.
    void decodeSample(const StdLogEntry* message, uint16_t sample, std::vector<uint8_t>& out);
    // The timestamp check, returning the current timestamp.
    uint64_t checkAndGetTimestamp(uint32_t raw);

    const uint32_t channelIndex;
    const AimMsgMeta layout;
};

class Interface_MDF4_CAN_AIM : public MDF4_ChannelGroup {
public:
    Interface_MDF4_CAN_AIM(uint8_t canNr, const QString& name, const AimMsgMeta& layout,
                           MDF4_Conversion_Context* context);

    bool processLogEntry(const StdLogEntry* entry) override;
    void addRoutes(std::vector<MDF4_Route>& routes) const override;
    bool ownsEntry(const StdLogEntry* entry) const override;

    // Payload bytes a message of the layout is read from: 0 when its samples do not fit within msgLength.
    static uint32_t layoutBytes(const AimMsgMeta& layout);
    // Whether every channel of the row has samples of at least one byte in a message no longer than a CAN FD
    // frame (64 bytes), so that the channels that fit are bounded by the message; a row without channels
    // passes (it is refused as not fitting).
    static bool channelsHoldSamples(const AimMsgMeta& layout);

    uint32_t previousTimestamp = 0;
    uint64_t messageCount = 0;
    std::optional<StdLogEntry> previousMessage;

private:
    uint8_t m_canNr;
    AimMsgMeta m_layout;
};

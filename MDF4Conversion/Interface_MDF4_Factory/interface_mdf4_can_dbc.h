#pragma once
// CAN DBC signals chosen for recording: one data channel per signal, one group per DBC message (and per
// multiplexor value of a multiplexed message) of a CAN channel.
//
// A channel takes the CAN entries of its message (channel, identifier and its format, data length and, for a
// multiplexed signal, the multiplexor value); it extracts the signal with the DBC readers and appends the
// value as 1, 2, 4 or 8 little-endian bytes. All channels of one group share the message, so for each entry
// either every channel of the group appends or none does.
//
// The signal's layout is checked by the factory before the channel is made (dbcSignalBytes): a channel reads
// only whole layouts that lie within the message. Used in the conversion worker's thread only.
#include "bitextract.h"
#include "mdf4_channelgroup.h"
#include "mdf4_conversion_context.h"
#include "mdf4_cpu_timestamps.h"
#include "streamingclass_dbc_signal.h"

#include <cstring>
#include <vector>

class MDF4_DataChannel_Linear_CAN_DBC : public MDF4_DataChannel_Linear {
public:
    // multiplexor: the message's multiplexor switch for a multiplexed signal, null for a plain one.
    MDF4_DataChannel_Linear_CAN_DBC(uint8_t canNr, const StreamingClass_DBC_Signal& signal, const QString& name,
                                    const StreamingClass_DBC_Signal* multiplexor);

    bool extractData(const StdLogEntry* entry, std::vector<uint8_t>& out) override;
    bool matchesEntry(const StdLogEntry* entry) const override;
    // matchesEntry, and for a multiplexed signal the multiplexor value where the frame holds it.
    bool matchesFrame(const StdLogEntry* entry) const;

    // Which frames the channel takes: two channels of equal selections take exactly the same entries.
    struct FrameSelection {
        uint8_t type = 0;
        uint8_t interfaceIndex = 0;
        uint8_t dlc = 0;
        bool extended = false;
        uint32_t messageId = 0;
        bool multiplexed = false;
        int32_t muxStartBit = 0;
        int32_t muxLength = 0;
        int32_t muxByteOrder = 0;
        uint32_t muxValue = 0;

        bool operator==(const FrameSelection& o) const;
    };
    FrameSelection frameSelection() const;

    const StreamingClass_DBC_Signal signal;

private:
    bool isOwnFrame(const StdLogEntry* entry) const;

    bool m_multiplexed = false;
    int32_t m_muxStartBit = 0;
    int32_t m_muxLength = 0;
    int32_t m_muxByteOrder = 1;
    uint32_t m_messageId = 0;
    bool m_extended = false;
};

class Interface_MDF4_CAN_DBC : public MDF4_ChannelGroup {
public:
    Interface_MDF4_CAN_DBC(const QString& name, std::vector<std::unique_ptr<MDF4_DataChannel>> channels,
                           MDF4_Conversion_Context* context);

    // CAN entries of the group's channel and message identifier only.
    void addRoutes(std::vector<MDF4_Route>& routes) const override;
    bool ownsEntry(const StdLogEntry* entry) const override;

    // The standard processing's result, faster where the channels select the same frames and stand in step
    // (always so for the factory's groups, whose channels take entries only through their group): through the
    // group's frame plan. Otherwise the standard processing.
    bool processLogEntry(const StdLogEntry* entry) override;

    // One channel's value in the record: through its field plan, or (general > 0) with the raw readers.
    struct PlannedField {
        RawFieldPlan plan;
        uint16_t general; // 0, or 1 + the index of the field among those without a plan
        uint16_t offset; // in the record
    };
    // All that a frame of the group's message needs, in one block: which frames, the timestamp state the group
    // holds for its channels, and the fields, followed by room for a record (with eight bytes to spare: a
    // planned field stores all eight bytes of its value, and the next field overwrites what is not its own),
    // where the temporary file's buffer has none. The frame and the timestamp are checked once for all
    // channels. The block starts on a cache line, and a frame of another message is refused, a frame of its own
    // mostly taken, within that first line.
    struct alignas(64) FramePlan {
        uint32_t messageId = 0;
        uint8_t interfaceIndex = 0;
        uint8_t dlc = 0;
        bool extended = false;
        bool multiplexed = false;
        bool current = true; // false once the group planned anew: then the group's processLogEntry applies
        bool muxPlanned = false;
        bool allPlanned = false; // every field has a plan (none is read with the raw readers)
        // The data length code of the frames that takeAheadFrame takes (every field planned, no multiplexor, a
        // standard identifier, eight payload bytes enough) while the plan is current; -1: none.
        int16_t plainDlc = -1;
        uint16_t fieldCount = 0;
        uint32_t need = 0; // payload bytes a frame must hold
        uint32_t recordSize = 0;
        uint32_t muxValue = 0;
        MDF4_TmpFile* tmpFile = nullptr;
        MDF4_Conversion_Context* context = nullptr;
        MDF4_ChannelGroup::TimestampState state;
        RawFieldPlan muxPlan;
        Interface_MDF4_CAN_DBC* group = nullptr;

        PlannedField* fields() { return reinterpret_cast<PlannedField*>(this + 1); }
        const PlannedField* fields() const { return reinterpret_cast<const PlannedField*>(this + 1); }
        uint8_t* record() { return reinterpret_cast<uint8_t*>(fields() + fieldCount); }
    };

    // Frames of the group's channel and identifier whose data length is not the message's (a CAN FD DBC on a
    // classic channel): the group takes none of them. Counted by length as the frame plan meets them (every
    // group the factory makes has one).
    struct OtherLength {
        uint8_t length;
        uint64_t frames;
    };
    const std::vector<OtherLength>& otherLengths() const { return m_otherLengths; }
    // One warning per DBC message whose frames came with another length: the message, how many frames, their
    // lengths and the message's. Lengths that another message of the same identifier has are its frames, not
    // counted here; the groups of one message (plain and multiplexed) met the same frames.
    static void reportOtherLengths(const std::vector<std::unique_ptr<MDF4_ChannelGroup>>& groups,
                                   MDF4_Conversion_Context& context);

    // The group's plan (made when first asked, and anew when the number of channels changed), or null when
    // the standard processing applies. A plan that the group replaced stays valid, with current false, as
    // long as the group lives.
    FramePlan* framePlan();
    // processLogEntry of a group whose plan is current, with the plan alone. Inline: the group list's dispatch
    // takes nearly every frame of a log through it, and the call cost some 20 of the 400 instructions an entry
    // takes.
    static bool takeFrame(FramePlan& plan, const StdLogEntry& entry);
    // Whether the plan takes an eight-byte frame of data length code dlc as it is, without its group (every
    // field planned, no multiplexor): takeAheadFrame's frames.
    static bool takesPlainFrame(const FramePlan& plan, uint8_t dlc) { return plan.plainDlc == dlc; }
    // takeFrame for such a frame of the plan's message (its eight payload bytes at data) whose timestamp the
    // plan takes quietly, ahead of its last record: true, and the record is written. False, with nothing
    // changed, for any other timestamp (the group's own judgement applies: takeFrame).
    Q_ALWAYS_INLINE static bool takeAheadFrame(FramePlan& plan, const uint8_t* data, uint32_t timestamp)
    {
        __builtin_prefetch(plan.tmpFile);
        uint64_t ts = 0;
        if (!quietTimestampOf(plan.context->cpuTimestamps, plan.state.timestamp, plan.state.sampleCount, timestamp, ts)
            || (ts == plan.state.timestamp && plan.state.sampleCount > 0))
            return false;
        plan.state.take(ts);
        putRecord<true>(plan, data, 8, data);
        return true;
    }

private:
    // A field without a plan, read with the raw readers.
    struct GeneralField {
        uint8_t valueType;
        uint32_t byteSize;
        int32_t startBit;
        int32_t bitLength;
        int32_t byteOrder;
    };
    void planRecord();
    // The record of a frame whose timestamp the plan took (window: its payload, or eight bytes of a padded copy).
    // kEightBytes: a frame of eight bytes to a plan that takes such frames as they are (plainDlc), whose fields
    // all read the eight bytes from the first on (the window their plans were made for holds eight).
    template <bool kEightBytes = false>
    static void putRecord(FramePlan& plan, const uint8_t* data, int32_t size, const uint8_t* window);
    // takeFrame's less usual ways, out of its line: a frame of the message's identifier with another length, a
    // frame too short for the group, a multiplexor without a plan, and the fields without one.
    Q_NEVER_INLINE static bool skipOtherLength(FramePlan& plan, const StdLogEntry& entry);
    Q_NEVER_INLINE static bool skipShortFrame(FramePlan& plan, const StdLogEntry& entry);
    Q_NEVER_INLINE static bool muxMatchesRaw(const FramePlan& plan, const uint8_t* data, int32_t size);
    Q_NEVER_INLINE static void readGeneralFields(const FramePlan& plan, const uint8_t* data, int32_t size,
                                                 const uint8_t* window, uint8_t* record);

    uint8_t m_canNr = 0;
    int64_t m_canKey = -1;
    uint8_t m_dlc = 0; // the message's data length
    std::vector<OtherLength> m_otherLengths;
    // The plan for the channels as they were when it was made (remade when their number changes).
    size_t m_plannedChannels = 0;
    bool m_asked = false;
    FramePlan* m_plan = nullptr;
    MDF4_DataChannel_Linear_CAN_DBC::FrameSelection m_selection; // of the plan's channels
    std::vector<GeneralField> m_general;
    // The plans' storage, the current one last, each with a cache line to spare so that its plan can start on
    // one.
    std::vector<std::unique_ptr<uint8_t[]>> m_planStorage;
};

Q_ALWAYS_INLINE bool Interface_MDF4_CAN_DBC::takeFrame(FramePlan& p, const StdLogEntry& entry)
{
    // With many groups the temporary file's state is far away in memory: its load starts now, while the frame
    // is checked and read (unless prefetchFile started it earlier).
    __builtin_prefetch(p.tmpFile);
    if (entry.type != StdLogEntry::kTypeCan || entry.interfaceIndex != p.interfaceIndex)
        return false;
    const bool extended = (entry.identifier & StdLogEntry::kExtendedIdFlag) != 0;
    if (extended != p.extended || canIdentifierValue(entry.identifier) != p.messageId)
        return false;
    if (entry.headerByte2 != p.dlc)
        return skipOtherLength(p, entry);
    const uint8_t* data = entry.payloadData();
    const int32_t size = entry.payloadSize();
    if (uint32_t(size) < p.need)
        return skipShortFrame(p, entry);
    // The plans read eight bytes; a shorter frame (which holds every field) is read from a zero-padded copy.
    uint8_t padded[8];
    const uint8_t* window = data;
    if (size < 8) {
        std::memset(padded, 0, 8);
        std::memcpy(padded, data, size_t(size));
        window = padded;
    }
    if (p.multiplexed) {
        if (p.muxPlanned ? uint32_t(readPlanned(window, p.muxPlan)) != p.muxValue : !muxMatchesRaw(p, data, size))
            return false;
    }
    uint64_t ts = 0;
    if (quietTimestampOf(p.context->cpuTimestamps, p.state.timestamp, p.state.sampleCount, entry.timestamp, ts)) {
        // Ahead of the last record, or on it.
        if (ts == p.state.timestamp && p.state.sampleCount > 0 && p.group->leftOutOfOrder(&entry))
            return false;
        p.state.take(ts);
    } else {
        if (p.group->leftOutOfOrder(&entry))
            return false;
        p.group->checkHeldTimestamps(entry.timestamp);
    }
    putRecord(p, data, size, window);
    return true;
}

template <bool kEightBytes>
Q_ALWAYS_INLINE void Interface_MDF4_CAN_DBC::putRecord(FramePlan& p, const uint8_t* data, int32_t size,
                                                       const uint8_t* window)
{
    // The record is put together in the temporary file's buffer where there is room, else in the plan.
    uint8_t* const slot = p.tmpFile ? p.tmpFile->recordSlot(p.recordSize) : nullptr;
    uint8_t* const record = slot ? slot : p.record();
    std::memcpy(record, &p.state.timestamp, 8);
    // The values go straight into the record: the channels' value slots are not read after extraction, and
    // leaving them alone keeps this loop on the plan's own memory. Stores are little-endian, as records are.
    if (kEightBytes) {
        uint64_t intel = 0;
        std::memcpy(&intel, window, 8);
        const uint64_t motorola = __builtin_bswap64(intel);
        const PlannedField* fields = p.fields();
        for (uint16_t i = 0; i < p.fieldCount; ++i) {
            const uint64_t v = readPlannedLoaded(intel, motorola, fields[i].plan);
            std::memcpy(record + fields[i].offset, &v, 8);
        }
    } else if (p.allPlanned) {
        const PlannedField* fields = p.fields();
        for (uint16_t i = 0; i < p.fieldCount; ++i) {
            const uint64_t v = readPlanned(window, fields[i].plan);
            std::memcpy(record + fields[i].offset, &v, 8);
        }
    } else {
        readGeneralFields(p, data, size, window, record);
    }
    if (slot)
        p.tmpFile->commitRecord(p.recordSize);
    else if (p.tmpFile)
        p.tmpFile->writeRecord(record, p.recordSize);
}

// A DBC message as the conversion's lines name it: "CAN-3 msgID:1a0".
QString canDbcMessageText(uint8_t canNr, uint32_t msgId);

// Bytes of a message of messageLength bytes that a DBC layout (start bit, length, byte order) reads; 0 when it
// does not lie within the message or its byte order is neither 0 nor 1.
uint32_t dbcSignalBytes(int32_t startBit, int32_t bitLength, int32_t byteOrder, uint32_t messageLength);

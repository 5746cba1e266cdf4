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
#include "streamingclass_dbc_signal.h"

class MDF4_DataChannel_Linear_CAN_DBC : public MDF4_DataChannel_Linear {
public:
    // multiplexor: the message's multiplexor switch for a multiplexed signal, null for a plain one.
    MDF4_DataChannel_Linear_CAN_DBC(uint8_t canNr, const StreamingClass_DBC_Signal& signal, const QString& name,
                                    const StreamingClass_DBC_Signal* multiplexor);

    bool extractData(const StdLogEntry* entry, std::vector<uint8_t>& out) override;
    bool matchesEntry(const StdLogEntry* entry) const override;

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

    // The standard processing's result, faster where the channels select the same frames and stand in step
    // (always so for the factory's groups, whose channels take entries only through their group): the frame
    // and the timestamp are checked once for all channels, and the record is put together without a call per
    // channel. Otherwise the standard processing.
    bool processLogEntry(const StdLogEntry* entry) override;

private:
    // One channel's value in the record: read through its plan where it has one, else with the raw readers.
    struct Field {
        RawFieldPlan plan;
        bool planned;
        uint8_t valueType;
        uint32_t byteSize;
        uint32_t offset; // in the record
        int32_t startBit;
        int32_t bitLength;
        int32_t byteOrder;
    };
    void planRecord();
    // The value bytes of a field without a plan at out.
    static void extractGeneral(const Field& f, const uint8_t* data, int32_t size, uint8_t* out);

    uint8_t m_canNr = 0;
    int64_t m_canKey = -1;
    // The plan for the channels as they were when it was made (remade when their number changes).
    size_t m_plannedChannels = 0;
    bool m_fast = false;
    MDF4_DataChannel_Linear_CAN_DBC::FrameSelection m_selection;
    uint32_t m_need = 0;
    RawFieldPlan m_muxPlan;
    bool m_muxPlanned = false;
    std::vector<Field> m_fields;
    // The record being put together, with eight bytes to spare: a planned field stores all eight bytes of its
    // value and the next field overwrites what is not its own.
    std::vector<uint8_t> m_record;
    uint32_t m_recordSize = 0;
};

// Bytes of a message of messageLength bytes that a DBC layout (start bit, length, byte order) reads; 0 when it
// does not lie within the message or its byte order is neither 0 nor 1.
uint32_t dbcSignalBytes(int32_t startBit, int32_t bitLength, int32_t byteOrder, uint32_t messageLength);

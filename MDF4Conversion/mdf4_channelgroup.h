#pragma once
// MDF4_ChannelGroup: the base of every channel group of a conversion. A group watches the stream of raw-log
// entries, lets its data channels take their values from each entry that concerns them, and appends one
// fixed-size record per accepted entry to its temporary file; after parsing, the writer turns the group into
// one MDF4 data group filled from that file.
//
// Record format: the first channel's 64-bit timestamp in microseconds (little-endian), then each channel's bytes
// in dataChannels order, each exactly its byteSize: recordSize() bytes in all, nothing between records.
//
// Ownership: a group owns its data channels and its temporary file (which it removes when destroyed); the
// context is shared and not owned. Groups built without a context (the CPU-timestamp group) have no file and
// write no records. Used in the conversion worker's thread only.
#include "mdf4_datachannel.h"
#include "mdf4_tmpfile.h"
#include "stdlogentry.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

struct StdLogEntry;
class MDF4_Conversion_Context;

// Which entries a group can take, for the group list's routing index: an entry type (0 every type), an
// interface index (-1 every index) and, for CAN entries, one identifier (-1 every identifier; else
// canRouteKey's value of the identifier). An entry is offered to a group only when one of its routes covers
// it; the group still checks every entry itself.
struct MDF4_Route {
    uint8_t type = 0;
    int16_t interfaceIndex = -1;
    int64_t canKey = -1;
};

// The routing key of a CAN identifier as an entry carries it: the format flag (bit 30) and the value.
inline int64_t canRouteKey(uint32_t identifier)
{
    const uint32_t extended = identifier & (1u << 30);
    return int64_t(extended | (extended ? identifier & 0x1FFFFFFFu : identifier & 0x7FFu));
}

class MDF4_ChannelGroup {
public:
    // A channel's timestamp and interval statistics (see Interface_ExtractData), as a group holds them for all
    // of its channels while they take every entry together (holdTimestamps).
    struct TimestampState {
        uint64_t timestamp = 0;
        uint64_t sampleCount = 0;
        uint64_t minInterval = UINT64_MAX;
        uint64_t sumInterval = 0;
        uint64_t maxInterval = 0;
        bool channelsBehind = false; // the channels have not yet been brought up to it (syncChannels)

        // Interface_ExtractData::takeTimestamp on the held state.
        void take(uint64_t ts)
        {
            Interface_ExtractData::takeTimestampInto(*this, ts);
            channelsBehind = true;
        }
    };

    explicit MDF4_ChannelGroup(MDF4_Conversion_Context* context);
    virtual ~MDF4_ChannelGroup();
    MDF4_ChannelGroup(const MDF4_ChannelGroup&) = delete;
    MDF4_ChannelGroup& operator=(const MDF4_ChannelGroup&) = delete;

    // Standard processing: an entry of the filtered type is offered to every channel in order; when any took it,
    // one record (the first channel's timestamp, then the bytes the channels appended) is written. Returns
    // whether a channel took the entry.
    virtual bool processLogEntry(const StdLogEntry* entry);

    // Offers the entry to every channel and writes the record when any took it (the standard processing after
    // the group's own checks). Returns whether a channel took the entry.
    bool extractRecord(const StdLogEntry* entry);
    // Whether the entry, one of the group's, lies at or behind the group's last record on the log's time: the
    // logger writes one message's entries in order, so it (or that record) is damaged. It is then left out and
    // counted with the damaged ones, instead of a record out of order. Three cases are taken again (retakeAt):
    // - it lies kPathJitter or less before that record (and that record was not itself moved): the jitter between
    //   the logger's paths, not damage; it is recorded 1 µs after that record;
    // - it lies on from the record before the last few (up to kGiveBack) that it lies behind, by one of its
    //   message's steps for each of them and for each entry of the message left out since: those records were
    //   values ahead, standing in for the entries between. They are taken back (while they and the two before them
    //   are still in the buffer) and counted as damaged instead, and the entry is taken as it is;
    // - it is the third in a row behind the group's first few records (up to kGiveBack), the three at one steady
    //   step: likewise, those records go (nothing before them tells their step).
    bool leftOutOfOrder(const StdLogEntry* entry);
    // How far one message's entry may lie before its previous one where the logger's paths meet (1 ms).
    static constexpr uint64_t kPathJitter = 1000;
    // Whether the entry, which the group turned down last, is to be taken again with the raw timestamp given.
    bool retakeAt(const StdLogEntry* entry, uint32_t& raw)
    {
        if (m_retake != entry)
            return false;
        m_retake = nullptr;
        raw = m_retakeRaw;
        return true;
    }

    // Timestamp and sample count of the first channel (or of the state the group holds for its channels); 0
    // without channels. The sample count is the number of records the group wrote.
    uint64_t getTimestamp() const
    {
        if (m_held)
            return m_held->timestamp;
        return dataChannels.empty() ? 0 : dataChannels.front()->timestamp;
    }
    uint64_t getSampleCount() const
    {
        if (m_held)
            return m_held->sampleCount;
        return dataChannels.empty() ? 0 : dataChannels.front()->sampleCount;
    }
    // Bytes of one record: 8 plus the channels' byte sizes.
    uint64_t recordSize() const;
    // Appends the value's 8 bytes, least significant first, to recordBuffer.
    void appendTimestamp(uint64_t value);
    // Writes recordBuffer as one record; a record of the wrong size is a broken invariant that ends the
    // conversion. False when nothing was written.
    bool writeRecordBuffer();

    // Groups whose channels take each entry together (all of them or none, so that their timestamps and
    // statistics stay equal and they share one context) may hold one timestamp state for all of them
    // (holdTimestamps): their processing checks the timestamp once per record, on the held state, and the
    // channels follow it when syncChannels is called, which every reader of their timestamp states calls first.
    // syncChannels brings every channel up to the held state (nothing when the group holds none).
    void syncChannels();
    // Whether the channels' timestamp states are equal and they share one context (the group may then hold
    // their state).
    bool channelsInStep();

    // The entries the group can take (see MDF4_Route). By default: the filtered type (or every type) from
    // every interface.
    virtual void addRoutes(std::vector<MDF4_Route>& routes) const;

    // Whether the entry is one the group would take (its type, interface and the channels' own selection),
    // whatever its payload and without touching any state: for counting the entries that were left out before
    // they reached the group. By default: the filtered type and a channel that matches the entry.
    virtual bool ownsEntry(const StdLogEntry* entry) const;
    // The group's entries that were left out for a timestamp that does not fit the log's time (the list counts
    // them): plainly damaged ones (the entries after them came back without them, or they lay at or behind the
    // group's last record), and those that nothing in the log could tell from good ones.
    uint64_t damagedTimestamps = 0;
    uint64_t possiblyDamagedTimestamps = 0;
    // Entries that lay up to kPathJitter before the group's last record, recorded 1 µs after it.
    uint64_t jitteredTimestamps = 0;

    // Routes for CAN frames of one identifier value on one interface, standard and extended alike (where the value
    // fits the format): for groups that compare the identifier's value only.
    static void addCanValueRoutes(std::vector<MDF4_Route>& routes, uint8_t interfaceIndex, uint32_t value);

    // A group skips an entry that is its own but whose payload is shorter than need bytes: no record, and one
    // warning per group. Returns true when the entry is to be skipped. isOwn is asked only for short entries.
    template <class IsOwn>
    bool skipShortPayload(const StdLogEntry* entry, uint64_t need, IsOwn isOwn);

    // The channel names of group, each followed by ";  ".
    static QString getChannelNames(const MDF4_ChannelGroup* group);

    std::unique_ptr<MDF4_TmpFile> tmpFile;
    QString name;
    uint8_t recordTypeFilter = 0; // 0 takes every type
    std::vector<std::unique_ptr<MDF4_DataChannel>> dataChannels;
    std::vector<uint8_t> recordBuffer;
    MDF4_Conversion_Context* const context;

protected:
    // From now on the channels' timestamp states are kept in state (the first channel's, taken over now), which
    // the group's own processing updates once per record and which must live as long as the group or until
    // releaseTimestamps. syncChannels copies it into every channel. Only for channels in step.
    void holdTimestamps(TimestampState* state);
    // The channels take their states back (brought up to the held one first).
    void releaseTimestamps();
    // The held state's timestamp check when its quiet part (quietTimestampOf) does not apply: every channel
    // checks and reports on its own, in order, as its extractData would; the state follows the first.
    void checkHeldTimestamps(uint32_t raw);

private:
    void warnShortPayload(uint64_t need);
    // The held state becomes the first channel's.
    void takeFirstChannelsState();
    // Takes back the last records for an entry at `at` that lies behind them and on from the one before them (see
    // leftOutOfOrder): how many it took back (0: none).
    uint64_t giveBackLast(uint64_t at);
    // Takes back the group's first records where the entry at `at` is the third of a run left out behind them at a
    // steady step (see giveBackBeforeRun's comment): how many it took back (0: none).
    uint64_t giveBackBeforeRun(uint64_t at);
    // Takes back the last count records, the one before them at previous (0: none before them): count, or 0 where
    // the channels cannot.
    uint64_t takeBackLast(uint64_t count, uint64_t previous);
    // The most records given back for one entry: a short burst of values a little ahead.
    static constexpr size_t kGiveBack = 4;
    TimestampState* m_held = nullptr;
    const StdLogEntry* m_retake = nullptr; // the entry turned down last, to be taken at m_retakeRaw
    uint32_t m_retakeRaw = 0;
    uint64_t m_movedTo = UINT64_MAX; // the record moved last for a jitter of the paths
    // Entries left out in a row for lying at or behind the last record, while the group wrote m_outAfter records.
    uint64_t m_outAfter = 0;
    uint64_t m_outRun = 0;
    uint64_t m_outAt[2] = {0, 0}; // where the last two of them lay
    bool m_shortPayloadWarned = false;
    uint64_t m_payloadNeed = 0; // of the channels, counted when their number changes
    size_t m_needChannels = 0;
};

template <class IsOwn>
bool MDF4_ChannelGroup::skipShortPayload(const StdLogEntry* entry, uint64_t need, IsOwn isOwn)
{
    if (entry->payload.size() >= need || !isOwn())
        return false;
    warnShortPayload(need);
    return true;
}

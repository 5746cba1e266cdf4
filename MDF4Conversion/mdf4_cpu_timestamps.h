#pragma once
// Cyclic CPU timestamps (entries of type 11): the logger writes them per interface index so that a channel that
// took no entry for longer than a wrap of the 32-bit microsecond counter (about 71.6 minutes) can still be put
// into the right wrap period. Interface_MDF4_CPU_Timestamps collects one stream (Interface_Data_CPU_Timestamps)
// per interface index, in the order of their first entries; every channel's checkTimestamp compares its
// timestamp with them. The group also holds the log's own time (MDF4_LogTime), which the group list keeps and which
// places every channel's and every stream's timestamps.
//
// The group has no context of its own (no temporary file, no records, never written to the MDF4 file). The
// worker gives it the conversion context after creating it; equal consecutive timestamps of a stream, which can
// only come from the log itself, are reported there as a warning and the conversion goes on.
//
// Used in the conversion worker's thread only. The group owns its streams.
#include "mdf4_channelgroup.h"
#include "mdf4_extractdata.h"
#include "mdf4_logtime.h"

#include <memory>
#include <vector>

class Interface_Data_CPU_Timestamps : public virtual Interface_ExtractData {
public:
    static constexpr uint64_t kMaxGap = 0x20000000; // µs between two cyclic timestamps before one is missing

    Interface_Data_CPU_Timestamps(uint8_t reqType, uint8_t reqNr);
    ~Interface_Data_CPU_Timestamps() override;

    // Takes a cyclic timestamp of its interface index: extends it past wraps of the 32-bit counter by the
    // previous one and stores it. Appends nothing.
    bool extractData(const StdLogEntry* entry, std::vector<uint8_t>& out) override;

    // The first timestamp of the stream is then moved forward by 2^32; only while the stream is empty.
    void enableOffsetCompensation();
    // Two consecutive timestamps more than kMaxGap apart, or the later one smaller.
    bool hasMissingTimestamps() const;
    // Whether the last timestamp taken equalled the one before (the group warns).
    bool lastWasEqual() const { return m_lastWasEqual; }

    bool offsetCompensation = false;
    std::vector<uint64_t> timestamps;
    // The log's time, once known, places the stream's timestamps as it places every channel's (set by the group).
    const MDF4_LogTime* logTime = nullptr;

private:
    bool m_lastWasEqual = false;
};

class Interface_MDF4_CPU_Timestamps : public MDF4_ChannelGroup {
public:
    static constexpr uint8_t kEntryType = 11;

    Interface_MDF4_CPU_Timestamps();
    ~Interface_MDF4_CPU_Timestamps() override;

    bool processLogEntry(const StdLogEntry* entry) override;
    bool ownsEntry(const StdLogEntry* entry) const override { return entry->type == kEntryType; }

    // Smallest and largest current timestamp over the streams; false when there is none.
    bool getTimestampRange(uint64_t& minimum, uint64_t& maximum) const;
    // Whether ts lies within the streams' range, widened by lowerMargin below and upperMargin above.
    bool isTimestampPlausible(uint64_t ts) const
    {
        if (sources.empty())
            return false;
        if (m_minimum >= lowerMargin && ts < m_minimum - lowerMargin)
            return false;
        return ts <= m_maximum + upperMargin;
    }

    void setConversionContext(MDF4_Conversion_Context* context) { conversionContext = context; }
    MDF4_Conversion_Context* getConversionContext() const { return conversionContext; }

    // The group timestamp of the first group that took an entry (at most one value; the worker fills it).
    std::vector<uint64_t> firstTimestamps;
    // The largest group timestamp after any entry so far (the worker's dispatch keeps it): a channel's first
    // timestamp far behind it was taken after a wrap of the 32-bit counter.
    uint64_t latestTimestamp = 0;
    // The log's time, kept by the group list from every timed entry before it reaches a group; a channel's
    // timestamp is its place in it (checkTimestamp). Unknown while no list dispatches entries.
    MDF4_LogTime logTime;
    std::vector<std::unique_ptr<Interface_Data_CPU_Timestamps>> sources;
    const uint64_t lowerMargin = 0x30000000;
    const uint64_t upperMargin = 0x50000000;
    MDF4_Conversion_Context* conversionContext = nullptr;

private:
    // The streams' range, kept by processLogEntry (the only place their timestamps change).
    uint64_t m_minimum = UINT64_MAX;
    uint64_t m_maximum = 0;
};

// Interface_ExtractData::quietTimestamp for a timestamp state (the last timestamp and the number taken) under
// the conversion's cyclic CPU timestamps (null: there are none), for the paths that run once per record.
Q_ALWAYS_INLINE bool quietTimestampOf(const Interface_MDF4_CPU_Timestamps* sync, uint64_t last, uint64_t count,
                                      uint32_t raw, uint64_t& ts)
{
    ts = (last & ~0xFFFFFFFFull) | raw;
    if ((last & 0xFFFFFFFFull) > raw)
        return false;
    if (!sync)
        return true;
    if (!sync->logTime.placesAt(ts))
        return false;
    if (!sync->sources.empty())
        return sync->isTimestampPlausible(ts);
    return count > 0 || ts + Interface_ExtractData::kInitialAdjustmentLimit >= sync->latestTimestamp;
}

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

#include <memory>
#include <vector>

// The log's own time: the 32-bit microsecond timestamps of the entries, in the order of the log, extended to 64 bits.
// The logger writes its entries in the order it takes them, so one entry's timestamp lies close to the ones
// before it, whichever interface it comes from; a channel silent for longer than a wrap of the counter is placed
// by the log's time, not by its own last timestamp, and a damaged timestamp stands out against it.
//
// An entry less than kMaxJitter ahead of the log's time or behind it is taken at once (the common case). One further
// away is a jump of the whole log (a silence, a restart of the counter) or a damaged timestamp: the group list holds
// it back and judges it by the entries after it (MDF4_LogJudge). Used in the conversion worker's thread only.
class MDF4_LogTime {
public:
    // About 16.8 s: how far entries of a log lie behind the latest one at most (the logger writes them in the order
    // it takes them, and never goes back further), and how far the log moves ahead from one entry to the next
    // without its entries after it being asked. Every step further than this that the log's time takes is said.
    static constexpr uint32_t kMaxJitter = 0x01000000;

    bool known() const { return m_known; }
    // The latest time of the log in µs (0 before the first timed entry), and its first.
    uint64_t now() const { return m_now; }
    uint64_t first() const { return m_first; }
    // Takes raw as the log's next timestamp when it lies within kMaxJitter of the log's time either way: true, and
    // the time has moved forward to raw's when raw lies ahead. False, with nothing changed, when raw lies further
    // away. Only for a log's time that is known.
    bool stepNear(uint32_t raw)
    {
        const uint32_t d = raw - uint32_t(m_now);
        if (d + kMaxJitter > 2 * kMaxJitter) // not within [-kMaxJitter, kMaxJitter] modulo 2^32
            return false;
        if (int32_t(d) > 0)
            moveTo(m_now + d);
        return true;
    }
    // The log's first timestamp.
    void start(uint32_t raw)
    {
        m_known = true;
        m_first = raw;
        moveTo(raw);
    }
    // The log's first timestamp, alone before a silence of the whole log that ends with next: the log goes on in
    // such steps so far (keepsPace).
    void startBeforeSilence(uint32_t raw, uint32_t next)
    {
        start(raw);
        m_jump = next - raw;
        m_jumpedTo = m_now;
    }
    // Moves the log's time forward to raw (a jump that the entries after it agree with): by the distance from the
    // log's time to raw modulo 2^32, so that a counter that went back counts as wrapped, as a channel counts it.
    // The log goes on in such steps (keepsPace) only when an entry after it, or the pace itself, confirmed the jump.
    void jump(uint32_t raw, bool confirmed)
    {
        const uint32_t d = raw - uint32_t(m_now);
        moveTo(m_now + d);
        m_jump = confirmed ? d : 0;
        m_jumpedTo = m_now;
    }
    // Whether a far step forward to raw is what the log has been doing: its time reached where it is by a confirmed
    // jump forward (and moved no further than the jitter since), and raw lies at most twice that far ahead. A log
    // of one entry every few minutes goes on so; a damaged timestamp in a log of close entries does not.
    bool keepsPace(uint32_t raw) const
    {
        const uint32_t d = raw - uint32_t(m_now);
        return m_jump != 0 && m_jump < 0x80000000u && m_now - m_jumpedTo <= kMaxJitter && d < 0x80000000u
               && d <= 2 * uint64_t(m_jump);
    }
    // raw as a 64-bit timestamp of the log: the value with raw as its low 32 bits that lies at most
    // Interface_ExtractData::kInitialAdjustmentLimit behind the log's time, or after that (nothing lies before 0).
    uint64_t place(uint32_t raw) const
    {
        const uint64_t from = m_now > kLimit ? m_from : 0;
        return from + uint32_t(raw - uint32_t(from));
    }
    // Whether ts is what place gives for its low 32 bits, for a log's time that is known. (Early in the log a
    // value that place gives may be refused: then place has to be asked.)
    bool placesAt(uint64_t ts) const { return ((ts - m_from) >> 32) == 0; }

private:
    static constexpr uint64_t kLimit = Interface_ExtractData::kInitialAdjustmentLimit;

    void moveTo(uint64_t now)
    {
        m_now = now;
        m_from = now - kLimit; // wraps while now is below the limit
    }

    bool m_known = false;
    uint64_t m_now = 0;
    uint64_t m_first = 0;
    uint64_t m_from = 0 - kLimit;
    uint32_t m_jump = 0;     // the last jump forward of the log's time (0: none yet)
    uint64_t m_jumpedTo = 0; // and where it went
};

// Whether a timestamp that the log's time did not take at once is to be taken, judged by the timed entries after it:
// of the readings of the timestamps, the one that lets the most entries sit on a smooth time line wins. A reading
// keeps some of the entries, in the log's order, and costs
// - kLeaveOutCost for every entry left out;
// - for every step from one kept entry to the next, its length on the clock either way (kLengthCost per
//   kLengthUnit); a far step (beyond the jitter) also kJumpCost, and a far step back (or forward by more than half
//   a wrap of the counter) also kReturnCost.
// A burst of damaged timestamps whose following entries come back to the time before it has a far step back in it
// however it lies: kept, it costs more than leaving out some 70 entries. A damaged entry in order between good ones
// costs its length on the clock twice, more than leaving it out. A real jump costs as much whether its first entry
// is kept or not, since the entries after it stay with it; a silence of more than half a wrap and a restart of the
// clock cost a return, which the entries after it confirm (below). A log of one entry every few minutes, or whose
// clock runs fast, goes forward in many small jumps, each of which costs less than leaving its entry out.
//
// The entry judged is taken unless the reading without it is cheaper and either keeps most of the entries after it
// (the log came back) or the entry is unconfirmed: the cheapest reading with it does not go on within the jitter of
// it among the next kConfirmedWithin entries, and the log has not been going on in such steps
// (MDF4_LogTime::keepsPace). With no entry after it, it is taken only when confirmed.
//
// The log's first entry has no time before it. It is taken when the entries after it follow it (the cheapest reading
// of those begins within the jitter of it); when it begins the log with a run of entries close to each other that
// ends in a forward jump of less than half a wrap to where that reading begins (a start, then a silence of the whole
// log); or when no two entries after it lie close to each other (a log of one entry every so often) and the next
// lies ahead of it. Otherwise it is left out.
//
// A first look takes kFirstLook entries after it; what it leaves out is left out. What it would take is looked at
// again with up to kWindow entries after it, so that a burst of up to kWindow / 2 damaged entries (which confirms
// itself when its entries agree with each other, and costs little to keep when they are random values that lie just
// ahead) is seen to be followed by entries that come back.
namespace MDF4_LogJudge {
// Timed entries after the one judged at the first look, and at most.
constexpr int kFirstLook = 16;
constexpr int kWindow = 127;
// Entries after the one judged among which one within the jitter of it confirms it.
constexpr int kConfirmedWithin = 4;
// The costs of a reading, against leaving an entry out.
constexpr uint64_t kLeaveOutCost = 1000;
constexpr uint64_t kJumpCost = 600;
constexpr uint64_t kReturnCost = 72 * kLeaveOutCost;
constexpr uint64_t kLengthCost = 150;      // per kLengthUnit
constexpr uint64_t kLengthUnit = 60000000; // µs: a minute on the clock

struct Situation {
    bool known = false;     // the log's time is known (else the entry judged would be its first)
    uint32_t now = 0;       // the log's time (low 32 bits) when known
    bool logsFirst = false; // unknown time, and no entry was left out before the one judged
    bool keepsPace = false; // MDF4_LogTime::keepsPace of the entry judged
};

enum class Verdict { Take, LeaveOut, LookFurther };

struct Judgement {
    Verdict verdict = Verdict::Take;
    // An entry soon after it lies within the jitter of it, or the log's pace confirms it.
    bool confirmed = false;
    // The log's first entry is taken alone before a silence of the whole log that raws[1] ends.
    bool beforeSilence = false;
};

// raws[0] is the entry judged, raws[1..count-1] the timed entries after it, in the log's order. lastLook: there
// are no more entries to look at (kWindow of them, or the log or what may be held ended); otherwise the verdict
// may be LookFurther.
Judgement judge(const Situation& situation, const uint32_t* raws, int count, bool lastLook);
// Whether b lies within MDF4_LogTime::kMaxJitter of a, either way.
inline bool near(uint32_t a, uint32_t b)
{
    return uint32_t(b - a + MDF4_LogTime::kMaxJitter) <= 2 * MDF4_LogTime::kMaxJitter;
}
} // namespace MDF4_LogJudge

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
inline bool quietTimestampOf(const Interface_MDF4_CPU_Timestamps* sync, uint64_t last, uint64_t count, uint32_t raw,
                             uint64_t& ts)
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

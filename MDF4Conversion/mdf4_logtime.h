#pragma once
// The log's own time (MDF4_LogTime) and the judge of timestamps far from it (MDF4_LogJudge). The group list keeps
// the log's time from every timed entry before the entry reaches a group, and holds back an entry whose timestamp
// lies far from it until the judge has seen enough entries after it. Used in the conversion worker's thread only.
#include "mdf4_extractdata.h"

#include <cstdint>

// The log's own time: the 32-bit microsecond timestamps of the entries, in the order of the log, extended to 64 bits.
// The logger writes its entries in the order it takes them, so one entry's timestamp lies close to the ones
// before it, whichever interface it comes from; a channel silent for longer than a wrap of the counter is placed
// by the log's time, not by its own last timestamp, and a damaged timestamp stands out against it.
//
// An entry less than kMaxJitter ahead of the log's time or behind it is taken at once (the common case). One further
// away is a jump of the whole log (a silence, a restart of the counter) or a damaged timestamp: the group list holds
// it back and judges it by the entries after it (MDF4_LogJudge).
//
// The log's pace, the time it moves per timed entry, is measured over the last two stretches of kPaceSpan entries
// taken (the smaller of the two, so that one silence does not count as the pace): it tells how far the log may
// move across some entries.
class MDF4_LogTime {
public:
    // About 16.8 s: how far entries of a log lie behind the latest one at most (the logger writes them in the order
    // it takes them, and never goes back further), and how far the log moves ahead from one entry to the next
    // without its entries after it being asked.
    static constexpr uint32_t kMaxJitter = 0x01000000;
    static constexpr uint32_t kPaceSpan = 64;

    bool known() const { return m_known; }
    // The latest time of the log in µs (0 before the first timed entry), and its first.
    uint64_t now() const { return m_now; }
    uint64_t first() const { return m_first; }
    // µs per timed entry (0 before the log has a pace), and whether it was measured over the entries taken (not
    // only set by a lone first entry's step).
    uint64_t pace() const { return m_pace; }
    bool paceMeasured() const { return m_spanPace != 0; }
    // Timed entries taken so far.
    uint64_t taken() const { return m_count; }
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
        count();
        return true;
    }
    // The log's first timestamp.
    void start(uint32_t raw)
    {
        m_known = true;
        m_first = raw;
        moveTo(raw);
        m_markNow = m_now;
        count();
    }
    // The log's first timestamp, alone before a silence of the whole log that ends with next: the log goes on in
    // such steps so far (keepsPace).
    void startBeforeSilence(uint32_t raw, uint32_t next)
    {
        start(raw);
        m_jump = next - raw;
        m_jumpedTo = m_now;
        m_pace = m_jump;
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
        count();
    }
    // An entry far from the log's time was left out.
    void leaveOut()
    {
        m_leftSince = m_countAtLeave == m_count ? m_leftSince + 1 : 1;
        m_countAtLeave = m_count;
    }
    // The timed entries left out since the log's time last took one.
    uint64_t leftSinceTaken() const { return m_countAtLeave == m_count ? m_leftSince : 0; }
    // Whether a far step forward to raw is what the log has been doing: raw lies at most twice the log's pace ahead,
    // or its time reached where it is by a confirmed jump forward (and moved no further than the jitter since) and
    // raw lies at most twice that far ahead. A log of one entry every few minutes goes on so; a damaged timestamp in
    // a log of close entries does not.
    bool keepsPace(uint32_t raw) const
    {
        const uint32_t d = raw - uint32_t(m_now);
        if (d >= 0x80000000u)
            return false;
        return d <= 2 * m_pace
               || (m_jump != 0 && m_jump < 0x80000000u && m_now - m_jumpedTo <= kMaxJitter && d <= 2 * uint64_t(m_jump));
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
    // One more timed entry taken; every kPaceSpan of them the pace is measured again.
    void count()
    {
        if (++m_count == m_nextMark)
            measurePace();
    }
    void measurePace();

    bool m_known = false;
    uint64_t m_now = 0;
    uint64_t m_first = 0;
    uint64_t m_from = 0 - kLimit;
    uint32_t m_jump = 0;     // the last jump forward of the log's time (0: none yet)
    uint64_t m_jumpedTo = 0; // and where it went
    uint64_t m_count = 0;    // timed entries taken
    uint64_t m_nextMark = kPaceSpan + 1; // the first entry only starts the first stretch
    uint64_t m_markNow = 0;     // the log's time at the last mark
    uint64_t m_spanPace = 0;    // the pace over the stretch before the last mark (0: none yet)
    uint64_t m_pace = 0;
    uint64_t m_leftSince = 0;   // timed entries left out in a row
    uint64_t m_countAtLeave = UINT64_MAX; // m_count when the last of them was left out
};

// Whether a timestamp that the log's time did not take at once is to be taken, judged by the timed entries after it:
// of the readings of the timestamps, the one that lets the most entries sit on a smooth time line wins. A reading
// keeps some of the entries, in the log's order, and costs
// - kLeaveOutCost for every entry left out;
// - for every step from one kept entry to the next, its length on the clock (kLengthCost per kLengthUnit, or per
//   the log's pace where the log moves further than that from one entry to the next); a far step (beyond the
//   jitter, and beyond twice the log's pace) also kJumpCost, more than leaving an entry out: of a jump to a few
//   damaged entries and a jump back, and a jump of the whole log with those entries left out, the second wins;
// - kReturnCost for every time its travel from the log's time comes round the 32-bit counter: half a wrap more than
//   the log's pace allows for the entries it crossed. A far step back comes round so at once; so do forward jumps
//   through damaged values that together come back to the log's line modulo 2^32, however small each of them is.
//   A log that really moves that far (a sparse log over hours) has the pace for it.
// A burst of damaged timestamps whose following entries come back to the time before it comes round once however it
// lies: kept, it costs more than leaving out kMaxBurst entries. A damaged entry in order between good ones costs its
// length on the clock twice, more than leaving it out. A real jump costs as much whether its first entry is kept or
// not, since the entries after it stay with it; a silence of more than half a wrap and a restart of the clock come
// round, which the entries after it confirm (below).
//
// The entry judged is taken when the reading with it is the cheaper, or when it is confirmed and the cheapest reading
// without it does not keep most of the entries after it: confirmed, the cheapest reading with it goes on within the
// jitter of it among the next kConfirmedWithin entries, or the log has been going on in such steps
// (MDF4_LogTime::keepsPace). It is taken too where the cheapest reading without it comes back to its line (where the
// log would be from it at its pace): then the entries that reading kept before are the ones off the log's line (a
// restart of the clock, then damage: the entries before the damage are good). With no entry after it, it is taken
// only when confirmed.
//
// The log's first entry has no time before it. It is taken when the entries after it follow it (the cheapest reading
// of those begins within the jitter of it); when it begins the log with a run of entries close to each other that
// ends in a forward jump of less than half a wrap to where that reading begins (a start, then a silence of the whole
// log); or when no two entries after it lie close to each other (a log of one entry every so often) and the next
// lies ahead of it. Otherwise it is left out.
//
// Looks: kLooks[0] entries after it first, then more. A verdict is final when the look shows it plainly (the entries
// after it come back without it, or it keeps the log's pace), or at the last look (kWindow entries, or the log or
// what may be held ended); otherwise the judge asks for the next look. So a burst of up to kMaxBurst damaged entries
// costs only its own entries, and the long looks are paid only by entries far from the log's time.
namespace MDF4_LogJudge {
constexpr int kLooks[] = {16, 64, 256, 511};
constexpr int kLastLook = int(sizeof(kLooks) / sizeof(kLooks[0])) - 1;
constexpr int kWindow = kLooks[kLastLook];
constexpr int kMaxBurst = (kWindow + 1) / 2;
// Entries after the one judged among which one within the jitter of it confirms it.
constexpr int kConfirmedWithin = 4;
// The costs of a reading, against leaving an entry out.
constexpr uint64_t kLeaveOutCost = 1000;
constexpr uint64_t kJumpCost = 1500;
constexpr uint64_t kReturnCost = uint64_t(kMaxBurst + 64) * kLeaveOutCost;
constexpr uint64_t kLengthCost = 150;      // per kLengthUnit
constexpr uint64_t kLengthUnit = 60000000; // µs: a minute on the clock

struct Situation {
    bool known = false;     // the log's time is known (else the entry judged would be its first)
    uint32_t now = 0;       // the log's time (low 32 bits) when known
    uint64_t pace = 0;      // the log's pace when known (MDF4_LogTime::pace)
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
    // Left out where the entries after it plainly come back without it (else nothing could tell it from a good one).
    bool plain = false;
    // Left out so: the timed entries right after it that the cheapest reading without it leaves out too.
    int leaveAfter = 0;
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

#pragma once
// The log's own time (MDF4_LogTime) and the reading of timestamps far from it (MDF4_LogJudge). The group list keeps
// the log's time from every timed entry before the entry reaches a group, and holds back the entries from one whose
// timestamp lies off the log's line until the judge has decided which of them are damaged. Used in the conversion
// worker's thread only.
#include "mdf4_extractdata.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

// The log's own time: the 32-bit microsecond timestamps of the entries, in the order of the log, extended to 64 bits.
// The logger writes its entries in the order it takes them, so one entry's timestamp lies close to the ones
// before it, whichever interface it comes from; a channel silent for longer than a wrap of the counter is placed
// by the log's time, not by its own last timestamp, and a damaged timestamp stands out against it.
//
// The log's line: from one entry, the log goes on at its pace (the time it moves per timed entry), give or take the
// jitter of the entries (they lie behind the latest one by at most kMaxJitter) and a little of the pace. An entry on
// the line is taken at once (the common case); one off it is a jump of the whole log (a silence, a restart of the
// counter) or a damaged timestamp, which the judge tells apart.
//
// The pace is measured over the last two stretches of kPaceSpan entries taken (the smaller of the two, so that one
// silence does not count as the pace), and the spread as how much longer than the pace the longest step of either
// was; before that they are the judge's estimate from the log's first entries.
class MDF4_LogTime {
public:
    // About 16.8 s: how far entries of a log lie behind the latest one at most (the logger writes them in the order
    // it takes them, and never goes back further), and how far the log moves ahead from one entry to the next
    // however slow its pace.
    static constexpr uint32_t kMaxJitter = 0x01000000;
    // How far ahead of a dense log's line its entries may lie at least (100 ms).
    static constexpr uint64_t kAhead = 100000;
    static constexpr uint32_t kPaceSpan = 64;
    static constexpr uint64_t kWrap = uint64_t(1) << 32;
    // A pace this slow (about 17.9 minutes per entry) is the slowest the counter can follow at all.
    static constexpr uint64_t kMaxPace = kWrap / 4;

    // Where an entry lies from a point of the log's line n timed entries before it (d: its timestamp less the
    // point's, modulo 2^32): on the line or off it, and how far the log moves to it (its distance forward modulo
    // 2^32 off the line; on it, the distance with as many wraps as the pace over n entries says, or nothing when it
    // lies behind).
    struct Step {
        bool onLine = false;
        uint64_t advance = 0;
    };
    // The log's line: the log goes on at its pace, its entries as far from that as the jitter, the spread of its
    // steps (none for a log at one even pace, at most a pace) and a 1024th of the way (the logger's clock drifts
    // against the pace).
    struct Line {
        uint64_t pace = 0;   // µs per timed entry
        uint64_t spread = 0; // µs
        Step step(uint64_t n, uint32_t d) const;
        // Whether the entry lies on the line closely enough that the line tells it apart from a timestamp anywhere
        // else (a line followed over so many wraps of the counter does not).
        bool follows(uint64_t n, uint32_t d) const;
        uint64_t tolerance(uint64_t n) const;
        // How far ahead of the line an entry may lie and be on it: entries lie behind the latest one by as much as
        // the jitter, but the log moves ahead only at its pace (and its spread), give or take kAhead or 16 paces;
        // where its steps are as uneven as its pace (or it has none), as far as the jitter.
        uint64_t ahead(uint64_t n) const;
        // d's distance from expected modulo 2^32, either way.
        static int64_t offset(uint32_t d, uint64_t expected);
    };
    // Whether b lies within kMaxJitter of a, either way.
    static bool near(uint32_t a, uint32_t b) { return uint32_t(b - a + kMaxJitter) <= 2 * kMaxJitter; }

    bool known() const { return m_known; }
    // The latest time of the log in µs (0 before the first timed entry), and its first.
    uint64_t now() const { return m_now; }
    uint64_t first() const { return m_first; }
    // µs per timed entry (0 before the log has a pace), and the line it goes on.
    uint64_t pace() const { return m_pace; }
    Line line() const { return {m_pace, m_spread}; }
    // Timed entries so far, taken or left out.
    uint64_t entries() const { return m_count + m_left + m_before; }
    // A timed entry is left out (it counts in the pace: the log moved across it).
    // A timed entry is left out: it counts in the pace (the log moved across it) once the log's time has moved to
    // the next entry taken.
    void leaveOut()
    {
        if (m_known)
            ++m_left;
        else
            ++m_before;
    }
    // Takes raw as the log's next timestamp when it lies on the log's line from its latest entry: true, and the
    // time has moved forward where raw lies ahead. False, with nothing changed, when raw lies off it. Only for a
    // log's time that is known.
    bool stepNear(uint32_t raw)
    {
        const uint32_t d = raw - uint32_t(m_now);
        if (d + kMaxJitter > 2 * kMaxJitter) { // beyond the jitter either way: only a slow log's pace goes so far
            const Step s = line().step(1, d);
            if (!s.onLine)
                return false;
            advance(s.advance);
        } else if (int32_t(d) > 0) {
            if (d > m_ahead)
                return false; // ahead of the log's line: a silence or damage, which the judge tells apart
            advance(d);
        }
        count();
        return true;
    }
    // The log's first timestamp.
    void start(uint64_t raw)
    {
        m_known = true;
        m_first = raw;
        moveTo(raw);
        m_markNow = m_runNow = m_now;
        count();
        m_runCount = m_count;
    }
    // Takes an entry that the judge placed at now (at or after the log's time); jump: by a step off the log's line,
    // where the log's run of entries since the last such step begins.
    void takeAt(uint64_t now, bool jump = false)
    {
        if (now > m_now)
            advance(now - m_now, m_left + 1);
        m_count += m_left;
        m_left = 0;
        count();
        if (jump) {
            m_runNow = m_now;
            m_runCount = m_count;
        }
    }
    // The pace over the log's run since its last jump (0: fewer than kRunEntries entries since): the pace over
    // kPaceSpan entries misses by as much as a step per stretch where the log's entries come in cycles (a CPU
    // timestamp with the messages' entries, at one time with one of them), which adds up over hundreds of entries.
    static constexpr uint64_t kRunEntries = 4 * kPaceSpan;
    uint64_t runPace() const
    {
        const uint64_t entries = m_count - m_runCount;
        return entries < kRunEntries ? 0 : (m_now - m_runNow) / entries;
    }
    // Moves the log's time forward to raw: by the distance from the log's time to raw modulo 2^32, so that a counter
    // that went back counts as wrapped, as a channel counts it.
    void jump(uint32_t raw) { takeAt(m_now + uint32_t(raw - uint32_t(m_now))); }
    // The line until one is measured.
    void setLine(const Line& line)
    {
        if (m_spanPace == 0) {
            m_pace = std::min(line.pace, kMaxPace);
            m_spread = std::min(line.spread, m_pace);
            m_ahead = this->line().ahead(1);
        }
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
    // A step over `entries` timed entries (those left out since the last one taken, and this one): each of them
    // one step of the line's spread.
    void advance(uint64_t step, uint64_t entries = 1)
    {
        m_longest = std::max(m_longest, step / entries);
        moveTo(m_now + step);
    }
    // One more timed entry taken; every kPaceSpan of them the pace is measured again.
    void count()
    {
        if (++m_count >= m_nextMark)
            measurePace();
    }
    void measurePace();

    bool m_known = false;
    uint64_t m_now = 0;
    uint64_t m_first = 0;
    uint64_t m_from = 0 - kLimit;
    uint64_t m_count = 0;                // timed entries since the first taken, that one too
    uint64_t m_before = 0;               // timed entries left out before the first taken
    uint64_t m_left = 0;                 // timed entries left out since the last taken (counted with the next)
    uint64_t m_markCount = 1;            // m_count at the last mark
    uint64_t m_nextMark = kPaceSpan + 1; // the first entry only starts the first stretch
    uint64_t m_markNow = 0;              // the log's time at the last mark
    uint64_t m_runNow = 0;               // the log's time at the first entry of its run since the last jump
    uint64_t m_runCount = 0;             // m_count with that entry
    uint64_t m_spanPace = 0;             // the pace over the stretch before the last mark (0: none yet)
    uint64_t m_pace = 0;
    uint64_t m_longest = 0;   // the longest step forward since the last mark
    uint64_t m_spanExcess = 0; // how much longer than its pace the longest step of the stretch before was
    uint64_t m_spread = 0;
    uint64_t m_ahead = kMaxJitter; // line().ahead(1), kept with the pace
};

// (Inline: the judge asks these for every reading it follows at every entry.)
inline uint64_t MDF4_LogTime::Line::tolerance(uint64_t n) const
{
    const uint64_t p = std::min(pace, kMaxPace);
    return kMaxJitter + std::min(spread, p) + n * p / 1024;
}

inline uint64_t MDF4_LogTime::Line::ahead(uint64_t n) const
{
    const uint64_t p = std::min(pace, kMaxPace);
    if (p == 0 || spread >= p) // no pace known, or steps as uneven as the pace: as far as the jitter
        return tolerance(n);
    return std::min(tolerance(n), std::min(spread, p) + n * p / 1024 + std::max(kAhead, 16 * p));
}

inline int64_t MDF4_LogTime::Line::offset(uint32_t d, uint64_t expected)
{
    return int64_t(int32_t(d - uint32_t(expected)));
}

inline MDF4_LogTime::Step MDF4_LogTime::Line::step(uint64_t n, uint32_t d) const
{
    const uint64_t expected = n * std::min(pace, kMaxPace);
    const uint64_t tol = tolerance(n);
    const int64_t off = offset(d, expected);
    // Where the pace puts it, the wraps of the counter counted; behind the point, the log's time stays.
    const uint64_t advance = uint64_t(std::max<int64_t>(int64_t(expected) + off, 0));
    if (tol >= kWrap / 2) // the pace over so many entries allows any value: off the line, but placed by the pace
        return {false, advance};
    if (off >= -int64_t(tol) && off <= int64_t(ahead(n)))
        return {true, advance};
    // Off it: forward by its distance modulo 2^32, but no less than the pace over the entries between (a silence
    // or a restart of the clock among entries left out comes after them), so with the wraps that takes. To the very
    // next entry none lie between: its distance, however slow the pace (traffic keeps to no pace: a message every
    // minute a few seconds after one every five).
    const uint64_t least = n > 1 && expected > tol ? expected - tol : 0;
    return {false, d >= least ? d : d + ((least - d + kWrap - 1) >> 32 << 32)};
}

inline bool MDF4_LogTime::Line::follows(uint64_t n, uint32_t d) const
{
    const uint64_t tol = tolerance(n);
    if (tol > kWrap / 64) // a line that wide meets a value anywhere too often
        return false;
    const int64_t off = offset(d, n * std::min(pace, kMaxPace));
    return (off < 0 ? -off : off) <= int64_t(tol);
}

// The reading of the log's timestamps from the first entry off the log's line (or from the log's first entry) on:
// which entries are damaged and left out, and where the log's time goes through the others. Of all readings (every
// choice of entries to keep, in the log's order) it takes the cheapest, the costs in thousandths of an entry:
// - kLeaveOut for every entry left out;
// - kJump for every step from one kept entry to the next that leaves the log's line (MDF4_LogTime::step): a silence
//   or a restart of the clock, or a step onto a damaged value. Little more than an entry: a real jump is taken when
//   two entries after it stay with it. A jump from a line that the reading took up fewer than kSegment entries
//   before costs kShortLine more: a stretch that short between two jumps is a stray (damaged values that happen to
//   lie close to each other), not the log. A forward jump to the very next entry within the jitter, or to an entry
//   that steps by its message's own step from that message's entry before, costs kFirstJump, less than an entry:
//   the log going on at another rate, a message at its cycle (damage keeps neither);
// - kUneven for a step from one kept entry to the entry right after it, on the line but further ahead than the
//   log's own steps go (closeStep, where that tells: logs slower than some 6 ms per entry): a line of damage that goes
//   on in uneven steps (a plausible line) costs more than the log's even steps;
// - kJump + kShortLine for a step from the entry a jump took to the next entry kept, on the line but further behind
//   it than the line goes ahead: the jump met a damaged value ahead of the line by chance;
// - kJump for a step on the line over entries left out that lies further from it than the jitter and the spread
//   (only the drift over so many entries keeps it there) but on the line of the first entry left out within about a
//   second: the log jumped there (a silence or a restart just before a burst);
// - kReturn once for a step so far behind from any entry kept since the reading left a line it kept: the log is
//   behind the line it took up, which was damage ahead of the log (kept, its records would put the log's next ones
//   out of order in their groups);
// - kReturn once for every detour: a reading that leaves a line and then comes back to it (jumps onto it again, no
//   further ahead of it than the log goes ahead, and onto a line it left after the first one only as closely as the
//   log's own entries lie on a line, where that tells; or passes over kSeen entries in a row on the line of the
//   entry it kept there or of two in a row it passed over, unless one flipped bit puts those two off the line it is
//   on: damage to that line, which recurs anywhere; those the first two it passed over when it left the log's line,
//   kSegment in a row: the log after a silence or a restart just before a burst of that bit)
//   has kept damaged entries in between; so has one that passes over a single entry on the line it left first,
//   where that was the log's line of kSegment entries or more, as closely as the line's own entries lie (closeTo): a
//   damaged value meets the log's line that closely far less often than a reading takes damage for the log.
//   A reading pays kReturn once more, paid or not, when it jumps onto the line of the entry it kept last before it left
//   that line but for one flipped bit (28 to 31) as closely, and not by the same step as the jump before (a clock
//   running fast may step so): one of the two lines is damage it kept (at the log's start, a burst of flipped bits it
//   began with; such a reading may pay two returns, and over the log's first kCapacity entries readings are dropped
//   only at kStartPrune); since it left the log's line (itself confirmed), when it jumps from a line of kSegment
//   entries or more onto that line but for one flipped bit as closely; and when it jumps onto the line of the kSegment
//   entries in a row it passes over just before but for one flipped bit as closely: those were the log and the entry is
//   damaged (not where the first entry it passes over lies a flipped bit off its own line: a burst of one flipped bit
//   that hides a jump of the log, its last entries the run; nor where the run goes back to that entry: a burst of one
//   flipped bit from a jump's first entry on). A detour is paid too by one that leaves the line it was
//   just taking up (the entries it passed over lie on the line it jumps to later), one that jumps onto the line of the
//   entries its own line last passed over (as closely as closeTo tells, where it tells), one that jumps onto the line
//   of any entry it passed over since it left the
//   log's line (or, at the log's start, since the log began; further back than kRunLook only an entry two in a row on
//   that line: a damaged value meets a line by chance too often; nearer, a single one only as closely as closeTo tells,
//   where it tells), one that jumps from the log's line onto that of an entry within kRunLook that it passes over with
//   the jump, and one whose jumps together go round the 32-bit counter from the line it left (a single jump never
//   does), unless it kept more entries on one line since its last jump than any burst has (two real silences) or
//   the jump steps back to within the jitter of the counter's start from a line of kSegment entries (or right after
//   the log's plain start, where that restarts the clock) that it did not take up by one flipped high bit (a restart
//   of the clock). After such a restart (by other than one flipped high bit, kSeen entries going on from it), only a
//   jump that undoes it goes round: one longer than the clock stepped back, landing ahead of the line before the
//   restart no further than half a wrap (the log after a real restart passes where the clock stood before it in steps
//   of its own, or jumps elsewhere; a burst near the counter's start, read as a restart, is left so), and none where
//   the messages after it stepped by their own steps (ownSteps): that was the log. Nor from a line whose messages
//   step by their own steps, unless a flipped bit took it up (slow messages where the fast ones stopped jump at the
//   log's pace at every step); and never by a short step or one by the entry's message's own step, which go on from
//   where the reading is.
//   Of these, a return to a line left after the first one, to the line of entries passed over or of an earlier entry
//   is not paid by a reading not yet confirmed where the entry steps by its message's own step from that message's
//   entry before and every entry since kept to its message's cycle (cycleGoesOn): messages going on at their cycles
//   meet earlier lines at the log's pace by the sum of their cycles, not by damage, and a reading's lines are short
//   until one is confirmed (a confirmed reading's lines are long enough to tell).
//   kReturn is more than leaving out kMaxBurst entries, so a burst of that many damaged timestamps costs only its own
//   entries, however it lies: one flipped bit, random values, small steps from a far offset, or several lines
//   one after the other that go once round the 32-bit counter and land on the log's line a wrap late. Only coming back
//   costs so much, so a real jump followed by damage, or damage followed by a real jump, costs what it is;
// - at the log's start there is no line to come back to, and the log's first entries are read as damaged when the
//   clock would otherwise step back within the log's first kMaxBurst entries: kStartBack. Only a step back that
//   leaves the log's first line after kSegment entries, or lands near the counter's start after a plain start (below)
//   of three entries or more, and by other than one flipped high bit of the counter, is a restart of the clock (one
//   right after the plain start costs kJump: the stretch before it is no stray). So is one further back than the
//   jitter from the plain start, or to near the counter's start from any line, whose last entries step by their
//   messages' own steps (ownSteps; damage keeps no message's step): a silence of more than half a wrap or a restart,
//   after which the plain start goes on, coming back to the line it left as a detour and to no other (a line
//   confirmed). A forward jump of the log's plain
//   start (a reading that kept every entry from the log's first one, by forward steps and restarts near the
//   counter's start), while the log has gone less than half a wrap of the counter from that first entry or the last
//   such restart, costs kFirstJump, less than an entry, and pays no return (after a restart, but for one onto the
//   line it left first: a burst of damage near the counter's start): nothing before it could contradict it, and a
//   plain chain of forward steps that short hides no wrap of damage (a sparse start, a slow message before faster
//   ones join, the log's start and then a silence). A reading that begins after kConfirmed entries in a row on one
//   line (more than any burst) pays kReturn: that line was the log.
// - a jump of a reading's tail (the entries it kept one after the other by forward steps that pay no return, from a
//   jump off a line on: not from a stray's value) costs kFirstJump until the tail ends, and the rest of its price
//   then: by an entry left out, a return or a step back;
//   by going half a wrap from the tail's first jump (a plain chain of forward steps that short hides no wrap of
//   damage); by kTailRun entries going on from its last jump on the line (that jump stays at kFirstJump: the log is
//   there); at the log's end, unless its last entry goes on from the one before (on the line or by the same step:
//   one far value alone is no tail). Nothing after the jumps of a tail at the log's end contradicts them: a slow
//   message going on alone where the faster ones stopped keeps its entries.
// The cheapest readings are followed entry by entry, one per last kept entry (and a second one where the cheapest
// comes through a detour: the cheapest that keeps the entry by one jump from the log's line, since a detour's
// return may be paid only later; a reading that an entry on its line would take on is no longer needed; one that
// costs kPrune more than the best is dropped), so an entry is decided
// once every reading still followed agrees on it: a damaged entry on its own a few entries later, a burst and a jump
// a few hundred entries later, and the judge's work is paid only by entries off the log's line. Where the readings
// have not agreed when kCapacity entries are held (or at the log's end), the cheapest decides.
//
// A left-out entry is plainly damaged when the reading's kept entries on both sides of it lie on one line (the log
// came back past it) or it lies before the log's first kept entry; otherwise (the log's end, a jump after it)
// nothing could tell it from a good one, and it is possibly damaged.
class MDF4_LogJudge {
public:
    static constexpr int kMaxBurst = 256;
    static constexpr int64_t kLeaveOut = 1000;
    static constexpr int64_t kJump = 1500;
    static constexpr int64_t kFirstJump = 600;
    static constexpr int64_t kShortLine = 1000;
    static constexpr int64_t kUneven = kLeaveOut / 2;
    static constexpr int64_t kReturn = (kMaxBurst + 128) * kLeaveOut;
    static constexpr int64_t kStartBack = (kMaxBurst + 64) * kLeaveOut;
    static constexpr int64_t kPrune = kJump + kReturn + kLeaveOut;
    // Over the log's first kCapacity entries a reading may pay two returns (the line it began on a flipped bit off
    // the log's); only there, so that a log judged from its start to its end follows no more readings than others.
    static constexpr int64_t kStartPrune = kPrune + kReturn;
    // Timed entries the judge holds at most (a power of two).
    static constexpr int kCapacity = 1024;
    // Entries over which the pace of a log whose time is not known yet is estimated.
    static constexpr int kPaceEntries = 512;
    // Entries in a row on a line left that show the log came back to it; entries a line needs to be one a reading
    // can come back to (fewer: a step among damaged values).
    static constexpr uint8_t kSeen = 3;
    static constexpr uint32_t kSegment = 32;
    // Entries in a row that step by their messages' own steps, at least, for the line they lie on to be the log's
    // (see ownSteps).
    static constexpr uint32_t kOwnSteps = 3;
    // Messages whose steps the judge follows at most.
    static constexpr size_t kMaxMessages = size_t(1) << 16;
    // How far before the entry a reading goes on with it looks for a run of good entries it passed over.
    static constexpr int64_t kRunLook = 64;
    // How close to a line (about 1 s) an entry lies on it at most to be one of the line's own: a damaged value meets
    // that by chance once in some two thousand.
    static constexpr uint64_t kCloseWidth = MDF4_LogTime::kWrap >> 12;
    // Entries a reading keeps on a line after a jump (and since the last line it passed over) before the line is the
    // log's (the lines it left are forgotten).
    static constexpr uint32_t kConfirmed = kMaxBurst + 64;

    // What was decided of an entry, in the log's order.
    struct Decision {
        bool keep = false;
        bool jump = false;  // kept by a step off the log's line (said as a jump)
        bool first = false; // kept as the log's first entry
        bool plain = false; // left out as plainly damaged
        uint64_t now = 0;   // kept: the log's time from it on
    };

    MDF4_LogJudge();

    bool active() const { return m_active; }
    // Starts a reading from the log's time, or (not known) at the log's first timed entry; entriesBefore: the timed
    // entries of the log before the first one added.
    void begin(const MDF4_LogTime& time, uint64_t entriesBefore);
    // The reading is over (settled, or finished and every decision taken).
    void end() { m_active = false; }
    // The next timed entry's timestamp, and the message (or stream of CPU timestamps) it belongs to.
    void add(uint32_t raw, uint64_t source);
    // No more entries come (the log ended): every entry held is decided.
    void finish();
    // Whether the judge holds as many entries as it can: decideFront must make room.
    bool full() const { return m_next - m_taken >= kCapacity; }
    // Decides at least the first entry held that is not decided yet, by the cheapest reading.
    void decideFront();
    // The next decision, in the log's order: hasDecision, then take.
    bool hasDecision() const { return m_taken < m_decided; }
    Decision takeDecision();
    // Every entry added is decided and taken, and the reading goes on from the last of them as the log's time does:
    // the judge is done (the line it read the log's start with stays with the log's time: line).
    bool settled() const;
    const MDF4_LogTime::Line& line() const { return m_line; }

private:
    static constexpr int64_t kBase = -1; // the position of the log's time before the first entry added
    static constexpr int64_t kNone = INT64_MIN;
    static constexpr uint64_t kNoTail = UINT64_MAX;
    // Entries on the line after a tail's last jump that show the log is there.
    static constexpr uint32_t kTailRun = 2;
    // How a reading came to an entry: the log's first, on the log's line, by a jump, or by the same step as the jump
    // before it (a line of its own pace: said as jumps, but costing nothing more).
    enum class Kind : uint8_t { Begin, OnLine, Jump, Stride };
    // A reading's tail: what the jumps among the entries it kept one after the other (by forward steps that pay no
    // return) cost more than kFirstJump, not paid yet.
    struct Tail {
        int64_t saving = 0;
        int64_t last = 0;        // of that, its last jump's
        uint64_t from = kNoTail; // the log's time before the first of them (kNoTail: no tail)
        uint32_t run = 0;        // entries kept on the line since its last jump
    };
    // How close a step must come to the jump before it to be the same (a share of it), how long that step may be,
    // and how many entries on after the jump.
    static constexpr uint64_t kStrideShare = 64;
    static constexpr uint64_t kMaxStride = MDF4_LogTime::kWrap / 4;
    static constexpr uint32_t kStrideSegment = 4;
    // Jumps of one step that a reading pays for before further ones are its line's own pace.
    static constexpr uint32_t kStrides = 2;

    // A line that a reading left: the last entry it kept on it, and the entries it passed over to the one it jumped
    // to (the first two and the last two: the line it was just taking up, or damage); for a reading that began after
    // the log's first entries, the entries it passed over. Seen on again (kSeen entries in a row), or jumped onto: a
    // detour, paid once.
    struct Anchor {
        static constexpr int kPassed = 4;
        bool set = false;
        bool paid = false;
        bool kept = false; // entries[0] was kept (its time is `time`)
        bool log = false;  // the reading left the log's line there (it was confirmed and on no detour)
        // The step back of the clock's restart since, once kSeen entries went on from it (0: none), and of one that
        // may yet be, at restartPos.
        uint64_t restartBack = 0;
        uint64_t restartStep = 0;
        int64_t restartPos = 0;
        // The last step back to near the counter's start since (kNone: none), a restart or not: the first entry after
        // a restart comes when the log takes one, a slow message's step after the clock's start; the entries after it
        // show it a restart where their messages go on by their own steps.
        int64_t startBackPos = kNone;
        int64_t length = 0; // entries of the line (a stray: one or two)
        int64_t run = 0;    // entries of the run in a row on one line that the last two passed over end (0: none)
        uint8_t seen = 0;
        uint8_t count = 0;
        uint8_t inRow = 0; // of the points passed over, those two in a row on one line (a bit each)
        int64_t seenAt = 0;
        uint32_t seenRaw = 0;
        uint64_t time = 0;
        std::array<int64_t, kPassed + 1> pos{};
        std::array<uint32_t, kPassed + 1> raw{};
        // Of the entries a line passed over, the last one, where the last two kept are those of a run before it:
        // damage may lie between that run and the entry the line takes on again, or the log may go on from there.
        bool tail = false;
        int64_t tailPos = 0;
        uint32_t tailRaw = 0;
    };
    // The cheapest reading whose last kept entry is this one.
    struct Node {
        int64_t cost = 0; // less kLeaveOut per entry before it, so that entries left out after it cost nothing here
        int64_t pred = kBase;
        // The kept entries before it on its reading (from the judge's start), and a jump back along them: to its
        // reading's kept entry at jumpDepth, chosen so that any earlier entry of the reading is found in a number
        // of steps that grows with the logarithm of the distance (a reading may keep hundreds of held entries, and
        // every decision asks each reading followed for one of them).
        int64_t depth = 0;
        int64_t jump = kBase;
        int64_t jumpDepth = 0;
        uint64_t now = 0;
        uint32_t raw = 0;
        uint32_t children = 0;
        bool alive = false; // still followed
        bool removed = true;
        Kind kind = Kind::Begin;
        uint32_t segment = 0; // entries kept since the last jump, this one too
        // Of those, the entries kept since the last line of kSegment entries or more it passed over before they were
        // kConfirmed: only so many in a row make the line the log's (two bursts on one line with the log between them
        // are none of it).
        uint32_t held = 0;
        int64_t lineStart = 0; // the first of them
        uint64_t stride = 0;  // the step of the jump that began its stretch (0: none)
        uint32_t strides = 0; // jumps of that step one after the other
        bool confirmed = false; // it kept kConfirmed entries on one line at some time, or began on the log's time
        bool direct = false;    // since it left the log's line, it kept entries of one line only, after one jump
        uint32_t landRaw = 0;   // the timestamp of the entry its last jump kept
        // The entry its last jump left from, or where that left a stray, the last one left from a line of kSegment
        // entries or more: the line its own line was taken up from.
        int64_t leftPos = kBase;
        uint32_t leftRaw = 0;
        // Entries kept in a row up to this one, each a forward step from the one before of at most the jitter: the
        // log going on at a rate of its own, as a stray reached by a jump does not.
        uint32_t onward = 0;
        Tail tail;
        // Its plain start, while it kept every entry from the log's first one by forward steps and restarts of the
        // clock: the log's time at the first one or at the last restart (kNoTail: none).
        uint64_t startFrom = kNoTail;
        Anchor main; // the line the reading left first (none: it is on the log's line)
        Anchor last; // the last line it left after main (of the longest, where it left strays after it)
        Anchor recent; // the line it left most recently, where last is an earlier, longer one
        Anchor passed; // the entries its line passed over (the longest line of them, or the last)
    };

    // A reading is named by the position of its last kept entry, plus kOther for the second reading kept there:
    // where the cheapest reading that keeps an entry comes through a detour, the cheapest that keeps it directly
    // (by one jump from the log's line and on that line since) is followed too. The detour may cost a return later,
    // and then the direct reading must still be there.
    static constexpr int64_t kOther = int64_t(1) << 48;
    static int64_t posOf(int64_t id) { return id >= kOther ? id - kOther : id; }
    // The root is kept apart from the entries held: it may lie further back than they reach.
    Node& node(int64_t id) { return const_cast<Node&>(std::as_const(*this).node(id)); }
    const Node& node(int64_t id) const
    {
        return id == m_root   ? m_rootNode
               : id >= kOther ? m_others[size_t(id - kOther) & (kCapacity - 1)]
                              : m_nodes[size_t(id) & (kCapacity - 1)];
    }
    uint32_t raw(int64_t pos) const { return m_raws[size_t(pos) & (kCapacity - 1)]; }
    // Keeping the entry at q (timestamp r) after the one at k on the reading that ends there: what it costs, how
    // the reading comes to it and where the log's time goes.
    struct Candidate {
        int64_t cost = 0;
        Kind kind = Kind::Begin;
        uint64_t now = 0;
        bool onMain = false; // off the reading's line, on the line it left first
        bool onLast = false; // on the line it left last
        bool onRecent = false; // on the line it left most recently, where that is not the last one
        bool sameStride = false; // the same step as the jump before
        bool behind = false;     // on the line, behind the last kept entry further than the line goes ahead
        int64_t price = 0;       // a jump: its price before the returns it pays
        bool returns = false;    // a jump that pays a return
        bool restart = false;    // a jump that restarts the clock after a line of the log's
        bool ownStart = false;   // a step back from the log's plain start that its messages' steps show is the log's
        Tail tail;               // the reading's tail with it
    };
    // Keeping the entry at q after the reading k in two parts: its step and what the reading sees of the lines it
    // left (every reading followed, at every entry: true where the step is a jump off its line, whose cost so far
    // is c.cost), then the price of that jump (stepOff; earlier: earlierOnLine of the entry at q; flipFrom: its
    // flippedRun; price: its jumpPrice).
    bool stepOn(int64_t k, int64_t q, uint32_t r, Candidate& c);
    void stepOff(int64_t k, int64_t q, uint32_t r, int64_t earlier, int64_t flipFrom, int64_t price,
                 Candidate& c) const;
    // What a jump from the reading n (its last kept entry at k) to the entry at q (d: the entry's timestamp less the
    // reading's time) costs before the returns it may pay on top.
    int64_t jumpPrice(const Node& n, int64_t k, int64_t q, uint32_t d, bool sameStride) const;
    // What jumpPrice asks at least for a jump from the reading n over entries left out (not to the very next entry:
    // no short step, no same step as the jump before), before its other terms: a reading of its own pace may restart
    // the clock.
    static int64_t leastPrice(const Node& n)
    {
        return n.segment < kSegment && !ownPace(n) ? kJump + kShortLine : kJump;
    }
    void process(int64_t pos);

    // The search over the readings followed. Dense damage makes hundreds of them, and an entry changes few: those
    // whose lines it lies on (their own, or one they left: see) and those that may keep it most cheaply. The judge
    // finds these through indexes instead of asking every reading at every entry.
    //
    // A reading as the search ranks it: by its cost, then in the order the readings began (which the choices among
    // readings of one cost follow).
    struct Ranked {
        int64_t cost = 0;
        int64_t id = 0;
        bool operator<(const Ranked& o) const
        {
            return cost != o.cost ? cost < o.cost : rankOf(id) < rankOf(o.id);
        }
    };
    static int64_t rankOf(int64_t id) { return 2 * posOf(id) + (id >= kOther ? 1 : 0); }
    // Points of lines (a timestamp less the log's pace times its position, modulo 2^32) with the reading they
    // belong to, in bands of 2^kShift µs: the points near an entry's line are found in a few bands. A point is
    // dropped once its reading is gone or has other points (its version is no longer the reading's), when a search
    // meets it or when the index is built anew.
    class LineIndex {
    public:
        struct Point {
            uint32_t line = 0;
            uint32_t version = 0;
            int64_t pos = 0;
            int64_t id = 0;
        };
        void clear();
        void add(const Point& p);
        size_t size() const { return m_size; }
        // The earliest position of a point added since the index was cleared.
        int64_t oldest() const { return m_oldest; }
        // f(point, offset) for every point that live says is current and whose line the given line lies no further
        // behind than behind and no further ahead of than ahead (offset: the line less the point's, signed); every
        // current point where the two span half of 2^32 or more.
        template <class Live, class F>
        void near(uint32_t line, uint64_t behind, uint64_t ahead, Live live, F f);

    private:
        static constexpr int kShift = 24;
        static constexpr size_t kBands = size_t(1) << (32 - kShift);
        std::array<std::vector<Point>, kBands> m_bands;
        size_t m_size = 0;
        int64_t m_oldest = INT64_MAX;
    };
    // What each reading looked at makes of the entry at q (timestamp r; earlier: earlierOnLine, flipFrom:
    // flippedRun): the cheapest reading that keeps it, the cheapest direct one, and the one that begins with it.
    struct Choice {
        int64_t q = 0;
        uint32_t r = 0;
        int64_t earlier = kNone;
        int64_t flipFrom = kNone;
        Candidate best;
        int64_t from = kBase;
        Candidate direct;
        int64_t directFrom = kNone;
        Candidate begin;
        bool hasBegin = false;
    };
    // The slot of a reading's node: whose it is now, and the entry it was last looked at for; the reading's time and
    // what a jump over entries left out costs it at least (leastPrice), as the search asks them of many readings.
    struct Slot {
        int64_t id = kNone;
        int64_t looked = kNone;
        uint64_t now = 0;
        int64_t least = 0;
        uint32_t version = 0; // of the reading's points in the indexes
        // The entries kept right after this one on the readings held (a list through their slots).
        int64_t firstChild = kNone;
        int64_t nextSibling = kNone;
        int64_t prevSibling = kNone;
    };
    Slot& slot(int64_t id)
    {
        return id == m_root ? m_rootSlot
                            : m_slots[(id >= kOther ? size_t(kCapacity) : 0) + (size_t(posOf(id)) & (kCapacity - 1))];
    }
    // Whether the reading id is still followed (its slot not taken by a later one).
    bool followed(int64_t id);
    // The reading id looks at the entry once (lookAt; consider where every reading looks once anyway): its step to
    // it, and the candidate it makes.
    void lookAt(int64_t id, Choice& ch);
    void consider(int64_t id, Choice& ch);
    // Every reading whose look at the entry may change it or the choice: see the .cpp.
    void lookAtAll(Choice& ch);
    // Whether see may find the entry on the line of a point n entries before it (off: the entry's distance from the
    // point's line at the log's pace).
    bool mayMeet(uint64_t n, int64_t off) const;
    // How far behind and ahead of a point's line an entry n entries after it lies at most where mayMeet holds.
    std::pair<uint64_t, uint64_t> meetWidth(uint64_t n) const;
    // Whether a point of the indexes is one of a reading followed as it is now.
    bool current(const LineIndex::Point& p);
    // An entry's line at the log's pace (see LineIndex).
    uint32_t lineOf(int64_t pos, uint32_t r) const { return r - uint32_t(uint64_t(pos) * pace()); }
    // A reading begins to be followed, or is no longer: the search's lists and indexes.
    void follow(int64_t id);
    void forget(int64_t id);
    void index(int64_t id);
    void reindex();
    // The node id in the list of those kept right after its predecessor, or out of it.
    void link(int64_t id);
    void unlink(int64_t id);
    // Readings ranked again where looking at the entry changed their cost.
    void rankChanged();
    // Whether the search goes through the indexes: where the readings followed are few, every one looks, which
    // costs less than keeping the indexes (from more than kManyReadings until fewer than kFewReadings).
    bool searchIndexed();
    static constexpr size_t kFewReadings = 64;
    static constexpr size_t kManyReadings = 128;
    void resetSearch();
    // The readings followed that keep (keep) or leave out the entry at front, as descendsFrom tells, into m_walk.
    void readingsDeciding(int64_t front, bool keep);
    // The readings followed among the entry id and those kept after it, into m_walk.
    void readingsFrom(int64_t id);
    // The reading `id` (ending at the entry it names) that keeps that entry after the reading `from` as c says.
    void keepAfter(int64_t id, int64_t from, const Candidate& c);
    // Whether the reading that keeps an entry after the reading k as c says keeps, since it left the log's line,
    // entries of one line only after one jump (or is on the log's line).
    bool keepsDirect(int64_t k, const Candidate& c) const;
    void prune();
    // Whether the entries passed over between the kept ones at from and q hold kSegment in a row, each one step on
    // from the one before as closeStep tells, within kRunLook of q (the log between two bursts on one line).
    bool passesLine(int64_t from, int64_t q) const;
    // Whether the entry at pos (timestamp r) lies on the line of one of an anchor's points (behind it as far as the
    // jitter, ahead no further than the log goes ahead); closely: and as closely as closeTo tells, where it does.
    bool onAnchor(const Anchor& a, int64_t pos, uint32_t r, bool closely = false) const;
    // onAnchor for the entries a reading's line passed over, but not where the entry lies further behind one than the
    // log goes ahead (behindAhead), and only as closely as closeTo tells, where it does.
    bool onPassedLine(const Anchor& a, int64_t pos, uint32_t r) const;
    // Whether the entry at pos lies on the line of a kept anchor as far as seeing it again tells, and how many in a
    // row tell (0: none): kSeen on its kept entry's, or on that of two entries in a row it passed over that one
    // flipped bit does not put off the line of the reader's last kept entry (at, timestamp atRaw); kSegment on that
    // of the first two it passed over when it left the log's line, where one flipped bit does.
    uint8_t seesLine(const Anchor& a, int64_t at, uint32_t atRaw, int64_t pos, uint32_t r) const;
    // Whether an entry n entries after a point lies on its line as closely as the log's own entries do, its steps'
    // spread (a pace where they are uneven), drift and kAhead, where that is at most kCloseWidth either way, at the
    // pace of the log's run where that is known (closePace; d: its timestamp less the point's).
    bool closeTo(uint64_t n, uint32_t d) const;
    // Whether an entry lies one step on from the one before it on the line, no further ahead than closeTo allows
    // where that tells (d: its timestamp less that entry's).
    bool closeStep(uint32_t d) const;
    // Whether an entry one step on from the one before it lies further ahead of the line than closeTo allows, where
    // that tells (d: its timestamp less that entry's).
    bool unevenStep(uint32_t d) const;
    // How far from a point's line an entry n entries after it lies at most to be close to it (closeTo: none where
    // this is more than kCloseWidth).
    uint64_t closeWidth(uint64_t n) const;
    // Whether an entry n entries after a point lies off its line by one flipped bit of 28 to 31 as closely as closeTo
    // tells (d: its timestamp less the point's).
    bool flippedBy(uint64_t n, uint32_t d) const;
    // Whether an entry n entries after a point lies on its line as a step of the line is told: behind it as far as
    // the jitter, ahead no further than the log goes ahead (d: its timestamp less the point's).
    bool onLineAhead(uint64_t n, uint32_t d) const;
    // closeTo where it tells (a line no wider than kCloseWidth), else true.
    bool closeWhereTold(uint64_t n, uint32_t d) const;
    // flippedBy within a width given (far below 2^28).
    bool flippedWithin(uint64_t n, uint32_t d, uint64_t width) const;
    // Where the run of kSegment entries in a row on one line that ends just before the entry at q (timestamp r)
    // begins, when the entry lies off that line by one flipped bit as closely as flippedBy tells (kNone: no such
    // run).
    int64_t flippedRun(int64_t q, uint32_t r) const;
    // Whether the entries from..to (both held) lie in a row on one line.
    bool inRow(int64_t from, int64_t to) const;
    // Whether the entry at pos (timestamp r) lies off the line of a kept anchor of kSegment entries or more by one
    // flipped bit of 28 to 31, as closely as closeTo tells.
    bool flippedOff(const Anchor& a, int64_t pos, uint32_t r) const;
    // Whether the entry at q (timestamp r, d: less that of the entry at k) lies on the line from the entry kept at k
    // only by the drift over the entries between, but on the line of the entry just after k within about a second:
    // the log jumped there (a restart or a silence just before a burst), not drifted.
    bool jumpedAfter(int64_t k, int64_t q, uint32_t d, uint32_t r) const;
    // Whether an entry n entries after a point lies off its line by one flipped bit of 28 to 31 (d: its timestamp less
    // the point's).
    bool flippedBit(uint64_t n, uint32_t d) const;
    // Whether a step over n entries is one flipped bit of 28 to 31 off the line: right after the line's last entry
    // as closely as the log's own entries lie on a line, where that tells (a silence or a restart that the counter
    // shows as such a step lies within the jitter of a flipped bit once in some sixteen); across entries passed over
    // the error of the pace adds up, and only the jitter tells (flippedBit).
    bool flippedAcross(uint64_t n, uint32_t d) const;
    // Whether an entry n entries after a point lies further behind it than the log's line goes ahead over n entries
    // (d: its timestamp less the point's): the point lay ahead of the line, as no entry of the log does by so much.
    bool behindAhead(uint64_t n, uint32_t d) const;
    // Whether keeping the entry at q right after the one at k, d later, is a short step on: to the very next entry,
    // forward by no more than the jitter (the log going on, at whatever rate).
    static bool shortStep(int64_t k, int64_t q, uint32_t d) { return q == k + 1 && d <= MDF4_LogTime::kMaxJitter; }
    // Whether the reading n (its last kept entry at k) kept every entry from the restart of the clock it took since
    // it left its first line on, one after the other by short steps: the log goes on from that restart.
    static bool onFromRestart(const Node& n, int64_t k)
    {
        return n.main.restartStep != 0 && n.main.restartPos <= k && int64_t(n.onward) > k - n.main.restartPos;
    }
    // Whether the reading n goes on at a pace of its own: by the same jump as the one before, kStrides times in a
    // row (a slower message going on alone where the faster ones stopped, a clock running fast).
    static bool ownPace(const Node& n)
    {
        return n.kind == Kind::Stride || (n.kind == Kind::Jump && n.strides >= kStrides);
    }
    // Whether keeping the entry at q right after the reading n (its last kept entry at k; d: the entry's timestamp
    // less the reading's time) is a forward step of the log's plain start: the reading kept every entry from the
    // log's first one, and the log goes less than half a wrap from there (or from the restart of the clock since).
    bool startStep(const Node& n, int64_t k, int64_t q, uint32_t d) const
    {
        return n.startFrom != kNoTail && q == k + 1 && d < 0x80000000u && n.now + d - n.startFrom < 0x80000000u;
    }
    // Whether the entries still held up to k all carry its timestamp.
    bool standsStill(int64_t k) const;
    // Whether the entries from..k (held) are the log's by their messages' steps: since the last of them whose step
    // from its message's entry before is not its message's own, kOwnSteps or more are (a message's own step: two steps
    // in a row alike). Damage leaves no message its step, but for one flipped bit, which the entry at q, the next one
    // kept, must not show against its own message either (the line it leaves was that bit off the log).
    bool ownSteps(int64_t from, int64_t k, int64_t q) const;
    // Whether the entries the reading n kept last (its last kept entry at k: since its last jump, or in a row going on
    // by short steps, or from the log's first entry for its plain start) are the log's by their messages' steps, for
    // a step back to the entry at q further than entries lie behind (d: its timestamp less the reading's time).
    bool ownLine(const Node& n, int64_t k, int64_t q, uint32_t d) const
    {
        const int64_t from = n.startFrom != kNoTail ? 0 : std::min(n.lineStart, k + 1 - int64_t(n.onward));
        return uint32_t(-d) > MDF4_LogTime::kMaxJitter && ownSteps(from, k, q);
    }
    void noteOwnStep(int64_t pos, uint32_t r, uint64_t source);
    // Whether the entry at q steps by its message's own step from its message's entry before it, at or before k.
    bool ownStepFrom(int64_t k, int64_t q) const;
    // Whether the entry at q steps by its message's own step from that message's entry before (at or before k), and
    // every entry since stepped by a whole number of its message's own steps (or had none yet): the messages going on
    // at their cycles, where the log's pace meets earlier lines by the cycles' sum, not by damage.
    bool cycleGoesOn(int64_t k, int64_t q) const;
    // Whether the entry at pos (held) stepped by its message's own step.
    bool keptOwnStep(int64_t pos) const;
    // Whether that entry, a step back, is a restart of the clock.
    bool restartAt(const Node& n, int64_t k, int64_t q, uint32_t d) const;
    // Whether a timestamp lies near the counter's start, where the logger's clock starts (as far on as the jitter
    // and a pace).
    bool nearCounterStart(uint32_t r) const { return r <= MDF4_LogTime::kMaxJitter + pace(); }
    // The line's pace as the judge measures by it (a slow log's capped).
    uint64_t pace() const { return std::min(m_line.pace, MDF4_LogTime::kMaxPace); }
    // The pace by which closeTo tells how closely an entry lies on a line: the log's over its run since its last
    // jump where that agrees with the line's (more exact over hundreds of entries), else the line's.
    uint64_t closePace() const { return m_runPace != 0 ? m_runPace : pace(); }
    // Remembers the entries from..to (exclusive) that a reading passed over.
    void pass(Anchor& a, int64_t from, int64_t to) const;
    // How long a line the entries remembered as passed over (from a.pos[first] on) are (1: no line).
    int64_t passedLine(const Anchor& a, int first) const;
    // Whether an anchor of the reading k (ending at the entry at) sees the entry at pos: pays kReturn when it sees
    // kSeen in a row.
    void see(Node& k, int64_t at, int64_t pos, uint32_t r);
    void kill(int64_t pos);
    void removeIfDone(int64_t pos);
    void advanceRoot();
    // The reading followed that costs least (atEnd: by endCost).
    int64_t best(bool atEnd = false) const;
    // The tail of the reading n (its last kept entry at k) with the entry at q kept as c says: c's cost with what its
    // tail's jumps leave to pay now, and the tail it goes on with.
    void settleTail(const Node& n, int64_t k, int64_t q, Candidate& c) const;
    // What the reading costs at the log's end, its tail's jumps paid where its last entry does not go on from the one
    // before or it does not keep the log's last entry.
    int64_t endCost(int64_t id) const;
    // The entry after the root on the reading ending at pos (kBase: none).
    int64_t rootChild(int64_t pos) const;
    bool descendsFrom(int64_t pos, int64_t ancestor) const;
    // The jump of a reading that keeps its next entry after the reading `from` (which its node f names already).
    void setJump(Node& f, const Node& from, int64_t fromId) const;
    void decide(const Decision& d);
    Decision keptAt(int64_t pos) const;
    void leaveUpTo(int64_t pos, bool plain);
    void moveRoot(int64_t pos);
    void estimatePace();
    // Of the start's stretches (their paces and spreads), those that step evenly (even), moved to the front, where
    // there are any: how many are kept.
    static int keepEven(MDF4_LogTime::Line* lines, const bool* even, int stretches);
    void readAll();
    // The latest entry held before pos (timestamp r) on the line of pos, as far as the index of lines finds it
    // (kNone: none); and the entry at pos added to that index.
    int64_t earlierOnLine(int64_t pos, uint32_t r) const;
    void indexLine(int64_t pos, uint32_t r);
    // The slot of that index for the entry at pos (timestamp r): its band, wrapped to the index's size.
    size_t lineSlot(int64_t pos, uint32_t r) const
    {
        return ((r - uint32_t(uint64_t(pos) * m_line.pace)) >> kLineShift) & (m_lines.size() - 1);
    }

    bool m_active = false;
    bool m_known = false; // the log's time was known at begin (else the reading starts the log)
    bool m_paceReady = false;
    MDF4_LogTime::Line m_line;
    uint64_t m_runPace = 0; // the log's pace over its run, where it agrees with the line's (0: none)
    uint64_t m_startIndex = 0; // timed entries of the log before the first one added
    int64_t m_next = 0;        // the position of the next entry added
    uint32_t m_firstRaw = 0;   // the timestamp of the first entry added
    int64_t m_processed = 0;   // entries read so far (at the log's start after the pace is estimated)
    int64_t m_run = 0;         // entries in a row on one line up to the last one read
    bool m_startLine = false;  // a run of kConfirmed of them was read
    int64_t m_root = kBase;    // the last entry every reading followed agrees on
    int64_t m_decided = 0;     // entries decided
    int64_t m_taken = 0;       // decisions taken
    Node m_rootNode;
    std::vector<Node> m_nodes;
    std::vector<Node> m_others; // the second reading kept at an entry
    std::vector<uint32_t> m_raws;
    std::vector<Decision> m_decisions;
    // The entries by their messages' steps (see ownSteps), since the reading began: each message's last timestamp,
    // last step and own step; for each entry held, how many up to it stepped by their message's own step, the last
    // one up to it that did not, and whether its step is its message's own but for one flipped bit of 24 to 31.
    struct OwnStep {
        uint32_t raw = 0;
        uint32_t step = 0;
        uint32_t own = 0; // 0: none yet
        uint32_t seen = 0;
        int64_t pos = 0; // of its last entry
    };
    std::unordered_map<uint64_t, OwnStep> m_messages;
    std::vector<uint32_t> m_ownSteps;
    std::vector<int64_t> m_stepBroken;
    std::vector<int64_t> m_cycleBroken; // the last one up to it whose step was no whole number of its own steps
    std::vector<bool> m_flippedStep;
    std::vector<int64_t> m_sameBefore; // the entry of its message before it (kNone: none)
    // The entries held by their line: for each band 2^kLineShift µs wide of the lines at the log's pace (an entry's
    // timestamp less the pace times its position), the latest entry in it.
    static constexpr int kLineShift = 25;
    std::array<int64_t, size_t(1) << (32 - kLineShift)> m_lines{};
    std::vector<int64_t> m_alive; // positions of the readings followed, in the order they began (rankOf)
    int64_t m_cheapest = kNone;   // the reading followed that cost least after the last entry read
    std::vector<int64_t> m_walk;  // scratch
    std::vector<int64_t> m_path;  // scratch
    // The readings followed by cost (see Ranked); those looked at for every entry (plain readings, and the reading
    // before the log's first entry); the lines of direct readings; the points of the lines the readings left (of
    // their anchors: see).
    std::vector<Ranked> m_byCost;
    std::vector<int64_t> m_always;
    LineIndex m_directLines;
    LineIndex m_anchorPoints;
    bool m_indexed = false;   // the indexes are kept (searchIndexed)
    size_t m_indexLimit = 0;  // points the indexes hold before they are built anew
    int64_t m_indexedAt = 0;  // the entry at which they were
    std::vector<Slot> m_slots;
    Slot m_rootSlot;
    int64_t m_lastOther = kNone; // the second reading kept at the entry before
    // Readings whose cost an entry changed, with their cost before: ranked again once every reading has looked.
    std::vector<std::pair<int64_t, int64_t>> m_changed;
};

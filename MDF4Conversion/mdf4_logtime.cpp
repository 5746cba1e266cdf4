#include "mdf4_logtime.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <type_traits>

namespace {

// Sorts the few values of [first, last) (std::sort of an array this small draws a false array-bounds warning).
void sortFew(uint64_t* first, uint64_t* last)
{
    for (uint64_t* i = first; i != last; ++i) {
        for (uint64_t* j = i; j != first && *(j - 1) > *j; --j)
            std::swap(*(j - 1), *j);
    }
}

// How far an offset lies from its line, either way.
uint64_t distance(int64_t off)
{
    return uint64_t(off < 0 ? -off : off);
}

// Whether a step lies off the median step by a whole number of 2^28 µs, within about a second: an entry of a slow log
// one or two flipped bits of 28 to 31 off its own line (damage that lies within a few of its steps), not how far its
// steps stray.
bool flippedStep(uint32_t step, uint32_t median)
{
    constexpr int64_t kBit = int64_t(1) << 28;
    const int64_t off = int64_t(step) - int64_t(median);
    const int64_t rest = ((off % kBit) + kBit) % kBit;
    return off != 0 && std::min(rest, kBit - rest) <= int64_t(MDF4_LogJudge::kCloseWidth)
           && distance(off) > MDF4_LogJudge::kCloseWidth;
}

} // namespace

void MDF4_LogTime::measurePace()
{
    m_nextMark = m_count + kPaceSpan;
    const uint64_t spanPace = (m_now - m_markNow) / (m_count - m_markCount);
    m_markNow = m_now;
    m_markCount = m_count;
    // The smaller of the last two stretches: a silence in one of them is no pace.
    m_pace = std::min(m_spanPace == 0 ? spanPace : std::min(spanPace, m_spanPace), kMaxPace);
    m_spanPace = std::max<uint64_t>(spanPace, 1);
    const uint64_t excess = m_longest > spanPace ? m_longest - spanPace : 0;
    m_spread = std::min(std::max(excess, m_spanExcess), m_pace);
    m_ahead = line().ahead(1);
    m_spanExcess = excess;
    m_longest = 0;
}

MDF4_LogJudge::MDF4_LogJudge()
    : m_nodes(kCapacity), m_others(kCapacity), m_raws(kCapacity), m_decisions(kCapacity), m_ownSteps(kCapacity),
      m_stepBroken(kCapacity), m_cycleBroken(kCapacity), m_flippedStep(kCapacity), m_sameBefore(kCapacity),
      m_slots(2 * kCapacity)
{
    m_alive.reserve(kCapacity + 1);
    m_walk.reserve(kCapacity + 1);
    m_byCost.reserve(2 * kCapacity + 1);
}

void MDF4_LogJudge::begin(const MDF4_LogTime& time, uint64_t entriesBefore)
{
    m_active = true;
    m_known = time.known();
    m_paceReady = m_known;
    m_line = time.line();
    const uint64_t run = time.runPace();
    m_runPace = m_known && m_line.pace < MDF4_LogTime::kMaxPace
                        && (run > m_line.pace ? run - m_line.pace : m_line.pace - run) <= m_line.pace / 16
                    ? run
                    : 0;
    m_startIndex = entriesBefore;
    m_messages.clear();
    m_next = m_processed = m_decided = m_taken = 0;
    m_run = 0;
    m_startLine = false;
    m_root = kBase;
    m_rootNode = Node();
    m_rootNode.removed = false;
    m_rootNode.alive = true;
    m_rootNode.cost = kLeaveOut; // the base lies one entry before position 0
    m_rootNode.now = time.now();
    m_rootNode.raw = uint32_t(time.now());
    m_rootNode.leftRaw = m_rootNode.raw;
    m_rootNode.segment = kSegment; // the log's line
    m_rootNode.confirmed = m_known;
    m_alive.assign(1, kBase);
    m_cheapest = kNone;
    m_lines.fill(kNone);
    m_rootSlot = Slot();
    resetSearch();
}

int64_t MDF4_LogJudge::earlierOnLine(int64_t pos, uint32_t r) const
{
    const size_t key = lineSlot(pos, r);
    int64_t latest = kNone;
    for (size_t b = key - 2; b != key + 3; ++b) {
        const int64_t at = m_lines[b & (m_lines.size() - 1)];
        if (at == kNone || at <= latest || at <= pos - kCapacity || !m_line.follows(uint64_t(pos - at), r - raw(at)))
            continue;
        // Not one that the entry lies further behind than the log goes ahead: a value ahead of the line by chance.
        if (behindAhead(uint64_t(pos - at), r - raw(at)))
            continue;
        // Further back, only one of two in a row on a line (a step no further ahead than the log's own, where that
        // tells): a damaged value meets a line by chance too often; nearer, a single one only where it lies on the
        // line as closely as the log's own entries do, as far as that tells.
        if (!(at > 0 && at - 1 > pos - kCapacity && closeStep(raw(at) - raw(at - 1)))
            && !closeStep(raw(at + 1) - raw(at))
            && (at < pos - kRunLook || !closeWhereTold(uint64_t(pos - at), r - raw(at))))
            continue;
        latest = at;
    }
    return latest;
}

void MDF4_LogJudge::indexLine(int64_t pos, uint32_t r)
{
    m_lines[lineSlot(pos, r)] = pos;
}

void MDF4_LogJudge::add(uint32_t r, uint64_t source)
{
    if (m_next == 0)
        m_firstRaw = r;
    m_raws[size_t(m_next) & (kCapacity - 1)] = r;
    noteOwnStep(m_next, r, source);
    ++m_next;
    if (!m_paceReady) {
        if (m_next < kPaceEntries)
            return;
        estimatePace();
    }
    while (m_processed < m_next)
        process(m_processed++);
}

void MDF4_LogJudge::estimatePace()
{
    // Of the paces of stretches of kPaceSpan entries, each the mean of its forward steps that are no more than four
    // times the median step (with its spread; on a slow log, not those a flipped high bit or two off it), the one
    // most others agree with (of those that step evenly, where some do): a burst of damage or a silence in a stretch
    // (or in most of them) does not make the pace, and entries that come at one time count as they do. A log too
    // short for a stretch: its smallest step that is one (the damage among a few steps makes the others longer), any
    // spread.
    m_paceReady = true;
    constexpr int kSpan = int(MDF4_LogTime::kPaceSpan);
    constexpr int kStretches = kPaceEntries / kSpan;
    const int64_t count = std::min<int64_t>(m_next, kPaceEntries);
    std::array<uint32_t, kSpan> steps;
    std::array<MDF4_LogTime::Line, kStretches> lines;
    std::array<bool, kStretches> even{};
    int stretches = 0;
    uint64_t smallest = UINT64_MAX;
    int all = 0;
    for (int64_t from = 1; from < count; from += kSpan) {
        int n = 0;
        for (int64_t i = from; i < std::min<int64_t>(from + kSpan, count); ++i) {
            const uint32_t s = raw(i) - raw(i - 1);
            if (s < 0x80000000u) {
                steps[size_t(n++)] = s;
                if (s > 0)
                    smallest = std::min<uint64_t>(smallest, s);
            }
        }
        all += n;
        if (n < kSpan / 4 || stretches == kStretches)
            continue;
        // (The median of the steps that are steps: entries at one time would make it none.)
        const std::array<uint32_t, kSpan> ordered = steps;
        std::sort(steps.begin(), steps.begin() + n);
        const int zeros = int(std::upper_bound(steps.begin(), steps.begin() + n, 0u) - steps.begin());
        const uint32_t median = zeros == n ? 0 : steps[size_t(zeros + (n - zeros) / 2)];
        const uint64_t most = 4 * uint64_t(median);
        // Where most steps are the median one (within about a second), not those a whole number of 2^28 µs longer
        // either: a slow log's entries a flipped high bit or two off its line, which would widen its spread (or, in
        // several stretches, make its pace) until damaged entries lie on the line. (Only longer: where damage makes
        // the median, as in a burst of a bit per entry, the log's own steps are the shorter ones.)
        int atMedian = 0;
        for (int i = zeros; i < n; ++i)
            atMedian += uint32_t(steps[size_t(i)] - median + kCloseWidth) <= 2 * kCloseWidth;
        const bool flips = 2 * atMedian > n;
        const auto counts = [&](uint32_t s) { return s <= most && !(flips && s > median && flippedStep(s, median)); };
        // The median of the means of its quarters: damage in one quarter does not make the stretch's pace.
        std::array<uint64_t, 4> quarters;
        int means = 0;
        for (int from = 0; from < n; from += kSpan / 4) {
            uint64_t sum = 0;
            int kept = 0;
            for (int i = from; i < std::min(from + kSpan / 4, n); ++i) {
                if (counts(ordered[size_t(i)])) {
                    sum += ordered[size_t(i)];
                    ++kept;
                }
            }
            if (kept > 0)
                quarters[size_t(means++)] = sum / uint64_t(kept);
        }
        sortFew(quarters.data(), quarters.data() + means);
        const uint64_t pace = means == 0 ? 0 : (quarters[size_t((means - 1) / 2)] + quarters[size_t(means / 2)]) / 2;
        uint64_t longest = 0;
        int within = 0;
        for (; within < n && steps[size_t(within)] <= most; ++within) {
            if (counts(steps[size_t(within)]))
                longest = steps[size_t(within)];
        }
        const uint64_t spread = longest - std::min(longest, pace);
        // Even: no step longer than its pace by more than a 64th, and at most a quarter of them beyond four times
        // the median (a silence, damage), not a pattern of short and long ones.
        even[size_t(stretches)] = spread <= pace / 64 && 4 * within >= 3 * n;
        lines[size_t(stretches++)] = {pace, spread};
    }
    stretches = keepEven(lines.data(), even.data(), stretches);
    MDF4_LogTime::Line line;
    if (stretches > 0) {
        // The pace most stretches agree with (within a 64th): damage makes a stretch's pace any other.
        int most = -1;
        int best = 0;
        for (int i = 0; i < stretches; ++i) {
            const uint64_t p = lines[size_t(i)].pace;
            int agree = 0;
            for (int j = 0; j < stretches; ++j) {
                const uint64_t o = lines[size_t(j)].pace;
                agree += (o > p ? o - p : p - o) <= p / 64;
            }
            if (agree > most || (agree == most && p < lines[size_t(best)].pace)) {
                most = agree;
                best = i;
            }
        }
        line = lines[size_t(best)];
        // Of those the median pace (damage in a stretch may leave its pace just within a 64th) and the narrowest
        // spread (damage widens one).
        std::array<uint64_t, kStretches> agreeing;
        int n = 0;
        const uint64_t p = line.pace;
        for (int j = 0; j < stretches; ++j) {
            const uint64_t o = lines[size_t(j)].pace;
            if ((o > p ? o - p : p - o) <= p / 64) {
                line.spread = std::min(line.spread, lines[size_t(j)].spread);
                agreeing[size_t(n++)] = o;
            }
        }
        sortFew(agreeing.data(), agreeing.data() + n);
        line.pace = agreeing[size_t(n / 2)];
    } else if (all >= 2 && smallest != UINT64_MAX) {
        line = {smallest, smallest};
    }
    line.pace = std::min(line.pace, MDF4_LogTime::kMaxPace);
    line.spread = std::min(line.spread, line.pace);
    m_line = line;
}

int MDF4_LogJudge::keepEven(MDF4_LogTime::Line* lines, const bool* even, int stretches)
{
    // Where some stretches step evenly, only those: a burst of damage that goes on in small steps (a plausible line)
    // steps unevenly, as far as the log's pace and more, while a log that steps evenly in one stretch does so in all
    // of its own (flipped bits, a silence or a restart leave its steps as they are).
    int kept = 0;
    for (int i = 0; i < stretches; ++i) {
        if (even[i])
            lines[kept++] = lines[i];
    }
    return kept > 0 ? kept : stretches;
}

bool MDF4_LogJudge::onAnchor(const Anchor& a, int64_t pos, uint32_t r, bool closely) const
{
    // (Ahead of the line no further than the log goes ahead, as its own steps are told: where a faster message stops
    // and slower ones go on, each of their steps lies within the jitter of the line they left, but far ahead of it.)
    const auto on = [&](int64_t at, uint32_t atRaw) {
        const uint64_t n = uint64_t(pos - at);
        const uint32_t d = r - atRaw;
        return onLineAhead(n, d) && (!closely || closeWhereTold(n, d));
    };
    for (int i = 0; i < a.count; ++i) {
        if (on(a.pos[size_t(i)], a.raw[size_t(i)]))
            return true;
    }
    return a.tail && on(a.tailPos, a.tailRaw);
}

bool MDF4_LogJudge::onPassedLine(const Anchor& a, int64_t pos, uint32_t r) const
{
    // Not where the entry lies further behind a point than the log goes ahead: that point lay ahead of the line, a
    // damaged value that met it by chance. (And as closely as the log's own entries lie on a line, where that tells:
    // a slow log's line is wide enough that a damaged value it passed over meets the line after a silence by chance.)
    const auto on = [&](int64_t at, uint32_t atRaw) {
        const uint64_t n = uint64_t(pos - at);
        const uint32_t d = r - atRaw;
        return m_line.follows(n, d) && !behindAhead(n, d) && closeWhereTold(n, d);
    };
    for (int i = 0; i < a.count; ++i) {
        if (on(a.pos[size_t(i)], a.raw[size_t(i)]))
            return true;
    }
    return a.tail && on(a.tailPos, a.tailRaw);
}

inline uint8_t MDF4_LogJudge::seesLine(const Anchor& a, int64_t at, uint32_t atRaw, int64_t pos, uint32_t r) const
{
    // (Ahead of the line no further than the log goes ahead: a value further ahead met it by chance.)
    const auto on = [this](uint64_t n, uint32_t d) { return onLineAhead(n, d); };
    if (on(uint64_t(pos - a.pos[0]), r - a.raw[0]))
        return kSeen;
    uint8_t need = 0;
    // (Only the points two in a row on one line, in their order.)
    for (uint32_t row = a.inRow & ((1u << a.count) - 1u) & ~1u; row != 0; row &= row - 1) {
        const int i = __builtin_ctz(row);
        // (Two that one flipped bit puts off the reader's own line: damage to it, which may recur anywhere; only where
        // they are the first two it passed over when it left the log's line, a run of kSegment on their line: the
        // log after a silence or a restart just before a burst of that bit, as damage seldom recurs that long.)
        if (on(uint64_t(pos - a.pos[size_t(i)]), r - a.raw[size_t(i)])) {
            if (!flippedBit(uint64_t(at - a.pos[size_t(i)]), atRaw - a.raw[size_t(i)]))
                return kSeen;
            if (a.log && a.pos[size_t(i)] <= a.pos[0] + 2)
                need = uint8_t(kSegment);
        }
    }
    return need;
}

void MDF4_LogJudge::pass(Anchor& a, int64_t from, int64_t to) const
{
    const int64_t passed = to - from;
    // The last two: those of the last run of kSeen entries or more in a row on one line after the first two (good
    // entries among damaged ones) within kRunLook of the end, else the last two passed over.
    int64_t end = to;
    if (passed > Anchor::kPassed) {
        int64_t last = 0;
        int64_t run = 1;
        for (int64_t i = std::max(from + Anchor::kPassed / 2 + 1, to - kRunLook); i < to; ++i) {
            run = m_line.step(1, raw(i) - raw(i - 1)).onLine ? run + 1 : 1;
            if (run >= kSeen) {
                last = run;
                end = i + 1;
            }
        }
        if (end != to)
            a.run = last;
    }
    for (int64_t i = 0; i < std::min<int64_t>(passed, Anchor::kPassed); ++i) {
        const int64_t at = i < Anchor::kPassed / 2 || passed <= Anchor::kPassed ? from + i : end - Anchor::kPassed + i;
        a.pos[a.count] = at;
        a.raw[a.count] = raw(at);
        // The second of two in a row on one line: both are.
        if (i % 2 == 1 && at == a.pos[a.count - 1u] + 1 && m_line.step(1, raw(at) - raw(at - 1)).onLine)
            a.inRow = uint8_t(a.inRow | 3u << (a.count - 1u));
        ++a.count;
    }
}

bool MDF4_LogJudge::behindAhead(uint64_t n, uint32_t d) const
{
    const int64_t off = MDF4_LogTime::Line::offset(d, n * pace());
    return off < -int64_t(m_line.ahead(n));
}

inline uint64_t MDF4_LogJudge::closeWidth(uint64_t n) const
{
    const uint64_t p = pace();
    // Where the log's steps are uneven (by a 16th of its pace or more), entries that come at one time (a CPU
    // timestamp with a message's entry) lie a pace off the line of the one before, either way.
    const uint64_t own = m_line.spread >= p / 16 ? p : std::min(m_line.spread, p);
    return own + n * p / 1024 + MDF4_LogTime::kAhead;
}

bool MDF4_LogJudge::closeStep(uint32_t d) const
{
    // Behind as far as the jitter, as entries lie behind the latest one; ahead, where the line tells, no further than
    // the log's own steps go: a burst's steps of a slow log lie on its wide line.
    return m_line.step(1, d).onLine && !unevenStep(d);
}

bool MDF4_LogJudge::unevenStep(uint32_t d) const
{
    const uint64_t width = closeWidth(1);
    return width <= kCloseWidth && MDF4_LogTime::Line::offset(d, pace()) > int64_t(width);
}

inline bool MDF4_LogJudge::closeTo(uint64_t n, uint32_t d) const
{
    const uint64_t width = closeWidth(n);
    if (width > kCloseWidth) // a slow log's line, followed far: met by chance too often
        return false;
    return distance(MDF4_LogTime::Line::offset(d, n * closePace())) <= width;
}

bool MDF4_LogJudge::onLineAhead(uint64_t n, uint32_t d) const
{
    return m_line.follows(n, d) && MDF4_LogTime::Line::offset(d, n * pace()) <= int64_t(m_line.ahead(n));
}

bool MDF4_LogJudge::closeWhereTold(uint64_t n, uint32_t d) const
{
    return closeWidth(n) > kCloseWidth || closeTo(n, d);
}

bool MDF4_LogJudge::flippedBy(uint64_t n, uint32_t d) const
{
    const uint64_t width = closeWidth(n);
    return width <= kCloseWidth && flippedWithin(n, d, width);
}

bool MDF4_LogJudge::flippedWithin(uint64_t n, uint32_t d, uint64_t width) const
{
    // closeTo for each flip of bit 28 to 31 either way at once: the width is far below 2^28, so the entry lies
    // within it of the line moved by m * 2^28 exactly when its offset plus the width has m as its top four bits and
    // at most twice the width below them. m: 1, 2, 4, 8 and -1, -2, -4 modulo 16 (15, 14, 12).
    constexpr uint32_t kFlips = 1u << 1 | 1u << 2 | 1u << 4 | 1u << 8 | 1u << 12 | 1u << 14 | 1u << 15;
    const uint32_t y = d - uint32_t(n * closePace()) + uint32_t(width);
    return (y & 0x0FFFFFFFu) <= 2 * width && (kFlips >> (y >> 28) & 1u) != 0;
}

int64_t MDF4_LogJudge::flippedRun(int64_t q, uint32_t r) const
{
    if (q < int64_t(kSegment) || !flippedBy(1, r - raw(q - 1)))
        return kNone;
    int64_t from = q - 1;
    while (from > q - int64_t(kSegment) && m_line.step(1, raw(from) - raw(from - 1)).onLine)
        --from;
    return from == q - int64_t(kSegment) ? from : kNone;
}

bool MDF4_LogJudge::standsStill(int64_t k) const
{
    for (int64_t i = std::max<int64_t>(0, m_next - kCapacity); i < k; ++i) {
        if (raw(i) != raw(k))
            return false;
    }
    return true;
}

void MDF4_LogJudge::noteOwnStep(int64_t pos, uint32_t r, uint64_t source)
{
    // (A log of ever new identifiers, damaged or strange, holds no more than so many: their steps tell nothing.)
    if (m_messages.size() >= kMaxMessages && m_messages.find(source) == m_messages.end())
        m_messages.clear();
    OwnStep& m = m_messages[source];
    const uint32_t step = r - m.raw;
    // (Within a 64th of the step: a message's cycle jitters by far less; random damage meets it seldom.)
    const auto near = [](uint32_t a, uint32_t b) { return uint32_t(a - b + b / 64) <= 2 * (b / 64); };
    const bool told = m.own != 0;
    const bool kept = told && near(step, m.own);
    // (A message that skips cycles comes back on its cycle: a whole number of its steps on, within a 64th of that
    // span as a step is within a 64th of its own.)
    const uint32_t cycles = told ? (step + m.own / 2) / m.own : 0;
    const bool onCycle = told && step < 0x80000000u && cycles != 0 && near(step, cycles * m.own);
    bool flipped = false;
    for (int b = 24; b < 32 && told && !kept && !flipped; ++b)
        flipped = near(step + (1u << b), m.own) || near(step - (1u << b), m.own);
    // A message's own step: two steps in a row alike (a damaged one leaves it as it was).
    if (m.seen >= 2 && step != 0 && step < 0x80000000u && near(step, m.step))
        m.own = step;
    if (m.seen >= 1)
        m.step = step;
    m.raw = r;
    m.seen = std::min<uint32_t>(m.seen + 1, 2);
    const size_t i = size_t(pos) & (kCapacity - 1);
    const size_t before = size_t(pos - 1) & (kCapacity - 1);
    m_ownSteps[i] = (pos > 0 ? m_ownSteps[before] : 0) + kept;
    m_stepBroken[i] = told && !kept ? pos : pos > 0 ? m_stepBroken[before] : kBase;
    m_cycleBroken[i] = told && !onCycle ? pos : pos > 0 ? m_cycleBroken[before] : kBase;
    m_flippedStep[i] = flipped;
    m_sameBefore[i] = m.seen >= 2 ? m.pos : kNone;
    m.pos = pos;
}

bool MDF4_LogJudge::ownStepFrom(int64_t k, int64_t q) const
{
    const size_t i = size_t(q) & (kCapacity - 1);
    const int64_t before = m_sameBefore[i];
    return before != kNone && before <= k && before > m_next - kCapacity && keptOwnStep(q);
}

bool MDF4_LogJudge::cycleGoesOn(int64_t k, int64_t q) const
{
    return ownStepFrom(k, q) && m_cycleBroken[size_t(k) & (kCapacity - 1)] < m_sameBefore[size_t(q) & (kCapacity - 1)];
}

bool MDF4_LogJudge::keptOwnStep(int64_t pos) const
{
    return m_ownSteps[size_t(pos) & (kCapacity - 1)] != (pos > 0 ? m_ownSteps[size_t(pos - 1) & (kCapacity - 1)] : 0);
}

bool MDF4_LogJudge::ownSteps(int64_t from, int64_t k, int64_t q) const
{
    if (from <= m_next - kCapacity || m_flippedStep[size_t(q) & (kCapacity - 1)])
        return false;
    const int64_t first = std::max(from, m_stepBroken[size_t(k) & (kCapacity - 1)] + 1);
    const uint32_t kept = m_ownSteps[size_t(k) & (kCapacity - 1)]
                          - (first > 0 ? m_ownSteps[size_t(first - 1) & (kCapacity - 1)] : 0);
    return first <= k && kept >= kOwnSteps;
}

bool MDF4_LogJudge::inRow(int64_t from, int64_t to) const
{
    for (int64_t i = from + 1; i <= to; ++i) {
        if (!m_line.step(1, raw(i) - raw(i - 1)).onLine)
            return false;
    }
    return true;
}

bool MDF4_LogJudge::flippedOff(const Anchor& a, int64_t pos, uint32_t r) const
{
    return a.kept && a.length >= kSegment && flippedBy(uint64_t(pos - a.pos[0]), r - a.raw[0]);
}

bool MDF4_LogJudge::jumpedAfter(int64_t k, int64_t q, uint32_t d, uint32_t r) const
{
    // Further from the line than its entries lie behind the latest (and its steps stray): only the drift over so
    // many entries keeps it on the line.
    const uint64_t p = pace();
    const int64_t off = MDF4_LogTime::Line::offset(d, uint64_t(q - k) * p);
    if (distance(off) <= MDF4_LogTime::kMaxJitter + std::min(m_line.spread, p)
        || k + 1 < m_next - kCapacity)
        return false;
    const int64_t next = MDF4_LogTime::Line::offset(r - raw(k + 1), uint64_t(q - k - 1) * p);
    return distance(next) <= kCloseWidth;
}

bool MDF4_LogJudge::flippedBit(uint64_t n, uint32_t d) const
{
    // Off the line by one of the high bits of the counter, as far as the line tells.
    const uint64_t tol = m_line.tolerance(n);
    const uint32_t off = d - uint32_t(n * pace());
    for (int b = 28; b < 32; ++b) {
        for (const uint32_t flip : {off - (1u << b), off + (1u << b)}) {
            if (uint32_t(flip + tol) <= 2 * tol)
                return true;
        }
    }
    return false;
}

bool MDF4_LogJudge::flippedAcross(uint64_t n, uint32_t d) const
{
    // (A line so wide that it reaches half of 2^28 meets a flipped bit anywhere: flippedBit says so as well.)
    const uint64_t width = std::min(closeWidth(1), m_line.tolerance(1));
    return n == 1 && width < (uint64_t(1) << 27) ? flippedWithin(1, d, width) : flippedBit(n, d);
}

int64_t MDF4_LogJudge::passedLine(const Anchor& a, int first) const
{
    // The entries passed over (from a.pos[first] on, the first two and the last two) are one line: its length.
    if (a.count != first + Anchor::kPassed)
        return 1;
    const auto on = [&](int i, int j) {
        return m_line.step(uint64_t(a.pos[size_t(j)] - a.pos[size_t(i)]), a.raw[size_t(j)] - a.raw[size_t(i)]).onLine;
    };
    const int i = first;
    if (a.pos[size_t(i) + 1] != a.pos[size_t(i)] + 1 || a.pos[size_t(i) + 3] != a.pos[size_t(i) + 2] + 1
        || !on(i, i + 1) || !on(i + 1, i + 2) || !on(i + 2, i + 3))
        return std::max<int64_t>(a.run, 1);
    return a.pos[size_t(i) + 3] - a.pos[size_t(i)] + 1;
}

void MDF4_LogJudge::see(Node& k, int64_t at, int64_t pos, uint32_t r)
{
    const auto look = [&](Anchor& a, bool main) {
        // (Entries that a reading passed over before it began tell only when it jumps onto their line: damage at the
        // log's start can recur on the same lines later, a flipped bit again.)
        if (!a.set || a.paid || !a.kept)
            return;
        // One entry on the line of the log it left, as closely as the log's own entries lie on it: a damaged value
        // meets that by chance far less often than a reading takes damage for the log.
        if (main && a.log && a.length >= kSegment && closeTo(uint64_t(pos - a.pos[0]), r - a.raw[0])) {
            a.paid = true;
            k.cost += kReturn;
            return;
        }
        const uint8_t need = seesLine(a, at, k.raw, pos, r);
        if (need == 0)
            return;
        // In a row on one line: the points of an anchor may lie on several (damage passed over); a step no further
        // ahead than the log's own, where that tells (a plausible line of damage steps on faster).
        const bool row = a.seenAt == pos - 1 && closeStep(r - a.seenRaw);
        a.seen = row ? uint8_t(a.seen + 1) : uint8_t(1);
        a.seenAt = pos;
        a.seenRaw = r;
        if (a.seen >= need) {
            a.paid = true;
            k.cost += kReturn;
        }
    };
    look(k.main, true);
    look(k.last, false);
    look(k.recent, false);
}

bool MDF4_LogJudge::stepOn(int64_t id, int64_t q, uint32_t r, Candidate& c)
{
    Node& n = node(id);
    const int64_t k = posOf(id);
    c.now = r;
    if (k == kBase && !m_known) {
        // The log's first kept entry; after a run longer than any burst on one line, a return: that run was the log.
        c.cost = n.cost + (m_startLine ? kReturn : 0);
        return false;
    }
    const uint32_t d = r - uint32_t(n.now);
    const MDF4_LogTime::Step s = m_line.step(uint64_t(q - k), d);
    c.now = n.now + s.advance;
    c.kind = s.onLine ? Kind::OnLine : Kind::Jump;
    // The same jump again, a few entries after the last of kStrides such jumps: the log steps at a pace of its own
    // (a clock running fast), wherever that takes it.
    const int64_t offStride = int64_t(int32_t(d - uint32_t(n.stride)));
    c.sameStride = !s.onLine && n.stride != 0 && q == k + 1 && n.segment <= kStrideSegment
                   && distance(offStride) <= n.stride / kStrideShare;
    if (c.sameStride && n.strides >= kStrides) {
        c.kind = Kind::Stride;
        c.now = n.now + d;
    }
    c.cost = n.cost;
    // Behind the entry a jump took further than the log goes ahead: that entry lay ahead of the line it jumped to,
    // a damaged value that met it by chance (kept, it would put its group's next records out of order). As much as
    // a jump from a stray.
    if (c.kind == Kind::OnLine && n.kind == Kind::Jump && n.segment == 1 && behindAhead(uint64_t(q - k), d))
        c.cost += kJump + kShortLine;
    // So far behind the last entry kept since a jump off a line: the log is behind the line the reading took up,
    // which was damage (a detour, paid once). Not where the reading kept kSegment entries on its line since that jump
    // and the entry lies no further behind the one the jump kept than kAhead: it is one of a path of the logger that
    // writes its entries late (a silence of the whole log before it was real).
    const bool late = n.segment >= kSegment && -int64_t(int32_t(r - n.landRaw)) <= int64_t(MDF4_LogTime::kAhead);
    c.behind = c.kind == Kind::OnLine && n.main.kept && !n.main.paid && behindAhead(uint64_t(q - k), d) && !late;
    if (c.behind)
        c.cost += kReturn;
    // One step on from the entry before, ahead of the line further than the log's own steps go (where that tells):
    // a step of a line of damage that goes on in uneven steps (a plausible line), which a log that steps so evenly
    // does not take.
    if (c.kind == Kind::OnLine && q == k + 1 && unevenStep(d))
        c.cost += kUneven;
    // On the line only by its drift over the entries passed over, but on the line of the first of them: the log
    // jumped there (a silence or a restart just before a burst), which a jump pays for.
    if (c.kind == Kind::OnLine && q > k + 1 && jumpedAfter(k, q, d, r))
        c.cost += kJump;
    if (c.kind != Kind::Jump)
        return false; // on its line, or one of its own pace, wherever that goes
    see(n, k, q, r); // off its own line: the entry may lie on a line it left
    c.cost = n.cost;
    return true;
}

bool MDF4_LogJudge::restartAt(const Node& n, int64_t k, int64_t q, uint32_t d) const
{
    // A step back: a restart, when it leaves the log's first line after kSegment entries, or the plain start or a line
    // to near the counter's start where their messages step by their own steps; else damage at the start.
    // Not where the step is one flipped high bit of the counter (flippedAcross). A step back to near the counter's
    // start (as far on as the jitter and a pace) is a restart after a shorter start too, of three entries or more,
    // where the reading kept every entry from the log's first one by forward steps and restarts: the logger's clock
    // starts there, and a start of damage seldom goes so plainly.
    if (d < 0x80000000u || m_known || m_startIndex != 0)
        return false;
    const uint64_t span = uint64_t(q - k);
    const bool flipped = flippedAcross(span, d);
    const bool nearStart = nearCounterStart(uint32_t(n.now) + d) && k >= 2
                           && (q == k + 1 ? n.startFrom != kNoTail : int64_t(n.segment) == k + 1);
    // (Where the entry's message has a step of its own, that tells a flipped bit as closely as the message steps:
    // ownLine.)
    const bool own = (n.startFrom != kNoTail || nearCounterStart(uint32_t(n.now) + d)) && ownLine(n, k, q, d);
    const bool told = keptOwnStep(q) || m_stepBroken[size_t(q) & (kCapacity - 1)] == q;
    return (own && told)
           || (!flipped && ((n.lineStart == 0 && n.segment >= kSegment) || own || nearStart));
}

int64_t MDF4_LogJudge::jumpPrice(const Node& n, int64_t k, int64_t q, uint32_t d, bool sameStride) const
{
    // (The same jump as the one before is no stray: the clock may be running fast; nor a step back to the counter's
    // start from a line of its own pace: the clock restarting where a slower message went on alone.)
    const bool restarts = d >= 0x80000000u && uint32_t(n.now) + d <= MDF4_LogTime::kMaxJitter && ownPace(n);
    int64_t j = n.segment < kSegment && !sameStride && !restarts ? kJump + kShortLine : kJump;
    // A step on to the very next entry no further ahead than the jitter: the log going on at another rate (a slower
    // message where the faster ones stopped, the next frames of a task cycle). It costs less than an entry left out,
    // so that a log whose rate changes keeps its entries; a damaged value a little ahead pays where the entries after
    // it lie behind it.
    if (shortStep(k, q, d))
        j = std::min(j, kFirstJump);
    // A step forward to an entry that steps by its message's own step from that message's entry before (no later than
    // the entry the reading kept last): the message going on at its cycle, as damage does not.
    if (d < 0x80000000u && ownStepFrom(k, q))
        j = std::min(j, kFirstJump);
    if (!m_known) {
        const uint64_t index = m_startIndex + uint64_t(k);
        if (startStep(n, k, q, d))
            j = kFirstJump;
        else if (d >= 0x80000000u) {
            // (A restart right after the plain start costs a jump: the stretch before it is no stray.)
            const bool plain = n.startFrom != kNoTail && q == k + 1;
            const bool restart = (plain || index < uint64_t(kMaxBurst)) && restartAt(n, k, q, d);
            if (!restart && index < uint64_t(kMaxBurst))
                j = kStartBack;
            else if (restart && plain)
                j = kJump;
        }
    }
    return j;
}

void MDF4_LogJudge::stepOff(int64_t id, int64_t q, uint32_t r, int64_t earlier, int64_t flipFrom, int64_t price,
                            Candidate& c) const
{
    const Node& n = node(id);
    const int64_t k = posOf(id);
    const uint32_t d = r - uint32_t(n.now);
    // Going on from a restart of the clock since it left the line it left first: every entry from the restart on
    // kept in a row by short forward steps, this one too. The log goes on from the restart, so the restart counts
    // (below) before entries confirm it, and this entry lies on that first line only as closely as the log's own
    // entries lie on a line: a clock restarted near the counter's start meets, within the jitter, the line of a log
    // that stood there a minute before by chance.
    const bool fromRestart = onFromRestart(n, k) && shortStep(k, q, d);
    c.onMain = n.main.set && onAnchor(n.main, q, r, fromRestart);
    // (Onto the lines it left since the first one only as closely as the log's own entries lie on a line, where that
    // tells: those are short, strays or the log's start, and within the jitter of one a damaged value or the log's
    // next entries meet it by chance.)
    c.onLast = !c.onMain && n.last.set && onAnchor(n.last, q, r, true);
    c.onRecent = !c.onMain && !c.onLast && n.recent.set && onAnchor(n.recent, q, r, true);
    // Onto the line of the entries it passed over last, on its own line: it left those out and comes back to them.
    // (As closely as the log's own entries lie on a line, where that tells, and not behind a point further than the
    // log goes ahead: see onPassedLine.)
    const bool onPassed = n.passed.count > 0 && onPassedLine(n.passed, q, r);
    int64_t j = price;
    // Round the counter from the line it left first: further ahead of it than a jump can go. (Not from a line longer
    // than any burst: the log, after a silence as real as this one; nor by a step back to within the jitter of the
    // counter's start, where the log's time reads a restart, from a line of kSegment entries, of its own pace, whose
    // messages step by their own steps or that went on from a restart since it left its first line, or right after the
    // log's plain start where that restarts the clock: the clock restarts wherever the log's time was. Unless the
    // reading took up that line by one flipped high bit off the line it took it up from (past strays): a burst of that
    // bit, across which the log wrapped; not off the line it left first where a line of its own lay between, across
    // whose jumps the log's time is not that line's and a wide line meets the flipped bit by chance. After a restart
    // of the clock since (once entries confirm it, or while the log goes on from it), only by a jump that undoes it:
    // one longer than the clock stepped back there, landing ahead of the line before the restart no further than a
    // silence goes. A burst near the counter's start read as a restart is left by such a jump; the log after a real
    // restart goes on past where the clock stood before it in steps of its own, or jumps elsewhere.) A step forward
    // across the counter's end to within the jitter of its start, right after the entry before, restarts the clock
    // too (where the counter stood past half a wrap) and counts as a restart for the steps after it; here it waives
    // the charge only from a line kept at the log's own pace (the log after a silence): the log crossing the
    // counter's end after a burst on a line of a pace of its own meets the counter's start so as well. Nor from a line
    // whose messages step by their own steps, but for one taken up by a flipped high bit: slow messages going on
    // where the fast ones stopped jump at the log's pace at every step, and two silences take them round the
    // counter as surely as damage does. A short step goes round nowhere, nor does a step by the entry's message's
    // own step from its entry before: the log goes on from where the reading is.
    // (Not from the base where the log's time was not known: its timestamp stands for no line.)
    const auto ontoFlip = [&] {
        return n.main.kept && (m_known || n.leftPos != kBase)
               && flippedAcross(uint64_t(n.lineStart - n.leftPos), n.landRaw - n.leftRaw);
    };
    const bool across = q == k + 1 && d < 0x80000000u && r < uint32_t(n.now);
    const bool own = ownLine(n, k, q, d);
    const bool toStart = (d >= 0x80000000u || across) && r <= MDF4_LogTime::kMaxJitter;
    const bool restarts = toStart && !ontoFlip()
                         && (n.segment >= kSegment || ownPace(n) || own
                             || (n.main.restartBack != 0 && n.lineStart == n.main.restartPos)
                             || (q == k + 1 && n.startFrom != kNoTail && restartAt(n, k, q, d)));
    const bool restart = restarts && (!across || m_line.follows(uint64_t(k - n.lineStart), n.raw - n.landRaw));
    // A step back from the log's plain start whose messages step by their own steps: that start is the log, and the
    // step a silence of more than half a wrap or a restart, which goes round the counter and lands where it may.
    const bool fromOwnStart = q == k + 1 && n.startFrom != kNoTail && !m_known && m_startIndex == 0
                              && d >= 0x80000000u && own;
    const uint64_t back = fromRestart ? n.main.restartStep : n.main.restartBack;
    // (A line whose first entry stepped off its message's own step by one flipped bit is a burst of that bit: its
    // entries keep the message's steps as the log's do.)
    const bool flippedStart = n.lineStart > m_next - kCapacity && m_flippedStep[size_t(n.lineStart) & (kCapacity - 1)];
    // A restart since (a step back to near the counter's start, taken for one or not yet), after which the messages
    // stepped by their own steps: the log, which no jump undoes.
    const int64_t startBack = n.main.startBackPos;
    const bool ownRestart = startBack != kNone && startBack <= k && ownSteps(startBack, k, q);
    const bool round = n.main.kept && n.segment <= uint32_t(kMaxBurst) && !restart && !fromOwnStart && !ownRestart
                       && !(own && !ontoFlip() && !flippedStart)
                       && (back == 0
                           || (c.now - n.now > back
                               && MDF4_LogTime::Line::offset(r - n.main.raw[0], uint64_t(q - n.main.pos[0]) * pace())
                                      >= 0))
                       && c.now - n.main.time >= uint64_t(q - n.main.pos[0]) * m_line.pace + MDF4_LogTime::kWrap
                       && !shortStep(k, q, d) && !ownStepFrom(k, q);
    // Onto the line of an entry since the reading left the log's line (one it passed over, or kept and left), or,
    // from the log's line, of a recent entry it passes over with this jump; not the line it leaves.
    const bool onEarlier = !c.onMain && !c.onLast && !c.onRecent && earlier != kNone && !fromOwnStart
                           && (!n.confirmed || (n.main.set ? earlier >= n.main.pos[0]
                                                           : earlier > k && earlier >= q - kRunLook))
                           && earlier != k
                           && !m_line.follows(uint64_t(q - k), d);
    // Onto the line of the entry it kept last before it left the line it left first, but for one flipped bit: that
    // line or this one is damaged, and the reading kept it (a return of its own, on top of any other, paid or not).
    // Not by the same step as the jump before: a clock running fast may step by a power of two.
    if (!c.sameStride && n.main.set && flippedOff(n.main, q, r))
        j += kReturn;
    // Since it left the log's line, from a line of kSegment entries or more onto that line but for one flipped bit
    // as closely: a burst of that bit, whose entries the reading would keep and the good ones between them leave out.
    else if (!c.sameStride && n.main.set && n.confirmed && n.segment >= kSegment && flippedBy(uint64_t(q - k), d))
        j += kReturn;
    // Onto the line of the run it passes over just before, but for one flipped bit: the run is the log's and this
    // entry damaged. (Not where the first entry it passes over lies a flipped bit off its own line: a burst of one
    // flipped bit that hides a jump of the log, whose last entries the run may be; nor where the run goes back to
    // that entry: a burst of one flipped bit from the first entry after a jump of the log on, which the log after
    // the jump but for the bit looks as it does; nor where that entry is no longer held: the reading passed over
    // more than two returns cost.)
    if (flipFrom != kNone && k < flipFrom && k + 1 >= m_next - kCapacity && !flippedBit(1, raw(k + 1) - n.raw)
        && !inRow(k + 1, flipFrom))
        j += kReturn;
    // A forward step of the log's plain start comes back from nothing: every entry before it was kept in order. But
    // for one onto the line it left first, after a restart near the counter's start: that line is the log's, the
    // restart a burst of damage that lay there.
    const bool plain = startStep(n, k, q, d);
    const bool toMain = (c.onMain || round) && !n.main.paid;
    const bool toOther = ((c.onLast && !n.last.paid) || (c.onRecent && !n.recent.paid) || onPassed || onEarlier)
                         && !(!n.confirmed && cycleGoesOn(k, q));
    if ((toMain && !(plain && n.startFrom == m_firstRaw)) || (toOther && !plain))
        j += kReturn;
    // A plain start that stood still, kSegment entries or more at one timestamp (as memory erased to zeros or ones,
    // or a value repeated, reads; no logger's clock stands so, though the CPU timestamps of several interfaces come at
    // one time), is no start: a jump off it comes back from damage.
    const bool still = n.startFrom != kNoTail && n.now == n.startFrom && k + 1 >= int64_t(kSegment)
                       && n.segment == uint32_t(k + 1) && standsStill(k);
    if (still)
        j += kReturn;
    c.cost += j;
    c.price = price;
    c.returns = j != price;
    c.restart = restarts && !still && !flippedBy(uint64_t(q - k), d); // (one flipped high bit: as likely a burst)
    c.ownStart = fromOwnStart && !c.restart;
}

void MDF4_LogJudge::settleTail(const Node& n, int64_t k, int64_t q, Candidate& c) const
{
    const bool step = q == k + 1 && !c.behind && !c.returns && c.now - n.now < 0x80000000u;
    int64_t saving = n.tail.saving;
    int64_t last = n.tail.last;
    uint64_t from = n.tail.from;
    const bool jump = c.kind == Kind::Jump || c.kind == Kind::Stride;
    const uint32_t run = jump ? 0 : n.tail.run + 1;
    if (!step || (from != kNoTail && c.now - from >= 0x80000000u)) {
        // The tail ends: this step pays in full, and where it is a forward jump the next one goes on with another.
        c.cost += saving;
        saving = last = 0;
        from = step && jump ? n.now : kNoTail;
    } else if (jump && (from != kNoTail || n.kind != Kind::Jump)) {
        // (A tail begins with a jump from a line: one from a value reached by a jump is a stray's, as dense damage
        // makes them by the hundred.)
        if (from == kNoTail)
            from = n.now;
        last = c.kind == Kind::Jump ? std::max<int64_t>(c.price - kFirstJump, 0) : 0;
        c.cost -= last;
        saving += last;
    } else if (from != kNoTail && run >= kTailRun) {
        // Entries go on from its last jump: the log is there, and that jump costs what it cost so far; the ones before
        // it are paid in full (a line of damage that steps evenly by chance may lead there too).
        c.cost += saving - last;
        saving = last = 0;
        from = kNoTail;
    }
    c.tail = Tail{saving, last, from, run};
}

void MDF4_LogJudge::process(int64_t q)
{
    const uint32_t r = raw(q);
    const int64_t earlier = earlierOnLine(q, r);
    const int64_t flipFrom = flippedRun(q, r);
    // The cheapest reading that keeps the entry: from the reading followed that costs least with the step to it.
    Choice ch;
    ch.q = q;
    ch.r = r;
    ch.earlier = earlier;
    ch.flipFrom = flipFrom;
    ch.best.cost = INT64_MAX;
    ch.direct.cost = INT64_MAX;
    lookAtAll(ch);
    rankChanged();
    Candidate& best = ch.best;
    const int64_t from = ch.from;
    Candidate& direct = ch.direct;
    int64_t& directFrom = ch.directFrom;
    const Candidate& begin = ch.begin;
    const bool hasBegin = ch.hasBegin;
    m_run = q > 0 && m_line.step(1, r - raw(q - 1)).onLine ? m_run + 1 : 1;
    m_startLine = m_startLine || m_run >= kConfirmed;
    keepAfter(q, from, best);
    follow(q);
    // A step back from the log's first line taken as a restart: that line may as well have been damage, and the
    // reading that begins here, leaving it out, is followed too until the entries after tell.
    if (best.kind == Kind::Jump && !m_known && from != kBase && node(from).lineStart == 0
        && node(from).segment >= kSegment && uint32_t(r - uint32_t(node(from).now)) >= 0x80000000u && hasBegin
        && begin.cost < best.cost + kPrune) {
        directFrom = kBase;
        direct = begin;
    }
    m_lastOther = kNone;
    if (directFrom != kNone && directFrom != from && !keepsDirect(from, best) && direct.cost < best.cost + kPrune) {
        keepAfter(q + kOther, directFrom, direct);
        follow(q + kOther);
        m_lastOther = q + kOther;
    }
    indexLine(q, r);
    prune();
    advanceRoot();
}

void MDF4_LogJudge::LineIndex::clear()
{
    if (m_size != 0) { // (a judge begins at every entry off the log's line)
        for (std::vector<Point>& b : m_bands)
            b.clear();
    }
    m_size = 0;
    m_oldest = INT64_MAX;
}

void MDF4_LogJudge::LineIndex::add(const Point& p)
{
    m_bands[p.line >> kShift].push_back(p);
    ++m_size;
    m_oldest = std::min(m_oldest, p.pos);
}

template <class Live, class F>
void MDF4_LogJudge::LineIndex::near(uint32_t line, uint64_t behind, uint64_t ahead, Live live, F f)
{
    if (m_size == 0)
        return;
    const uint64_t span = behind + ahead;
    const bool all = span >= 0x7FFFFFFFu;
    const uint32_t from = all ? line : line - uint32_t(ahead);
    const size_t bands = all ? kBands : std::min(kBands, size_t(((from & ((1u << kShift) - 1)) + span) >> kShift) + 1);
    for (size_t b = 0; b < bands; ++b) {
        std::vector<Point>& band = m_bands[((from >> kShift) + b) & (kBands - 1)];
        for (size_t i = 0; i < band.size();) {
            const Point p = band[i];
            if (!all && uint32_t(p.line - from) > span) {
                ++i;
                continue;
            }
            if (!live(p)) { // (the order of a band's points does not matter)
                band[i] = band.back();
                band.pop_back();
                --m_size;
                continue;
            }
            ++i;
            f(p, int64_t(int32_t(line - p.line)));
        }
    }
}

bool MDF4_LogJudge::followed(int64_t id)
{
    return id != kNone && slot(id).id == id && node(id).alive;
}

void MDF4_LogJudge::lookAt(int64_t k, Choice& ch)
{
    Slot& s = slot(k);
    if (s.looked == ch.q)
        return;
    s.looked = ch.q;
    consider(k, ch);
}

void MDF4_LogJudge::consider(int64_t k, Choice& ch)
{
    const int64_t q = ch.q;
    const uint32_t r = ch.r;
    const int64_t before = node(k).cost;
    Candidate c;
    const bool off = stepOn(k, q, r, c);
    if (node(k).cost != before)
        m_changed.emplace_back(k, before);
    const Node& n = node(k);
    if (off) {
        // The price of a jump off its own line is worked out only where it could make the cheapest reading or the
        // direct one: a jump costs at least jumpPrice on top of the reading's cost (a tail's jump as little as
        // kFirstJump for now), and the cheapest reading no more than any one priced.
        const bool plain = !n.main.set && n.confirmed; // a direct reading
        const int64_t price = jumpPrice(n, posOf(k), q, r - uint32_t(n.now), c.sameStride);
        const int64_t least = posOf(k) + 1 == q ? std::min(price, kFirstJump) : price;
        if (!plain && c.cost + least > ch.best.cost)
            return;
        stepOff(k, q, r, ch.earlier, ch.flipFrom, price, c);
    }
    settleTail(n, posOf(k), q, c);
    // Of readings that cost alike, the one that began last is taken (as though they looked in that order).
    const auto better = [&](const Candidate& than, int64_t thanFrom) {
        return c.cost < than.cost || (c.cost == than.cost && rankOf(k) > rankOf(thanFrom));
    };
    if (better(ch.best, ch.from)) {
        ch.best = c;
        ch.from = k;
    }
    if (k == kBase && !m_known) {
        ch.begin = c;
        ch.hasBegin = true;
    }
    if (keepsDirect(k, c) && (ch.directFrom == kNone || better(ch.direct, ch.directFrom))) {
        ch.direct = c;
        ch.directFrom = k;
    }
}

void MDF4_LogJudge::lookAtAll(Choice& ch)
{
    // A reading's look at an entry changes the reading only through see (where the entry lies on a line it left),
    // and makes a candidate no cheaper than the reading (on its line), than the reading and jumpPrice (a jump), or,
    // right after its last entry, than the reading and kFirstJump; a direct candidate only from a plain reading or
    // on the line of a direct one. So these look, and no other reading could change anything:
    // - the one that cost least after the last entry (first, so that the others are held against it), the plain
    //   readings and the one before the log's first entry, and those whose last entry is the one before;
    // - those with a point of a line they left near the entry's line (see), and the direct ones on whose line it is;
    // - by cost, as long as they may cost no more than the cheapest found: those on whose line it is, or whose jump
    //   over the entries they left out may.
    const int64_t q = ch.q;
    const uint32_t r = ch.r;
    const bool hint = followed(m_cheapest);
    if (hint)
        lookAt(m_cheapest, ch);
    if (!searchIndexed()) {
        for (const int64_t k : m_alive) {
            if (!hint || k != m_cheapest)
                consider(k, ch);
        }
        return;
    }
    for (const int64_t k : m_always)
        lookAt(k, ch);
    if (followed(q - 1))
        lookAt(q - 1, ch);
    if (followed(m_lastOther))
        lookAt(m_lastOther, ch);
    const uint32_t line = lineOf(q, r);
    const auto live = [this](const LineIndex::Point& p) { return current(p); };
    const int64_t oldest = m_anchorPoints.oldest();
    const auto [behind, ahead] = meetWidth(oldest < q ? uint64_t(q - oldest) : 0);
    m_anchorPoints.near(line, behind, ahead, live, [&](const LineIndex::Point& p, int64_t off) {
        if (mayMeet(uint64_t(q - p.pos), off))
            lookAt(p.id, ch);
    });
    // (Readings go no further back than the root.)
    const uint64_t held = uint64_t(q - posOf(m_root));
    const auto onItsLine = [&](const LineIndex::Point& p, int64_t off) {
        const uint64_t n = uint64_t(q - p.pos);
        if (m_line.step(n, uint32_t(off) + uint32_t(n * pace())).onLine)
            lookAt(p.id, ch);
    };
    m_directLines.near(line, m_line.tolerance(held), m_line.ahead(held), live, onItsLine);
    for (const Ranked& e : m_byCost) {
        if (e.cost > ch.best.cost)
            break;
        const Slot& s = slot(e.id);
        if (e.cost + s.least <= ch.best.cost || m_line.step(uint64_t(q - posOf(e.id)), r - uint32_t(s.now)).onLine)
            lookAt(e.id, ch);
    }
}

void MDF4_LogJudge::rankChanged()
{
    static_assert(std::is_trivially_copyable_v<Ranked>);
    for (const auto& [id, before] : m_changed) {
        // (A cost only grows: the reading moves towards the dearer ones.)
        const auto at = std::lower_bound(m_byCost.begin(), m_byCost.end(), Ranked{before, id});
        const Ranked e{node(id).cost, id};
        const auto to = std::upper_bound(at + 1, m_byCost.end(), e);
        std::memmove(&*at, &*(at + 1), size_t(to - at - 1) * sizeof(Ranked));
        *(to - 1) = e;
        // (It paid for a line it left: that line's points are no longer looked at.)
        ++slot(id).version;
        if (m_indexed)
            index(id);
    }
    m_changed.clear();
}

bool MDF4_LogJudge::searchIndexed()
{
    // (Built anew now and then: the points of readings gone stay where no search meets them, and the oldest point
    // of those left widens every search.)
    if (m_indexed && m_alive.size() < kFewReadings) {
        m_indexed = false;
        m_directLines.clear();
        m_anchorPoints.clear();
    } else if (m_alive.size() > kManyReadings || m_indexed) {
        if (!m_indexed || m_directLines.size() + m_anchorPoints.size() > m_indexLimit
            || m_processed - m_indexedAt >= kCapacity)
            reindex();
    }
    return m_indexed;
}

bool MDF4_LogJudge::current(const LineIndex::Point& p)
{
    const Slot& s = slot(p.id);
    return s.id == p.id && s.version == p.version;
}

bool MDF4_LogJudge::mayMeet(uint64_t n, int64_t off) const
{
    // onLineAhead asks that the line be narrow enough to follow, and the entry within its tolerance behind it and
    // no further ahead than the log goes ahead; closeTo that it lie within closeWidth at the run's pace, which over
    // n entries drifts from the line's pace.
    const uint64_t tol = m_line.tolerance(n);
    if (tol <= MDF4_LogTime::kWrap / 64 && off >= -int64_t(tol) && off <= int64_t(std::min(tol, m_line.ahead(n))))
        return true;
    const uint64_t dist = distance(off);
    const uint64_t width = closeWidth(n);
    const uint64_t p = pace();
    const uint64_t c = closePace();
    return width <= kCloseWidth && dist <= width + n * (c > p ? c - p : p - c);
}

std::pair<uint64_t, uint64_t> MDF4_LogJudge::meetWidth(uint64_t n) const
{
    // The tolerance and how far ahead the log goes grow with the entries between; closeTo holds only where
    // n * pace / 1024 is at most kCloseWidth.
    const uint64_t tol = std::min(MDF4_LogTime::kWrap / 64, m_line.tolerance(n));
    const uint64_t ahead = std::min(tol, m_line.ahead(n));
    const uint64_t p = pace();
    const uint64_t c = closePace();
    if (closeWidth(0) > kCloseWidth)
        return {tol, ahead};
    const uint64_t closeEntries = p == 0 ? n : std::min(n, (kCloseWidth + 1) * 1024 / p + 1);
    const uint64_t close = kCloseWidth + closeEntries * (c > p ? c - p : p - c);
    return {std::max(tol, close), std::max(ahead, close)};
}

void MDF4_LogJudge::follow(int64_t id)
{
    const Node& n = node(id);
    Slot& s = slot(id);
    s.id = id;
    s.looked = kNone;
    s.now = n.now;
    s.least = leastPrice(n);
    s.firstChild = kNone;
    ++s.version;
    if (id != m_root)
        link(id);
    const Ranked e{n.cost, id};
    m_byCost.insert(std::upper_bound(m_byCost.begin(), m_byCost.end(), e), e);
    if ((!n.main.set && n.confirmed) || (id == kBase && !m_known))
        m_always.push_back(id);
    if (m_indexed)
        index(id);
}

void MDF4_LogJudge::link(int64_t id)
{
    Slot& c = slot(id);
    Slot& p = slot(node(id).pred);
    c.prevSibling = kNone;
    c.nextSibling = p.firstChild;
    if (p.firstChild != kNone)
        slot(p.firstChild).prevSibling = id;
    p.firstChild = id;
}

void MDF4_LogJudge::unlink(int64_t id)
{
    const Slot& c = slot(id);
    if (c.id != id)
        return; // (not in a list: a node whose slot the search no longer holds for it)
    if (c.prevSibling != kNone)
        slot(c.prevSibling).nextSibling = c.nextSibling;
    else
        slot(node(id).pred).firstChild = c.nextSibling;
    if (c.nextSibling != kNone)
        slot(c.nextSibling).prevSibling = c.prevSibling;
}

void MDF4_LogJudge::index(int64_t id)
{
    const Node& n = node(id);
    const int64_t k = posOf(id);
    const uint32_t version = slot(id).version;
    if (n.direct)
        m_directLines.add({lineOf(k, uint32_t(n.now)), version, k, id});
    // The points see looks at: an anchor's kept entry, and the entries it passed over two in a row on one line.
    for (const Anchor* a : {&n.main, &n.last, &n.recent}) {
        if (!a->set || !a->kept || a->paid)
            continue;
        for (int i = 0; i < a->count; ++i) {
            if (i == 0 || (a->inRow >> i & 1u) != 0)
                m_anchorPoints.add({lineOf(a->pos[size_t(i)], a->raw[size_t(i)]), version, a->pos[size_t(i)], id});
        }
    }
}

void MDF4_LogJudge::forget(int64_t id)
{
    const auto at = std::lower_bound(m_byCost.begin(), m_byCost.end(), Ranked{node(id).cost, id});
    if (at == m_byCost.end() || at->id != id)
        return; // not followed
    m_byCost.erase(at);
    ++slot(id).version;
    m_alive.erase(std::lower_bound(m_alive.begin(), m_alive.end(), id,
                                   [](int64_t a, int64_t b) { return rankOf(a) < rankOf(b); }));
    const auto always = std::find(m_always.begin(), m_always.end(), id);
    if (always != m_always.end())
        m_always.erase(always);
}

void MDF4_LogJudge::reindex()
{
    m_indexed = true;
    m_directLines.clear();
    m_anchorPoints.clear();
    for (const int64_t id : m_alive)
        index(id);
    m_indexLimit = 2 * (m_directLines.size() + m_anchorPoints.size()) + kCapacity;
    m_indexedAt = m_processed;
}

void MDF4_LogJudge::resetSearch()
{
    m_byCost.clear();
    m_always.clear();
    m_changed.clear();
    m_lastOther = kNone;
    m_indexed = false;
    m_directLines.clear();
    m_anchorPoints.clear();
    for (const int64_t id : m_alive)
        follow(id);
}

bool MDF4_LogJudge::keepsDirect(int64_t k, const Candidate& c) const
{
    const Node& n = node(k);
    const bool plain = !n.main.set && n.confirmed;
    return c.kind == Kind::Jump ? plain : c.kind == Kind::OnLine && (plain || n.direct);
}

void MDF4_LogJudge::keepAfter(int64_t id, int64_t fromId, const Candidate& best)
{
    const int64_t q = posOf(id);
    const int64_t from = posOf(fromId);
    const uint32_t r = raw(q);
    Node& p = node(fromId);
    ++p.children;
    Node& f = node(id);
    f = Node();
    f.removed = false;
    f.alive = true;
    f.cost = best.cost - kLeaveOut;
    f.pred = fromId;
    setJump(f, p, fromId);
    f.kind = best.kind;
    f.now = best.now;
    f.raw = r;
    const bool along = best.kind == Kind::OnLine || best.kind == Kind::Stride;
    f.segment = along ? p.segment + 1 : 1;
    // (A line passed over before the entries kept make theirs the log's starts their count again.)
    const bool anew = along && p.held < kConfirmed && q > from + int64_t(kSegment) && passesLine(from, q);
    f.held = along && !anew ? p.held + 1 : 1;
    f.confirmed = p.confirmed || f.held >= kConfirmed;
    // (The reading that begins with the entry beside a restart has left no line.)
    f.direct = keepsDirect(fromId, best) || (id >= kOther && best.kind == Kind::Begin);
    f.lineStart = along ? p.lineStart : q;
    f.landRaw = along ? p.landRaw : r;
    const bool fromLine = !along && p.segment >= kSegment;
    f.leftPos = fromLine ? from : p.leftPos;
    f.leftRaw = fromLine ? p.raw : p.leftRaw;
    f.tail = best.tail;
    if (best.kind == Kind::Begin)
        f.startFrom = q == 0 && m_startIndex == 0 && !m_known ? best.now : kNoTail;
    else if (p.startFrom != kNoTail && q == from + 1) {
        const uint32_t d = r - uint32_t(p.now);
        if (best.kind != Kind::Jump || d < 0x80000000u)
            f.startFrom = p.startFrom;
        else if (best.ownStart || (nearCounterStart(r) && restartAt(p, from, q, d)))
            f.startFrom = best.now; // (the clock starts there: a restart anywhere else ends the plain start)
    }
    if (along) {
        f.stride = p.stride;
        f.strides = p.strides + (best.kind == Kind::Stride);
    } else if (best.kind == Kind::Jump && best.now - p.now < kMaxStride) {
        f.stride = best.now - p.now;
        f.strides = best.sameStride ? p.strides + 1 : 1;
    }
    if (best.kind == Kind::Stride)
        f.segment = f.held = 1; // a step of the line's own pace starts its next stretch
    if (along && f.held < kConfirmed) {
        f.passed = p.passed;
        if (q > from + 1) { // the longer line of the two passed over
            Anchor passed;
            pass(passed, from + 1, q);
            passed.length = passedLine(passed, 0);
            if (passed.run > 0) {
                passed.tail = true;
                passed.tailPos = q - 1;
                passed.tailRaw = raw(q - 1);
            }
            if (f.passed.count == 0 || passed.length >= f.passed.length)
                f.passed = passed;
        }
    }
    if (best.kind == Kind::Begin && q > 0) {
        f.main.set = true; // the entries before it: the log may come back to them
        pass(f.main, 0, q);
    } else if (along) {
        if (f.held < kConfirmed) {
            f.main = p.main;
            f.main.paid = p.main.paid || best.behind;
            // (A restart counts once entries go on from it: a burst of random values may begin near the counter's
            // start.)
            if (f.main.restartStep > f.main.restartBack && f.lineStart == f.main.restartPos && f.segment >= kSeen)
                f.main.restartBack = f.main.restartStep;
            f.last = p.last;
            f.recent = p.recent;
        }
    } else if (best.kind == Kind::Jump) {
        // The line it leaves, at the last entry it kept on it.
        Anchor a;
        a.set = true;
        a.kept = true;
        a.count = 1;
        a.pos[0] = from;
        a.raw[0] = p.raw;
        a.time = p.now;
        const bool startBack = best.restart || (r - uint32_t(p.now) >= 0x80000000u && nearCounterStart(r));
        if (best.ownStart) {
            // The start it leaves is the log: the line to come back to, and no other, as from a line confirmed.
            a.log = true;
            a.length = p.segment;
            f.main = a;
            f.main.startBackPos = startBack ? q : kNone;
            f.last = f.recent = Anchor();
            f.confirmed = true;
        } else if (best.onLast) {
            f.main = p.main; // back on the line it left last
        } else if (best.onRecent) {
            f.main = p.main; // back on the line it left after the longer one
            f.last = p.last;
        } else if (!best.onMain) {
            pass(a, from + 1, q);
            // How much of a line it is: the entries kept on it before the jump, or those passed over.
            a.length = std::max<int64_t>(p.segment, passedLine(a, 1));
            if (p.main.set) {
                f.main = p.main;
                // The longer line of the two: a stray does not take the place of a line. The shorter one, where
                // it is the one just left, is remembered too: the log may come back to it.
                if (p.last.set && p.last.length > a.length) {
                    f.last = p.last;
                    f.recent = a;
                } else {
                    f.last = a;
                }
            } else {
                a.log = p.confirmed;
                f.main = a;
            }
            if (best.restart) {
                // (How far the counter stepped back: the log's time may have moved on by more than a wrap to it,
                // over the entries passed over.)
                f.main.restartStep = uint32_t(uint32_t(p.now) - r);
                f.main.restartPos = q;
            }
            if (startBack)
                f.main.startBackPos = q;
        }
    }
    // (A restart counts once entries go on from it: kSeen on its line, above, or kSeen in a row by short forward
    // steps, at whatever pace.)
    f.onward = shortStep(from, q, r - uint32_t(p.now)) ? p.onward + 1 : 1;
    if (f.main.restartStep > f.main.restartBack && onFromRestart(f, q) && q + 1 - f.main.restartPos >= int64_t(kSeen))
        f.main.restartBack = f.main.restartStep;
    m_alive.push_back(id);
    // A reading that an entry on its line took on is no longer needed: the one that took it goes on from there.
    if (along)
        kill(fromId);
}

bool MDF4_LogJudge::passesLine(int64_t from, int64_t q) const
{
    int64_t run = 1;
    for (int64_t i = std::max(from + 2, q - kRunLook); i < q; ++i) {
        run = closeStep(raw(i) - raw(i - 1)) ? run + 1 : 1;
        if (run >= int64_t(kSegment))
            return true;
    }
    return false;
}

void MDF4_LogJudge::prune()
{
    const int64_t margin =
        !m_known && m_startIndex + uint64_t(m_processed) <= uint64_t(kCapacity) ? kStartPrune : kPrune;
    m_cheapest = m_byCost.empty() ? kNone : m_byCost.front().id;
    while (!m_byCost.empty() && m_byCost.back().cost > m_byCost.front().cost + margin)
        kill(m_byCost.back().id);
}

void MDF4_LogJudge::kill(int64_t pos)
{
    if (node(pos).alive)
        forget(pos);
    node(pos).alive = false;
    removeIfDone(pos);
}

void MDF4_LogJudge::removeIfDone(int64_t pos)
{
    while (pos != m_root) {
        Node& n = node(pos);
        if (n.alive || n.children > 0 || n.removed)
            return;
        n.removed = true;
        unlink(pos);
        pos = n.pred;
        --node(pos).children;
    }
}

void MDF4_LogJudge::decide(const Decision& d)
{
    m_decisions[size_t(m_decided) & (kCapacity - 1)] = d;
    ++m_decided;
}

void MDF4_LogJudge::leaveUpTo(int64_t pos, bool plain)
{
    Decision d;
    d.plain = plain;
    while (m_decided < pos)
        decide(d);
}

MDF4_LogJudge::Decision MDF4_LogJudge::keptAt(int64_t pos) const
{
    const Node& n = node(pos);
    Decision d;
    d.keep = true;
    d.jump = n.kind == Kind::Jump || n.kind == Kind::Stride;
    d.first = n.kind == Kind::Begin;
    d.now = n.now;
    return d;
}

void MDF4_LogJudge::advanceRoot()
{
    if (node(m_root).alive || node(m_root).children != 1 || m_alive.empty())
        return;
    // Every reading followed goes through the same entries after the root up to where they part: the chain of any.
    m_walk.clear();
    for (int64_t p = m_alive.front(); p != m_root; p = node(p).pred)
        m_walk.push_back(p);
    for (auto it = m_walk.rbegin(); it != m_walk.rend(); ++it) {
        Node& root = node(m_root);
        if (root.alive || root.children != 1)
            break;
        const int64_t c = *it;
        leaveUpTo(posOf(c), node(c).kind != Kind::Jump);
        decide(keptAt(c));
        moveRoot(c);
    }
}

void MDF4_LogJudge::moveRoot(int64_t pos)
{
    const Node n = node(pos);
    const Slot s = slot(pos);
    const int64_t old = m_root;
    m_root = pos;
    m_rootNode = n;
    m_rootSlot = s;
    // (The old root's node lives on in its slot as it was when it became the root: not a reading followed.)
    if (old != pos && slot(old).id == old)
        slot(old).id = kNone;
}

int64_t MDF4_LogJudge::endCost(int64_t id) const
{
    const Node& n = node(id);
    const bool goesOn = n.kind == Kind::OnLine || n.kind == Kind::Stride || (n.kind == Kind::Jump && n.strides >= 2);
    return n.cost + (posOf(id) == m_next - 1 && goesOn ? 0 : n.tail.saving);
}

int64_t MDF4_LogJudge::best(bool atEnd) const
{
    if (!atEnd && !m_byCost.empty()) {
        // The last to begin of those that cost least.
        const int64_t least = m_byCost.front().cost;
        return std::prev(std::partition_point(m_byCost.begin(), m_byCost.end(),
                                              [least](const Ranked& e) { return e.cost == least; }))
            ->id;
    }
    int64_t at = m_root;
    int64_t least = INT64_MAX;
    for (const int64_t k : m_alive) {
        const int64_t cost = atEnd ? endCost(k) : node(k).cost;
        if (cost <= least) {
            least = cost;
            at = k;
        }
    }
    return at;
}

void MDF4_LogJudge::setJump(Node& f, const Node& from, int64_t fromId) const
{
    // Skew-binary jumps: where the jump of `from` spans as many kept entries as the jump from there does, the new
    // one spans both and one more, else it spans one. Only the root and the entries after it are held (a search
    // never goes behind the root): where the jump of `from` reaches behind it, the jumps start anew from `from`.
    f.depth = from.depth + 1;
    f.jump = fromId;
    f.jumpDepth = from.depth;
    if (from.jump != m_root && posOf(from.jump) <= posOf(m_root))
        return;
    const Node& j = node(from.jump);
    if (from.depth - j.depth == j.depth - j.jumpDepth) {
        f.jump = j.jump;
        f.jumpDepth = j.jumpDepth;
    }
}

int64_t MDF4_LogJudge::rootChild(int64_t pos) const
{
    if (pos == m_root)
        return kNone;
    const int64_t depth = node(m_root).depth + 1;
    while (node(pos).depth > depth) {
        const Node& n = node(pos);
        pos = n.jumpDepth >= depth ? n.jump : n.pred;
    }
    return pos;
}

bool MDF4_LogJudge::descendsFrom(int64_t id, int64_t ancestor) const
{
    while (posOf(id) > ancestor) {
        const Node& n = node(id);
        id = posOf(n.jump) > ancestor ? n.jump : n.pred;
    }
    return posOf(id) == ancestor;
}

void MDF4_LogJudge::readingsDeciding(int64_t front, bool keep)
{
    // Every entry after the root that a reading followed keeps lies at front or later (those before are decided): the
    // entry after the root tells, and the readings through one such entry are those found from it. (Where that does
    // not hold, every reading is asked.)
    m_walk.clear();
    for (int64_t c = slot(m_root).firstChild; c != kNone; c = slot(c).nextSibling) {
        if (posOf(c) < front) {
            for (const int64_t k : m_alive) {
                if (descendsFrom(k, front) == keep)
                    m_walk.push_back(k);
            }
            return;
        }
    }
    if (!keep && node(m_root).alive)
        m_walk.push_back(m_root);
    for (int64_t c = slot(m_root).firstChild; c != kNone; c = slot(c).nextSibling) {
        if ((posOf(c) == front) == keep)
            readingsFrom(c);
    }
}

void MDF4_LogJudge::readingsFrom(int64_t id)
{
    m_path.assign(1, id);
    while (!m_path.empty()) {
        const int64_t p = m_path.back();
        m_path.pop_back();
        if (node(p).alive)
            m_walk.push_back(p);
        for (int64_t c = slot(p).firstChild; c != kNone; c = slot(c).nextSibling)
            m_path.push_back(c);
    }
}

void MDF4_LogJudge::readAll()
{
    if (!m_paceReady)
        estimatePace();
    while (m_processed < m_next)
        process(m_processed++);
}

void MDF4_LogJudge::decideFront()
{
    readAll();
    if (m_decided == m_next)
        return;
    const int64_t front = m_decided;
    const int64_t c = rootChild(best());
    const bool keep = c != kNone && posOf(c) == front;
    // Left out where no reading followed keeps it (the readings that kept it are gone, and so are their entries):
    // none to drop. (A second reading's place may hold one of an earlier entry: then the readings are asked.)
    const size_t at = size_t(front) & (kCapacity - 1);
    const bool none = !keep && m_nodes[at].removed && m_others[at].removed;
    if (!none) {
        // Kept: every reading that leaves it out is dropped, and the root's own; left out: every one that keeps it.
        readingsDeciding(front, !keep);
        for (const int64_t k : m_walk)
            kill(k);
    }
    if (!keep) {
        Decision d;
        d.plain = c != kNone && node(c).kind != Kind::Jump;
        decide(d);
    }
    advanceRoot();
}

void MDF4_LogJudge::finish()
{
    readAll();
    // The cheapest reading decides what is left: the entries it keeps after the root, the others left out.
    const int64_t b = best(true);
    m_walk.clear();
    for (int64_t p = b; p != m_root; p = node(p).pred)
        m_walk.push_back(p);
    for (auto it = m_walk.rbegin(); it != m_walk.rend(); ++it) {
        if (posOf(*it) < m_decided)
            continue; // decided already
        leaveUpTo(posOf(*it), node(*it).kind != Kind::Jump);
        decide(keptAt(*it));
    }
    leaveUpTo(m_next, false); // after the last entry kept: nothing tells them
    moveRoot(b);
    m_alive.assign(1, b);
    resetSearch();
}

MDF4_LogJudge::Decision MDF4_LogJudge::takeDecision()
{
    return m_decisions[size_t(m_taken++) & (kCapacity - 1)];
}

bool MDF4_LogJudge::settled() const
{
    return m_paceReady && m_processed == m_next && m_taken == m_next && m_alive.size() == 1
           && m_alive.front() == m_root && node(m_root).children == 0;
}

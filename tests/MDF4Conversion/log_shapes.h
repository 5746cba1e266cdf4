#pragma once
// A seeded generator of small raw logs of random shapes, each entry's true time known, and the check of what the
// group list made of them. A shape: one to four messages (a group each) at a dense, a 1 Hz or a sparse rate, with
// cyclic CPU timestamps where the log is not sparse; silences of the whole log and restarts of the logger's clock;
// bursts of 1 to 256 damaged timestamps (one flipped bit of 28 to 31, the same for the whole burst or one per entry;
// random values; a plausible line: a far offset, then small forward steps) at the log's start, in its body, at its
// end, right after a silence or a restart, and two bursts close together.
//
// The properties checked (check): no good record moves (each keeps its true time, counted from the first good
// one), no good entry is left out, every damaged entry is left out and counted for its group, and every jump of
// the log's time that is said is a real one (a silence or a restart). Damage that nothing can tell from a good
// timestamp (a value between its good neighbours, a line at the log's very end that nothing after it contradicts)
// may be kept; then it may also be said as a jump. No other warning is expected.
//
// Used by the property test (a few hundred fixed seeds) and by the longer run of log_shapes_soak.
#include "conversion_test_util.h"
#include "mdf4_channelgroup_list.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace logshapes {

constexpr uint64_t kSecond = 1000000;
constexpr uint64_t kMinute = 60 * kSecond;
constexpr uint64_t kWrap = 1ull << 32;
constexpr uint32_t kJitter = MDF4_LogTime::kMaxJitter;
constexpr uint8_t kCpuSource = 0xFF;
constexpr size_t kLongestBurst = 256;

// The length of a burst of damage: mostly short, now and then up to kLongestBurst.
inline size_t burstLength(std::mt19937& rng)
{
    const auto pick = [&rng](uint64_t n) { return size_t(rng() % n); };
    const size_t r = pick(20);
    if (r < 8)
        return 1 + pick(8);
    if (r < 15)
        return 9 + pick(56);
    return 65 + pick(kLongestBurst - 64);
}

// One entry of a generated log.
struct Item {
    uint8_t source = 0; // a message 0..3, or kCpuSource
    uint64_t time = 0;  // where the log's time places it when it is good (µs, 64 bits)
    uint32_t raw = 0;   // the timestamp written
    bool damaged = false;
    bool lenient = false;   // damaged, but nothing can tell it from a good timestamp: may be kept
    bool mayLeave = false;  // good, but nothing can tell it from a damaged timestamp: may be left out
    bool mayMove = false;   // good, but a record of its message before lies ahead of it by a jitter of the paths at
                            // most: it may be recorded just after that one
};

struct Log {
    std::vector<Item> items;
    int sources = 1;
    int jumps = 0;    // far steps of the log's time that are real (silences, restarts): said at least
    int mayJumps = -1; // and at most (besides damaged entries kept); -1: jumps
    std::string what;
};

// For each item, the nearest undamaged one before it and after it (SIZE_MAX: none).
struct GoodNeighbours {
    std::vector<size_t> prev;
    std::vector<size_t> next;
};
inline GoodNeighbours goodNeighbours(const Log& log)
{
    const size_t n = log.items.size();
    GoodNeighbours good{std::vector<size_t>(n, SIZE_MAX), std::vector<size_t>(n, SIZE_MAX)};
    for (size_t i = 0, last = SIZE_MAX; i < n; ++i) {
        good.prev[i] = last;
        if (!log.items[i].damaged)
            last = i;
    }
    for (size_t i = n, next = SIZE_MAX; i-- > 0;) {
        good.next[i] = next;
        if (!log.items[i].damaged)
            next = i;
    }
    return good;
}

// Whether b lies within the jitter of a, either way.
inline bool nearRaw(uint32_t a, uint32_t b)
{
    return uint32_t(b - a + kJitter) <= 2 * kJitter;
}

class Generator {
public:
    explicit Generator(uint32_t seed) : m_rng(seed) {}

    Log make()
    {
        Log log;
        log.sources = 1 + int(pick(4));
        static const uint64_t kPeriods[] = {1000, 2000, 10000, 100000, kSecond, 20 * kSecond, 5 * kMinute};
        const size_t rate = pick(10);
        m_period = kPeriods[rate < 4 ? rate : rate < 7 ? 4 : rate < 9 ? 5 : 6];
        const bool sparse = m_period >= 20 * kSecond;
        const bool cpu = !sparse && pick(3) == 0;
        std::ostringstream what;
        what << log.sources << " messages every " << m_period << " µs" << (cpu ? " with CPU timestamps" : "");

        // The good log: runs of periods, between them silences and restarts. A jump must show on the counter: off
        // the log's line (a silence of whole wraps does not show), and not back on the line of an earlier run (a
        // silence and a restart that add up to whole wraps look like a detour). Runs between jumps are longer than
        // a burst can be, so that they are not one (the first: a burst at the log's start).
        uint64_t t = uint32_t(m_rng());
        const int runs = 1 + int(pick(3));
        // µs per entry: the messages' and the cyclic CPU timestamps'.
        const double cpuPerPeriod = cpu ? double(m_period) / double(std::max<uint64_t>(kSecond, m_period)) : 0.0;
        const uint64_t pace = uint64_t(double(m_period) / (double(log.sources) + cpuPerPeriod));
        std::vector<std::pair<size_t, uint64_t>>& runEnds = m_runEnds;
        m_pace = pace;
        for (int r = 0; r < runs; ++r) {
            if (r > 0) {
                m_eventAt.push_back(log.items.size());
                bool silence = false;
                uint32_t step = 0;
                do {
                    silence = pick(2) == 0;
                    step = silence ? uint32_t(20 * kSecond + pick(5 * 60) * kMinute + pick(kMinute))
                                   : uint32_t(m_rng()) - uint32_t(t);
                } while (!showsAsJump(t + step, log.items.back().time, log.items.size(), runEnds, pace));
                if (silence)
                    what << ", a silence of " << step / kSecond << " s";
                else
                    what << ", a restart";
                t += step;
                ++log.jumps;
            }
            size_t periods = sparse ? 80 + pick(200) : 200 + pick(1500 / size_t(log.sources));
            if (runs > 1 && r + 1 < runs)
                periods = std::max<size_t>(periods, (kLongestBurst + 64) / size_t(log.sources) + 1);
            uint64_t nextCpu = t;
            for (size_t p = 0; p < periods; ++p) {
                const uint64_t at = t + p * m_period;
                while (cpu && nextCpu <= at) {
                    log.items.push_back({kCpuSource, nextCpu, uint32_t(nextCpu)});
                    nextCpu += std::max<uint64_t>(kSecond, m_period);
                }
                for (int s = 0; s < log.sources; ++s) {
                    const uint64_t ts = at + uint64_t(s) * m_period / uint64_t(log.sources);
                    log.items.push_back({uint8_t(s), ts, uint32_t(ts)});
                }
            }
            t += periods * m_period;
            runEnds.emplace_back(log.items.size(), t);
        }

        // Bursts of damage.
        const int bursts = 1 + int(pick(3));
        for (int b = 0; b < bursts; ++b)
            addBurst(log, what);
        markLenient(log, sparse);
        log.what = what.str();
        return log;
    }

private:
    enum class Kind { SameBit, BitPerEntry, Random, Line };

    uint64_t pick(uint64_t n) { return n ? m_rng() % n : 0; }

    // How far from a line's time at the log's pace n entries on an entry may lie and be on it: the jitter and a
    // 1024th of the way (a line wider than a 64th of a wrap tells nothing), and a pace where its steps stray.
    static uint64_t lineWidth(uint64_t pace, uint64_t n) { return kJitter + n * pace / 1024; }

    // Whether a run starting at time `at` with item `index` (after an entry at `last`) shows as a jump: off the line
    // of every run before it,
    // as far as that line can be followed (twice its width), and off it by more than one flipped bit of 28 to 31
    // (a damaged entry of the new run would lie on the old line).
    static bool showsAsJump(uint64_t at, uint64_t last, size_t index,
                            const std::vector<std::pair<size_t, uint64_t>>& runEnds, uint64_t pace)
    {
        // The step from the last entry shows on the counter as it is: less than a wrap (a silence longer than that
        // shows as its rest).
        if (at - last >= kWrap - 2 * kJitter)
            return false;
        for (const auto& [end, time] : runEnds) {
            const uint64_t n = index - end + 1;
            if (lineWidth(pace, n) > kWrap / 64)
                continue;
            const uint64_t tolerance = 2 * lineWidth(pace, n);
            const uint32_t d = uint32_t(at) - uint32_t(time + (n - 1) * pace);
            // (Where the line is that wide, the flipped bits are not looked at: they would leave no jump.)
            const bool flips = tolerance < kWrap / 64;
            for (const uint32_t flip : {0u, 1u << 28, 1u << 29, 1u << 30, 1u << 31}) {
                if (flip && !flips)
                    break;
                for (const uint32_t shifted : {d + flip, d - flip}) {
                    const int64_t off = int64_t(int32_t(shifted));
                    if ((off < 0 ? -off : off) <= int64_t(tolerance))
                        return false;
                }
            }
        }
        return true;
    }

    void addBurst(Log& log, std::ostringstream& what)
    {
        const size_t n = log.items.size();
        size_t length = burstLength(m_rng);
        const Kind kind = Kind(pick(4));
        static const char* const kKinds[] = {"one bit", "a bit per entry", "random values", "a plausible line"};
        const uint64_t where = pick(5);
        size_t at = 0;
        size_t second = 0; // the length of a second burst close after it
        if (where == 0) { // the log's start
            at = 0;
        } else if (where == 1) { // the log's end: shorter than the stretch since the last jump (longer, it is the log)
            const size_t stretch = n - (m_eventAt.empty() ? 0 : m_eventAt.back());
            length = std::min(length, std::min(n / 4, stretch / 3));
            at = n - length;
        } else if (where == 2 && !m_eventAt.empty()) {
            // Right after a silence or a restart, its first entry good.
            at = m_eventAt[pick(m_eventAt.size())] + 1 + pick(3);
        } else {
            at = pick(n);
            if (where == 3)
                second = 1 + pick(32);
        }
        // What follows a burst shows it: more good entries after it than damaged ones, or it is the log's end.
        const size_t gap = 1 + pick(8);
        if (where != 1) {
            const size_t after = n > at ? n - at : 0;
            const size_t need = length + (second ? gap + second : 0) + 64;
            if (after < 2 * need)
                return;
        }
        // Bursts apart (two that meet are one, of two kinds) ...
        const size_t end2 = second ? at + length + gap + second : at + length;
        for (const Burst& b : m_bursts) {
            if (at < b.end + 8 && b.begin < end2 + 8)
                return;
        }
        // ... and a run that a jump ends keeps a stretch of good entries longer than a burst can be (shorter, it is
        // one).
        for (size_t r = 0; r < m_eventAt.size(); ++r) {
            const size_t from = r == 0 ? 0 : m_eventAt[r - 1];
            size_t longest = 0;
            size_t run = 0;
            for (size_t i = from; i < m_eventAt[r]; ++i) {
                const bool hit = (i >= at && i < at + length) || (second && i >= at + length + gap && i < end2);
                run = hit || log.items[i].damaged ? 0 : run + 1;
                longest = std::max(longest, run);
            }
            if (longest < kLongestBurst + 64)
                return;
        }
        damage(log, at, length, kind);
        m_bursts.push_back({at, at + length, kind});
        what << ", a burst of " << length << " (" << kKinds[int(kind)] << ") at " << at;
        if (second) {
            const Kind kind2 = Kind(pick(4));
            damage(log, at + length + gap, second, kind2);
            m_bursts.push_back({at + length + gap, end2, kind2});
            what << " and " << second << " (" << kKinds[int(kind2)] << ") " << gap << " after it";
        }
    }

    // A value for a damaged entry whose timestamp is good: far from it (a value within a minute of the log's time
    // cannot be told from a good one); at the log's start ahead of the first good entry after the burst, so that
    // it is no start before a silence of the whole log.
    bool farEnough(uint32_t value, uint32_t good, bool ahead) const
    {
        const uint32_t d = value - good;
        const uint32_t margin = uint32_t(67 * kSecond);
        if (ahead)
            return d > margin && d < m_aheadAtMost;
        return d > margin && d < uint32_t(0) - margin;
    }

    // Whether a damaged value for item i lies on the line of a run before the jump it follows, where that line can
    // be followed: nothing could tell it from the log coming back there.
    bool onEarlierLine(uint32_t value, size_t i) const
    {
        for (const auto& [end, time] : m_runEnds) {
            if (end > i)
                break;
            const uint64_t n = i - end + 1;
            if (lineWidth(m_pace, n) > kWrap / 64)
                continue;
            const uint64_t tolerance = 2 * lineWidth(m_pace, n);
            const int64_t off = int64_t(int32_t(value - uint32_t(time + (n - 1) * m_pace)));
            if ((off < 0 ? -off : off) <= int64_t(tolerance))
                return true;
        }
        return false;
    }

    void damage(Log& log, size_t at, size_t length, Kind kind)
    {
        const bool atStart = at == 0;
        length = std::min(length, log.items.size() - std::min(at, log.items.size()));
        const uint32_t after = at + length < log.items.size() ? uint32_t(log.items[at + length].time) : 0;
        // At the start, ahead of the good entries of the burst's stretch too (a value left good in it among them).
        if (atStart) {
            const uint64_t span = at + length < log.items.size() ? log.items[at + length].time - log.items[at].time : 0;
            if (span + 2 * 67 * kSecond >= 0x80000000u)
                return;
            m_aheadAtMost = uint32_t(0x80000000u - span - 67 * kSecond);
        }
        const uint32_t sameBit = 28 + uint32_t(pick(4));
        uint32_t lineOffset = 0;
        while (!farEnough(lineOffset, 0, atStart))
            lineOffset = uint32_t(m_rng());
        uint32_t line = 0;
        for (size_t i = at; i < at + length && i < log.items.size(); ++i) {
            Item& item = log.items[i];
            const uint32_t good = uint32_t(item.time);
            const uint32_t from = atStart ? after : good; // what the value must lie far from
            uint32_t value = good;
            for (int tries = 0; tries < 64 && (!farEnough(value, from, atStart) || onEarlierLine(value, i)); ++tries) {
                switch (kind) {
                case Kind::SameBit:
                    value = good ^ (1u << sameBit);
                    break;
                case Kind::BitPerEntry:
                    value = good ^ (1u << (28 + pick(4)));
                    break;
                case Kind::Random:
                    value = uint32_t(m_rng());
                    break;
                case Kind::Line:
                    line = i == at ? good + lineOffset : line + uint32_t(pick(2 * m_period + 1));
                    value = line;
                    break;
                }
            }
            if (!farEnough(value, from, atStart) || !farEnough(value, good, false) || onEarlierLine(value, i))
                continue; // a bit that only takes it back (at the start), or onto an earlier line: left good
            item.raw = value;
            item.damaged = true;
        }
    }

    // Damage that nothing can tell from a good timestamp: a value between its good neighbours (within the
    // jitter), or, at the log's end, any damaged entry that has no good one after it (a line there is a jump).
    void markLenient(Log& log, bool sparse)
    {
        const size_t n = log.items.size();
        const GoodNeighbours good = goodNeighbours(log);
        const std::vector<size_t>& prevGood = good.prev;
        const std::vector<size_t>& nextGood = good.next;
        for (size_t i = 0; i < n; ++i) {
            Item& item = log.items[i];
            if (!item.damaged)
                continue;
            if (nextGood[i] == SIZE_MAX || (sparse && n - i < 4)) {
                item.lenient = true;
                continue;
            }
            const uint32_t lo = prevGood[i] == SIZE_MAX ? uint32_t(log.items[nextGood[i]].time) - kJitter
                                                        : uint32_t(log.items[prevGood[i]].time) - kJitter;
            const uint32_t hi = uint32_t(log.items[nextGood[i]].time) + kJitter;
            item.lenient = uint32_t(item.raw - lo) <= uint32_t(hi - lo);
        }
        // A plausible line at the log's start is a start of the log followed by a restart of its clock as well.
        for (const Burst& b : m_bursts) {
            if (b.begin == 0 && b.kind == Kind::Line) {
                for (size_t i = b.begin; i < b.end; ++i)
                    log.items[i].lenient = log.items[i].damaged;
            }
        }
        // A burst that takes in a jump's first entry, or ends fewer than three good entries before it, hides where
        // the log jumped: its entries may be kept (and said as jumps), and the good ones between it and the jump be
        // left out.
        for (const size_t e : m_eventAt) {
            for (const Burst& burst : m_bursts) {
                const size_t b0 = burst.begin;
                const size_t b1 = burst.end;
                size_t goodBetween = 0;
                for (size_t i = b1; i < e && goodBetween < 3; ++i)
                    goodBetween += !log.items[i].damaged;
                if (b0 > e || (b1 <= e && goodBetween >= 3))
                    continue;
                for (size_t i = b0; i < b1; ++i)
                    log.items[i].lenient = log.items[i].damaged;
                for (size_t i = b1; i < e; ++i)
                    log.items[i].mayLeave = !log.items[i].damaged;
            }
        }
    }

    std::mt19937 m_rng;
    uint64_t m_period = kSecond;
    std::vector<size_t> m_eventAt; // item index of each run's first entry after the first run
    std::vector<std::pair<size_t, uint64_t>> m_runEnds; // item index after each run, and the time there
    uint64_t m_pace = 0;                                // µs per entry
    uint32_t m_aheadAtMost = 0x80000000u;               // how far a damaged value at the log's start lies ahead
    struct Burst {
        size_t begin = 0; // item index of its first entry
        size_t end = 0;   // and after its last
        Kind kind = Kind::SameBit;
    };
    std::vector<Burst> m_bursts;
};

// A message's channel: entries of type 2 from its interface index; the value is the entry's number.
class ShapeChannel : public convtest::TestChannel {
public:
    explicit ShapeChannel(uint8_t nr) : TestChannel(QStringLiteral("n"), 2, 4)
    {
        reqNr = nr;
        selective = true;
    }
    bool matchesEntry(const StdLogEntry* entry) const override
    {
        return entry->type == reqType && entry->interfaceIndex == reqNr;
    }
};

class ShapeGroup : public convtest::TestGroup {
public:
    ShapeGroup(MDF4_Conversion_Context* context, uint8_t nr)
        : TestGroup(context, QStringLiteral("M%1").arg(nr), 2), m_nr(nr)
    {
        add(std::make_unique<ShapeChannel>(nr));
    }
    void addRoutes(std::vector<MDF4_Route>& routes) const override
    {
        MDF4_Route route;
        route.type = 2;
        route.interfaceIndex = m_nr;
        routes.push_back(route);
    }

private:
    uint8_t m_nr;
};

struct Outcome {
    std::string failure; // empty: every property holds
    uint64_t entries = 0;
    uint64_t damaged = 0;
    std::vector<std::string> warnings; // the conversion's, as said
    // Per entry of a message its record's time less its true one (INT64_MIN: none; a CPU entry: 0).
    std::vector<int64_t> placed;
};

// Runs the log through a group list and checks the properties.
inline Outcome check(const Log& log)
{
    Outcome out;
    std::ostringstream fail;
    convtest::Conversion c;
    MDF4_ChannelGroupList list(&c.context);
    std::vector<std::unique_ptr<MDF4_ChannelGroup>> groups;
    std::vector<MDF4_ChannelGroup*> bySource;
    for (int s = 0; s < log.sources; ++s) {
        groups.push_back(std::make_unique<ShapeGroup>(&c.context, uint8_t(s)));
        bySource.push_back(groups.back().get());
    }
    list.addGroups(std::move(groups));
    for (uint32_t n = 0; n < log.items.size(); ++n) {
        const Item& item = log.items[n];
        const QByteArray entry = item.source == kCpuSource
                                     ? convtest::timedEntry(11, 0, item.raw, QByteArray())
                                     : convtest::timedEntry(2, item.source, item.raw, convtest::le(n, 4));
        list.dispatchLogEntry(convtest::entryOf(entry));
    }
    list.finishLog();
    out.entries = log.items.size();
    out.placed.assign(log.items.size(), 0);

    // What each source got: entry number -> time (the CPU stream by its order among the CPU entries).
    std::vector<std::map<uint32_t, uint64_t>> got(size_t(log.sources) + 1);
    for (int s = 0; s < log.sources; ++s) {
        MDF4_ChannelGroup& g = *bySource[size_t(s)];
        if (!g.tmpFile || g.tmpFile->size() == 0)
            continue;
        const QByteArray records = convtest::tmpFileBytes(*g.tmpFile);
        uint64_t previous = 0;
        for (int r = 0; r + 12 <= records.size(); r += 12) {
            uint64_t t = 0;
            uint32_t n = 0;
            std::memcpy(&t, records.constData() + r, 8);
            std::memcpy(&n, records.constData() + r + 8, 4);
            if (r > 0 && t <= previous)
                fail << "M" << s << ": record of entry " << n << " at " << t << " not after " << previous << "\n";
            previous = t;
            got[size_t(s)][n] = t;
        }
    }
    const std::vector<uint64_t> cpuTimes =
        c.cpu.sources.empty() ? std::vector<uint64_t>() : c.cpu.sources.front()->timestamps;

    // The first good message entry taken sets where the log's time begins (or, without one, the first good CPU
    // timestamp).
    uint64_t firstTrue = 0;
    uint64_t firstGot = 0;
    bool haveFirst = false;
    for (uint32_t n = 0; n < log.items.size() && !haveFirst; ++n) {
        const Item& item = log.items[n];
        if (item.source == kCpuSource || item.damaged)
            continue;
        const auto it = got[item.source].find(n);
        if (it != got[item.source].end()) {
            haveFirst = true;
            firstTrue = item.time;
            firstGot = it->second;
        }
    }
    for (uint32_t n = 0; n < log.items.size() && !haveFirst && !cpuTimes.empty(); ++n) {
        if (log.items[n].source == kCpuSource && !log.items[n].damaged) {
            haveFirst = true;
            firstTrue = log.items[n].time;
            firstGot = cpuTimes.front();
        }
    }
    std::vector<uint64_t> leftOut(size_t(log.sources) + 1, 0);
    uint64_t keptLenient = 0;
    int wrong = 0;
    const auto report = [&](uint32_t n, const Item& item, const char* what, uint64_t t) {
        if (wrong++ < 5)
            fail << (item.damaged ? "damaged" : "good") << " entry " << n << " (source " << int(item.source)
                 << ", raw " << item.raw << ", true " << item.time << ") " << what << " " << t << "\n";
    };
    // The CPU stream holds the CPU timestamps kept, in order: each good one at its time, and as many damaged ones
    // as nothing could tell from good ones at most.
    std::multiset<uint64_t> cpuLeft(cpuTimes.begin(), cpuTimes.end());
    uint64_t cpuLenient = 0;
    uint64_t cpuItems = 0;
    // Good entries left out that nothing could tell from damage take the wraps of the counter they spanned with them:
    // the entries after them may lie whole wraps from their true time (by as many as the first of them kept).
    uint64_t shift = 0;
    bool mayShift = false;
    const auto placedAt = [&](const Item& item, uint64_t t) {
        const uint64_t expected = item.time - firstTrue + firstGot + shift;
        if (mayShift && t != expected && uint32_t(t - expected) == 0)
            shift += t - expected;
        mayShift = false;
        return item.time - firstTrue + firstGot + shift;
    };
    for (uint32_t n = 0; n < log.items.size(); ++n) {
        const Item& item = log.items[n];
        out.damaged += item.damaged;
        if (item.source == kCpuSource) {
            ++cpuItems;
            if (item.damaged) {
                cpuLenient += item.lenient;
                continue;
            }
            auto it = cpuLeft.find(item.time - firstTrue + firstGot + shift);
            if (it == cpuLeft.end() && mayShift) {
                // (The next CPU timestamp kept, whole wraps on.)
                it = cpuLeft.lower_bound(item.time - firstTrue + firstGot + shift);
                if (it != cpuLeft.end() && uint32_t(*it - (item.time - firstTrue + firstGot + shift)) != 0)
                    it = cpuLeft.end();
                if (it != cpuLeft.end())
                    placedAt(item, *it);
            }
            if (it != cpuLeft.end()) {
                cpuLeft.erase(it);
                mayShift = false;
            } else if (!item.mayLeave)
                report(n, item, "was left out or moved, the log's time at", item.time - firstTrue + firstGot + shift);
            else
                mayShift = true;
            continue;
        }
        const size_t s = item.source;
        const auto it = got[s].find(n);
        const bool present = it != got[s].end();
        const uint64_t t = present ? it->second : 0;
        const uint64_t expected =
            present && !item.damaged ? placedAt(item, t) : item.time - firstTrue + firstGot + shift;
        out.placed[n] = present ? int64_t(t - expected) : INT64_MIN;
        if (item.damaged) {
            if (present)
                keptLenient += 1;
            else
                ++leftOut[s];
            if (present && !item.lenient)
                report(n, item, "was kept at", t);
            continue;
        }
        if (!present) {
            ++leftOut[s];
            if (!item.mayLeave)
                report(n, item, "was left out, the log's time at", expected);
            else
                mayShift = true;
            continue;
        }
        // (Recorded just after its message's record before, which lay a jitter of the paths ahead of it.)
        const bool moved = item.mayMove && t > expected && t - expected <= 1000 + 1;
        if (t != expected && !moved)
            report(n, item, (std::string("moved by ") + std::to_string(int64_t(t - expected) / 1e6) + " s to").c_str(),
                   t);
    }
    if (cpuLeft.size() > cpuLenient)
        fail << "the CPU stream holds " << cpuLeft.size() << " timestamps of damaged entries, " << cpuLenient
             << " could be told from none\n";
    keptLenient += cpuLeft.size();
    leftOut[size_t(log.sources)] = cpuItems - cpuTimes.size();

    // Counted as they were left out, said as the log's time moved.
    for (size_t s = 0; s <= size_t(log.sources); ++s) {
        const MDF4_ChannelGroup& g = s < size_t(log.sources) ? *bySource[s] : c.cpu;
        const uint64_t counted = g.damagedTimestamps + g.possiblyDamagedTimestamps;
        if (counted != leftOut[s])
            fail << "source " << s << ": " << counted << " counted as damaged, " << leftOut[s] << " left out\n";
    }
    int jumps = 0;
    out.warnings = c.messages.warnings;
    for (const std::string& w : c.messages.warnings) {
        if (w.rfind("The log's time jumps ", 0) == 0)
            // A jump that comes back to the log's line is said in one warning that names both steps (a silence
            // and a restart, or the way into a burst and out of it).
            jumps += w.find(" and comes back to its line ") == std::string::npos ? 1 : 2;
        else if (w.find(" had a damaged timestamp and were left out.") == std::string::npos
                 && w.find(" were left out as possibly damaged: ") == std::string::npos
                 && w.find(" (a jitter of the logger's paths) and were recorded 1 µs after it.") == std::string::npos)
            fail << "unexpected warning: " << w << "\n";
    }
    const int mayJumps = log.mayJumps < 0 ? log.jumps : log.mayJumps;
    if (jumps < log.jumps || uint64_t(jumps) > uint64_t(mayJumps) + keptLenient)
        fail << jumps << " jumps said, " << log.jumps << " to " << mayJumps << " real (" << keptLenient
             << " damaged entries kept)\n";
    for (const std::string& e : c.messages.errors)
        fail << "error: " << e << "\n";
    out.failure = fail.str();
    return out;
}

} // namespace logshapes

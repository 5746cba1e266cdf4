#pragma once
// A seeded generator of raw logs drawn as a vehicle bus fills them, each entry's true time known, for the checks of
// log_shapes.h. Messages at rates from 1 ms to 5 minutes at once, several of a task cycle sent back to back; cyclic
// CPU timestamps; messages that stop, pause or join late, and a bus that sleeps for minutes while slow messages go on;
// a channel written late (a slower path of the logger); now and then a message's entry up to 1 ms before its own
// previous one (a jitter of the logger's paths); silences of the whole log and restarts of the logger's clock (to
// near the counter's start), two of them a minute apart. Then, for a damaged version of the same traffic, bursts of
// 1 to 256 damaged timestamps: one flipped bit of any of bits 0 to 31 (one for the burst or one per entry), random
// values, a plausible line (a far offset, then small steps forward), a repeated value, zeros, all ones, steps back;
// anywhere, at the log's start or end, right after a jump, two close together.
//
// What may be told apart is marked as log_shapes.h's check expects: damage that nothing can tell from a good
// timestamp (a value between its good neighbours within the jitter, damage at the log's very end) may be kept, good
// entries that nothing can tell from damage may be left out, and a good entry that a record of its message before
// lies a jitter of the paths ahead of may be recorded just after that one.
#include "log_shapes.h"

namespace logshapes {

class TrafficGenerator {
public:
    explicit TrafficGenerator(uint32_t seed, bool damaged) : m_rng(seed), m_damaged(damaged) {}

    Log make()
    {
        Log log;
        std::ostringstream what;
        drawSources(log, what);
        drawRuns(what);
        for (const Source& s : m_sources)
            addEntries(s);
        order(log);
        markJumps(log);
        markMoves(log);
        if (m_damaged) {
            const int bursts = 1 + int(pick(3));
            for (int b = 0; b < bursts; ++b)
                addBurst(log, what);
            markLenient(log);
        }
        log.what = what.str();
        return log;
    }

private:
    enum class Kind { SameBit, BitPerEntry, Random, Line, Repeat, Zeros, Ones, StepsBack, Count };

    struct Window {
        uint64_t from = 0; // µs of the log's own (true) time, counted without the jumps
        uint64_t to = 0;
    };
    struct Source {
        uint8_t id = 0;
        uint64_t period = 0;
        uint64_t phase = 0;
        uint64_t delay = 0;  // written this late in the log's order
        bool jitter = false; // an entry now and then up to 1 ms early
        std::vector<Window> on;
    };
    // A stretch of the log between jumps: from `from` µs of true time on (the time the sources run by), placed from
    // `placed` on in the log's time.
    struct Run {
        uint64_t from = 0;
        uint64_t placed = 0;
        bool restart = false;
    };
    struct Burst {
        size_t begin = 0;
        size_t end = 0;
        Kind kind = Kind::SameBit;
    };

    uint64_t pick(uint64_t n) { return n ? m_rng() % n : 0; }

    void drawSources(Log& log, std::ostringstream& what)
    {
        static const uint64_t kPeriods[] = {1000,      2000,       5000,       10000,       20000,      50000,
                                            100000,    200000,     500000,     kSecond,     2 * kSecond, 5 * kSecond,
                                            10 * kSecond, kMinute, 5 * kMinute};
        constexpr size_t kCount = sizeof kPeriods / sizeof kPeriods[0];
        const uint64_t style = pick(8);
        // Dense, mixed, slow or sparse: the fastest message of the log.
        const size_t fastest = style < 3 ? pick(4) : style < 6 ? 3 + pick(6) : style < 7 ? 9 + pick(3) : 12 + pick(3);
        const int count = 1 + int(pick(style < 6 ? 6 : 3));
        log.sources = count;
        m_length = style < 3 ? 20 * kSecond + pick(40 * kSecond) : style < 6 ? 2 * kMinute + pick(10 * kMinute)
                                                                   : 30 * kMinute + pick(5 * 60 * kMinute);
        what << count << " messages:";
        // Messages of one task cycle go back to back, 50 µs to 10 ms apart.
        const uint64_t cycleGap = pick(2) ? 50 + pick(150) : 1000 + pick(9000);
        for (int i = 0; i < count; ++i) {
            Source s;
            s.id = uint8_t(i);
            s.period = kPeriods[std::min(kCount - 1, fastest + (i == 0 ? 0 : pick(kCount - fastest)))];
            const bool bunched = i > 0 && pick(2) == 0;
            if (bunched) {
                s.period = m_sources.back().period;
                s.phase = m_sources.back().phase + cycleGap;
            } else {
                s.phase = pick(s.period);
            }
            if (s.period < 20 * kSecond && pick(12) == 0)
                s.delay = pick(2) ? 300000 : 5 * kSecond;
            s.jitter = s.period >= 2000 && pick(10) == 0;
            // Stops, pauses, joins late.
            s.on.push_back({0, m_length});
            const uint64_t change = pick(6);
            if (change == 0 && count > 1) {
                s.on.back().to = m_length / 4 + pick(m_length / 2);
                what << " (stops)";
            } else if (change == 1 && count > 1) {
                const uint64_t from = pick(m_length / 2);
                s.on = {{0, from}, {from + pick(m_length / 2), m_length}};
                what << " (pauses)";
            } else if (change == 2 && count > 1) {
                s.on.back().from = m_length / 4 + pick(m_length / 2);
                what << " (joins late)";
            }
            what << " " << s.period << " µs" << (bunched ? " bunched" : "") << (s.delay ? " late" : "")
                 << (s.jitter ? " jittery" : "");
            m_sources.push_back(s);
        }
        // As long as the budget of entries allows.
        double perSecond = 0;
        for (const Source& s : m_sources)
            perSecond += double(kSecond) / double(s.period);
        const uint64_t longest = uint64_t(double(kMaxEntries) / perSecond * double(kSecond));
        if (m_length > longest) {
            for (Source& s : m_sources) {
                for (Window& w : s.on) {
                    w.from = w.from * (longest / kSecond) / (m_length / kSecond);
                    w.to = w.to * (longest / kSecond) / (m_length / kSecond);
                }
            }
            m_length = longest;
        }
        // The bus sleeps for minutes while the slow messages go on.
        if (pick(4) == 0 && count > 1) {
            const uint64_t from = pick(m_length / 2);
            const uint64_t to = from + kMinute + pick(30 * kMinute);
            for (Source& s : m_sources) {
                if (s.period >= kSecond)
                    continue;
                std::vector<Window> on;
                for (const Window& w : s.on) {
                    if (w.to <= from || w.from >= to) {
                        on.push_back(w);
                        continue;
                    }
                    if (w.from < from)
                        on.push_back({w.from, from});
                    if (w.to > to)
                        on.push_back({to, w.to});
                }
                s.on = on;
            }
            what << ", the bus asleep for " << (to - from) / kSecond << " s";
        }
        if (pick(3) == 0) {
            Source cpu;
            cpu.id = kCpuSource;
            cpu.period = kSecond;
            cpu.on.push_back({0, m_length});
            m_sources.push_back(cpu);
            what << ", CPU timestamps";
        }
    }

    // Silences of the whole log and restarts of the clock: each a point of true time where the log's time jumps.
    void drawRuns(std::ostringstream& what)
    {
        uint64_t placed = uint32_t(m_rng());
        m_runs.push_back({0, placed, false});
        const int jumps = int(pick(4));
        uint64_t at = 0;
        for (int j = 0; j < jumps; ++j) {
            at += m_length / 8 + pick(m_length / 2);
            if (at >= m_length)
                break;
            Run run;
            run.from = at;
            const uint64_t shift = at - m_runs.back().from;
            const uint64_t before = m_runs.back().placed + shift;
            // A jump shows on the counter as its distance modulo 2^32, and only further than the jitter either way
            // (a silence of whole wraps, or one that the counter shows as a step back within the jitter, does not).
            const auto shown = [](uint64_t step) {
                const uint32_t d = uint32_t(step);
                return d > 2 * kJitter && d < uint32_t(0) - 2 * kJitter;
            };
            if (pick(2) == 0) {
                // A silence of the whole log: nothing for a while, then the log goes on.
                uint64_t silence = 0;
                do
                    silence = 20 * kSecond + pick(5 * 60) * kMinute + pick(kMinute);
                while (!shown(silence));
                run.placed = before + uint32_t(silence);
                what << ", a silence of " << silence / kSecond << " s";
            } else {
                // A restart of the clock: the counter goes on from near its start (a counter itself that near its
                // start shows none: a silence then).
                run.placed = before + uint32_t(uint32_t(pick(2 * kSecond)) - uint32_t(before));
                if (!shown(run.placed - before))
                    run.placed = before + 3 * kJitter;
                run.restart = true;
                what << ", a restart";
                // Now and then a second restart a minute later.
                if (pick(3) == 0 && at + kMinute < m_length) {
                    m_runs.push_back(run);
                    Run again;
                    again.from = at + kMinute;
                    again.restart = true;
                    const uint64_t b2 = run.placed + kMinute;
                    again.placed = b2 + uint32_t(uint32_t(pick(2 * kSecond)) - uint32_t(b2));
                    run = again;
                    at = again.from;
                    what << ", a restart a minute later";
                }
            }
            m_runs.push_back(run);
        }
    }

    // The run that true time t belongs to.
    const Run& runOf(uint64_t t) const
    {
        size_t r = 0;
        while (r + 1 < m_runs.size() && m_runs[r + 1].from <= t)
            ++r;
        return m_runs[r];
    }
    uint64_t placedAt(uint64_t t) const
    {
        const Run& r = runOf(t);
        return r.placed + (t - r.from);
    }

    void addEntries(const Source& s)
    {
        for (const Window& w : s.on) {
            uint64_t t = w.from + (s.phase + s.period - w.from % s.period) % s.period;
            for (; t < w.to && m_entries.size() < kMaxEntries; t += s.period) {
                uint64_t at = t;
                if (s.jitter && at >= 1000 && pick(50) == 0)
                    at -= 1 + pick(1000); // up to 1 ms early: before its own previous one where the period is short
                // (A late entry of the run before a restart is not written after it: the logger restarted.)
                const Run& run = runOf(at);
                if (s.delay && runOf(at + s.delay).from != run.from)
                    continue;
                m_entries.push_back({at + s.delay, placedAt(at), at, s.id});
            }
        }
    }

    void order(Log& log)
    {
        std::stable_sort(m_entries.begin(), m_entries.end(),
                         [](const Pending& a, const Pending& b) { return a.arrival < b.arrival; });
        // The counter shows a step of the log (two jumps without an entry between them too) as its distance modulo
        // 2^32: the log's time goes on by that.
        uint64_t lost = 0;
        for (const Pending& p : m_entries) {
            uint64_t time = p.time - lost;
            if (!log.items.empty() && time > log.items.back().time) {
                // (A jump the counter shows as a step back within the jitter is one: nothing tells it from one.)
                const uint64_t step = time - log.items.back().time;
                const uint64_t wraps = (step + kJitter) / kWrap * kWrap;
                lost += wraps;
                time -= wraps;
            }
            log.items.push_back({p.source, time, uint32_t(time)});
            m_truth.push_back(p.truth);
        }
    }

    // Restarts are jumps said always, and silences long enough that no message's period reaches them; any step of
    // the log further than the jitter may be said.
    void markJumps(Log& log)
    {
        // Where the log jumps between two entries: the runs it crosses.
        std::vector<size_t> bounds{0};
        std::vector<size_t> runAt{0};
        for (size_t i = 1, run = 0; i < log.items.size(); ++i) {
            size_t r = 0;
            while (r + 1 < m_runs.size() && m_runs[r + 1].from <= m_truth[i])
                ++r;
            if (r > run) {
                bounds.push_back(i);
                runAt.push_back(r);
                run = r;
            }
        }
        bounds.push_back(log.items.size());
        // A stretch of the log between silences (or from its start to the first), no longer than half the longest
        // burst, is no more than a burst on the counter: it may be taken for one (a jump costs as much as leaving
        // out that many entries), and the jumps around it need not be said.
        const auto silence = [&](size_t b) { return b == 0 || !m_runs[runAt[b]].restart; };
        std::vector<bool> loose(bounds.size() - 1, false);
        for (size_t b = 0; b + 2 < bounds.size(); ++b) {
            loose[b] = silence(b) && silence(b + 1) && bounds[b + 1] - bounds[b] <= kLongestBurst / 2;
            for (size_t i = bounds[b]; loose[b] && i < bounds[b + 1]; ++i)
                log.items[i].mayLeave = true;
        }
        int must = 0;
        int may = 0;
        for (size_t b = 1; b + 1 < bounds.size(); ++b) {
            const Run& run = m_runs[runAt[b]];
            const Run& before = m_runs[runAt[b] - 1];
            const uint64_t gap = run.placed - (before.placed + (run.from - before.from));
            // (One that the counter shows within the jitter of a step tells nothing.)
            const uint32_t shown = log.items[bounds[b]].raw - log.items[bounds[b] - 1].raw;
            must += (run.restart || gap > uint64_t(2 * 5 * kMinute + kJitter)) && !loose[b - 1] && !loose[b]
                    && shown > 2 * kJitter && shown < uint32_t(0) - 2 * kJitter;
            may += int(runAt[b] - runAt[b - 1]);
        }
        for (size_t i = 1; i < log.items.size(); ++i) {
            if (log.items[i].time > log.items[i - 1].time && log.items[i].time - log.items[i - 1].time > kJitter)
                ++may;
        }
        log.jumps = must;
        log.mayJumps = std::max(must, may);
    }

    // A good entry that a record of its message before lies ahead of, by a jitter of the paths at most.
    void markMoves(Log& log)
    {
        std::map<uint8_t, uint64_t> latest;
        for (Item& item : log.items) {
            auto it = latest.find(item.source);
            if (it != latest.end() && it->second >= item.time
                && it->second - item.time <= 1000u)
                item.mayMove = true;
            if (it == latest.end() || item.time > it->second)
                latest[item.source] = item.time;
        }
    }

    void addBurst(Log& log, std::ostringstream& what)
    {
        const size_t n = log.items.size();
        if (n < 64)
            return;
        size_t length = std::min(burstLength(m_rng), n / 4);
        const Kind kind = Kind(pick(size_t(Kind::Count)));
        static const char* const kKinds[] = {"one bit",  "a bit per entry", "random values", "a plausible line",
                                             "a repeated value", "zeros", "all ones", "steps back"};
        const uint64_t where = pick(5);
        size_t at = 0;
        if (where == 0) {
            at = 0;
        } else if (where == 1) {
            at = n - length;
        } else if (where == 2 && m_runs.size() > 1) {
            // Right after a jump, its first entry good.
            const uint64_t jumpAt = m_runs[1 + pick(m_runs.size() - 1)].from;
            while (at < n && m_truth[at] < jumpAt)
                ++at;
            at += 1 + pick(3);
        } else {
            at = pick(n);
        }
        if (at >= n)
            return;
        length = std::min(length, n - at);
        for (const Burst& b : m_bursts) {
            if (at < b.end + 8 && b.begin < at + length + 8)
                return;
        }
        damage(log, at, length, kind);
        m_bursts.push_back({at, at + length, kind});
        what << ", a burst of " << length << " (" << kKinds[int(kind)] << ") at " << at;
        if (where == 3) { // a second one close after
            const size_t gap = 1 + pick(8);
            const size_t second = 1 + pick(32);
            const Kind kind2 = Kind(pick(size_t(Kind::Count)));
            if (at + length + gap + second <= n) {
                damage(log, at + length + gap, second, kind2);
                m_bursts.push_back({at + length + gap, at + length + gap + second, kind2});
                what << " and " << second << " (" << kKinds[int(kind2)] << ") " << gap << " after it";
            }
        }
    }

    void damage(Log& log, size_t at, size_t length, Kind kind)
    {
        const uint32_t sameBit = uint32_t(pick(32));
        uint32_t line = 0;
        uint32_t previous = at > 0 ? log.items[at - 1].raw : uint32_t(m_rng());
        const uint64_t step = std::max<uint64_t>(1, (log.items[std::min(at + length, log.items.size() - 1)].time
                                                     - log.items[at].time)
                                                        / std::max<size_t>(length, 1));
        for (size_t i = at; i < at + length; ++i) {
            Item& item = log.items[i];
            const uint32_t good = uint32_t(item.time);
            uint32_t value = good;
            switch (kind) {
            case Kind::SameBit:
                value = good ^ (1u << sameBit);
                break;
            case Kind::BitPerEntry:
                value = good ^ (1u << pick(32));
                break;
            case Kind::Random:
                value = uint32_t(m_rng());
                break;
            case Kind::Line:
                line = i == at ? good + uint32_t(m_rng()) : line + uint32_t(pick(2 * step + 1));
                value = line;
                break;
            case Kind::Repeat:
                value = previous;
                break;
            case Kind::Zeros:
                value = 0;
                break;
            case Kind::Ones:
                value = 0xFFFFFFFFu;
                break;
            case Kind::StepsBack:
                line = i == at ? good - uint32_t(pick(uint64_t(1) << 31)) : line - uint32_t(pick(2 * step + 1));
                value = line;
                break;
            case Kind::Count:
                break;
            }
            if (value == good)
                continue;
            item.raw = value;
            item.damaged = true;
        }
    }

    // Damage that nothing can tell from a good timestamp: a value between its good neighbours (within the jitter);
    // at the log's end, any damaged entry that has no good one after it; at the log's start, a value behind the first
    // good entry (the log's start, then a silence). A burst that takes in a jump's first entry, or ends fewer than
    // three good entries before it, hides where the log jumped: its entries may be kept, and the good ones between it
    // and the jump left out. A good entry after a damaged one of its message kept that lay ahead of it within a
    // jitter of the paths may be recorded just after that one.
    void markLenient(Log& log)
    {
        const size_t n = log.items.size();
        const GoodNeighbours good = goodNeighbours(log);
        const std::vector<size_t>& prevGood = good.prev;
        const std::vector<size_t>& nextGood = good.next;
        for (size_t i = 0; i < n; ++i) {
            Item& item = log.items[i];
            if (!item.damaged)
                continue;
            if (nextGood[i] == SIZE_MAX) {
                item.lenient = true;
                continue;
            }
            const uint32_t next = uint32_t(log.items[nextGood[i]].time);
            if (prevGood[i] == SIZE_MAX) {
                // At the log's start: behind the first good entry (a start, then a silence), or near it.
                item.lenient =
                    uint32_t(next - item.raw) < 0x80000000u || uint32_t(item.raw - next + kJitter) <= 2 * kJitter;
                continue;
            }
            const uint32_t lo = uint32_t(log.items[prevGood[i]].time) - kJitter;
            item.lenient = uint32_t(item.raw - lo) <= uint32_t(next + kJitter - lo);
        }
        for (size_t r = 1; r < m_runs.size(); ++r) {
            size_t e = 0;
            while (e < n && m_truth[e] < m_runs[r].from)
                ++e;
            for (const Burst& burst : m_bursts) {
                size_t goodBetween = 0;
                for (size_t i = burst.end; i < e && goodBetween < 3; ++i)
                    goodBetween += !log.items[i].damaged;
                if (burst.begin > e || (burst.end <= e && goodBetween >= 3))
                    continue;
                for (size_t i = burst.begin; i < burst.end; ++i)
                    log.items[i].lenient = log.items[i].damaged;
                for (size_t i = burst.end; i < e; ++i)
                    log.items[i].mayLeave = !log.items[i].damaged;
            }
        }
        std::map<uint8_t, uint64_t> latest;
        for (Item& item : log.items) {
            const uint64_t placed = item.damaged ? item.time - uint32_t(item.time) + item.raw : item.time;
            auto it = latest.find(item.source);
            if (!item.damaged && it != latest.end() && it->second >= item.time
                && it->second - item.time <= 1000u)
                item.mayMove = true;
            if ((!item.damaged || item.lenient) && (it == latest.end() || placed > it->second))
                latest[item.source] = placed;
        }
    }

    struct Pending {
        uint64_t arrival = 0;
        uint64_t time = 0;  // placed
        uint64_t truth = 0; // the time the sources run by
        uint8_t source = 0;
    };
    static constexpr size_t kMaxEntries = 30000;

    std::mt19937 m_rng;
    bool m_damaged = false;
    uint64_t m_length = 0;
    std::vector<Source> m_sources;
    std::vector<Run> m_runs;
    std::vector<Pending> m_entries;
    std::vector<uint64_t> m_truth; // per item in the log's order: its true (unplaced) time
    std::vector<Burst> m_bursts;
};

} // namespace logshapes

// Whole conversions of logs whose entries carry damaged timestamps (flipped high bits) beside silences of the
// whole log, sparse logs and cyclic CPU timestamps, and of undamaged logs in the traffic shapes of real buses
// (messages sent together each cycle, a fast message that stops, pauses or joins late, restarts of the clock, a
// message written late, a message's entry a jitter before its own last one): every good record keeps its true time
// (or the time the row moves it to), every entry left out is counted in the warnings, and every jump of the whole
// log that is taken is said.
#include "worker_test_util.h"

#include <QRegularExpression>

#include <algorithm>
#include <map>
#include <random>

using namespace convtest;

namespace {

constexpr uint64_t kSecond = 1000000;
constexpr uint64_t kMinute = 60 * kSecond;

// Messages A to E (identifiers 0x100 to 0x500, a signal of their own name each) and the cyclic CPU timestamps.
enum Source : uint8_t { kA, kB, kC, kD, kE, kCpu };
constexpr int kMessages = kCpu;

constexpr uint64_t kOwnTime = UINT64_MAX;

// One entry of a shape: its source, its true time (µs from the log's start) and the bits flipped in its timestamp;
// a good entry whose record belongs elsewhere than its own time says where.
struct Entry {
    Source source;
    uint64_t time;
    uint32_t flip = 0;
    uint64_t recordedAt = kOwnTime;
};

struct Shape {
    std::vector<Entry> entries;
    uint32_t base = 0x01000000; // the raw timestamp of true time 0
    int jumps = 0;              // far steps of the log's time that are taken (silences, restarts)
    QStringList warnings;       // the other warnings expected, in their order
};

// A and B every period (B half a period after A) from `from` for `count` periods; a cyclic CPU timestamp every
// second when cpu.
void addRun(Shape& s, uint64_t from, uint64_t period, int count, bool cpu)
{
    uint64_t nextCpu = from;
    for (int i = 0; i < count; ++i) {
        const uint64_t t = from + uint64_t(i) * period;
        while (cpu && nextCpu <= t) {
            s.entries.push_back({kCpu, nextCpu});
            nextCpu += kSecond;
        }
        s.entries.push_back({kA, t});
        s.entries.push_back({kB, t + period / 2});
    }
}

// The n-th entry of a source gets flip.
void damage(Shape& s, Source source, size_t n, uint32_t flip)
{
    for (Entry& e : s.entries) {
        if (e.source == source && n-- == 0) {
            e.flip = flip;
            return;
        }
    }
    ADD_FAILURE() << "no such entry";
}

// The n-th entry of the whole log gets flip.
void damageAt(Shape& s, size_t n, uint32_t flip)
{
    ASSERT_LT(n, s.entries.size());
    s.entries[n].flip = flip;
}

// The index of the first entry at or after time t.
size_t indexAt(const Shape& s, uint64_t t)
{
    size_t i = 0;
    while (i < s.entries.size() && s.entries[i].time < t)
        ++i;
    return i;
}

// The n-th entry of the whole log gets the timestamp offset µs from its own.
void offsetAt(Shape& s, size_t n, int64_t offset)
{
    ASSERT_LT(n, s.entries.size());
    const uint32_t good = uint32_t(s.base + s.entries[n].time);
    s.entries[n].flip = uint32_t(int64_t(good) + offset) ^ good;
}

constexpr uint32_t bit(int b)
{
    return 1u << b;
}

// count entries from the n-th of the whole log on get flip.
void burst(Shape& s, size_t n, size_t count, uint32_t flip)
{
    for (size_t i = n; i < n + count; ++i)
        damageAt(s, i, flip);
}

// The n-th entry of the whole log gets a random timestamp, one far from its own (a timestamp within a few seconds
// of the log's time cannot be told from a good one).
void randomAt(Shape& s, size_t n, std::mt19937& rng)
{
    ASSERT_LT(n, s.entries.size());
    const uint32_t good = uint32_t(s.base + s.entries[n].time);
    uint32_t raw = good;
    while (uint32_t(raw - good + (1u << 26)) <= (1u << 27)) // within 67 s either way
        raw = uint32_t(rng());
    s.entries[n].flip = raw ^ good;
}

void randomBurst(Shape& s, size_t n, size_t count, std::mt19937& rng)
{
    for (size_t i = n; i < n + count; ++i)
        randomAt(s, i, rng);
}

// A and B every period for count periods (with cyclic CPU timestamps when cpu), the entries from the n-th of the
// whole log on with flip, length of them.
Shape withBurst(uint64_t period, int count, bool cpu, size_t n, size_t length, uint32_t flip)
{
    Shape s;
    addRun(s, 0, period, count, cpu);
    burst(s, n, length, flip);
    return s;
}

// count entries from the n-th of the whole log on get a line: offset µs from the first one's true time, then the
// steps step() gives.
template <class Step>
void line(Shape& s, size_t n, size_t count, int64_t offset, Step step)
{
    uint32_t raw = uint32_t(int64_t(s.base + s.entries[n].time) + offset);
    for (size_t i = n; i < n + count; ++i) {
        ASSERT_LT(i, s.entries.size());
        s.entries[i].flip = raw ^ uint32_t(s.base + s.entries[i].time);
        raw += uint32_t(step());
    }
}

// A plausible line: small steps forward, up to maxStep µs each.
void plausibleLine(Shape& s, size_t n, size_t count, int64_t offset, uint64_t maxStep, std::mt19937& rng)
{
    std::uniform_int_distribution<uint64_t> step(0, maxStep);
    line(s, n, count, offset, [&] { return step(rng); });
}

// A and B every period for count periods (with cyclic CPU timestamps when cpu), the entries from the n-th of the
// whole log on with random values, length of them.
Shape withRandomBurst(uint64_t period, int count, bool cpu, size_t n, size_t length, uint32_t seed)
{
    Shape s;
    addRun(s, 0, period, count, cpu);
    std::mt19937 rng(seed);
    randomBurst(s, n, length, rng);
    return s;
}

// Two messages every 500 µs for 30 s, 1 % of the entries with random timestamps: far from their own (randomAt),
// or any (near: within the jitter of the log's time too).
Shape onePercentRandom(bool near)
{
    Shape s;
    addRun(s, 0, 500, 60000, false);
    std::mt19937 rng(4);
    // (Not the first entry: one lying behind the log would be its start before a silence.)
    std::uniform_int_distribution<size_t> pick(1, s.entries.size() - 1);
    for (size_t n = 0; n < s.entries.size() / 100; ++n) {
        const size_t at = pick(rng);
        if (s.entries[at].flip != 0)
            continue;
        if (near)
            s.entries[at].flip = uint32_t(rng()) ^ uint32_t(s.base + s.entries[at].time);
        else
            randomAt(s, at, rng);
    }
    return s;
}

// Where the log's time goes on when the logger's clock restarts at true time `at` with the raw timestamp `restart`:
// the log cannot tell a restart from a silence of the whole log, so its time goes on from there.
uint64_t restarted(const Shape& s, uint64_t at, uint32_t restart)
{
    return at + uint32_t(restart - uint32_t(s.base + at));
}

// A and B every period for `before` periods from the raw timestamp base, then the clock restarts to 0x100, a minute
// later to 5000 µs, and they go on for 300 s.
Shape twoRestarts(int before, uint64_t period, uint32_t base = Shape().base)
{
    Shape s;
    s.base = base;
    addRun(s, 0, period, before, false);
    const uint64_t first = restarted(s, before * period, 0x100);
    addRun(s, first, period, int(kMinute / period), false);
    const uint64_t second = restarted(s, first + kMinute, 5000);
    addRun(s, second, period, int(300 * kSecond / period), false);
    s.jumps = 2;
    return s;
}

// A and B every second for 1500 s from the raw timestamp base, the 100 entries from `at` s on zeros.
Shape zerosAt(uint32_t base, uint64_t at)
{
    Shape s;
    s.base = base;
    addRun(s, 0, kSecond, 1500, false);
    const size_t n = size_t(2 * at);
    line(s, n, 100, -int64_t(s.base + s.entries[n].time), [] { return 0; });
    return s;
}

// A and B every 5 ms for 10 s from the raw timestamp base, the first 60 entries all at the raw timestamp `value`.
Shape standingStart(uint32_t base, uint32_t value)
{
    Shape s;
    s.base = base;
    addRun(s, 0, 5000, 2000, false);
    line(s, 0, 60, int64_t(value) - int64_t(s.base), [] { return 0; });
    return s;
}

// A and B every period for 30 s, then the clock restarts at `restart` and they go on for `after` periods, the second
// and third entry after the restart with bit 30 flipped.
Shape restartThenDamage(uint64_t period, int after, uint32_t restart)
{
    Shape s;
    addRun(s, 0, period, int(30 * kSecond / period), false);
    const size_t at = s.entries.size();
    addRun(s, restarted(s, 30 * kSecond, restart), period, after, false);
    damageAt(s, at + 1, bit(30));
    damageAt(s, at + 2, bit(30));
    s.jumps = 1;
    return s;
}

// 30 s of A and B at 10 Hz, a silence of the whole log, 30 s more; the last entry before the silence (before) or
// the first after it gets flip.
Shape aroundSilence(uint64_t minutes, bool before, uint32_t flip)
{
    Shape s;
    addRun(s, 0, 100000, 300, false);
    const size_t last = s.entries.size() - 1;
    addRun(s, 30 * kSecond + minutes * kMinute, 100000, 300, false);
    damageAt(s, before ? last : last + 1, flip);
    s.jumps = 1;
    return s;
}

// 90 s of A and B at 1 Hz (with a cyclic CPU timestamp every second when cpu), entry n with flip.
Shape damagedNear(bool cpu, size_t n, uint32_t flip)
{
    Shape s;
    addRun(s, 0, kSecond, 90, cpu);
    damageAt(s, n, flip);
    return s;
}

// count entries of source every period from `from` on.
void addEvery(Shape& s, Source source, uint64_t from, uint64_t period, uint64_t count)
{
    for (uint64_t i = 0; i < count; ++i)
        s.entries.push_back({source, from + i * period});
}

// One message A every period: `count` entries from the raw timestamp base, then after each restart of the clock
// (`gap` µs after the last entry before it, to the raw timestamp `to`) `count` entries more; each restart said.
struct Restart {
    uint64_t gap;
    uint32_t to;
    int count;
};
Shape restartsOfOne(uint32_t base, uint64_t period, int count, std::initializer_list<Restart> restarts)
{
    Shape s;
    s.base = base;
    addEvery(s, kA, 0, period, uint64_t(count));
    for (const Restart& r : restarts) {
        const uint64_t from = restarted(s, s.entries.back().time + r.gap, r.to);
        addEvery(s, kA, from, period, uint64_t(r.count));
    }
    s.jumps = int(restarts.size());
    return s;
}

// The entries in the order the logger writes them: by the time each is written, those written at the same time in
// the order they were added.
template <class WrittenAt>
void inLogOrder(Shape& s, WrittenAt writtenAt)
{
    std::stable_sort(s.entries.begin(), s.entries.end(),
                     [&](const Entry& a, const Entry& b) { return writtenAt(a) < writtenAt(b); });
}

void inLogOrder(Shape& s)
{
    inLogOrder(s, [](const Entry& e) { return e.time; });
}

// The frames of one task cycle, sent back to back: `messages` messages from A on, gap µs apart, every cycle for
// count cycles.
Shape cycles(int messages, uint64_t cycle, uint64_t gap, int count)
{
    Shape s;
    for (int i = 0; i < count; ++i) {
        for (int m = 0; m < messages; ++m)
            s.entries.push_back({Source(m), uint64_t(i) * cycle + uint64_t(m) * gap});
    }
    return s;
}

// The 1 s message B for `seconds` s and A every 10 ms in each of the stretches [from, to) s.
Shape fastBesideSlow(uint64_t seconds, std::initializer_list<std::pair<uint64_t, uint64_t>> stretches)
{
    Shape s;
    addEvery(s, kB, 5000, kSecond, seconds);
    for (const auto& [from, to] : stretches)
        addEvery(s, kA, from * kSecond, 10000, (to - from) * kSecond / 10000);
    inLogOrder(s);
    return s;
}

// A and B at 1 Hz and C every period written late µs after its timestamps (a slower path of the logger), for 600 s,
// with a burst of 256 random values at 120 s.
Shape lateMessage(uint64_t period, uint64_t late)
{
    Shape s;
    addEvery(s, kA, 0, kSecond, 600);
    addEvery(s, kB, 500000, kSecond, 600);
    addEvery(s, kC, 2000, period, (600 * kSecond - late) / period);
    inLogOrder(s, [late](const Entry& e) { return e.source == kC ? e.time + late : e.time; });
    std::mt19937 rng(1);
    randomBurst(s, indexAt(s, 120 * kSecond), 256, rng);
    return s;
}

struct ShapeCase {
    const char* what;
    Shape (*make)();
};

// The first entry from the n-th of the whole log on whose timestamp has bit b clear gets it set: 2^b µs ahead.
void aheadBy(Shape& s, size_t n, int b)
{
    while (n < s.entries.size() && ((s.base + s.entries[n].time) & bit(b)) != 0)
        ++n;
    damageAt(s, n, bit(b));
}

const ShapeCase kShapes[] = {
    {"two adjacent entries with bit 29 flipped",
     [] {
         Shape s;
         addRun(s, 0, 100000, 600, false);
         damageAt(s, 300, bit(29));
         damageAt(s, 301, bit(29));
         return s;
     }},
    {"two adjacent entries with bits 31 and 30 flipped",
     [] {
         Shape s;
         addRun(s, 0, 100000, 600, true);
         const size_t at = indexAt(s, 30 * kSecond) + 1;
         damageAt(s, at, bit(31));
         damageAt(s, at + 1, bit(30));
         return s;
     }},
    {"a damaged entry before a silence of 6 minutes", [] { return aroundSilence(6, true, bit(29)); }},
    {"a damaged entry after a silence of 6 minutes", [] { return aroundSilence(6, false, bit(29)); }},
    {"a damaged entry before a silence of 10 minutes", [] { return aroundSilence(10, true, bit(30)); }},
    {"a damaged entry after a silence of 10 minutes", [] { return aroundSilence(10, false, bit(31)); }},
    {"a sparse log, one entry every 5 minutes, one of them damaged",
     [] {
         Shape s;
         for (int i = 0; i < 30; ++i)
             s.entries.push_back({i % 2 ? kB : kA, uint64_t(i) * 5 * kMinute});
         damageAt(s, 13, bit(30));
         return s;
     }},
    {"a damaged first entry", [] { return damagedNear(false, 0, bit(30)); }},
    // The first CAN frame, after the first CPU timestamp.
    {"a damaged first entry, with cyclic CPU timestamps", [] { return damagedNear(true, 1, bit(30)); }},
    {"a damaged first cyclic CPU timestamp", [] { return damagedNear(true, 0, bit(29)); }},
    {"a cyclic CPU timestamp with bit 28 flipped",
     [] {
         Shape s;
         s.base = 0x10000000; // bit 28 set: the flip takes it back 268 s
         addRun(s, 0, 500000, 600, true);
         damage(s, kCpu, 100, bit(28));
         return s;
     }},
    {"a silence of the whole log of 69 minutes after 30 minutes",
     [] {
         Shape s;
         addRun(s, 0, kSecond, 30 * 60, false);
         addRun(s, 99 * kMinute, kSecond, 300, false);
         s.jumps = 1;
         return s;
     }},
    {"bit 28 flipped in a group's first entry, before the log's start",
     [] {
         Shape s;
         s.base = 0x10000000; // B's first timestamp has bit 28 set: the flip puts it 238 s before the start
         for (int i = 0; i < 120; ++i) {
             s.entries.push_back({kA, uint64_t(i) * kSecond});
             if (i >= 30)
                 s.entries.push_back({kB, uint64_t(i) * kSecond + 1000});
         }
         damage(s, kB, 0, bit(28));
         return s;
     }},
    {"0.1 % random flips of bits 29 to 31 in a 20-minute log",
     [] {
         Shape s;
         s.base = 0xC0000000u; // the 32-bit counter wraps after 17.9 minutes
         addRun(s, 0, 10000, 20 * 60 * 100, true);
         std::mt19937 rng(56);
         std::uniform_int_distribution<size_t> pick(0, s.entries.size() - 1);
         std::uniform_int_distribution<int> bits(29, 31);
         for (size_t n = 0; n < s.entries.size() / 1000; ++n)
             s.entries[pick(rng)].flip ^= bit(bits(rng));
         // And one adjacent pair of the same bit, in any case.
         damageAt(s, 5000, bit(29));
         damageAt(s, 5001, bit(29));
         return s;
     }},
    // ---- bursts of damaged entries, damage at the start and the end, a restart followed by damage
    {"a burst of 9 entries with bit 30 flipped, at 1 Hz", [] { return withBurst(kSecond, 90, false, 90, 9, bit(30)); }},
    {"a burst of 12 entries with bit 29 flipped", [] { return withBurst(100000, 600, false, 500, 12, bit(29)); }},
    {"a burst of 20 entries with bit 31 flipped", [] { return withBurst(100000, 600, true, 700, 20, bit(31)); }},
    {"4 bursts of 12 random values in 30 minutes at 1 Hz",
     [] {
         Shape s;
         addRun(s, 0, kSecond, 30 * 60, true);
         std::mt19937 rng(64);
         for (const size_t at : {500u, 1700u, 2900u, 4100u})
             randomBurst(s, at, 12, rng);
         return s;
     }},
    {"6 bursts of 9 to 20 random values",
     [] {
         Shape s;
         addRun(s, 0, 100000, 3000, false);
         std::mt19937 rng(640);
         const size_t lengths[] = {9, 11, 13, 15, 17, 20};
         for (size_t b = 0; b < 6; ++b)
             randomBurst(s, 500 + 1000 * b, lengths[b], rng);
         return s;
     }},
    {"a burst of 64 entries with bit 30 flipped", [] { return withBurst(100000, 600, false, 400, 64, bit(30)); }},
    {"a burst of 64 random values",
     [] {
         Shape s;
         addRun(s, 0, 100000, 600, true);
         std::mt19937 rng(6464);
         randomBurst(s, 400, 64, rng);
         return s;
     }},
    {"the first 5 entries with bit 31 flipped", [] { return withBurst(kSecond, 90, false, 0, 5, bit(31)); }},
    {"the first 4 entries random",
     [] {
         Shape s;
         addRun(s, 0, kSecond, 90, false);
         std::mt19937 rng(4);
         randomBurst(s, 0, 4, rng);
         return s;
     }},
    // The log's pace is the gap within a bunch, so that each cycle is a jump, landing within the jitter of the line
    // of the cycle before: no return to a line left, which the log's own entries lie on far more closely.
    {"the first 4 entries random, then A, B and C every 5 s, 144 us apart",
     [] {
         Shape s;
         addEvery(s, kA, 0, 5 * kSecond, 60);
         addEvery(s, kB, 144, 5 * kSecond, 60);
         addEvery(s, kC, 288, 5 * kSecond, 60);
         inLogOrder(s);
         std::mt19937 rng(87);
         randomBurst(s, 0, 4, rng);
         return s;
     }},
    {"one first entry before a silence of the whole log of 10 minutes",
     [] {
         Shape s;
         s.entries.push_back({kA, 0});
         addRun(s, 10 * kMinute, 100000, 10, false);
         s.jumps = 1;
         return s;
     }},
    {"the last entry with bit 28 flipped",
     [] {
         Shape s;
         addRun(s, 0, 100000, 600, false);
         damageAt(s, s.entries.size() - 1, bit(28)); // 268 s after the log's end
         return s;
     }},
    {"the last entry with bit 30 flipped",
     [] {
         Shape s;
         addRun(s, 0, 100000, 600, true);
         damageAt(s, s.entries.size() - 1, bit(30));
         return s;
     }},
    {"the last entry random",
     [] {
         Shape s;
         addRun(s, 0, 100000, 600, false);
         std::mt19937 rng(1);
         randomAt(s, s.entries.size() - 1, rng);
         return s;
     }},
    {"the last three entries with bit 28, bit 30 and a random value",
     [] {
         Shape s;
         addRun(s, 0, 100000, 600, false);
         const size_t n = s.entries.size();
         damageAt(s, n - 3, bit(28));
         damageAt(s, n - 2, bit(30));
         std::mt19937 rng(3);
         randomAt(s, n - 1, rng);
         return s;
     }},
    {"a restart of the clock at 30 s, its second and third entries damaged",
     [] { return restartThenDamage(100000, 300, 0x100); }},
    // ---- shapes the log's time took right before
    {"bursts of 2 to 8 entries, of one bit and of random values",
     [] {
         Shape s;
         addRun(s, 0, 100000, 6000, true);
         std::mt19937 rng(28);
         for (size_t n = 2; n <= 8; ++n) {
             burst(s, 1000 * n, n, bit(29 + int(n % 3)));
             randomBurst(s, 1000 * n + 500, n, rng);
         }
         return s;
     }},
    {"a restart of the clock at 30 s",
     [] {
         Shape s;
         addRun(s, 0, 100000, 300, false);
         addRun(s, restarted(s, 30 * kSecond, 0x100), 100000, 300, false);
         s.jumps = 1;
         return s;
     }},
    // ---- the shapes of a burst of damage that the log's time once read as a jump of the whole log
    // Ten entries each with bit 29, bit 31 and bit 28 flipped (bit 28 is set in the good ones): lines 537 s, 2147 s
    // and 4027 s ahead, each reached by a forward jump of less than half a wrap, the good line after them a wrap on.
    {"30 entries in a row, each with one of bits 28 to 31 flipped, at 1 Hz",
     [] {
         Shape s;
         s.base = 0x11000000;
         addRun(s, 0, kSecond, 120, false);
         const int bits[] = {29, 31, 28};
         for (size_t i = 0; i < 30; ++i)
             damageAt(s, 100 + i, bit(bits[i / 10]));
         return s;
     }},
    {"a restart of the clock at 30 s to 5000 us at 1 Hz, its second and third entries with bit 30 flipped",
     [] { return restartThenDamage(kSecond, 60, 5000); }},
    {"three entries, the middle one with bit 31 flipped",
     [] {
         Shape s;
         s.entries = {{kA, 0}, {kA, kSecond}, {kB, 2 * kSecond}};
         damageAt(s, 1, bit(31));
         return s;
     }},
    {"one entry a minute, plausible lines of 12 and 11 entries",
     [] {
         Shape s;
         for (int i = 0; i < 200; ++i)
             s.entries.push_back({i % 2 ? kB : kA, uint64_t(i) * kMinute});
         std::mt19937 rng(12);
         plausibleLine(s, 60, 12, 20 * int64_t(kMinute), 2 * kMinute, rng);
         plausibleLine(s, 130, 11, -25 * int64_t(kMinute), 2 * kMinute, rng);
         return s;
     }},
    {"bursts of 60 random values at 1 Hz",
     [] {
         Shape s;
         addRun(s, 0, kSecond, 600, true);
         std::mt19937 rng(60);
         randomBurst(s, 300, 60, rng);
         randomBurst(s, 1200, 60, rng);
         return s;
     }},
    {"a line of 130 entries 20 to 40 s ahead in small steps, at 1 Hz",
     [] {
         Shape s;
         addRun(s, 0, kSecond, 600, false);
         std::mt19937 rng(17);
         plausibleLine(s, 400, 130, 20 * int64_t(kSecond), 1350000, rng);
         return s;
     }},
    {"1 % random timestamps, two messages every 500 us for 30 s", [] { return onePercentRandom(false); }},
    // Values within the jitter of the log's time: one ahead of the log must not take the log's time with it, or
    // the good entries of its message after it lie behind its record.
    {"a value 10 s ahead of its own, two messages every 1 ms",
     [] {
         Shape s;
         addRun(s, 0, 1000, 30000, false);
         offsetAt(s, 20001, 10 * int64_t(kSecond));
         return s;
     }},
    {"1 % random values, those near the log's time too, two messages every 500 us for 30 s",
     [] { return onePercentRandom(true); }},
    {"a message's entry 10 s behind its last record",
     [] {
         Shape s;
         addRun(s, 0, kSecond, 90, false);
         offsetAt(s, 101, -10 * int64_t(kSecond)); // B at 50.5 s
         return s;
     }},
    {"a burst of 65 entries with bit 29 flipped", [] { return withBurst(100000, 1200, false, 700, 65, bit(29)); }},
    {"a plausible line of 100 entries",
     [] {
         Shape s;
         addRun(s, 0, 100000, 1200, false);
         std::mt19937 rng(100);
         plausibleLine(s, 700, 100, -3000 * int64_t(kSecond), 200000, rng);
         return s;
     }},
    {"a burst of 256 entries with bit 30 flipped", [] { return withBurst(100000, 1200, true, 700, 256, bit(30)); }},
    {"a burst of 300 random values", [] { return withRandomBurst(100000, 1500, false, 1000, 300, 300); }},
    {"a burst of 40 entries left out across 20 s, at 1 Hz",
     [] { return withBurst(kSecond, 300, false, 200, 40, bit(29)); }},
    {"silences of the whole log of 2 and 5 hours",
     [] {
         Shape s;
         addRun(s, 0, 100000, 300, false);
         // The counter shows a silence only up to its wraps: the log's time moves by what it shows.
         const uint64_t wrap = 1ull << 32;
         const uint64_t second = 30 * kSecond + (120 * kMinute) % wrap;
         addRun(s, second, 100000, 300, false);
         addRun(s, second + 30 * kSecond + (300 * kMinute) % wrap, 100000, 300, false);
         s.jumps = 2;
         return s;
     }},
    // ---- undamaged logs in the traffic shapes of real buses: nothing is left out, every record lies at its time
    {"three messages sent one after the other once a second, 97 us apart, 8 s",
     [] { return cycles(3, kSecond, 97, 8); }},
    {"four messages every 2 s, 1 ms apart, 400 s", [] { return cycles(4, 2 * kSecond, 1000, 200); }},
    {"five messages every 0.5 s, 10 ms apart, 400 s", [] { return cycles(5, 500000, 10000, 800); }},
    {"A every 10 ms for 1 s, 20 s of the 1 s message B alone, then A again",
     [] {
         return fastBesideSlow(22, {{0, 1}, {21, 22}});
     }},
    {"A every 10 ms stopping for good, the 1 s message B going on for 19 s",
     [] {
         return fastBesideSlow(29, {{0, 10}});
     }},
    {"the 1 s message B alone for 60 s before A every 10 ms joins",
     [] {
         return fastBesideSlow(70, {{60, 70}});
     }},
    {"A every 10 ms stopping for good, the 1 s message B going on for 2 s to the log's end",
     [] { return fastBesideSlow(12, {{0, 10}}); }},
    {"A every 10 ms stopping for good, the 1 s message B going on for 3 s to the log's end",
     [] { return fastBesideSlow(13, {{0, 10}}); }},
    {"the log's last entry 134 s ahead (bit 27), two messages every 100 ms",
     [] {
         Shape s;
         addRun(s, 0, 100000, 600, false);
         damageAt(s, 1199, bit(27));
         return s;
     }},
    {"a silence of the whole log of 4000 s that the counter shows as a step back, after 20 minutes at 1 Hz",
     [] {
         Shape s;
         addRun(s, 0, kSecond, 1200, false);
         addRun(s, 1200 * kSecond + 4000 * kSecond, kSecond, 600, false);
         s.jumps = 1;
         return s;
     }},
    {"a silence of the whole log of 4000 s that the counter shows as a step back, after 10 minutes at 10 Hz, CPU "
     "timestamps",
     [] {
         Shape s;
         addRun(s, 0, 100000, 6000, true);
         addRun(s, 600 * kSecond + 4000 * kSecond, 100000, 3000, true);
         s.jumps = 1;
         s.warnings << QStringLiteral("One or more cyclic sync-timestamps are missing."); // (in the silence)
         return s;
     }},
    // The counter shows the silence as a step back of 2^29 µs less 0.34 s: a flipped bit 29 would put the log's
    // entries that far from their line to the microsecond, not a third of a second off.
    {"76 s of A and B at 1 Hz, then a silence of the whole log that the counter shows as a step back of 536.5 s",
     [] {
         Shape s;
         addRun(s, 0, kSecond, 76, false);
         addRun(s, 75500000 + (1ull << 32) - (1u << 29) + 340000, kSecond, 175, false);
         s.jumps = 1;
         return s;
     }},
    // A start too short to be the log by its length alone, then a silence longer than half a wrap: the messages
    // stepping each by its own step say that start is the log, as damage does not.
    {"A and B every 60 s for 14 minutes, then a silence of the whole log of 55 minutes that the counter shows as a "
     "step back, and 30 minutes more",
     [] {
         Shape s;
         addRun(s, 0, kMinute, 14, false);
         addRun(s, 68 * kMinute, kMinute, 30, false);
         s.jumps = 1;
         return s;
     }},
    // The counter shows the silence as a step back of 127.5 s, within a sparse line's reach of a flipped bit 27 or
    // 29; the message's own step of 300 s tells it is none, to the microsecond.
    {"one message every 5 minutes for 30 minutes, then a silence of the whole log that the counter shows as a step "
     "back of 127.5 s, and 30 minutes more",
     [] {
         Shape s;
         s.base = 3824645480u;
         addEvery(s, kA, 0, 5 * kMinute, 7);
         addEvery(s, kA, 30 * kMinute + (1ull << 32) - 127500000, 5 * kMinute, 7);
         s.jumps = 1;
         return s;
     }},
    {"A every second, B and C together every 2 s, for 8 s, a silence of the whole log of 45 minutes that the counter "
     "shows as a step back, 8 s more, then a restart of the clock to 1 s",
     [] {
         Shape s;
         const auto stretch = [&s](uint64_t from, uint64_t seconds) {
             addEvery(s, kA, from + 262453, kSecond, seconds);
             addEvery(s, kB, from, 2 * kSecond, seconds / 2);
             addEvery(s, kC, from + 11788, 2 * kSecond, seconds / 2);
         };
         stretch(0, 8);
         stretch(8 * kSecond + 45 * kMinute, 8);
         stretch(restarted(s, 16 * kSecond + 45 * kMinute, kSecond), 60);
         inLogOrder(s);
         s.jumps = 2;
         return s;
     }},
    {"a short log: A and B at 1 Hz for 30 s, a silence of 10 minutes, then 100 s more",
     [] {
         Shape s;
         addRun(s, 0, kSecond, 30, false);
         addRun(s, 630 * kSecond, kSecond, 100, false);
         s.jumps = 1;
         return s;
     }},
    {"a short sparse log: three messages every 60 s",
     [] {
         Shape s;
         addEvery(s, kA, 0, kMinute, 20);
         addEvery(s, kB, 20 * kSecond, kMinute, 20);
         addEvery(s, kC, 40 * kSecond, kMinute, 19);
         inLogOrder(s);
         return s;
     }},
    // The log's start goes at a pace of its own, slower than the log after it: nothing before its steps contradicts
    // them. (Off the pace the log goes on at, the steps of 33 s are said as jumps.)
    {"two messages once a minute 27 s apart for 30 minutes, then one every 10 s joins",
     [] {
         Shape s;
         addEvery(s, kA, 0, kMinute, 31);
         addEvery(s, kB, 26719581, kMinute, 31);
         addEvery(s, kC, 30 * kMinute + 32 * kSecond, 10 * kSecond, 270);
         inLogOrder(s);
         s.jumps = 30;
         return s;
     }},
    {"one message every minute, a pause of 6 minutes after its second entry, then two of them 4 ms apart",
     [] {
         Shape s;
         addEvery(s, kA, 0, kMinute, 2);
         addEvery(s, kA, 7 * kMinute, kMinute, 30);
         addEvery(s, kB, 9 * kMinute + 4286, kMinute, 28);
         inLogOrder(s);
         s.jumps = 1;
         return s;
     }},
    // Nothing but forward steps far shorter than a wrap: no reading goes round the counter.
    {"a message every minute 13 s after one every 5 minutes, both stopping, 18 minutes",
     [] {
         Shape s;
         s.base = 1417643807;
         addEvery(s, kA, 13 * kSecond - 80, kMinute, 18);
         addEvery(s, kB, 0, 5 * kMinute, 3);
         inLogOrder(s);
         return s;
     }},
    // At the log's pace each entry lies on the line of the entries a cycle before it: the messages' cycles, not a way
    // back from damage.
    {"a message every minute, two every 5 minutes 108 us apart, 2 hours across the counter's end",
     [] {
         Shape s;
         s.base = 2343334320;
         addEvery(s, kA, 0, kMinute, 117);
         addEvery(s, kB, 249273402, 5 * kMinute, 23);
         addEvery(s, kC, 249273510, 5 * kMinute, 23);
         inLogOrder(s);
         return s;
     }},
    // At the log's end nothing after the slow message's steps contradicts them.
    {"a message every 5 s for 25 minutes beside one every 5 minutes, which goes on alone for 20 minutes more",
     [] {
         Shape s;
         addEvery(s, kA, 0, 5 * kSecond, 300);
         addEvery(s, kB, 2500000, 5 * kMinute, 9);
         inLogOrder(s);
         s.jumps = 3; // (the slow message's steps, off the pace of the log before them)
         return s;
     }},
    {"one message every minute: 20 entries, a silence of 463 s, 19 entries, a silence of 523 s, two entries",
     [] {
         Shape s;
         addEvery(s, kA, 0, kMinute, 20);
         addEvery(s, kA, 19 * kMinute + 463 * kSecond, kMinute, 19);
         addEvery(s, kA, 37 * kMinute + 986 * kSecond, kMinute, 2);
         s.jumps = 2;
         return s;
     }},
    // Two real silences that together go round the counter, a line longer than any burst between them.
    {"a message every 5 s: 141 entries, a silence of 3761 s, 282 entries, a silence of 3716 s, 300 entries",
     [] {
         Shape s;
         addEvery(s, kA, 0, 5 * kSecond, 141);
         addEvery(s, kA, 700 * kSecond + 3761 * kSecond, 5 * kSecond, 282);
         addEvery(s, kA, 700 * kSecond + 3761 * kSecond + 1405 * kSecond + 3716 * kSecond, 5 * kSecond, 300);
         s.jumps = 2;
         return s;
     }},
    {"a 1 ms message silent for 30 minutes while a 1 s message, a 1 min message and the CPU timestamps go on",
     [] {
         Shape s;
         addEvery(s, kA, 0, 1000, 10000);
         addEvery(s, kA, 1810 * kSecond, 1000, 10000);
         addEvery(s, kB, 500000, kSecond, 1820);
         addEvery(s, kC, 250000, kMinute, 31);
         addEvery(s, kCpu, 0, kSecond, 1820);
         inLogOrder(s);
         return s;
     }},
    {"two restarts of the clock 60 s apart, to 0x100 and to 5000 us, at 1 Hz",
     [] { return twoRestarts(300, kSecond); }},
    {"two restarts of the clock 60 s apart, to 0x100 and to 5000 us, after 20 minutes at 1 Hz",
     [] { return twoRestarts(1200, kSecond); }},
    {"two restarts of the clock 60 s apart, to 0x100 and to 5000 us, after 10 minutes at 10 Hz",
     [] { return twoRestarts(6000, 100000); }},
    // The first restart is one that the counter shows as a step forward, and between the two lie fewer entries than
    // make a line of the log's: the second lands where the clock starts, after the log's plain start.
    {"two restarts of the clock 60 s apart, to 0x100 and to 5000 us, after 400 s of A and B every 5 s from 3300 s on "
     "the counter",
     [] { return twoRestarts(80, 5 * kSecond, 3300000000u); }},
    // The same with A and B sent together, the first restart's step forward 7.5 s more than 2^29 us: the log's
    // entries lie on its line as closely as a pace, which no burst of a flipped bit 29 meets so far off.
    {"A and B every 5 s, 113 us apart, for 400 s, a restart of the clock to 0x100 by a step forward of 544.4 s, a "
     "minute later one to 5000 us, then 300 s",
     [] {
         Shape s;
         s.base = 3355596527u;
         const uint64_t first = restarted(s, 400 * kSecond, 0x100);
         const uint64_t second = restarted(s, first + kMinute, 5000);
         for (const uint64_t from : {uint64_t(0), first, second}) {
             const int cycles = from == 0 ? 80 : from == first ? 12 : 60;
             addEvery(s, kA, from, 5 * kSecond, cycles);
             addEvery(s, kB, from + 113, 5 * kSecond, cycles);
         }
         inLogOrder(s);
         s.jumps = 2;
         return s;
     }},
    // A restart where the counter stood past half a wrap shows as a step forward across its end; a minute later the
    // clock restarts again from the line that went on from the first.
    {"one message every 2 s: 1033 entries to 2191 s on the counter, a restart of the clock to 2.0 s, 30 entries, a "
     "restart to 0.9 s, 300 entries",
     [] { return restartsOfOne(126900389u, 2 * kSecond, 1033, {{2 * kSecond, 2009943, 30}, {1072638, 937305, 300}}); }},
    {"one message every 5 minutes for 40 minutes across a wrap, then a restart of the clock, its first entry 238 s "
     "after the counter's start",
     [] { return restartsOfOne(4017423511u, 5 * kMinute, 9, {{5 * kMinute, 237652464, 10}}); }},
    // The first entry after a restart comes a step of the slow message after the clock's start, further on than the
    // jitter; a silence later, the log goes on ahead of where the line before the restart would have been.
    {"one message every minute: 29 entries, a restart of the clock, its first entry 49.6 s after the counter's "
     "start, 31 entries, a silence of 1850 s, 29 entries",
     [] {
         Shape s = restartsOfOne(4191957913u, kMinute, 29, {{kMinute, 49593388, 31}});
         addEvery(s, kA, s.entries.back().time + 1909522007, kMinute, 29);
         s.jumps = 2;
         return s;
     }},
    // Once the fast message stops, every step of the slow ones is a jump at the log's pace; after two silences the
    // log lies more than a wrap on from where it was, as damage kept puts it, but the messages go on by their steps.
    {"A every 10 ms for 60 s, B and C every 2 s, 1.08 s apart, for 120 s, a silence of 1957 s, 44 s of B and C, a "
     "silence of 4111 s (a step back of 184 s on the counter), 14 s of B and C",
     [] {
         Shape s;
         addEvery(s, kA, 0, 10000, 6000);
         uint64_t from = kSecond;
         for (const auto& [silence, count] : {std::pair<uint64_t, uint64_t>{0, 60}, {1957 * kSecond, 22},
                                              {4111 * kSecond, 7}}) {
             from += silence;
             addEvery(s, kB, from, 2 * kSecond, count);
             addEvery(s, kC, from + 1076233, 2 * kSecond, count);
             from += count * 2 * kSecond;
         }
         inLogOrder(s);
         s.jumps = 2;
         return s;
     }},
    // Two silences take the log more than a wrap on from its first line, and the messages go on by their own steps:
    // no detour round the counter. The log's time was not known at its start: the reading took its line up from
    // nothing, which no later line lies a flipped bit off.
    {"A, B and C every minute, 93 us apart: 27 cycles, a silence of 1452 s, 54 cycles, a silence of 1954 s, 30 "
     "cycles",
     [] {
         Shape s;
         uint64_t from = 0;
         for (const auto& [silence, count] : {std::pair<uint64_t, int>{0, 27}, {1452 * kSecond, 54},
                                              {1954 * kSecond, 30}}) {
             from += silence;
             Shape cycle = cycles(3, kMinute, 93, count);
             for (Entry& e : cycle.entries)
                 s.entries.push_back({e.source, e.time + from});
             from += uint64_t(count) * kMinute;
         }
         s.jumps = 101; // (the two silences and each cycle's step, off the pace of the log's bunched entries)
         return s;
     }},
    // A slow start whose steps lie within the jitter of the line it left, a restart near the counter's start, then a
    // faster message: the entries before the fast one set the pace.
    {"one message every 5 s: 19 entries, a restart of the clock to 4.6 s, 11 entries, a silence of 159 s, then one "
     "every 20 ms joins",
     [] {
         Shape s = restartsOfOne(1896334354u, 5 * kSecond, 19, {{5 * kSecond, 4594979, 11}});
         addEvery(s, kB, s.entries.back().time + 158792281, 20000, 2000);
         inLogOrder(s);
         s.jumps = 2;
         return s;
     }},
    {"three messages every 2 s, 152 us apart, and one every second, for 66 s, a restart of the clock to 1.5 s, two "
     "of the four go on for 60 s, then one every 20 ms joins",
     [] {
         Shape s;
         s.base = 1965138090u;
         addEvery(s, kA, 0, 2 * kSecond, 34);
         addEvery(s, kB, 152, 2 * kSecond, 34);
         addEvery(s, kC, 304, 2 * kSecond, 34);
         addEvery(s, kD, 638042, kSecond, 66);
         const uint64_t from = restarted(s, 66638042, 1505572);
         addEvery(s, kD, from, kSecond, 60);
         addEvery(s, kA, from + 1361958, 2 * kSecond, 30);
         addEvery(s, kE, from + 59940040, 20000, 3000);
         inLogOrder(s);
         s.jumps = 1;
         return s;
     }},
    // Three entries of the plain start and a restart: the stretch before the restart is no stray.
    {"a message every second and another 0.47 s after its third entry, a restart of the clock to 1.6 s, then a 1 ms "
     "message joins",
     [] {
         Shape s;
         s.base = 346606666u;
         addEvery(s, kC, 0, kSecond, 3);
         addEvery(s, kA, 2465049, 5 * kSecond, 1);
         const uint64_t from = restarted(s, 3 * kSecond, 1648875);
         addEvery(s, kC, from, kSecond, 10);
         addEvery(s, kB, from + 2894783, 1000, 5000);
         inLogOrder(s);
         s.jumps = 1;
         return s;
     }},
    // A restart near the counter's start that the counter shows as a step forward, a minute later another one: the
    // two jumps go round the counter, but the second lands where the clock starts, after a line of the log's.
    {"one message every second: 190 entries, a restart of the clock to 0.9 s, 60 entries, a restart to 0.8 s, 56 "
     "entries",
     [] { return restartsOfOne(3591084793u, kSecond, 190, {{kSecond, 932025, 60}, {kSecond, 775165, 56}}); }},
    // After a restart of the clock the log goes on past where the clock stood before it, a slow message alone at
    // the end: its steps are jumps, each far shorter than the clock stepped back.
    {"two messages every 10 s, 113 us apart, and one every 5 minutes, for 10 minutes, the bus asleep, a restart of the "
     "clock to 9.2 s, the two go on for 3 and 4.5 minutes, the slow one alone for 30 minutes",
     [] {
         Shape s;
         s.base = 4235149508u;
         addEvery(s, kA, 0, 10 * kSecond, 61);
         addEvery(s, kB, 113, 10 * kSecond, 61);
         addEvery(s, kC, 200299413, 5 * kMinute, 2);
         const uint64_t from = restarted(s, 4363972702, 9187618);
         addEvery(s, kA, from, 10 * kSecond, 19);
         addEvery(s, kB, from + 113, 10 * kSecond, 28);
         addEvery(s, kC, from + 190299413, 5 * kMinute, 7);
         inLogOrder(s);
         s.jumps = 7; // (the restart and the slow message's steps, off the pace of the log before them)
         return s;
     }},
    // A restart of the clock, then a silence longer than half a wrap: the jump goes further than the clock stepped
    // back, but lands nowhere near the line before the restart.
    {"a message every 100 ms for 2 minutes, a restart of the clock to 0.9 s, 48 entries, a silence of 3628 s, 7 "
     "entries",
     [] {
         Shape s;
         s.base = 456597848u;
         addEvery(s, kA, 0, 100000, 1200);
         const uint64_t from = restarted(s, 120 * kSecond, 932175);
         addEvery(s, kA, from, 100000, 48);
         addEvery(s, kA, from + 4800000 + 3628 * kSecond, 100000, 7);
         s.jumps = 2;
         return s;
     }},
    // Zeros look like a restart of the clock until the entries after them go back to the log's line.
    {"a burst of 100 zeros after 20 minutes at 1 Hz", [] { return zerosAt(0x01000000, 1200); }},
    // Memory erased to zeros or ones at the log's start stands still on one value, as no clock does: the log begins
    // after it, whichever way its first good timestamp lies from it.
    {"the first 60 entries zeros, then A and B every 5 ms from 3900 s on the counter",
     [] { return standingStart(uint32_t(3900 * kSecond), 0); }},
    {"the first 60 entries all ones, then A and B every 5 ms from 2400 s on the counter",
     [] { return standingStart(uint32_t(2400 * kSecond), UINT32_MAX); }},
    {"a burst of 100 zeros 30 s after the counter's start, at 1 Hz",
     [] { return zerosAt(uint32_t(30 * kSecond - 1200 * kSecond), 1200); }},
    // ---- a message written late, bursts at 1 Hz
    {"a message every 10 ms written 0.3 s after its timestamps beside two at 1 Hz, a burst of 256 random values",
     [] { return lateMessage(10000, 300000); }},
    {"a message at 1 Hz written 5 s after its timestamps beside two more, a burst of 256 random values",
     [] { return lateMessage(kSecond, 5 * kSecond); }},
    {"a message at 1 Hz written 5 s after its timestamps beside one every 20 ms, a silence of the whole log of 30 "
     "minutes",
     [] {
         Shape s;
         const uint64_t after = 60 * kSecond + 30 * kMinute;
         addEvery(s, kA, 0, 20000, 3000);
         addEvery(s, kA, after, 20000, 3000);
         addEvery(s, kC, 2000, kSecond, 55);
         addEvery(s, kC, after + 2000, kSecond, 55);
         inLogOrder(s, [](const Entry& e) { return e.source == kC ? e.time + 5 * kSecond : e.time; });
         s.jumps = 1;
         return s;
     }},
    {"a burst of 60 random values at 1 Hz", [] { return withRandomBurst(kSecond, 600, false, 300, 60, 60); }},
    // ---- one damaged value a little ahead costs only itself
    {"one entry 8.192 ms ahead (bit 13), two messages every 1 ms",
     [] {
         Shape s;
         addRun(s, 0, 1000, 10000, false);
         aheadBy(s, 10000, 13);
         return s;
     }},
    {"one entry 8.39 s ahead (bit 23), one message at 1 Hz",
     [] {
         Shape s;
         addEvery(s, kA, 0, kSecond, 300);
         aheadBy(s, 150, 23);
         return s;
     }},
    {"five entries in a row 2.1 s ahead (bit 21), A and B sent together every 2 ms, C every 2 ms written 0.3 s late",
     [] {
         Shape s;
         for (uint64_t t = 300000; t < 10 * kSecond; t += 2000) {
             s.entries.push_back({kA, t});
             s.entries.push_back({kB, t + 100});
             s.entries.push_back({kC, t - 300000 + 200});
         }
         size_t n = 6000;
         while (((s.base + s.entries[n].time) | (s.base + s.entries[n + 4].time)) & bit(21))
             n += 3;
         for (size_t i = n; i < n + 5; ++i)
             damageAt(s, i, bit(21));
         return s;
     }},
    {"A every 5 ms, B every 5 ms written 5 s late, one entry of B with the timestamp of A's before it",
     [] {
         Shape s;
         for (uint64_t t = 5 * kSecond; t < 15 * kSecond; t += 5000) {
             s.entries.push_back({kA, t});
             s.entries.push_back({kB, t - 5 * kSecond + 100});
         }
         Entry& e = s.entries[1001];
         e.flip = uint32_t(s.base + s.entries[1000].time) ^ uint32_t(s.base + e.time);
         return s;
     }},
    // Nothing after them tells the first entries of a log far behind its line from a silence of the whole log after
    // them: the log is read as the silence, whole, and says the jump.
    {"128 entries 25 ms apart, then a silence of the whole log of 56 minutes, then 4800 at 1 Hz",
     [] {
         Shape s;
         s.base = uint32_t(0x01000000 - 56 * kMinute); // the timestamps of a damaged line 56 minutes behind
         for (uint64_t k = 0; k < 128; ++k)
             s.entries.push_back({k % 2 == 0 ? kA : kB, k * 25000});
         addRun(s, 56 * kMinute + 64 * kSecond, kSecond, 2400, false);
         s.jumps = 1;
         return s;
     }},
    {"the first 64 entries, then a silence of the whole log of 19 s, two messages every 100 ms",
     [] {
         Shape s;
         s.base = 0x10000000 - 19 * kSecond; // the same timestamps as those of the row before
         addRun(s, 0, 100000, 32, false);
         addRun(s, 3200000 + 19 * kSecond, 100000, 568, false);
         s.jumps = 1;
         return s;
     }},
    // ---- a jitter of the logger's paths
    {"a message's entry 1 ms before its own previous one, two messages every 10 ms",
     [] {
         Shape s;
         addRun(s, 0, 10000, 3000, false);
         // A's entry 1500 (entry 3000 of the log), stamped 1 ms before A's entry 1499.
         const uint64_t before = s.entries[2998].time;
         s.entries[3000].time = before - 1000;
         s.entries[3000].recordedAt = before + 1;
         s.warnings << QStringLiteral("1 entries of CAN_0_DBC lay up to 1000 µs before the entry of theirs before "
                                      "them (a jitter of the logger's paths) and were recorded 1 µs after it.");
         return s;
     }},
};

void PrintTo(const ShapeCase& c, std::ostream* os)
{
    *os << c.what;
}

class LogTimeShapes : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(LogTimeShapes, GoodRecordsKeepTheirTimesAndLeftOutEntriesAreCounted)
{
    const Shape shape = GetParam().make();
    const auto channelOf = [](int source) { return QString(QChar('A' + source)); };
    const auto identifierOf = [](int source) { return 0x100 * uint32_t(source + 1); };
    bool sent[kMessages] = {};
    for (const Entry& e : shape.entries) {
        if (e.source != kCpu)
            sent[e.source] = true;
    }
    TerminalStruct cfg(QStringLiteral("shapes"));
    for (int m = 0; m < kMessages; ++m) {
        if (sent[m])
            cfg.cfg_can[0].dbc_signals << dbcSignal(channelOf(m), identifierOf(m), 0, 32);
    }
    LogBuilder log(cfg);
    // The expected time of each good frame, by its number (the signal's value).
    std::map<uint32_t, uint64_t> expected[kMessages];
    uint64_t damaged = 0;
    uint64_t start = UINT64_MAX;
    for (uint32_t n = 0; n < shape.entries.size(); ++n) {
        const Entry& e = shape.entries[n];
        const uint32_t raw = uint32_t(shape.base + e.time) ^ e.flip;
        damaged += e.flip != 0;
        if (e.source == kCpu) {
            log.add(timedEntry(11, 0, raw, QByteArray()));
            continue;
        }
        log.add(canEntry(0, raw, identifierOf(e.source), le(n, 4) + QByteArray(4, '\0')));
        if (e.flip == 0) {
            const uint64_t at = e.recordedAt == kOwnTime ? e.time : e.recordedAt;
            expected[e.source][n] = at;
            start = std::min(start, at);
        }
    }
    const QString name = QStringLiteral("shape_%1").arg(&GetParam() - kShapes);
    const WorkerRun run = runWorker(log.write(name + QStringLiteral(".rld")), name);
    ASSERT_TRUE(run.completed()) << run.all().toStdString();
    EXPECT_TRUE(run.errors.isEmpty()) << run.all().toStdString();

    uint64_t leftOut = 0;
    int jumps = 0;
    QStringList others;
    const QRegularExpression leftOutLine(QStringLiteral(
        "^(\\d+) entries of .* (had a damaged timestamp and were left out\\.|were left out as possibly damaged: .*)$"));
    for (const QString& w : run.warnings) {
        const auto m = leftOutLine.match(w);
        if (m.hasMatch())
            leftOut += m.captured(1).toULongLong();
        else if (w.startsWith(QStringLiteral("The log's time jumps ")))
            ++jumps;
        else
            others << w;
    }
    EXPECT_EQ(leftOut, damaged) << run.warnings.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(jumps, shape.jumps) << run.warnings.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(others.join(QLatin1Char('\n')), shape.warnings.join(QLatin1Char('\n')));

    const Converted file = readConverted(run.output);
    for (int source = 0; source < kMessages; ++source) {
        if (!sent[source])
            continue;
        const QString channel = channelOf(source);
        const int dg = file.group(channel);
        ASSERT_GE(dg, 0);
        const std::vector<int64_t> times = file.timesUs(dg);
        const std::vector<double> numbers = file.numbers(dg, channel);
        ASSERT_EQ(times.size(), numbers.size());
        std::map<uint32_t, uint64_t> got;
        for (size_t i = 0; i < times.size(); ++i)
            got[uint32_t(numbers[i])] = uint64_t(times[i]) + start;
        size_t wrong = 0;
        for (const auto& [n, t] : expected[source]) {
            const auto it = got.find(n);
            if (it == got.end() || it->second != t) {
                if (++wrong <= 5) {
                    ADD_FAILURE() << channel.toStdString() << " frame " << n << " at " << t << " µs: "
                                  << (it == got.end() ? std::string("missing")
                                                      : "at " + std::to_string(it->second) + " µs");
                }
            }
        }
        EXPECT_EQ(wrong, 0u) << channel.toStdString();
        EXPECT_EQ(got.size(), expected[source].size()) << channel.toStdString() << ": records added";
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, LogTimeShapes, ::testing::ValuesIn(kShapes), caseName<ShapeCase>);

} // namespace

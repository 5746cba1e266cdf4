#include "conversion_test_util.h"
#include "mdf4_channelgroup_list.h"

#include <algorithm>
#include <cstring>

using namespace convtest;

namespace {

constexpr uint64_t kWrap = 1ull << 32;

QByteArray cpuEntry(uint8_t iface, uint32_t timestamp)
{
    return timedEntry(11, iface, timestamp, QByteArray());
}

void feedCpu(Conversion& c, uint8_t iface, std::initializer_list<uint32_t> stamps)
{
    for (uint32_t t : stamps) {
        const StdLogEntry e = entryOf(cpuEntry(iface, t));
        EXPECT_TRUE(c.cpu.processLogEntry(&e));
    }
}

struct Channel : TestChannel {
    Channel() : TestChannel(QStringLiteral("sig"), 2, 1) {}
};

// ---- checkTimestamp ---------------------------------------------------------------------------------------------

TEST(CheckTimestamp, FirstEntryIsTakenAsItIs)
{
    Conversion c;
    Channel ch;
    ch.context = &c.context;
    EXPECT_FALSE(ch.checkTimestamp(1000));
    EXPECT_EQ(ch.timestamp, 1000u);
    EXPECT_EQ(ch.sampleCount, 1u);
    EXPECT_EQ(ch.minInterval, UINT64_MAX);
    EXPECT_EQ(ch.sumInterval, 0u);
    EXPECT_EQ(ch.maxInterval, 0u);
    EXPECT_TRUE(c.messages.status.empty());
}

TEST(CheckTimestamp, FirstEntryAtZeroIsNoWrap)
{
    Conversion c;
    Channel ch;
    ch.context = &c.context;
    EXPECT_FALSE(ch.checkTimestamp(0));
    EXPECT_FALSE(ch.checkTimestamp(0));
    EXPECT_EQ(ch.timestamp, 0u);
    EXPECT_EQ(ch.sampleCount, 2u);
    EXPECT_EQ(ch.minInterval, 0u);
}

TEST(CheckTimestamp, WrapWithoutSyncSources)
{
    Conversion c;
    Channel ch;
    ch.context = &c.context;
    ch.checkTimestamp(4294967040u);
    EXPECT_TRUE(ch.checkTimestamp(100));
    EXPECT_EQ(ch.timestamp, 4294967396u);
    ASSERT_EQ(c.messages.status.size(), 1u);
    EXPECT_EQ(c.messages.status[0],
              "->(timestamp_now < timestamp_last), apply 32-Bit overflow-adjustment (now:100 last:4294967040), "
              "adjusted:4294967396. ReqType: 2, ReqNr: 0");
    EXPECT_EQ(ch.minInterval, 356u);
    EXPECT_EQ(ch.maxInterval, 356u);
}

TEST(CheckTimestamp, InitialAdjustmentAgainstTheLatestTimestamp)
{
    Conversion c;
    c.cpu.latestTimestamp = 4026531840u;
    Channel far;
    far.context = &c.context;
    EXPECT_TRUE(far.checkTimestamp(16));
    EXPECT_EQ(far.timestamp, 4294967312u);
    ASSERT_EQ(c.messages.status.size(), 1u);
    EXPECT_EQ(c.messages.status[0],
              "Initial timestamp adjustment applied, difference of 4026531824 uSeconds at logstart between "
              "signal-timestamps. Signals were captured during 32-Bit timestamp-overflow, timestamp 16 was adjusted "
              "to 4294967312.)");

    Channel near;
    near.context = &c.context;
    EXPECT_FALSE(near.checkTimestamp(4026531840u - 0x50000000u));
    EXPECT_EQ(near.timestamp, 4026531840u - 0x50000000u);
}

// Without sync sources only a channel's first timestamp is compared with the conversion's latest one: a later
// sample, or a first one ahead of the latest (a message first seen late in a long log), keeps its value; a first
// one whole periods behind is moved into the latest one's period. The fast path agrees in every case.
TEST(CheckTimestamp, InitialAdjustmentOnlyForAChannelsFirstTimestampBehindTheLatest)
{
    const struct {
        const char* what;
        uint64_t latest;
        uint64_t previous; // the channel's timestamp before, with sampleCount 1; 0: the channel's first sample
        uint32_t raw;
        uint64_t expected;
    } cases[] = {
        {"later sample far ahead of the latest", 2000000000u, 1000, 1500000000u, 1500000000u},
        {"first sample 25 minutes after the latest", 100000000u, 0, 1600000000u, 1600000000u},
        {"first sample just within the margin", 0x60000000u, 0, 0x10000000u, 0x10000000u},
        {"first sample after one wrap", kWrap + 1000, 0, 2000, kWrap + 2000},
        {"first sample after two wraps", 2 * kWrap + 1000, 0, 500, 2 * kWrap + 500},
    };
    for (const auto& k : cases) {
        Conversion c;
        c.cpu.latestTimestamp = k.latest;
        Channel ch;
        ch.context = &c.context;
        if (k.previous != 0) {
            ch.timestamp = k.previous;
            ch.sampleCount = 1;
        }
        uint64_t quiet = 0;
        const bool isQuiet = ch.quietTimestamp(k.raw, quiet);
        const bool adjusted = ch.checkTimestamp(k.raw);
        EXPECT_EQ(ch.timestamp, k.expected) << k.what;
        EXPECT_EQ(adjusted, k.expected != k.raw) << k.what;
        EXPECT_EQ(isQuiet, !adjusted) << k.what;
        if (isQuiet) {
            EXPECT_EQ(quiet, k.expected) << k.what;
        }
    }
}

TEST(CheckTimestamp, SyncSourcesMoveALateChannelForward)
{
    Conversion c;
    feedCpu(c, 0, {4000000000u, 705032704u}); // a wrap: 705,032,704 + 2^32 = 5,000,000,000
    ASSERT_EQ(c.cpu.sources[0]->timestamp, 5000000000ull);
    Channel ch;
    ch.context = &c.context;
    ch.timestamp = 100;
    ch.sampleCount = 1;
    c.messages.status.clear();
    EXPECT_TRUE(ch.checkTimestamp(100));
    EXPECT_EQ(ch.timestamp, 8589934692ull);
    ASSERT_EQ(c.messages.status.size(), 1u);
    EXPECT_EQ(c.messages.status[0],
              "Timestamp adjustment applied, signal not captured for a long period, adjustment made based on "
              "sync-timestamps. Timestamp adjusted from 100 to 8589934692.");
}

TEST(CheckTimestamp, FarAheadOfTheSyncRangeIsReportedUnchanged)
{
    Conversion c;
    feedCpu(c, 0, {1000});
    Channel ch;
    ch.context = &c.context;
    const uint64_t first = c.cpu.sources[0]->timestamp;
    const uint32_t raw = uint32_t(first + 0x50000001u);
    EXPECT_TRUE(ch.checkTimestamp(raw));
    EXPECT_EQ(ch.timestamp, uint64_t(raw));
    EXPECT_TRUE(c.messages.hasStatus("Timestamp adjustment applied, signal not captured for a long period, "
                                     "adjustment made based on sync-timestamps. Timestamp adjusted from "
                                     + std::to_string(raw) + " to " + std::to_string(raw) + "."));
}

TEST(CheckTimestamp, PlausibleTimestampWithSourcesIsNotAdjusted)
{
    Conversion c;
    feedCpu(c, 0, {1000, 2000000});
    Channel ch;
    ch.context = &c.context;
    const uint64_t ts = c.cpu.sources[0]->timestamp - 500000;
    EXPECT_FALSE(ch.checkTimestamp(uint32_t(ts)));
    EXPECT_EQ(ch.timestamp, uint64_t(uint32_t(ts)));
}

TEST(CheckTimestamp, IntervalStatistics)
{
    Conversion c;
    Channel ch;
    ch.context = &c.context;
    for (uint32_t t : {0u, 10u, 20u, 50u})
        ch.checkTimestamp(t);
    EXPECT_EQ(ch.sampleCount, 4u);
    EXPECT_EQ(ch.minInterval, 10u);
    EXPECT_EQ(ch.maxInterval, 30u);
    EXPECT_EQ(ch.sumInterval, 50u);
    ch.resetSampleCount();
    ch.checkTimestamp(60);
    EXPECT_EQ(ch.sumInterval, 50u); // the first timestamp after a reset adds no interval
}

// A timestamp behind the one before (jitter within the log's time) is a negative step, not the largest one.
TEST(CheckTimestamp, AStepBackIsANegativeInterval)
{
    Channel ch;
    for (uint64_t t : {1000u, 1010u, 1004u, 1030u})
        ch.takeTimestamp(t);
    EXPECT_EQ(int64_t(ch.minInterval), -6);
    EXPECT_EQ(int64_t(ch.maxInterval), 26);
    EXPECT_EQ(int64_t(ch.sumInterval), 30);
}

TEST(CheckTimestamp, ChannelWithoutContextIsABrokenInvariant)
{
    Channel ch;
    EXPECT_FALSE(ch.checkTimestamp(5));
    EXPECT_EQ(ch.timestamp, 5u);
}

// ---- the log's time ---------------------------------------------------------------------------------------------

// One group "G" of interface 2 with a one-byte channel, added to `list`.
MDF4_ChannelGroup* addGroupG(Conversion& c, MDF4_ChannelGroupList& list)
{
    auto group = std::make_unique<TestGroup>(&c.context, QStringLiteral("G"), 2);
    group->addChannel(QStringLiteral("n"), 2, 1);
    MDF4_ChannelGroup* g = group.get();
    std::vector<std::unique_ptr<MDF4_ChannelGroup>> groups;
    groups.push_back(std::move(group));
    list.addGroups(std::move(groups));
    return g;
}

// Timed entries through a group list, one message of one group (its payload byte the entry's number): which entries
// reach the group, at which times, and how many are left out. A timestamp far from the log's time waits for the
// next entry: it is taken when the log goes on near it (or nothing follows), left out when the log goes on near
// the time before it.
TEST(LogTime, EntriesFarFromTheLogsTimeWaitForTheNextOne)
{
    constexpr uint32_t kMin = 60000000; // µs
    const struct {
        const char* what;
        std::vector<uint32_t> raw;
        std::vector<uint64_t> times; // of the entries taken, in order
        std::vector<int> taken;      // their numbers
        int jumps = 0;               // far steps of the log's time taken
    } cases[] = {
        // One message's entries come in order: one behind the message's last record is damaged (or that was),
        // unless it lies within the jitter of the logger's paths (1 ms) behind it: then it is recorded just after it,
        // once (a value repeated is damage).
        {"one a little behind the message's last record",
         {1000, 2000, 1500, 3000},
         {1000, 2000, 2001, 3000},
         {0, 1, 2, 3}},
        {"one 1 ms behind the message's last record, twice",
         {1000, 2000, 1000, 1000, 3000},
         {1000, 2000, 2001, 3000},
         {0, 1, 2, 4}},
        {"one at the message's last record", {1000, 2000, 2000, 3000}, {1000, 2000, 3000}, {0, 1, 3}},
        {"one more than 1 ms behind the message's last record, off its pace", {1000, 3000, 1999, 4000}, {1000, 3000, 4000}, {0, 1, 3}},
        {"one before the message's last two records", {1000, 2000, 3000, 1500, 4000}, {1000, 2000, 3000, 4000}, {0, 1, 2, 4}},
        // A value a little ahead (on the log's line) is the one out of order where the entries after it go on at
        // the message's pace from the record before it: it goes, they stay.
        {"one 8.192 ms ahead", {1000, 2000, 3000 + 8192, 4000, 5000}, {1000, 2000, 4000, 5000}, {0, 1, 3, 4}},
        {"two 8.192 ms ahead in a row",
         {1000, 2000, 3000 + 8192, 4000 + 8192, 5000, 6000},
         {1000, 2000, 5000, 6000},
         {0, 1, 4, 5}},
        {"the first two 8.192 ms ahead",
         {1000 + 8192, 2000 + 8192, 3000, 4000, 5000, 6000},
         {5000, 6000},
         {4, 5}},
        {"one 8.192 ms ahead, then its value twice again",
         {1000, 2000, 3000 + 8192, 3000 + 8192, 3000 + 8192, 6000, 7000},
         {1000, 2000, 6000, 7000},
         {0, 1, 5, 6}},
        // Where the message's steps are uneven nothing tells which one is out of order: the earlier one stays.
        {"one 8.192 ms ahead after an uneven step of the message",
         {1000, 2000, 6000, 7000 + 8192, 8000, 9000},
         {1000, 2000, 6000, 7000 + 8192},
         {0, 1, 2, 3}},
        {"the 32-bit counter wraps",
         {0xFFFFFF00u, 0x100, 0x200},
         {0xFFFFFF00u, kWrap + 0x100, kWrap + 0x200},
         {0, 1, 2}},
        {"the log silent as a whole for 20 minutes",
         {1000, 1000 + 20 * kMin, 2000 + 20 * kMin},
         {1000, 1000 + 20ull * kMin, 2000 + 20ull * kMin},
         {0, 1, 2},
         1},
        // Nothing before it contradicts it either: within half a wrap of the log's start, a silence.
        {"the last entry 30 minutes after the log's first two",
         {1000, 2000, 2000 + 30 * kMin},
         {1000, 2000, 2000 + 30ull * kMin},
         {0, 1, 2},
         1},
        {"a silence across the wrap",
         {0xF0000000u, 0x10, 0x20},
         {0xF0000000u, kWrap + 0x10, kWrap + 0x20},
         {0, 1, 2},
         1},
        {"bit 30 set in one entry",
         {1000, 2000, 3000 | (1u << 30), 4000, 5000},
         {1000, 2000, 4000, 5000},
         {0, 1, 3, 4}},
        {"bit 31 cleared in one entry",
         {0x80001000u, 0x80002000u, 0x00003000u, 0x80004000u},
         {0x80001000u, 0x80002000u, 0x80004000u},
         {0, 1, 3}},
        {"bit 29 set in the last but one entry", {1000, 2000 | (1u << 29), 3000}, {1000, 3000}, {0, 2}},
        {"bit 29 set in two entries one after the other",
         {1000, 2000, 3000 | (1u << 29), 4000 | (1u << 29), 5000, 6000, 7000},
         {1000, 2000, 5000, 6000, 7000},
         {0, 1, 4, 5, 6}},
        {"10 s back", {20000000, 10000000, 21000000}, {20000000, 21000000}, {0, 2}},
        {"a step back of 20 s that the log does not stay with",
         {30000000, 31000000, 11000000, 32000000, 33000000},
         {30000000, 31000000, 32000000, 33000000},
         {0, 1, 3, 4}},
        // Within the log's first entries its clock does not step back after a few: those before the step are the
        // damaged ones.
        {"a step back of 2.6 minutes after the log's first four entries",
         {200000000, 201000000, 202000000, 203000000, 45000000, 46000000, 47000000, 48000000, 49000000},
         {45000000, 46000000, 47000000, 48000000, 49000000},
         {4, 5, 6, 7, 8}},
        {"bit 30 set in the log's first four entries",
         {1000 | (1u << 30), 2000 | (1u << 30), 3000 | (1u << 30), 4000 | (1u << 30), 5000, 6000, 7000, 8000, 9000},
         {5000, 6000, 7000, 8000, 9000},
         {4, 5, 6, 7, 8}},
        {"bit 30 set in the first of nine entries",
         {1000 | (1u << 30), 2000, 3000, 4000, 5000, 6000, 7000, 8000, 9000},
         {2000, 3000, 4000, 5000, 6000, 7000, 8000, 9000},
         {1, 2, 3, 4, 5, 6, 7, 8}},
        {"entries 5 minutes apart, the fourth with bit 30 set",
         {1000, 1000 + 5 * kMin, 1000 + 10 * kMin, (1000 + 15 * kMin) ^ (1u << 30), 1000 + 20 * kMin},
         {1000, 1000 + 5ull * kMin, 1000 + 10ull * kMin, 1000 + 20ull * kMin},
         {0, 1, 2, 4}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        Conversion c;
        MDF4_ChannelGroupList list(&c.context);
        MDF4_ChannelGroup* g = addGroupG(c, list);
        for (size_t i = 0; i < k.raw.size(); ++i)
            list.dispatchLogEntry(entryOf(timedEntry(2, 0, k.raw[i], QByteArray(1, char(i)))));
        list.finishLog();
        const QByteArray records = tmpFileBytes(*g->tmpFile);
        ASSERT_EQ(records.size(), int(9 * k.taken.size()));
        std::vector<uint64_t> times;
        std::vector<int> taken;
        for (int r = 0; r < records.size(); r += 9) {
            uint64_t t = 0;
            std::memcpy(&t, records.constData() + r, 8);
            times.push_back(t);
            taken.push_back(records[r + 8]);
        }
        EXPECT_EQ(times, k.times);
        EXPECT_EQ(taken, k.taken);
        // The counter's one wrap is said; a step back within the log's time is no wrap.
        const bool wraps = std::any_of(k.times.begin(), k.times.end(), [](uint64_t t) { return t >= kWrap; });
        EXPECT_EQ(RecordingMessages::countPrefix(c.messages.status, "->(timestamp_now < timestamp_last)"),
                  wraps ? 1 : 0);
        // Counted as damaged, or (where nothing after it tells) as possibly damaged, and said so.
        const uint64_t left = k.raw.size() - k.taken.size();
        EXPECT_EQ(g->damagedTimestamps + g->possiblyDamagedTimestamps, left);
        EXPECT_EQ(RecordingMessages::countPrefix(c.messages.warnings, "The log's time jumps "), k.jumps);
        const int damagedLines = g->damagedTimestamps > 0 ? 1 : 0;
        const int possiblyLines = g->possiblyDamagedTimestamps > 0 ? 1 : 0;
        EXPECT_EQ(RecordingMessages::countPrefix(c.messages.warnings, std::to_string(g->damagedTimestamps)
                                                                          + " entries of G had a damaged timestamp and "
                                                                            "were left out."),
                  damagedLines);
        EXPECT_EQ(RecordingMessages::countPrefix(c.messages.warnings,
                                                 std::to_string(g->possiblyDamagedTimestamps)
                                                     + " entries of G were left out as possibly damaged: "),
                  possiblyLines);
        const int jitteredLines = g->jitteredTimestamps > 0 ? 1 : 0;
        EXPECT_EQ(RecordingMessages::countPrefix(c.messages.warnings,
                                                 std::to_string(g->jitteredTimestamps)
                                                     + " entries of G lay up to 1000 µs before the entry of theirs "
                                                       "before them (a jitter of the logger's paths) and were "
                                                       "recorded 1 µs after it."),
                  jitteredLines);
        EXPECT_EQ(c.messages.warnings.size(), size_t(k.jumps + damagedLines + possiblyLines + jitteredLines));
    }
}

// A log of one entry every 20 s steps beyond the jitter at every entry, along its own line: once its start is read,
// each entry reaches its group as it comes (none waits for the entries after it).
TEST(LogTime, ASlowLogsEntriesReachTheirGroupAsTheyCome)
{
    Conversion c;
    MDF4_ChannelGroupList list(&c.context);
    MDF4_ChannelGroup* g = addGroupG(c, list);
    constexpr uint32_t kEntries = 2000;
    int late = 0;
    for (uint32_t n = 0; n < kEntries; ++n) {
        list.dispatchLogEntry(entryOf(timedEntry(2, 0, 1000 + n * 20000000u, QByteArray(1, char(n)))));
        if (n >= kEntries / 2 && g->getSampleCount() != n + 1)
            ++late;
    }
    EXPECT_EQ(late, 0) << "entries waiting for later ones";
    list.finishLog();
    EXPECT_EQ(g->getSampleCount(), kEntries);
    EXPECT_TRUE(c.messages.warnings.empty());
}

// A damaged cyclic CPU timestamp is left out like any other entry; the sync streams keep their times.
TEST(LogTime, DamagedCyclicTimestampIsLeftOut)
{
    Conversion c;
    MDF4_ChannelGroupList list(&c.context);
    for (const uint32_t t : {1000u, 2000u, 3000u | (1u << 30), 4000u})
        list.dispatchLogEntry(entryOf(cpuEntry(0, t)));
    list.finishLog();
    ASSERT_EQ(c.cpu.sources.size(), 1u);
    EXPECT_EQ(c.cpu.sources[0]->timestamps, std::vector<uint64_t>({1000, 2000, 4000}));
    EXPECT_EQ(
        c.messages.warnings,
        std::vector<std::string>({"1 entries of Cyclic-CPU-Timestamps had a damaged timestamp and were left out."}));
}

TEST(LogTime, PlacesATimestampAtMostTheLimitBehindTheLogsTime)
{
    MDF4_LogTime time;
    EXPECT_FALSE(time.known());
    time.start(0x10);
    EXPECT_EQ(time.place(0x10), 0x10u);
    EXPECT_EQ(time.place(0xFFFFFFF0u), 0xFFFFFFF0u) << "nothing lies before the log's first period";
    for (uint64_t t = 0x10000000; t <= 0xF0000000u; t += 0x10000000)
        time.jump(uint32_t(t));
    time.jump(0xFFFFFF00u);
    ASSERT_TRUE(time.stepNear(0x10)); // the wrap
    EXPECT_EQ(time.now(), kWrap + 0x10);
    EXPECT_EQ(time.first(), 0x10u);
    // At most 0x50000000 behind the log's time, else one wrap later.
    EXPECT_EQ(time.place(uint32_t(kWrap + 0x10 - 0x50000000u)), kWrap + 0x10 - 0x50000000u);
    EXPECT_EQ(time.place(uint32_t(kWrap + 0x10 - 0x50000001u)), 2 * kWrap + 0x10 - 0x50000001u);
    EXPECT_FALSE(time.stepNear(0x10 + MDF4_LogTime::kMaxJitter + 1));
    EXPECT_FALSE(time.stepNear(0x10 - MDF4_LogTime::kMaxJitter - 1));
    EXPECT_TRUE(time.stepNear(0x10 - MDF4_LogTime::kMaxJitter));
    EXPECT_EQ(time.now(), kWrap + 0x10) << "a step back leaves the time";
    time.jump(0x5);
    EXPECT_EQ(time.now(), 2 * kWrap + 0x5) << "a jump goes forward, across the wrap";
}

// The log's line: from its latest entry the log goes on at its pace, give or take the jitter behind it and a pace;
// a slow log's entries at that pace are on it, a step of half a minute in a dense log is not, nor one of 10 s ahead. Across entries left out the
// line goes on at the pace, and a slow log's time counts the wraps of the counter the pace says, on the line or off.
TEST(LogTime, TakesTheEntriesOnTheLogsLine)
{
    constexpr uint64_t kMin = 60000000;
    MDF4_LogTime dense;
    dense.start(0);
    for (uint32_t t = 1000; t < 1000 * (2 * MDF4_LogTime::kPaceSpan + 1); t += 1000)
        ASSERT_TRUE(dense.stepNear(t));
    EXPECT_EQ(dense.pace(), 1000u);
    const uint32_t now = uint32_t(dense.now());
    EXPECT_FALSE(dense.stepNear(now + 30000000));
    EXPECT_FALSE(dense.stepNear(now - MDF4_LogTime::kMaxJitter - 1));
    EXPECT_FALSE(dense.stepNear(now + 10000000)) << "10 s ahead: a dense log moves on at its pace";
    EXPECT_TRUE(dense.stepNear(now + 50000)) << "50 ms ahead";
    EXPECT_TRUE(dense.stepNear(now + 50000 - MDF4_LogTime::kMaxJitter)) << "behind within the jitter";
    EXPECT_EQ(dense.now(), now + 50000) << "a step back leaves the time";

    MDF4_LogTime sparse;
    sparse.setLine({5 * kMin, 5 * kMin});
    sparse.start(1000);
    EXPECT_TRUE(sparse.stepNear(uint32_t(1000 + 5 * kMin)));
    EXPECT_TRUE(sparse.stepNear(uint32_t(1000 + 15 * kMin))) << "twice the pace";
    EXPECT_FALSE(sparse.stepNear(uint32_t(1000 + 27 * kMin)));
    EXPECT_FALSE(sparse.stepNear(uint32_t(1000 + 13 * kMin))) << "back two minutes";

    // 21 entries at 5 minutes: 105 minutes, a wrap and 33.4 minutes on the counter.
    const MDF4_LogTime::Line line{5 * kMin, 0};
    const MDF4_LogTime::Step on = line.step(21, uint32_t(105 * kMin));
    EXPECT_TRUE(on.onLine);
    EXPECT_EQ(on.advance, 105 * kMin);
    // Off the line the log moves by the distance on the counter, but no less than the pace over the entries
    // between takes it: a silence or a restart among them came after them.
    const MDF4_LogTime::Step ahead = line.step(21, uint32_t(110 * kMin));
    EXPECT_FALSE(ahead.onLine);
    EXPECT_EQ(ahead.advance, 110 * kMin) << "5 minutes ahead of the line";
    const MDF4_LogTime::Step behind = line.step(21, uint32_t(80 * kMin));
    EXPECT_FALSE(behind.onLine);
    EXPECT_EQ(behind.advance, uint32_t(80 * kMin) + 2 * MDF4_LogTime::kWrap) << "25 minutes behind the line";
    const MDF4_LogTime::Step jump = MDF4_LogTime::Line{1000, 0}.step(1, 30000000);
    EXPECT_FALSE(jump.onLine);
    EXPECT_EQ(jump.advance, 30000000u) << "a dense log's jump: the distance on the counter";
}

// ---- cyclic CPU timestamps --------------------------------------------------------------------------------------

std::vector<uint64_t> streamOf(std::initializer_list<uint32_t> stamps)
{
    Conversion c;
    feedCpu(c, 0, stamps);
    return c.cpu.sources.empty() ? std::vector<uint64_t>() : c.cpu.sources[0]->timestamps;
}

TEST(CyclicCpuTimestamps, StreamsAreExtendedPastWraps)
{
    EXPECT_EQ(streamOf({0}), std::vector<uint64_t>({kWrap}));
    EXPECT_EQ(streamOf({10, 20, 5}), std::vector<uint64_t>({10, 20, kWrap + 5}));
    EXPECT_EQ(streamOf({0xE0000000u, 0, 0x20000000u}),
              std::vector<uint64_t>({0xE0000000u, kWrap, kWrap + 0x20000000u}));
}

TEST(CyclicCpuTimestamps, OneSourcePerInterfaceIndexInOrderOfArrival)
{
    Conversion c;
    feedCpu(c, 1, {100});
    feedCpu(c, 0, {200});
    feedCpu(c, 1, {300});
    ASSERT_EQ(c.cpu.sources.size(), 2u);
    EXPECT_EQ(c.cpu.sources[0]->reqNr, 1);
    EXPECT_EQ(c.cpu.sources[0]->timestamps, std::vector<uint64_t>({100, 300}));
    EXPECT_EQ(c.cpu.sources[1]->reqNr, 0);
    uint64_t lo = 0, hi = 0;
    ASSERT_TRUE(c.cpu.getTimestampRange(lo, hi));
    EXPECT_EQ(lo, 200u);
    EXPECT_EQ(hi, 300u);
    const StdLogEntry other = entryOf(timedEntry(2, 0, 5, QByteArray()));
    EXPECT_FALSE(c.cpu.processLogEntry(&other));
}

TEST(CyclicCpuTimestamps, EqualConsecutiveTimestampsWarnAndGoOn)
{
    Conversion c;
    feedCpu(c, 0, {100, 100, 200});
    EXPECT_EQ(c.cpu.sources[0]->timestamps, std::vector<uint64_t>({100, 100, 200}));
    ASSERT_EQ(c.messages.warnings.size(), 1u);
    EXPECT_EQ(c.messages.warnings[0].rfind("Equal-Timestamps detected for Cyclic-CPU-TS Type msg.", 0), 0u);
    EXPECT_TRUE(c.messages.errors.empty());
    EXPECT_FALSE(c.context.hasFailed());
}

TEST(CyclicCpuTimestamps, HasMissingTimestamps)
{
    auto missing = [](std::initializer_list<uint64_t> stamps) {
        Interface_Data_CPU_Timestamps s(11, 0);
        s.timestamps = stamps;
        return s.hasMissingTimestamps();
    };
    EXPECT_FALSE(missing({}));
    EXPECT_FALSE(missing({5}));
    EXPECT_FALSE(missing({0, 0x20000000}));
    EXPECT_TRUE(missing({0, 0x20000001}));
    EXPECT_TRUE(missing({100, 50}));
    EXPECT_FALSE(missing({100, 100}));
}

TEST(CyclicCpuTimestamps, OffsetCompensation)
{
    Conversion c;
    Interface_Data_CPU_Timestamps s(11, 0);
    s.context = &c.context;
    s.enableOffsetCompensation();
    const StdLogEntry e = entryOf(cpuEntry(0, 7));
    std::vector<uint8_t> unused;
    EXPECT_TRUE(s.extractData(&e, unused));
    EXPECT_TRUE(unused.empty());
    EXPECT_EQ(s.timestamps, std::vector<uint64_t>({kWrap + 7}));
    s.enableOffsetCompensation(); // too late: a broken invariant that ends the conversion
    EXPECT_TRUE(c.context.hasFailed());
    ASSERT_EQ(c.messages.errors.size(), 1u);
    EXPECT_NE(c.messages.errors[0].find("Offset-Compensation ist not allowed if there is already a valid timestamp."),
              std::string::npos);
}

TEST(CyclicCpuTimestamps, PlausibilityMargins)
{
    Conversion c;
    feedCpu(c, 0, {0x40000000u});
    const uint64_t t = 0x40000000u;
    EXPECT_TRUE(c.cpu.isTimestampPlausible(t - 0x30000000u));
    EXPECT_FALSE(c.cpu.isTimestampPlausible(t - 0x30000000u - 1));
    EXPECT_TRUE(c.cpu.isTimestampPlausible(t + 0x50000000u));
    EXPECT_FALSE(c.cpu.isTimestampPlausible(t + 0x50000000u + 1));
    Conversion empty;
    EXPECT_FALSE(empty.cpu.isTimestampPlausible(0));
}

} // namespace

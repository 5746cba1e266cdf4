// Throughput of the raw-log conversion's two ends, with the process's peak memory (peak_rss_MB, the largest
// resident set so far in the process: run one benchmark per process to read it for that benchmark alone).
//
//   BM_ReadEntries      the .rld reader over 64 MB of CAN and AGM entries, in MB/s of raw log
//   BM_ReadGarbage      the reader over 64 MB of bytes that hold no entry (skipped, counted), in MB/s of raw log
//   BM_TmpRecords/<g>   64 MB of entries spread over g groups' temporary record files, in MB/s of records
//   BM_WriteMDF4/<g>    the MDF4 writer over 64 MB of temporary records in g groups, in MB/s of records
//   BM_LogTime/<shape>  2 million timed entries through the group list, whose log's time judges the far ones, in
//                       entries per second: 0 clean, 1 with 0.1 % of them damaged alone, 2 with a burst of 64
//                       damaged ones (one bit flipped) every 10,000, 3 every timestamp random, 4 one entry every
//                       5 minutes; densely damaged logs of 40,000 entries (1 MB): 5 with 300 random values in every
//                       400 entries, 6 every other entry with one bit flipped
//
// Files go to the system's temporary folder and are removed afterwards.
#include "conversion_bench_util.h"
#include "logfileprocessing.h"
#include "mdf4_channelgroup.h"
#include "mdf4_channelgroup_list.h"
#include "mdf4_conversion_context.h"
#include "mdf4_cpu_timestamps.h"
#include "mdf4_filewriter.h"
#include "stdlogentry.h"
#include "terminalstruct.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <random>

namespace {

using conversionbench::peakRssMb;
using conversionbench::putLe;

constexpr uint64_t kLogBytes = 64ull << 20;

QTemporaryDir& scratch()
{
    static QTemporaryDir dir(QDir::temp().filePath(QStringLiteral("vkd_bench_conversion_XXXXXX")));
    return dir;
}

QByteArray entry(uint8_t type, uint8_t iface, uint8_t hb2, const QByteArray& body)
{
    QByteArray e;
    e.append(char(0xAA)).append(char(0x55));
    putLe(e, uint64_t(body.size() + 4), 2);
    e.append(char(type)).append(char(iface)).append(char(0)).append(char(hb2));
    return e + body;
}

// A log like a day on the road: CAN frames on four channels with an AGM sample every tenth entry.
QString entriesLog()
{
    const QString path = scratch().filePath(QStringLiteral("entries.rld"));
    if (QFile::exists(path))
        return path;
    TerminalStruct cfg(QStringLiteral("bench"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    // Written in pieces, so that the generator does not count towards the reader's peak memory.
    QByteArray bytes = TerminalStruct::raw_log_head(cfg);
    uint64_t written = 0;
    std::mt19937 rng(1);
    uint32_t t = 0;
    while (written + uint64_t(bytes.size()) < kLogBytes) {
        if (bytes.size() > (1 << 20)) {
            written += uint64_t(f.write(bytes));
            bytes.clear();
        }
        t += 100 + rng() % 50;
        QByteArray body;
        putLe(body, t, 4);
        if (rng() % 10 == 0) {
            for (int i = 0; i < 6; ++i)
                putLe(body, rng(), 4);
            bytes += entry(2, 0, 25, body);
        } else {
            putLe(body, 0x100 + rng() % 64, 4);
            putLe(body, (uint64_t(rng()) << 32) | rng(), 8);
            bytes += entry(1, uint8_t(rng() % 4), 8, body);
        }
    }
    f.write(bytes);
    return path;
}

// A valid head followed by random bytes without a single AA 55 marker: the reader finds no entry and skips
// everything (stopping at every AA on the way).
QString garbageLog()
{
    const QString path = scratch().filePath(QStringLiteral("garbage.rld"));
    if (QFile::exists(path))
        return path;
    TerminalStruct cfg(QStringLiteral("bench"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    uint64_t written = uint64_t(f.write(TerminalStruct::raw_log_head(cfg)));
    std::mt19937 rng(2);
    QByteArray piece(1 << 20, '\0');
    while (written < kLogBytes) {
        for (char& c : piece) {
            const uint8_t b = uint8_t(rng());
            c = char(b == 0x55 ? 0x56 : b);
        }
        written += uint64_t(f.write(piece));
    }
    return path;
}

void readAll(benchmark::State& state, const QString& path)
{
    const qint64 size = QFileInfo(path).size();
    uint64_t entries = 0;
    uint64_t skipped = 0;
    for (auto _ : state) {
        LogFileProcessing reader(path);
        StdLogEntry e;
        bool eof = false;
        while (true) {
            reader.readNextLogEntry(e, eof);
            skipped += reader.skippedBytes();
            if (eof)
                break;
            ++entries;
        }
        benchmark::DoNotOptimize(e.timestamp);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * size);
    state.counters["entries"] = double(entries) / double(state.iterations());
    state.counters["skipped_bytes"] = double(skipped) / double(state.iterations());
    state.counters["peak_rss_MB"] = peakRssMb();
}

void BM_ReadEntries(benchmark::State& state)
{
    readAll(state, entriesLog());
}
BENCHMARK(BM_ReadEntries)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadGarbage(benchmark::State& state)
{
    readAll(state, garbageLog());
}
BENCHMARK(BM_ReadGarbage)->Unit(benchmark::kMillisecond)->UseRealTime();

// A log of about 3 KB (a head and a hundred CAN frames), as a short test or a fuzzer input gives: what opening the
// reader and reading a small log costs.
QString smallLog()
{
    const QString path = scratch().filePath(QStringLiteral("small.rld"));
    if (QFile::exists(path))
        return path;
    TerminalStruct cfg(QStringLiteral("bench"));
    QByteArray bytes = TerminalStruct::raw_log_head(cfg);
    for (uint32_t n = 0; n < 100; ++n) {
        QByteArray body;
        putLe(body, 1000 + 100 * n, 4);
        putLe(body, 0x100, 4);
        putLe(body, n, 8);
        bytes += entry(1, 0, 8, body);
    }
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

void BM_ReadSmallLog(benchmark::State& state)
{
    readAll(state, smallLog());
}
BENCHMARK(BM_ReadSmallLog)->Unit(benchmark::kMicrosecond)->UseRealTime();

class NullMessages : public MDF4_Conversion_Msg_Interface {
public:
    void reportStatus(const std::string&) override {}
    void reportWarning(const std::string&) override {}
    void reportError(const std::string& text) override { errors.push_back(text); }
    void reportProgress(int, int) override {}
    std::vector<std::string> errors;
};

// Takes type-4 entries of its interface index and appends 8 payload bytes.
class BenchChannel : public MDF4_DataChannel_Linear {
public:
    explicit BenchChannel(uint8_t nr) : MDF4_DataChannel_Linear(QStringLiteral("v"), 0, 8, QString(), 1, 0, 0, 0)
    {
        reqType = 4;
        reqNr = nr;
    }
    bool extractData(const StdLogEntry* entry, std::vector<uint8_t>& out) override
    {
        if (entry->type != reqType || entry->interfaceIndex != reqNr || entry->payload.size() < 8)
            return false;
        if (checkTimestamp(entry->timestamp))
            reportTimestampOverflow(name);
        out.insert(out.end(), entry->payload.begin(), entry->payload.begin() + 8);
        return true;
    }
};

struct Groups {
    explicit Groups(int count) : context(QString(), QString(), scratch().path(), &messages, &cpu)
    {
        for (int i = 0; i < count; ++i) {
            auto g = std::make_unique<MDF4_ChannelGroup>(&context);
            g->name = QStringLiteral("G%1").arg(i);
            for (int c = 0; c < 2; ++c) {
                auto ch = std::make_unique<BenchChannel>(uint8_t(i));
                ch->context = &context;
                g->dataChannels.push_back(std::move(ch));
            }
            list.push_back(std::move(g));
        }
    }
    // Records of 24 bytes until kLogBytes of them are in the temporary files. One entry per group is built
    // beforehand and only its timestamp and value change, so that the loop is the groups' work alone.
    uint64_t fill()
    {
        std::vector<StdLogEntry> entries(list.size());
        for (size_t g = 0; g < list.size(); ++g) {
            const QByteArray raw = entry(4, uint8_t(g), 0, QByteArray(12, '\0'));
            entries[g].rebuild(reinterpret_cast<const uint8_t*>(raw.constData()), size_t(raw.size()));
        }
        std::mt19937 rng(3);
        const uint64_t records = kLogBytes / 24;
        uint32_t t = 0;
        for (uint64_t r = 0; r < records; ++r) {
            const size_t g = size_t(r % list.size());
            if (g == 0)
                t += 1000;
            StdLogEntry& e = entries[g];
            e.timestamp = t;
            const uint64_t v = (uint64_t(rng()) << 32) | (r & 0xFFFF);
            for (int i = 0; i < 8; ++i)
                e.payload[size_t(i)] = uint8_t(v >> (8 * i));
            list[g]->processLogEntry(&e);
        }
        return records * 24;
    }
    NullMessages messages;
    Interface_MDF4_CPU_Timestamps cpu;
    MDF4_Conversion_Context context;
    std::vector<std::unique_ptr<MDF4_ChannelGroup>> list;
};

void BM_TmpRecords(benchmark::State& state)
{
    uint64_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto groups = std::make_unique<Groups>(int(state.range(0)));
        state.ResumeTiming();
        bytes += groups->fill();
        state.PauseTiming();
        groups.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(bytes));
    state.counters["peak_rss_MB"] = peakRssMb();
}
BENCHMARK(BM_TmpRecords)->Arg(1)->Arg(100)->Arg(3000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WriteMDF4(benchmark::State& state)
{
    Groups groups(int(state.range(0)));
    const uint64_t bytes = groups.fill();
    const QString out = scratch().filePath(QStringLiteral("out.mf4"));
    const std::atomic<bool> abort{false};
    for (auto _ : state) {
        MDF4_FileWriter writer(&groups.context);
        if (!writer.writeChannelGroupsToMDF4(out, groups.list, abort))
            state.SkipWithError("writing failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations() * bytes));
    state.counters["file_MB"] = double(QFileInfo(out).size()) / 1e6;
    state.counters["peak_rss_MB"] = peakRssMb();
    QFile::remove(out);
}
BENCHMARK(BM_WriteMDF4)->Arg(1)->Arg(100)->Arg(3000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LogTime(benchmark::State& state)
{
    const int shape = int(state.range(0));
    const uint64_t kEntries = shape >= 5 ? 40000 : 2000000;
    std::vector<uint32_t> stamps(kEntries);
    std::mt19937 rng(uint32_t(shape) + 1);
    for (uint64_t n = 0; n < kEntries; ++n) {
        uint32_t t = shape == 4 ? uint32_t(n * 300000000ull) : uint32_t(n * 1000);
        if ((shape == 1 && rng() % 1000 == 0) || (shape == 2 && n % 10000 < 64 && n >= 10000))
            t ^= 1u << (29 + (n / 10000) % 3);
        if (shape == 6 && n % 2 == 1)
            t ^= 1u << (rng() % 32);
        const bool random = shape == 3 || (shape == 5 && n % 400 >= 50 && n % 400 < 350);
        stamps[size_t(n)] = random ? uint32_t(rng()) : t;
    }
    uint64_t left = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Groups groups(1);
        MDF4_ChannelGroupList list(&groups.context);
        list.addGroups(std::move(groups.list));
        const QByteArray raw = entry(4, 0, 0, QByteArray(12, '\0'));
        StdLogEntry e;
        e.rebuild(reinterpret_cast<const uint8_t*>(raw.constData()), size_t(raw.size()));
        state.ResumeTiming();
        for (const uint32_t t : stamps) {
            e.timestamp = t;
            list.dispatchLogEntry(e);
        }
        list.finishLog();
        state.PauseTiming();
        left = list.groups().front()->damagedTimestamps;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations() * kEntries));
    state.counters["left_out"] = double(left);
}
BENCHMARK(BM_LogTime)->DenseRange(0, 6)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();

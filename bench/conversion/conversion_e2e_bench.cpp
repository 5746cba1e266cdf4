// End-to-end conversion of a raw log into an MDF4 file on one worker thread (WorkerConvertMDF4::process), in MB/s
// of raw log, with the process's peak resident memory (peak_rss_MB; run one benchmark per process, for instance
// with --benchmark_filter, to read it for that benchmark alone). On a shared machine wall time says little, so
// the CPU time is given too: worker_cpu_MBps is MB of raw log per second of the worker thread's own CPU time
// (parsing, extraction and, with one thread, compression), process_cpu_MBps per CPU second of every thread of
// the process (process_cpu_s). The floor of the same run (floor_s: libdeflate level 6 on one thread compressing
// the content of the file's DZ blocks) gives the ratios cpu_per_floor (every thread's CPU time) and
// wall_per_floor; read_pct_of_inflate is the library's reading of the written file as a share of bare inflate.
//
//   BM_ConvertDbc/<messages>/<MB>/<threads>
//       a log of <MB> MB of CAN frames of <messages> DBC messages (four recorded 16-bit signals each, frames in
//       turn over the messages) with an AGM sample every 50th entry and cyclic CPU timestamps, written with
//       <threads> threads busy (the worker's own and <threads> - 1 compressing DZ blocks beside it)
//   BM_ConvertMixed/<MB>/<threads>
//       a log of <MB> MB in which CCP DAQ frames (two ODTs, one signal split over both), XCP-on-UDP DTOs, AIM
//       messages (two samples each), frames of four DBC messages and AGM samples take turns, written as above
//
// The log is generated once per size and message count in the system's temporary folder, and removed at the end
// (or kept in VKD_BENCH_LOG_DIR).
#include "a2l_test_config.h"
#include "conversion_bench_util.h"
#include "mdf4_blockstore.h"
#include "stdlogentry.h"
#include "terminalstruct.h"
#include "workerconvertmdf4.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <random>

namespace {

using conversionbench::measureOutput;
using conversionbench::OutputCost;
using conversionbench::peakRssMb;
using conversionbench::threadCpuSeconds;
using conversionbench::putLe;

double processCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

QTemporaryDir& e2eScratch()
{
    static QTemporaryDir dir(QDir::temp().filePath(QStringLiteral("vkd_bench_e2e_XXXXXX")));
    return dir;
}

// VKD_BENCH_LOG_DIR names a folder where the generated logs are kept between runs (for a profiler, which then
// sees the conversion alone); without it they go to a scratch folder and are removed after each benchmark.
QString keptLogFolder()
{
    return QString::fromLocal8Bit(qgetenv("VKD_BENCH_LOG_DIR"));
}

// Messages 0x100 + m of four recorded 16-bit signals each, on CAN channels m % 4.
void addDbcMessages(TerminalStruct& cfg, int messages)
{
    for (int m = 0; m < messages; ++m) {
        for (int s = 0; s < 4; ++s) {
            auto* sig = new StreamingClass_DBC_Signal;
            sig->name = QStringLiteral("M%1_S%2").arg(m).arg(s);
            sig->msgId = uint32_t(0x100 + m);
            sig->startBit = qint16(16 * s);
            sig->bitLength = 16;
            sig->byteOrder = 1;
            sig->valueType = s % 2;
            sig->dlc = 8;
            sig->factor = 0.1;
            sig->flags = StreamingClass_DBC_Signal::kFlagRecord;
            cfg.cfg_can[size_t(m % 4)].dbc_signals << sig;
        }
    }
}

// One entry: AA 55, N, type, interface index, the two header bytes, the timestamp and the payload.
void putEntry(QByteArray& bytes, uint8_t type, uint8_t iface, uint8_t hb1, uint8_t hb2, uint32_t t,
              const QByteArray& payload)
{
    bytes.append("\xAA\x55", 2);
    putLe(bytes, uint64_t(payload.size() + 8), 2);
    bytes.append(char(type)).append(char(iface)).append(char(hb1)).append(char(hb2));
    putLe(bytes, t, 4);
    bytes += payload;
}

// Writes the log named name (with configuration cfg) of about megabytes MB, unless it is there: entries 20 µs apart
// that entryAt(n, t, rng) puts together, a CPU timestamp every 100,000th and an AGM sample every 50th.
template <typename EntryAt>
QString writeLog(const QString& name, const TerminalStruct& cfg, int64_t megabytes, EntryAt entryAt)
{
    const QString folder = keptLogFolder().isEmpty() ? e2eScratch().path() : keptLogFolder();
    const QString path = QDir(folder).filePath(name);
    if (QFile::exists(path))
        return path;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return QString();
    QByteArray bytes = TerminalStruct::raw_log_head(cfg);
    const int64_t total = megabytes << 20;
    int64_t written = 0;
    std::mt19937 rng(7);
    uint32_t t = 0;
    uint64_t n = 0;
    bytes.reserve(1 << 21);
    while (written + bytes.size() < total) {
        if (bytes.size() > (1 << 20)) {
            written += f.write(bytes);
            bytes.clear();
        }
        t += 20;
        if (n % 100000 == 0)
            putEntry(bytes, 11, 0, 0, 0, t, QByteArray());
        if (n % 50 == 49) {
            QByteArray agm;
            for (int i = 0; i < 6; ++i)
                putLe(agm, rng(), 4);
            putEntry(bytes, 2, 0, 0, 25, t, agm);
        } else {
            entryAt(bytes, n, t, rng);
        }
        ++n;
    }
    f.write(bytes);
    return path;
}

// A CAN frame of 8 data bytes.
void putCan(QByteArray& bytes, uint8_t channel, uint32_t t, uint32_t identifier, const QByteArray& data)
{
    QByteArray payload;
    putLe(payload, identifier, 4);
    putEntry(bytes, 1, channel, 0, 8, t, payload + data);
}

QByteArray randomData(std::mt19937& rng)
{
    QByteArray data;
    putLe(data, (uint64_t(rng()) << 32) | rng(), 8);
    return data;
}

QString makeLog(int messages, int64_t megabytes)
{
    TerminalStruct cfg(QStringLiteral("bench"));
    cfg.cfg_agm.enabled = 1;
    addDbcMessages(cfg, messages);
    return writeLog(QStringLiteral("dbc_%1_%2.rld").arg(messages).arg(megabytes), cfg, megabytes,
                    [messages](QByteArray& bytes, uint64_t n, uint32_t t, std::mt19937& rng) {
                        const int m = int(n % uint64_t(messages));
                        putCan(bytes, uint8_t(m % 4), t, uint32_t(0x100 + m), randomData(rng));
                    });
}

// CAN 0: four DBC messages. CAN 1 and Ethernet: CCP and XCP on UDP. CAN 2: an AIM module (two samples a message).
QString makeMixedLog(int64_t megabytes)
{
    TerminalStruct cfg(QStringLiteral("bench"));
    cfg.cfg_agm.enabled = 1;
    addDbcMessages(cfg, 1);
    for (int m = 1; m < 4; ++m) {
        // Every message on CAN 0.
        for (int s = 0; s < 4; ++s) {
            auto* sig = new StreamingClass_DBC_Signal(*cfg.cfg_can[0].dbc_signals[s]);
            sig->name = QStringLiteral("M%1_S%2").arg(m).arg(s);
            sig->msgId = uint32_t(0x100 + m);
            cfg.cfg_can[0].dbc_signals << sig;
        }
    }
    convtest::addCcpAndXcpModules(cfg, cfg.cfg_can[1]);
    convtest::addAimModule(cfg.cfg_can[2]);
    return writeLog(QStringLiteral("mixed_%1.rld").arg(megabytes), cfg, megabytes,
                    [](QByteArray& bytes, uint64_t n, uint32_t t, std::mt19937& rng) {
                        const uint32_t k = rng();
                        switch (n % 8) {
                        case 0: // CCP ODT 1: A, then the low half of L
                            putCan(bytes, 1, t, 0x200, QByteArray(1, char(1)) + randomData(rng).left(7));
                            break;
                        case 1: // ODT 2: the high half of L
                            putCan(bytes, 1, t, 0x200, QByteArray(1, char(2)) + randomData(rng).left(7));
                            break;
                        case 2: { // an XCP DTO of ODT 5
                            QByteArray dto(1, char(5));
                            putLe(dto, k, 2);
                            putEntry(bytes, 12, 0, 1, 0, t, dto);
                            break;
                        }
                        case 3: // AIM: two samples
                            putCan(bytes, 2, t, 0x300, randomData(rng));
                            break;
                        default:
                            putCan(bytes, 0, t, uint32_t(0x100 + n % 4), randomData(rng));
                            break;
                        }
                    });
}

// Converts input with threads threads once per iteration and reports the counters described at the top.
void convertAndReport(benchmark::State& state, const QString& input, int threads)
{
    if (input.isEmpty()) {
        state.SkipWithError("cannot write the log");
        return;
    }
    // VKD_BENCH_NO_STAGING=1: every group through its temporary file, as before the block store (for comparison).
    if (qEnvironmentVariableIntValue("VKD_BENCH_NO_STAGING") == 1)
        MDF4_BlockStore::setStagingThresholds(UINT64_MAX / 2, UINT64_MAX, UINT32_MAX);
    const QString out = e2eScratch().filePath(QStringLiteral("out.mf4"));
    const QString tmp = e2eScratch().filePath(QStringLiteral("tmp"));
    QDir().mkpath(tmp);
    const int64_t size = QFileInfo(input).size();
    int64_t outSize = 0;
    double workerCpu = 0.0;
    double processCpu = 0.0;
    double wall = 0.0;
    OutputCost cost;
    for (auto _ : state) {
        const auto wall0 = std::chrono::steady_clock::now();
        const double thread0 = threadCpuSeconds();
        const double process0 = processCpuSeconds();
        WorkerConvertMDF4 worker(nullptr, input, out, tmp);
        worker.setCompressionThreads(threads);
        bool completed = false;
        QObject::connect(&worker, &WorkerConvertMDF4::sig_status, [&](const QString& s) {
            completed = completed || s == QStringLiteral("Logfile-conversion completed.");
        });
        worker.process();
        workerCpu += threadCpuSeconds() - thread0;
        processCpu += processCpuSeconds() - process0;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
        if (!completed)
            state.SkipWithError("conversion failed");
        outSize = QFileInfo(out).size();
        state.PauseTiming();
        cost = measureOutput(out);
        state.ResumeTiming();
        QFile::remove(out);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * size);
    state.counters["log_MB"] = double(size) / 1048576.0;
    state.counters["file_MB"] = double(outSize) / 1048576.0;
    state.counters["peak_rss_MB"] = peakRssMb();
    if (workerCpu > 0.0)
        state.counters["worker_cpu_MBps"] = double(size) * double(state.iterations()) / 1048576.0 / workerCpu;
    state.counters["process_cpu_s"] = processCpu;
    const double mb = double(size) * double(state.iterations()) / 1048576.0;
    if (processCpu > 0.0)
        state.counters["process_cpu_MBps"] = mb / processCpu;
    if (cost.floorSeconds > 0.0) {
        // The floor of the same run: its ratios hold up on a loaded machine better than any speed.
        const double floor = cost.floorSeconds * double(state.iterations());
        state.counters["floor_s"] = cost.floorSeconds;
        state.counters["cpu_per_floor"] = processCpu / floor;
        state.counters["wall_per_floor"] = wall / floor;
        state.counters["read_pct_of_inflate"] = 100.0 * cost.inflateSeconds / cost.readSeconds;
    }
    if (keptLogFolder().isEmpty())
        QFile::remove(input);
}

void BM_ConvertDbc(benchmark::State& state)
{
    convertAndReport(state, makeLog(int(state.range(0)), state.range(1)), int(state.range(2)));
}
BENCHMARK(BM_ConvertDbc)
    ->Args({10, 256, 1})
    ->Args({10, 256, 4})
    ->Args({1, 256, 1})
    ->Args({1, 256, 4})
    ->Args({100, 256, 1})
    ->Args({100, 256, 4})
    ->Args({1000, 256, 1})
    ->Args({1000, 256, 4})
    ->Args({1, 2048, 1})
    ->Args({1, 2048, 4})
    ->Args({1000, 2048, 1})
    ->Args({1000, 2048, 4})
    ->Args({10, 2048, 4})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

void BM_ConvertMixed(benchmark::State& state)
{
    convertAndReport(state, makeMixedLog(state.range(0)), int(state.range(1)));
}
BENCHMARK(BM_ConvertMixed)
    ->Args({256, 1})
    ->Args({256, 4})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

} // namespace

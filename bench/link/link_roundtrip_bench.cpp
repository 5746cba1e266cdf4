// Round trips over loopback against the simulated logger running in its own thread: one text command, and one
// write of the whole configuration (record type 3) until its acknowledge. Each iteration is timed on its own
// and the median is reported as a counter (microseconds).
#include "appcontroller.h"
#include "cmd_handler_class.h"
#include "logger_data_handler_class.h"
#include "loopback.h"
#include "sim_logger_thread.h"
#include "streaming_frame.h"
#include "terminalstruct.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Starts the simulated logger and connects a client to it. The connection is tried only if the
// logger listens, and ok is true only when both steps succeeded, so callers check it before using
// facade.
struct Setup {
    explicit Setup(int n)
    {
        const QHostAddress address = vkdtest::loopback(vkdtest::LoopbackBlock::Bench, n);
        sim = std::make_unique<SimLoggerThread>(address);
        ok = sim->start_and_listen();
        facade = std::make_unique<Logger_Data_Handler_Class>(nullptr, &controller, "bench");
        ok = ok && facade->connectLogger(address);
    }
    // Members are destroyed in reverse order: the facade goes first, while the logger and the
    // controller it was given still exist.
    AppController controller;
    std::unique_ptr<SimLoggerThread> sim;
    std::unique_ptr<Logger_Data_Handler_Class> facade;
    bool ok = false;
};

// Sorts the caller's samples in place. With an even count it takes the upper of the two middle
// values, so 2000 samples give index 1000; no samples give 0.
double median_us(std::vector<qint64>& ns)
{
    if (ns.empty())
        return 0;
    std::sort(ns.begin(), ns.end());
    return double(ns[ns.size() / 2]) / 1000.0;
}

void BM_TextCommandRoundTrip(benchmark::State& state)
{
    Setup s(1);
    if (!s.ok) {
        state.SkipWithError("simulated logger not reachable");
        return;
    }
    std::vector<qint64> ns;
    QElapsedTimer t;
    for (auto _ : state) {
        t.start();
        const QByteArray reply = s.facade->cmd_handler->send_cmd("sys_get_software_version()\r\n", 1000);
        // The time is taken before push_back, so growth of the vector does not enter the sample.
        ns.push_back(t.nsecsElapsed());
        benchmark::DoNotOptimize(reply.size());
    }
    state.counters["median_us"] = median_us(ns);
}
BENCHMARK(BM_TextCommandRoundTrip)->Iterations(2000)->Unit(benchmark::kMicrosecond);

void BM_FullConfigurationWrite(benchmark::State& state)
{
    Setup s(2);
    if (!s.ok) {
        state.SkipWithError("simulated logger not reachable");
        return;
    }
    // Serialises the configuration once, outside the timed loop, only to report its size in the
    // bytes counter.
    QByteArray blob;
    {
        QDataStream out(&blob, QIODevice::WriteOnly);
        recordframe::prepareStream(out);
        out << *s.facade->terminal_struct;
    }
    std::vector<qint64> ns;
    QElapsedTimer t;
    for (auto _ : state) {
        t.start();
        const bool acked = s.facade->cmd_write_terminal_struct();
        ns.push_back(t.nsecsElapsed());
        if (!acked)
            state.SkipWithError("write not acknowledged");
        // The sample in ns is already taken; pausing also keeps the event processing out of the
        // time the benchmark library reports.
        state.PauseTiming();
        QCoreApplication::processEvents(); // take the echoed configuration, as the program does after the write
        state.ResumeTiming();
    }
    state.counters["median_us"] = median_us(ns);
    state.counters["bytes"] = double(blob.size());
}
BENCHMARK(BM_FullConfigurationWrite)->Iterations(1000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Only warnings and critical messages keep their text, so debug and info output does not
    // clutter the results.
    qSetMessagePattern(QStringLiteral("%{if-warning}%{message}%{endif}%{if-critical}%{message}%{endif}"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

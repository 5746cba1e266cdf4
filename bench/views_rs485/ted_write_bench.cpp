// One TED write over loopback: the 2,491-byte module command through the port CPU's buffer in 32-byte chunks,
// every chunk a round trip to the simulated logger in its own thread, then the send. Reports the commands per
// write; the wall time is the benchmark's own.
#include "appcontroller.h"
#include "logger_data_handler_class.h"
#include "loopback.h"
#include "n5tap_module_commands.h"
#include "n5taptransparent.h"
#include "sim_logger_thread.h"
#include "ted_text.h"

#include <benchmark/benchmark.h>

namespace {

void BM_TedWriteOverLoopback(benchmark::State& state)
{
    const QHostAddress addr = vkdtest::loopback(vkdtest::LoopbackBlock::Bench, 40);
    SimLoggerThread sim(addr);
    if (!sim.start_and_listen()) {
        state.SkipWithError("simulated logger not reachable");
        return;
    }
    AppController controller;
    Logger_Data_Handler_Class facade(nullptr, &controller, QStringLiteral("bench"));
    if (!facade.connectLogger(addr)) {
        state.SkipWithError("simulated logger not reachable");
        return;
    }
    N5TAPTransparent* c = facade.n5tap_transparent[0];
    const QByteArray command =
        n5tap::writeTedCommand(ted::updateChecksums(QStringLiteral("$MANUF=VKD$SENEQ=0$STCHK=$$@LOCAT=A@UTCHK=@@")), 1);
    double commands = 0;
    for (auto _ : state) {
        sim.logger()->clear_received();
        if (!c->cmdWriteBuff(0, command)) {
            state.SkipWithError("write refused");
            break;
        }
        state.PauseTiming();
        for (const SimLogger::Received& r : sim.logger()->received())
            commands += r.type == 1 ? 1 : 0;
        state.ResumeTiming();
    }
    state.counters["commands"] = benchmark::Counter(commands, benchmark::Counter::kAvgIterations);
    state.counters["bytes"] = double(command.size());
}
BENCHMARK(BM_TedWriteOverLoopback)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

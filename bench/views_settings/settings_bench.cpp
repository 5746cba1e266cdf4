// GUI-thread time of the logger settings page per system-status record (the refresh that every live batch with
// a status record causes), and of one status poll of a process dialog against the simulated logger in its own
// thread (a round trip, the log appended and shown).
#include "appcontroller.h"
#include "dialogorphanedinodes.h"
#include "live_data_containers.h"
#include "logger_data_handler_class.h"
#include "loggersettingsview.h"
#include "loopback.h"
#include "sim_logger_thread.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

struct Setup {
    // n: this benchmark's own address in the benchmarks' loopback block (the link benchmarks use 1 and 2).
    explicit Setup(int n) : addr(vkdtest::loopback(vkdtest::LoopbackBlock::Bench, n))
    {
        sim = std::make_unique<SimLoggerThread>(addr);
        ok = sim->start_and_listen();
        facade = std::make_unique<Logger_Data_Handler_Class>(nullptr, &controller, QStringLiteral("bench"));
        ok = ok && facade->connectLogger(addr);
        page = std::make_unique<LoggerSettingsView>(nullptr, facade.get(), &controller, QStringLiteral("page"));
    }
    ~Setup()
    {
        page.reset();
        facade.reset();
    }
    QHostAddress addr;
    AppController controller;
    std::unique_ptr<SimLoggerThread> sim;
    std::unique_ptr<Logger_Data_Handler_Class> facade;
    std::unique_ptr<LoggerSettingsView> page;
    bool ok = false;
};

void BM_RefreshPerStatusRecord(benchmark::State& state)
{
    Setup s(10);
    if (!s.ok) {
        state.SkipWithError("simulated logger not reachable");
        return;
    }
    uint16_t volts = 0;
    for (auto _ : state) {
        // A new record each time, so every label and box really changes.
        s.facade->system_infos->battery_voltage = volts++;
        s.facade->system_infos->status_bits ^= 0x18F;
        s.page->slotEnableDisableGuiNUpdRTC();
    }
}
BENCHMARK(BM_RefreshPerStatusRecord)->Unit(benchmark::kMicrosecond);

void BM_ProcessStatusPoll(benchmark::State& state)
{
    Setup s(11);
    if (!s.ok) {
        state.SkipWithError("simulated logger not reachable");
        return;
    }
    s.sim->logger()->system()->change([](SimSystemSettings& st) {
        st.processes[0].script = {SimSystemSettings::proc_status(0, 1, {}, {}, "64 bytes: time=1.9 ms ")};
    });
    // Long intervals: only the benchmark drives the polls. The log grows by one piece per poll, as in a real run;
    // a fresh dialog every 100 polls keeps it to the length of a ping test.
    std::unique_ptr<DialogOrphanedInodes> dialog;
    int polls = 0;
    for (auto _ : state) {
        if (polls++ % 100 == 0) {
            state.PauseTiming();
            dialog = std::make_unique<DialogOrphanedInodes>(nullptr, s.facade.get(), 4000000000u, 1000000,
                                                            QStringLiteral("bench"), QStringLiteral("bench"));
            dialog->show();
            state.ResumeTiming();
        }
        dialog->slotTimerTriggered();
    }
    dialog.reset();
}
BENCHMARK(BM_ProcessStatusPoll)->Unit(benchmark::kMicrosecond);

} // namespace

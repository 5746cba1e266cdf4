// A configure run of the EtherCAT page over loopback: 15 slaves with 64 TX-PDO entries each, every command a
// round trip to the simulated logger in its own thread and one record write per slave. Reports the commands and
// the bytes the logger received per run.
#include "appcontroller.h"
#include "fakes.h"
#include "logger_data_handler_class.h"
#include "logger_ethercat_view.h"
#include "loopback.h"
#include "sim_logger_thread.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

void BM_ConfigureRun15x64(benchmark::State& state)
{
    const QHostAddress addr = vkdtest::loopback(vkdtest::LoopbackBlock::Bench, 30);
    SimLoggerThread sim(addr);
    if (!sim.start_and_listen()) {
        state.SkipWithError("simulated logger not reachable");
        return;
    }
    SimKnobs k = sim.logger()->knobs();
    // Every slave answers alike: the run's shape, not the content, is measured.
    k.reply_overrides[QStringLiteral("get_ecm_0_slave_cnt")] = "ecm_0_slave_cnt=14";
    k.reply_overrides[QStringLiteral("get_ecm_0_slave_tx_pdo_cnt")] = "ecm_0_slave_tx_pdo_cnt=0,64";
    k.reply_overrides[QStringLiteral("get_ecm_0_slave_infos")] = "ecm_0_slave_infos=1,EL3102,2,203305042,1048576";
    k.reply_overrides[QStringLiteral("get_ecm_0_slave_tx_pdo_infos")] =
        "ecm_0_slave_tx_pdo_infos=1,0,Value,16,16,24576,17,3";
    sim.logger()->set_knobs(k);
    AppController controller;
    Logger_Data_Handler_Class facade(nullptr, &controller, QStringLiteral("bench"));
    if (!facade.connectLogger(addr)) {
        state.SkipWithError("simulated logger not reachable");
        return;
    }
    Logger_EtherCAT_View page(nullptr, &facade, 0, &controller, QStringLiteral("page"));
    FakePrompter prompts;
    double commands = 0;
    double bytes = 0;
    for (auto _ : state) {
        sim.logger()->clear_received();
        prompts.answers = {QMessageBox::Ok};
        page.on_pushButton_show_ecat_details_clicked();
        state.PauseTiming();
        for (const SimLogger::Received& r : sim.logger()->received()) {
            commands += r.type == 1 ? 1 : 0;
            bytes += r.payload.size();
        }
        state.ResumeTiming();
    }
    state.counters["commands"] = benchmark::Counter(commands, benchmark::Counter::kAvgIterations);
    state.counters["bytes"] = benchmark::Counter(bytes, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ConfigureRun15x64)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

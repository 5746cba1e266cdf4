// Placing 10,000 measurements into DAQ lists: spread over 100 CAN-sized DAQ lists, and all into one large
// XCP-on-Ethernet DAQ list (the worst case: every placement walks the whole list). Also the repack and the
// removal of everything.
#include "streamingclass_a2l_cfg.h"
#include "streamingclass_a2l_daq.h"
#include "streamingclass_a2l_measurement.h"

#include <benchmark/benchmark.h>

#include <QtGlobal>

#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kMeasurements = 10000;

// Debug messages are discarded, so that printing them does not distort the timings; every other
// type still goes to stderr.
void dropDebugOutput(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type != QtDebugMsg)
        fprintf(stderr, "%s\n", qPrintable(text));
}

std::vector<StreamingClass_A2L_MEASUREMENT> makeMeasurements()
{
    // The fixed seed gives the same sequence of types on every call, so the benchmarks and their
    // runs place identical pools.
    std::mt19937 rng(7);
    const quint8 types[] = {A2L_UBYTE, A2L_SBYTE, A2L_UWORD, A2L_SWORD, A2L_ULONG, A2L_SLONG, A2L_FLOAT32_IEEE};
    std::vector<StreamingClass_A2L_MEASUREMENT> pool(kMeasurements);
    for (int i = 0; i < kMeasurements; ++i) {
        pool[size_t(i)].name = QStringLiteral("Measurement_%1").arg(i);
        pool[size_t(i)].data_type = types[rng() % 7];
        // Eight bytes apart, while the widest type here takes four, so no two measurements
        // overlap: number 3 lies at 0x40000018.
        pool[size_t(i)].ecu_address = quint32(0x40000000 + 8 * i);
    }
    return pool;
}

// maxOdt times odtSize bounds the bytes a list can hold: 64 * 7 = 448 for a CAN list, against at
// most 400 for its 100 measurements of up to four bytes.
std::unique_ptr<StreamingClass_A2L_CFG> makeSlave(int daqCount, quint16 maxOdt, quint16 odtSize, bool dynamic)
{
    auto cfg = std::make_unique<StreamingClass_A2L_CFG>();
    cfg->daq_mode = dynamic ? StreamingClass_A2L_CFG::kDaqModeDynamic : 0;
    for (int d = 0; d < daqCount; ++d) {
        auto* daq = new StreamingClass_A2L_DAQ;
        daq->max_odt = maxOdt;
        daq->odt_size = odtSize;
        cfg->daqs.append(daq);
    }
    return cfg;
}

// 100 static DAQ lists of up to 64 ODTs of 7 bytes, 100 measurements each; arg: strategy.
void BM_Place10000Into100CanDaqLists(benchmark::State& state)
{
    qInstallMessageHandler(dropDebugOutput);
    const auto pool = makeMeasurements();
    const quint8 strategy = quint8(state.range(0));
    int refused = 0;
    for (auto _ : state) {
        // Building the lists and, below, destroying them stay outside the timing, so that only the
        // placements count.
        state.PauseTiming();
        auto cfg = makeSlave(100, 64, 7, false);
        state.ResumeTiming();
        // Reset in each iteration, so the counter reports the refusals of one pass and not their
        // sum over all passes.
        refused = 0;
        // Measurement 0 goes to list 0, 99 to list 99 and 100 to list 0 again; each false return
        // adds one to refused.
        for (int i = 0; i < kMeasurements; ++i)
            refused += !cfg->daqs[i % 100]->add_measurement(*cfg, strategy, pool[size_t(i)]);
        state.PauseTiming();
        cfg.reset();
        state.ResumeTiming();
    }
    state.counters["refused"] = refused;
    // The inverted rate is the time per placement in seconds: 10 iterations in 0.05 s are 100,000
    // placements and give 5e-7, which the console shows as 500n.
    state.counters["per_measurement_ns"] = benchmark::Counter(
        double(kMeasurements) * state.iterations(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Place10000Into100CanDaqLists)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// One static DAQ list of 255 ODTs of 255 bytes takes all 10,000; arg: strategy.
void BM_Place10000IntoOneEthernetDaqList(benchmark::State& state)
{
    qInstallMessageHandler(dropDebugOutput);
    const auto pool = makeMeasurements();
    const quint8 strategy = quint8(state.range(0));
    int refused = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // 255 * 255 = 65,025 bytes of room for at most 40,000 bytes of measurements.
        auto cfg = makeSlave(1, 255, 255, false);
        state.ResumeTiming();
        refused = 0;
        for (int i = 0; i < kMeasurements; ++i)
            refused += !cfg->daqs[0]->add_measurement(*cfg, strategy, pool[size_t(i)]);
        state.PauseTiming();
        cfg.reset();
        state.ResumeTiming();
    }
    state.counters["refused"] = refused;
}
BENCHMARK(BM_Place10000IntoOneEthernetDaqList)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);

// Repacking 100 filled CAN DAQ lists (what the selection does before it accepts).
void BM_Resort100CanDaqLists(benchmark::State& state)
{
    qInstallMessageHandler(dropDebugOutput);
    const auto pool = makeMeasurements();
    // Filled once, outside the timing: the first iteration repacks the lists as the placement left
    // them, each later one what the previous repack left.
    auto cfg = makeSlave(100, 64, 7, false);
    for (int i = 0; i < kMeasurements; ++i)
        cfg->daqs[i % 100]->add_measurement(*cfg, DAQ_ASS_STRAT_OPT_MSG_CNT, pool[size_t(i)]);
    for (auto _ : state)
        for (StreamingClass_A2L_DAQ* daq : cfg->daqs)
            daq->resort_odts();
}
BENCHMARK(BM_Resort100CanDaqLists)->Unit(benchmark::kMillisecond);

// Removing all 10,000 again from 100 CAN DAQ lists.
void BM_Remove10000From100CanDaqLists(benchmark::State& state)
{
    qInstallMessageHandler(dropDebugOutput);
    const auto pool = makeMeasurements();
    for (auto _ : state) {
        // The removal takes the measurements out of the lists, so each iteration needs a fresh,
        // untimed fill.
        state.PauseTiming();
        auto cfg = makeSlave(100, 64, 7, false);
        for (int i = 0; i < kMeasurements; ++i)
            cfg->daqs[i % 100]->add_measurement(*cfg, DAQ_ASS_STRAT_NO_SPLIT, pool[size_t(i)]);
        state.ResumeTiming();
        // The same i % 100 as in the fill, so each measurement is looked for in the list it was
        // offered to.
        for (int i = 0; i < kMeasurements; ++i)
            cfg->daqs[i % 100]->remove_measurement(pool[size_t(i)]);
        state.PauseTiming();
        cfg.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Remove10000From100CanDaqLists)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

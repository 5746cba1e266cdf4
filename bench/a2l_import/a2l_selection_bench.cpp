// The A2L signal table at the size of a large ECU: 50,000 measurements, 96 DAQ lists with 20 measurements
// placed in each. What a view asks while painting a 50 x 100 window of the selection table, the filter over
// all rows with a prefix and with a pasted list of 1,000 names, a tick with its untick, and one live refresh
// of 1,000 values on a page table.
#include "filtermodel_a2l_signals.h"
#include "model_a2l_signals.h"
#include "streamingclass_a2l_module.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

namespace {

constexpr int kMeasurements = 50000;
constexpr int kDaqs = 96;
constexpr int kPlacedPerDaq = 20;

// The module that the benchmarks below share. Its constructor fills it in dependency order: the
// conversion method first, then the measurements that name it, and last the DAQ lists, which pick
// from the finished measurements.
struct BigModule {
    StreamingClass_A2L_Module module;

    BigModule()
    {
        StreamingClass_A2L_CFG& cfg = module.get_a2l_cfg();
        cfg.transport = ACTIVE_A2L_IF_XCP_O_UDP;
        cfg.daq_mode = StreamingClass_A2L_CFG::kDaqModeXcp;
        auto* lin = new StreamingClass_A2L_COMPU_METHOD;
        lin->name = QStringLiteral("lin");
        lin->conversion_type = A2L_CONV_LINEAR;
        lin->unit = QStringLiteral("km/h");
        module.compu_methods.append(lin);
        for (int i = 0; i < 2000; ++i) { // methods the measurements do not use sit before theirs
            auto* other = new StreamingClass_A2L_COMPU_METHOD;
            other->name = QStringLiteral("unused_%1").arg(i);
            module.compu_methods.prepend(other);
        }
        const quint8 types[] = {A2L_UBYTE, A2L_UWORD, A2L_ULONG, A2L_FLOAT32_IEEE};
        for (int i = 0; i < kMeasurements; ++i) {
            auto* m = new StreamingClass_A2L_MEASUREMENT;
            m->name = QStringLiteral("Signal_%1.Value").arg(i);
            m->long_identifier = QStringLiteral("Description of signal %1").arg(i);
            m->data_type = types[i % 4];
            m->conversion = QStringLiteral("lin");
            // Addresses lie 8 bytes apart, more than the widest of the four data types needs, so
            // no two measurements overlap. The last one, i = 49999, gets 0x71A78.
            m->ecu_address = quint32(0x10000 + 8 * i);
            module.measurements.append(m);
        }
        for (int d = 0; d < kDaqs; ++d) {
            auto* event = new StreamingClass_A2L_RASTER_EVENT;
            event->channel = quint8(d);
            event->short_name = QStringLiteral("%1ms").arg(d + 1);
            cfg.raster_events.append(event);
            auto* daq = new StreamingClass_A2L_DAQ;
            daq->name = QStringLiteral("DAQ%1").arg(d);
            daq->event_channel = quint8(d);
            daq->max_odt = 10;
            daq->odt_size = 63;
            cfg.daqs.append(daq);
            // DAQ d is offered rows d * 517 + k * 31: DAQ 0 gets 0, 31 up to 589, DAQ 1 starts at
            // 517. Because 517 and 31 share no factor and k stays below 20, no row comes up twice,
            // which makes 96 * 20 = 1,920 different measurements. The highest is 95 * 517 + 19 *
            // 31 = 49704, so the modulo matters only if the constants change.
            for (int k = 0; k < kPlacedPerDaq; ++k)
                daq->add_measurement(cfg, cfg.assign_strategy,
                                     *module.measurements[(d * 517 + k * 31) % kMeasurements]);
        }
    }
};

// Built on the first call and kept until the program ends, so the cost of building stays out of
// the timed loops as long as a benchmark calls this before its loop. Since all of them see the
// same object, one that changes it has to put it back.
BigModule& bigModule()
{
    static BigModule big;
    return big;
}

// QCoreApplication keeps references to argc and argv for as long as it lives, hence the statics.
// The instance check lets several benchmarks call this in any order.
void ensureApp()
{
    static int argc = 1;
    static char name[] = "bench_a2l_import";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
}

// One iteration asks for 50 * 100 = 5,000 cells, each with its flags and seven roles, so 35,000
// data() calls. Summing the answers into a value that is handed to DoNotOptimize keeps the calls
// from being optimised away.
void BM_SelectionWindowData(benchmark::State& state)
{
    Model_A2L_Signals model(nullptr, &bigModule().module, Model_A2L_Signals::kModeSelection);
    const int roles[] = {Qt::DisplayRole, Qt::CheckStateRole, Qt::BackgroundRole, Qt::TextAlignmentRole,
                         Qt::FontRole,    Qt::ForegroundRole, Qt::DecorationRole};
    const int firstRow = 20000;
    for (auto _ : state) {
        int valid = 0;
        for (int r = firstRow; r < firstRow + 50; ++r)
            for (int c = 0; c < 100; ++c) {
                const QModelIndex index = model.index(r, c);
                valid += int(model.flags(index) & Qt::ItemIsEnabled) != 0;
                for (int role : roles)
                    valid += model.data(index, role).isValid();
            }
        benchmark::DoNotOptimize(valid);
    }
    state.SetItemsProcessed(state.iterations() * 50 * 100);
    state.SetLabel("cells of a 50 x 100 window, 7 roles and the flags each");
}
BENCHMARK(BM_SelectionWindowData)->Unit(benchmark::kMillisecond);

// Each iteration applies one filter over all rows; two texts alternate so that every call filters anew.
void filterEach(benchmark::State& state, const QString& a, const QString& b, bool selections = false,
                const QList<int>& columns = {})
{
    ensureApp();
    Model_A2L_Signals model(nullptr, &bigModule().module, Model_A2L_Signals::kModeSelection);
    FilterModel_A2L_Signals filter;
    filter.setSourceModel(&model);
    int shown = 0;
    bool first = true;
    for (auto _ : state) {
        filter.set_sorting_string(0, first ? a : b, selections, columns);
        // Asking for the row count inside the timed loop makes the proxy finish its row mapping
        // there, in case the new filter text has only invalidated it.
        shown = filter.rowCount();
        first = !first;
    }
    // This is the count of the last iteration, so where the two texts match different numbers of
    // rows it depends on whether the number of iterations was odd or even.
    state.counters["shown"] = shown;
    state.SetItemsProcessed(state.iterations() * kMeasurements);
}

// The texts are lower case while the names start with "Signal_", so they match only if case is
// ignored. Each then fits 1 + 10 + 100 + 1,000 = 1,111 names, for example 12, 120 to 129, 1200 to
// 1299 and 12000 to 12999, and both texts cost the same.
void BM_FilterPrefix(benchmark::State& state)
{
    filterEach(state, QStringLiteral("signal_12"), QStringLiteral("signal_13"));
}
BENCHMARK(BM_FilterPrefix)->Unit(benchmark::kMillisecond);

// Both factors are coprime to 50,000, so each list holds 1,000 different names spread over the
// table. The case differs from that of the stored names on purpose of the comparison: a match has
// to ignore it.
void BM_FilterPastedNames(benchmark::State& state)
{
    QStringList a, b;
    for (int i = 0; i < 1000; ++i) {
        a << QStringLiteral("SIGNAL_%1.value").arg(i * 47 % kMeasurements);
        b << QStringLiteral("signal_%1.VALUE").arg(i * 53 % kMeasurements);
    }
    filterEach(state, a.join(QLatin1Char('\n')), b.join(QLatin1Char('\n')));
}
BENCHMARK(BM_FilterPastedNames)->Unit(benchmark::kMillisecond);

// The column list covers all 96 DAQ columns, so the filter has to consider every list for a row.
// At most 1,920 of the 50,000 rows were offered to a list.
void BM_FilterSelectionsOnly(benchmark::State& state)
{
    QList<int> columns;
    for (int c = Model_A2L_Signals::kFirstDaqColumn; c < Model_A2L_Signals::kFirstDaqColumn + kDaqs; ++c)
        columns << c;
    filterEach(state, QString(), QStringLiteral("*"), true, columns);
}
BENCHMARK(BM_FilterSelectionsOnly)->Unit(benchmark::kMillisecond);

void BM_SortByName(benchmark::State& state)
{
    ensureApp();
    Model_A2L_Signals model(nullptr, &bigModule().module, Model_A2L_Signals::kModeSelection);
    FilterModel_A2L_Signals filter;
    filter.setSortCaseSensitivity(Qt::CaseInsensitive);
    filter.setSourceModel(&model);
    bool ascending = true;
    for (auto _ : state) {
        // The direction flips each time, because a proxy that is already sorted this way may
        // return without doing any work.
        filter.sort(0, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
        ascending = !ascending;
    }
    state.SetLabel("the sort once on opening and per click on the Name header");
}
BENCHMARK(BM_SortByName)->Unit(benchmark::kMillisecond);

// Uses the last row and the last DAQ column. Row 49999 lies above 49704, the highest row that the
// module places, so it starts unticked and the untick restores the shared module. The read after
// each change charges the iteration for whatever the model must bring up to date before it can
// answer the next paint.
void BM_TickAndUntick(benchmark::State& state)
{
    Model_A2L_Signals model(nullptr, &bigModule().module, Model_A2L_Signals::kModeSelection);
    const QModelIndex cell = model.index(49999, Model_A2L_Signals::kFirstDaqColumn + 95);
    for (auto _ : state) {
        model.setData(cell, int(Qt::Checked), Qt::CheckStateRole);
        benchmark::DoNotOptimize(model.data(model.index(0, 4), Qt::CheckStateRole));
        model.setData(cell, int(Qt::Unchecked), Qt::CheckStateRole);
        benchmark::DoNotOptimize(model.data(model.index(0, 4), Qt::CheckStateRole));
    }
}
BENCHMARK(BM_TickAndUntick)->Unit(benchmark::kMicrosecond);

void BM_UpdateLiveValues(benchmark::State& state)
{
    StreamingClass_A2L_Module& module = bigModule().module;
    Model_A2L_Signals model(nullptr, &module, Model_A2L_Signals::kModePage);
    QList<StreamingClass_A2L_MEASUREMENT*> updated;
    for (int i = 0; i < 1000; ++i)
        updated << module.measurements[(i * 43) % kMeasurements];
    int notices = 0;
    QObject::connect(&model, &QAbstractItemModel::dataChanged, [&] { ++notices; });
    // This call stays outside the timing but already raises dataChanged, which is why the counter
    // below divides by iterations + 1.
    model.update_live_values(&updated); // the row lookup is built on first use
    for (auto _ : state)
        model.update_live_values(&updated);
    state.counters["notices_per_call"] = double(notices) / double(state.iterations() + 1);
    state.SetItemsProcessed(state.iterations() * updated.size());
}
BENCHMARK(BM_UpdateLiveValues)->Unit(benchmark::kMicrosecond);

void BM_FirstPaintAfterReset(benchmark::State& state)
{
    Model_A2L_Signals model(nullptr, &bigModule().module, Model_A2L_Signals::kModeSelection);
    for (auto _ : state) {
        // The reset alone would not show the cost; reading one check state afterwards makes the
        // model rebuild its index within the timed loop.
        model.refresh_model();
        benchmark::DoNotOptimize(model.data(model.index(0, 4), Qt::CheckStateRole));
    }
    state.SetLabel("index over the DAQ lists rebuilt");
}
BENCHMARK(BM_FirstPaintAfterReset)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

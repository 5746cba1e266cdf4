// GUI-thread work of one EtherCAT live block: the raw-value extraction over 2,000 signals, and the refresh of the
// raw and calculated columns as a table view asks for them.
#include "ethercat_live_values.h"
#include "model_ethercat.h"
#include "terminalstruct.h"

#include <QByteArray>
#include <benchmark/benchmark.h>

namespace {

constexpr int kSlaves = 15;
constexpr int kSignals = 2000;

void fill(TerminalStruct& cfg)
{
    StreamingClass_Cfg_EtherCAT& ecat = cfg.cfg_ethercat[0];
    const quint8 types[] = {1, 2, 3, 4, 5, 6, 7, 48};
    for (int s = 0; s < kSlaves; ++s)
        ecat.slave_list.append(new StreamingClass_EtherCAT_Slave);
    for (int i = 0; i < kSignals; ++i) {
        auto* sig = new StreamingClass_EtherCAT_Signal;
        sig->data_type = types[i % 8];
        sig->start_bit = quint16((i * 13) % (1400 * 8));
        sig->multiplier = 0.1;
        ecat.slave_list[i % kSlaves]->signal_list.append(sig);
    }
}

QByteArray block()
{
    QByteArray b(8 + 1408, '\0');
    for (int i = 0; i < b.size(); ++i)
        b[i] = char(i * 7);
    return b;
}

void BM_Extraction(benchmark::State& state)
{
    TerminalStruct cfg(QStringLiteral("bench"));
    fill(cfg);
    const QByteArray b = block();
    for (auto _ : state) {
        update_raw_values(cfg.cfg_ethercat[0], reinterpret_cast<const unsigned char*>(b.constData()), b.size());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kSignals);
}
BENCHMARK(BM_Extraction);

// What a view does after the refresh: read the two live columns of every row.
void BM_RefreshColumns(benchmark::State& state)
{
    TerminalStruct cfg(QStringLiteral("bench"));
    fill(cfg);
    Model_EtherCAT_Signals model(nullptr, &cfg);
    const QByteArray b = block();
    for (auto _ : state) {
        update_raw_values(cfg.cfg_ethercat[0], reinterpret_cast<const unsigned char*>(b.constData()), b.size());
        model.update_column(5);
        model.update_column(8);
        double sum = 0;
        for (int row = 0; row < kSignals; ++row) {
            sum += model.data(model.index(row, 5), Qt::DisplayRole).toDouble();
            sum += model.data(model.index(row, 8), Qt::DisplayRole).toDouble();
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kSignals);
}
BENCHMARK(BM_RefreshColumns);

} // namespace

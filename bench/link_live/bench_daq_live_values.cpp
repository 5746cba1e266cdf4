// Live decoding of CCP/XCP DTOs as the A2L module decodes a hand-over: 12,000 CAN FD DTOs (one 100 ms batch
// of a busy slave) for an A2L module of 1,000 selected measurements packed into 63-byte ODTs.
#include "bitextract.h"
#include "can_msg_class.h"
#include "streamingclass_a2l_module.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

struct DaqFixture {
    StreamingClass_A2L_Module module;
    std::vector<std::unique_ptr<CAN_Msg_Class>> frames;
    QList<RawMessageBaseClass*> batch;

    DaqFixture(int measurementCount, int frameCount)
    {
        auto* lin = new StreamingClass_A2L_COMPU_METHOD;
        lin->name = QStringLiteral("lin");
        lin->conversion_type = A2L_CONV_LINEAR;
        lin->coeffs_linear[0] = 0.01;
        lin->coeffs_linear[1] = -40;
        module.set_compu_methods({lin});

        // Mixed widths, as a real measurement list has: 1, 2 and 4 byte values.
        const quint8 types[] = {A2L_UBYTE, A2L_SWORD, A2L_ULONG, A2L_UWORD, A2L_FLOAT32_IEEE};
        QList<StreamingClass_A2L_MEASUREMENT*> ms;
        for (int i = 0; i < measurementCount; ++i) {
            auto* m = new StreamingClass_A2L_MEASUREMENT;
            m->name = QStringLiteral("Signal_%1.Value").arg(i);
            m->data_type = types[i % 5];
            m->byte_order = A2L_MSB_LAST;
            m->selection_flags = 0x03;
            m->conversion = QStringLiteral("lin");
            ms.append(m);
        }
        module.set_measurements(ms);

        // ODTs of up to 63 data bytes after the PID; PIDs from 0 on in one DAQ list.
        auto* daq = new StreamingClass_A2L_DAQ;
        daq->first_pid = 0;
        QList<StreamingClass_A2L_ODT*> odts;
        StreamingClass_A2L_ODT* odt = nullptr;
        int used = 0;
        for (auto* m : ms) {
            const int size = a2lDataTypeSize(m->data_type, 1);
            if (!odt || used + size > 63) {
                odt = new StreamingClass_A2L_ODT;
                odt->pid = quint8(odts.size());
                odts.append(odt);
                used = 0;
            }
            auto* el = new StreamingClass_A2L_ODT_ELEMENT;
            el->size = quint8(size);
            el->names = QStringList{m->name};
            odt->elements.append(el);
            used += size;
        }
        daq->set_odts(odts);
        module.a2l_cfg.set_daqs({daq});
        module.a2l_cfg.daq_mode = 0x08;

        for (int i = 0; i < frameCount; ++i) {
            uint8_t data[64];
            data[0] = uint8_t(i % odts.size());
            for (int k = 1; k < 64; ++k)
                data[k] = uint8_t(i + k);
            auto f = std::make_unique<CAN_Msg_Class>();
            f->set_from_record(uint32_t(i), 0x40000000u | 0x18FF0001u, data, 64);
            batch.append(f.get());
            frames.push_back(std::move(f));
        }
    }
};

void BM_DaqLiveValues(benchmark::State& state)
{
    DaqFixture fx(int(state.range(0)), int(state.range(1)));
    int completed = 0;
    for (auto _ : state) {
        const auto values = fx.module.extract_live_values(fx.batch, 0x02);
        completed = values.size();
        benchmark::DoNotOptimize(completed);
    }
    state.counters["values"] = completed;
    state.SetItemsProcessed(state.iterations() * state.range(1));
}
BENCHMARK(BM_DaqLiveValues)->Args({1000, 12000})->Unit(benchmark::kMillisecond);

} // namespace

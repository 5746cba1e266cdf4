// Live decoding of a CAN channel's DBC signals: frames per second for a batch as the CAN page hands it
// over every 100 ms, and the bit-timing search that an A2L load runs once.
#include "can_msg_class.h"
#include "streamingclass_cfg_can.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// A channel with `messages` messages of eight 8-bit Live signals each, and a batch of `frames` frames
// cycling through those messages.
void liveDecoding(benchmark::State& state)
{
    const int messages = int(state.range(0));
    const int frames = int(state.range(1));
    StreamingClass_Cfg_CAN channel;
    for (int m = 0; m < messages; ++m) {
        for (int i = 0; i < 8; ++i) {
            auto* s = new StreamingClass_DBC_Signal;
            s->msgId = quint32(0x100 + m);
            s->startBit = qint16(8 * i);
            s->bitLength = 8;
            s->factor = 0.5;
            s->flags = StreamingClass_DBC_Signal::kFlagLive;
            channel.dbc_signals.append(s);
        }
    }
    std::vector<std::unique_ptr<CAN_Msg_Class>> owned;
    QList<CAN_Msg_Class*> batch;
    for (int f = 0; f < frames; ++f) {
        auto frame = std::make_unique<CAN_Msg_Class>();
        frame->id = quint32(0x100 + f % messages);
        frame->length = 8;
        for (int b = 0; b < 8; ++b)
            frame->data[b] = uint8_t(f + b);
        batch.append(frame.get());
        owned.push_back(std::move(frame));
    }
    for (auto _ : state) {
        const QList<StreamingClass_DBC_Signal*> decoded = channel.extract_dbc_live_values(batch);
        benchmark::DoNotOptimize(decoded.size());
    }
    state.SetItemsProcessed(state.iterations() * frames);
    state.SetLabel("frames");
}
BENCHMARK(liveDecoding)->Args({16, 1000})->Args({128, 1000})->Args({128, 5000});

void bitTimingSearch(benchmark::State& state)
{
    for (auto _ : state) {
        int div = 0, seg1 = 0, seg2 = 0;
        calc_bit_timing(500000, 80, &div, &seg1, &seg2);
        benchmark::DoNotOptimize(div + seg1 + seg2);
    }
}
BENCHMARK(bitTimingSearch)->Unit(benchmark::kMillisecond);

} // namespace
// The folder's executable gets its main from the module streaming benchmark beside this file.

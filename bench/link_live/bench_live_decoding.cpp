// Throughput of the live-data path: bytes from the socket cut into frames, frames decoded into message objects
// and handed over to a receiver that reads them, as one 100 ms batch.
#include "live_data_decoder.h"
#include "live_frame_assembler.h"
#include "live_record_builder.h"

#include <benchmark/benchmark.h>

namespace {

// One batch of `perChannel` 64-byte CAN FD frames on each of 12 channels, interleaved as on the wire.
QByteArray canFdStream(int perChannel)
{
    QByteArray stream;
    const QByteArray payload(64, '\x5A');
    for (int i = 0; i < perChannel; ++i)
        for (uint8_t ch = 0; ch < 12; ++ch)
            stream += LiveRecordBuilder::canFrame(ch, uint32_t(i * 100 + ch), 0x40000000u | (0x100u + ch), payload);
    return stream;
}

QByteArray ethernetStream(int frames, int frameSize)
{
    QByteArray stream;
    const QByteArray payload(frameSize, '\x3C');
    for (int i = 0; i < frames; ++i)
        stream += LiveRecordBuilder::ethernetFrame(payload);
    return stream;
}

// Feeds the stream in socket-sized reads, decodes every frame and hands the batch over.
void runBatch(benchmark::State& state, const QByteArray& stream, int frameCount, LiveDataDecoder& decoder)
{
    LiveFrameAssembler assembler;
    QList<QByteArray*> frames;
    constexpr int ReadSize = 64 * 1024;
    for (auto _ : state) {
        for (int off = 0; off < stream.size(); off += ReadSize)
            assembler.feed(stream.constData() + off, std::min(ReadSize, stream.size() - off), true, frames);
        decoder.decode_frames(frames);
        decoder.hand_over();
    }
    state.SetItemsProcessed(state.iterations() * frameCount);
    state.SetBytesProcessed(state.iterations() * stream.size());
}

void BM_LiveCanFdBatch(benchmark::State& state)
{
    const int perChannel = int(state.range(0));
    const QByteArray stream = canFdStream(perChannel);
    LiveDataDecoder decoder;
    uint64_t sum = 0;
    QObject::connect(&decoder, &LiveDataDecoder::signal_can_msg_list, [&](int, const QList<CAN_Msg_Class*>& l) {
        for (const CAN_Msg_Class* m : l)
            sum += m->data[63] + m->id;
    });
    runBatch(state, stream, perChannel * 12, decoder);
    benchmark::DoNotOptimize(sum);
}
// 12 channels; 700 frames per channel and 100 ms is about a fully loaded CAN FD bus (64-byte frames at
// 500 kbit/s arbitration and 5 Mbit/s data rate), 1000 gives headroom.
BENCHMARK(BM_LiveCanFdBatch)->Arg(700)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_LiveEthernetBatch(benchmark::State& state)
{
    const int frames = int(state.range(0));
    const QByteArray stream = ethernetStream(frames, int(state.range(1)));
    LiveDataDecoder decoder;
    uint64_t sum = 0;
    QObject::connect(&decoder, &LiveDataDecoder::signal_ethernet_frame_list,
                     [&](int, const QList<ETH_Frame_Class*>& l) {
                         for (ETH_Frame_Class* f : l) {
                             sum += f->get_first_byte();
                             delete f; // the receiver owns the frames
                         }
                     });
    runBatch(state, stream, frames, decoder);
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_LiveEthernetBatch)->Args({1000, 1500})->Args({1000, 64})->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

// Extraction cost per call, for each mode and a range of widths, and for the measurement readers per data
// type and byte order.
#include "bitextract.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

constexpr int kBuffers = 256;
constexpr int kPayload = 64;

std::vector<uint8_t> randomPayloads()
{
    std::mt19937 rng(42);
    std::vector<uint8_t> bytes(size_t(kBuffers) * kPayload);
    for (uint8_t& b : bytes)
        b = uint8_t(rng());
    return bytes;
}

// args: mode, bit length. Start bits vary so that every bit offset inside a byte is exercised.
void BM_ExtractBits(benchmark::State& state)
{
    const auto bytes = randomPayloads();
    const int32_t mode = int32_t(state.range(0));
    const int32_t bitLength = int32_t(state.range(1));
    int i = 0;
    for (auto _ : state) {
        const uint8_t* p = bytes.data() + size_t(i & (kBuffers - 1)) * kPayload;
        const int32_t start = 7 + (i & 7);
        benchmark::DoNotOptimize(extractBits(p, kPayload, start, bitLength, mode));
        ++i;
    }
    state.SetLabel(mode == 0 ? "Intel" : mode == 1 ? "bytes MSB first" : "Motorola");
}
BENCHMARK(BM_ExtractBits)->ArgsProduct({{0, 1, 2}, {1, 8, 12, 16, 32, 64}});

// args: DBC byte order, bit length; the signed reader, as live decoding and the DBC channels call it.
void BM_ExtractRawI64(benchmark::State& state)
{
    const auto bytes = randomPayloads();
    const int32_t order = int32_t(state.range(0));
    const int32_t bitLength = int32_t(state.range(1));
    int i = 0;
    for (auto _ : state) {
        const uint8_t* p = bytes.data() + size_t(i & (kBuffers - 1)) * kPayload;
        benchmark::DoNotOptimize(extractRawI64(p, kPayload, 7 + (i & 7), bitLength, order));
        ++i;
    }
    state.SetLabel(order == 0 ? "Motorola" : "Intel");
}
BENCHMARK(BM_ExtractRawI64)->ArgsProduct({{0, 1}, {1, 8, 16, 32, 64}});

// args: A2L data type, A2L byte order.
void BM_ExtractMeasurementU64(benchmark::State& state)
{
    const auto bytes = randomPayloads();
    A2lValueFormat f;
    f.dataType = uint32_t(state.range(0));
    f.byteOrder = int32_t(state.range(1));
    f.bitMask = 0x00FFFFFFFFFFFF00ull;
    f.bitOperation = 3;
    f.shiftCount = 4;
    int i = 0;
    for (auto _ : state) {
        const uint8_t* p = bytes.data() + size_t(i & (kBuffers - 1)) * kPayload;
        benchmark::DoNotOptimize(extractMeasurementU64(p, kPayload, uint8_t(1 + (i & 31)), f));
        ++i;
    }
}
BENCHMARK(BM_ExtractMeasurementU64)->ArgsProduct({{0, 2, 4, 6}, {0, 1}});

void BM_ExtractMeasurementDouble(benchmark::State& state)
{
    const auto bytes = randomPayloads();
    A2lValueFormat f;
    f.dataType = 9;
    f.byteOrder = int32_t(state.range(0));
    int i = 0;
    for (auto _ : state) {
        const uint8_t* p = bytes.data() + size_t(i & (kBuffers - 1)) * kPayload;
        benchmark::DoNotOptimize(extractMeasurementDouble(p, kPayload, uint8_t(1 + (i & 31)), f));
        ++i;
    }
}
BENCHMARK(BM_ExtractMeasurementDouble)->Arg(0)->Arg(1);

} // namespace

BENCHMARK_MAIN();

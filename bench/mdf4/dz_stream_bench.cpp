// Throughput of the compressed data stream (records in, transposed and deflated DZ blocks of 4 MiB out, written
// to a file) beside bare libdeflate at the same level on the same record bytes, in MB/s of records.
//
//   BM_DZStream/<r>               the stream: one write per record of r bytes, close, file on the temp folder
//   BM_BareDeflate/<r>            libdeflate alone on the records, 4 MiB at a time
//   BM_BareDeflateTransposed/<r>  libdeflate alone on the same blocks already transposed (the stream's own
//                                 compression work, without copying, transposing and writing)
//   BM_Compare/<r>                the three above back to back in every iteration, timed by thread CPU time, so
//                                 that they share the machine's load: counters stream_MBps, bare_MBps,
//                                 bare_transposed_MBps and the stream's percentage of each; one untimed group is
//                                 written first (the first stream of a file allocates the shared buffers)
#include "mdf4.h"
#include "mdf4_bench_util.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <benchmark/benchmark.h>
#include <libdeflate.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <map>
#include <random>
#include <vector>

namespace {

using namespace mdf4bench;

uint64_t deflateBlocks(libdeflate_compressor* c, const std::vector<uint8_t>& input, std::vector<uint8_t>& out)
{
    uint64_t packed = 0;
    for (uint64_t off = 0; off < input.size(); off += kBlock) {
        const size_t n = std::min<uint64_t>(kBlock, input.size() - off);
        packed += libdeflate_zlib_compress(c, input.data() + off, n, out.data(), out.size());
    }
    return packed;
}

std::vector<uint8_t> transposedBlocks(const std::vector<uint8_t>& raw, uint32_t r)
{
    std::vector<uint8_t> input(raw.size());
    for (uint64_t off = 0; off < raw.size(); off += kBlock)
        m4Transpose(input.data() + off, raw.data() + off, std::min<uint64_t>(kBlock, raw.size() - off), r);
    return input;
}

void BM_Compare(benchmark::State& state)
{
    const uint32_t r = static_cast<uint32_t>(state.range(0));
    const std::vector<uint8_t>& raw = records(r);
    const std::vector<uint8_t> transposed = transposedBlocks(raw, r);
    const QString path = QDir::temp().filePath(QStringLiteral("vkd_bench_cmp_%1.mf4").arg(r));
    libdeflate_compressor* c = libdeflate_alloc_compressor(6);
    std::vector<uint8_t> out(libdeflate_zlib_compress_bound(c, kBlock));
    double streamMs = 0, bareMs = 0, bareTransposedMs = 0;
    MDF4File file;
    if (!file.create(path, "WrtrEx", 410))
        state.SkipWithError("cannot create the output file");
    // One group before timing: the first stream of a file pays for its fresh buffers; the figures are those
    // of the groups that follow it, as in a conversion of many groups.
    writeGroup(file, raw, r);
    for (auto _ : state) {
        double t0 = threadCpuMs();
        if (!writeGroup(file, raw, r)) {
            state.SkipWithError("write failed");
            break;
        }
        double t1 = threadCpuMs();
        benchmark::DoNotOptimize(deflateBlocks(c, raw, out));
        double t2 = threadCpuMs();
        benchmark::DoNotOptimize(deflateBlocks(c, transposed, out));
        double t3 = threadCpuMs();
        streamMs += t1 - t0;
        bareMs += t2 - t1;
        bareTransposedMs += t3 - t2;
    }
    libdeflate_free_compressor(c);
    file.close();
    QFile::remove(path);
    const double mb = static_cast<double>(state.iterations()) * static_cast<double>(raw.size()) / 1e6;
    state.counters["stream_MBps"] = mb / (streamMs / 1e3);
    state.counters["bare_MBps"] = mb / (bareMs / 1e3);
    state.counters["bare_transposed_MBps"] = mb / (bareTransposedMs / 1e3);
    state.counters["pct_of_bare"] = 100.0 * bareMs / streamMs;
    state.counters["pct_of_bare_transposed"] = 100.0 * bareTransposedMs / streamMs;
}

void BM_DZStream(benchmark::State& state)
{
    const uint32_t r = static_cast<uint32_t>(state.range(0));
    const std::vector<uint8_t>& data = records(r);
    const QString path = QDir::temp().filePath(QStringLiteral("vkd_bench_dz_%1.mf4").arg(r));
    uint64_t packed = 0;
    MDF4File file;
    if (!file.create(path, "WrtrEx", 410))
        state.SkipWithError("cannot create the output file");
    for (auto _ : state) {
        packed = writeGroup(file, data, r);
        if (!packed) {
            state.SkipWithError("write failed");
            break;
        }
    }
    file.close();
    QFile::remove(path);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
    state.counters["ratio"] = static_cast<double>(data.size()) / static_cast<double>(packed ? packed : 1);
}

void bareDeflate(benchmark::State& state, bool transposed)
{
    const uint32_t r = static_cast<uint32_t>(state.range(0));
    const std::vector<uint8_t>& raw = records(r);
    const std::vector<uint8_t> input = transposed ? transposedBlocks(raw, r) : raw;
    libdeflate_compressor* c = libdeflate_alloc_compressor(6);
    std::vector<uint8_t> out(libdeflate_zlib_compress_bound(c, kBlock));
    uint64_t packed = 0;
    for (auto _ : state) {
        packed = deflateBlocks(c, input, out);
        benchmark::DoNotOptimize(packed);
    }
    libdeflate_free_compressor(c);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input.size()));
    state.counters["ratio"] = static_cast<double>(input.size()) / static_cast<double>(packed ? packed : 1);
}

void BM_BareDeflate(benchmark::State& state)
{
    bareDeflate(state, false);
}

void BM_BareDeflateTransposed(benchmark::State& state)
{
    bareDeflate(state, true);
}

} // namespace

BENCHMARK(BM_Compare)->Apply(recordSizes);
BENCHMARK(BM_DZStream)->Apply(recordSizes);
BENCHMARK(BM_BareDeflate)->Apply(recordSizes);
BENCHMARK(BM_BareDeflateTransposed)->Apply(recordSizes);

BENCHMARK_MAIN();

// Reading a written DZ list back through the library (m4DataStream::read: each DZ block read, inflated and
// un-transposed, then copied out) beside bare libdeflate inflating the same blocks' compressed bytes from memory,
// in MB/s of records.
//
//   BM_DZRead/<r>        the reading stream over one data group of 16 MiB of r-byte records in 4 MiB DZ blocks,
//                        read in pieces of 1 MiB
//   BM_BareInflate/<r>   libdeflate alone on the same compressed blocks, already in memory
//   BM_ReadCompare/<r>   both back to back in every iteration, timed by thread CPU time so that they share the
//                        machine's load: counters read_MBps, bare_MBps and the stream's percentage of bare
#include "mdf4_bench_util.h"

#include <QDir>
#include <QFile>
#include <benchmark/benchmark.h>
#include <libdeflate.h>

namespace {

using namespace mdf4bench;

// A file holding one data group of records(r), written once per record size and removed at the end.
QString writtenFile(uint32_t r)
{
    static struct Files : std::map<uint32_t, QString> {
        ~Files()
        {
            for (const auto& f : *this)
                QFile::remove(f.second);
        }
    } files;
    QString& path = files[r];
    if (!path.isEmpty())
        return path;
    path = QDir::temp().filePath(QStringLiteral("vkd_bench_read_%1.mf4").arg(r));
    MDF4File file;
    if (!file.create(path, "WrtrEx", 410) || !writeGroup(file, records(r), r) || file.close() != 0)
        path = QStringLiteral("<failed>");
    return path;
}

// The compressed blocks of the file's data group, as the reading stream lists them.
struct PackedBlocks {
    std::vector<std::vector<uint8_t>> packed;
    std::vector<uint64_t> lengths;
};

PackedBlocks packedBlocks(uint32_t r)
{
    PackedBlocks blocks;
    MDF4File file;
    if (!file.open(writtenFile(r), false))
        return blocks;
    std::unique_ptr<M4DGBlock> dg = file.loadAs<M4DGBlock>(file.getHD().getLink(HD_DG_FIRST));
    std::unique_ptr<m4DataStream> stream = dg ? dg->openDataStream() : nullptr;
    if (!stream)
        return blocks;
    for (const m4DataEntry& e : stream->getEntries()) {
        blocks.packed.emplace_back(e.packed);
        file.read(e.data, e.packed, blocks.packed.back().data());
        blocks.lengths.push_back(e.length);
    }
    return blocks;
}

// Reads the whole data section; the bytes read, 0 on failure.
uint64_t readAll(const QString& path, std::vector<uint8_t>& buffer)
{
    MDF4File file;
    if (!file.open(path, false))
        return 0;
    std::unique_ptr<M4DGBlock> dg = file.loadAs<M4DGBlock>(file.getHD().getLink(HD_DG_FIRST));
    std::unique_ptr<m4DataStream> stream = dg ? dg->openDataStream() : nullptr;
    if (!stream)
        return 0;
    uint64_t total = 0;
    while (const uint32_t n = stream->read(static_cast<uint32_t>(buffer.size()), buffer.data()))
        total += n;
    return total == stream->getSize() ? total : 0;
}

uint64_t inflateAll(libdeflate_decompressor* d, const PackedBlocks& blocks, std::vector<uint8_t>& out)
{
    uint64_t total = 0;
    for (size_t i = 0; i < blocks.packed.size(); ++i) {
        if (libdeflate_zlib_decompress(d, blocks.packed[i].data(), blocks.packed[i].size(), out.data(),
                                       blocks.lengths[i], nullptr)
            != LIBDEFLATE_SUCCESS)
            return 0;
        total += blocks.lengths[i];
    }
    return total;
}

void BM_DZRead(benchmark::State& state)
{
    const uint32_t r = static_cast<uint32_t>(state.range(0));
    const QString path = writtenFile(r);
    std::vector<uint8_t> buffer(1 << 20);
    uint64_t bytes = 0;
    for (auto _ : state) {
        bytes = readAll(path, buffer);
        if (!bytes) {
            state.SkipWithError("read failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

void BM_BareInflate(benchmark::State& state)
{
    const uint32_t r = static_cast<uint32_t>(state.range(0));
    const PackedBlocks blocks = packedBlocks(r);
    libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    std::vector<uint8_t> out(kBlock);
    uint64_t bytes = 0;
    for (auto _ : state) {
        bytes = inflateAll(d, blocks, out);
        if (!bytes) {
            state.SkipWithError("inflate failed");
            break;
        }
    }
    libdeflate_free_decompressor(d);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

void BM_ReadCompare(benchmark::State& state)
{
    const uint32_t r = static_cast<uint32_t>(state.range(0));
    const QString path = writtenFile(r);
    const PackedBlocks blocks = packedBlocks(r);
    libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    std::vector<uint8_t> buffer(1 << 20), out(kBlock);
    double readMs = 0, bareMs = 0;
    uint64_t bytes = 0;
    for (auto _ : state) {
        const double t0 = threadCpuMs();
        bytes = readAll(path, buffer);
        const double t1 = threadCpuMs();
        const uint64_t bare = inflateAll(d, blocks, out);
        const double t2 = threadCpuMs();
        if (!bytes || bare != bytes) {
            state.SkipWithError("read or inflate failed");
            break;
        }
        readMs += t1 - t0;
        bareMs += t2 - t1;
    }
    libdeflate_free_decompressor(d);
    const double mb = static_cast<double>(state.iterations()) * static_cast<double>(bytes) / 1e6;
    state.counters["read_MBps"] = mb / (readMs / 1e3);
    state.counters["bare_MBps"] = mb / (bareMs / 1e3);
    state.counters["pct_of_bare"] = 100.0 * bareMs / readMs;
}

} // namespace

BENCHMARK(BM_ReadCompare)->Apply(recordSizes);
BENCHMARK(BM_DZRead)->Apply(recordSizes);
BENCHMARK(BM_BareInflate)->Apply(recordSizes);

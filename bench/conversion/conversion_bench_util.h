#pragma once
// What the conversion benchmarks share.
#include "mdf4.h"

#include <QByteArray>
#include <QString>
#include <libdeflate.h>

#include <cstdint>
#include <ctime>
#include <memory>
#include <vector>

#include <sys/resource.h>

namespace conversionbench {

inline double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// What a written MDF4 file costs to make and to read, on this machine now:
// - floorSeconds: libdeflate at level 6, on one thread, compressing the content of every DZ block of the file
//   (the least any writer of this file needs);
// - readSeconds: reading every data group through the library (inflating and untransposing), in pieces of
//   8 MiB, as a reader takes whole blocks (bench/mdf4 reads in smaller pieces);
// - inflateSeconds: bare libdeflate inflating the same blocks from memory.
// All in thread CPU seconds; -1 when the file cannot be read.
struct OutputCost {
    double floorSeconds = -1;
    double readSeconds = -1;
    double inflateSeconds = -1;
};

inline OutputCost measureOutput(const QString& path)
{
    OutputCost cost;
    MDF4File file;
    if (!file.open(path, false))
        return cost;
    libdeflate_compressor* compressor = libdeflate_alloc_compressor(6);
    libdeflate_decompressor* decompressor = libdeflate_alloc_decompressor();
    std::vector<uint8_t> packed, content, recompressed, piece(8 << 20);
    double floor = 0, read = 0, inflate = 0;
    bool ok = compressor && decompressor;
    for (uint64_t at = file.getHD().getLink(HD_DG_FIRST); ok && at;) {
        std::unique_ptr<M4DGBlock> dg = file.loadAs<M4DGBlock>(at);
        std::unique_ptr<m4DataStream> stream = dg ? dg->openDataStream() : nullptr;
        if (!stream) {
            ok = dg != nullptr && dg->getLink(DG_DATA) == 0;
            at = dg ? dg->getLink(DG_DG_NEXT) : 0;
            continue;
        }
        for (const m4DataEntry& e : stream->getEntries()) {
            if (e.tag != M4ID_DZ)
                continue;
            packed.resize(e.packed);
            content.resize(e.length);
            recompressed.resize(libdeflate_zlib_compress_bound(compressor, e.length));
            if (!file.read(e.data, e.packed, packed.data())) {
                ok = false;
                break;
            }
            const double t0 = threadCpuSeconds();
            ok = libdeflate_zlib_decompress(decompressor, packed.data(), e.packed, content.data(), e.length, nullptr)
                 == LIBDEFLATE_SUCCESS;
            const double t1 = threadCpuSeconds();
            ok = ok && libdeflate_zlib_compress(compressor, content.data(), e.length, recompressed.data(),
                                                recompressed.size()) != 0;
            const double t2 = threadCpuSeconds();
            inflate += t1 - t0;
            floor += t2 - t1;
        }
        const double t0 = threadCpuSeconds();
        uint64_t total = 0;
        while (const uint32_t n = stream->read(uint32_t(piece.size()), piece.data()))
            total += n;
        read += threadCpuSeconds() - t0;
        ok = ok && total == stream->getSize();
        at = dg->getLink(DG_DG_NEXT);
    }
    libdeflate_free_compressor(compressor);
    libdeflate_free_decompressor(decompressor);
    if (ok) {
        cost.floorSeconds = floor;
        cost.readSeconds = read;
        cost.inflateSeconds = inflate;
    }
    return cost;
}

// The process's peak resident memory so far.
inline double peakRssMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// value as `bytes` little-endian bytes.
inline void putLe(QByteArray& out, uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(char(value >> (8 * i)));
}

} // namespace conversionbench

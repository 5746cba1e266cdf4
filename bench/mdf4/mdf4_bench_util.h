#pragma once
// What the MDF4 benchmarks share: records like a logger's, a thread CPU clock, and a data group written as the
// conversion writes it.
#include "mdf4.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <map>
#include <random>
#include <vector>

namespace mdf4bench {

constexpr uint32_t kBlock = 4194304;
constexpr uint64_t kTotal = 4ull * kBlock; // bytes of records per iteration

// Records like a logger's: a rising microsecond timestamp, slowly changing 16-bit signals, a counter and a
// little noise.
inline const std::vector<uint8_t>& records(uint32_t r)
{
    static std::map<uint32_t, std::vector<uint8_t>> cache;
    std::vector<uint8_t>& data = cache[r];
    if (!data.empty())
        return data;
    const uint64_t n = kTotal / r;
    data.resize(n * r);
    std::mt19937 rng(r);
    uint64_t t = 1000000;
    for (uint64_t i = 0; i < n; ++i) {
        uint8_t* p = data.data() + i * r;
        t += 1000 + rng() % 7;
        std::memcpy(p, &t, std::min<uint32_t>(8, r));
        for (uint32_t j = 8; j + 1 < r; j += 2) {
            const double v = 2000.0 * std::sin(static_cast<double>(i) / (50.0 + j)) + 3000.0;
            uint16_t s = static_cast<uint16_t>(v + (j % 6 == 0 ? rng() % 4 : 0));
            if (j % 10 == 4)
                s = static_cast<uint16_t>(i / 4);
            std::memcpy(p + j, &s, 2);
        }
        if (r > 8 && (r - 8) % 2)
            p[r - 1] = static_cast<uint8_t>(rng() % 3);
    }
    return data;
}

inline double threadCpuMs()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Writes data as records of r bytes through a DZ stream as one more data group of file (one conversion writes
// all its groups into one file); the bytes the file grew by, 0 on failure.
inline uint64_t writeGroup(MDF4File& file, const std::vector<uint8_t>& data, uint32_t r)
{
    const uint64_t n = data.size() / r;
    const uint64_t start = file.getEnd();
    M4DGBlock* dg = file.getHD().addDG(std::make_unique<M4DGBlock>());
    file.getHD().write(true, true);
    auto cg = std::make_unique<M4CGBlock>();
    cg->cg_record_id = 1;
    cg->setDataBytes(r);
    M4CGBlock* group = dg->addCG(std::move(cg));
    dg->write(true, true);
    // A closed file keeps a channel group only with a channel.
    M4CNBlock* cn = group->addCN(std::make_unique<M4CNBlock>());
    group->write(true, true);
    M4TXBlock name("Timestamp");
    cn->setTX(name, CN_TX_NAME);
    cn->cn_type = CN_TYPE_MASTER;
    cn->cn_sync_type = CN_SYNC_TIME;
    cn->cn_bit_count = 64;
    cn->write(true, true);
    file.registerCycleCounter(group, 1);
    group->cg_cycle_count = n;
    group->write(true, true);
    auto stream = dg->createDZStreamEx(kBlock, r, 5);
    const uint8_t* p = data.data();
    for (uint64_t i = 0; i < n; ++i, p += r)
        stream->write(r, p);
    const bool ok = stream->close(true);
    stream->release();
    stream.reset();
    return ok && !file.hasFailed() ? file.getEnd() - start : 0;
}

// The record sizes every MDF4 benchmark runs with.
inline void recordSizes(benchmark::internal::Benchmark* b)
{
    for (int r : {9, 13, 32, 100, 1000})
        b->Arg(r);
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}

} // namespace mdf4bench

#pragma once
// What the conversion benchmarks share.
#include <QByteArray>

#include <cstdint>
#include <sys/resource.h>

namespace conversionbench {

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

/*
 * Keeps one process-wide scale factor in an atomic, applies it to wait lengths and reads a steady
 * clock.
 */
#include "link_timeouts.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>

namespace linktime {

namespace {
std::atomic<double> current_scale{1.0};
}

void set_scale(double s)
{
    // Zero, negative and NaN scales become 1.
    current_scale.store(s > 0 ? s : 1.0);
}

double scale()
{
    return current_scale.load();
}

int scaled(int ms)
{
    if (ms <= 0)
        return ms;
    const double s = current_scale.load();
    if (s == 1.0)
        return ms;
    // 1000 ms at 0.0001 rounds to 0 and becomes 1.
    return std::max(1, int(std::lround(ms * s)));
}

qint64 now_ms()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace linktime

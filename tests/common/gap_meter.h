#pragma once
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace vkdtest {

// Measures, from its construction on, the longest time the calling (GUI) thread went without handling a 10 ms
// timer: how long the window would have stood still for the user because of the program. Time the thread stood
// ready to run while the machine ran others (a loaded test machine) is not the program's and is taken off.
class GapMeter {
public:
    GapMeter()
    {
        clock.start();
        queued_at_tick = queued_ms();
        QObject::connect(&timer, &QTimer::timeout, [this] {
            longest = std::max(longest, since_tick());
            clock.restart();
            queued_at_tick = queued_ms();
        });
        timer.start(10);
    }
    // The time since the last tick counts too: a wait that has just returned has not let the timer run yet.
    qint64 longest_ms() const { return std::max(longest, since_tick()); }

private:
    qint64 since_tick() const { return std::max<qint64>(0, clock.elapsed() - (queued_ms() - queued_at_tick)); }

    // How long the calling thread has waited for a processor while ready to run, in all (0 where the system does
    // not tell).
    static qint64 queued_ms()
    {
        std::FILE* f = std::fopen("/proc/thread-self/schedstat", "r");
        if (!f)
            return 0;
        unsigned long long ran = 0;
        unsigned long long queued = 0;
        const int read = std::fscanf(f, "%llu %llu", &ran, &queued);
        std::fclose(f);
        return read == 2 ? static_cast<qint64>(queued / 1000000ULL) : 0;
    }

    QTimer timer;
    QElapsedTimer clock;
    qint64 queued_at_tick = 0;
    qint64 longest = 0;
};

} // namespace vkdtest

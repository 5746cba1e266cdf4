#pragma once
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>

namespace vkdtest {

// Measures, from its construction on, the longest time the calling (GUI) thread went without handling a 10 ms
// timer: how long the window would have stood still for the user.
class GapMeter {
public:
    GapMeter()
    {
        clock.start();
        QObject::connect(&timer, &QTimer::timeout, [this] { longest = std::max(longest, clock.restart()); });
        timer.start(10);
    }
    // The time since the last tick counts too: a wait that has just returned has not let the timer run yet.
    qint64 longest_ms() const { return std::max(longest, clock.elapsed()); }

private:
    QTimer timer;
    QElapsedTimer clock;
    qint64 longest = 0;
};

} // namespace vkdtest

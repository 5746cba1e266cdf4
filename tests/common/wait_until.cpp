/*
 * Polls a condition until it holds or time runs out, with or without running the event loop
 * between checks.
 */
#include "wait_until.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

namespace vkdtest {

static bool poll(const std::function<bool()>& pred, int ms, bool handleEvents)
{
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        // Checked only after the condition has failed, so the condition is tried at least once,
        // even with a limit of 0.
        if (t.elapsed() > ms)
            return false;
        if (handleEvents)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

bool wait_until(const std::function<bool()>& pred, int ms)
{
    return poll(pred, ms, true);
}

bool wait_without_events(const std::function<bool()>& pred, int ms)
{
    return poll(pred, ms, false);
}

} // namespace vkdtest

#include "wait_until.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

namespace vkdtest {

bool wait_until(const std::function<bool()>& pred, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

} // namespace vkdtest

#include "link_wait.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <utility>
#include <vector>

namespace linkwait {

namespace {
// All of these belong to the GUI thread.
Indicator* current_indicator = nullptr;
int wait_depth = 0;
std::vector<std::pair<QPointer<QObject>, std::function<void()>>> pending_after;

void post(QObject* context, std::function<void()> fn)
{
    QMetaObject::invokeMethod(context, std::move(fn), Qt::QueuedConnection);
}
} // namespace

void setIndicator(Indicator* indicator)
{
    current_indicator = indicator;
}

void clearIndicator(Indicator* indicator)
{
    if (current_indicator == indicator)
        current_indicator = nullptr;
}

bool onGuiThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

int depth()
{
    return wait_depth;
}

void afterWaits(QObject* context, std::function<void()> fn)
{
    if (wait_depth == 0)
        post(context, std::move(fn));
    else
        pending_after.emplace_back(context, std::move(fn));
}

void wake()
{
    const QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    if (QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance(app->thread()))
        d->wakeUp();
}

void until(const std::function<bool()>& done, const QString& what, const std::function<void()>& cancel)
{
    if (done())
        return;
    Indicator* indicator = current_indicator;
    ++wait_depth;
    if (indicator)
        indicator->begin(what, cancel);
    // The reply wakes the loop (wake()); the timer only bounds a wake-up that was missed.
    QTimer heartbeat;
    heartbeat.start(100);
    while (!done()) {
        const bool input = indicator && indicator->takesInput();
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents
                                        | (input ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents));
    }
    heartbeat.stop();
    if (indicator)
        indicator->end();
    if (--wait_depth > 0)
        return;
    auto after = std::move(pending_after);
    pending_after.clear();
    for (auto& [context, fn] : after)
        if (context)
            post(context, std::move(fn));
}

} // namespace linkwait

#include "link_wait.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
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

// The event-loop level of each wait in progress, innermost last.
std::vector<int> wait_levels;

void post(QObject* context, std::function<void()> fn)
{
    QMetaObject::invokeMethod(context, std::move(fn), Qt::QueuedConnection);
}

bool isUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
        return true;
    default:
        return false;
    }
}

// Drops the user input that comes while the GUI thread waits, unless the indicator takes it or a window with an
// event loop of its own, opened during the wait, has it. Installed on the application for the outermost wait.
class InputDrop : public QObject {
public:
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        if (!isUserInput(event->type()) || wait_levels.empty())
            return false;
        if (QThread::currentThread()->loopLevel() != wait_levels.back())
            return false;
        return !(current_indicator && current_indicator->takesInputFor(receiver));
    }
};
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
    // User input is taken from the window system while the wait lasts and dropped (InputDrop): input left in
    // the window system's queue would be carried out once the loop takes input again, by then on something else.
    static InputDrop drop;
    if (wait_levels.empty())
        QCoreApplication::instance()->installEventFilter(&drop);
    wait_levels.push_back(QThread::currentThread()->loopLevel());
    if (indicator)
        indicator->begin(what, cancel);
    // The reply wakes the loop (wake()); the timer only bounds a wake-up that was missed.
    QTimer heartbeat;
    heartbeat.start(100);
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
    heartbeat.stop();
    if (indicator)
        indicator->end();
    wait_levels.pop_back();
    if (wait_levels.empty())
        QCoreApplication::instance()->removeEventFilter(&drop);
    if (--wait_depth > 0)
        return;
    auto after = std::move(pending_after);
    pending_after.clear();
    for (auto& [context, fn] : after)
        if (context)
            post(context, std::move(fn));
}

} // namespace linkwait

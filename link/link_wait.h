#pragma once
#include <QObject>
#include <QString>

#include <functional>

// Waiting for the logger without holding the window.
//
// A command to the logger waits for its reply, up to seconds on a slow or silent network. On the application's
// (GUI) thread that wait keeps handling events, so that the window paints and its timers run. User input that
// comes meanwhile is dropped, every time: a click is never held and carried out later (a Disconnect pressed
// while a connect waits would end the connect it waits for), except what the wait indicator takes (a window
// with Cancel) and what goes to a window opened during the wait with an event loop of its own (a message box).
// Other threads block as before.
//
// What arrives from the logger's channels while the GUI thread waits is held by its receiver and handled after
// the outermost wait (after_waits), in the order it came: a command's caller finds the program as it left it.
namespace linkwait {

// What the user sees while the GUI thread waits. Installed by the window; none by default (tests, tools).
class Indicator {
public:
    virtual ~Indicator() = default;
    // A wait for `what` began; waits nest, and each begin has its end. `cancel` ends every wait of the GUI
    // thread at once, as the user asked.
    virtual void begin(const QString& what, const std::function<void()>& cancel) = 0;
    virtual void end() = 0;
    // Whether user input for `receiver` (a window or a widget) is the indicator's own now: it is shown and the
    // input is for it.
    virtual bool takesInputFor(const QObject* receiver) const = 0;
};

// Installs `indicator` (not owned), in place of any other.
void setIndicator(Indicator* indicator);
// Removes `indicator` if it is the one installed.
void clearIndicator(Indicator* indicator);

// True on the thread that runs the application's event loop.
bool onGuiThread();

// GUI thread only: handles events until `done` holds. `what` and `cancel` go to the indicator.
void until(const std::function<bool()>& done, const QString& what, const std::function<void()>& cancel);

// How many waits of the GUI thread are in progress (0 outside any).
int depth();

// Runs `fn` on the GUI thread, queued, once the outermost wait has ended (at once, queued, when none is in
// progress). Dropped when `context` is gone by then.
void afterWaits(QObject* context, std::function<void()> fn);

// Any thread: makes the GUI thread's wait look at its condition again.
void wake();

} // namespace linkwait

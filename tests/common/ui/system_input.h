#pragma once
// Input as the window system delivers it: a press and a release are put into the window system's queue of the
// application, and the event loop takes them from there when it next handles user input. A loop that leaves
// user input out (as a wait for the logger may) keeps them queued, as it would keep a real click; they are
// never sent straight to a widget.
#include <QPoint>

class QWidget;

namespace vkdtest {

// Queues a left click at `pos` of `widget` (its centre by default) and returns at once. The widget's window
// must be shown.
void queueClick(QWidget* widget, QPoint pos = QPoint(-1, -1));
// Queues the click and lets the event loop handle it (and whatever it starts, a connect included).
void systemClick(QWidget* widget, QPoint pos = QPoint(-1, -1));

} // namespace vkdtest

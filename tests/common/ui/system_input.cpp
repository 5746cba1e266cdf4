/*
 * Imitates mouse clicks by queueing window system events for the native window instead of calling
 * the widget. Queueing and handling are separate steps, so a test can check what happens while a
 * click is still waiting.
 */
#include "system_input.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>
#include <qpa/qwindowsysteminterface.h>

namespace vkdtest {

void queueClick(QWidget* widget, QPoint pos)
{
    ASSERT_NE(widget, nullptr);
    QWidget* top = widget->window();
    QWindow* window = top->windowHandle();
    ASSERT_NE(window, nullptr) << "the window is not shown";
    // A negative x alone selects the centre; y is not looked at.
    if (pos.x() < 0)
        pos = widget->rect().center();
    // The event goes to the top-level window, so the position must be in that window's
    // coordinates.
    const QPointF local = widget->mapTo(top, pos);
    const QPointF global = top->mapToGlobal(local.toPoint());
    using W = QWindowSystemInterface;
    W::handleMouseEvent<W::AsynchronousDelivery>(window, local, global, Qt::LeftButton, Qt::LeftButton,
                                                 QEvent::MouseButtonPress);
    // On release the button state is already empty, while the button that changed is still the
    // left one.
    W::handleMouseEvent<W::AsynchronousDelivery>(window, local, global, Qt::NoButton, Qt::LeftButton,
                                                 QEvent::MouseButtonRelease);
    // A window system wakes the loop when it has input.
    if (QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance())
        d->wakeUp();
}

void systemClick(QWidget* widget, QPoint pos)
{
    queueClick(widget, pos);
    QCoreApplication::processEvents();
}

} // namespace vkdtest

#pragma once
// What hovering a cell or a widget shows as tool tip, for tests of cut texts.
#include <QAbstractItemView>
#include <QApplication>
#include <QCoreApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QToolTip>

namespace vkdtest {

// Hides a tool tip at once: QToolTip::hideText() only starts the tip's fading, so a tip of an earlier hover
// would still count as shown.
inline void hideToolTipNow()
{
    QToolTip::hideText();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->inherits("QTipLabel"))
            w->hide();
}

// The tool tip shown after hovering the cell of `index`; empty when none shows.
inline QString toolTipOfCell(QAbstractItemView* view, const QModelIndex& index)
{
    hideToolTipNow();
    const QRect cell = view->visualRect(index);
    QHelpEvent help(QEvent::ToolTip, cell.center(), view->viewport()->mapToGlobal(cell.center()));
    QCoreApplication::sendEvent(view->viewport(), &help);
    const QString shown = QToolTip::isVisible() ? QToolTip::text() : QString();
    hideToolTipNow();
    return shown;
}

// The tool tip shown after hovering the header section of `column`; empty when none shows.
inline QString toolTipOfHeader(QHeaderView* header, int column)
{
    hideToolTipNow();
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
    QHelpEvent help(QEvent::ToolTip, at, header->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(header->viewport(), &help);
    const QString shown = QToolTip::isVisible() ? QToolTip::text() : QString();
    hideToolTipNow();
    return shown;
}

// The tool tip shown after hovering the middle of `widget`; empty when none shows.
inline QString toolTipOfWidget(QWidget* widget)
{
    hideToolTipNow();
    const QPoint at = widget->rect().center();
    QHelpEvent help(QEvent::ToolTip, at, widget->mapToGlobal(at));
    QCoreApplication::sendEvent(widget, &help);
    const QString shown = QToolTip::isVisible() ? QToolTip::text() : QString();
    hideToolTipNow();
    return shown;
}

} // namespace vkdtest

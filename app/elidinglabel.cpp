/*
 * Shortens the text anew on each paint, so it follows every resize, and measures the stored text
 * against the same contents width to decide whether a tool tip is due.
 */
#include "elidinglabel.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

ElidingLabel::ElidingLabel(QWidget* parent) : QLabel(parent)
{
    // Widths are measured on the raw characters, so markup must be drawn as characters too, or the
    // two would disagree.
    setTextFormat(Qt::PlainText);
}

QSize ElidingLabel::minimumSizeHint() const
{
    // Room for the dots; the rest of the width is what the layout can give.
    const QSize least = QLabel::minimumSizeHint();
    const QMargins margins = contentsMargins();
    const int dots = fontMetrics().horizontalAdvance(QStringLiteral("...")) + margins.left() + margins.right();
    // The smaller value wins: a text needing 5 pixels keeps 5 even if the dots need 12, while one
    // needing 300 drops to 12.
    return QSize(qMin(least.width(), dots), least.height());
}

bool ElidingLabel::isCut() const
{
    return fontMetrics().horizontalAdvance(text()) > contentsRect().width();
}

bool ElidingLabel::event(QEvent* event)
{
    if (event->type() != QEvent::ToolTip || !toolTip().isEmpty())
        return QLabel::event(event);
    if (isCut()) {
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), text(), this);
    } else {
        QToolTip::hideText();
        // Ignored but still reported as handled, so QLabel does not see the event.
        event->ignore();
    }
    return true;
}

void ElidingLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect room = contentsRect();
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, room.width());
    style()->drawItemText(&painter, room, QStyle::visualAlignment(layoutDirection(), alignment()), palette(),
                          isEnabled(), shown, foregroundRole());
}

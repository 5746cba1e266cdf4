#include "elidinglabel.h"

#include <QPainter>
#include <QStyle>

ElidingLabel::ElidingLabel(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
}

void ElidingLabel::setText(const QString& text)
{
    QLabel::setText(text);
    updateToolTip();
}

QSize ElidingLabel::minimumSizeHint() const
{
    // Room for the dots; the rest of the width is what the layout can give.
    const QSize least = QLabel::minimumSizeHint();
    const QMargins margins = contentsMargins();
    const int dots = fontMetrics().horizontalAdvance(QStringLiteral("...")) + margins.left() + margins.right();
    return QSize(qMin(least.width(), dots), least.height());
}

bool ElidingLabel::isCut() const
{
    return fontMetrics().horizontalAdvance(text()) > contentsRect().width();
}

void ElidingLabel::updateToolTip()
{
    setToolTip(isCut() ? text() : QString());
}

void ElidingLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect room = contentsRect();
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, room.width());
    style()->drawItemText(&painter, room, QStyle::visualAlignment(layoutDirection(), alignment()), palette(),
                          isEnabled(), shown, foregroundRole());
}

void ElidingLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    updateToolTip();
}

#include "compactbuttonrow.h"

#include <QAbstractButton>
#include <QEvent>
#include <QLayout>
#include <QWidget>

CompactButtonRow::CompactButtonRow(QWidget* area, QLayout* row, const QList<QAbstractButton*>& buttons)
    : QObject(area), area(area), row(row), buttons(buttons)
{
    for (QAbstractButton* b : buttons)
        texts << b->text();
    measure();
    // Each button may become as narrow as its icon; below the full width the texts go.
    for (QAbstractButton* b : buttons) {
        const QString text = b->text();
        b->setText(QString());
        b->setMinimumWidth(b->minimumSizeHint().width());
        b->setText(text);
    }
    // The window takes its smaller minimum now, not at the next layout pass.
    row->invalidate();
    area->installEventFilter(this);
}

CompactButtonRow::~CompactButtonRow() = default;

bool CompactButtonRow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == area && event->type() == QEvent::Resize)
        fit();
    return QObject::eventFilter(watched, event);
}

void CompactButtonRow::measure()
{
    const QMargins margins = area->layout() ? area->layout()->contentsMargins() : QMargins();
    fullWidth = row->sizeHint().width() + margins.left() + margins.right();
}

void CompactButtonRow::fit()
{
    // With the texts shown the row says what it needs now (the transparent-mode switch comes and goes).
    if (!compact)
        measure();
    setCompact(area->width() < fullWidth);
}

void CompactButtonRow::setCompact(bool on)
{
    if (on == compact)
        return;
    compact = on;
    for (int i = 0; i < buttons.size(); ++i)
        buttons[i]->setText(on ? QString() : texts[i]);
}

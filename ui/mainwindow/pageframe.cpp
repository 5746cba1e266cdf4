#include "pageframe.h"

#include <QAbstractScrollArea>
#include <QChildEvent>
#include <QEvent>
#include <QGroupBox>
#include <QPainter>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>

namespace {

// Widgets that only hold others: the banner may show through them. Everything else a page shows (labels,
// buttons, fields, tables, switches of its own) is a control the banner must not cover.
bool isContainer(const QWidget* w)
{
    const QMetaObject* type = w->metaObject();
    if (type == &QWidget::staticMetaObject || type == &QFrame::staticMetaObject)
        return true;
    return qobject_cast<const QGroupBox*>(w) || qobject_cast<const QScrollArea*>(w)
           || qobject_cast<const QSplitter*>(w) || qobject_cast<const QStackedWidget*>(w)
           || qobject_cast<const QTabWidget*>(w);
}

// Whether a visible control of `page` lies in `area` (frame coordinates). The children of a control (a
// table's viewport and scroll bars) lie within it and need no look of their own.
bool coversControl(const QWidget* frame, const QWidget* parent, const QRect& area)
{
    for (QObject* child : parent->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (!w || w->isWindow() || !w->isVisible())
            continue;
        const QRect rect(w->mapTo(frame, QPoint(0, 0)), w->size());
        if (!rect.intersects(area))
            continue;
        if (!isContainer(w) || coversControl(frame, w, area))
            return true;
    }
    return false;
}

} // namespace

PageFrame::PageFrame(QWidget* parent) : QFrame(parent), banner(QStringLiteral(":/banner.png")) {}

PageFrame::~PageFrame() = default;

QRect PageFrame::bannerRect() const
{
    if (!placedValid) {
        placed = placeBanner();
        placedValid = true;
    }
    return placed;
}

QRect PageFrame::placeBanner() const
{
    if (banner.isNull())
        return QRect();
    const QRect inside = contentsRect();
    const QSize size = banner.size() / banner.devicePixelRatio();
    const QRect top = QRect(QPoint(inside.right() - size.width() + 1, inside.top()), size) & inside;
    const QRect bottom =
        QRect(QPoint(inside.right() - size.width() + 1, inside.bottom() - size.height() + 1), size) & inside;
    const QWidget* page = nullptr;
    for (QObject* child : children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (w && !w->isWindow() && w->isVisible()) {
            page = w;
            break;
        }
    }
    if (!page)
        return top;
    for (const QRect& candidate : {top, bottom}) {
        if (!candidate.isEmpty() && !coversControl(this, page, candidate))
            return candidate;
    }
    return QRect();
}

void PageFrame::invalidate()
{
    if (!placedValid)
        return;
    placedValid = false;
    update();
}

void PageFrame::paintEvent(QPaintEvent* event)
{
    const QRect where = bannerRect();
    if (!where.isEmpty()) {
        QPainter painter(this);
        painter.setClipRect(where);
        const QSize size = banner.size() / banner.devicePixelRatio();
        // Anchored at its corner: a frame smaller than the banner shows the part at that corner.
        const int y = where.top() == contentsRect().top() ? where.top() : where.bottom() - size.height() + 1;
        painter.drawPixmap(QRect(QPoint(where.right() - size.width() + 1, y), size), banner);
    }
    QFrame::paintEvent(event);
}

void PageFrame::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    invalidate();
}

void PageFrame::childEvent(QChildEvent* event)
{
    QFrame::childEvent(event);
    if (event->added() && event->child()->isWidgetType())
        event->child()->installEventFilter(this);
    invalidate();
}

bool PageFrame::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Resize:
    case QEvent::LayoutRequest:
        invalidate();
        break;
    default:
        break;
    }
    return QFrame::eventFilter(watched, event);
}

/*
 * Answers tool tip events on a view's viewport for cells that are cut. Each event is mapped to the
 * cell under the pointer, and the delegate's size hint, compared with the cell's rectangle,
 * decides between showing the display text and hiding the tip. Events it does not answer go on to
 * the view.
 */
#include "elidedtooltips.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QHelpEvent>
#include <QStyleOptionViewItem>
#include <QToolTip>

namespace {

class ElidedToolTips : public QObject {
public:
    explicit ElidedToolTips(QAbstractItemView* view) : QObject(view), view(view) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::ToolTip || watched != view->viewport())
            return QObject::eventFilter(watched, event);
        auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = view->indexAt(help->pos());
        // Returning false passes the event on, so a tip supplied by the model still appears in the
        // view's usual way.
        if (!index.isValid() || index.data(Qt::ToolTipRole).isValid())
            return false;
        const QString text = index.data(Qt::DisplayRole).toString();
        const QRect cell = view->visualRect(index);
        // A tip left open by a cut neighbour has to be closed here; true then ends the event.
        if (text.isEmpty() || !cut(index, cell)) {
            QToolTip::hideText();
            event->ignore();
            return true;
        }
        // Passing the cell's rectangle makes Qt close the tip once the pointer leaves that cell.
        QToolTip::showText(help->globalPos(), text, view->viewport(), cell);
        return true;
    }

private:
    // Whether the cell is narrower or lower than what its delegate needs to show it whole (a text of several
    // lines shows its first line only in a row of one).
    bool cut(const QModelIndex& index, const QRect& cell) const
    {
        // The hint depends on font and icon size, so both are taken from the view. A hint of 120
        // in a cell 80 wide means cut; exactly 80 does not.
        QStyleOptionViewItem option;
        option.initFrom(view->viewport());
        option.font = view->font();
        option.fontMetrics = QFontMetrics(option.font);
        option.rect = cell;
        option.decorationSize = view->iconSize().isValid() ? view->iconSize() : QSize(16, 16);
        option.textElideMode = view->textElideMode();
        QAbstractItemDelegate* delegate = view->itemDelegate(index);
        if (!delegate)
            return false;
        const QSize whole = delegate->sizeHint(option, index);
        return whole.width() > cell.width() || whole.height() > cell.height();
    }

    QAbstractItemView* view;
};

} // namespace

void showElidedTextAsToolTip(QAbstractItemView* view)
{
    // The view owns the filter as its QObject parent. Each call adds another one, so call this
    // once per view.
    if (view)
        view->viewport()->installEventFilter(new ElidedToolTips(view));
}

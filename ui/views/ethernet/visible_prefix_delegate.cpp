#include "visible_prefix_delegate.h"

#include <QFontMetrics>

int VisiblePrefixDelegate::visibleLength(const QString& text, const QFontMetrics& metrics, int width)
{
    constexpr int kMargin = 2; // kerning can pull a character or two more into the cell
    int advance = 0;
    for (int i = 0; i < text.size(); ++i) {
        advance += metrics.horizontalAdvance(text.at(i));
        if (advance > width)
            return qMin(text.size(), i + 1 + kMargin);
    }
    return text.size();
}

void VisiblePrefixDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    const int width = option->rect.width();
    if (width <= 0)
        return; // a size hint: measure the whole text
    // One line, elided at the right: wrapped and vertically centred, the cell would show the middle of the packet.
    option->features &= ~QStyleOptionViewItem::WrapText;
    option->textElideMode = Qt::ElideRight;
    option->text.truncate(visibleLength(option->text, option->fontMetrics, width));
}

#pragma once

#include <QStyledItemDelegate>

// Draws a long cell's text on one line, giving the style only as much of its start as the cell can show.
// A sniffed packet's raw column holds thousands of hex characters; laying all of them out (and wrapping them)
// on every repaint made a batch of packets cost tens of milliseconds. The model keeps the whole text, so copying
// and size hints see everything.
class VisiblePrefixDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The number of leading characters of `text` that reach past `width` pixels in `metrics`, plus a small margin
    // for kerning; the whole length when everything fits.
    static int visibleLength(const QString& text, const QFontMetrics& metrics, int width);

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

/*
 * Draws a line-number strip beside a plain-text editor. The strip is a child widget that hands its
 * size and painting back to the editor, which alone knows the text blocks. The editor keeps a left
 * viewport margin as wide as the strip, and its signals keep width, scrolling and the tinted line
 * up to date.
 */
#include "teditor.h"

#include <QPainter>
#include <QTextBlock>

LineNumberArea::LineNumberArea(TEDitor* editor) : QWidget(editor), editor(editor) {}

QSize LineNumberArea::sizeHint() const
{
    return QSize(editor->lineNumberAreaWidth(), 0);
}

void LineNumberArea::paintEvent(QPaintEvent* event)
{
    editor->lineNumberAreaPaintEvent(event);
}

TEDitor::TEDitor(QWidget* parent, const QColor& color, bool highlight)
    : QPlainTextEdit(parent), gutter(nullptr), highlightColor(color), highlightOn(highlight)
{
    // Made before the connections and the first margin change, because updateLineNumberArea() and
    // resizeEvent() use it without a null test.
    gutter = new LineNumberArea(this);
    connect(this, &QPlainTextEdit::blockCountChanged, this, &TEDitor::updateLineNumberAreaWidth);
    connect(this, &QPlainTextEdit::updateRequest, this, &TEDitor::updateLineNumberArea);
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &TEDitor::highlightCurrentLine);
    updateLineNumberAreaWidth(0);
    highlightCurrentLine();
}

int TEDitor::lineNumberAreaWidth() const
{
    // Counts decimal digits: 120 blocks go 120, 12, 1, which gives 3 digits and a width of 3
    // pixels plus three times that of a 9.
    int digits = 1;
    for (int max = qMax(1, blockCount()); max >= 10; max /= 10)
        ++digits;
    return 3 + fontMetrics().horizontalAdvance(QLatin1Char('9')) * digits;
}

void TEDitor::updateLineNumberAreaWidth(int)
{
    setViewportMargins(lineNumberAreaWidth(), 0, 0, 0);
}

void TEDitor::updateLineNumberArea(const QRect& rect, int dy)
{
    // A vertical scroll moves the pixels already painted; otherwise only the strip beside the
    // changed area is repainted.
    if (dy)
        gutter->scroll(0, dy);
    else
        gutter->update(0, rect.y(), gutter->width(), rect.height());
    if (rect.contains(viewport()->rect()))
        updateLineNumberAreaWidth(0);
}

void TEDitor::resizeEvent(QResizeEvent* event)
{
    QPlainTextEdit::resizeEvent(event);
    const QRect cr = contentsRect();
    gutter->setGeometry(QRect(cr.left(), cr.top(), lineNumberAreaWidth(), cr.height()));
}

void TEDitor::highlightCurrentLine()
{
    if (!highlightOn)
        return;
    QTextEdit::ExtraSelection selection;
    selection.format.setBackground(highlightColor);
    selection.format.setProperty(QTextFormat::FullWidthSelection, true);
    selection.cursor = textCursor();
    // This is a copy of the cursor, so the user's own selection stays, and the tint covers just
    // the cursor's line.
    selection.cursor.clearSelection();
    setExtraSelections({selection});
}

void TEDitor::lineNumberAreaPaintEvent(QPaintEvent* event)
{
    QPainter painter(gutter);
    painter.fillRect(event->rect(), Qt::lightGray);
    painter.setPen(Qt::black);
    QTextBlock block = firstVisibleBlock();
    int number = block.blockNumber();
    // Block geometry is in content coordinates; contentOffset() turns it into the viewport's,
    // whose vertical positions the gutter shares.
    int top = qRound(blockBoundingGeometry(block).translated(contentOffset()).top());
    int bottom = top + qRound(blockBoundingRect(block).height());
    const int lineHeight = fontMetrics().height();
    while (block.isValid() && top <= event->rect().bottom()) {
        // Hidden blocks are not drawn but still counted below. Block numbers start at 0, hence the
        // + 1.
        if (block.isVisible() && bottom >= event->rect().top())
            painter.drawText(0, top, gutter->width(), lineHeight, Qt::AlignRight, QString::number(number + 1));
        block = block.next();
        top = bottom;
        bottom = top + qRound(blockBoundingRect(block).height());
        ++number;
    }
}

#pragma once
// The plain-text editor of the TED editor: a gutter with the number of every visible line, and an optional
// tint of the line that holds the cursor.
#include <QColor>
#include <QPlainTextEdit>
#include <QWidget>

class TEDitor;

class LineNumberArea : public QWidget {
public:
    explicit LineNumberArea(TEDitor* editor);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TEDitor* editor;
};

class TEDitor : public QPlainTextEdit {
    Q_OBJECT
public:
    TEDitor(QWidget* parent = nullptr, const QColor& highlightColor = QColor(Qt::green).lighter(160),
            bool highlight = false);

    // Takes effect at the next cursor move.
    void setHighlightEnabled(bool on) { highlightOn = on; }
    bool highlightEnabled() const { return highlightOn; }
    int lineNumberAreaWidth() const;
    void lineNumberAreaPaintEvent(QPaintEvent* event);
    QWidget* lineNumberArea() const { return gutter; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private slots:
    void updateLineNumberAreaWidth(int);
    void highlightCurrentLine();
    void updateLineNumberArea(const QRect& rect, int dy);

private:
    LineNumberArea* gutter;
    QColor highlightColor;
    bool highlightOn;
};

#pragma once
#include <QLabel>

// A one-line label whose text may be longer than the room the page has for it: it never makes its page
// wider than its own minimum, shows as much of the text as fits with "..." at the end, and offers the whole
// text as tool tip when cut. text() stays the whole text. Used through Designer forms (promoted QLabel).
// GUI thread only.
class ElidingLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidingLabel(QWidget* parent = nullptr);

    // Hides QLabel::setText, so that the tool tip follows a text set through this type.
    void setText(const QString& text);

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool isCut() const;
    void updateToolTip();
};

#pragma once
#include <QLabel>

// A one-line label whose text may be longer than the room the page has for it: it never makes its page
// wider than its own minimum, shows as much of the text as fits with "..." at the end, and offers the whole
// text as tool tip when cut (a tool tip set on it explicitly wins). text() stays the whole text, however it
// was set. Used through Designer forms (promoted QLabel). GUI thread only.
class ElidingLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidingLabel(QWidget* parent = nullptr);

    QSize minimumSizeHint() const override;
    // Whether the text is wider than the label shows.
    bool isCut() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

#pragma once
#include <QFrame>
#include <QPixmap>
#include <QRect>

// The main window's page area: it holds every page in one cell and paints the program's banner behind them,
// but only where the banner covers no control of the page that is shown: at the top right corner, or else at
// the bottom right, or else not at all. With no page shown it is always at the top right.
//
// Where the banner goes is worked out again when a page is shown, hidden, resized or laid out anew, never
// per paint. GUI thread only.
class PageFrame : public QFrame {
    Q_OBJECT
public:
    explicit PageFrame(QWidget* parent = nullptr);
    ~PageFrame() override;

    // Where the banner is painted, in the frame's coordinates; empty when it is not painted.
    QRect bannerRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void childEvent(QChildEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QRect placeBanner() const;
    void invalidate();

    QPixmap banner;
    mutable QRect placed;
    mutable bool placedValid = false;
};

#pragma once
#include "link_wait.h"

#include <QDialog>
#include <QTimer>

#include <functional>

class QLabel;

// What the user sees while the program waits for the logger: after a short moment (a reply on a good network
// never shows it), a modal window names what is awaited and offers Cancel, the one input the waits take (what
// the user does elsewhere while the program waits is dropped, shown or not). Once up it stays up
// across waits that follow each other without a return to the event loop (the steps of a connect): it goes
// when the event loop runs with no wait begun since the last one ended, so a slow sequence of commands shows
// one window, not one each, and nothing of it is left once the work is done.
class LinkWaitDialog : public QDialog, public linkwait::Indicator {
    Q_OBJECT
public:
    static constexpr int ShowAfterMs = 400;

    explicit LinkWaitDialog(QWidget* parent);
    ~LinkWaitDialog() override;

    void begin(const QString& what, const std::function<void()>& cancel) override;
    void end() override;
    bool takesInputFor(const QObject* receiver) const override;

protected:
    // Escape or the close box cancel, as the button does.
    void reject() override;

private:
    QLabel* label;
    QTimer show_timer;
    QTimer hide_timer;
    std::function<void()> cancel_waits;
    int depth = 0;
};

#pragma once
#include <QObject>
#include <QTimer>

// A timer of the AIM pages, started and stopped like a QTimer, which it is unless a test makes it manual.
// A manual timer only records whether it runs and with which interval; fire() then runs its time-out at once
// (a single-shot timer stops first), so a test drives a page's time through the page's own timers without
// waiting. GUI thread only.
class AimTimer : public QObject {
    Q_OBJECT
public:
    explicit AimTimer(QObject* parent, bool singleShot = false);

    void start(int ms);
    void stop();
    bool isActive() const { return manual ? manual_active : timer.isActive(); }
    int interval() const { return manual ? manual_interval : timer.interval(); }

    // Test seam: from now on the time-out comes only from fire().
    void setManual();
    // Test seam: the time-out now, as when the interval has passed. Nothing when the timer is not running.
    void fire();

signals:
    void timeout();

private:
    QTimer timer;
    bool manual = false;
    bool manual_active = false;
    int manual_interval = 0;
};

/*
 * Forwards a QTimer's timeout, or in manual mode only records start() and stop() and emits when
 * fire() is called.
 */
#include "aim_timer.h"

AimTimer::AimTimer(QObject* parent, bool singleShot) : QObject(parent)
{
    timer.setSingleShot(singleShot);
    connect(&timer, &QTimer::timeout, this, &AimTimer::timeout);
}

void AimTimer::start(int ms)
{
    if (manual) {
        manual_active = true;
        manual_interval = ms;
        return;
    }
    timer.start(ms);
}

void AimTimer::stop()
{
    manual_active = false;
    timer.stop();
}

void AimTimer::setManual()
{
    // Read before the stop, after which isActive() would be false.
    manual_active = timer.isActive();
    manual_interval = timer.interval();
    timer.stop();
    manual = true;
}

void AimTimer::fire()
{
    if (!manual || !manual_active)
        return;
    // Cleared before the signal, so a slot may start the timer again.
    if (timer.isSingleShot())
        manual_active = false;
    emit timeout();
}

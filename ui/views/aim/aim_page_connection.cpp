/*
 * Starts or stops a page's refresh timer to match the connection.
 */
#include "aim_page_connection.h"

#include "aim_timer.h"

#include <QLabel>

namespace aim {

void follow_connection(bool connected, AimTimer* refreshTimer, int refreshMs, QLabel* canState, QWidget* canStateIcon)
{
    if (connected) {
        // Starting a running timer again would restart its period and delay the next read.
        if (!refreshTimer->isActive())
            refreshTimer->start(refreshMs);
        return;
    }
    refreshTimer->stop();
    canState->setText(QStringLiteral("Datalogger Disconnected."));
    canStateIcon->setEnabled(false);
}

} // namespace aim

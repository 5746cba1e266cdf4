#pragma once
// What both AIM pages do when the logger connects or goes: their periodic reads run while a logger is
// connected (a running timer is left alone); without one they stop and the CAN-state line says so.
#include <QString>

class AimTimer;
class QLabel;
class QWidget;

namespace aim {

// The period of both pages' refresh reads, and how long a module's data stream may pause before the page
// calls it lost.
constexpr int kRefreshMs = 100;
constexpr int kStreamTimeoutMs = 1000;
// The CAN-state line while the channel is active.
inline const QString kCanActive = QStringLiteral("CAN-Active");

void follow_connection(bool connected, AimTimer* refreshTimer, int refreshMs, QLabel* canState, QWidget* canStateIcon);

} // namespace aim

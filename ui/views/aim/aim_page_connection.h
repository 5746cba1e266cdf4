#pragma once
// What both AIM pages do when the logger connects or goes: their periodic reads run while a logger is
// connected (a running timer is left alone); without one they stop and the CAN-state line says so.
class AimTimer;
class QLabel;
class QWidget;

namespace aim {

void follow_connection(bool connected, AimTimer* refreshTimer, int refreshMs, QLabel* canState, QWidget* canStateIcon);

} // namespace aim

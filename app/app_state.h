#pragma once
#include <QMetaType>
#include <QString>
#include <cstdint>

// The one application state that every page follows.
enum AppSta_t : int32_t {
    APP_STA_DISCONN = 0,
    APP_STA_CONN_INIT = 1,
    APP_STA_CONN_LOG_ON = 2,
    APP_STA_CONN_LOG_OFF = 3,
    APP_STA_CONN_UPDATE = 4,
    APP_STA_CONN_TRANSPARENT = 5,
};
Q_DECLARE_METATYPE(AppSta_t)

// Enumerator name of a state ("APP_STA_CONN_INIT"), "Unknown State!" outside the six states.
QString appStaToEnumName(AppSta_t state);

// Display text of a state ("Connected - Init"), "Unknown State!" outside the six states.
QString appStaToText(AppSta_t state);

#pragma once
#include <QMetaType>
#include <QString>
#include <cstdint>
#include <optional>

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

// Whether the configuration a page shows can be edited in `state`: yes while disconnected or connected with
// logging off, no while the logger logs or passes frames through; the passing states (connecting, update sent)
// and unknown values leave it as it is (no value).
std::optional<bool> appStaCfgEditable(AppSta_t state);

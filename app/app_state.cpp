/*
 * Turns application states into enumerator names and display texts through two parallel tables,
 * and into a yes, no or no-answer on whether settings may be edited.
 */
#include "app_state.h"

namespace {
constexpr const char* kEnumNames[] = {
    "APP_STA_DISCONN",      "APP_STA_CONN_INIT",   "APP_STA_CONN_LOG_ON",
    "APP_STA_CONN_LOG_OFF", "APP_STA_CONN_UPDATE", "APP_STA_CONN_TRANSPARENT",
};
constexpr const char* kTexts[] = {
    "Disconnected",
    "Connected - Init",
    "Connected - Logging Enabled",
    "Connected - Logging Disabled",
    "Connected - Update Sent",
    "Connected - Transparent Mode",
};
// Bounds both tables, so kEnumNames must keep the same length, and both must follow the enumerator
// values: state 3 reads entry 3 of either.
constexpr uint32_t kCount = sizeof(kTexts) / sizeof(kTexts[0]);
constexpr const char* kUnknown = "Unknown State!";

// Values arrive as any 32-bit number; comparing unsigned folds negatives into "too large".
const char* pick(const char* const* table, AppSta_t state)
{
    // -1 becomes 4294967295, which is not below 6, and so reads as kUnknown.
    const auto index = static_cast<uint32_t>(state);
    return index < kCount ? table[index] : kUnknown;
}
} // namespace

QString appStaToEnumName(AppSta_t state)
{
    return QString::fromLatin1(pick(kEnumNames, state));
}

QString appStaToText(AppSta_t state)
{
    return QString::fromLatin1(pick(kTexts, state));
}

std::optional<bool> appStaCfgEditable(AppSta_t state)
{
    switch (state) {
    case APP_STA_DISCONN:
    case APP_STA_CONN_LOG_OFF:
        return true;
    case APP_STA_CONN_LOG_ON:
    case APP_STA_CONN_TRANSPARENT:
        return false;
    default:
        return std::nullopt;
    }
}

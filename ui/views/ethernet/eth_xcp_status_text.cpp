#include "eth_xcp_status_text.h"

#include <QCoreApplication>

#include <iterator>

namespace ethxcp {

namespace {

constexpr int8_t kNoError = -1; // 0xFF
constexpr int8_t kDaqRunning = 8;
constexpr int8_t kFirstError = 0x42;

const char* const kStates[] = {
    "Default State", "Wait HSFZ Act.", "Doing HSFZ Act.", "Set Local Ip", "Start Inteface", "Connect",
    "Init",          "Disconnect",     "DAQ Running",     "Stop/Restart", "Stop Interface", "Stop/Retry",
};

const char* const kErrors[] = {
    "Interface start failed",
    "Init failed",
    "Can't get Ip of Interface",
    "Failed to set Ip",
    "Running DAQ received a negative feedback",
    "Connect failed",
    "Can't get status from XCP slave",
    "Activation Failed",
    "Invalid IP in A2L",
    "XERR_EXTERNAL_HSFZ_ACTIVATION_TIMED_OUT",
};

} // namespace

QString stateText(int8_t state)
{
    if (state >= 0 && state < int(std::size(kStates)))
        return QString::fromLatin1(kStates[state]);
    return QStringLiteral("Unknown state %1").arg(state);
}

QString errorText(int8_t error)
{
    const int i = error - kFirstError;
    if (i >= 0 && i < int(std::size(kErrors)))
        return QString::fromLatin1(kErrors[i]);
    return QStringLiteral("Unknown error 0x")
           + QString::number(uint8_t(error), 16).toUpper().rightJustified(2, QLatin1Char('0'));
}

QString statusHtml(int8_t state, int8_t a, int8_t b, int8_t error)
{
    QString text = stateText(state) + QLatin1Char(' ') + QString::number(a) + QLatin1Char(' ');
    if (b != kNoError)
        text += QString::number(b) + QLatin1Char(' ');
    if (error > kFirstError - 1)
        text += QStringLiteral("<br>") + errorText(error);
    else
        text += QLatin1Char(' ');
    const char* colour = error != kNoError ? "red" : state == kDaqRunning ? "green" : "black";
    return QCoreApplication::translate("Logger_Ethernet_View", "<font color='%1'>%2</font>")
        .arg(QLatin1String(colour), text);
}

} // namespace ethxcp

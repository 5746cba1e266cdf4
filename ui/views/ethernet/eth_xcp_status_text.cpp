/*
 * Turns the raw bytes of an XCP session report into the status label's text and colour. status()
 * puts the line together from stateText() and errorText(), which look their code up in a table and
 * fall back to an "Unknown" text outside it. The codes are signed bytes, so values from 0x80 up
 * arrive negative.
 */
#include "eth_xcp_status_text.h"

#include <iterator>

namespace ethxcp {

namespace {

constexpr int8_t kNoError = -1; // 0xFF
constexpr int8_t kDaqRunning = 8;
// Code of the first kErrors entry; the ten texts cover 0x42 to 0x4B in order, so 0x44 gives index
// 2, "Can't get Ip of Interface".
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
    // The cast keeps a negative code to two digits: -2 prints as 0xFE, not as a sign-extended
    // number.
    return QStringLiteral("Unknown error 0x")
           + QString::number(uint8_t(error), 16).toUpper().rightJustified(2, QLatin1Char('0'));
}

StatusLine status(int8_t state, int8_t a, int8_t b, int8_t error)
{
    StatusLine line;
    line.text = stateText(state) + QLatin1Char(' ') + QString::number(a);
    if (b != kNoError)
        line.text += QLatin1Char(' ') + QString::number(b);
    if (error > kFirstError - 1)
        line.text += QStringLiteral(" - ") + errorText(error);
    if (error != kNoError)
        line.colour = QColor(QStringLiteral("red"));
    else if (state == kDaqRunning)
        line.colour = QColor(QStringLiteral("green"));
    return line;
}

} // namespace ethxcp

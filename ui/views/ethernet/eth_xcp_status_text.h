#pragma once
// The texts the Ethernet page shows for the logger's XCP on Ethernet session.
#include <QColor>
#include <QString>

#include <cstdint>

namespace ethxcp {

// The session state's text; "Unknown state <s>" for a state without one.
QString stateText(int8_t state);
// The error code's text, for codes above 0x41; "Unknown error 0x<code>" for a code without one.
QString errorText(int8_t error);
// What the status label shows: plain text in a colour, since the label is a one-line eliding label.
struct StatusLine {
    QString text;
    QColor colour; // invalid: the label's usual text colour
};
// The state text, a and (unless 0xFF) b in signed decimal, then " - " and the error's text for codes above 0x41;
// green while the DAQ runs without error, red with any error code, else the usual colour.
StatusLine status(int8_t state, int8_t a, int8_t b, int8_t error);

} // namespace ethxcp

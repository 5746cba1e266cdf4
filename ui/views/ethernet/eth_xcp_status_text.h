#pragma once
// The texts the Ethernet page shows for the logger's XCP on Ethernet session.
#include <QString>

#include <cstdint>

namespace ethxcp {

// The session state's text; "Unknown state <s>" for a state without one.
QString stateText(int8_t state);
// The error code's text, for codes above 0x41; "Unknown error 0x<code>" for a code without one.
QString errorText(int8_t error);
// The status label: the state text, a and (unless 0xFF) b in signed decimal, then the error on a line of its own
// for codes above 0x41, in a font tag coloured green (DAQ running, no error), black (other states, no error)
// or red (any error code).
QString statusHtml(int8_t state, int8_t a, int8_t b, int8_t error);

} // namespace ethxcp

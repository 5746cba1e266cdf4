#pragma once
// The texts a CAN page shows for the logger's CCP/XCP session on its channel.
#include <QString>

#include <cstdint>

namespace ccpxcp {

// The text of state & 0x7F ("Unknown status <whole state byte>" for codes without one), in CCP or XCP
// wording; *clearsError is set to whether that state clears the last error text.
QString stateText(uint8_t state, bool xcp, bool* clearsError);
// The CCP command return code's text, or an empty text for a code without one.
QString ccpErrorText(uint8_t code);

} // namespace ccpxcp

/*
 * Translates numeric CCP/XCP session states and CCP return codes into texts for display. Both
 * functions are plain lookups without stored state, but they treat a code outside their tables
 * differently: a session state still yields a text with its number, an error code yields an empty
 * one. The state lookup also tells the caller whether the last error text is to be cleared.
 */
#include "ccp_xcp_status_texts.h"

namespace ccpxcp {

QString stateText(uint8_t state, bool xcp, bool* clearsError)
{
    // The top bit is dropped before the lookup, so 0x92 reads as 18, the running session. The flag
    // is written before the switch and is therefore set for unknown codes too; the pointer must
    // not be null.
    const int code = state & 0x7F;
    *clearsError = code == 0 || code == 18;
    const char* text = nullptr;
    switch (code) {
    case 0:
        text = "Inactive";
        break;
    case 1:
        text = "CAN is disabled";
        break;
    case 2:
        text = xcp ? "XCP Connect..." : "CCP Connect...";
        break;
    case 3:
        text = "Connected...";
        break;
    case 4:
        text = "Checking CCP version...";
        break;
    case 5:
        text = "Initializing DAQ-Session step 1...";
        break;
    case 6:
        text = "Initializing DAQ-Session step 2...";
        break;
    case 7:
        text = "Error, no DAQ-List set.";
        break;
    case 8:
        text = "Error, DAQ-List wrong FirstID.";
        break;
    case 9:
        text = "Error, Invalid ODT count.";
        break;
    case 10:
        text = "Error, no DAQ memory.";
        break;
    case 11:
        text = "Initializing DAQ-Session step 3...";
        break;
    case 12:
        text = "Initializing DAQ-Session step 4...";
        break;
    case 13:
        text = "Initializing DAQ-Session step 5...";
        break;
    case 14:
        text = "Initializing DAQ-Session step 6...";
        break;
    case 15:
        text = "Preparing synchronized start...";
        break;
    case 16:
        text = "Starting DAQ-Data...";
        break;
    case 17:
        text = "Synchronized start DAQ-Data...";
        break;
    case 18:
        text = xcp ? "XCP Session Active/Running" : "CCP Session Active/Running";
        break;
    case 20:
        text = xcp ? "XCP Disconnect..." : "CCP Disconnect...";
        break;
    case 21:
        text = "The Session restarts soon...";
        break;
    // The labels are compared with the masked code, so a case above 0x7F could never match.
    case 0x42:
        text = "Freeing DAQ..";
        break;
    case 0x43:
        text = "Allocating DAQ..";
        break;
    case 0x44:
        text = "Allocating ODTs..";
        break;
    case 0x45:
        text = "Allocating ODT Entries..";
        break;
    case 0x46:
        text = "Getting DAQ Clock..";
        break;
    default:
        // The whole byte is shown in decimal, top bit included: 0x93 masks to 19, which has no
        // case, and reads "Unknown status 147".
        return QStringLiteral("Unknown status %1").arg(state);
    }
    return QString::fromLatin1(text);
}

QString ccpErrorText(uint8_t code)
{
    const char* text = nullptr;
    switch (code) {
    case 0x01:
        text = "DAQ overload";
        break;
    case 0x10:
        text = "CMD processor busy";
        break;
    case 0x11:
        text = "DAQ processor busy";
        break;
    case 0x12:
        text = "Internal timeout";
        break;
    case 0x18:
        text = "Key request";
        break;
    case 0x19:
        text = "Session status request";
        break;
    case 0x20:
        text = "Cold start request";
        break;
    case 0x21:
        text = "CAL data init request";
        break;
    case 0x22:
        text = "DAQ data init request";
        break;
    case 0x23:
        text = "Code update request";
        break;
    case 0x30:
        text = "Unknown command";
        break;
    case 0x31:
        text = "CMD syntax fault";
        break;
    case 0x32:
        text = "Parameter out of range";
        break;
    case 0x33:
        text = "Access denied";
        break;
    case 0x34:
        text = "Overload";
        break;
    case 0x35:
        text = "Access locked";
        break;
    case 0x36:
        text = "Function not available";
        break;
    default:
        // Code 0 lands here as well, so the "LastErr:" prefix does not appear without a text
        // behind it.
        return QString();
    }
    return QStringLiteral("LastErr:") + QLatin1String(text);
}

} // namespace ccpxcp

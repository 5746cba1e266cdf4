/*
 * Gives the codes of the tunnelling records one-byte types, names for their values and a
 * display-text table for each type. The types are aliases of uint8_t or int8_t, with the
 * enumerators in unnamed enums over them, so a raw byte can be stored and compared without a cast,
 * even when it has no enumerator. The compiler does not tell two aliases of the same integer type
 * apart, so mixing up two kinds of code goes unnoticed.
 */
#pragma once
#include "enum_text_table.h"

#include <cstdint>

// Codes of the logger's OEM bus tunnelling over HSFZ, as they travel in its records, with their display texts.
namespace OemTunnelingDefs {

using OemTunnelingDir_t = uint8_t;
enum : OemTunnelingDir_t {
    OEM_TUNNELING_DIR_RECEIVED = 0,
    OEM_TUNNELING_DIR_SENT = 1,
    // One past the last direction: a code below it is valid.
    OEM_TUNNELING_DIR_MAX_INVALID = 2,
};

// Channels 0 to 3 are CAN, 4 to 6 LIN.
using OemTunnelingCh_t = int8_t;
// The type is signed, so the byte 0xFF reads as -1, which is below 7; a range check needs the
// lower bound 0 as well.
enum : OemTunnelingCh_t {
    OEM_TUNNELING_CH_D_CAN = 0,
    OEM_TUNNELING_CH_MR_CAN = 1,
    OEM_TUNNELING_CH_A_CAN = 2,
    OEM_TUNNELING_CH_FAS_CAN = 3,
    OEM_TUNNELING_CH_FRONT_LIN = 4,
    OEM_TUNNELING_CH_REAR_LIN = 5,
    OEM_TUNNELING_CH_HANDLEBAR_LIN = 6,
    OEM_TUNNELING_CH_MAX_INVALID = 7,
};

using OemTunnelingBus_t = uint8_t;
enum : OemTunnelingBus_t {
    OEM_TUNNELING_BUS_LIN = 0,
    OEM_TUNNELING_BUS_CAN = 1,
    OEM_TUNNELING_BUS_FLEXRAY = 2,
};

using OemTunnelingRunState_t = uint8_t;
enum : OemTunnelingRunState_t {
    OEM_TUNNELING_RUN_STATE_STANDBY = 0,
    OEM_TUNNELING_RUN_STATE_RUNNING = 1,
    OEM_TUNNELING_RUN_STATE_ERROR = 2,
};

// -1 ("None") travels as the byte 0xFF.
using OemTunnelingActState_t = int8_t;
enum : OemTunnelingActState_t {
    // Matches only through the signed type; held as uint8_t the same byte would be 255.
    OEM_TUNNELING_ACT_STATE_NONE = -1,
    OEM_TUNNELING_ACT_STATE_DAQ_RUNNING = 16,
};

using OemTunnelingErr_t = uint8_t;

using OemTunnelingNfoType_t = uint8_t;
enum : OemTunnelingNfoType_t {
    OEM_TUNNELING_NFO_STATUS = 0,
    OEM_TUNNELING_NFO_VIN = 1,
    OEM_TUNNELING_NFO_ERROR = 2,
    OEM_TUNNELING_NFO_GENERIC = 3,
};

using OemTunnelingSeverity_t = uint8_t;
enum : OemTunnelingSeverity_t {
    OEM_TUNNELING_SEVERITY_WARNING = 0,
    OEM_TUNNELING_SEVERITY_INFO = 1,
};

// A const object at namespace scope is local to its file by default; these extern declarations,
// seen before the definitions, make the tables shared.
extern const EnumTextTable<OemTunnelingDir_t> oemTunnelingDirTexts;
extern const EnumTextTable<OemTunnelingCh_t> oemTunnelingChTexts;
extern const EnumTextTable<OemTunnelingBus_t> oemTunnelingBusTexts;
extern const EnumTextTable<OemTunnelingRunState_t> oemTunnelingRunStateTexts;
extern const EnumTextTable<OemTunnelingActState_t> oemTunnelingActStateTexts;
extern const EnumTextTable<OemTunnelingErr_t> oemTunnelingErrTexts;
extern const EnumTextTable<OemTunnelingNfoType_t> oemTunnelingNfoTypeTexts;
extern const EnumTextTable<OemTunnelingSeverity_t> oemTunnelingSeverityTexts;

} // namespace OemTunnelingDefs

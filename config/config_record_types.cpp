/*
 * Turns a record type number into the words for it. The three numbered ranges come first and show
 * the distance from the start of their range, so 59 is RS485 port 9 and 77 is EtherCAT 7; the
 * single numbers follow in the switch.
 */
#include "config_record_types.h"

namespace cfgrecord {

QString recordName(int type)
{
    if (isCanType(type))
        return QStringLiteral("CAN channel %1 configuration").arg(type - TYPE_CAN_FIRST);
    if (isRs485Type(type))
        return QStringLiteral("RS485 port %1 configuration").arg(type - TYPE_RS485_FIRST);
    if (isEtherCatType(type))
        return QStringLiteral("EtherCAT %1 configuration").arg(type - TYPE_ETHERCAT_FIRST);
    switch (type) {
    case TYPE_REQUEST_CONFIG:
        return QStringLiteral("configuration request");
    case TYPE_TERMINAL_STRUCT:
        return QStringLiteral("whole configuration");
    case TYPE_GPS:
        return QStringLiteral("GPS configuration");
    case TYPE_AGM:
        return QStringLiteral("AGM configuration");
    case TYPE_LOG_TRIGGER:
        return QStringLiteral("log trigger configuration");
    case TYPE_EVENT_MEASUREMENT:
        return QStringLiteral("event name and auxiliary supply configuration");
    case TYPE_ETHERNET:
        return QStringLiteral("Ethernet configuration");
    case TYPE_FIRMWARE_IMAGE:
        return QStringLiteral("firmware image");
    // Numbers in the gaps, such as 78, land here, so a caller gets a text for any number.
    default:
        return QStringLiteral("record of type %1").arg(type);
    }
}

} // namespace cfgrecord

#pragma once
// The numbers that name configuration records on the command channel. The payload of each typed record
// is exactly that record's blob; 2 has an empty payload and 100 carries the firmware image, which is no
// configuration record. No other number names a configuration record (78, 79 and 81 to 89 name none).
#include <QString>
#include <QtGlobal>

namespace cfgrecord {

enum Type : int {
    TYPE_REQUEST_CONFIG = 2,  // program to logger, empty payload
    TYPE_TERMINAL_STRUCT = 3, // the whole configuration
    TYPE_GPS = 4,
    TYPE_AGM = 5,
    TYPE_CAN_FIRST = 20, // CAN channel n: 20 + n, n = 0 to 11
    TYPE_CAN_LAST = 31,
    TYPE_LOG_TRIGGER = 40,
    TYPE_EVENT_MEASUREMENT = 41,
    TYPE_RS485_FIRST = 50, // RS485 port n: 50 + n, n = 0 to 9
    TYPE_RS485_LAST = 59,
    TYPE_ETHERCAT_FIRST = 70, // EtherCAT record n: 70 + n, n = 0 to 7
    TYPE_ETHERCAT_LAST = 77,
    TYPE_ETHERNET = 80,        // the one Ethernet port
    TYPE_FIRMWARE_IMAGE = 100, // opaque firmware bytes
};

constexpr int kCanChannels = 12;
constexpr int kRs485Ports = 10;
constexpr int kEtherCatRecords = 8;

constexpr int canType(int channel)
{
    return TYPE_CAN_FIRST + channel;
}
constexpr int rs485Type(int port)
{
    return TYPE_RS485_FIRST + port;
}
constexpr int etherCatType(int index)
{
    return TYPE_ETHERCAT_FIRST + index;
}

constexpr bool isCanType(int type)
{
    return type >= TYPE_CAN_FIRST && type <= TYPE_CAN_LAST;
}
constexpr bool isRs485Type(int type)
{
    return type >= TYPE_RS485_FIRST && type <= TYPE_RS485_LAST;
}
constexpr bool isEtherCatType(int type)
{
    return type >= TYPE_ETHERCAT_FIRST && type <= TYPE_ETHERCAT_LAST;
}

// True for every number whose payload is a configuration record blob (3, 4, 5, 20-31, 40, 41, 50-59,
// 70-77, 80); false for the request (2), the firmware image (100) and every number that names nothing.
constexpr bool carriesConfigRecord(int type)
{
    return type == TYPE_TERMINAL_STRUCT || type == TYPE_GPS || type == TYPE_AGM || isCanType(type)
           || type == TYPE_LOG_TRIGGER || type == TYPE_EVENT_MEASUREMENT || isRs485Type(type) || isEtherCatType(type)
           || type == TYPE_ETHERNET;
}

// The record a type number names, in the words of the pages ("CAN channel 2 configuration" for 22, channels
// counted from 0 as the pages count them); "record of type <n>" for a number that names none.
QString recordName(int type);

} // namespace cfgrecord

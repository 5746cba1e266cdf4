#pragma once
#include "enum_text_table.h"

#include <cstdint>

// Codes of the logger's port mirroring with packet sniffing, with their display texts.
// The sniffing information record classes live in this namespace too.
namespace PcapSniffing {

// EtherType as a number (big-endian in bytes 12 and 13 of a frame); 0 is the row of unnamed types.
using EtherType_t = uint16_t;
enum : EtherType_t {
    ETHER_TYPE_UNKNOWN = 0x0000,
    ETHER_TYPE_PUP = 0x0200,
    ETHER_TYPE_IP = 0x0800,
    ETHER_TYPE_ARP = 0x0806,
    ETHER_TYPE_VLAN = 0x8100,
    ETHER_TYPE_REVARP = 0x8035,
    ETHER_TYPE_APPLETALK = 0x809B,
    ETHER_TYPE_IPV6 = 0x86DD,
};

// IPv4 protocol number; 0 is the row of unnamed protocols.
using IpProtocol_t = uint8_t;
enum : IpProtocol_t {
    IP_PROTOCOL_UNKNOWN = 0,
    IP_PROTOCOL_ICMP = 1,
    IP_PROTOCOL_TCP = 6,
    IP_PROTOCOL_UDP = 17,
};

using SnifferState_t = uint8_t;
enum : SnifferState_t {
    SNIFFER_STATE_STANDBY = 0,
    SNIFFER_STATE_INIT = 1,
    SNIFFER_STATE_RUNNING = 2,
    SNIFFER_STATE_ERROR = 3,
};

using SnifferErr_t = uint8_t;

using NfoType_t = uint8_t;
enum : NfoType_t {
    NFO_TYPE_STATUS = 0,
    NFO_TYPE_ERROR = 1,
    NFO_TYPE_PACKET = 2,
    NFO_TYPE_GENERIC = 3,
    NFO_TYPE_UNKNOWN = 4,
};

using Severity_t = uint8_t;
enum : Severity_t {
    SEVERITY_WARNING = 0,
    SEVERITY_INFO = 1,
    SEVERITY_ERROR = 2,
};

extern const EnumTextTable<EtherType_t> etherTypeTexts;
extern const EnumTextTable<IpProtocol_t> ipProtocolTexts;
extern const EnumTextTable<SnifferState_t> snifferStateTexts;
extern const EnumTextTable<SnifferErr_t> snifferErrTexts;
extern const EnumTextTable<NfoType_t> nfoTypeTexts;
extern const EnumTextTable<Severity_t> severityTexts;

} // namespace PcapSniffing

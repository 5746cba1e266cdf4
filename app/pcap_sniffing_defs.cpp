/*
 * Defines the tables that pair the packet sniffing codes with display texts, with rows tied to the
 * header's enumerators by value alone.
 */
#include "pcap_sniffing_defs.h"

namespace PcapSniffing {

const EnumTextTable<EtherType_t> etherTypeTexts{
    {0x0200, "PUP"},    {0x0800, "IP"},        {0x0806, "ARP"},  {0x8100, "VLAN"},
    {0x8035, "REVARP"}, {0x809B, "AppleTalk"}, {0x86DD, "IPV6"}, {0x0000, "Unknown"},
};

const EnumTextTable<IpProtocol_t> ipProtocolTexts{
    {17, "UDP"},
    {6, "TCP"},
    {1, "ICMP"},
    {0, "Unknown"},
};

const EnumTextTable<SnifferState_t> snifferStateTexts{
    {0, "Standby"},
    {1, "Init"},
    {2, "Running"},
    {3, "Error"},
};

// The header has no enumerators for these codes, so they stand here as bare numbers.
const EnumTextTable<SnifferErr_t> snifferErrTexts{
    {0, "Irrelevant"},
    {1, "Failed to find network interfaces."},
    {2, "The provided interface might be invalid."},
    {3, "Pcap configuration failed."},
    {4, "Pcap activate failed! You may need to be a root to do this.."},
    {5, "Pcap dump can't be opened!"},
    {6, "Pcap filter compile failed!"},
    {7, "Pcap filter set failed!"},
    {8, "Pcap capture failed!"},
    {9, "Pcap create failed!"},
    {10, "Pcap datalink failed to create!"},
};

// The numbers differ from the OEM tunnelling ones: Error is 1 here and 2 there, so a code must be
// looked up in the table of its own namespace.
const EnumTextTable<NfoType_t> nfoTypeTexts{
    {0, "Status"}, {1, "Error"}, {2, "Packet"}, {3, "Generic"}, {4, "Unknown"},
};

// 0 and 1 mean the same as in the OEM tunnelling table; Error exists only here.
const EnumTextTable<Severity_t> severityTexts{
    {0, "Warning"},
    {1, "Info"},
    {2, "Error"},
};

} // namespace PcapSniffing

/*
 * Checks tables that turn numeric codes into texts, in OemTunnelingDefs and PcapSniffing. One test
 * pins row counts, one looks up chosen codes through expectRow, among them codes that must have no
 * row, and one covers the fallback text of lookupOr. The tables are only read, so the tests do not
 * depend on each other's order.
 */
#include "oem_tunneling_defs.h"
#include "pcap_sniffing_defs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace {

using namespace OemTunnelingDefs;

TEST(EnumTextTables, RowCounts)
{
    // The counts catch a row added or dropped where the spot lookups below would miss it; a
    // deliberate change to a table has to change its number here too.
    EXPECT_EQ(oemTunnelingDirTexts.size(), 3u);
    EXPECT_EQ(oemTunnelingChTexts.size(), 8u);
    EXPECT_EQ(oemTunnelingBusTexts.size(), 3u);
    EXPECT_EQ(oemTunnelingRunStateTexts.size(), 3u);
    // Eighteen rows fit the codes -1 to 16; the next test finds no row on either side, at -2 and
    // 17.
    EXPECT_EQ(oemTunnelingActStateTexts.size(), 18u);
    EXPECT_EQ(oemTunnelingErrTexts.size(), 16u);
    EXPECT_EQ(oemTunnelingNfoTypeTexts.size(), 4u);
    EXPECT_EQ(oemTunnelingSeverityTexts.size(), 2u);
    EXPECT_EQ(PcapSniffing::etherTypeTexts.size(), 8u);
    EXPECT_EQ(PcapSniffing::ipProtocolTexts.size(), 4u);
    EXPECT_EQ(PcapSniffing::snifferStateTexts.size(), 4u);
    EXPECT_EQ(PcapSniffing::snifferErrTexts.size(), 11u);
    EXPECT_EQ(PcapSniffing::nfoTypeTexts.size(), 5u);
    EXPECT_EQ(PcapSniffing::severityTexts.size(), 3u);
}

// A null expected text means "no row".
template <typename Table, typename Key>
void expectRow(const Table& table, Key key, const char* expected)
{
    const char* text = table.lookup(key);
    if (!expected) {
        // The unary plus promotes the key to int or wider, so a byte-sized key prints as a number
        // and not as a character.
        EXPECT_EQ(text, nullptr) << "value " << +key;
        return;
    }
    // ASSERT_NE leaves only this helper, so the caller still checks its remaining rows after a
    // missing one.
    ASSERT_NE(text, nullptr) << "value " << +key;
    EXPECT_STREQ(text, expected) << "value " << +key;
}

TEST(EnumTextTables, LookupsAndMissingRows)
{
    // The activation state travels as a byte: 0xFF is -1.
    expectRow(oemTunnelingActStateTexts, static_cast<OemTunnelingActState_t>(0xFF), "None");
    expectRow(oemTunnelingActStateTexts, OemTunnelingActState_t{16}, "DAQ Running");
    expectRow(oemTunnelingActStateTexts, OemTunnelingActState_t{17}, nullptr);
    expectRow(oemTunnelingActStateTexts, OemTunnelingActState_t{-2}, nullptr);
    expectRow(oemTunnelingActStateTexts, std::numeric_limits<OemTunnelingActState_t>::max(), nullptr);
    expectRow(oemTunnelingErrTexts, OemTunnelingErr_t{7}, "Local Link Discovery Timed Out");
    // A hole inside the range: 7 and 9 have rows and 8 has none, so a code is not a row index.
    expectRow(oemTunnelingErrTexts, OemTunnelingErr_t{8}, nullptr);
    expectRow(oemTunnelingErrTexts, OemTunnelingErr_t{9}, "TCP failed to receive");
    expectRow(oemTunnelingErrTexts, OemTunnelingErr_t{17}, nullptr);
    expectRow(oemTunnelingChTexts, OemTunnelingCh_t{0}, "D_CAN");
    expectRow(oemTunnelingChTexts, OemTunnelingCh_t{6}, "HANDLEBAR_LIN");
    // The end marker has a text of its own, so a lookup of 7 is not null although the name says
    // invalid.
    expectRow(oemTunnelingChTexts, OemTunnelingCh_t{7}, "OEM_TUNNELING_CH_MAX_INVALID");
    expectRow(oemTunnelingChTexts, OemTunnelingCh_t{9}, nullptr);
    expectRow(oemTunnelingChTexts, OemTunnelingCh_t{-1}, nullptr);
    expectRow(oemTunnelingDirTexts, OemTunnelingDir_t{2}, "OEM_TUNNELING_DIR_MAX_INVALID");
    expectRow(oemTunnelingBusTexts, OemTunnelingBus_t{2}, "FLEXRAY");
    expectRow(oemTunnelingBusTexts, OemTunnelingBus_t{3}, nullptr);
    expectRow(oemTunnelingNfoTypeTexts, OemTunnelingNfoType_t{1}, "VIN Information");
    expectRow(oemTunnelingSeverityTexts, OemTunnelingSeverity_t{1}, "Info");
    // These codes lie far apart in a table of eight rows, so the lookup has to go by value.
    expectRow(PcapSniffing::etherTypeTexts, PcapSniffing::EtherType_t{0x0806}, "ARP");
    expectRow(PcapSniffing::etherTypeTexts, PcapSniffing::EtherType_t{0x8100}, "VLAN");
    expectRow(PcapSniffing::etherTypeTexts, PcapSniffing::EtherType_t{0x809B}, "AppleTalk");
    expectRow(PcapSniffing::etherTypeTexts, PcapSniffing::EtherType_t{0x88CC}, nullptr);
    expectRow(PcapSniffing::ipProtocolTexts, PcapSniffing::IpProtocol_t{6}, "TCP");
    expectRow(PcapSniffing::ipProtocolTexts, PcapSniffing::IpProtocol_t{2}, nullptr);
    expectRow(PcapSniffing::snifferErrTexts, PcapSniffing::SnifferErr_t{4},
              "Pcap activate failed! You may need to be a root to do this..");
    expectRow(PcapSniffing::snifferErrTexts, PcapSniffing::SnifferErr_t{11}, nullptr);
    expectRow(PcapSniffing::snifferStateTexts, PcapSniffing::SnifferState_t{9}, nullptr);
    expectRow(PcapSniffing::nfoTypeTexts, PcapSniffing::NfoType_t{4}, "Unknown");
    expectRow(PcapSniffing::severityTexts, PcapSniffing::Severity_t{2}, "Error");
}

TEST(EnumTextTables, FallbackForMissingRow)
{
    // The text of row 0 serves as the fallback. 0x1234 has no row and gets it; 0x86DD has a row,
    // so the fallback must be ignored.
    const char* unknown = PcapSniffing::etherTypeTexts.lookup(0);
    EXPECT_STREQ(PcapSniffing::etherTypeTexts.lookupOr(0x1234, unknown), "Unknown");
    EXPECT_STREQ(PcapSniffing::etherTypeTexts.lookupOr(0x86DD, unknown), "IPV6");
}

} // namespace

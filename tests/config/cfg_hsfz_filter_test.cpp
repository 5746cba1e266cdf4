// HSFZ tunnelling settings and CAN filter blobs: golden bytes, versions and damaged filter counts.
#include "record_test_util.h"
#include "streamingclass_cfg_can_filter.h"
#include "streamingclass_cfg_ethernet_hsfz.h"

#include <gtest/gtest.h>

using recordtest::blob;
using recordtest::bytesOf;
using recordtest::hex;
using recordtest::readFrom;
using recordtest::readInto;

namespace {

// A QString as the stream writes it: u32 byte count, UTF-16 big-endian.
QByteArray qstr(const char* ascii)
{
    QByteArray out;
    const int n = int(qstrlen(ascii));
    // Only the lowest byte of the count is filled in, which limits the text to 127 characters. An
    // empty text gives count 0, an empty and not a null QString.
    out.append(char(0)).append(char(0)).append(char(0)).append(char(2 * n));
    for (int i = 0; i < n; ++i)
        out.append(char(0)).append(ascii[i]);
    return out;
}

StreamingClass_Cfg_Ethernet_HSFZ populated()
{
    StreamingClass_Cfg_Ethernet_HSFZ h;
    h.set_ip_address(QStringLiteral("10.0.0.1"));
    h.set_port(6801);
    h.set_fallback_ip_address(QStringLiteral("169.254.1.2"));
    // The initializer order is channel, first id, last id, reserved; the stream uses a different
    // order.
    h.get_tunneling_filters().append({4, 0x01, 0x3D, 0});
    h.get_tunneling_filters().append({0, 0x100, 0xFFFFFF, 7});
    h.set_tunneling_enabled(true);
    h.set_mirroring_enabled(true);
    h.set_mirroring_ingress_mask(0x05);
    h.set_mirroring_egress_mask(0xA0);
    h.set_option_flags(3);
    return h;
}

} // namespace

TEST(CfgHsfz, DefaultRecordIsThe85GoldenBytes)
{
    // The length 0x51 is 81: version 4, legacy byte 1, port 2 (0xDDD5 = 56789), texts 4 + 28 and 4
    // + 26, filter count 4, two enables and two masks 4, option flags 4. The length field itself
    // makes it 85.
    const QByteArray golden = hex("00 00 00 51 00 00 00 02 00 DD D5") + qstr("169.254.174.64") + qstr("169.254.86.68")
                              + hex("00 00 00 00 | 00 00 0F 0F | 00 00 00 00");
    ASSERT_EQ(golden.size(), 85);
    EXPECT_EQ(bytesOf(StreamingClass_Cfg_Ethernet_HSFZ()), golden);
    EXPECT_TRUE(readFrom<StreamingClass_Cfg_Ethernet_HSFZ>(golden) == StreamingClass_Cfg_Ethernet_HSFZ());
}

TEST(CfgHsfz, FilterRowPutsTheEndOfTheRangeFirst)
{
    StreamingClass_Cfg_Ethernet_HSFZ h;
    h.get_tunneling_filters().append({4, 0x01, 0x3D, 0});
    const QByteArray bytes = bytesOf(h);
    // The row is toId, fromId, channel, reserved, ten bytes in all. The count in front and the
    // enables and masks 00 00 0F 0F behind pin both ends, so an extra or missing byte is noticed.
    EXPECT_TRUE(bytes.contains(hex("00 00 00 01 | 00 00 00 3D 00 00 00 01 04 00 | 00 00 0F 0F")));
}

TEST(CfgHsfz, RoundTripAndEquality)
{
    const StreamingClass_Cfg_Ethernet_HSFZ source = populated();
    StreamingClass_Cfg_Ethernet_HSFZ target;
    readInto(bytesOf(source), target);
    EXPECT_TRUE(target == source);
    EXPECT_EQ(target.get_tunneling_filters_copy().at(1).reserved, 7);

    StreamingClass_Cfg_Ethernet_HSFZ reserved = source;
    // The reserved byte is streamed and compared like the other fields, so it has to survive
    // editing.
    reserved.get_tunneling_filters()[0].reserved = 1;
    EXPECT_TRUE(reserved != source);

    StreamingClass_Cfg_Ethernet_HSFZ reordered = source;
    QList<TunnelingFilterElement> filters = source.get_tunneling_filters_copy();
    // Filter order is part of equality: the same two filters swapped count as a different
    // configuration.
    std::swap(filters[0], filters[1]);
    reordered.set_tunneling_filters(filters);
    EXPECT_TRUE(reordered != source);

    reordered.reset();
    EXPECT_TRUE(reordered == StreamingClass_Cfg_Ethernet_HSFZ());
}

TEST(CfgHsfz, OlderVersions)
{
    // Legacy byte 01, port 0x1A91 (6801), two addresses and an empty filter list; this part is the
    // same for versions 0 to 2. The tails below are longer than the old versions need, to show
    // that the extra bytes are not picked up.
    const QByteArray head = hex("01 1A 91") + qstr("1.2.3.4") + qstr("5.6.7.8") + hex("00 00 00 00");
    {
        // Version 0: the legacy byte is the tunnelling enable; mirroring off, masks 0x0F, no flags.
        const auto h = readFrom<StreamingClass_Cfg_Ethernet_HSFZ>(blob(0, head + hex("01 01 33 44 00 00 00 09")));
        EXPECT_TRUE(h.get_tunneling_enabled());
        EXPECT_FALSE(h.get_mirroring_enabled());
        EXPECT_EQ(h.get_mirroring_ingress_mask(), 0x0F);
        EXPECT_EQ(h.get_mirroring_egress_mask(), 0x0F);
        EXPECT_EQ(h.get_option_flags(), 0u);
        EXPECT_EQ(h.get_port(), 0x1A91);
        EXPECT_EQ(h.get_ip_address(), QStringLiteral("1.2.3.4"));
        EXPECT_EQ(h.get_fallback_ip_address(), QStringLiteral("5.6.7.8"));
    }
    {
        // Version 1: the legacy byte is ignored; the enables and masks come later; no option flags.
        const auto h = readFrom<StreamingClass_Cfg_Ethernet_HSFZ>(blob(1, head + hex("00 02 33 44 00 00 00 09")));
        // The legacy byte in head is 01 and the later enable is 00, so a false result shows which
        // of the two was used.
        EXPECT_FALSE(h.get_tunneling_enabled());
        EXPECT_TRUE(h.get_mirroring_enabled());
        EXPECT_EQ(h.get_mirroring_ingress_mask(), 0x33);
        EXPECT_EQ(h.get_mirroring_egress_mask(), 0x44);
        EXPECT_EQ(h.get_option_flags(), 0u);
    }
    {
        // Version 2 is the first to take the option flags; the last four bytes, ignored above, now
        // give 9.
        const auto h = readFrom<StreamingClass_Cfg_Ethernet_HSFZ>(blob(2, head + hex("00 00 33 44 00 00 00 09")));
        EXPECT_FALSE(h.get_tunneling_enabled());
        EXPECT_EQ(h.get_option_flags(), 9u);
    }
}

TEST(CfgHsfz, FilterCountStopsAtTheEndOfTheData)
{
    const QByteArray head = hex("00 DD D5") + qstr("a") + qstr("b");
    const QByteArray row = hex("00 00 00 3D 00 00 00 01 04 00");
    // The first two counts are absurd, while 3 is plausible and only half a row too high. In each
    // case the two complete rows stay and the partial one is dropped.
    for (const char* count : {"7F FF FF FF", "FF FF FF FF", "00 00 00 03"}) {
        // two whole rows and half of a third
        const auto h = readFrom<StreamingClass_Cfg_Ethernet_HSFZ>(blob(2, head + hex(count) + row + row + row.left(5)));
        ASSERT_EQ(h.get_tunneling_filters().size(), 2) << count;
        EXPECT_EQ(h.get_tunneling_filters().at(1).toId, 0x3Du);
        EXPECT_EQ(h.get_tunneling_filters().at(1).fromId, 0x01u);
        EXPECT_EQ(h.get_tunneling_filters().at(1).channel, 4);
    }
    recordtest::readEveryShortBody<StreamingClass_Cfg_Ethernet_HSFZ>(bytesOf(populated()));
}

TEST(CfgCanFilter, BlobLayoutAndEquality)
{
    StreamingClass_Cfg_CAN_Filter f;
    // Length 15 is the version (4), is_29bit, type and reject (1 each) and the two ids (4 each).
    // The default type is 2, not 0.
    EXPECT_EQ(bytesOf(f), hex("00 00 00 0F 00 00 00 01 00 02 00 00 00 00 00 00 00 00 00"));
    f.is_29bit = 1;
    f.type = 0;
    f.reject = 1;
    // Four different byte values, so a wrong byte order cannot go unnoticed.
    f.id1 = 0x12345678;
    f.id2 = 0x1FFFFFFF;
    const QByteArray bytes = bytesOf(f);
    EXPECT_EQ(bytes, hex("00 00 00 0F 00 00 00 01 01 00 01 12 34 56 78 1F FF FF FF"));
    EXPECT_TRUE(readFrom<StreamingClass_Cfg_CAN_Filter>(bytes) == f);
    // any version reads all five fields
    EXPECT_TRUE(readFrom<StreamingClass_Cfg_CAN_Filter>(recordtest::withVersionAndTail(bytes, 9, hex("AA"))) == f);

    StreamingClass_Cfg_CAN_Filter g = f;
    g.id2 = 0x7FF;
    EXPECT_TRUE(g != f);
    QList<StreamingClass_Cfg_CAN_Filter> a{f, g};
    QList<StreamingClass_Cfg_CAN_Filter> b{f, g};
    EXPECT_FALSE(a != b);
    b.swapItemsAt(0, 1);
    EXPECT_TRUE(a != b);
    // The list is now {g}, compared with {f, g}: a different size also makes lists unequal.
    b.removeLast();
    EXPECT_TRUE(a != b);
}

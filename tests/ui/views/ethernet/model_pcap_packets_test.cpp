// The list of sniffed packets: what each column makes of a frame, the colours by IPv4 source, trimming, clearing.
#include "ethernet_test_support.h"
#include "model_pcap_packets.h"
#include "pcapnfocontainer.h"

#include <QAbstractItemModelTester>
#include <QBrush>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// Expected raw texts are computed from slices of the frames with this, so a changed frame changes
// its expectation too. toHex gives lower-case digits, and the columns are compared in upper case,
// hence toUpper.
QString hex(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

// Puts an 8-byte header before the payload: four port bytes, two length bytes and two zero
// checksum bytes. The result is meant as the payload argument of ethtest::ipv4Frame.
QByteArray udp(const QByteArray& payload)
{
    QByteArray h = QByteArray::fromHex("d4310d05");
    // The length counts the header as well, so the two bytes "cafe" give 8 + 2 = 10. Its high byte
    // is fixed at 0, so a payload must stay within 247 bytes for the length to fit the low byte.
    h.append(char(0)).append(char(8 + payload.size())).append(QByteArray(2, '\0'));
    return h + payload;
}

// A TCP header of `words` 32-bit words (data offset), then the payload.
QByteArray tcp(int words, const QByteArray& payload)
{
    QByteArray h(20, '\0');
    // The header length sits in the upper four bits of byte 12, hence the shift: 6 words give
    // 0x60. Four bits hold 15 at most.
    h[12] = char(words << 4);
    // Words beyond the fifth are options, 4 bytes of 0x77 each. The filler differs from the
    // payloads used below, so options taken for payload would show up in the raw text.
    if (words > 5)
        h += QByteArray((words - 5) * 4, '\x77');
    return h + payload;
}

// One frame with the row it must produce. Cases are added in array order, so the index of a case
// is also its row; the name only labels a failure.
struct FrameCase {
    const char* name;
    QByteArray frame;
    QStringList texts; // columns 0 to 6
};

} // namespace

TEST(ModelPcapPackets, ColumnsOfFrames)
{
    const QByteArray arp = ethtest::arpFrame();
    // The payload starts at 14 + 20 + 8 = 42, which is where mid(42) in the expected row comes
    // from. That slice runs to the end of the frame, so whatever follows the two payload bytes is
    // expected in the text as well.
    const QByteArray udp60 = ethtest::ipv4Frame(17, 0xC0A8010A, udp(QByteArray::fromHex("cafe")), 60);
    QByteArray vlan6 = QByteArray::fromHex("0a0b0c0d0e0f"
                                           "102030405060"
                                           "8100"
                                           "0005"
                                           "86dd");
    // The addresses, the tag and the inner type take 18 bytes, so 42 filler bytes follow. The raw
    // text starts at byte 14 and therefore begins with the tag value and the inner type, 00 05 86
    // DD.
    vlan6 += QByteArray(60 - vlan6.size(), '\x11');
    // mid(12) drops the two addresses of the inner frame but keeps its type field, which lands at
    // byte 16, right behind the tag. The IPv4 header then starts at 18 and the UDP payload at 18 +
    // 20 + 8 = 46, the offset used in the expected row.
    QByteArray vlan4 = QByteArray::fromHex("0a0b0c0d0e0f"
                                           "102030405060"
                                           "8100"
                                           "0005")
                       + ethtest::ipv4Frame(17, 0x0A000001, udp(QByteArray::fromHex("0102"))).mid(12);
    // The 34 bytes of Ethernet and IPv4 header are still complete here, yet the expected row has
    // no addresses and an unknown protocol: a frame this short is not decoded as IPv4 at all.
    const QByteArray ip37 = ethtest::ipv4Frame(17, 0x0A000001, QByteArray(), 60).left(37);
    // Six words make a 24-byte header, so the payload starts at 14 + 20 + 24 = 58. Had the options
    // been ignored, the raw text would begin with 77 77 77 77 instead of 41 42.
    const QByteArray tcpOk = ethtest::ipv4Frame(6, 0x0A000002, tcp(6, QByteArray::fromHex("4142")));
    // Data offset 15 words (60 bytes) in a frame that ends 22 bytes after the TCP header's start.
    const QByteArray tcpPastEnd =
        ethtest::ipv4Frame(6, 0x0A000003, tcp(5, QByteArray::fromHex("99")).replace(12, 1, QByteArray(1, char(0xF0))));
    const QByteArray icmp = ethtest::ipv4Frame(1, 0x0A000004, QByteArray::fromHex("0800aabb"), 60);
    // An IP protocol without a name leaves only the protocol text unknown; the addresses are still
    // expected.
    const QByteArray other = ethtest::ipv4Frame(47, 0x0A000005, QByteArray::fromHex("0102"), 60);
    const QByteArray unknownType = QByteArray::fromHex("0a0b0c0d0e0f"
                                                       "102030405060"
                                                       "88b5")
                                   + QByteArray(46, '\0');

    // The raw text is the UDP or TCP payload, if one is found, followed by everything from byte
    // 14, so payload bytes appear twice. Other frames show only the second part. Below 14 bytes
    // there is no full Ethernet header, and addresses and raw text stay empty.
    const FrameCase cases[] = {
        {"ARP, 60 bytes", arp, {"02:00:00:00:00:10", "ff:ff:ff:ff:ff:ff", "ARP", "Unknown", "", "", hex(arp.mid(14))}},
        {"UDP over IPv4, 60 bytes",
         udp60,
         {"10:20:30:40:50:60", "0a:0b:0c:0d:0e:0f", "IP", "UDP", "192.168.1.10", "192.168.1.1",
          hex(udp60.mid(42) + udp60.mid(14))}},
        {"VLAN tag, inner IPv6",
         vlan6,
         {"10:20:30:40:50:60", "0a:0b:0c:0d:0e:0f", "VLAN", "Unknown", "", "", hex(vlan6.mid(14))}},
        {"VLAN tag, inner IPv4",
         vlan4,
         {"10:20:30:40:50:60", "0a:0b:0c:0d:0e:0f", "VLAN", "UDP", "10.0.0.1", "192.168.1.1",
          hex(vlan4.mid(46) + vlan4.mid(14))}},
        {"IPv4 type, 37 bytes",
         ip37,
         {"10:20:30:40:50:60", "0a:0b:0c:0d:0e:0f", "IP", "Unknown", "", "", hex(ip37.mid(14))}},
        {"10 bytes", QByteArray(10, '\x01'), {"", "", "Unknown", "Unknown", "", "", ""}},
        {"14 bytes: a header alone",
         QByteArray::fromHex("0a0b0c0d0e0f102030405060"
                             "0800"),
         {"10:20:30:40:50:60", "0a:0b:0c:0d:0e:0f", "IP", "Unknown", "", "", ""}},
        {"TCP with options",
         tcpOk,
         {"10:20:30:40:50:60", "0a:0b:0c:0d:0e:0f", "IP", "TCP", "10.0.0.2", "192.168.1.1",
          hex(QByteArray::fromHex("4142") + tcpOk.mid(14))}},
        {"TCP header past the frame",
         tcpPastEnd,
         {"10:20:30:40:50:60", "0a:0b:0c:0d:0e:0f", "IP", "TCP", "10.0.0.3", "192.168.1.1", hex(tcpPastEnd.mid(14))}},
        {"ICMP",
         icmp,
         {"10:20:30:40:50:60", "0a:0b:0c:0d:0e:0f", "IP", "ICMP", "10.0.0.4", "192.168.1.1", hex(icmp.mid(14))}},
        {"a protocol without text",
         other,
         {"10:20:30:40:50:60", "0a:0b:0c:0d:0e:0f", "IP", "Unknown", "10.0.0.5", "192.168.1.1", hex(other.mid(14))}},
        {"a type without text",
         unknownType,
         {"10:20:30:40:50:60", "0a:0b:0c:0d:0e:0f", "Unknown", "Unknown", "", "", hex(unknownType.mid(14))}},
        {"empty", QByteArray(), {"", "", "Unknown", "Unknown", "", "", ""}},
    };
    ModelPcapPackets model;
    // Attached before the first row, so that it checks the announcement of each insertion. In
    // Fatal mode an inconsistency ends the test program instead of only being logged.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    for (const FrameCase& c : cases)
        model.add_packet(ethtest::packet(c.frame));
    // This has to stop the test on a mismatch, because the loop below uses the row as an index
    // into cases.
    ASSERT_EQ(model.rowCount(), int(std::size(cases)));
    for (int row = 0; row < model.rowCount(); ++row) {
        QStringList texts;
        for (int col = 0; col < model.columnCount(); ++col)
            texts << model.data(model.index(row, col)).toString();
        EXPECT_EQ(texts, cases[row].texts) << cases[row].name;
    }
    QStringList headers;
    for (int c = 0; c < model.columnCount(); ++c)
        headers << model.headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(headers,
              QStringList({"Source", "Destination", "Type", "Protocol", "IP Source", "IP Destination", "Raw Message"}));
    EXPECT_FALSE(model.headerData(0, Qt::Vertical).isValid());
}

TEST(ModelPcapPackets, SourceColoursInOrderOfShowing)
{
    // Entries 3 and 5 are the same colour written in different case, so two sources can look alike
    // before the palette is used up.
    const char* const palette[] = {"#e8dff5", "#fce1e4", "#fcf4dd", "#ddedea", "#daeaf6",
                                   "#DDEDEA", "#00AD97", "#AAD6CF", "#AAB9B6", "#7A8885",
                                   "#C9F5E3", "#C0FAD1", "#C6FDB5", "#DAFD94", "#F9F871"};
    ModelPcapPackets model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Asking for the background is what assigns a colour to a source not shown before, so the
    // order of these calls decides the results below.
    auto colourOf = [&](int row) {
        return model.data(model.index(row, 3), Qt::BackgroundRole).value<QBrush>().color();
    };
    // An ARP frame first: frames without IPv4 share the key 0, which takes the first colour when shown first.
    model.add_packet(ethtest::packet(ethtest::arpFrame()));
    for (uint32_t s = 1; s <= 16; ++s)
        model.add_packet(ethtest::packet(ethtest::ipv4Frame(17, 0x0A000000 + s, udp("x"), 60)));
    model.add_packet(ethtest::packet(QByteArray(10, '\0'))); // no header at all: key 0 as well

    // Shown bottom-up, the colours follow the order of showing, not of arrival.
    EXPECT_EQ(colourOf(17), QColor(palette[0]));
    // Row 0 is asked for after row 17 and still gets the first colour, since both have the key 0.
    // No second palette entry is used up by it.
    EXPECT_EQ(colourOf(0), QColor(palette[0]));
    for (int row = 16; row >= 1; --row) {
        const int handed = 17 - row; // rows 16..3 take colours 1..14, then the palette is spent
        // Row 16 gives 17 - 16 = 1 and row 3 gives 14, the last palette index. Rows 2 and 1 give
        // 15 and 16 and fall back to white.
        EXPECT_EQ(colourOf(row), handed < 15 ? QColor(palette[handed]) : QColor(Qt::white)) << row;
    }
    // Trimming keeps the colours.
    model.remove_oldest(5);
    EXPECT_EQ(colourOf(0), QColor(palette[12])); // the source of old row 5

    // Clearing hands the palette out afresh.
    model.clear_list();
    model.add_packet(ethtest::packet(ethtest::ipv4Frame(17, 0x0A000010, udp("x"), 60)));
    EXPECT_EQ(colourOf(0), QColor(palette[0]));
}

TEST(ModelPcapPackets, RemoveOldestInOneAnnouncement)
{
    ModelPcapPackets model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    for (uint32_t s = 1; s <= 6; ++s)
        model.add_packet(ethtest::packet(ethtest::ipv4Frame(17, s, udp("x"), 60)));
    model.remove_oldest(4);
    ASSERT_EQ(removed.count(), 1);
    // The arguments of rowsRemoved are parent, first and last row. The last is inclusive, so
    // removing four rows gives 3.
    EXPECT_EQ(removed.at(0).at(2).toInt(), 3);
    EXPECT_EQ(model.data(model.index(0, 4)).toString(), QStringLiteral("0.0.0.5"));
    // Only two rows are left; asking for more than that empties the list.
    model.remove_oldest(9);
    EXPECT_EQ(model.rowCount(), 0);
}

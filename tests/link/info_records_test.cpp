/*
 * Checks how tunnelling and sniffer info records are parsed from a status frame, turned into text
 * and serialized. A test lists the record's bytes, has them wrapped in a frame with subtype 2
 * (tunnelling) or 3 (sniffer), and gets back a container whose concrete type depends on the first
 * byte. Shortened records and length fields that claim too much show which fields keep their
 * defaults. Serialized bytes are compared with fixed values, and some are fed back through the
 * parser. Expected wording comes from the same lookup tables, so the tests pin codes and layout,
 * not the table texts.
 */
#include "live_record_builder.h"
#include "oem_tunneling_defs.h"
#include "pcap_sniffing_defs.h"
#include "pcapnfocontainer.h"
#include "tunnelinnfocontainer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The entry as the decoder hands it on: the whole frame and four bytes more, in an exact heap block.
std::vector<uint8_t> entry(uint8_t subtype, const QByteArray& record)
{
    // The last four bytes belong to the entry but not to the record; the length test at the end
    // relies on them being left out of the count.
    const QByteArray f = LiveRecordBuilder::ethStatusFrame(subtype, record) + QByteArray(4, '\0');
    return std::vector<uint8_t>(f.begin(), f.end());
}

std::unique_ptr<TunnelinNfoContainer> tun(const QByteArray& record)
{
    // The buffer is freed on return while the container lives on, so every test also needs the
    // container to hold its own copy of the data.
    auto e = entry(2, record);
    return getTunnelinNfo(e.data(), uint32_t(e.size()));
}

std::unique_ptr<PcapSniffing::PcapNfoContainer> pcap(const QByteArray& record)
{
    auto e = entry(3, record);
    return getPcapNfo(e.data(), uint32_t(e.size()));
}

// Takes ints so that values such as 0xFF can stand in a braced list, where a signed char would be
// a narrowing error.
QByteArray b(std::initializer_list<int> v)
{
    QByteArray a;
    for (int x : v)
        a.append(char(x));
    return a;
}

// Makes the left operand a QByteArray, since two plain C strings cannot be joined with +.
QByteArray str(const char* s)
{
    return QByteArray(s);
}

TEST(TunnelinNfo, StatusTexts)
{
    using namespace OemTunnelingDefs;
    // The bytes are kind 0, run state 1, action state 16.
    auto s = tun(b({0, 1, 16}));
    ASSERT_TRUE(dynamic_cast<TunnelinNfoContainerStatus*>(s.get()));
    EXPECT_EQ(s->toString(), str(oemTunnelingRunStateTexts.lookup(1)) + " - " + oemTunnelingActStateTexts.lookup(16));
    // With run state 0 the action state is left out of the text, although the record carries 16.
    EXPECT_EQ(tun(b({0, 0, 16}))->toString(), str(oemTunnelingRunStateTexts.lookup(0)));
    EXPECT_EQ(tun(b({0, 1, 0xFF}))->toString(), str(oemTunnelingRunStateTexts.lookup(1)) + " - None");
    // Codes without a row read "Unknown: " and the code.
    EXPECT_EQ(tun(b({0, 1, 17}))->toString(), str(oemTunnelingRunStateTexts.lookup(1)) + " - Unknown: 17");
    EXPECT_EQ(tun(b({0, 9, 0}))->toString(), str("Unknown: 9"));

    // Short record: the fields stay at their defaults.
    auto shortOne = tun(b({0, 1}));
    // Byte 1 holds run state 1, yet the field stays 0: a status record too short for all its
    // fields gives none of them.
    auto* st = dynamic_cast<TunnelinNfoContainerStatus*>(shortOne.get());
    ASSERT_TRUE(st);
    EXPECT_EQ(st->runState, 0);
    // An empty record is a status record without fields.
    auto empty = tun(QByteArray());
    ASSERT_TRUE(dynamic_cast<TunnelinNfoContainerStatus*>(empty.get()));
    EXPECT_EQ(empty->nfoType, 0);
    // Unknown kind: no record.
    EXPECT_FALSE(tun(b({4, 0, 0, 0})));
}

TEST(TunnelinNfo, VinAndGenericFollowTheirLengthsOnlyWithinTheRecord)
{
    // Kind 1, a one-byte length, then the 17 characters.
    QByteArray vinRec = b({1, 17}) + "WBA12345678901234";
    auto v = tun(vinRec);
    ASSERT_TRUE(dynamic_cast<TunnelinNfoContainerVin*>(v.get()));
    EXPECT_EQ(v->toString(), str("WBA12345678901234"));
    vinRec[1] = 18; // one byte past the record
    EXPECT_EQ(tun(vinRec)->toString(), QByteArray());

    const QByteArray text = "hello";
    // Kind 3, severity, then the text length in two bytes, low byte first: 5, 0 means 5.
    auto g = tun(b({3, 1, 5, 0}) + text);
    EXPECT_EQ(g->toString(), str(OemTunnelingDefs::oemTunnelingSeverityTexts.lookup(1)) + " - hello");
    auto longer = tun(b({3, 0, 6, 0}) + text); // text length one more than the record holds
    auto* gl = dynamic_cast<TunnelinNfoContainerGeneric*>(longer.get());
    ASSERT_TRUE(gl);
    EXPECT_EQ(gl->severity, 0);
    EXPECT_TRUE(gl->text.isEmpty());
    // The severity is kept even when the text does not fit. The case before cannot show this,
    // because its severity equals the default 0.
    auto sev = tun(b({3, 1, 6, 0}) + text);
    EXPECT_EQ(dynamic_cast<TunnelinNfoContainerGeneric*>(sev.get())->severity, 1);
}

TEST(TunnelinNfo, TcpErrorWithFramesRoundTrips)
{
    TunnelinNfoContainerTCPErr e(2);
    e.errCode = 7;
    e.lastRequest.length = 5;
    e.lastRequest.ctlWord = 1;
    e.lastRequest.sourceAddr = 0xF4;
    e.lastRequest.targetAddr = 0x10;
    e.lastRequest.payload[0] = 0x22;
    e.lastRequest.payload[1] = 0xF1;
    e.lastRequest.payload[2] = 0x90;
    std::vector<uint8_t> out;
    e.serialize(out);
    // The content takes 146 bytes, and 148 is the next multiple of four, so index 146 is the first
    // padding byte.
    ASSERT_EQ(out.size(), 148u);
    EXPECT_EQ(out[146], 0);
    const QByteArray frameText =
        "length: 5 | ctlWord: 0x0001 | sourceAddr: 0xF4  | targetAddr: 0x10  | payload (HEX): 22 F1 90 ";
    // The frame length counts the two address bytes too: 5 - 2 = 3 payload bytes shown.
    EXPECT_EQ(hsfzFrameToString(e.lastRequest), frameText);

    auto parsed = tun(QByteArray(reinterpret_cast<const char*>(out.data()), int(out.size())));
    auto* p = dynamic_cast<TunnelinNfoContainerTCPErr*>(parsed.get());
    ASSERT_TRUE(p);
    EXPECT_EQ(p->errCode, 7);
    // The response was never filled in; its length is 0, so the text has no line for it.
    EXPECT_EQ(p->toString(),
              str(OemTunnelingDefs::oemTunnelingErrTexts.lookup(7)) + "\nLast Sent Request: " + frameText);

    p->lastResponse = p->lastRequest;
    p->lastResponse.length = 1; // below 2: no payload bytes shown
    EXPECT_TRUE(p->toString().endsWith("\nLast Received Response: length: 1 | ctlWord: 0x0001 | sourceAddr: 0xF4  | "
                                       "targetAddr: 0x10  | payload (HEX): \n"));
    p->lastRequest.length = 0;
    p->lastResponse.length = 0;
    EXPECT_EQ(p->toString(), str(OemTunnelingDefs::oemTunnelingErrTexts.lookup(7)));
    p->errCode = 8;
    EXPECT_EQ(p->toString(), str("Unknown: 8"));

    // One byte short of the minimum: nothing but the kind is read.
    auto cut = tun(QByteArray(reinterpret_cast<const char*>(out.data()), 145));
    EXPECT_EQ(dynamic_cast<TunnelinNfoContainerTCPErr*>(cut.get())->errCode, 0);
}

TEST(TunnelinNfo, SerializeGoldenBytes)
{
    TunnelinNfoContainerStatus s(0);
    s.runState = 1;
    s.actState = 16;
    // Old content shows that serialize replaces the vector instead of appending to it. The three
    // record bytes are then padded with a zero to four.
    std::vector<uint8_t> out{9, 9, 9};
    s.serialize(out);
    EXPECT_EQ(out, (std::vector<uint8_t>{0, 1, 16, 0}));

    TunnelinNfoContainerVin v(1);
    // The length field is one byte, so 300 characters are cut to 255, the last two being dots that
    // mark the cut. 2 + 255 = 257 bytes, padded to 260. The cut is made in the container's own
    // field, so serialize changes the object.
    v.vin = QByteArray(300, 'V');
    v.serialize(out);
    ASSERT_EQ(out.size(), 260u);
    EXPECT_EQ(out[1], 255);
    EXPECT_EQ(out[2 + 252], 'V');
    EXPECT_EQ(out[2 + 253], '.');
    EXPECT_EQ(out[2 + 254], '.');
    EXPECT_EQ(out[257], 0);
    EXPECT_EQ(v.vin.size(), 255);
    EXPECT_TRUE(v.vin.endsWith("V.."));

    TunnelinNfoContainerGeneric g(3);
    g.severity = 1;
    g.text = "ab";
    g.serialize(out);
    EXPECT_EQ(out, (std::vector<uint8_t>{3, 1, 2, 0, 'a', 'b', 0, 0}));
    // A two-byte length allows 65535 characters at most; 4 + 65535 = 65539 bytes, padded to 65540.
    g.text = QByteArray(70000, 't');
    g.serialize(out);
    EXPECT_EQ(g.text.size(), 65535);
    EXPECT_EQ(out[2], 0xFF);
    EXPECT_EQ(out[3], 0xFF);
    EXPECT_EQ(out.size(), 65540u);

    TunnelinNfoContainer base(3);
    base.serialize(out);
    // The base type writes its kind alone, without padding.
    EXPECT_EQ(out, (std::vector<uint8_t>{3}));
    EXPECT_EQ(base.toString(), str("TunnelinNfoContainer Base Type - Empty"));
}

TEST(PcapNfo, ParsesEveryKindAndGuardsLengths)
{
    using namespace PcapSniffing;
    // Unlike the tunnelling parser, which takes an empty record as a status, this one returns no
    // container.
    EXPECT_FALSE(pcap(QByteArray()));
    EXPECT_FALSE(pcap(b({4, 0})));

    // Kind 0, state 2, then the packet count in eight bytes, low byte first: ten bytes in all.
    auto st = pcap(b({0, 2, 57, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(st->toString(), str(snifferStateTexts.lookup(2)) + " - Captured: 57");
    auto unknown = pcap(b({0, 7, 12, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(unknown->toString(), str("Unknown: 7 - Captured: 12"));
    auto nine = pcap(b({0, 2, 57, 0, 0, 0, 0, 0, 0})); // one byte short
    EXPECT_EQ(nine->toString(), str(snifferStateTexts.lookup(0)) + " - Captured: 0");
    // All bits set must print as the largest unsigned 64-bit number, not as -1.
    auto big = pcap(b({0, 1, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_TRUE(big->toString().endsWith("18446744073709551615"));

    // The two trailing 0xFE bytes are padding and do not affect the result; the two-byte record
    // further down parses as well.
    auto err = pcap(b({1, 3, 0xFE, 0xFE}));
    EXPECT_EQ(dynamic_cast<PcapNfoContainerErr*>(err.get())->errCode, 3);
    EXPECT_EQ(err->toString(), str(snifferErrTexts.lookup(3)));
    EXPECT_EQ(pcap(b({1, 11}))->toString(), str("Unknown: 11"));

    // Kind 2, a two-byte length of 30, then the bytes 0 to 29, so the dump ends in 1D.
    QByteArray packet = b({2, 30, 0});
    for (int i = 0; i < 30; ++i)
        packet.append(char(i));
    auto p = pcap(packet);
    auto* pp = dynamic_cast<PcapNfoContainerPacket*>(p.get());
    ASSERT_TRUE(pp);
    EXPECT_EQ(pp->packetLen, 30);
    EXPECT_TRUE(p->toString().startsWith("PacketData - Len: 30 Data: 00 01 02 "));
    EXPECT_TRUE(p->toString().endsWith("1C 1D "));
    packet[1] = 31; // runs past the record
    auto past = pcap(packet);
    // Length and data stay empty together, so the length never promises bytes that are not there.
    EXPECT_EQ(dynamic_cast<PcapNfoContainerPacket*>(past.get())->packetLen, 0);
    EXPECT_TRUE(dynamic_cast<PcapNfoContainerPacket*>(past.get())->packetData.empty());

    auto g = pcap(b({3, 2, 3, 0}) + "abc");
    EXPECT_EQ(g->toString(), str(severityTexts.lookup(2)) + " - abc");
}

TEST(PcapNfo, SerializeGoldenBytes)
{
    using namespace PcapSniffing;
    std::vector<uint8_t> out;
    PcapNfoContainerStatus s(0);
    s.snifferState = 2;
    s.capturedPackets = 0x0102;
    s.serialize(out);
    // Sniffer records are padded to a multiple of four with 0xFE, where tunnelling records use
    // zeros: 10 bytes become 12. The count 0x0102 is written as 2, 1.
    EXPECT_EQ(out, (std::vector<uint8_t>{0, 2, 2, 1, 0, 0, 0, 0, 0, 0, 0xFE, 0xFE}));
    PcapNfoContainerErr e(1);
    e.errCode = 5;
    e.serialize(out);
    EXPECT_EQ(out, (std::vector<uint8_t>{1, 5, 0xFE, 0xFE}));
    PcapNfoContainerPacket p(2);
    p.packetLen = 2;
    p.packetData = {0xAB, 0xCD};
    p.serialize(out);
    EXPECT_EQ(out, (std::vector<uint8_t>{2, 2, 0, 0xAB, 0xCD, 0xFE, 0xFE, 0xFE}));
    PcapNfoContainerGeneric g(3);
    g.severity = 0;
    g.text = "x";
    g.serialize(out);
    EXPECT_EQ(out, (std::vector<uint8_t>{3, 0, 1, 0, 'x', 0xFE, 0xFE, 0xFE}));

    // Round trip through a live frame.
    auto again = pcap(QByteArray(reinterpret_cast<const char*>(out.data()), int(out.size())));
    // The text length of 1 keeps the three padding bytes out of the text.
    EXPECT_EQ(again->toString(), str(severityTexts.lookup(0)) + " - x");
    PcapNfoContainer base(1);
    EXPECT_EQ(base.toString(), str("PcapNfoContainer Base Type - Empty"));
}

TEST(InfoRecordLength, NeverReachesBeyondTheEntry)
{
    auto e = entry(2, b({0, 1, 16}));
    EXPECT_EQ(infoRecordLength(e.data(), uint32_t(e.size())), 3u);
    // Too short an entry to hold any record gives 0, not a wrapped-around difference.
    EXPECT_EQ(infoRecordLength(e.data(), 11), 0u);
    EXPECT_EQ(infoRecordLength(e.data(), uint32_t(e.size()) - 2), 1u); // a shorter delivered length wins
    EXPECT_EQ(infoRecordLength(nullptr, 100), 0u);
}

} // namespace

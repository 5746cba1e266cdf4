/*
 * Feeds hand-built frames to a LiveDataDecoder and checks what its signals deliver. A test builds
 * a frame with LiveRecordBuilder, passes it through feed to decode_frame and then calls hand_over,
 * which emits the collected records in batches; transparent data and the status info blocks are
 * emitted during decoding and need no hand-over. Receiver connects to the signals, counts
 * emissions, copies what the checks need and frees the objects that pass into its ownership. Most
 * tests take a fresh decoder for each case, because records and reused objects stay in it between
 * calls. MessageCapture additionally watches the program's message handler and the standard error
 * stream.
 */
#include "live_data_decoder.h"
#include "live_record_builder.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <unistd.h>
#include <vector>

namespace LB = LiveRecordBuilder;

namespace {

// Decodes a copy of exactly the frame's bytes, so that a read past the frame trips the sanitizer.
void feed(LiveDataDecoder& d, const QByteArray& frame)
{
    std::vector<uint8_t> exact(frame.begin(), frame.end());
    // The copy dies when this function returns, while hand_over comes later, so whatever the
    // decoder queues must not point into these bytes.
    d.decode_frame(exact.data(), int(exact.size()));
}

// The frame cut short by `n` bytes, with its length field telling the truth.
QByteArray shortened(const QByteArray& frame, int n)
{
    QByteArray f = frame.left(frame.size() - n);
    // The length field counts everything behind the two start bytes and itself, low byte first. A
    // 16-byte frame cut by 1 has 15 bytes left, so L = 11 and bytes 2 and 3 become 0B 00.
    const int L = f.size() - 4;
    f[2] = char(L & 0xFF);
    f[3] = char(L >> 8);
    return f;
}

// The frame with `n` extra record bytes.
QByteArray lengthened(const QByteArray& frame, int n)
{
    // Cutting 0 bytes only rewrites the length field, so the added bytes count as part of the
    // record.
    return shortened(frame + QByteArray(n, '\x5A'), 0);
}

// Connected to one decoder, it counts emissions rather than records, except where a list keeps the
// contents. The slots capture this, so a Receiver must not be copied or moved after attach, and it
// has to outlive the last feed or hand_over of its decoder.
struct Receiver {
    // The index is the order of emission, not the CAN channel; canChannels holds the channel at
    // the same index.
    QList<QList<CAN_Msg_Class>> can; // copies, per emission
    QList<int> canChannels;
    int eth = 0, tun = 0, n5tap = 0, gps = 0, agm = 0, lte = 0, sys = 0, ted = 0, rs485 = 0, n5tapInfo = 0, ccp = 0,
        ecatInfo = 0, ecatData = 0, xcp = 0, hsfz = 0, mirror = 0, transparent = 0;
    QList<QByteArray> transparentData;
    QList<QByteArray> ethFrames;
    QList<QByteArray> tunMsgs;
    // HSFZ and mirroring blocks share this list in order of arrival.
    QList<QByteArray> blocks;
    QList<GPS_DataContainer> gpsCopies;
    QList<QPair<int, QString>> teds;
    QList<int> n5tapChannels;

    // The slots have no context object and therefore run directly inside the emitting call, so the
    // counters can be read as soon as decode_frame or hand_over returns.
    void attach(LiveDataDecoder& d)
    {
        // The message objects stay with the decoder, which fills them again for a later batch.
        // They are copied here because the pointers would show other contents by the time a test
        // looks.
        QObject::connect(&d, &LiveDataDecoder::signal_can_msg_list, [this](int c, QList<CAN_Msg_Class*> l) {
            QList<CAN_Msg_Class> copy;
            for (auto* m : l)
                copy.append(*m);
            can.append(copy);
            canChannels.append(c);
        });
        QObject::connect(&d, &LiveDataDecoder::signal_ethernet_frame_list, [this](int, QList<ETH_Frame_Class*> l) {
            ++eth;
            for (auto* f : l) {
                ethFrames.append(QByteArray(reinterpret_cast<const char*>(f->get_data()), f->get_size()));
                delete f; // the receiver owns the frames
            }
        });
        // Tunnelled messages belong to the receiver like the Ethernet frames: the bytes are copied
        // first, then the object is deleted.
        QObject::connect(&d, &LiveDataDecoder::sigEthTunnelingMsgList, [this](int, QList<TunnelingMsg*> l) {
            ++tun;
            for (auto* m : l) {
                tunMsgs.append(QByteArray(reinterpret_cast<const char*>(m->buffer()), int(m->buffer_size())));
                delete m;
            }
        });
        QObject::connect(&d, &LiveDataDecoder::signal_n5tap_msg_list, [this](int, QList<N5Tap_Msg_Class*> l) {
            ++n5tap;
            for (auto* m : l)
                n5tapChannels.append(m->channel);
        });
        QObject::connect(&d, &LiveDataDecoder::signal_gps_data_list, [this](QList<GPS_DataContainer*> l) {
            ++gps;
            for (auto* g : l)
                gpsCopies.append(*g);
        });
        QObject::connect(&d, &LiveDataDecoder::signal_agm_data_list, [this](QList<AGM_DataContainer*>) { ++agm; });
        QObject::connect(&d, &LiveDataDecoder::signal_lte_data_list, [this](QList<LTE_DataContainer*>) { ++lte; });
        QObject::connect(&d, &LiveDataDecoder::signal_system_infos_received, [this]() { ++sys; });
        QObject::connect(&d, &LiveDataDecoder::signal_n5tap_TED_infos, [this](int, int ch, QString t) {
            ++ted;
            teds.append(qMakePair(ch, t));
        });
        QObject::connect(&d, &LiveDataDecoder::signal_rs485_infos, [this](int, uchar, uint16_t) { ++rs485; });
        QObject::connect(&d, &LiveDataDecoder::signal_n5tap_infos, [this](int, int, uint16_t) { ++n5tapInfo; });
        QObject::connect(&d, &LiveDataDecoder::signal_ccp_xcp_infos, [this](int, uchar, uchar) { ++ccp; });
        QObject::connect(&d, &LiveDataDecoder::signal_ethercat_infos,
                         [this](int, uchar, ushort, ushort, uchar) { ++ecatInfo; });
        QObject::connect(&d, &LiveDataDecoder::signal_ethercat_data_prot,
                         [this](int, unsigned char*, int) { ++ecatData; });
        QObject::connect(&d, &LiveDataDecoder::sigEthXcpNfos,
                         [this](uint8_t, int8_t, int8_t, int8_t, int8_t) { ++xcp; });
        // The block is released with free and not with delete, since it is handed over as a plain
        // C allocation; the mirroring block below is treated the same way.
        QObject::connect(&d, &LiveDataDecoder::sigEthHSFZNfo, [this](uchar, quint8* b, uint n) {
            ++hsfz;
            blocks.append(QByteArray(reinterpret_cast<const char*>(b), int(n)));
            std::free(b);
        });
        QObject::connect(&d, &LiveDataDecoder::sigEthMirroringNfo, [this](uchar, quint8* b, uint n) {
            ++mirror;
            blocks.append(QByteArray(reinterpret_cast<const char*>(b), int(n)));
            std::free(b);
        });
        QObject::connect(&d, &LiveDataDecoder::signal_transparent_data, [this](int, QByteArray data) {
            ++transparent;
            transparentData.append(data);
        });
    }

    // Sums every counter, so a test can also prove that a record raised no signal of another type.
    // A counter added to Receiver has to be added here too, or a stray emission of it goes
    // unnoticed.
    int total() const
    {
        return can.size() + eth + tun + n5tap + gps + agm + lte + sys + ted + rs485 + n5tapInfo + ccp + ecatInfo
               + ecatData + xcp + hsfz + mirror + transparent;
    }
};

// Fifteen is the largest sample count the decoder accepts in one N5TAP record; the tests send 3
// and 15 of them.
const uint16_t kSamples[15] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
const uint32_t kAgm[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};

struct RecordCase {
    const char* name;
    // It must not have a byte to spare: the short variant cuts a single byte and expects the
    // record to be refused.
    QByteArray frame; // exact minimum length
    // Picks the counter that this record type has to raise.
    std::function<int(const Receiver&)> count;
};

// The table holds the records for which one missing byte means refusal. Tunnelled messages, TED
// texts and Ethernet status blocks follow rules of their own and have separate tests below.
std::vector<RecordCase> recordCases()
{
    return {
        {"CAN", LB::canFrame(2, 1, 0x100, QByteArray(8, 'c')), [](const Receiver& r) { return int(r.can.size()); }},
        {"AGM", LB::agmFrame(kAgm), [](const Receiver& r) { return r.agm; }},
        {"N5TAP samples", LB::n5tapSamplesFrame(1, 5, kSamples, 3), [](const Receiver& r) { return r.n5tap; }},
        {"GPS", LB::gpsFrame(1, true, true, 1, 2, 3, 2024, 5, 6, 7, 8, 1.5, -2.5, -3),
         [](const Receiver& r) { return r.gps; }},
        {"Ethernet frame", LB::ethernetFrame(QByteArray()), [](const Receiver& r) { return r.eth; }},
        {"XCP status", LB::xcpStatusFrame(1, 2, 3, 4), [](const Receiver& r) { return r.xcp; }},
        {"transparent", LB::transparentFrame(2, QByteArray(4, 't')), [](const Receiver& r) { return r.transparent; }},
        {"EtherCAT status", LB::etherCatStatusFrame(8, 3, 4, 5), [](const Receiver& r) { return r.ecatInfo; }},
        {"N5TAP status", LB::n5tapStatusFrame(3, kSamples, 4), [](const Receiver& r) { return r.n5tapInfo; }},
        {"RS485 status", LB::rs485StatusFrame(4, 1, 1234), [](const Receiver& r) { return r.rs485; }},
        {"CCP/XCP status", LB::ccpXcpStatusFrame(5, 1, 2), [](const Receiver& r) { return r.ccp; }},
        {"LTE", LB::lteFrame(1, 2, 3, 2, 0x80, "10.0.0.1", "ok"), [](const Receiver& r) { return r.lte; }},
        {"system status", LB::systemStatusFrame(1200, 1300, 0x1900, 7), [](const Receiver& r) { return r.sys; }},
    };
}

// Puts each record through four variants. Surplus bytes at the end are tolerated, a missing byte
// is not, whether the length field admits the loss or still claims the full length.
TEST(LiveDataDecoder, EveryRecordTypeShortExactAndLong)
{
    for (const RecordCase& c : recordCases()) {
        struct Variant {
            const char* what;
            QByteArray frame;
            bool taken;
        };
        const Variant variants[] = {
            {"exact", c.frame, true},
            {"long", lengthened(c.frame, 7), true},
            {"short", shortened(c.frame, 1), false},
            {"length field beyond the bytes", c.frame.left(c.frame.size() - 1), false},
        };
        for (const Variant& v : variants) {
            LiveDataDecoder d;
            Receiver r;
            r.attach(d);
            feed(d, v.frame);
            d.hand_over();
            EXPECT_EQ(c.count(r) > 0, v.taken) << c.name << " " << v.what;
            // Nothing else may be emitted either: a taken record raises its own signal alone, a
            // refused one raises none.
            EXPECT_EQ(r.total(), v.taken ? c.count(r) : 0) << c.name << " " << v.what;
        }
    }
}

// Channels run from 0 to 11 and a frame carries up to 64 data bytes. A hand-over emits one list
// per channel that has messages, in ascending channel order, and keeps the order of arrival inside
// each list.
TEST(LiveDataDecoder, CanRangesOrderAndFields)
{
    LiveDataDecoder d;
    Receiver r;
    r.attach(d);
    feed(d, LB::canFrame(12, 0, 1, QByteArray(8, 'x')));             // channel 12: ignored
    QByteArray tooLong = LB::canFrame(0, 0, 1, QByteArray(65, 'x')); // 65 data bytes: ignored
    feed(d, tooLong);
    // The top bits of the identifier word are flags. 0xC0000123 has bits 31 and 30 set and must
    // come out as id 0x123 with extended_id 1.
    feed(d, LB::canFrame(3, 10, 0xC0000123u, QByteArray("\x01\x02", 2)));
    // 0x20000456 has only bit 29 set: id 0x456 with flag_bit29 1 and extended_id 0.
    feed(d, LB::canFrame(0, 20, 0x20000456u, QByteArray(1, '\x09')));
    feed(d, LB::canFrame(3, 30, 0x7FF, QByteArray(3, '\x03')));
    feed(d, LB::canFrame(11, 40, 0x1, QByteArray(64, '\x64')));
    d.hand_over();
    // Channel 3 was fed before channel 0, yet 0 is emitted first. The two ignored frames leave no
    // trace, not even an empty list.
    ASSERT_EQ(r.canChannels, (QList<int>{0, 3, 11}));
    ASSERT_EQ(r.can[0].size(), 1);
    EXPECT_EQ(r.can[0][0].id, 0x456u);
    EXPECT_EQ(r.can[0][0].flag_bit29, 1);
    EXPECT_EQ(r.can[0][0].extended_id, 0);
    ASSERT_EQ(r.can[1].size(), 2);
    EXPECT_EQ(r.can[1][0].timestamp, 10u);
    EXPECT_EQ(r.can[1][0].id, 0x123u);
    EXPECT_EQ(r.can[1][0].extended_id, 1);
    EXPECT_EQ(r.can[1][0].length, 2);
    EXPECT_EQ(r.can[1][1].timestamp, 30u);
    EXPECT_EQ(r.can[2][0].length, 64);
    EXPECT_EQ(r.can[2][0].data[63], 0x64);

    // A second batch reuses the objects: the bytes beyond a shorter frame are zero again.
    feed(d, LB::canFrame(11, 50, 0x1, QByteArray(2, '\x01')));
    d.hand_over();
    // Three lists came from the first hand-over and one from the second, because channels without
    // new messages are not emitted again.
    ASSERT_EQ(r.can.size(), 4);
    EXPECT_EQ(r.can[3][0].length, 2);
    // The same channel carried 64 bytes of 0x64 before, so old contents would show up here at
    // index 2 and at index 63.
    EXPECT_EQ(r.can[3][0].data[2], 0);
    EXPECT_EQ(r.can[3][0].data[63], 0);
}

// Checks the limits of the N5TAP port and sample count, then the conversion of the GPS coordinate
// words.
TEST(LiveDataDecoder, N5TapCountsAndGpsCoordinates)
{
    LiveDataDecoder d;
    Receiver r;
    r.attach(d);
    // The refused records have enough bytes for their count, 4 plus 2 per sample, so that the
    // count or the port is the reason for the refusal and not the length.
    feed(d, LB::frame(0x05, 1, 0, 0, QByteArray(8, '\0')));       // count 0
    feed(d, LB::frame(0x05, 1, 0, 16, QByteArray(4 + 32, '\0'))); // count 16
    feed(d, LB::frame(0x05, 10, 0, 1, QByteArray(6, '\0')));      // port 10
    feed(d, LB::n5tapSamplesFrame(9, 5, kSamples, 15));
    struct Coord {
        uint32_t word;
        double degrees;
    };
    // Bit 31 is the sign and the lower 31 bits are the degrees times ten million: 123456789 gives
    // 12.3456789, and 10 gives 0.000001. It is not two's complement, so 0x80000000 is minus zero.
    const Coord coords[] = {
        {123456789u, 12.3456789}, {0x80000000u | 123456789u, -12.3456789}, {10u, 0.000001}, {0x80000000u, -0.0}};
    for (const Coord& c : coords) {
        QByteArray f = LB::gpsFrame(1, true, false, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
        // Writes the word low byte first into both coordinates, which start at bytes 24 and 28 of
        // the frame.
        for (int i = 0; i < 4; ++i) {
            f[24 + i] = char((c.word >> (8 * i)) & 0xFF);
            f[28 + i] = char((c.word >> (8 * i)) & 0xFF);
        }
        feed(d, f);
    }
    d.hand_over();
    EXPECT_EQ(r.n5tap, 1);
    // One record with 15 samples becomes 15 messages in a single emission, numbered by channel
    // from 0 to 14.
    ASSERT_EQ(r.n5tapChannels.size(), 15);
    EXPECT_EQ(r.n5tapChannels.first(), 0);
    EXPECT_EQ(r.n5tapChannels.last(), 14);
    ASSERT_EQ(r.gpsCopies.size(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(r.gpsCopies[i].latitude, coords[i].degrees);
        EXPECT_DOUBLE_EQ(r.gpsCopies[i].longitude, coords[i].degrees);
    }
    // EXPECT_DOUBLE_EQ takes 0.0 and -0.0 as equal, so the sign needs a check of its own.
    EXPECT_TRUE(std::signbit(r.gpsCopies[3].latitude));
    EXPECT_EQ(r.gpsCopies[0].position_valid, 1);
    EXPECT_EQ(r.gpsCopies[0].antenna_detected, 0);
}

// Two system status records before a hand-over give one signal with the values of the second,
// whereas each accepted TED text gets its own signal.
TEST(LiveDataDecoder, StatusValuesKeepTheNewestAndTedTextsQueue)
{
    LiveDataDecoder d;
    Receiver r;
    r.attach(d);
    feed(d, LB::systemStatusFrame(1, 2, 3, 4));
    feed(d, LB::systemStatusFrame(1200, 1300, 0x1900, 7));
    feed(d, LB::tedTextFrame(2, 1, "no marker"));
    // The explicit length of 12 keeps the zero byte and the tail behind it in the array. The text
    // has to end at the zero byte, which leaves "first@@".
    feed(d, LB::tedTextFrame(2, 3, QByteArray("first@@\0tail", 12)));
    feed(d, LB::tedTextFrame(2, 4, "@@second"));
    // The text has its "@@" marker, so channel 16 alone is the reason to drop it, just as the
    // missing marker is for the first text.
    feed(d, LB::tedTextFrame(2, 16, "@@bad channel"));
    d.hand_over();
    EXPECT_EQ(r.sys, 1);
    EXPECT_EQ(d.system_infos.ignition_voltage, 1200);
    EXPECT_EQ(d.system_infos.battery_voltage, 1300);
    EXPECT_EQ(d.system_infos.status_bits, 0x1900u);
    EXPECT_EQ(d.system_infos.status_extra, 7u);
    // The hand-over clears the flag; that is why the second one further down stays silent.
    EXPECT_EQ(d.system_infos.new_data, 0);
    ASSERT_EQ(r.teds.size(), 2);
    EXPECT_EQ(r.teds[0], qMakePair(3, QString("first@@")));
    EXPECT_EQ(r.teds[1], qMakePair(4, QString("@@second")));

    d.hand_over(); // nothing new: nothing emitted
    EXPECT_EQ(r.sys, 1);
    EXPECT_EQ(r.ted, 2);
}

// Only port 0 is taken, and a record with L above 1850 is dropped. L is 8 plus the Ethernet data,
// so 1842 data bytes are the most that fit.
TEST(LiveDataDecoder, EthernetFramesPortAndLengthLimits)
{
    LiveDataDecoder d;
    Receiver r;
    r.attach(d);
    QByteArray port1 = LB::ethernetFrame("abc");
    // Byte 5 follows the record type and holds the port.
    port1[5] = 1;
    feed(d, port1);
    feed(d, LB::ethernetFrame(QByteArray(1850 - 8 + 1, 'x'))); // L = 1851
    feed(d, LB::ethernetFrame(QByteArray(1850 - 8, 'y')));     // L = 1850
    feed(d, LB::ethernetFrame(QByteArray()));
    d.hand_over();
    EXPECT_EQ(r.eth, 1);
    ASSERT_EQ(r.ethFrames.size(), 2);
    EXPECT_EQ(r.ethFrames[0].size(), 1842);
    // An Ethernet record without data is still delivered, as an empty frame.
    EXPECT_TRUE(r.ethFrames[1].isEmpty());
}

// Messages lie one behind the other in a record. The ones before a damaged message are delivered,
// and everything from it on is lost, because its end cannot be relied on to find the next one.
TEST(LiveDataDecoder, TunneledMessagesStopAtTheFirstBadOne)
{
    const QByteArray can = LB::tunneledMessage(256, 2, 0, 0x7DF, QByteArray("\x02\x01\x0D", 3));
    // Without data a LIN message is just 12 bytes long. The parser goes on only while more than 12
    // bytes remain, so it is read in front of a CAN message but not at the end of the record.
    const QByteArray lin = LB::tunneledMessage(1, 4, 1, 0x3C, QByteArray());
    QByteArray bad = LB::tunneledMessage(2, 7, 0, 1, QByteArray(4, 'z'));
    struct Case {
        const char* name;
        QByteArray frame;
        int messages;
    };
    const Case cases[] = {
        {"L 36 carries nothing", LB::frame(0x0C, 0, 2, 0, QByteArray(32, '\0')), 0},
        {"two good", LB::tunneledFrame(can + can), 2},
        {"unknown kind ends the parsing", LB::tunneledFrame(can + bad + can), 1},
        {"cut message", LB::tunneledFrame(can + can.left(can.size() - 1)), 1},
        {"trailing LIN of 12 bytes is below the loop's limit", LB::tunneledFrame(can + lin), 1},
        {"LIN then CAN", LB::tunneledFrame(lin + can), 2},
    };
    for (const Case& c : cases) {
        LiveDataDecoder d;
        Receiver r;
        r.attach(d);
        feed(d, c.frame);
        d.hand_over();
        EXPECT_EQ(r.tunMsgs.size(), c.messages) << c.name;
    }
    LiveDataDecoder d;
    Receiver r;
    r.attach(d);
    feed(d, LB::tunneledFrame(can + lin + can));
    d.hand_over();
    ASSERT_EQ(r.tunMsgs.size(), 3);
    // The delivered buffer is the message as it stood in the record, header included.
    EXPECT_EQ(r.tunMsgs[0], can);
    EXPECT_EQ(r.tunMsgs[1], lin);
}

// Collects what reaches the program's message handler while it lives, and whatever is written to the standard
// error stream directly, past it.
class MessageCapture {
public:
    MessageCapture()
    {
        // The handler is replaced first; then stderr is flushed so that text still buffered goes
        // to its old target and does not count as captured.
        previous = qInstallMessageHandler(&MessageCapture::handle);
        std::fflush(stderr);
        saved = ::dup(2);
        captured = std::tmpfile();
        ::dup2(::fileno(captured), 2);
    }
    ~MessageCapture()
    {
        // Does nothing if bypassed has already restored the stream. The descriptor must be back
        // before the temporary file is closed.
        restore();
        qInstallMessageHandler(previous);
        std::fclose(captured);
    }
    // What bypassed the handler; ends the capture of the standard error stream.
    QByteArray bypassed()
    {
        restore();
        // Descriptor 2 was a duplicate of this file's and shared its position, which now stands
        // behind the last byte written.
        std::rewind(captured);
        QByteArray bytes;
        char buf[512];
        size_t n = 0;
        while ((n = std::fread(buf, 1, sizeof buf, captured)) > 0)
            bytes.append(buf, int(n));
        return bytes;
    }
    // The list is static because a Qt message handler is a plain function without an object. It
    // outlives each capture, so a test clears it before it starts one.
    static QList<QPair<QtMsgType, QString>>& messages()
    {
        static QList<QPair<QtMsgType, QString>> m;
        return m;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext&, const QString& text)
    {
        messages() << qMakePair(type, text);
    }
    void restore()
    {
        if (saved < 0)
            return;
        // Text still buffered belongs to the capture and has to reach the temporary file before
        // descriptor 2 is switched back.
        std::fflush(stderr);
        ::dup2(saved, 2);
        ::close(saved);
        saved = -1;
    }
    QtMessageHandler previous = nullptr;
    // The duplicate of the real standard error stream, or -1 once it has been restored.
    int saved = -1;
    std::FILE* captured = nullptr;
};

// A damaged tunnelling record is said as warnings through the program's message handler (where the console
// policy caps repeats), never written past it to the standard error stream.
TEST(LiveDataDecoder, ADamagedTunnelingRecordIsToldThroughTheMessageHandler)
{
    const QByteArray can = LB::tunneledMessage(256, 2, 0, 0x7DF, QByteArray("\x02\x01\x0D", 3));
    const QByteArray bad = LB::tunneledMessage(2, 7, 0, 1, QByteArray(4, 'z'));
    MessageCapture::messages().clear();
    MessageCapture capture;
    LiveDataDecoder d;
    Receiver r;
    r.attach(d);
    feed(d, LB::tunneledFrame(can + bad + can));
    d.hand_over();
    // This comes before the other checks, since it also gives the standard error stream back.
    EXPECT_EQ(capture.bypassed(), QByteArray());
    EXPECT_EQ(r.tunMsgs.size(), 1);
    QStringList warnings;
    for (const auto& m : MessageCapture::messages())
        if (m.first == QtWarningMsg)
            warnings << m.second;
    // The one bad message causes three warnings, and one of them names its kind, 7.
    EXPECT_EQ(warnings.size(), 3) << warnings.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(warnings.join(QLatin1Char('|')).contains(QStringLiteral("unknown type: 7")))
        << warnings.join(QLatin1Char('|')).toStdString();
}

// Of the eight record bytes, the last four are the data word, and the tail count says how many of
// them are valid. 0 stands for a full word, 1 and 3 give that many bytes, and 4 still raises the
// signal but with no bytes. Interface type 2 is not delivered.
TEST(LiveDataDecoder, TransparentDataLengthsByTailCount)
{
    struct Case {
        uint8_t tail;
        uint8_t ifType;
        int bytes; // -1: nothing delivered
    };
    const Case cases[] = {{0, 1, 4}, {1, 1, 1}, {3, 1, 3}, {4, 1, 0}, {0, 2, -1}};
    for (const Case& c : cases) {
        LiveDataDecoder d;
        Receiver r;
        r.attach(d);
        feed(d, LB::frame(0x0E, 3, c.tail, c.ifType, QByteArray(8, 'd'))); // L = 12
        if (c.bytes < 0) {
            EXPECT_EQ(r.transparent, 0);
        } else {
            ASSERT_EQ(r.transparent, 1);
            EXPECT_EQ(r.transparentData[0].size(), c.bytes);
        }
    }
}

// Kind 2 goes out as HSFZ and kind 3 as mirroring, straight from decode_frame; kind 4 raises
// nothing.
TEST(LiveDataDecoder, StatusInfoBlocksCarryTheWholeFrame)
{
    LiveDataDecoder d;
    Receiver r;
    r.attach(d);
    const QByteArray hsfz = LB::ethStatusFrame(2, QByteArray("\x00\x01\x02", 3));
    const QByteArray mirror = LB::ethStatusFrame(3, QByteArray(10, '\x07'));
    feed(d, hsfz);
    feed(d, mirror);
    feed(d, LB::ethStatusFrame(4, QByteArray(3, '\0')));
    EXPECT_EQ(r.hsfz, 1);
    EXPECT_EQ(r.mirror, 1);
    ASSERT_EQ(r.blocks.size(), 2);
    // The block is the complete frame from its start bytes on, followed by four zero bytes that
    // are included in the reported size.
    EXPECT_EQ(r.blocks[0], hsfz + QByteArray(4, '\0'));
    EXPECT_EQ(r.blocks[1], mirror + QByteArray(4, '\0'));
}

TEST(LiveDataDecoder, IgnoredAndUnknownTypesDeliverNothing)
{
    for (int type : {0x03, 0x04, 0x0B, 0xF0, 0xF8, 0x77}) {
        LiveDataDecoder d;
        Receiver r;
        r.attach(d);
        feed(d, LB::frame(uint8_t(type), 0, 0, 0, QByteArray(40, '\x01')));
        d.hand_over();
        EXPECT_EQ(r.total(), 0) << type;
    }
}

// A slot may call decode_frame and hand_over on the decoder that is just emitting. The objects of
// the running batch must not be reused for the new record.
TEST(LiveDataDecoder, ReceiverThatDecodesAgainDuringTheHandOverGetsSeparateBatches)
{
    LiveDataDecoder d;
    QList<QList<uint32_t>> batches;
    bool nested = false;
    QObject::connect(&d, &LiveDataDecoder::signal_can_msg_list, [&](int, QList<CAN_Msg_Class*> l) {
        QList<uint32_t> ts;
        for (auto* m : l)
            ts.append(m->timestamp);
        batches.append(ts);
        if (!nested) {
            // Set before the nested calls, because they may emit into this same slot, which would
            // otherwise feed again without end.
            nested = true;
            feed(d, LB::canFrame(0, 99, 1, QByteArray(2, 'n')));
            d.hand_over();
            // The outer batch's objects must still be intact.
            EXPECT_EQ(l[0]->timestamp, 1u);
        }
    });
    feed(d, LB::canFrame(0, 1, 1, QByteArray(2, 'a')));
    feed(d, LB::canFrame(0, 2, 1, QByteArray(2, 'b')));
    d.hand_over();
    d.hand_over();
    // Record 99 may come from the nested hand-over or from the last one; either way it has to form
    // a batch of its own.
    ASSERT_EQ(batches.size(), 2);
    EXPECT_EQ(batches[0], (QList<uint32_t>{1, 2}));
    EXPECT_EQ(batches[1], (QList<uint32_t>{99}));
}

TEST(LiveDataDecoder, ReceiverOwnedObjectsWithoutReceiverAreNotLeaked)
{
    // No receiver at all: the decoder frees what nobody took (the sanitizer's leak check watches this).
    LiveDataDecoder d;
    feed(d, LB::ethernetFrame("abc"));
    feed(d, LB::tunneledFrame(LB::tunneledMessage(1, 0, 0, 1, "x")));
    feed(d, LB::ethStatusFrame(2, QByteArray(3, '\0')));
    d.hand_over();

    // The arrays are allocated here and not deleted by the test: decode_frames takes them over,
    // including the one that is no frame, and leaves the list empty.
    QList<QByteArray*> frames{new QByteArray(LB::ethernetFrame("q")), new QByteArray("junk")};
    d.decode_frames(frames);
    EXPECT_TRUE(frames.isEmpty());
    d.hand_over();
}

} // namespace

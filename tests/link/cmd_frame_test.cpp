/*
 * Checks how command-channel frames are built and taken apart again. A frame is the byte 0xAA, a
 * four-byte little-endian length and a body; the body holds inner frames made of a type byte, a
 * two-byte sequence number, a four-byte length and the payload. The tests build byte streams,
 * collect() pushes them through a Receiver, and completed bodies go to for_each_inner_frame, whose
 * results are compared as a list of Inner.
 */
#include "cmd_frame.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Inner {
    int type;
    int seq;
    QByteArray payload;
    bool operator==(const Inner& o) const { return type == o.type && seq == o.seq && payload == o.payload; }
};

// Feeds the stream in pieces of `piece` bytes and collects every inner frame.
std::vector<Inner> collect(const QByteArray& stream, int piece, bool* ok = nullptr)
{
    // One receiver serves the whole stream, so a frame cut between two pieces must be completed
    // from what it kept. Feeding goes on after a false result, which shows that nothing is
    // delivered later either.
    cmd_frame::Receiver rx;
    std::vector<Inner> out;
    bool all_ok = true;
    for (int pos = 0; pos < stream.size(); pos += piece) {
        const int n = qMin(piece, stream.size() - pos);
        all_ok &= rx.feed(stream.constData() + pos, n, [&](const QByteArray& body) {
            cmd_frame::for_each_inner_frame(body, [&](uint8_t t, uint16_t s, const char* p, uint32_t len) {
                out.push_back({t, s, QByteArray(p, int(len))});
            });
        });
    }
    if (ok)
        *ok = all_ok;
    return out;
}

TEST(CmdFrame, GoldenBytesOfATextCommand)
{
    const QByteArray frame = cmd_frame::build_frame(1, 121, QByteArrayLiteral("abc"));
    // Length 0x0a = 10: one type byte, two for the sequence number (121 = 0x79), four for the
    // payload length 3, and the three bytes of abc.
    EXPECT_EQ(frame.toHex(' '), QByteArray("aa 0a 00 00 00 01 79 00 03 00 00 00 61 62 63"));
}

TEST(CmdFrame, GoldenBytesOfAnEmptyTypedRecord)
{
    EXPECT_EQ(cmd_frame::build_frame(2, 0x1234, QByteArray()).toHex(' '),
              QByteArray("aa 07 00 00 00 02 34 12 00 00 00 00"));
}

TEST(CmdFrame, SplitDownToSingleBytesGivesTheSameFrames)
{
    QByteArray body;
    cmd_frame::append_inner_frame(body, 100, 7, QByteArray());
    cmd_frame::append_inner_frame(body, 20, 7, QByteArrayLiteral("can"));
    cmd_frame::append_inner_frame(body, 4, 0, QByteArrayLiteral("gps"));
    const QByteArray stream = cmd_frame::wrap_frame(body) + cmd_frame::build_frame(1, 9, "OK");
    const std::vector<Inner> expected = {{100, 7, ""}, {20, 7, "can"}, {4, 0, "gps"}, {1, 9, "OK"}};
    for (int piece : {1, 2, 3, 5, 11, 1000})
        EXPECT_EQ(collect(stream, piece), expected) << "piece " << piece;
}

TEST(CmdFrame, StrayBytesBeforeAFrameAreDropped)
{
    // The explicit size 2 is needed because the literal starts with a zero byte, at which a plain
    // C string would end.
    const QByteArray stream = QByteArray("\x00\x13", 2) + cmd_frame::build_frame(1, 5, "OK");
    const std::vector<Inner> expected = {{1, 5, "OK"}};
    EXPECT_EQ(collect(stream, 1000), expected);
}

TEST(CmdFrame, ShortFrameBodiesYieldNothing)
{
    // An inner header takes 1 + 2 + 4 = 7 bytes, so lengths 1 to 6 cannot hold one. Such a frame
    // is still consumed whole, and the valid one behind it is found.
    for (int len = 1; len <= 6; ++len) {
        QByteArray stream("\xAA", 1);
        stream.append(char(len)).append(3, '\0').append(len, '\x01');
        stream += cmd_frame::build_frame(1, 3, "x");
        const std::vector<Inner> expected = {{1, 3, "x"}};
        EXPECT_EQ(collect(stream, 1000), expected) << "L " << len;
    }
}

TEST(CmdFrame, InnerFrameLongerThanItsFrameEndsTheWalk)
{
    QByteArray body;
    cmd_frame::append_inner_frame(body, 4, 1, QByteArrayLiteral("ok"));
    // An inner frame that claims 50 bytes of which only 5 are there.
    body.append(QByteArray::fromHex("05010032000000")).append("short");
    const std::vector<Inner> got = collect(cmd_frame::wrap_frame(body), 1000);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], (Inner{4, 1, "ok"}));
}

TEST(CmdFrame, BadLengthsPoisonTheReceiverWithoutAllocating)
{
    for (uint32_t len : {0u, 100000001u, 0xFFFFFFFFu}) {
        QByteArray stream("\xAA", 1);
        for (int i = 0; i < 4; ++i)
            stream.append(char((len >> (8 * i)) & 0xFF));
        // This valid frame must not come out either: after a bad length the receiver does not look
        // for the next 0xAA.
        stream += cmd_frame::build_frame(1, 3, "after");
        bool ok = true;
        EXPECT_TRUE(collect(stream, 1000, &ok).empty()) << len;
        EXPECT_FALSE(ok) << len;
    }
}

TEST(CmdFrame, LargestLengthIsAccepted)
{
    cmd_frame::Receiver rx;
    const QByteArray head("\xAA\x00\xE1\xF5\x05", 5); // 100,000,000
    EXPECT_TRUE(rx.feed(head.constData(), head.size(), [](const QByteArray&) {}));
    EXPECT_EQ(rx.get_state(), cmd_frame::Receiver::BODY);
}

TEST(CmdFrame, RecordTypes)
{
    for (int t = 0; t < 256; ++t) {
        const bool expected = (t >= 2 && t <= 6) || (t >= 20 && t <= 31) || t == 40 || t == 41 || (t >= 50 && t <= 59)
                              || (t >= 70 && t <= 89);
        EXPECT_EQ(cmd_frame::is_record_type(t), expected) << t;
    }
}

} // namespace

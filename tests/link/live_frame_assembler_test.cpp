/*
 * Feeds byte streams to a LiveFrameAssembler and compares the frames it cuts out of them. A frame
 * is 0xAA 0x55, a two-byte length L with the low byte first, and L record bytes. The assembler
 * keeps its position between calls of feed, so a stream may arrive in pieces of any size, and
 * reset discards a frame that has only begun. Completed frames are heap objects which Collected
 * owns and deletes.
 */
#include "live_frame_assembler.h"
#include "live_record_builder.h"

#include <gtest/gtest.h>

namespace {

// Takes ints so that zero bytes and values above 0x7F can be listed without casts.
QByteArray bytes(std::initializer_list<int> b)
{
    QByteArray a;
    for (int v : b)
        a.append(char(v));
    return a;
}

struct Collected {
    QList<QByteArray*> frames;
    ~Collected() { qDeleteAll(frames); }
    // Returns copies, so that the checks compare contents and not pointers.
    QList<QByteArray> values() const
    {
        QList<QByteArray> v;
        for (auto* f : frames)
            v.append(*f);
        return v;
    }
};

TEST(LiveFrameAssembler, StreamCases)
{
    const QByteArray f8 = LiveRecordBuilder::frame(0x04, 1, 2, 3, QByteArray()); // L = 4, 8 bytes
    // The record data itself looks like a header with L = 4. The assembler has to go by the length
    // of the outer frame and must not search for a start inside it.
    const QByteArray fAA = LiveRecordBuilder::frame(0x01, 0, 0, 0, bytes({0xAA, 0x55, 0x04, 0x00, 0xAA}));
    struct Case {
        const char* name;
        QByteArray stream;
        QList<QByteArray> expected;
    };
    const std::vector<Case> cases = {
        {"header only frame", f8, {f8}},
        {"length below 4", bytes({0xAA, 0x55, 0x03, 0x00}) + f8, {f8}},
        {"two frames in one read", f8 + fAA, {f8, fAA}},
        {"stray 0xAA before start is lost with the next byte", bytes({0xAA}) + f8, {}},
        {"stray byte before start", bytes({0x00}) + f8, {f8}},
        {"stray bytes and a lone 0xAA 0x00", bytes({1, 2, 0xAA, 0x00, 3}) + f8, {f8}},
        {"0xAA inside record data", fAA, {fAA}},
        {"trailing partial frame", f8 + f8.left(5), {f8}},
    };
    for (const Case& c : cases) {
        LiveFrameAssembler a;
        Collected out;
        a.feed(c.stream.constData(), c.stream.size(), true, out.frames);
        EXPECT_EQ(out.values(), c.expected) << c.name;
    }
}

// A header whose length no record has is refused, and the receiver finds the next header, also one that
// begins inside the refused length bytes. Every byte that ends up in no frame is counted.
TEST(LiveFrameAssembler, LengthsNoRecordHasAreRefused)
{
    const QByteArray f8 = LiveRecordBuilder::frame(0x04, 1, 2, 3, QByteArray());
    const QByteArray largest = LiveRecordBuilder::frame(0x0C, 0, 1, 0, QByteArray(1846, 'e')); // L = 1850
    ASSERT_EQ(largest.size(), 4 + 1850);
    struct Case {
        const char* name;
        QByteArray stream;
        QList<QByteArray> expected;
        qint64 skipped;
    };
    const std::vector<Case> cases = {
        {"stray header with the largest length", bytes({0xAA, 0x55, 0xFF, 0xFF}) + f8 + f8, {f8, f8}, 4},
        {"one above the largest record", bytes({0xAA, 0x55, 0x3B, 0x07}) + f8, {f8}, 4},
        {"the largest record", largest + f8, {largest, f8}, 0},
        {"header inside the refused length", bytes({0xAA, 0x55}) + f8, {f8}, 2},
        {"length below 4", bytes({0xAA, 0x55, 0x03, 0x00}) + f8, {f8}, 4},
        {"stray bytes and a lone 0xAA 0x00", bytes({1, 2, 0xAA, 0x00, 3}) + f8, {f8}, 5},
        {"trailing junk", f8 + bytes({9, 9, 9}), {f8}, 3},
    };
    for (const Case& c : cases) {
        // The result must not depend on where a read ends; the last size passes the whole stream
        // at once.
        for (const int piece : {1, 3, 1 << 20}) {
            LiveFrameAssembler a;
            Collected out;
            for (int pos = 0; pos < c.stream.size(); pos += piece)
                a.feed(c.stream.constData() + pos, qMin(piece, c.stream.size() - pos), true, out.frames);
            EXPECT_EQ(out.values(), c.expected) << c.name << ", pieces of " << piece;
            EXPECT_EQ(a.bytes_skipped(), c.skipped) << c.name << ", pieces of " << piece;
        }
    }
}

TEST(LiveFrameAssembler, FrameSplitAcrossReadsIsReassembled)
{
    const QByteArray f = LiveRecordBuilder::canFrame(3, 1, 0x123, QByteArray(64, 'x'));
    LiveFrameAssembler a;
    Collected out;
    for (char b : f)
        a.feed(&b, 1, true, out.frames);
    ASSERT_EQ(out.frames.size(), 1);
    EXPECT_EQ(*out.frames[0], f);
}

TEST(LiveFrameAssembler, DisabledDropsCompleteFramesAndResetForgetsPartialOne)
{
    const QByteArray f = LiveRecordBuilder::frame(0xFF, 0, 0, 0, QByteArray(16, '\1'));
    LiveFrameAssembler a;
    Collected out;
    a.feed(f.constData(), f.size(), false, out.frames);
    EXPECT_TRUE(out.frames.isEmpty());
    // The assembler followed the disabled frame to its end and waits for a new start.
    EXPECT_EQ(a.state(), 0);

    // A connection broke in the middle of a frame: the next connection starts from scratch.
    a.feed(f.constData(), 10, true, out.frames);
    // Of the 24 bytes, 10 have arrived: the header and 6 of the 20 record bytes. Without the
    // reset, the first 14 bytes of the next connection would be taken as the rest of this frame.
    EXPECT_EQ(a.state(), 4);
    a.reset();
    a.feed(f.constData(), f.size(), true, out.frames);
    ASSERT_EQ(out.frames.size(), 1);
    EXPECT_EQ(*out.frames[0], f);
}

} // namespace

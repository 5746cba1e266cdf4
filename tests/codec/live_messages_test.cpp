/*
 * Tests the objects that hold received CAN messages, Ethernet frames and tunnelled CAN or LIN
 * messages. Each is filled from raw bytes and then read back through its accessors, with attention
 * to empty data and to bytes left over from earlier content. For tunnelled messages, tunMsg builds
 * the raw bytes and TunnelingMsgCreator must either return an object and the size used, or no
 * object and 0.
 */
#include "can_msg_class.h"
#include "eth_frame_class.h"
#include "tunnelingmsg.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

struct IdWordCase {
    uint32_t word;
    uint32_t id;
    uint8_t extended;
    uint8_t bit29;
};

class CanIdWord : public ::testing::TestWithParam<IdWordCase> {};

TEST_P(CanIdWord, SplitsIdentifierAndFlags)
{
    const IdWordCase c = GetParam();
    CAN_Msg_Class m;
    m.set_from_record(7, c.word, nullptr, 0);
    EXPECT_EQ(m.id, c.id);
    EXPECT_EQ(m.extended_id, c.extended);
    EXPECT_EQ(m.flag_bit29, c.bit29);
}

// The identifier is the low 29 bits. extended_id follows bit 30 and not bit 31: 0xC0000123 has
// both set and gives 1, 0x80000456 has just bit 31 and gives 0. Bit 29 is reported on its own.
INSTANTIATE_TEST_SUITE_P(Words, CanIdWord,
                         ::testing::Values(IdWordCase{0xC0000123u, 0x123, 1, 0}, IdWordCase{0x20000456u, 0x456, 0, 1},
                                           IdWordCase{0x80000456u, 0x456, 0, 0},
                                           IdWordCase{0x1FFFFFFFu, 0x1FFFFFFF, 0, 0}));

TEST(CanMsgClass, DataBeyondLengthIsZeroAndSizeIsCapacity)
{
    CAN_Msg_Class m;
    // Filled with 0xEE first, so that a byte past the length that is not cleared shows up in the
    // loop below.
    std::memset(m.data, 0xEE, sizeof m.data);
    const uint8_t bytes[3] = {0x11, 0x22, 0x33};
    m.set_from_record(0x01020304u, 0x7FF, bytes, 3);
    EXPECT_EQ(m.length, 3);
    EXPECT_EQ(m.timestamp, 0x01020304u);
    // The size is the capacity of the data array, not the 3 bytes in use; length tells those.
    EXPECT_EQ(m.get_size(), 64);
    EXPECT_EQ(m.get_first_byte(), 0x11);
    EXPECT_EQ(m.get_data()[2], 0x33);
    for (int i = 3; i < 64; ++i)
        ASSERT_EQ(m.data[i], 0) << i;

    CAN_Msg_Class empty;
    empty.set_from_record(0, 0, nullptr, 0);
    EXPECT_EQ(empty.get_first_byte(), 0);
    EXPECT_EQ(empty.get_size(), 64);

    CAN_Msg_Class copy(m); // the received-message row copies field by field
    EXPECT_EQ(copy.data[1], 0x22);
    EXPECT_EQ(copy.id, 0x7FFu);
}

TEST(EthFrameClass, CopiesBytesAndEmptyFrameReadsZero)
{
    const uint8_t bytes[4] = {0xAB, 1, 2, 3};
    ETH_Frame_Class f(bytes, 4);
    EXPECT_EQ(f.get_size(), 4);
    EXPECT_EQ(f.get_first_byte(), 0xAB);
    // The frame holds its own copy, so the caller's buffer may go away.
    EXPECT_NE(f.get_data(), bytes);
    EXPECT_EQ(f.get_data()[3], 3);

    ETH_Frame_Class empty(bytes, 0);
    EXPECT_EQ(empty.get_size(), 0);
    // An empty frame has no data pointer, so get_data must be checked before use, while
    // get_first_byte still answers 0.
    EXPECT_EQ(empty.get_data(), nullptr);
    EXPECT_EQ(empty.get_first_byte(), 0);
}

std::vector<uint8_t> tunMsg(int8_t kind, uint8_t dataLen, bool lin)
{
    // The data starts at byte 12 for LIN and 15 for CAN, right after the length byte. Each data
    // byte holds its own index, so a shifted copy is noticed.
    std::vector<uint8_t> m(lin ? 12u + dataLen : 15u + dataLen, 0);
    m[7] = 1; // time stamp 1
    m[8] = static_cast<uint8_t>(kind);
    if (lin)
        m[11] = dataLen;
    else
        m[14] = dataLen;
    for (size_t i = lin ? 12 : 15; i < m.size(); ++i)
        m[i] = static_cast<uint8_t>(i);
    return m;
}

TEST(TunnelingMsgCreator, TakesCanAndLinMessagesOfExactSize)
{
    for (int kind = 0; kind <= 6; ++kind) {
        // Kinds 0 to 3 are CAN, 4 to 6 LIN; each is tried with its largest data length.
        const bool lin = kind >= 4;
        const uint8_t d = lin ? 8 : 64;
        auto bytes = tunMsg(static_cast<int8_t>(kind), d, lin);
        std::unique_ptr<TunnelingMsg> msg;
        uint32_t consumed = 0;
        ASSERT_EQ(TunnelingMsgCreator::newTunnelingMessage(bytes.data(), uint32_t(bytes.size()), msg, consumed),
                  TunnelingMsgCreator::Ok)
            << kind;
        ASSERT_TRUE(msg);
        EXPECT_EQ(consumed, bytes.size());
        EXPECT_EQ(msg->buffer_size(), bytes.size());
        EXPECT_EQ(msg->get_data(), msg->buffer() + (lin ? 12 : 15));
        EXPECT_EQ(lin, dynamic_cast<TunnelingMsgLIN*>(msg.get()) != nullptr);
        EXPECT_EQ(std::memcmp(msg->buffer(), bytes.data(), bytes.size()), 0);
    }
}

TEST(TunnelingMsgCreator, RejectsTooLongOrCutMessagesAndUnknownKinds)
{
    struct Case {
        std::vector<uint8_t> bytes;
        uint32_t remaining;
        TunnelingMsgCreator::Result expected;
    };
    auto can65 = tunMsg(0, 64, false);
    // The length byte now claims 65, one above the CAN limit of 64.
    can65[14] = 65;
    auto lin9 = tunMsg(5, 8, true);
    lin9[11] = 9;
    auto can3 = tunMsg(3, 3, false);
    const std::vector<Case> cases = {
        {can65, uint32_t(can65.size()), TunnelingMsgCreator::BadLength},
        {lin9, uint32_t(lin9.size()), TunnelingMsgCreator::BadLength},
        {can3, uint32_t(can3.size() - 1), TunnelingMsgCreator::BadLength}, // last data byte cut off
        {can3, 13, TunnelingMsgCreator::BadLength},                        // length byte itself missing
        {tunMsg(7, 0, true), 12, TunnelingMsgCreator::BadKind},
        {tunMsg(-1, 0, true), 12, TunnelingMsgCreator::BadKind},
    };
    for (const Case& c : cases) {
        // Hand over a heap copy of exactly `remaining` bytes so that any read past them trips the sanitizer.
        std::vector<uint8_t> exact(c.bytes.begin(), c.bytes.begin() + c.remaining);
        std::unique_ptr<TunnelingMsg> msg;
        // Preset to 99 to prove that a rejected message sets it to 0.
        uint32_t consumed = 99;
        EXPECT_EQ(TunnelingMsgCreator::newTunnelingMessage(exact.data(), c.remaining, msg, consumed), c.expected);
        EXPECT_FALSE(msg);
        EXPECT_EQ(consumed, 0u);
    }
}

} // namespace

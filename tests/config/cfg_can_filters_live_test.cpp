// Acceptance filters derived from DBC signals and DAQ lists, and live decoding of DBC signals.
#include "can_acceptance_filters.h"
#include "can_msg_class.h"
#include "streamingclass_cfg_can.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr quint8 kRecord = StreamingClass_DBC_Signal::kFlagRecord;
constexpr quint8 kLive = StreamingClass_DBC_Signal::kFlagLive;

// Bit layout and scaling keep the defaults of the class, so the decoding tests set the ones they
// rely on.
StreamingClass_DBC_Signal* sig(const char* name, quint32 msgId, quint8 ext, quint8 flags)
{
    auto* s = new StreamingClass_DBC_Signal;
    s->name = QString::fromLatin1(name);
    s->msgId = msgId;
    s->isExtended = ext;
    s->flags = flags;
    return s;
}

// The filter expected for exactly one message. id2 has every bit of the identifier's width set:
// 0x7FF for 11 bits, 0x1FFFFFFF for 29 bits.
StreamingClass_Cfg_CAN_Filter classic(quint8 ext, quint32 id)
{
    StreamingClass_Cfg_CAN_Filter f;
    f.is_29bit = ext;
    f.type = 2;
    f.id1 = id;
    f.id2 = ext ? 0x1FFFFFFF : 0x7FF;
    return f;
}

// Appends one DAQ list through set_daqs, which takes the whole list. The old pointers are copied
// out and the member is emptied first, so that the setter does not find in the member the same
// objects it is being handed.
void addDaq(StreamingClass_A2L_CFG& cfg, qint32 canId)
{
    auto* daq = new StreamingClass_A2L_DAQ;
    daq->can_id = canId;
    QList<StreamingClass_A2L_DAQ*> daqs = cfg.daqs;
    cfg.daqs.clear();
    daqs.append(daq);
    cfg.set_daqs(daqs);
}

// Builds a received frame whose length is the number of bytes given. The length matters to the
// decoding tests, because signals reaching past it must not be decoded.
std::unique_ptr<CAN_Msg_Class> frame(quint32 id, bool ext, std::initializer_list<uint8_t> bytes)
{
    auto f = std::make_unique<CAN_Msg_Class>();
    f->id = id;
    f->extended_id = ext ? 1 : 0;
    f->length = uint8_t(bytes.size());
    int i = 0;
    for (uint8_t b : bytes)
        f->data[i++] = b;
    return f;
}

} // namespace

TEST(CanFilters, OneFilterPerMessageOfTheDbcSignals)
{
    StreamingClass_Cfg_CAN c;
    c.dbc_signals = {sig("a", 0x100, 0, kRecord), sig("b", 0x100, 0, kLive), sig("c", 0x1F0, 1, kRecord),
                     sig("d", 0x100, 0, 3), sig("e", 0x1F0, 0, 0)};
    // Signals a, b and d share the 11-bit 0x100 and give one filter, c gives the 29-bit 0x1F0, and
    // e is left out because it has no flags.
    const auto selected = create_filters_for_dbc_signals(c.dbc_signals, true);
    EXPECT_EQ(selected, (QList<StreamingClass_Cfg_CAN_Filter>{classic(0, 0x100), classic(1, 0x1F0)}));
    // Without selected_only the unflagged signal counts too; the same number as 11-bit is a second filter.
    const auto all = create_filters_for_dbc_signals(c.dbc_signals, false);
    EXPECT_EQ(all, (QList<StreamingClass_Cfg_CAN_Filter>{classic(0, 0x100), classic(1, 0x1F0), classic(0, 0x1F0)}));
}

// Bit 31 of can_id marks a 29-bit identifier and is not part of the number, so 0x98FEF100 becomes
// the extended 0x18FEF100. Without it only the low 11 bits count: 0x7FFF becomes 0x7FF. The
// repeated 0x100 stays in the result twice, as this step does not remove duplicates.
TEST(CanFilters, DaqFiltersOnlyForCanTransport)
{
    StreamingClass_A2L_CFG cfg;
    addDaq(cfg, 0x100);
    addDaq(cfg, qint32(0x80000000u | 0x18FEF100u));
    addDaq(cfg, 0x100);
    addDaq(cfg, 0x7FFF); // higher bits dropped
    cfg.transport = ACTIVE_A2L_IF_XCP_O_UDP;
    EXPECT_TRUE(create_filters_for_a2l_daqs(cfg).isEmpty());
    cfg.transport = ACTIVE_A2L_IF_CCP_XCP_O_CAN;
    EXPECT_EQ(create_filters_for_a2l_daqs(cfg),
              (QList<StreamingClass_Cfg_CAN_Filter>{classic(0, 0x100), classic(1, 0x18FEF100), classic(0, 0x100),
                                                    classic(0, 0x7FF)}));
}

// Duplicates go whether they stand in one list or across both: the second 1 and the 2 of the other
// list disappear. The rejecting filter for 0x100 and the accepting one differ in a field, so both
// stay, in their order.
TEST(CanFilters, MergeKeepsFirstAppearance)
{
    StreamingClass_Cfg_CAN_Filter reject = classic(0, 0x100);
    reject.reject = 1;
    const QList<StreamingClass_Cfg_CAN_Filter> a{classic(0, 1), classic(0, 2), classic(0, 1)};
    const QList<StreamingClass_Cfg_CAN_Filter> b{classic(0, 3), classic(0, 2), reject, classic(0, 0x100)};
    EXPECT_EQ(merge_filter_lists(a, b), (QList<StreamingClass_Cfg_CAN_Filter>{
                                            classic(0, 1), classic(0, 2), classic(0, 3), reject, classic(0, 0x100)}));
}

TEST(CanFilters, CombinedListPutsDaqFiltersFirstAndFallsBackToManualFilters)
{
    StreamingClass_Cfg_CAN c;
    StreamingClass_Cfg_CAN_Filter manual;
    manual.type = 0;
    manual.id1 = 0x10;
    manual.id2 = 0x20;
    c.filters = {manual, manual, classic(0, 0x300)};
    // With neither signals nor DAQ lists the manual filters are used, and the repeated one is
    // merged.
    EXPECT_EQ(c.get_combined_filter_list(true), (QList<StreamingClass_Cfg_CAN_Filter>{manual, classic(0, 0x300)}));

    c.dbc_signals = {sig("a", 0x100, 0, kRecord), sig("b", 0x200, 0, kLive)};
    c.a2l_module.get_a2l_cfg().transport = ACTIVE_A2L_IF_CCP_XCP_O_CAN;
    addDaq(c.a2l_module.get_a2l_cfg(), 0x100);
    addDaq(c.a2l_module.get_a2l_cfg(), 0x7F0);
    // Once there are derived filters, the manual ones no longer appear. The DAQ identifiers 0x100
    // and 0x7F0 come first; signal a asks for 0x100 again and adds nothing, so only 0x200 follows.
    EXPECT_EQ(c.get_combined_filter_list(true),
              (QList<StreamingClass_Cfg_CAN_Filter>{classic(0, 0x100), classic(0, 0x7F0), classic(0, 0x200)}));
}

TEST(CanFilters, LimitTakesOutTheLastMessagesUntil128Fit)
{
    StreamingClass_Cfg_CAN c;
    for (quint32 id = 0; id < 128; ++id)
        c.dbc_signals.append(sig("s", 0x100 + id, 0, kRecord));
    // two more messages, each with two signals, the last ones in the list
    c.dbc_signals.append(sig("x1", 0x400, 0, kRecord));
    c.dbc_signals.append(sig("y1", 0x401, 1, kLive));
    c.dbc_signals.append(sig("x2", 0x400, 0, 3));
    c.dbc_signals.append(sig("y2", 0x401, 1, kRecord));
    // a signal of the first message placed late, without flags
    c.dbc_signals.append(sig("late", 0x100, 0, 0));
    // 128 messages from 0x100 on, plus 0x400 and the extended 0x401. The second signals of those
    // two and the late one repeat messages already counted.
    ASSERT_EQ(c.get_combined_filter_list(true).size(), 130);

    // Two messages have to go. Taking out 0x401 leaves 129 filters and taking out 0x400 leaves
    // 128. A message's filter disappears only when all its signals lose their flags, so x1 and y1
    // must be cleared along with x2 and y2.
    c.limit_dbc_filters();
    EXPECT_EQ(c.get_combined_filter_list(true).size(), 128);
    for (const StreamingClass_DBC_Signal* s : c.dbc_signals) {
        if (s->msgId == 0x400 || s->msgId == 0x401) {
            EXPECT_EQ(s->flags & 3, 0) << qPrintable(s->name);
        } else if (s->name == QLatin1String("s")) {
            // This includes the signal of 0x100: the unflagged one at the end of the list must not
            // make the first message count as the last.
            EXPECT_EQ(s->flags, kRecord);
        }
    }

    // Copies the flags of all signals, so that the second call can be compared signal by signal.
    const QList<quint8> before = [&] {
        QList<quint8> f;
        for (const StreamingClass_DBC_Signal* s : c.dbc_signals)
            f.append(s->flags);
        return f;
    }();
    c.limit_dbc_filters(); // 128: nothing changes
    for (int i = 0; i < c.dbc_signals.size(); ++i)
        EXPECT_EQ(c.dbc_signals.at(i)->flags, before.at(i));
}

TEST(CanFilters, LimitStopsAtTheFirstSignalWhenDaqFiltersAloneOverflow)
{
    StreamingClass_Cfg_CAN c;
    c.a2l_module.get_a2l_cfg().transport = ACTIVE_A2L_IF_CCP_XCP_O_CAN;
    QList<StreamingClass_A2L_DAQ*> daqs;
    // 130 different identifiers, 0x100 to 0x181, already exceed the limit of 128 without any DBC
    // signal.
    for (int i = 0; i < 130; ++i) {
        daqs.append(new StreamingClass_A2L_DAQ);
        daqs.last()->can_id = 0x100 + i;
    }
    c.a2l_module.get_a2l_cfg().set_daqs(daqs);
    c.dbc_signals = {sig("a", 0x500, 0, kRecord), sig("b", 0x100, 0, kLive)};
    // Clearing signals cannot bring the count down here, so the call has to end once none is left.
    // Both signals lose their flags, even b, whose 0x100 shares a filter with a DAQ list, and the
    // 130 DAQ filters remain.
    c.limit_dbc_filters();
    EXPECT_EQ(c.dbc_signals.at(0)->flags, 0);
    EXPECT_EQ(c.dbc_signals.at(1)->flags, 0);
    EXPECT_EQ(c.get_combined_filter_list(true).size(), 130);
}

TEST(CanLiveValues, MultiplexedSignalsFollowTheirSwitch)
{
    StreamingClass_Cfg_CAN c;
    auto* mux = sig("MUX", 0x200, 0, kLive);
    mux->muxType = DBC_MUX_SWITCH;
    mux->startBit = 0;
    mux->bitLength = 8;
    auto* plain = sig("Plain", 0x200, 0, kLive);
    plain->startBit = 8;
    plain->bitLength = 8;
    plain->factor = 2.0;
    plain->offset = 1.0;
    auto* at2 = sig("At2", 0x200, 0, kLive);
    at2->muxType = DBC_MUX_MULTIPLEXED;
    at2->muxValue = 2;
    at2->startBit = 16;
    at2->bitLength = 8;
    at2->factor = 1.0;
    auto* at3 = sig("At3", 0x200, 0, kLive);
    at3->muxType = DBC_MUX_MULTIPLEXED;
    at3->muxValue = 3;
    at3->startBit = 16;
    at3->bitLength = 8;
    at3->factor = 1.0;
    auto* recordOnly = sig("RecordOnly", 0x200, 0, kRecord);
    recordOnly->bitLength = 8;
    recordOnly->factor = 1.0;
    c.dbc_signals = {plain, mux, at2, at3, recordOnly};

    // Byte 0 sets the switch to 3, which selects At3 and leaves At2 out. Plain is 10 * 2 + 1 = 21,
    // and At3 reads 77 from byte 2.
    auto f = frame(0x200, false, {3, 10, 77});
    // The same number as a 29-bit identifier is another message; if it matched, the signals would
    // be returned twice.
    auto other = frame(0x200, true, {3, 10, 77});
    const QList<StreamingClass_DBC_Signal*> got = c.extract_dbc_live_values({f.get(), other.get()});
    // The switch is decoded to choose among the others but is not returned, although it is flagged
    // Live here.
    EXPECT_EQ(got, (QList<StreamingClass_DBC_Signal*>{plain, at3}));
    EXPECT_EQ(plain->value, 21.0);
    EXPECT_EQ(at3->value, 77.0);
    EXPECT_EQ(at2->value, 0.0);
    EXPECT_EQ(recordOnly->value, 0.0);

    // The switch is never a row of the table, so nobody ticks it Live: it counts as Live for the multiplexed
    // signals that are, whatever its own flags.
    for (const quint8 flags : {kRecord, quint8(0)}) {
        SCOPED_TRACE(int(flags));
        mux->flags = flags;
        // Reset, so that the 77 of the previous call cannot satisfy the check below.
        at3->value = 0.0;
        EXPECT_EQ(c.extract_dbc_live_values({f.get()}), (QList<StreamingClass_DBC_Signal*>{plain, at3}));
        EXPECT_EQ(at3->value, 77.0);
    }
}

// The multiplexed message of the README's DBC example as the simulated logger sends it (every byte the count
// of frames sent before): ticked Live, ModeA shows a value whenever Mode is 0, ModeB whenever it is 1.
TEST(CanLiveValues, ALiveMultiplexedSignalIsDecodedFromItsFrame)
{
    StreamingClass_Cfg_CAN c;
    // Mode M 0|4@1+, ModeA m0 8|16@1+ (0.5,0), ModeB m1 8|8@1- (0.001,0)
    auto part = [](const char* name, quint8 flags, quint8 role, qint32 value, qint16 start, qint16 length,
                   double factor) {
        auto* s = sig(name, 0x0CF004FE, 1, flags);
        s->muxType = role;
        s->muxValue = value;
        s->startBit = start;
        s->bitLength = length;
        s->factor = factor;
        return s;
    };
    auto* mode = part("Mode", kRecord, DBC_MUX_SWITCH, 0, 0, 4, 1.0);
    auto* modeA = part("ModeA", kRecord | kLive, DBC_MUX_MULTIPLEXED, 0, 8, 16, 0.5);
    auto* modeB = part("ModeB", kRecord | kLive, DBC_MUX_MULTIPLEXED, 1, 8, 8, 0.001);
    modeB->valueType = 1;
    c.dbc_signals = {mode, modeA, modeB};
    // The low four bits of the first byte are the switch. 0x20 gives 0 and selects ModeA: 0x2020 *
    // 0.5 = 4112. 0x31 gives 1 and selects ModeB: 49 * 0.001 = 0.049.
    for (const uint8_t n : {uint8_t(0x20), uint8_t(0x31)}) {
        SCOPED_TRACE(int(n));
        auto f = frame(0x0CF004FE, true, {n, n, n, n, n, n, n, n});
        const QList<StreamingClass_DBC_Signal*> got = c.extract_dbc_live_values({f.get()});
        ASSERT_EQ(got.size(), 1);
        if ((n & 0xF) == 0) {
            EXPECT_EQ(got.front(), modeA);
            EXPECT_DOUBLE_EQ(modeA->value, ((n << 8) | n) * 0.5);
        } else {
            EXPECT_EQ(got.front(), modeB);
            EXPECT_DOUBLE_EQ(modeB->value, n * 0.001);
        }
    }
}

TEST(CanLiveValues, ValueKindsByteOrdersAndOccurrences)
{
    StreamingClass_Cfg_CAN c;
    auto* intel = sig("Intel", 0x18FF0001, 1, kLive);
    intel->byteOrder = 1;
    intel->startBit = 0;
    intel->bitLength = 16;
    intel->valueType = 1; // signed
    intel->factor = 0.1;
    auto* motorola = sig("Motorola", 0x18FF0001, 1, kLive);
    motorola->byteOrder = 0;
    // Bit 7 of byte 2 is 2 * 8 + 7 = 23. The 16 bits run on from there into byte 3, so the first
    // frame reads 0x12, 0x34 as 0x1234.
    motorola->startBit = 23; // DBC numbering: MSB of byte 2
    motorola->bitLength = 16;
    motorola->factor = 1.0;
    auto* asFloat = sig("Float", 0x18FF0001, 1, kLive);
    asFloat->byteOrder = 1;
    asFloat->startBit = 32;
    asFloat->bitLength = 32;
    asFloat->valueType = 2;
    asFloat->factor = 1.0;
    // An unknown byte order or value type keeps a signal out of the result without stopping the
    // decoding of the others.
    auto* badOrder = sig("BadOrder", 0x18FF0001, 1, kLive);
    badOrder->byteOrder = 7;
    badOrder->bitLength = 8;
    auto* badKind = sig("BadKind", 0x18FF0001, 1, kLive);
    badKind->valueType = 9;
    badKind->bitLength = 8;
    c.dbc_signals = {intel, motorola, asFloat, badOrder, badKind};

    // 1.5f = 0x3FC00000, little-endian in bytes 4..7
    auto f1 = frame(0x18FF0001, true, {0x18, 0xFC, 0x12, 0x34, 0x00, 0x00, 0xC0, 0x3F});
    auto f2 = frame(0x18FF0001, true, {0x01, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00});
    const auto got = c.extract_dbc_live_values({f1.get(), f2.get()});
    // A signal is returned once for each frame that carries it, frame by frame and in list order
    // within a frame. Its value field has room for one number only, so afterwards it holds the one
    // from the last frame.
    EXPECT_EQ(got, (QList<StreamingClass_DBC_Signal*>{intel, motorola, asFloat, intel, motorola, asFloat}));
    EXPECT_DOUBLE_EQ(intel->value, 0.1); // from the second frame
    EXPECT_DOUBLE_EQ(motorola->value, 1.0);
    EXPECT_DOUBLE_EQ(asFloat->value, 0.0);

    // Decoded alone, the first frame shows the values that the second one had replaced above.
    const auto first = c.extract_dbc_live_values({f1.get()});
    EXPECT_EQ(first.size(), 3);
    EXPECT_DOUBLE_EQ(intel->value, -100.0); // 0xFC18 = -1000
    EXPECT_DOUBLE_EQ(motorola->value, 0x1234);
    EXPECT_DOUBLE_EQ(asFloat->value, 1.5);
}

// Only the bytes a frame carried are data: a signal whose bits reach past the frame's length gets no value,
// even though the rest of the 64-byte area reads as zero (which would show the signal's offset).
TEST(CanLiveValues, SignalsPastTheFrameLengthGetNoValue)
{
    struct Case {
        const char* name;
        int frameLength;
        quint8 byteOrder; // 1 Intel, 0 Motorola
        int startBit, bitLength;
        bool decoded;
        double value; // raw + 5 when decoded
    };
    // A signal counts as carried only when its last bit lies inside the frame. Four bytes hold
    // bits 0 to 31: Intel 16 + 16 ends exactly there, 24 + 16 does not. Motorola counts down from
    // the top bit of byte 3, so 8 bits fit and 16 would need byte 4. For the long frames the
    // limits are 64 * 8 = 512 and 48 * 8 = 384 bits.
    const Case cases[] = {
        {"intel in the last two bytes", 4, 1, 16, 16, true, 0x4433 + 5},
        {"intel one byte past", 4, 1, 24, 16, false, 0},
        {"intel wholly past", 4, 1, 32, 8, false, 0},
        {"motorola in the last byte", 4, 0, 31, 8, true, 0x44 + 5},
        {"motorola one byte past", 4, 0, 31, 16, false, 0},
        {"empty frame", 0, 1, 0, 1, false, 0},
        {"fd frame to its last bit", 64, 1, 504, 8, true, 0xFF + 5},
        {"fd frame of 48 bytes, bit 384", 48, 1, 384, 8, false, 0},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        StreamingClass_Cfg_CAN c;
        auto* s = sig("S", 0x300, 0, kLive);
        s->byteOrder = tc.byteOrder;
        s->startBit = tc.startBit;
        s->bitLength = tc.bitLength;
        s->factor = 1.0;
        s->offset = 5.0;
        // A marker that none of the cases can decode to: reading zero padding would give 0 + 5 =
        // 5, so an unwanted write shows.
        s->value = -1.0;
        c.dbc_signals = {s};
        auto f = frame(0x300, false, {0x11, 0x22, 0x33, 0x44});
        // The first four bytes stay as given, even for the empty frame, so only the length can
        // tell the decoder that they are not data.
        for (int i = 4; i < CAN_Msg_Class::DataCapacity; ++i)
            f->data[i] = i < tc.frameLength ? 0xFF : 0;
        // Replaces the length of 4 that the helper took from the byte list.
        f->length = uint8_t(tc.frameLength);
        const auto got = c.extract_dbc_live_values({f.get()});
        if (tc.decoded) {
            EXPECT_EQ(got, (QList<StreamingClass_DBC_Signal*>{s}));
            EXPECT_DOUBLE_EQ(s->value, tc.value);
        } else {
            EXPECT_TRUE(got.isEmpty());
            EXPECT_DOUBLE_EQ(s->value, -1.0); // untouched
        }
    }
}

TEST(CanLiveValues, SwitchPastTheFrameLengthDecodesNoMultiplexedSignal)
{
    StreamingClass_Cfg_CAN c;
    auto* mux = sig("MUX", 0x200, 0, kLive);
    mux->muxType = DBC_MUX_SWITCH;
    // Bits 16 to 23 are byte 2, just past the two bytes of the frame below. At0 itself lies in
    // byte 0 and could be read, so only the missing switch keeps it out.
    mux->startBit = 16;
    mux->bitLength = 8;
    auto* at0 = sig("At0", 0x200, 0, kLive);
    at0->muxType = DBC_MUX_MULTIPLEXED;
    at0->muxValue = 0; // what the zero padding would read as
    at0->startBit = 0;
    at0->bitLength = 8;
    at0->factor = 1.0;
    c.dbc_signals = {mux, at0};
    auto f = frame(0x200, false, {7, 8}); // the switch's byte was never sent
    EXPECT_TRUE(c.extract_dbc_live_values({f.get()}).isEmpty());
}

/*
 * Builds small measurement configurations, feeds them hand-written CAN and Ethernet messages and
 * checks what extract_live_values makes of them. Module turns nested lists into DAQ lists, ODTs
 * and elements; Batch makes the messages and keeps them alive; a message's first byte is the PID
 * that picks the ODT. Results are judged by the returned list, by the value and value_is_raw
 * stored in the measurements, and by the DAQ list's overload state. Collected bytes of split
 * measurements and the overload state stay in the Module between calls, so the order of messages
 * and calls matters within a test.
 */
#include "can_msg_class.h"
#include "eth_frame_class.h"
#include "streamingclass_a2l_module.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Plain description of one element. split and splitOffset stay 0 for an element that carries a
// whole value; a piece of a cut value sets split to 1 and gives its byte position, so {1, {"u32"},
// 1, 2} is byte 2 of u32.
struct Elem {
    quint8 size;
    QStringList names;
    quint8 split = 0;
    quint8 splitOffset = 0;
};
// The elements lie one after another behind the PID byte, in the order given here.
struct Odt {
    quint8 pid;
    std::vector<Elem> elements;
};

// The default flag 0x02 matches the mask 0x02 that most calls of extract_live_values pass, so a
// measurement is selected unless a test gives it other flags. The byte order puts the least
// significant byte first: payload 0x34, 0x12 is 0x1234.
StreamingClass_A2L_MEASUREMENT* measurement(const QString& name, quint8 type, quint8 flags = 0x02,
                                            const QString& conversion = QStringLiteral("lin"))
{
    auto* m = new StreamingClass_A2L_MEASUREMENT;
    m->name = name;
    m->data_type = type;
    m->selection_flags = flags;
    m->conversion = conversion;
    m->byte_order = A2L_MSB_LAST;
    return m;
}

// A module with one LINEAR method "lin" (2x + 1), an IDENTICAL "ident", the given measurements and DAQ lists.
struct Module {
    StreamingClass_A2L_Module mod;

    // Each pair in daqs is a DAQ list's first PID and its ODTs. With the default mode and flags a
    // PID with bit 7 set can count as an overload; the test of the cases without that check passes
    // other values.
    Module(QList<StreamingClass_A2L_MEASUREMENT*> ms, const std::vector<std::pair<quint8, std::vector<Odt>>>& daqs,
           quint8 daqMode = 0x08, quint32 daqFlags = 0)
    {
        auto* lin = new StreamingClass_A2L_COMPU_METHOD;
        lin->name = QStringLiteral("lin");
        lin->conversion_type = A2L_CONV_LINEAR;
        // Index 0 is the factor and index 1 the offset, so raw 10 becomes 2 * 10 + 1 = 21.
        lin->coeffs_linear[0] = 2;
        lin->coeffs_linear[1] = 1;
        // Its conversion type keeps the class default. Measurements that use it deliver the raw
        // number with value_is_raw 1.
        auto* ident = new StreamingClass_A2L_COMPU_METHOD;
        ident->name = QStringLiteral("ident");
        mod.set_compu_methods({lin, ident});
        mod.set_measurements(ms);
        QList<StreamingClass_A2L_DAQ*> daqList;
        for (const auto& d : daqs) {
            auto* daq = new StreamingClass_A2L_DAQ;
            daq->first_pid = d.first;
            QList<StreamingClass_A2L_ODT*> odts;
            for (const Odt& o : d.second) {
                auto* odt = new StreamingClass_A2L_ODT;
                odt->pid = o.pid;
                QList<StreamingClass_A2L_ODT_ELEMENT*> els;
                for (const Elem& e : o.elements) {
                    auto* el = new StreamingClass_A2L_ODT_ELEMENT;
                    el->size = e.size;
                    el->names = e.names;
                    el->split = e.split;
                    el->split_offset = e.splitOffset;
                    els.append(el);
                }
                odt->set_elements(els);
                odts.append(odt);
            }
            daq->set_odts(odts);
            daqList.append(daq);
        }
        mod.a2l_cfg.set_daqs(daqList);
        mod.a2l_cfg.daq_mode = daqMode;
        mod.a2l_cfg.set_daq_flags(daqFlags);
    }

    StreamingClass_A2L_MEASUREMENT* m(int i) { return mod.measurements[i]; }
};

// Messages owned by the test; handed to the decoding as base pointers.
struct Batch {
    // owned deletes the messages, while list borrows pointers to the same objects in the same
    // order. The pointers survive growth of owned, because the vector moves the unique_ptrs and
    // not the messages.
    std::vector<std::unique_ptr<RawMessageBaseClass>> owned;
    QList<RawMessageBaseClass*> list;

    Batch& can(std::initializer_list<int> bytes)
    {
        auto m = std::make_unique<CAN_Msg_Class>();
        std::vector<uint8_t> b;
        for (int v : bytes)
            b.push_back(uint8_t(v));
        // The tests that use this helper set neither a transport nor a can_id, and their messages
        // are decoded although 0x100 matches nothing in the configuration.
        m->set_from_record(0, 0x100, b.data(), uint8_t(b.size()));
        list.append(m.get());
        owned.push_back(std::move(m));
        return *this;
    }
    Batch& eth(std::initializer_list<int> bytes)
    {
        std::vector<uint8_t> b;
        for (int v : bytes)
            b.push_back(uint8_t(v));
        // The PID comes first in the frame, as on CAN. An empty list gives a frame of length 0,
        // which has no PID at all.
        auto f = std::make_unique<ETH_Frame_Class>(b.data(), uint32_t(b.size()));
        list.append(f.get());
        owned.push_back(std::move(f));
        return *this;
    }
};

// 0x85 is PID 5 with the overload bit 0x80. The decoding clears the bit in the message itself,
// notes the overload in the DAQ list and then decodes the DTO as PID 5, so the sample is not lost.
TEST(LiveValues, OverloadIsDetectedThenSolved)
{
    Module mod({measurement("m1", A2L_UBYTE)}, {{5, {{5, {{1, {"m1"}}}}}}});
    Batch b;
    b.can({0x85, 10}).can({0x05, 20});
    auto first = mod.mod.extract_live_values(QList<RawMessageBaseClass*>{b.list[0]}, 0x02);
    EXPECT_EQ(b.list[0]->get_first_byte(), 0x05);
    EXPECT_EQ(mod.mod.a2l_cfg.daqs[0]->get_overload_state(), 1);
    ASSERT_EQ(first.size(), 1);
    EXPECT_DOUBLE_EQ(mod.m(0)->value, 21.0);
    EXPECT_EQ(mod.m(0)->value_is_raw, 0);

    // The next DTO of the list comes without the bit, which ends the overload. Raw 20 gives 2 * 20
    // + 1 = 41.
    mod.mod.extract_live_values(QList<RawMessageBaseClass*>{b.list[1]}, 0x02);
    EXPECT_EQ(mod.mod.a2l_cfg.daqs[0]->get_overload_state(), 0);
    EXPECT_DOUBLE_EQ(mod.m(0)->value, 41.0);
}

TEST(LiveValues, OverloadBitIsLeftAloneWhereTheCheckDoesNotApply)
{
    struct Case {
        quint8 mode;
        quint32 flags;
        int pid;
    };
    // CCP, expanded PIDs, and PID 0xFF.
    const Case cases[] = {{0x00, 0, 0x85}, {0x08, 0x10, 0x85}, {0x08, 0, 0xFF}};
    for (const Case& c : cases) {
        Module mod({measurement("m1", A2L_UBYTE)}, {{5, {{5, {{1, {"m1"}}}}}}}, c.mode, c.flags);
        Batch b;
        b.can({c.pid, 1});
        EXPECT_TRUE(mod.mod.extract_live_values(b.list, 0x02).isEmpty());
        // An empty result alone would prove little for 0xFF: with bit 7 cleared it would be 0x7F,
        // which is no PID of this list either. The unchanged first byte shows that the check was
        // really skipped.
        EXPECT_EQ(b.list[0]->get_first_byte(), c.pid);
        EXPECT_EQ(mod.mod.a2l_cfg.daqs[0]->get_overload_state(), 0);
    }
}

// A split measurement gathers its bytes by offset and is returned only once its full width is
// there. The bytes 0x78, 0x56, 0x34, 0x12 at offsets 0 to 3 make 0x12345678.
TEST(LiveValues, SplitBytesCompleteAcrossElementsOdtsAndCalls)
{
    // Four split one-byte elements in one ODT.
    Module one({measurement("u32", A2L_ULONG, 0x02, "ident")},
               {{1, {{1, {{1, {"u32"}, 1, 0}, {1, {"u32"}, 1, 1}, {1, {"u32"}, 1, 2}, {1, {"u32"}, 1, 3}}}}}});
    Batch b1;
    b1.can({1, 0x78, 0x56, 0x34, 0x12});
    auto r = one.mod.extract_live_values(b1.list, 0x02);
    ASSERT_EQ(r.size(), 1);
    EXPECT_DOUBLE_EQ(one.m(0)->value, double(0x12345678));
    EXPECT_EQ(one.m(0)->value_is_raw, 1);

    // Two bytes in each of two ODTs, the second DTO in a later call.
    Module two({measurement("u32", A2L_ULONG, 0x02, "ident")},
               {{1, {{1, {{1, {"u32"}, 1, 0}, {1, {"u32"}, 1, 1}}}, {2, {{1, {"u32"}, 1, 2}, {1, {"u32"}, 1, 3}}}}}});
    Batch a, c;
    a.can({1, 0x78, 0x56});
    c.can({2, 0x34, 0x12});
    // Offsets 0 and 1 are filled but 2 and 3 are not, so nothing is returned yet. The two bytes
    // must be kept in the measurement for the next call.
    EXPECT_TRUE(two.mod.extract_live_values(a.list, 0x02).isEmpty());
    ASSERT_EQ(two.mod.extract_live_values(c.list, 0x02).size(), 1);
    EXPECT_DOUBLE_EQ(two.m(0)->value, double(0x12345678));

    // The first ODT again: its DTO starts the value over, so the second half alone completes nothing.
    Batch again;
    // Both DTOs carry offsets 0 and 1. If the marks of offsets 2 and 3 outlived the restart, the
    // value would complete with a mix of new and old bytes.
    again.can({1, 1, 2}).can({1, 3, 4});
    EXPECT_TRUE(two.mod.extract_live_values(again.list, 0x02).isEmpty());
}

// SIGN_EXTEND as the import codes it (1 alone, 4 and 5 with a shift): the live value extends the sign bit of
// the masked and shifted value, whole or from split bytes, over CAN and Ethernet alike.
TEST(LiveValues, SignExtendExtendsTheSignOfTheMaskedValue)
{
    struct Case {
        const char* what;
        quint8 type;
        quint64 mask;
        quint8 op;
        qint64 shift;
        quint8 byteOrder;
        std::vector<int> bytes; // the DTO's payload after the PID
        double value;
    };
    // The sign bit is the top bit of the mask after the shift. 0x0800 under mask 0x0FFF has bit 11
    // set and becomes 0xF800, which is -2048 as SWORD and 63488 as UWORD. 0x8000 under 0xFFF0
    // moves right by 4 to 0x0800 and gives -2048 too. For SBYTE, 0x09 moves left by 4 to 0x90,
    // which is -112.
    const Case cases[] = {
        {"SWORD, mask 0x0FFF, 0x07FF", A2L_SWORD, 0x0FFF, A2L_BITOP_INVERT, 0, A2L_MSB_LAST, {0xFF, 0x07}, 2047},
        {"SWORD, mask 0x0FFF, 0x0800", A2L_SWORD, 0x0FFF, A2L_BITOP_INVERT, 0, A2L_MSB_LAST, {0x00, 0x08}, -2048},
        {"SWORD, mask 0x0FFF, big-endian", A2L_SWORD, 0x0FFF, A2L_BITOP_INVERT, 0, A2L_MSB_FIRST, {0x08, 0x01},
         -2047},
        {"SWORD, mask 0xFFF0 right by 4", A2L_SWORD, 0xFFF0, A2L_BITOP_RIGHT_SHIFT_INVERT, 4, A2L_MSB_LAST,
         {0x00, 0x80}, -2048},
        {"SBYTE, mask 0x0F left by 4", A2L_SBYTE, 0x0F, A2L_BITOP_LEFT_SHIFT_INVERT, 4, A2L_MSB_LAST, {0x09}, -112},
        {"UWORD, mask 0x0FFF, 0x0800: the bits of its width", A2L_UWORD, 0x0FFF, A2L_BITOP_INVERT, 0, A2L_MSB_LAST,
         {0x00, 0x08}, 63488},
    };
    for (const Case& c : cases) {
        // Every case runs four times, whole or split and over either message type, with a new
        // measurement and Module each time so that no collected bytes carry over.
        for (const bool split : {false, true}) {
            for (const bool ethernet : {false, true}) {
                SCOPED_TRACE(std::string(c.what) + (split ? ", split" : "") + (ethernet ? ", Ethernet" : ", CAN"));
                StreamingClass_A2L_MEASUREMENT* m = measurement("s", c.type, 0x02, "ident");
                m->bit_mask = c.mask;
                m->bit_operation = c.op;
                m->shift_count = c.shift;
                m->byte_order = c.byteOrder;
                std::vector<Elem> elements;
                // The split form cuts the value into one-byte elements whose offsets follow the
                // payload order, so one DTO completes it. The other form is a single element as
                // wide as the payload.
                if (split) {
                    for (int k = 0; k < int(c.bytes.size()); ++k)
                        elements.push_back({1, {"s"}, 1, quint8(k)});
                } else {
                    elements.push_back({quint8(c.bytes.size()), {"s"}});
                }
                Module mod({m}, {{1, {{1, elements}}}});
                Batch b;
                // The leading 1 is the PID of the only ODT; the payload follows it.
                std::vector<int> frame{1};
                frame.insert(frame.end(), c.bytes.begin(), c.bytes.end());
                if (ethernet) {
                    std::vector<uint8_t> raw(frame.begin(), frame.end());
                    auto f = std::make_unique<ETH_Frame_Class>(raw.data(), uint32_t(raw.size()));
                    b.list.append(f.get());
                    b.owned.push_back(std::move(f));
                } else {
                    std::vector<uint8_t> raw(frame.begin(), frame.end());
                    auto f = std::make_unique<CAN_Msg_Class>();
                    f->set_from_record(0, 0x100, raw.data(), uint8_t(raw.size()));
                    b.list.append(f.get());
                    b.owned.push_back(std::move(f));
                }
                ASSERT_EQ(mod.mod.extract_live_values(b.list, 0x02).size(), 1);
                // An exact comparison is fine here, since integers this small have an exact
                // double.
                EXPECT_EQ(mod.m(0)->value, c.value);
                EXPECT_EQ(mod.m(0)->value_is_raw, 1);
            }
        }
    }
}

TEST(LiveValues, SelectionNamesWidthsAndDuplicates)
{
    // PID 1 carries rec, a word shared by a and b, and dup. PID 2 carries dup again as a split
    // byte, then u64 and odd, whose type 12 is not a known one.
    Module mod({measurement("rec", A2L_UBYTE, 0x01), measurement("a", A2L_UWORD), measurement("b", A2L_UWORD),
                measurement("dup", A2L_UBYTE), measurement("dup", A2L_UBYTE), measurement("u64", A2L_A_UINT64),
                measurement("odd", 12)},
               {{1,
                 {{1, {{1, {"rec"}}, {2, {"a", "b"}}, {1, {"dup"}}}},
                  {2, {{1, {"dup"}, 1, 0}, {8, {"u64"}}, {1, {"odd"}}}}}}});
    Batch b;
    // The first DTO gives dup the raw byte 9 and the second one 5, so the later value, 2 * 5 + 1 =
    // 11, must be what remains.
    b.can({1, 7, 0x34, 0x12, 9}).can({2, 5, 1, 2, 3, 4, 5, 6, 7, 8, 3});
    auto live = mod.mod.extract_live_values(b.list, 0x02);
    EXPECT_EQ(mod.m(0)->value, 0.0); // recording only: not for the pages' mask
    EXPECT_DOUBLE_EQ(mod.m(1)->value, 2.0 * 0x1234 + 1);
    EXPECT_DOUBLE_EQ(mod.m(2)->value, 2.0 * 0x1234 + 1);
    EXPECT_DOUBLE_EQ(mod.m(3)->value, 2.0 * 5 + 1); // non-split element: first of the two; split: both
    EXPECT_DOUBLE_EQ(mod.m(4)->value, 2.0 * 5 + 1);
    // The raw number is above 2^53 and is rounded when it becomes a double, so the expected value
    // takes the same way through double.
    EXPECT_DOUBLE_EQ(mod.m(5)->value, 2.0 * double(0x0807060504030201ull) + 1);
    EXPECT_DOUBLE_EQ(mod.m(6)->value, 1.0); // an unknown type is 0 bytes wide: complete at once, raw 0
    QStringList names;
    for (auto* m : live)
        names << m->name;
    // dup is listed once, although two measurements bear the name and two DTOs carry it.
    EXPECT_EQ(names, (QStringList{"a", "b", "dup", "u64", "odd"}));

    // Mask 0x03 shares bit 0x01 with rec's flags, so rec is now selected as well; one common bit
    // is enough. It comes first because its element does.
    auto view = mod.mod.extract_live_values(b.list, 0x03);
    EXPECT_DOUBLE_EQ(mod.m(0)->value, 2.0 * 7 + 1);
    EXPECT_EQ(view.first()->name, QStringLiteral("rec"));
}

TEST(LiveValues, ElementsBeyondAShortMessageAreNotRead)
{
    Module mod({measurement("a", A2L_UWORD), measurement("b", A2L_UBYTE)}, {{3, {{3, {{2, {"a"}}, {1, {"b"}}}}}}});
    Batch b;
    // The first frame ends behind the two bytes of a, and b would need a fourth byte. The second
    // frame lacks even the PID and must be passed over.
    b.eth({3, 0x10, 0x20}).eth({});
    auto r = mod.mod.extract_live_values(b.list, 0x02);
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r[0]->name, QStringLiteral("a"));
    // No mark at position 0 means that no byte was stored for b, not merely that b was left out of
    // the result.
    EXPECT_EQ(mod.m(1)->helper_raw_bytes_set[0], 0);
}

TEST(LiveValues, EmptyBatchStillComputesStartPids)
{
    Module mod({measurement("x", A2L_UBYTE), measurement("y", A2L_UBYTE)},
               {{0, {{0, {{1, {"x"}}}}, {1, {{1, {"x", "y"}}}}}}});
    // A stale number that must be overwritten although there is no message to decode.
    mod.m(0)->start_pid = 77;
    EXPECT_TRUE(mod.mod.extract_live_values({}, 0x02).isEmpty());
    EXPECT_EQ(mod.m(0)->start_pid, 1); // its first ODT has PID 0, so the next one counts
    EXPECT_EQ(mod.m(1)->start_pid, 1);
}

TEST(LiveValues, MissingMethodGivesRawZero)
{
    Module mod({measurement("m", A2L_UBYTE, 0x02, "nothing")}, {{1, {{1, {{1, {"m"}}}}}}});
    Batch b;
    b.can({1, 42});
    // The measurement still counts as received and is returned, but the raw 42 is not passed on as
    // its value.
    ASSERT_EQ(mod.mod.extract_live_values(b.list, 0x02).size(), 1);
    EXPECT_EQ(mod.m(0)->value, 0.0);
    EXPECT_EQ(mod.m(0)->value_is_raw, 1);
}

TEST(LiveValues, HelperBytePositionAbove63IsDropped)
{
    StreamingClass_A2L_MEASUREMENT m;
    // Position 64 is the first one past the range and must not be written anywhere. The repeated
    // position further down is what lets a split value start over when its first byte comes again.
    m.setHelperRawBytes(64, 1);
    m.setHelperRawBytes(0, 5);
    EXPECT_EQ(m.helper_raw_bytes[0], 5);
    m.setHelperRawBytes(1, 6);
    m.setHelperRawBytes(0, 7); // already marked: every mark is cleared first
    EXPECT_EQ(m.helper_raw_bytes_set[1], 0);
    EXPECT_EQ(m.helper_raw_bytes_set[0], 1);
}

} // namespace

// On CAN a DAQ list's transfers come on the list's identifier: a frame of another message whose first byte
// happens to be a PID (or a PID with the overload bit) is neither decoded nor taken for an overload.
TEST(LiveValues, OnCanOnlyTheListsIdentifierCarriesItsTransfers)
{
    // The number and the 11-bit or 29-bit kind must both match, so 0x300 as a 29-bit identifier
    // belongs to another message.
    struct Case {
        const char* what;
        quint32 id;
        bool extended;
        bool decoded;
    };
    const Case cases[] = {
        {"the list's 11-bit identifier", 0x300, false, true},
        {"another identifier", 0x1A3, false, false},
        {"the same number, 29-bit", 0x300, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Module mod({measurement("m1", A2L_UBYTE)}, {{5, {{5, {{1, {"m1"}}}}}}});
        // The identifier is compared once the transport is CAN and the list has a can_id, so both
        // are set here.
        mod.mod.a2l_cfg.set_transport(ACTIVE_A2L_IF_CCP_XCP_O_CAN);
        mod.mod.a2l_cfg.daqs[0]->can_id = 0x300;
        // 0x85 comes first and raises the overload state of a matching list, then 0x05 has to
        // lower it again. For a foreign frame the state stays 0 both times.
        for (const int pid : {0x85, 0x05}) {
            CAN_Msg_Class frame;
            const uint8_t bytes[] = {uint8_t(pid), 10};
            frame.set_from_record(0, c.id, bytes, 2);
            frame.extended_id = c.extended ? 1 : 0;
            // Reset for each PID, so that the 21.0 of the pass before cannot pass for a new
            // result.
            mod.m(0)->value = 0.0;
            const auto got = mod.mod.extract_live_values(QList<RawMessageBaseClass*>{&frame}, 0x02);
            EXPECT_EQ(got.size(), c.decoded ? 1 : 0) << pid;
            EXPECT_DOUBLE_EQ(mod.m(0)->value, c.decoded ? 21.0 : 0.0) << pid;
            EXPECT_EQ(mod.mod.a2l_cfg.daqs[0]->get_overload_state(), c.decoded && pid == 0x85 ? 1 : 0) << pid;
        }
    }
    // A 29-bit identifier is marked by bit 31 of the list's.
    Module mod({measurement("m1", A2L_UBYTE)}, {{5, {{5, {{1, {"m1"}}}}}}});
    mod.mod.a2l_cfg.set_transport(ACTIVE_A2L_IF_CCP_XCP_O_CAN);
    // The sum is 0x98FF0301, which exceeds the positive range of a signed 32-bit number, hence the
    // cast. The frame carries the bare number 0x18FF0301 and tells its kind through extended_id,
    // so the marker bit must not take part in comparing the numbers.
    mod.mod.a2l_cfg.daqs[0]->can_id = qint32(0x80000000u | 0x18FF0301u);
    CAN_Msg_Class frame;
    const uint8_t bytes[] = {0x05, 10};
    frame.set_from_record(0, 0x18FF0301u, bytes, 2);
    frame.extended_id = 1;
    EXPECT_EQ(mod.mod.extract_live_values(QList<RawMessageBaseClass*>{&frame}, 0x02).size(), 1);
}

/*
 * Checks the DAQ list and the records nested in it, ODTs, their elements and raster events, both
 * as binary blobs and in their size and lookup arithmetic. The blob tests start from hand-written
 * golden bytes, which they compare, shorten, extend or damage before reading them back. Each
 * nested record is a blob with its own size and version, so one record can be cut or extended
 * while its neighbours stay readable. Elements and ODTs are allocated by two helpers and deleted
 * through the objects that hold them.
 */
#include "record_test_util.h"
#include "streamingclass_a2l_daq.h"
#include "streamingclass_a2l_measurement.h"

#include <gtest/gtest.h>

#include <memory>

using recordtest::hex;

namespace {

StreamingClass_A2L_ODT_ELEMENT* element(qint32 address, quint8 size, QStringList names = {})
{
    auto* e = new StreamingClass_A2L_ODT_ELEMENT;
    e->address = address;
    e->size = size;
    e->names = names;
    return e;
}

StreamingClass_A2L_ODT* odt(quint8 pid, QList<StreamingClass_A2L_ODT_ELEMENT*> elements = {})
{
    auto* o = new StreamingClass_A2L_ODT;
    o->pid = pid;
    o->elements = elements;
    return o;
}

// "TestDAQ", can_id 0x7F1, max_odt 8, odt_size 8, two ODTs (PIDs 0 and 1), the second with one element.
void fillSample(StreamingClass_A2L_DAQ& d)
{
    d.name = QStringLiteral("TestDAQ");
    d.can_id = 0x7F1;
    d.max_odt = 8;
    d.odt_size = 8;
    d.event_channel = 2;
    d.first_pid = 0;
    // A plain list assignment deletes nothing, so the list passed in must not hold ODTs yet;
    // replacing existing ones is the job of set_odts.
    d.odts = {odt(0), odt(1, {element(0x100, 2, {QStringLiteral("a")})})};
}

// The size 0x17 = 23 is 4 for the version, 3 single bytes, 4 for the address, 4 for the name
// count, 6 for the one name and 2 for the split fields.
const QByteArray kElementGolden = hex("00000017 00000002 | 00 | 02 | 00 | 00000100 | 00000001 00000002 0061 | 00 | 00");
const QByteArray kDaqGolden =
    hex("00000063 00000002 | 0000000e 0054 0065 0073 0074 0044 0041 0051 | 0001 | 00000001 | 0000 | 0008 | 000007f1"
        "| 02 | 00 | 00000002"
        "0000000a 00000001 00 00 00000000"
        "00000025 00000001 01 00 00000001"
        "  00000017 00000002 00 02 00 00000100 00000001 00000002 0061 00 00"
        "| 0008");

TEST(A2lDaq, DaqListGoldenBytesBothWays)
{
    StreamingClass_A2L_DAQ d;
    fillSample(d);
    EXPECT_EQ(recordtest::bytesOf(*d.odts[1]->elements[0]), kElementGolden);
    EXPECT_EQ(recordtest::bytesOf(d), kDaqGolden);

    QByteArray bytes = kDaqGolden;
    recordtest::Stream s(&bytes, QIODevice::ReadOnly);
    StreamingClass_A2L_DAQ* p = nullptr;
    *s >> p;
    // Reading into a pointer creates the object, and the caller has to delete it.
    std::unique_ptr<StreamingClass_A2L_DAQ> back(p);
    EXPECT_TRUE(*back == d);
    back->set_overload_state(1);
    EXPECT_TRUE(*back == d); // overload_state takes no part
    // A change three levels down must make the lists unequal.
    back->odts[1]->elements[0]->names << QStringLiteral("b");
    EXPECT_TRUE(*back != d);
}

TEST(A2lDaq, OlderVersionsGetTheirDefaults)
{
    // DAQ list version 1 has no odt_size: 7.
    const QByteArray v1 = recordtest::blob(1, kDaqGolden.mid(8, kDaqGolden.size() - 8 - 2));
    StreamingClass_A2L_DAQ d;
    // A value that is neither the default nor the stored one, so the 7 below must have been set by
    // the reader.
    d.odt_size = 99;
    recordtest::readInto(v1, d);
    EXPECT_EQ(d.odt_size, 7);
    EXPECT_EQ(d.get_odt_count(), 2);

    // Element version 1 has no split fields: 0, whatever the record held.
    const QByteArray e1 = recordtest::blob(1, kElementGolden.mid(8, kElementGolden.size() - 8 - 2));
    StreamingClass_A2L_ODT_ELEMENT e;
    e.split = 1;
    e.split_offset = 3;
    recordtest::readInto(e1, e);
    EXPECT_EQ(e.split, 0);
    EXPECT_EQ(e.split_offset, 0);
    EXPECT_EQ(e.names, QStringList{QStringLiteral("a")});
}

// Two extended blobs stand one after the other with an event behind them. If either tail were not
// skipped by its blob's size, the records after it would be read from the wrong place.
TEST(A2lDaq, NewerVersionsAreReadAndTheNextBlobStaysInStep)
{
    StreamingClass_A2L_RASTER_EVENT ev;
    ev.name = QStringLiteral("next");
    QByteArray bytes = recordtest::withVersionAndTail(kDaqGolden, 3, hex("00ff00ff"))
                       + recordtest::withVersionAndTail(kElementGolden, 3, hex("01")) + recordtest::bytesOf(ev);
    recordtest::Stream s(&bytes, QIODevice::ReadOnly);
    StreamingClass_A2L_DAQ d;
    StreamingClass_A2L_ODT_ELEMENT e;
    StreamingClass_A2L_RASTER_EVENT evBack;
    *s >> d >> e >> evBack;
    StreamingClass_A2L_DAQ expected;
    fillSample(expected);
    EXPECT_TRUE(d == expected);
    EXPECT_EQ(e.names, QStringList{QStringLiteral("a")});
    EXPECT_TRUE(evBack == ev);
}

TEST(A2lDaq, RecordsRoundTrip)
{
    StreamingClass_A2L_ODT o;
    o.pid = 1;
    o.odt_number = 2;
    EXPECT_TRUE(
        recordtest::readFrom<StreamingClass_A2L_RASTER_EVENT>(recordtest::bytesOf(StreamingClass_A2L_RASTER_EVENT()))
        == StreamingClass_A2L_RASTER_EVENT());
    StreamingClass_A2L_ODT oBack;
    recordtest::readInto(recordtest::bytesOf(o), oBack);
    EXPECT_TRUE(oBack == o);

    StreamingClass_A2L_ODT_ELEMENT e;
    e.address = 12345;
    e.names = QStringList{QStringLiteral("asd"), QStringLiteral("bsd")};
    e.split = 1;
    e.split_offset = 2;
    EXPECT_TRUE(recordtest::readFrom<StreamingClass_A2L_ODT_ELEMENT>(recordtest::bytesOf(e)) == e);
    const StreamingClass_A2L_ODT_ELEMENT def;
    EXPECT_TRUE(recordtest::readFrom<StreamingClass_A2L_ODT_ELEMENT>(recordtest::bytesOf(def)) == def);

    StreamingClass_A2L_RASTER_EVENT ev;
    ev.name = QStringLiteral("asd");
    ev.short_name = QStringLiteral("a");
    ev.channel = 0;
    ev.period_unit = 1;
    ev.period_rate = 2;
    const QByteArray evBytes = recordtest::bytesOf(ev);
    // The size 0x1b = 27 is 4 for the version, 10 for the name, 6 for the short name, then 1, 2
    // and 4 bytes for the numbers.
    EXPECT_EQ(evBytes, hex("0000001b 00000001 00000006 0061 0073 0064 00000002 0061 00 0001 00000002"));
    EXPECT_TRUE(recordtest::readFrom<StreamingClass_A2L_RASTER_EVENT>(evBytes) == ev);
    recordtest::readEveryCut<StreamingClass_A2L_RASTER_EVENT>(evBytes);
}

TEST(A2lDaq, DamagedBlobsReadWithoutCrashOrLeak)
{
    // odt_size comes after the ODTs, so even a blob short of its last byte must end with no ODTs,
    // although they had been read in full by then.
    recordtest::readEveryCut<StreamingClass_A2L_DAQ>(kDaqGolden, [](int n, const StreamingClass_A2L_DAQ& d) {
        if (n < kDaqGolden.size()) {
            EXPECT_TRUE(d.odts.isEmpty());
        }
    });
    recordtest::readEveryShortBody<StreamingClass_A2L_DAQ>(kDaqGolden);
    recordtest::readEveryShortBody<StreamingClass_A2L_ODT_ELEMENT>(kElementGolden);
    // ODT count, element count and name count each claiming 2^31.
    for (int offset : {8 + 18 + 2 + 4 + 2 + 2 + 4 + 2, 8 + 18 + 2 + 4 + 2 + 2 + 4 + 2 + 4 + 14 + 10}) {
        QByteArray huge = kDaqGolden;
        // The first offset is 42, the ODT count of 2. The second is 70: past that count (4), the
        // first ODT's blob (14) and the second's header and two single bytes (10), at its element
        // count of 1. The bound of 50 tells the two apart.
        ASSERT_EQ(huge.mid(offset, 4), offset < 50 ? hex("00000002") : hex("00000001"));
        huge.replace(offset, 4, hex("80000000"));
        StreamingClass_A2L_DAQ d;
        recordtest::readInto(huge, d);
        if (offset < 50) {
            EXPECT_TRUE(d.odts.isEmpty());
        } else {
            // Damage inside one ODT costs that ODT its elements but leaves both ODTs in the list.
            ASSERT_EQ(d.odts.size(), 2);
            EXPECT_TRUE(d.odts[1]->elements.isEmpty());
        }
    }
    QByteArray hugeNames = kElementGolden;
    // The name count follows the 8 header bytes, 3 single bytes and the 4-byte address.
    hugeNames.replace(8 + 7, 4, hex("80000000"));
    EXPECT_TRUE(recordtest::readFrom<StreamingClass_A2L_ODT_ELEMENT>(hugeNames).names.isEmpty());
}

// The elements take 9 bytes, so a size of 7 would leave -2, which must be reported as 0.
TEST(A2lDaq, OdtFreeBytesNeverNegative)
{
    StreamingClass_A2L_ODT o;
    o.elements = {element(0, 4), element(4, 4), element(8, 1)};
    EXPECT_EQ(o.get_free_bytes(7), 0);
    EXPECT_EQ(o.get_free_bytes(10), 1);
}

TEST(A2lDaq, FreeByteArithmetic)
{
    StreamingClass_A2L_DAQ d;
    d.max_odt = 3;
    d.odt_size = 7;
    d.odts = {odt(0, {element(0, 4), element(4, 1)})};
    // The one ODT has 7 - 5 = 2 bytes left, and the two ODTs not created yet count in full: 2 + 14
    // = 16. The largest block is therefore 7, a whole unused ODT.
    EXPECT_EQ(d.get_free_bytes(), 2 + 2 * 7);
    EXPECT_EQ(d.get_max_free_block(), 7);
    EXPECT_EQ(d.get_byte_capacity(), 21);
    EXPECT_EQ(d.get_used_bytes(), 5);
    EXPECT_EQ(d.get_assigned_bytes(), 5);
    // With all three ODTs present no unused one is left to count, so the free total equals the sum
    // over the existing ODTs: 2 + 0 + 4 = 6.
    d.odts << odt(1, {element(8, 7)}) << odt(2, {element(16, 3)});
    EXPECT_EQ(d.get_max_free_block(), 4);
    EXPECT_EQ(d.get_max_free_bytes_in_odts(), 4);
    EXPECT_EQ(d.get_free_bytes_in_odts(), 2 + 0 + 4);
    EXPECT_EQ(d.get_free_bytes(), 6);

    StreamingClass_A2L_DAQ big; // capacities wrap at 16 bits
    big.max_odt = 1000;
    big.odt_size = 100;
    // 1000 * 100 = 100000 exceeds 16 bits and comes out as 100000 - 65536 = 34464.
    EXPECT_EQ(big.get_byte_capacity(), quint16(100000));
    EXPECT_EQ(big.get_free_bytes(), int(quint16(100000)));
}

TEST(A2lDaq, ElementOffsetAndLookups)
{
    StreamingClass_A2L_DAQ d;
    d.odts = {odt(0, {element(0x10, 4, {QStringLiteral("m4")}), element(0x20, 2), element(0x30, 1)})};
    d.odts[0]->elements[1]->address_extension = 1;
    // The offset is the sum of the sizes in front: 4 + 2 = 6. An index that is out of range gives
    // 0 too, so a caller cannot tell it from the first element by the result.
    EXPECT_EQ(d.get_element_offset(0, 2), 6);
    EXPECT_EQ(d.get_element_offset(0, 0), 0);
    EXPECT_EQ(d.get_element_offset(0, 3), 0);
    EXPECT_EQ(d.get_element_offset(1, 1), 0);
    // The address extension is part of the match: 0x20 is found with extension 1 but not with 0.
    EXPECT_TRUE(d.contains_address(0x20, 1));
    EXPECT_FALSE(d.contains_address(0x20, 0));

    StreamingClass_A2L_MEASUREMENT m;
    m.name = QStringLiteral("m4");
    m.ecu_address = 0x10;
    // Name, address and extension must all agree, and the name is case-sensitive: "M4" does not
    // match "m4".
    EXPECT_TRUE(d.contains_measurement(m));
    m.name = QStringLiteral("M4");
    EXPECT_FALSE(d.contains_measurement(m));
    m.name = QStringLiteral("m4");
    m.ecu_address_extension = 1;
    EXPECT_FALSE(d.contains_measurement(m));
}

TEST(A2lDaq, SetOdtsReplacesAndKeepsWhatStays)
{
    StreamingClass_A2L_DAQ d;
    fillSample(d);
    StreamingClass_A2L_ODT* keep = d.odts[1];
    // The kept ODT is in both the old and the new list, so the deletion has to pass over it. It
    // also moves from index 1 to 0, which is why its element is read through odts[0] below.
    d.set_odts({keep, odt(7)}); // the old ODT 0 is deleted, ODT 1 stays alive (checked under ASan)
    ASSERT_EQ(d.get_odt_count(), 2);
    EXPECT_EQ(d.odts[0]->elements[0]->size, 2);
    EXPECT_EQ(d.odts[1]->pid, 7);
}

} // namespace

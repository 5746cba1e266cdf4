/*
 * Pins the big-endian layout of the A2L measurement, computation method and table records by
 * comparing written objects with hex literals, then reads the same bytes back. A frame is a
 * four-byte length that doesn't count itself, a four-byte version and then the fields; a null text
 * is written as ffffffff, an empty one as length 0. Reading goes either through a pointer, which
 * yields a new object, or into an existing one, and the two treat live state outside the bytes
 * differently. Sample builders and golden constants describe the same objects, so they have to
 * change together.
 */
#include "record_test_util.h"
#include "streamingclass_a2l_compu.h"
#include "streamingclass_a2l_measurement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

using recordtest::hex;

namespace {

// A measurement as constructed, data type 0.
const QByteArray kConstructedGolden =
    hex("0000003a 00000001 | ffffffff ffffffff | 00 | ffffffff"
        "0000000000000000 0000000000000000 | ffffffffffffffff | 00 | 0000000000000000 | 02 | 00000000 | 0000 | 00");

StreamingClass_A2L_MEASUREMENT sampleMeasurement()
{
    StreamingClass_A2L_MEASUREMENT m;
    m.name = QStringLiteral("n");
    // Empty but not null, so the sample covers the length 0 form while the constructed record
    // covers ffffffff.
    m.long_identifier = QLatin1String("");
    m.data_type = A2L_SWORD;
    m.conversion = QStringLiteral("cm");
    m.lower_limit = -1.0;
    m.upper_limit = 2.0;
    m.bit_mask = 0x0FF0;
    m.bit_operation = A2L_BITOP_RIGHT_SHIFT;
    m.shift_count = 4;
    m.byte_order = A2L_MSB_FIRST;
    m.ecu_address = 0x12345678;
    // A negative value shows that the extension is a signed 16-bit field: -2 is written as fffe.
    m.ecu_address_extension = -2;
    m.selection_flags = 0x03;
    return m;
}

// Texts are UTF-16, so one letter of name and two of conversion add 2 + 4 bytes to the 58 of a
// constructed body, which gives the length 0x40 = 64.
const QByteArray kSampleGolden =
    hex("00000040 00000001 | 00000002 006e | 00000000 | 03 | 00000004 0063 006d"
        "bff0000000000000 4000000000000000 | 0000000000000ff0 | 03 | 0000000000000004 | 03 | 12345678 | fffe | 03");

TEST(A2lMeasurement, ConstructedMeasurementIsTheDocumentedSixtyTwoBytes)
{
    const QByteArray bytes = recordtest::bytesOf(StreamingClass_A2L_MEASUREMENT());
    EXPECT_EQ(bytes.size(), 62);
    EXPECT_EQ(bytes, kConstructedGolden);
}

TEST(A2lMeasurement, GoldenBytesBothWaysAndLiveStateStaysOut)
{
    StreamingClass_A2L_MEASUREMENT m = sampleMeasurement();
    // Five live fields change here, yet the bytes must still be those of an untouched sample.
    m.start_pid = 9;
    m.value = 3.5;
    m.value_is_raw = 1;
    m.helper_raw_bytes[5] = 0xAA;
    m.helper_raw_bytes_set[5] = 1;
    EXPECT_EQ(recordtest::bytesOf(m), kSampleGolden);

    QByteArray bytes = kSampleGolden;
    recordtest::Stream s(&bytes, QIODevice::ReadOnly);
    // The pointer reader allocates the record and leaves it to the caller to delete, hence the
    // unique_ptr. Its live fields start at zero.
    StreamingClass_A2L_MEASUREMENT* p = nullptr;
    *s >> p;
    std::unique_ptr<StreamingClass_A2L_MEASUREMENT> back(p);
    EXPECT_EQ(*back, m);
    // Needs a check of its own, because the equality above doesn't look at the selection flags.
    EXPECT_EQ(back->selection_flags, 0x03);
    EXPECT_EQ(back->start_pid, 0);
    EXPECT_EQ(back->value, 0.0);
    EXPECT_EQ(back->helper_raw_bytes[5], 0);
    EXPECT_EQ(back->helper_raw_bytes_set[5], 0);

    // The in-place reader keeps the live state.
    recordtest::readInto(kSampleGolden, m);
    EXPECT_EQ(m.value, 3.5);
    EXPECT_EQ(m.helper_raw_bytes[5], 0xAA);
}

TEST(A2lMeasurement, EqualityIgnoresSelectionAndLiveStateOnly)
{
    StreamingClass_A2L_MEASUREMENT a = sampleMeasurement(), b = sampleMeasurement();
    b.selection_flags = 0;
    b.value = 1;
    b.helper_raw_bytes[0] = 1;
    EXPECT_TRUE(a == b);
    b.ecu_address_extension = 0;
    EXPECT_TRUE(a != b);
    // Limits compare as plain doubles, and NaN is unequal to itself. A record with a NaN limit
    // therefore differs even from itself.
    StreamingClass_A2L_MEASUREMENT nan = sampleMeasurement();
    nan.upper_limit = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(nan == nan);
}

// With no bytes at all the reader still hands out an object, but its fields are zero and not the
// constructor's values, which are all ones for the mask and 2 for the byte order.
TEST(A2lMeasurement, EmptyStreamGivesZeroMaskAndByteOrder)
{
    QByteArray empty;
    recordtest::Stream s(&empty, QIODevice::ReadOnly);
    StreamingClass_A2L_MEASUREMENT* p = nullptr;
    *s >> p;
    std::unique_ptr<StreamingClass_A2L_MEASUREMENT> m(p);
    EXPECT_EQ(m->bit_mask, 0u);
    EXPECT_EQ(m->byte_order, 0);
}

TEST(A2lMeasurement, NewerVersionAndDamagedBlobs)
{
    StreamingClass_A2L_MEASUREMENT other = sampleMeasurement();
    other.name = QStringLiteral("second");
    // The first blob claims version 3 and carries five extra bytes. The reader must take the
    // fields it knows and skip the rest by the length; if it stopped after its last known field, b
    // would start inside the tail.
    QByteArray bytes =
        recordtest::withVersionAndTail(kSampleGolden, 3, hex("ffffffff 00")) + recordtest::bytesOf(other);
    recordtest::Stream s(&bytes, QIODevice::ReadOnly);
    StreamingClass_A2L_MEASUREMENT a, b;
    *s >> a >> b;
    EXPECT_EQ(a, sampleMeasurement());
    EXPECT_EQ(b, other);

    recordtest::readEveryCut<StreamingClass_A2L_MEASUREMENT>(kSampleGolden);
    recordtest::readEveryShortBody<StreamingClass_A2L_MEASUREMENT>(kSampleGolden);
}

TEST(A2lMeasurement, HelperByteDumpListsEveryByte)
{
    // Static because a lambda with captures can't become a plain handler function. It outlives the
    // test, so it is cleared for repeated runs.
    static QStringList lines;
    lines.clear();
    const QtMessageHandler old =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& msg) { lines << msg; });
    StreamingClass_A2L_MEASUREMENT m;
    m.helper_raw_bytes[1] = 0xAB;
    m.printHelperRawBytes();
    // Restored before the ASSERT below, which returns from the test on failure and would otherwise
    // leave the handler installed.
    qInstallMessageHandler(old);
    // Two heading lines, 64 byte lines and a closing line.
    ASSERT_EQ(lines.size(), 67);
    EXPECT_EQ(lines[0], QStringLiteral("######################"));
    EXPECT_EQ(lines[1], QStringLiteral("HELPER RAW BYTES:"));
    EXPECT_EQ(lines[2], QStringLiteral("Idx: 0 | Byte: 0x0")); // Qt's printf formatting, as qDebug has it
    EXPECT_EQ(lines[3], QStringLiteral("Idx: 1 | Byte: 0xab"));
    EXPECT_EQ(lines[66], QStringLiteral("######################"));
}

// --- computation methods and tables ---

StreamingClass_A2L_COMPU_METHOD sampleMethod()
{
    StreamingClass_A2L_COMPU_METHOD m;
    m.name = QStringLiteral("m");
    m.conversion_type = A2L_CONV_RAT_FUNC;
    m.unit = QStringLiteral("V");
    m.coeffs[1] = 1.0;
    m.coeffs[5] = 2.0;
    m.coeffs_linear[0] = -2.0;
    m.compu_tab_ref = QStringLiteral("t");
    return m;
}

TEST(A2lCompuMethod, GoldenBytesBothWays)
{
    // Length 0x5f = 95: version 4, name 6, null identifier 4, type 1, unit 6, six coefficients 48,
    // two linear coefficients 16, table reference 6 and null formula 4.
    const QByteArray golden =
        hex("0000005f 00000001 | 00000002 006d | ffffffff | 03 | 00000002 0056"
            "0000000000000000 3ff0000000000000 0000000000000000 0000000000000000 0000000000000000 4000000000000000"
            "c000000000000000 0000000000000000 | 00000002 0074 | ffffffff");
    EXPECT_EQ(recordtest::bytesOf(sampleMethod()), golden);
    const auto back = recordtest::readFrom<StreamingClass_A2L_COMPU_METHOD>(golden);
    EXPECT_EQ(back.name, QStringLiteral("m"));
    EXPECT_TRUE(back.long_identifier.isNull());
    EXPECT_EQ(back.get_conversionType(), A2L_CONV_RAT_FUNC);
    EXPECT_EQ(back.coeffs[5], 2.0);
    EXPECT_EQ(back.coeffs_linear[0], -2.0);
    EXPECT_EQ(back.compu_tab_ref, QStringLiteral("t"));
    EXPECT_TRUE(back.formula.isNull());
    recordtest::readEveryCut<StreamingClass_A2L_COMPU_METHOD>(golden);
    recordtest::readEveryShortBody<StreamingClass_A2L_COMPU_METHOD>(golden);
}

TEST(A2lCompuTab, ConstructionDefaults)
{
    EXPECT_EQ(StreamingClass_A2L_COMPU_TAB().conversion_type, A2L_CONV_TAB_NOINTP);
    EXPECT_EQ(StreamingClass_A2L_COMPU_VTAB().conversion_type, A2L_CONV_TAB_VERB);
}

TEST(A2lCompuTab, NumericTableGoldenBytesAndRowsReplaced)
{
    StreamingClass_A2L_COMPU_TAB t;
    t.name = QStringLiteral("t");
    // Stored as a 16-bit field apart from the row count, so it is set by hand and doesn't follow
    // from pairs.
    t.number_value_pairs = 2;
    for (double in : {0.0, 1.0}) {
        auto* p = new StreamingClass_A2L_COMPU_TAB_PAIR;
        p->in_value = in;
        p->out_value = in * 2 + 1;
        t.pairs.append(p);
    }
    // The rows are nested frames with their own length and version: 0x14 = 20 is 4 for the version
    // and 16 for two doubles. Input 1.0 gives output 3.0, written as 4008000000000000.
    const QByteArray golden = hex("00000045 00000001 | 00000002 0074 | ffffffff | 05 | 0002 | 00000002"
                                  "00000014 00000001 0000000000000000 3ff0000000000000"
                                  "00000014 00000001 3ff0000000000000 4008000000000000");
    EXPECT_EQ(recordtest::bytesOf(t), golden);

    StreamingClass_A2L_COMPU_TAB back;
    back.pairs.append(new StreamingClass_A2L_COMPU_TAB_PAIR); // replaced, deleted by the reader (ASan)
    recordtest::readInto(golden, back);
    ASSERT_EQ(back.pairs.size(), 2);
    EXPECT_EQ(back.pairs[1]->out_value, 3.0);
    EXPECT_EQ(back.number_value_pairs, 2);
    EXPECT_EQ(recordtest::bytesOf(back), golden);

    // Even a cut behind the complete first row must give no rows: a table is read whole or left
    // empty.
    recordtest::readEveryCut<StreamingClass_A2L_COMPU_TAB>(golden, [&](int n, const StreamingClass_A2L_COMPU_TAB& r) {
        if (n < golden.size()) {
            EXPECT_TRUE(r.pairs.isEmpty());
        }
    });
    recordtest::readEveryShortBody<StreamingClass_A2L_COMPU_TAB>(golden);
    // A row count of 2^31 over two real rows: no rows, no huge allocation.
    QByteArray huge = golden;
    // Offset 21 is the row count: length and version 8, name 6, null identifier 4, type 1,
    // number_value_pairs 2.
    huge.replace(8 + 6 + 4 + 1 + 2, 4, hex("80000000"));
    StreamingClass_A2L_COMPU_TAB hugeBack;
    recordtest::readInto(huge, hugeBack);
    EXPECT_TRUE(hugeBack.pairs.isEmpty());
}

TEST(A2lCompuTab, VerbalTableRoundTripAndDeepCopy)
{
    StreamingClass_A2L_COMPU_VTAB v;
    v.name = QStringLiteral("v");
    v.number_value_pairs = 1;
    auto* row = new StreamingClass_A2L_COMPU_VTAB_PAIR;
    row->value = -1;
    row->text = QStringLiteral("Off");
    v.pairs.append(row);
    const QByteArray bytes = recordtest::bytesOf(v);
    // Skips the same 21 bytes of head as above. The row's length 0x12 = 18 covers version 4, the
    // value as a 32-bit integer 4, text length 4 and three UTF-16 letters 6.
    EXPECT_EQ(bytes.mid(8 + 6 + 4 + 1 + 2), hex("00000001 | 00000012 00000001 ffffffff 00000006 004f 0066 0066"));
    StreamingClass_A2L_COMPU_VTAB copy;
    recordframe::deepCopy(v, copy);
    ASSERT_EQ(copy.pairs.size(), 1);
    // The copy must have a row object of its own, or both tables would delete the same one.
    EXPECT_NE(copy.pairs[0], row);
    EXPECT_EQ(copy.pairs[0]->text, QStringLiteral("Off"));
    EXPECT_EQ(copy.conversion_type, A2L_CONV_TAB_VERB);
    recordtest::readEveryCut<StreamingClass_A2L_COMPU_VTAB>(bytes);
}

} // namespace

/*
 * Covers the DBC signal record and the free functions that work on lists of such signals. The
 * record tests compare one sample with its golden bytes, then damage, extend or cut those bytes
 * and check what the reader leaves behind. The list tests use SignalList, which deletes its
 * signals at the end, so a function that shared an object between two lists would cause a double
 * delete. Run-time value and user flags get special treatment throughout: equality ignores both,
 * the flags are stored and the value is not.
 */
#include "record_test_util.h"
#include "streamingclass_dbc_signal.h"

#include <gtest/gtest.h>

#include <memory>

using recordtest::hex;

namespace {

StreamingClass_DBC_Signal sample()
{
    StreamingClass_DBC_Signal s;
    s.name = QStringLiteral("Ab");
    s.unit = QStringLiteral("V");
    s.muxType = DBC_MUX_MULTIPLEXED;
    s.muxValue = 3;
    s.startBit = 8;
    s.bitLength = 16;
    // Differs from the constructor's 1, so a reader that skipped the field would be noticed.
    s.byteOrder = 0;
    s.valueType = 1;
    s.factor = 0.5;
    s.offset = -1.0;
    s.minimum = 0.0;
    s.maximum = 2.0;
    s.flags = 3;
    // Must not show up in the golden bytes, which have no place for the value.
    s.value = 99.0;
    s.dlc = 8;
    s.msgId = 0x1ABCDEF;
    s.isExtended = 1;
    return s;
}

// Length 0x48 = 72: version 4, name 8, unit 6, empty description 4 and 50 bytes of fixed fields.
const QByteArray kGolden =
    hex("00000048 00000001"
        "00000004 0041 0062 | 00000002 0056 | 00000000" // name, unit, empty description
        "01 | 00000003 | 0008 | 0010 | 00 | 01"         // muxType muxValue startBit bitLength byteOrder valueType
        "3fe0000000000000 bff0000000000000 0000000000000000 4000000000000000"
        "03 | 08 | 01abcdef | 01"); // flags dlc msgId isExtended

TEST(DbcSignal, GoldenBytesBothWays)
{
    EXPECT_EQ(recordtest::bytesOf(sample()), kGolden);
    StreamingClass_DBC_Signal back;
    back.value = 4.0;
    EXPECT_EQ(recordtest::readInto(kGolden, back), QDataStream::Ok);
    EXPECT_EQ(back, sample());
    // Checked apart from the record, since equality ignores the flags.
    EXPECT_EQ(back.flags, 3);
    EXPECT_EQ(back.value, 4.0); // the in-place reader keeps the run-time value
}

TEST(DbcSignal, NewRecordHasEmptyTextsAndIntelByteOrder)
{
    const StreamingClass_DBC_Signal s;
    // The texts start empty and not null, which is why they are written as 00000000; a null
    // QString would be written as ffffffff.
    EXPECT_FALSE(s.name.isNull());
    EXPECT_EQ(s.byteOrder, 1);
    // Empty texts are written with the length 0; a body is the version, three texts and 50 bytes.
    EXPECT_EQ(recordtest::bytesOf(s).size(), 4 + 4 + 3 * 4 + 50);
    EXPECT_EQ(recordtest::bytesOf(s).mid(8, 12), hex("00000000 00000000 00000000"));
}

TEST(DbcSignal, AllocatingReaderStartsWithValueZero)
{
    QByteArray bytes = kGolden;
    recordtest::Stream s(&bytes, QIODevice::ReadOnly);
    StreamingClass_DBC_Signal* p = nullptr;
    *s >> p;
    std::unique_ptr<StreamingClass_DBC_Signal> owned(p);
    ASSERT_TRUE(owned);
    EXPECT_EQ(*owned, sample());
    EXPECT_EQ(owned->value, 0.0);
}

TEST(DbcSignal, NewerVersionIsReadAndNextBlobStaysInStep)
{
    StreamingClass_DBC_Signal other = sample();
    other.name = QStringLiteral("next");
    // Version 2 with eight unknown bytes at the end. They have to be skipped by the length for the
    // second signal to start in the right place.
    QByteArray bytes = recordtest::withVersionAndTail(kGolden, 2, hex("0102030405060708")) + recordtest::bytesOf(other);
    recordtest::Stream s(&bytes, QIODevice::ReadOnly);
    StreamingClass_DBC_Signal a, b;
    *s >> a >> b;
    EXPECT_EQ(a, sample());
    EXPECT_EQ(b, other);
}

TEST(DbcSignal, EqualityIgnoresFlagsAndValueButNotLetterCase)
{
    StreamingClass_DBC_Signal a = sample(), b = sample();
    b.flags = 0;
    b.value = -5;
    EXPECT_EQ(a, b);
    // Goes through the three texts by member pointer. The two copies differ in the case of one
    // letter, so a comparison that ignored case would fail here.
    for (QString StreamingClass_DBC_Signal::*text : {&StreamingClass_DBC_Signal::name, &StreamingClass_DBC_Signal::unit,
                                                     &StreamingClass_DBC_Signal::description}) {
        StreamingClass_DBC_Signal c = sample();
        c.*text = QStringLiteral("ab");
        StreamingClass_DBC_Signal d = sample();
        d.*text = QStringLiteral("aB");
        EXPECT_NE(c, d);
    }
    StreamingClass_DBC_Signal e = sample();
    e.dlc = 4;
    EXPECT_NE(a, e);
}

TEST(DbcSignal, IdentityIsMessageFormatAndName)
{
    StreamingClass_DBC_Signal a = sample(), b = sample();
    // Scaling and position may change without making it another signal, which lets an updated
    // definition find its predecessor. A standard and an extended frame with the same number
    // remain different messages.
    b.factor = 7;
    b.startBit = 0;
    EXPECT_TRUE(a.is_same_signal(b));
    b.isExtended = 0;
    EXPECT_FALSE(a.is_same_signal(b));
}

TEST(DbcSignal, DamagedBlobsReadWithoutCrash)
{
    recordtest::readEveryCut<StreamingClass_DBC_Signal>(kGolden, [](int n, const StreamingClass_DBC_Signal& r) {
        if (n < kGolden.size()) {
            EXPECT_TRUE(r.name.isEmpty());
            EXPECT_EQ(r.byteOrder, 0); // a missing blob leaves zero, not the constructor's Intel
        }
    });
    recordtest::readEveryShortBody<StreamingClass_DBC_Signal>(kGolden);
    QByteArray huge = kGolden;
    // Offset 8 is the length of the name, right behind the blob's length and version.
    huge.replace(8, 4, hex("80000000")); // a name claiming 2 GiB
    const StreamingClass_DBC_Signal r = recordtest::readFrom<StreamingClass_DBC_Signal>(huge);
    EXPECT_TRUE(r.name.isEmpty());
}

// Owns its signals; add() returns a pointer for further setup that the caller must not delete.
struct SignalList {
    ~SignalList() { recordframe::deleteAll(list); }
    StreamingClass_DBC_Signal* add(const char* name, quint8 mux = DBC_MUX_NONE, quint8 flags = 0)
    {
        auto* s = new StreamingClass_DBC_Signal;
        s->name = QString::fromLatin1(name);
        s->muxType = mux;
        s->flags = flags;
        list.append(s);
        return s;
    }
    QStringList names() const
    {
        QStringList n;
        for (auto* s : list)
            n << s->name;
        return n;
    }
    QList<StreamingClass_DBC_Signal*> list;
};

TEST(DbcSignalList, RowsSkipMultiplexorSwitches)
{
    SignalList l;
    l.add("S0");
    l.add("M", DBC_MUX_SWITCH);
    StreamingClass_DBC_Signal* s1 = l.add("S1", DBC_MUX_MULTIPLEXED);
    EXPECT_EQ(count_dbc_signals_without_multiplexors(l.list), 2);
    // Rows count signals without the switch "M", so row 1 is list index 2.
    EXPECT_EQ(dbc_signal_at(1, l.list), s1);
    EXPECT_EQ(dbc_signal_at(5, l.list), s1); // no such row: the last signal
    // Reading past the end falls back to a signal, but removing past the end does nothing;
    // otherwise a stale row number would delete the wrong signal.
    remove_dbc_signal_at(7, l.list);
    EXPECT_EQ(l.names(), (QStringList{"S0", "M", "S1"}));
    remove_dbc_signal_at(1, l.list);
    EXPECT_EQ(l.names(), (QStringList{"S0", "M"}));
}

TEST(DbcSignalList, MergeKeepsUserFlagsAndOwnsCopies)
{
    SignalList current, added;
    current.add("A", DBC_MUX_NONE, StreamingClass_DBC_Signal::kFlagRecord | StreamingClass_DBC_Signal::kFlagLive);
    current.add("B", DBC_MUX_NONE, StreamingClass_DBC_Signal::kFlagRecord);
    // Matches the existing "A" but has no flags and a new factor, so the merge has to combine both
    // sides: definition from here, flags from the current list.
    StreamingClass_DBC_Signal* a2 = added.add("A");
    a2->factor = 10;
    added.add("C", DBC_MUX_NONE, StreamingClass_DBC_Signal::kFlagLive);

    merge_dbc_signal_list(current.list, added.list);
    // The old "A" is taken out and its replacement appended, so it moves behind "B", which stays
    // although the added list lacks it.
    EXPECT_EQ(current.names(), (QStringList{"B", "A", "C"}));
    EXPECT_EQ(current.list[1]->flags, 3);
    EXPECT_EQ(current.list[1]->factor, 10);
    EXPECT_EQ(current.list[2]->flags, StreamingClass_DBC_Signal::kFlagLive);
    // The merge also writes the kept flags into the list passed as its source, so that argument
    // doesn't come back unchanged.
    EXPECT_EQ(a2->flags, 3);
    // Each list owns its own objects: both destructors run without a double delete (checked by ASan).
    EXPECT_NE(current.list[1], a2);
}

} // namespace

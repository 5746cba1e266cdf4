/*
 * Checks the blob format that records are stored in: a four-byte length, a four-byte version, then
 * the fields. Three small records use it through their stream operators, with HolderRecord nesting
 * the other two in lists and as a member, so blobs lie inside blobs. The tests compare exact
 * bytes, read older, newer, cut and damaged blobs, and require that the stream stays in step for
 * whatever follows. Ownership is checked through the liveItems counter, and damaged lengths are
 * compared with what Qt's own readers return for the same bytes.
 */
#include "record_test_util.h"
#include "streaming_frame.h"

#include <gtest/gtest.h>

using recordtest::hex;

namespace {

// Stand-in records that exercise the frame the way real records use it.
struct FlagRecord {
    quint8 enabled = 0;
};
QDataStream& operator<<(QDataStream& out, const FlagRecord& r)
{
    // The length is written by writeBlob; the lambda writes just the fields. Its order has to
    // match that of the reader.
    return recordframe::writeBlob(out, 1, [&](QDataStream& s) { s << r.enabled; });
}
QDataStream& operator>>(QDataStream& in, FlagRecord& r)
{
    // The version is ignored because this record has had a single layout.
    return recordframe::readBlob(in, [&](QDataStream& s, qint32) { s >> r.enabled; });
}

int liveItems = 0; // counts ItemRecord objects to catch leaks and double deletes

struct ItemRecord {
    ItemRecord() { ++liveItems; }
    // Copies have to be counted too, since the destructor counts down for them as well. Assignment
    // makes no new object and therefore leaves the counter alone.
    ItemRecord(const ItemRecord& o) : name(o.name), number(o.number) { ++liveItems; }
    ~ItemRecord() { --liveItems; }
    ItemRecord& operator=(const ItemRecord&) = default;
    QString name;
    qint32 number = 0;
    // -1 means never read, which keeps it apart from version 0, the one an exhausted stream
    // delivers.
    qint32 versionRead = -1;
    double addedInV2 = 7.5; // default when an older blob lacks it
};
QDataStream& operator<<(QDataStream& out, const ItemRecord& r)
{
    // The field that version 2 added stands last, so the start of the body has the same layout in
    // both versions.
    return recordframe::writeBlob(out, 2, [&](QDataStream& s) { s << r.name << r.number << r.addedInV2; });
}
QDataStream& operator>>(QDataStream& in, ItemRecord& r)
{
    return recordframe::readBlob(in, [&](QDataStream& s, qint32 v) {
        r.versionRead = v;
        s >> r.name >> r.number;
        // A newer version such as 9 takes this branch too and gets the double. The other branch
        // sets the default explicitly, because the record being read into may still hold a value
        // from earlier use.
        if (v >= 2)
            s >> r.addedInV2;
        else
            r.addedInV2 = 7.5;
    });
}
QDataStream& operator>>(QDataStream& in, ItemRecord*& r)
{
    // The pointer is taken by reference so that readNew can set it; whoever holds the pointer
    // afterwards has to delete the object.
    return recordframe::readNew(in, r);
}

// Owns the objects behind items. Copying is deleted because two holders with the same pointers
// would both delete them.
struct HolderRecord {
    HolderRecord() = default;
    HolderRecord(const HolderRecord&) = delete;
    ~HolderRecord() { recordframe::deleteAll(items); }
    QList<qint32> numbers;
    QList<ItemRecord*> items;
    FlagRecord nested;
};
QDataStream& operator<<(QDataStream& out, const HolderRecord& r)
{
    return recordframe::writeBlob(out, 1, [&](QDataStream& s) {
        recordframe::writeList(s, r.numbers);
        recordframe::writePtrList(s, r.items);
        // The nested record is written as a complete blob with its own length and version, so its
        // reader works the same inside and outside a holder.
        s << r.nested;
    });
}
QDataStream& operator>>(QDataStream& in, HolderRecord& r)
{
    return recordframe::readBlob(in, [&](QDataStream& s, qint32) {
        recordframe::readList(s, r.numbers);
        // Deletes the items the record held before it puts the new ones in, so a holder that is
        // already filled can be read into.
        recordframe::readPtrList(s, r.items);
        s >> r.nested;
    });
}

// The caller owns the result; most tests pass it on to a list that is deleted later.
ItemRecord* item(const QString& name, qint32 number)
{
    auto* r = new ItemRecord;
    r->name = name;
    r->number = number;
    return r;
}

TEST(StreamingFrame, FlagRecordGoldenBytesBothWays)
{
    FlagRecord r;
    r.enabled = 1;
    // The length does not count itself: 4 bytes of version and 1 byte of flag make 5. Spaces and
    // bars in the text merely group the digits.
    EXPECT_EQ(recordtest::bytesOf(r), hex("00 00 00 05 | 00 00 00 01 | 01"));
    EXPECT_EQ(recordtest::readFrom<FlagRecord>(hex("00000005 00000001 01")).enabled, 1);
}

TEST(StreamingFrame, StringsDoublesAndNullTextsHaveTheirEncoding)
{
    ItemRecord r;
    r.name = QStringLiteral("Ab");
    r.number = -2;
    r.addedInV2 = 1.0;
    // 0x18 is 24: version 4, text length 4, two UTF-16 characters 4, number 4 and double 8. The
    // text length counts bytes, not characters, and numbers are big-endian.
    EXPECT_EQ(recordtest::bytesOf(r), hex("00000018 00000002 | 00000004 0041 0062 | fffffffe | 3ff0000000000000"));

    ItemRecord nullName; // QString() is the null string: count 0xFFFFFFFF
    const QByteArray nullBytes = recordtest::bytesOf(nullName);
    // Offset 8 lies behind the blob's length and version, where the length of the name begins.
    EXPECT_EQ(nullBytes.mid(8, 4), hex("ffffffff"));
    EXPECT_TRUE(recordtest::readFrom<ItemRecord>(nullBytes).name.isNull());

    ItemRecord emptyName;
    emptyName.name = QLatin1String("");
    const QByteArray emptyBytes = recordtest::bytesOf(emptyName);
    EXPECT_EQ(emptyBytes.mid(8, 4), hex("00000000"));
    const ItemRecord back = recordtest::readFrom<ItemRecord>(emptyBytes);
    EXPECT_TRUE(back.name.isEmpty());
    // Null and empty texts have different codes and must still differ after reading.
    EXPECT_FALSE(back.name.isNull());
}

TEST(StreamingFrame, OlderVersionGetsDefaultsNewerVersionSkipsItsExtraFieldsAndStaysInStep)
{
    ItemRecord r;
    r.name = QStringLiteral("x");
    r.number = 5;
    r.addedInV2 = 3.0;
    // Bytes 8 to 17 of this blob are the fields of version 1: text length 4, one character 2,
    // number 4. Wrapped again with version 1 they make an old record.
    const QByteArray golden = recordtest::bytesOf(r);

    // Version 1 had no double.
    const ItemRecord older = recordtest::readFrom<ItemRecord>(recordtest::blob(1, golden.mid(8, 10)));
    EXPECT_EQ(older.versionRead, 1);
    EXPECT_EQ(older.number, 5);
    EXPECT_EQ(older.addedInV2, 7.5);

    // Version 9 with unknown fields, followed by another blob in the same stream.
    FlagRecord flag;
    flag.enabled = 1;
    // The reader takes the fields it knows and leaves nine unknown bytes. It has to skip them by
    // the blob's length, or the flag record behind would be read from the wrong place.
    QByteArray stream =
        recordtest::withVersionAndTail(golden, 9, hex("deadbeef 0102030405")) + recordtest::bytesOf(flag);
    ItemRecord newer;
    FlagRecord next;
    recordtest::Stream s(&stream, QIODevice::ReadOnly);
    *s >> newer >> next;
    EXPECT_EQ(s->status(), QDataStream::Ok);
    EXPECT_EQ(newer.versionRead, 9);
    EXPECT_EQ(newer.name, QStringLiteral("x"));
    EXPECT_EQ(newer.addedInV2, 3.0);
    EXPECT_EQ(next.enabled, 1);
}

// The field reader runs even when there is no blob, with version 0. Old contents are therefore
// replaced by empty values and not kept, while the status tells the caller that the data ran out.
TEST(StreamingFrame, ExhaustedStreamReadsVersionZeroAndZeroFields)
{
    ItemRecord r;
    r.name = QStringLiteral("keep?");
    r.number = 9;
    EXPECT_EQ(recordtest::readInto(QByteArray(), r), QDataStream::ReadPastEnd);
    EXPECT_EQ(r.versionRead, 0);
    EXPECT_TRUE(r.name.isEmpty());
    EXPECT_EQ(r.number, 0);
}

TEST(StreamingFrame, ShortBodyReadsWhatItHoldsAndTheNextBlobStaysInStep)
{
    ItemRecord r;
    r.name = QStringLiteral("abc");
    r.number = 77;
    const QByteArray golden = recordtest::bytesOf(r);
    // 4 + 6 bytes are the text length and three UTF-16 characters. The blob's own length fits this
    // shorter body, so it is the record that is incomplete and not the stream.
    QByteArray cut = recordtest::blob(2, golden.mid(8, 4 + 6)); // the name only
    FlagRecord flag;
    flag.enabled = 1;
    cut += recordtest::bytesOf(flag);
    ItemRecord back;
    FlagRecord next;
    recordtest::Stream s(&cut, QIODevice::ReadOnly);
    *s >> back >> next;
    EXPECT_EQ(back.name, QStringLiteral("abc"));
    EXPECT_EQ(back.number, 0);
    EXPECT_EQ(next.enabled, 1);
    // Running out of fields inside a body must not mark the outer stream as failed, since it still
    // has a good blob to deliver.
    EXPECT_EQ(s->status(), QDataStream::Ok);
}

// The inner block makes both holders go out of scope before the counter is checked.
TEST(StreamingFrame, ListsAndPointerListsRoundTripAndReplaceOwnedElements)
{
    {
        HolderRecord h;
        h.numbers = {1, -2, 3};
        h.items = {item(QStringLiteral("a"), 1), item(QStringLiteral("b"), 2)};
        h.nested.enabled = 1;
        const QByteArray bytes = recordtest::bytesOf(h);

        HolderRecord back;
        back.items = {item(QStringLiteral("old"), 0)}; // replaced by the reader, not leaked
        recordtest::readInto(bytes, back);
        EXPECT_EQ(back.numbers, (QList<qint32>{1, -2, 3}));
        ASSERT_EQ(back.items.size(), 2);
        EXPECT_EQ(back.items[1]->name, QStringLiteral("b"));
        EXPECT_EQ(back.items[1]->number, 2);
        EXPECT_EQ(back.nested.enabled, 1);
        // Writing the copy again compares everything at once, including fields that have no check
        // of their own.
        EXPECT_EQ(recordtest::bytesOf(back), bytes);
    }
    EXPECT_EQ(liveItems, 0);
}

TEST(StreamingFrame, ListWhoseCountPromisesTooMuchEndsUpEmptyWithoutHugeAllocation)
{
    // Counts of 2^31 and 2^32-1 followed by two real elements: nothing may be reserved from the count.
    const QByteArray twoInts = hex("00000001 00000002");
    // The temporary unique_ptrs delete their items at the end of the statement, so that the
    // counter is back at 0 before the loop.
    const QByteArray twoItems = recordtest::bytesOf(*std::unique_ptr<ItemRecord>(item(QStringLiteral("a"), 1)))
                                + recordtest::bytesOf(*std::unique_ptr<ItemRecord>(item(QStringLiteral("b"), 2)));
    // The count 3 is a plausible one that is too large by just one element. It has to end like the
    // huge ones: the two elements already read are dropped, not returned as a partial list.
    for (const char* count : {"80000000", "ffffffff", "00000003"}) {
        SCOPED_TRACE(count);
        QByteArray bytes = hex(count) + twoInts;
        // The old entry shows that a failed read empties the list and does not leave former
        // contents.
        QList<qint32> numbers{42};
        recordtest::Stream s(&bytes, QIODevice::ReadOnly);
        recordframe::readList(*s, numbers);
        EXPECT_TRUE(numbers.isEmpty());
        EXPECT_EQ(s->status(), QDataStream::ReadPastEnd);

        {
            QByteArray pbytes = hex(count) + twoItems;
            // After the failed read the list has no pointers left, so the reader itself must have
            // deleted this old item and the ones it had created.
            QList<ItemRecord*> items{item(QStringLiteral("old"), 0)};
            recordtest::Stream ps(&pbytes, QIODevice::ReadOnly);
            recordframe::readPtrList(*ps, items);
            EXPECT_TRUE(items.isEmpty());
        }
        EXPECT_EQ(liveItems, 0);
    }
}

TEST(StreamingFrame, ListReaderRestoresAFailedStatusFoundOnEntry)
{
    QByteArray bytes = hex("00000001 00000005");
    recordtest::Stream s(&bytes, QIODevice::ReadOnly);
    // QDataStream keeps its first error until it is reset. The reader needs a clean status to
    // notice its own failures, so it sets the old one aside, reads the element normally and puts
    // the error back at the end.
    s->setStatus(QDataStream::ReadCorruptData);
    QList<qint32> numbers;
    recordframe::readList(*s, numbers);
    EXPECT_EQ(numbers, QList<qint32>{5});
    EXPECT_EQ(s->status(), QDataStream::ReadCorruptData);
}

TEST(StreamingFrame, DamagedHolderBlobsReadWithoutCrashOrLeak)
{
    {
        HolderRecord h;
        h.numbers = {1, 2};
        h.items = {item(QStringLiteral("a"), 1), item(QStringLiteral("bb"), 2)};
        const QByteArray golden = recordtest::bytesOf(h);
        recordtest::readEveryCut<HolderRecord>(golden, [&](int n, const HolderRecord& r) {
            // A cut at any point, even behind both items, leaves the item list empty. The guard
            // leaves out the whole blob, where two items are right.
            if (n < golden.size()) {
                EXPECT_TRUE(r.items.isEmpty()) << n;
            }
        });
        // No values are checked here: the reads must simply finish, and the counter below shows
        // leaked or doubly deleted items.
        recordtest::readEveryShortBody<HolderRecord>(golden);
        // Every count field replaced by 2^31.
        QByteArray huge = golden;
        // Offset 8 is the first field of the holder, the count of numbers. No such amount follows,
        // so the list ends up empty.
        huge.replace(8, 4, hex("80000000"));
        HolderRecord r;
        recordtest::readInto(huge, r);
        EXPECT_TRUE(r.numbers.isEmpty());
    }
    EXPECT_EQ(liveItems, 0);
}

TEST(StreamingFrame, DeepCopyGoesThroughTheBlob)
{
    ItemRecord a;
    a.name = QStringLiteral("copy me");
    a.number = 12;
    a.addedInV2 = -1.25;
    ItemRecord b;
    recordframe::deepCopy(a, b);
    EXPECT_EQ(b.name, a.name);
    EXPECT_EQ(b.number, 12);
    EXPECT_EQ(b.addedInV2, -1.25);
    // The value 2 can come only from the reader, so the copy was made by writing a and reading it
    // back.
    EXPECT_EQ(b.versionRead, 2);
    // Copying a record onto itself must keep its contents, so they have to be written out
    // completely before reading begins.
    recordframe::deepCopy(b, b);
    EXPECT_EQ(b.name, a.name);

    // a and b are still alive, so the starting count is not 0 and has to be remembered.
    const int before = liveItems;
    {
        QList<ItemRecord*> source{item(QStringLiteral("s"), 3)};
        QList<ItemRecord*> copies = recordframe::deepCopyList(source);
        ASSERT_EQ(copies.size(), 1);
        // The copies are separate objects, which is why both lists are deleted below.
        EXPECT_NE(copies[0], source[0]);
        EXPECT_EQ(copies[0]->number, 3);
        recordframe::deleteAll(source);
        recordframe::deleteAll(copies);
    }
    EXPECT_EQ(liveItems, before);
}

// A buffer that remembers the most bytes it was asked for at once.
class AskedBuffer : public QBuffer {
public:
    using QBuffer::QBuffer;
    qint64 mostAsked = 0;

protected:
    // Notes the size requested, not the size delivered: a request for 2 GB from a tiny buffer
    // would return few bytes but still show up here.
    qint64 readData(char* data, qint64 maxSize) override
    {
        mostAsked = std::max(mostAsked, maxSize);
        return QBuffer::readData(data, maxSize);
    }
};

// A damaged length, of a blob or of a text or byte array in it, is a damaged record: the reader takes what there
// is, as a stream does at its end, and never asks for (or makes room for) the bytes the length claims.
TEST(StreamingFrame, ADamagedLengthIsACutRecordWithoutRoomMadeForWhatItClaims)
{
    ItemRecord r;
    r.name = QStringLiteral("name");
    r.number = 5;
    const QByteArray golden = recordtest::bytesOf(r);
    struct Case {
        const char* what;
        int at; // offset of the length
        const char* length;
    } cases[] = {
        {"the blob's length", 0, "7ffffff0"},
        {"the blob's length, 2^32 - 2", 0, "fffffffe"},
        {"the name's length", 8, "7ffffff0"},
        {"the name's length, odd", 8, "00100001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray bytes = golden;
        // Four bytes replace four, so the data keeps its size and just the length is wrong. The
        // odd length cannot be right for UTF-16 text, which has two bytes per unit.
        bytes.replace(c.at, 4, hex(c.length));
        // What Qt's own readers make of it, from the same bytes.
        QString qtName;
        qint32 qtNumber = -1;
        QDataStream::Status qtStatus = QDataStream::Ok;
        {
            QByteArray copy = bytes;
            QDataStream s(&copy, QIODevice::ReadOnly);
            recordframe::prepareStream(s);
            QByteArray body;
            s >> body;
            QDataStream fields(body);
            recordframe::prepareStream(fields);
            qint32 version = 0;
            fields >> version >> qtName >> qtNumber;
            qtStatus = s.status();
        }
        AskedBuffer buffer(&bytes);
        // Unbuffered matters: otherwise QIODevice would fill its own buffer in chunks of its
        // choosing, and mostAsked would show those and not the reader's requests.
        buffer.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        QDataStream s(&buffer);
        recordframe::prepareStream(s);
        ItemRecord back;
        s >> back;
        EXPECT_LE(buffer.mostAsked, bytes.size());
        EXPECT_EQ(s.status(), qtStatus);
        EXPECT_TRUE(s.atEnd());
        EXPECT_EQ(back.name, qtName);
        EXPECT_EQ(back.name.isNull(), qtName.isNull());
        EXPECT_EQ(back.number, qtNumber);
    }
}

// Texts and byte arrays read with their lengths checked give what Qt's readers give, value, status and what is
// consumed, for every length and every cut, while never asking the device for more than it holds (or a length).
TEST(StreamingFrame, CheckedTextsAndByteArraysReadAsQtReadsThem)
{
    // In turn: the null marker, an empty value, a complete text, an odd length, a length two bytes
    // too long and a huge one.
    const QByteArray payloads[] = {hex("ffffffff"), hex("00000000"), hex("00000004 0041 0062"), hex("00000003 0041 00"),
                                   hex("00000006 0041 0062"), hex("7ffffff0 0041")};
    for (const QByteArray& payload : payloads) {
        for (int n = 0; n <= payload.size(); ++n) {
            for (const bool text : {true, false}) {
                SCOPED_TRACE(payload.left(n).toHex().toStdString() + (text ? " as text" : " as bytes"));
                // The extra byte shows whether a reader stops right behind the value. It also
                // completes a cut length: 00 00 00 followed by 5a is read as length 90 with
                // nothing behind it.
                const QByteArray bytes = payload.left(n) + hex("5a");
                QByteArray qtCopy = bytes;
                QDataStream qt(&qtCopy, QIODevice::ReadOnly);
                recordframe::prepareStream(qt);
                QByteArray copy = bytes;
                AskedBuffer buffer(&copy);
                buffer.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
                QDataStream s(&buffer);
                recordframe::prepareStream(s);
                if (text) {
                    QString value = QStringLiteral("old");
                    QString qtValue = QStringLiteral("old");
                    recordframe::readText(s, value);
                    qt >> qtValue;
                    EXPECT_EQ(value, qtValue);
                    // Needed besides the comparison above, because Qt treats a null and an empty
                    // string as equal.
                    EXPECT_EQ(value.isNull(), qtValue.isNull());
                } else {
                    QByteArray value("old");
                    QByteArray qtValue("old");
                    recordframe::readBytes(s, value);
                    qt >> qtValue;
                    EXPECT_EQ(value, qtValue);
                    EXPECT_EQ(value.isNull(), qtValue.isNull());
                }
                EXPECT_EQ(s.status(), qt.status());
                EXPECT_EQ(buffer.pos(), qt.device()->pos());
                // The 4 is for data shorter than a length field, where the reader still asks for
                // four bytes.
                EXPECT_LE(buffer.mostAsked, std::max(copy.size(), 4)) << "at most what it holds, or a length";
            }
        }
    }
}

// A device that cannot seek back, as a socket: blobs are then built in a body array first.
class SequentialSink : public QIODevice {
public:
    // Tells the writer that it cannot go back to fill in the length once the body's size is known.
    bool isSequential() const override { return true; }
    QByteArray bytes;

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 len) override
    {
        bytes.append(data, int(len));
        return len;
    }
};

TEST(StreamingFrame, SequentialAndAppendingDevicesGetTheSameBytes)
{
    HolderRecord h;
    h.numbers = {7};
    h.items = {item(QStringLiteral("n"), 1)};
    h.nested.enabled = 1;
    const QByteArray direct = recordtest::bytesOf(h);

    SequentialSink sink;
    sink.open(QIODevice::WriteOnly);
    QDataStream s(&sink);
    recordframe::prepareStream(s);
    // Two blobs in a row show that the second one also starts cleanly on such a device.
    s << h << h;
    EXPECT_EQ(sink.bytes, direct + direct);

    // The blob starts at offset 2 here, so its length must land there and leave the two existing
    // bytes untouched.
    QByteArray appended = QByteArrayLiteral("xy");
    QBuffer buffer(&appended);
    buffer.open(QIODevice::WriteOnly | QIODevice::Append);
    QDataStream a(&buffer);
    recordframe::prepareStream(a);
    a << h;
    EXPECT_EQ(appended, QByteArrayLiteral("xy") + direct);
}

} // namespace

/*
 * Exercises the library's text blocks, file history block and time records. The two tests that
 * need a file write it, close it and only then read it back, one through raw bytes at the
 * positions `save` returned, the other through the independent checker's summary. The remaining
 * tests work in memory on encoding, buffer sizes and time conversion. The time zone test changes
 * the TZ variable of the whole process for a few lines and puts it back, so nothing that depends
 * on the zone may run beside it.
 */
#include "mdf4_test_util.h"

#include <QJsonArray>

using namespace mdf4test;

namespace {

TEST(M4TXBlock, LengthsOfWrittenTexts)
{
    const QString path = vkdtest::outputPath(QStringLiteral("texts.mf4"));
    MDF4File file;
    ASSERT_TRUE(file.create(path, "WrtrEx", 410));
    M4TXBlock empty, name(QStringLiteral("Timestamp"));
    const uint64_t pe = empty.save(&file, M4_SAVE_ALL), pn = name.save(&file, M4_SAVE_ALL);
    file.close();
    const QByteArray b = readAll(path);
    // The length counts the 24-byte header and the terminating zero but no padding: 24 + 0 + 1 =
    // 25 here, and 24 + 9 + 1 = 34 for "Timestamp".
    EXPECT_EQ(hdrLen(b, static_cast<qint64>(pe)), 25u);
    EXPECT_EQ(u8(b, static_cast<qint64>(pe) + 24), 0);
    EXPECT_EQ(hdrLen(b, static_cast<qint64>(pn)), 34u);
    EXPECT_EQ(b.mid(static_cast<int>(pn) + 24, 10), QByteArray("Timestamp\0", 10));
}

TEST(M4TXBlock, Utf8FromQString)
{
    // The last case holds five UTF-16 units with a zero in the middle; the text ends at that zero,
    // so only "ab" remains.
    const struct {
        QString text;
        QByteArray utf8;
    } cases[] = {
        {QString(QChar(0x00B0)), QByteArray("\xC2\xB0")},
        {QString(QChar(0x20AC)), QByteArray("\xE2\x82\xAC")},
        {QString::fromUtf8("\xF0\x9F\x98\x80"), QByteArray("\xF0\x9F\x98\x80")},
        {QStringLiteral("km/h"), QByteArray("km/h")},
        {QString::fromUtf16(u"ab\u0000cd", 5), QByteArray("ab")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(M4TXBlock(c.text).getUtf8().toHex(), c.utf8.toHex());
        EXPECT_EQ(M4MDBlock(c.text).getUtf8().toHex(), c.utf8.toHex());
    }
    EXPECT_EQ(M4TXBlock(QByteArray("x\0y", 3)).getUtf8(), QByteArray("x"));
    // The cast selects the pointer constructor; a null pointer must give an empty text.
    EXPECT_EQ(M4TXBlock(static_cast<const char*>(nullptr)).getLength(), 0u);
    EXPECT_EQ(M4MDBlock("<a/>").hdrID(), M4ID_MD);
}

TEST(M4TXBlock, BufferGrowsToTwiceItsCapacity)
{
    EXPECT_EQ(M4TXBlock("short").getCapacity(), 256u);
    const M4TXBlock long300(QByteArray(300, 'a'));
    EXPECT_EQ(long300.getLength(), 300u);
    // Capacity includes the terminating zero: 301 bytes do not fit in 256, so it doubles to 512.
    // For 2000 characters doubling is not enough, and the capacity becomes exactly 2001.
    EXPECT_EQ(long300.getCapacity(), 512u);
    EXPECT_EQ(M4TXBlock(QByteArray(2000, 'a')).getCapacity(), 2001u);
}

TEST(M4FHBlock, CommentIsLinkedOnce)
{
    const QString path = vkdtest::outputPath(QStringLiteral("history.mf4"));
    MDF4File file;
    ASSERT_TRUE(file.create(path, "WrtrEx", 410));
    auto fh = std::make_unique<M4FHBlock>();
    // The history block is the first one placed after the 64-byte identification and the 104-byte
    // header block: 64 + 104 = 168.
    EXPECT_EQ(fh->save(&file, M4_SAVE_PLACE), 168u);
    M4MDBlock first(
        QStringLiteral("<FHcomment>\r\n<TX>created</TX>\r\n<tool_id>\u00b0C</tool_id>\r\n</FHcomment>\r\n"));
    M4MDBlock second("<FHcomment/>");
    EXPECT_TRUE(fh->setComment(first));
    EXPECT_FALSE(fh->setComment(second));
    // Position 0 shows that the refused comment got no place in the file.
    EXPECT_EQ(second.getPosition(), 0u);
    m4TimeRecord t;
    t.time_ns = 1600000000000000000ull;
    t.time_flags = M4_TIME_FLAG_OFFSETS_VALID;
    fh->setTime(t);
    // Ownership moves to the header block here, so the time and the comment have to be set through
    // `fh` before this call.
    ASSERT_NE(file.getHD().addFH(std::move(fh)), nullptr);
    M4MDBlock hdComment("<HDcomment><TX>drive</TX></HDcomment>");
    ASSERT_TRUE(file.getHD().setTXorMD(hdComment, HD_MD_COMMENT));
    file.getHD().write(true, true);
    ASSERT_EQ(file.close(), 0);

    const QJsonObject summary = expectValidFile(path);
    const QJsonObject fhRead = summary.value(QStringLiteral("fh")).toArray().at(0).toObject();
    // JSON numbers are read as doubles; 1.6e18 is 2^21 * 5^17 and therefore exact, so comparing
    // for equality works.
    EXPECT_EQ(fhRead.value(QStringLiteral("time_ns")).toDouble(), 1.6e18);
    EXPECT_EQ(fhRead.value(QStringLiteral("time_flags")).toInt(), 2);
    EXPECT_TRUE(fhRead.value(QStringLiteral("comment")).toString().contains(QStringLiteral("\u00b0C")));
    EXPECT_EQ(summary.value(QStringLiteral("hd")).toObject().value(QStringLiteral("comment")).toString(),
              QStringLiteral("<HDcomment><TX>drive</TX></HDcomment>"));
}

TEST(M4Time, FileTimeArithmetic)
{
    m4TimeRecord t;
    m4TimeFromFileTime(t, m4FileTime{M4_FILETIME_1970});
    EXPECT_EQ(t.time_ns, 0u);

    m4TimeRecord local;
    local.time_ns = 3600ull * 1000000000ull;
    local.tz_offset_min = 60;
    local.dst_offset_min = 60;
    local.time_flags = M4_TIME_FLAG_OFFSETS_VALID;
    // One hour is 36,000,000,000 ticks of 100 ns; the hour of `time_ns` plus 60 minutes of each
    // offset makes three.
    EXPECT_EQ(m4TimeToFileTime(local).ticks, M4_FILETIME_1970 + 3ull * 36000000000ull);
    local.time_flags = 0;
    EXPECT_EQ(m4TimeToFileTime(local).ticks, M4_FILETIME_1970 + 36000000000ull) << "offsets only when valid";

    // 2024-02-29 13:45:30.250 UTC, a Thursday.
    m4TimeRecord leap;
    leap.time_ns = 1709214330250000000ull;
    m4SystemTime st;
    ASSERT_TRUE(m4TimeToSystemTime(leap, st));
    EXPECT_EQ(st.wYear, 2024);
    EXPECT_EQ(st.wMonth, 2);
    EXPECT_EQ(st.wDay, 29);
    EXPECT_EQ(st.wDayOfWeek, 4);
    EXPECT_EQ(st.wHour, 13);
    EXPECT_EQ(st.wMinute, 45);
    EXPECT_EQ(st.wSecond, 30);
    EXPECT_EQ(st.wMilliseconds, 250);
    m4FileTime back;
    ASSERT_TRUE(m4SystemTimeToFileTime(st, back));
    // The round trip is exact because the time has no part finer than a millisecond.
    EXPECT_EQ(back.ticks, m4TimeToFileTime(leap).ticks);

    // The third field is the day of the week. It says Sunday although 1 January 1601 was a Monday,
    // so the conversion must not depend on it.
    m4SystemTime first{1601, 1, 0, 1, 0, 0, 0, 0};
    ASSERT_TRUE(m4SystemTimeToFileTime(first, back));
    EXPECT_EQ(back.ticks, 0u);
    m4SystemTime bad{2023, 2, 0, 29, 0, 0, 0, 0};
    EXPECT_FALSE(m4SystemTimeToFileTime(bad, back));
    // A tick count with the top bit set must be refused.
    EXPECT_FALSE(m4FileTimeToSystemTime(m4FileTime{0x8000000000000000ull}, st));
}

TEST(M4Time, TimeZoneOfTheSystem)
{
    const QByteArray saved = qgetenv("TZ");
    qputenv("TZ", "Europe/Berlin");
    m4TimeRecord berlin;
    berlin.time_flags = M4_TIME_FLAG_LOCAL;
    // 1000 ticks of 100 ns past 1970 are the 100,000 ns expected below.
    m4TimeFromFileTime(berlin, m4FileTime{M4_FILETIME_1970 + 1000});
    qputenv("TZ", "UTC");
    m4TimeRecord utc;
    // Offset and flag are preset so that the checks can tell a cleared flag from one never set,
    // and an untouched offset from one overwritten with 0.
    utc.tz_offset_min = 5;
    utc.time_flags = M4_TIME_FLAG_OFFSETS_VALID;
    m4TimeFromFileTime(utc, m4FileTime{M4_FILETIME_1970});
    // A null value means TZ was not set at all, which differs from set but empty, so it is removed
    // rather than assigned.
    if (saved.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", saved);

    EXPECT_EQ(berlin.time_ns, 100000u);
    EXPECT_EQ(berlin.time_flags, M4_TIME_FLAG_LOCAL | M4_TIME_FLAG_OFFSETS_VALID);
    EXPECT_EQ(berlin.tz_offset_min, 60);
    EXPECT_EQ(berlin.dst_offset_min, 0);
    EXPECT_EQ(utc.time_flags, 0) << "a zone without daylight saving reports no offsets";
    EXPECT_EQ(utc.tz_offset_min, 5) << "the offsets stay as they were";
}

TEST(M4Time, NowIsCurrent)
{
    // Read between two readings of the same clock, in milliseconds: no window of time is assumed.
    const uint64_t beforeNs = static_cast<uint64_t>(QDateTime::currentMSecsSinceEpoch()) * 1000000ull;
    m4TimeRecord t;
    m4TimeNow(t);
    const uint64_t afterNs = static_cast<uint64_t>(QDateTime::currentMSecsSinceEpoch()) * 1000000ull;
    EXPECT_GE(t.time_ns, beforeNs);
    // `afterNs` is cut to whole milliseconds, so this bound also needs `m4TimeNow` to give whole
    // milliseconds: 5.7 ms would exceed a later reading of 5 ms.
    EXPECT_LE(t.time_ns, afterNs);
}

} // namespace

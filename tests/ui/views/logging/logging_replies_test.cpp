// The widget-free reading of the logging pages' replies: log-file lists, size and free-storage texts, the
// orientation pictures and command, the AGM value texts.
#include "logging_replies.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace logging_replies;

TEST(LogFileList, ReadsNameAndSizePerLineInReplyOrder)
{
    const LogFiles f = parse_logfile_list("logfiles=a.rld,10\r\nb.rld,2097152\r\n");
    EXPECT_EQ(f.names, (QStringList{QStringLiteral("a.rld"), QStringLiteral("b.rld")}));
    EXPECT_EQ(f.sizes, (QList<qint64>{10, 2097152}));
}

TEST(LogFileList, EdgeCases)
{
    struct Case {
        const char* reply;
        QStringList names;
        QList<qint64> sizes;
    };
    const QList<Case> cases = {
        // Only the key: no file, no error.
        {"logfiles=\r\n", {}, {}},
        // A name with commas is split at its last comma, and keeps its blanks.
        {"logfiles= a,b,c.rld,5\r\n", {QStringLiteral("a,b,c.rld")}, {5}},
        // Lines without a comma or starting with one are skipped; empty lines too.
        {"logfiles=x.rld\r\n,7\r\n\r\ny.rld,8\r\n", {QStringLiteral("y.rld")}, {8}},
        // Without the final line end nothing of the last line is lost.
        {"logfiles=a.rld,10\r\nb.rld,12345", {QStringLiteral("a.rld"), QStringLiteral("b.rld")}, {10, 12345}},
        {"logfiles=a.rld,1", {QStringLiteral("a.rld")}, {1}},
        // A size that is no number counts as 0; a 64-bit size is kept whole.
        {"logfiles=a.rld,lots\r\nb.rld,8589934592\r\n",
         {QStringLiteral("a.rld"), QStringLiteral("b.rld")},
         {0, 8589934592LL}},
        // Only the text up to the first zero byte counts.
        {"logfiles=a.rld,1\r\n", {QStringLiteral("a.rld")}, {1}},
    };
    for (const Case& c : cases) {
        const LogFiles f = parse_logfile_list(QByteArray(c.reply));
        EXPECT_EQ(f.names, c.names) << c.reply;
        EXPECT_EQ(f.sizes, c.sizes) << c.reply;
    }
    // Sizes no file can have are refused, the line kept for the message; the largest taken is 256 TiB.
    const LogFiles big = parse_logfile_list("logfiles=a.rld,281474976710656\r\nb.rld,281474976710657\r\n"
                                            "c.rld,9223372036854775807\r\nd.rld,-3\r\n");
    EXPECT_EQ(big.names, QStringList{QStringLiteral("a.rld")});
    EXPECT_EQ(big.sizes, QList<qint64>{281474976710656LL});
    EXPECT_EQ(big.refused, (QStringList{QStringLiteral("b.rld,281474976710657"),
                                        QStringLiteral("c.rld,9223372036854775807"), QStringLiteral("d.rld,-3")}));
    const QByteArray withZero = QByteArray("logfiles=a.rld,1\r\n\0b.rld,2\r\n", 29);
    EXPECT_EQ(parse_logfile_list(withZero).names, QStringList{QStringLiteral("a.rld")});
}

TEST(LogFileList, NamesOutsideAsciiStayIntact)
{
    const LogFiles f = parse_logfile_list(QStringLiteral("logfiles=Fahrt_\u00fc\u20ac.rld,3\r\n").toUtf8());
    EXPECT_EQ(f.names, QStringList{QStringLiteral("Fahrt_\u00fc\u20ac.rld")});
}

// A log's size reads in the unit that suits it, with one decimal cut (not rounded), so that a file shown
// below 1.0 MiB is below 1 MiB; the free storage in whole units.
TEST(SizeTexts, LogSizesWithADecimalAndFreeStorageBounds)
{
    struct Size {
        qint64 bytes;
        const char* text;
    };
    const Size sizes[] = {
        {0, "0 B"},
        {1023, "1023 B"},
        {1024, "1.0 KiB"},
        {230000, "224.6 KiB"},
        {1048575, "1023.9 KiB"},
        {1048576, "1.0 MiB"},
        {2097151, "1.9 MiB"},
        {5 * 1048576 + 7, "5.0 MiB"},
        {1073741823, "1023.9 MiB"},
        {1610612736, "1.5 GiB"},
        {-1, "-1 B"},
    };
    for (const Size& c : sizes)
        EXPECT_EQ(size_text(c.bytes), QString::fromLatin1(c.text)) << c.bytes;

    struct Case {
        const char* value;
        const char* text;
    };
    const Case cases[] = {
        {"1073741824", "1024 [MiB]"},
        {"1073741825", "1 [GiB]"},
        {"1610612736", "1 [GiB]"},
        {"1048576", "1024 [KiB]"},
        {"1048577", "1 [MiB]"},
        {"1023", "0 [KiB]"},
        {"0", "0 [KiB]"},
        {"abc", "---"},
        {"", "---"},
        {"-5", "---"},
        {"64424509440", "60 [GiB]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(free_space_text(QString::fromLatin1(c.value)), QString::fromLatin1(c.text)) << c.value;
}

TEST(Orientation, PicturesAtTheirResourcePathsAndTheCommand)
{
    EXPECT_EQ(orientation_picture(1), QStringLiteral(":/images/logger/P1_Logger1Top_0_xyz_to_yp_xp_zp.png"));
    EXPECT_EQ(orientation_picture(6), QStringLiteral(":/images/logger/P6_Logger1Bottom_90_xyz_to_ym_zm_xm_.png"));
    EXPECT_EQ(orientation_picture(24), QStringLiteral(":/images/logger/P24_Logger1Back_270_xyz_to_xm_yp_zp.png"));
    EXPECT_TRUE(orientation_picture(0).isEmpty());
    EXPECT_TRUE(orientation_picture(25).isEmpty());
    QStringList all;
    for (int n = 1; n <= kOrientations; ++n) {
        EXPECT_FALSE(all.contains(orientation_picture(n))) << n;
        all << orientation_picture(n);
    }

    InvertFlags flags{};
    flags[5] = true; // gyroscope z
    EXPECT_EQ(set_orientation_command(12, flags), QByteArray("set_orientation(12,0,0,0,0,0,1,0,0,0)\r\n"));
}

TEST(AgmValues, SignedWordsOverTheirDivisor)
{
    EXPECT_EQ(agm_value_text(1000000u, 1000000), QStringLiteral("+1.000"));
    EXPECT_EQ(agm_value_text(uint32_t(-250000), 1000000), QStringLiteral("-0.250"));
    EXPECT_EQ(agm_value_text(1500u, 1000), QStringLiteral("+1.500"));
    EXPECT_EQ(agm_value_text(0u, 1000), QStringLiteral("+0.000"));
    EXPECT_EQ(agm_value_text(uint32_t(INT32_MIN), 1000000), QStringLiteral("-2147.484")); // single precision first
}

// Reading the settings page's replies and inputs, without widgets.
#include "procstatusreply.h"
#include "settings_replies.h"

#include <gtest/gtest.h>

using namespace settings;

TEST(SettingsReplies, DottedIpv4IsFourPlainDecimals)
{
    for (const char* good : {"192.168.1.10", "0.0.0.0", "255.255.255.255", "10.0.0.1"})
        EXPECT_TRUE(isDottedIpv4(QString::fromLatin1(good))) << good;
    // Short, octal, hexadecimal and padded forms, out-of-range parts, blanks and signs.
    for (const char* bad :
         {"", "192.168.1", "192.168.1.1.1", "010.1.1.1", "1.1.1.00", "0x1.2.3.4", "256.1.1.1", "1.1.1.1000", " 1.1.1.1",
          "1.1.1.1 ", "1..1.1", "+1.1.1.1", "1.1.1.-1", "a.b.c.d", "3232235786", "1.1.1.1/24"})
        EXPECT_FALSE(isDottedIpv4(QString::fromLatin1(bad))) << bad;
}

// Tells two kinds of bad reply apart: BadForm when the text does not split into the expected
// parts, InvalidValue when it does but the numbers name no real time or date.
TEST(SettingsReplies, DateTimeReply)
{
    // Rows that are not Valid leave value as {}, because the loop compares it for Valid rows
    // alone.
    struct Case {
        const char* reply;
        DateTimeReply::Status status;
        QDateTime value;
    };
    // The date reads day, month, year: "07/03/2024" is 7 March. What stands before "=" is free and
    // may be empty. A part that is no number reads as 0, so "12:xx:00" is Valid as 12:00:00. The
    // oversized numbers are picked to look good once cut down: 257 would become day 1 in 8 bits,
    // and 65537 year 1 in 16 bits.
    const Case cases[] = {
        {"datetime=12:00:00 01/02/2020", DateTimeReply::Valid, QDateTime(QDate(2020, 2, 1), QTime(12, 0, 0))},
        {"  x=23:05:09   07/03/2024 \r\n", DateTimeReply::Valid, QDateTime(QDate(2024, 3, 7), QTime(23, 5, 9))},
        {"x = 23:05:09 07/03/2024", DateTimeReply::BadForm, {}}, // a blank after "=" makes three parts
        {"=1:2:3 4/5/2006", DateTimeReply::Valid, QDateTime(QDate(2006, 5, 4), QTime(1, 2, 3))},
        {"datetime=25:00:00 01/02/2020", DateTimeReply::InvalidValue, {}},
        {"datetime=12:00:00 31/02/2020", DateTimeReply::InvalidValue, {}},
        {"datetime=12:xx:00 01/02/2020", DateTimeReply::Valid, QDateTime(QDate(2020, 2, 1), QTime(12, 0, 0))},
        // Numbers beyond the clock's fields are no time, not a wrapped one (256 would be hour 0).
        {"datetime=256:00:00 01/02/2020", DateTimeReply::InvalidValue, {}},
        {"datetime=12:00:00 257/02/2020", DateTimeReply::InvalidValue, {}},
        {"datetime=-1:00:00 01/02/2020", DateTimeReply::InvalidValue, {}},
        {"datetime=12:00:00 01/02/65537", DateTimeReply::InvalidValue, {}},
        {"datetime 12:00:00 01/02/2020", DateTimeReply::BadForm, {}},
        {"a=b=12:00:00 01/02/2020", DateTimeReply::BadForm, {}},
        {"datetime=12:00:00", DateTimeReply::BadForm, {}},
        {"datetime=12:00 01/02/2020", DateTimeReply::BadForm, {}},
        {"datetime=12:00:00 01/02", DateTimeReply::BadForm, {}},
        {"datetime=12:00:00 01/02/2020 x", DateTimeReply::BadForm, {}},
        {"", DateTimeReply::BadForm, {}},
    };
    for (const Case& c : cases) {
        // Names the reply in each failure message, since the checks below are shared by all rows.
        SCOPED_TRACE(c.reply);
        const DateTimeReply r = parseDateTimeReply(QByteArray(c.reply));
        EXPECT_EQ(r.status, c.status);
        if (c.status == DateTimeReply::Valid) {
            EXPECT_EQ(r.value, c.value);
        }
    }
    // The text ends at a zero byte.
    EXPECT_EQ(parseDateTimeReply(QByteArray("d=1:2:3 4/5/2006\0 x", 19)).status, DateTimeReply::Valid);
}

// Each of the three levels is judged by itself, so a bad one does not spoil its neighbours; a
// wrong count of arguments rejects the whole reply.
TEST(SettingsReplies, DebugLevels)
{
    struct Case {
        const char* reply;
        bool three;
        bool valid[3];
        int level[3];
        bool lastIsNumber;
    };
    // The limits lie at 0 and 6: "6,6,6" is valid throughout, while 7 and -1 fail in their own
    // place only. The key is not checked, but a reply without "=" fails. A 0 at an invalid place
    // is a filler and is never compared.
    const Case cases[] = {
        {"lvl=1,2,3", true, {true, true, true}, {1, 2, 3}, true},
        {"any=1,7,2", true, {true, false, true}, {1, 0, 2}, true},
        {"any=1,2,x", true, {true, true, false}, {1, 2, 0}, false},
        {"any=6,6,6", true, {true, true, true}, {6, 6, 6}, true},
        {"any=-1,0,5", true, {false, true, true}, {0, 0, 5}, true},
        {"any=1,2", false, {}, {}, false},
        {"any=1,2,3,4", false, {}, {}, false},
        {"no key", false, {}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        const DebugLevelsReply r = parseDebugLevelsReply(QByteArray(c.reply));
        EXPECT_EQ(r.threeArguments, c.three);
        // Without three arguments the remaining fields carry no promise, so the test does not look
        // at them.
        if (!c.three)
            continue;
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(r.valid[i], c.valid[i]) << i;
            if (c.valid[i]) {
                EXPECT_EQ(r.level[i], c.level[i]) << i;
            }
        }
        EXPECT_EQ(r.lastIsNumber, c.lastIsNumber);
    }
}

TEST(ProcStatusReply, FieldsInOrderMissingOnesEmpty)
{
    // The separator is the two characters "^]". Here it yields 1, 100, "Done" and two empty texts,
    // in the order state, progress, green, red, black.
    ProcStatusReply r = ProcStatusReply::fromReply("1^]100^]Done^]^]");
    EXPECT_EQ(r.state, 1);
    EXPECT_EQ(r.progress, 100);
    EXPECT_EQ(r.text_green, QByteArray("Done"));
    EXPECT_TRUE(r.text_red.isEmpty());
    EXPECT_TRUE(r.text_black.isEmpty());

    QStringList fields;
    // The optional list receives every field, the sixth included, yet "extra" must not run into
    // text_black. The blank after "green" and the two bytes of a UTF-8 character must come through
    // unchanged.
    r = ProcStatusReply::fromReply("0^]10^]green ^]red \xC3\xA4^]black^]extra", &fields);
    EXPECT_EQ(fields.size(), 6);
    EXPECT_EQ(r.text_green, QByteArray("green "));
    EXPECT_EQ(r.text_red, QByteArray("red \xC3\xA4"));
    EXPECT_EQ(r.text_black, QByteArray("black"));

    // Fewer fields: what is missing reads as 0 or empty; a state that is no number counts as running.
    r = ProcStatusReply::fromReply("2^]5");
    EXPECT_EQ(r.state, 2);
    EXPECT_EQ(r.progress, 5);
    EXPECT_TRUE(r.text_green.isEmpty() && r.text_red.isEmpty() && r.text_black.isEmpty());
    r = ProcStatusReply::fromReply("busy");
    EXPECT_EQ(r.state, 0);
    EXPECT_EQ(r.progress, 0);
    // The explicit length keeps the zero byte inside the array; built from the literal alone, it
    // would already end there and the parser's own stop would go untested.
    r = ProcStatusReply::fromReply(QByteArray("0^]1^]a\0b^]c", 11));
    EXPECT_EQ(r.text_green, QByteArray("a"));
    EXPECT_TRUE(r.text_red.isEmpty());
}

TEST(ProcStatusReply, NoReplyOrErrorIsAFailure)
{
    // The word ERROR at the start is enough: blanks before it are skipped, and "ERRORS" shows that
    // neither "=" nor a number has to follow.
    for (const char* reply : {"", "ERROR=-1001", " ERROR=-1103\r\n", "ERRORS"}) {
        SCOPED_TRACE(reply);
        const ProcStatusReply r = ProcStatusReply::fromReply(QByteArray(reply));
        EXPECT_EQ(r.state, ProcStatusReply::Failed);
        // The substitute text goes into the green field, so code that shows only the red or black
        // text would show nothing for a failure.
        EXPECT_EQ(r.text_green, QByteArray("No CMD Reply.."));
        EXPECT_TRUE(r.text_red.isEmpty() && r.text_black.isEmpty());
    }
}

TEST(SettingsReplies, WlanAddressFromRunningWifiInterfaces)
{
    const QHostAddress v4(QStringLiteral("192.168.178.20"));
    const QHostAddress v6(QStringLiteral("fe80::1"));
    NetworkInterfaceInfo lan{QStringLiteral("eth0"), true, false, false, {QHostAddress(QStringLiteral("10.0.0.2"))}};
    // The IPv6 address comes first on purpose: taking the first address of the interface would
    // give the wrong result.
    NetworkInterfaceInfo wifi{QStringLiteral("wlp2s0"), true, false, true, {v6, v4}};
    NetworkInterfaceInfo wifiDown{
        QStringLiteral("wlan0"), false, false, true, {QHostAddress(QStringLiteral("1.2.3.4"))}};
    NetworkInterfaceInfo wifiV6{QStringLiteral("wlan1"), true, false, true, {v6}};
    // Marked as running and as Wi-Fi, with an IPv4 address, so the loopback flag alone can rule it
    // out.
    NetworkInterfaceInfo loop{QStringLiteral("lo"), true, true, true, {QHostAddress::LocalHost}};

    // The matching interface stands last, so each of the four before it has to be passed over for
    // its own reason: type, loopback, not running, no IPv4 address.
    EXPECT_EQ(wlanIpv4Address({lan, loop, wifiDown, wifiV6, wifi}), QStringLiteral("192.168.178.20"));
    EXPECT_EQ(wlanIpv4Address({lan, wifiDown, wifiV6, loop}), QStringLiteral("..."));
    EXPECT_EQ(wlanIpv4Address({}), QStringLiteral("..."));
    // Names say nothing: a Wi-Fi interface is known by its type.
    NetworkInterfaceInfo namedLikeWifi{QStringLiteral("wlan0"), true, false, false, {v4}};
    EXPECT_EQ(wlanIpv4Address({namedLikeWifi}), QStringLiteral("..."));
}

/*
 * Checks the decoding of an enumeration reply and the building and judging of the modules' text
 * commands, with no controller, link or ticks involved. Replies are made bit by bit from chosen
 * IDs and parsed into a slot table, which is then asked for the present slots and their IDs. The
 * command tests look at the finished bytes, so padding, lengths and number formats are fixed here.
 */
#include "n5tap_module_commands.h"

#include <QMap>

#include <gtest/gtest.h>

namespace {

// An enumeration reply with the given IDs in their slots (absent: all ones), bit 0x20 carrying the ID and
// `noise` in every other bit.
QByteArray enumerationOf(const QMap<int, QByteArray>& ids, uchar noise)
{
    QByteArray reply(n5tap::EnumerationReplySize, '\0');
    for (int s = 0; s < n5tap::ModuleSlots; ++s) {
        const QByteArray id = ids.value(s, QByteArray(10, char(0xFF)));
        for (int j = 0; j < 10; ++j)
            for (int b = 0; b < 8; ++b)
                reply[80 * s + 8 * j + b] = char((noise & ~0x20) | (((uchar(id[j]) >> (7 - b)) & 1) ? 0x20 : 0));
    }
    return reply;
}

TEST(N5TapEnumeration, ReadsOnlyBitFiveOfExactlyTwelveHundredBytes)
{
    struct Case {
        const char* name;
        QByteArray reply;
        bool parsed;
        QList<int> present;
        uchar idByte; // of every present slot, when the IDs are uniform
    };
    QList<int> all;
    for (int s = 0; s < 15; ++s)
        all << s;
    // 0xDF has bit 0x20 clear and the others set, so it reads as zeros. An ID of zeros still
    // counts as present, since an absent slot is one that reads as all ones.
    const Case cases[] = {
        {"0xDF: all present, IDs zero", QByteArray(1200, char(0xDF)), true, all, 0x00},
        {"0x20: none present", QByteArray(1200, char(0x20)), true, {}, 0},
        {"zeros: all present", QByteArray(1200, '\0'), true, all, 0x00},
        {"1199 bytes", QByteArray(1199, '\0'), false, {}, 0},
        {"1201 bytes", QByteArray(1201, '\0'), false, {}, 0},
    };
    for (const Case& c : cases) {
        n5tap::ModuleSlots15 table{};
        EXPECT_EQ(n5tap::parseEnumeration(c.reply, table), c.parsed) << c.name;
        EXPECT_EQ(n5tap::presentSlots(table), c.present) << c.name;
        for (int s : c.present)
            EXPECT_EQ(table[size_t(s)].id, (std::array<uint8_t, 10>{c.idByte, c.idByte, c.idByte, c.idByte, c.idByte,
                                                                    c.idByte, c.idByte, c.idByte, c.idByte, c.idByte}))
                << c.name;
    }
}

TEST(N5TapEnumeration, IdsOfPresentSlotsInSlotOrder)
{
    // The literal is split because a hex escape takes in every hex digit that follows, and \xB011
    // would be one escape.
    const QMap<int, QByteArray> ids{{1, "MODULE-001"},
                                    {11, "MODULE-\xB0"
                                         "11"}};
    for (uchar noise : {uchar(0x00), uchar(0xDF), uchar(0x5A)}) {
        n5tap::ModuleSlots15 table{};
        ASSERT_TRUE(n5tap::parseEnumeration(enumerationOf(ids, noise), table));
        EXPECT_EQ(n5tap::presentSlots(table), (QList<int>{1, 11}));
        EXPECT_EQ(n5tap::presentModuleIds(table), (QStringList{"MODULE-001", QStringLiteral("MODULE-\u00B011")}));
    }
}

TEST(N5TapCommands, ReadAndWriteAddressOneModuleInTwoNumberFormats)
{
    EXPECT_EQ(n5tap::enumerateCommand(), QByteArray(";AMOAD0\r\n"));
    // The read command takes the module number as a hex digit, 12 as C; the write command below
    // takes it in decimal.
    EXPECT_EQ(n5tap::readTedCommand(12), QByteArray(";2730;0;reeeC\r\n"));
    EXPECT_EQ(n5tap::readTedCommand(1), QByteArray(";2730;0;reee1\r\n"));

    const QByteArray w = n5tap::writeTedCommand(QStringLiteral("$MANUF=\u00B0"), 12);
    EXPECT_TRUE(w.startsWith(";$MANUF=\xB0 "));
    EXPECT_TRUE(w.endsWith(";2473;256;WREE12\r\n"));
    // The leading semicolon, the padded text and an 18-byte tail; for module 1 the tail is one
    // digit shorter, hence 2491.
    EXPECT_EQ(w.size(), 1 + 2473 + 18);
    EXPECT_EQ(n5tap::writeTedCommand(QStringLiteral("$MANUF=VKD"), 1).size(), 2491);

    // A text beyond 2473 characters is not cut; the length field grows with it.
    const QString longText(3000, QLatin1Char('x'));
    EXPECT_TRUE(n5tap::writeTedCommand(longText, 3).endsWith(";3000;256;WREE3\r\n"));
}

TEST(N5TapCommands, WriteAcknowledgement)
{
    EXPECT_TRUE(n5tap::isWriteAcknowledged("Ok\r\n"));
    EXPECT_TRUE(n5tap::isWriteAcknowledged("xxOk"));
    EXPECT_TRUE(n5tap::isWriteAcknowledged("Ok"));
    EXPECT_FALSE(n5tap::isWriteAcknowledged("O"));
    EXPECT_FALSE(n5tap::isWriteAcknowledged("OK\r\n"));
}

} // namespace

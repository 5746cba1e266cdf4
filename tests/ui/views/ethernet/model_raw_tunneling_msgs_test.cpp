// The list of tunnelled messages: the texts and colours of a row, trimming from the front, clearing.
#include "ethernet_test_support.h"
#include "model_raw_tunneling_msgs.h"
#include "tunnelingmsg.h"

#include <QAbstractItemModelTester>
#include <QBrush>
#include <QColor>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

struct RowCase {
    const char* name;
    // Shown as an unsigned decimal: the case with all 64 bits set must read 18446744073709551615,
    // where a signed conversion would give -1.
    uint64_t timestamp;
    // The channel decides the bus: 0 to 3 are the CAN channels and 4 to 6 the LIN channels. With
    // 7, the invalid one, the ID, DL and data columns show "-" whatever the message holds.
    int8_t channel;
    // 0 reads as Received and 1 as Sent, 2 has the text of the invalid value, and a number without
    // a text is shown itself, as in "Unknown: 9".
    uint8_t direction;
    // Padded with zeros to the width of the bus: eight hex digits on CAN, two on LIN. So 0x7DF
    // becomes 000007DF and 0x01 on REAR_LIN becomes 01.
    uint32_t id;
    // Supplies two columns, the byte count and the hex text. Empty data on a valid channel gives
    // "0" and an empty text, not the "-" of the invalid channel.
    QByteArray data;
    QStringList texts; // columns 0 to 5
    // Depends on the channel alone: D_CAN stays light gray even with the unknown direction 9.
    QColor colour;
};

// The number of columns comes from the model, so a column added or lost there makes the list
// comparison fail even if the other texts are right.
QStringList rowTexts(const ModelRawTunnelingMsgs& m, int row)
{
    QStringList t;
    for (int c = 0; c < m.columnCount(); ++c)
        t << m.data(m.index(row, c)).toString();
    return t;
}

} // namespace

TEST(ModelRawTunnelingMsgs, RowTextsAndColours)
{
    // Array order is row order, since each case is added once and in turn. A new case can go
    // anywhere, but the checks after the loop use row 0.
    const RowCase cases[] = {
        {"timestamp bytes 00..01 00",
         256,
         0,
         0,
         0x1,
         QByteArray(),
         {"256", "D_CAN", "Received", "00000001", "0", ""},
         QColor(Qt::lightGray)},
        {"CAN on A_CAN",
         1,
         2,
         0,
         0x7DF,
         QByteArray::fromHex("02010d"),
         {"1", "A_CAN", "Received", "000007DF", "3", "02 01 0D"},
         QColor("#fce1e4")},
        {"LIN without data",
         2,
         4,
         0,
         0x3C,
         QByteArray(),
         {"2", "FRONT_LIN", "Received", "3C", "0", ""},
         QColor("#ddedea")},
        {"sent on MR_CAN",
         3,
         1,
         1,
         0x18DAF110,
         QByteArray::fromHex("ff"),
         {"3", "MR_CAN", "Sent", "18DAF110", "1", "FF"},
         QColor("#e8dff5")},
        {"FAS_CAN, 64 bytes",
         0xFFFFFFFFFFFFFFFFull,
         3,
         0,
         0,
         QByteArray(64, '\xab'),
         {"18446744073709551615", "FAS_CAN", "Received", "00000000", "64",
          QString::fromLatin1(QByteArray(64, '\xab').toHex(' ').toUpper())},
         QColor("#fcf4dd")},
        {"REAR_LIN, 8 bytes",
         4,
         5,
         0,
         0x01,
         QByteArray::fromHex("0102030405060708"),
         {"4", "REAR_LIN", "Received", "01", "8", "01 02 03 04 05 06 07 08"},
         QColor("#daeaf6")},
        {"HANDLEBAR_LIN",
         5,
         6,
         0,
         0x2A,
         QByteArray::fromHex("aa"),
         {"5", "HANDLEBAR_LIN", "Received", "2A", "1", "AA"},
         QColor(Qt::white)},
        {"the invalid channel",
         6,
         7,
         2,
         0,
         QByteArray(),
         {"6", "OEM_TUNNELING_CH_MAX_INVALID", "OEM_TUNNELING_DIR_MAX_INVALID", "-", "-", "-"},
         QColor(Qt::red)},
        {"a direction without text",
         7,
         0,
         9,
         0,
         QByteArray(),
         {"7", "D_CAN", "Unknown: 9", "00000000", "0", ""},
         QColor(Qt::lightGray)},
    };
    ModelRawTunnelingMsgs model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    for (const RowCase& c : cases)
        model.add_message(ethtest::message(c.timestamp, c.channel, c.direction, c.id, c.data));
    for (int row = 0; row < int(std::size(cases)); ++row) {
        const RowCase& c = cases[row];
        EXPECT_EQ(rowTexts(model, row), c.texts) << c.name;
        // The colour belongs to the row, so each column must return the same one.
        for (int col = 0; col < model.columnCount(); ++col)
            EXPECT_EQ(model.data(model.index(row, col), Qt::BackgroundRole).value<QBrush>().color(), c.colour)
                << c.name;
        // The first column is left-aligned, while the ID column stands for the centred ones. The
        // roles come back as integers, hence the casts of the flags.
        EXPECT_EQ(model.data(model.index(row, 0), Qt::TextAlignmentRole).toInt(),
                  int(Qt::AlignLeft | Qt::AlignVCenter));
        EXPECT_EQ(model.data(model.index(row, 3), Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    }
    // A role the model does not serve must give an invalid variant, not an empty string.
    EXPECT_FALSE(model.data(model.index(0, 0), Qt::ToolTipRole).isValid());
    EXPECT_TRUE(model.flags(model.index(0, 0)) & Qt::ItemIsSelectable);
}

TEST(ModelRawTunnelingMsgs, HeadersOnlyHorizontal)
{
    ModelRawTunnelingMsgs model;
    QStringList headers;
    for (int c = 0; c < model.columnCount(); ++c)
        headers << model.headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(headers, QStringList({"Timestamp", "Channel", "Direction", "ID", "DL", "Raw Message"}));
    EXPECT_FALSE(model.headerData(0, Qt::Vertical).isValid());
    // Header texts are given for the display role only, even in the horizontal direction.
    EXPECT_FALSE(model.headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid());
}

TEST(ModelRawTunnelingMsgs, RemoveOldestAndClear)
{
    ModelRawTunnelingMsgs model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Three separate spies tell the kinds of change apart: adding must announce insertions,
    // trimming a removal, and clearing a reset.
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    // Each timestamp equals its row number, so the first cell tells how many rows have been
    // trimmed.
    for (int i = 0; i < 8; ++i)
        model.add_message(ethtest::message(uint64_t(i), 0, 0, 0, QByteArray()));
    EXPECT_EQ(inserted.count(), 8); // one announcement per message

    model.remove_oldest(3);
    ASSERT_EQ(removed.count(), 1); // one announcement for the three rows
    EXPECT_EQ(removed.at(0).at(1).toInt(), 0);
    // The last row is inclusive: removing three rows from the front announces 0 to 2, and the
    // message with timestamp 3 moves up to row 0.
    EXPECT_EQ(removed.at(0).at(2).toInt(), 2);
    EXPECT_EQ(model.rowCount(), 5);
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), QStringLiteral("3"));

    model.remove_oldest(50); // more than there are: every row goes
    EXPECT_EQ(model.rowCount(), 0);

    model.clear_list(); // an empty list still resets
    EXPECT_EQ(reset.count(), 1);
    model.add_message(ethtest::message(1, 0, 0, 0, QByteArray()));
    // This reset is the second one counted. Clearing a filled list announces a reset too, and no
    // row removals are needed for it.
    model.clear_list();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(reset.count(), 2);
}

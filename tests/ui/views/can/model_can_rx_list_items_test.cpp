// The received-message list on its own: how a frame finds its row, period and count, the cell texts, the
// comment edits and the saved text, byte for byte.
#include "model_can_rx_list_items.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <vector>

namespace {

// Builds a frame whose data bytes count up from "first", so that a test can tell frames apart by
// their data. The length is not checked against the data array; the largest one used here is 64.
CAN_Msg_Class frame(uint32_t id, int length, bool ext, uint32_t timestamp, uint8_t first = 0xA0)
{
    CAN_Msg_Class f;
    f.id = id;
    f.length = uint8_t(length);
    f.extended_id = ext ? 1 : 0;
    f.timestamp = timestamp;
    for (int i = 0; i < length; ++i)
        f.data[i] = uint8_t(first + i);
    return f;
}

// An invalid QVariant turns into an empty string here, so tests that must tell "no value" from
// "empty text" call data() directly and use isNull().
QString cell(const Model_CAN_Rx_List_Items& m, int row, int column, int role = Qt::DisplayRole)
{
    return m.data(m.index(row, column), role).toString();
}

} // namespace

TEST(RxList, FramesFindTheirRowByIdentifierFormatAndLength)
{
    Model_CAN_Rx_List_Items m;
    // The tester watches the model's signals from here on and aborts the run when the model breaks
    // the item model contract, so it has to exist before the first row is added.
    QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::Fatal);
    struct Step {
        CAN_Msg_Class f;
        int row;         // the row the frame must land in
        uint32_t period; // of that row afterwards
        uint32_t count;
    };
    // The steps share one model and run in order. Period is the distance to the row's previous
    // frame, 11000 - 1000 = 10000, and 0 for the first one. For the wrapped counter, 255 up to
    // 0xFFFFFFFF plus the new 256 give 511.
    const std::vector<Step> steps = {
        {frame(0x123, 8, false, 1000), 0, 0, 1},
        {frame(0x123, 8, true, 1000), 1, 0, 1},   // same identifier, 29-bit: a row of its own
        {frame(0x123, 12, false, 1000), 2, 0, 1}, // same identifier, another length
        {frame(0x123, 8, false, 11000), 0, 10000, 2},
        {frame(0x123, 8, false, 11000), 0, 0, 3}, // same timestamp
        {frame(0x7DF, 0, false, 0xFFFFFF00u), 3, 0, 1},
        {frame(0x7DF, 0, false, 256), 3, 511, 2}, // the counter wrapped
    };
    for (const Step& s : steps) {
        m.handleNewItem(&s.f);
        const CAN_RX_List_Item_Class* r = m.item(s.row);
        // ASSERT ends the test here, before a missing row would be dereferenced below.
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->id, s.f.id);
        EXPECT_EQ(r->period, s.period) << s.row;
        EXPECT_EQ(r->count, s.count) << s.row;
        EXPECT_EQ(r->timestamp, s.f.timestamp);
    }
    EXPECT_EQ(m.rowCount(), 4);
    // The second flag takes no part in the key and is copied when the row is made.
    CAN_Msg_Class flagged = frame(0x123, 8, false, 12000, 0x10);
    // Identifier, format and length match row 0, so this frame must update that row although the
    // flag differs. Its data, counting up from 0x10, proves where it went.
    flagged.flag_bit29 = 1;
    m.handleNewItem(&flagged);
    EXPECT_EQ(m.rowCount(), 4);
    EXPECT_EQ(cell(m, 0, 2), QStringLiteral("10 11 12 13 14 15 16 17 "));
}

TEST(RxList, AnUpdateIsOneChangeOfItsSixCellsAndANewRowOneInsertion)
{
    Model_CAN_Rx_List_Items m;
    // Spies record only what is emitted after they are created, so both come before the first
    // frame.
    QSignalSpy inserted(&m, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
    const CAN_Msg_Class a = frame(1, 2, false, 5), b = frame(2, 2, false, 5);
    m.handleNewItem(&a);
    m.handleNewItem(&b);
    m.handleNewItem(&b);
    ASSERT_EQ(inserted.size(), 2);
    // The arguments of rowsInserted are parent, first and last row. First and last are both 1, so
    // the second insertion covers just the new row.
    EXPECT_EQ(inserted[1][1].toInt(), 1);
    EXPECT_EQ(inserted[1][2].toInt(), 1);
    ASSERT_EQ(changed.size(), 1);
    // The two first arrivals emit no dataChanged; only the repeated b does. Its range runs from
    // column 0 to column 5 of row 1, in a single signal instead of one per cell.
    EXPECT_EQ(changed[0][0].toModelIndex(), m.index(1, 0));
    EXPECT_EQ(changed[0][1].toModelIndex(), m.index(1, 5));
}

TEST(RxList, CellTextsAlignmentAndHeaders)
{
    Model_CAN_Rx_List_Items m;
    CAN_Msg_Class ext = frame(0x1FFFFFFF, 3, true, 7, 0xAA);
    CAN_Msg_Class empty = frame(0x123, 0, false, 7);
    m.handleNewItem(&ext);
    m.handleNewItem(&empty);
    // The identifier is lower-case hex padded to 8 digits and the data upper-case with a blank
    // after each byte. The length is right-aligned to 2 characters, period and count to 10. The
    // saved text relies on such fixed widths.
    const QStringList row0 = {QStringLiteral("1fffffff"),   QStringLiteral(" 3"),         QStringLiteral("AA AB AC "),
                              QStringLiteral("         0"), QStringLiteral("         1"), QString()};
    for (int c = 0; c < 6; ++c) {
        EXPECT_EQ(cell(m, 0, c), row0[c]) << c;
        EXPECT_EQ(cell(m, 0, c, Qt::EditRole), row0[c]) << c;
    }
    // An 11-bit identifier is padded to 8 digits as well, so the text alone does not show the
    // format.
    EXPECT_EQ(cell(m, 1, 0), QStringLiteral("00000123"));
    EXPECT_EQ(cell(m, 1, 2), QString());
    EXPECT_TRUE(m.data(m.index(0, 0), Qt::ToolTipRole).isNull());
    EXPECT_TRUE(m.data(m.index(2, 0)).isNull()); // no such row

    const int centred = int(Qt::AlignCenter), left = int(Qt::AlignLeft | Qt::AlignVCenter);
    const int alignments[6] = {centred, centred, left, centred, centred, left};
    const QStringList headers = {QStringLiteral("ID"),    QStringLiteral("DLC"),
                                 QStringLiteral("Data"),  QStringLiteral("Period [uSec]"),
                                 QStringLiteral("Count"), QStringLiteral("Comment")};
    for (int c = 0; c < 6; ++c) {
        EXPECT_EQ(m.data(m.index(0, c), Qt::TextAlignmentRole).toInt(), alignments[c]) << c;
        EXPECT_EQ(m.headerData(c, Qt::Horizontal).toString(), headers[c]);
        // Only the comment column may open an editor; the others show what was received.
        EXPECT_EQ(bool(m.flags(m.index(0, c)) & Qt::ItemIsEditable), c == 5) << c;
        EXPECT_TRUE(m.flags(m.index(0, c)) & Qt::ItemIsSelectable);
    }
    EXPECT_TRUE(m.headerData(0, Qt::Vertical).isNull());
    EXPECT_TRUE(m.headerData(0, Qt::Horizontal, Qt::ToolTipRole).isNull());
}

TEST(RxList, OnlyANonEmptyCommentCanBeSet)
{
    Model_CAN_Rx_List_Items m;
    const CAN_Msg_Class f = frame(0x10, 1, false, 1);
    m.handleNewItem(&f);
    // The cases run in order on one row, so commentAfter carries over from the last accepted
    // comment.
    struct Case {
        int row, column, role;
        QString value;
        bool accepted;
        QString commentAfter;
    };
    // Both the edit and the display role write the comment, other roles are refused. As an empty
    // text is refused too, a comment can be replaced through setData() but not removed. A true
    // result does not prove a change: the data column accepts FF and keeps A0.
    const std::vector<Case> cases = {
        {0, 5, Qt::EditRole, QStringLiteral("brake 100%"), true, QStringLiteral("brake 100%")},
        {0, 5, Qt::EditRole, QString(), false, QStringLiteral("brake 100%")}, // never back to empty
        {0, 5, Qt::ToolTipRole, QStringLiteral("x"), false, QStringLiteral("brake 100%")},
        {0, 5, Qt::DisplayRole, QStringLiteral("gear"), true, QStringLiteral("gear")},
        {0, 2, Qt::EditRole, QStringLiteral("FF"), true, QStringLiteral("gear")}, // accepted, changes nothing
        {1, 5, Qt::EditRole, QStringLiteral("x"), false, QStringLiteral("gear")}, // no such row
    };
    for (const Case& c : cases) {
        EXPECT_EQ(m.setData(m.index(c.row, c.column), c.value, c.role), c.accepted) << c.value.toStdString();
        EXPECT_EQ(m.item(0)->comment, c.commentAfter);
    }
    EXPECT_EQ(cell(m, 0, 2), QStringLiteral("A0 "));
}

TEST(RxList, ExportNarrowByteForByte)
{
    Model_CAN_Rx_List_Items m;
    // An empty list still gives the header line, with its line end.
    EXPECT_EQ(m.get_list_as_text(), QStringLiteral("ID        DLC  Data                        Period [uSec]      "
                                                   "Count   Comment \r\n"));
    // a1 and a2 share a key, so they become one line with the data of the later frame, the period
    // 10100 - 100 = 10000 and the count 2.
    const CAN_Msg_Class a1 = frame(0x7DF, 3, false, 100, 0x01), a2 = frame(0x7DF, 3, false, 10100, 0x02);
    const CAN_Msg_Class b = frame(0x18DAF110, 8, true, 5, 0xF0);
    const CAN_Msg_Class c = frame(0x5, 0, false, 5);
    for (const CAN_Msg_Class* f : {&a1, &a2, &b, &c})
        m.handleNewItem(f);
    // The percent sign must come through unchanged; used as part of a printf format it would be
    // read as the start of a conversion.
    m.setData(m.index(0, 5), QStringLiteral("50% torque"));
    const QString expected =
        QStringLiteral("ID        DLC  Data                        Period [uSec]      Count   Comment \r\n"
                       "000007df   3   02 03 04                     10000               2     50% torque \r\n"
                       "18daf110   8   F0 F1 F2 F3 F4 F5 F6 F7          0               1      \r\n"
                       "00000005   0                                    0               1      \r\n");
    EXPECT_EQ(m.get_list_as_text(), expected);
    const QStringList lines = m.get_list_as_text().split(QStringLiteral("\r\n"));
    EXPECT_EQ(lines[0].indexOf(QStringLiteral("Period")), 43);
    EXPECT_EQ(lines[0].indexOf(QStringLiteral("Count")), 62);
    // The comment column follows from the widths: 15 characters up to the data, 24 for eight
    // bytes, 10 for the period, 6 blanks, 10 for the count and 5 blanks make 70. Changing one
    // width moves it in the header and in the rows alike.
    EXPECT_EQ(lines[0].indexOf(QStringLiteral("Comment")), 70);
    EXPECT_EQ(lines[1].indexOf(QStringLiteral("50%")), 70);
}

TEST(RxList, ExportWideOnceARowHoldsMoreThanEightBytes)
{
    Model_CAN_Rx_List_Items m;
    const CAN_Msg_Class a = frame(0x1, 2, false, 1, 0x11), b = frame(0x2, 12, false, 1, 0),
                        c = frame(0x3, 64, true, 1, 0);
    m.handleNewItem(&a);
    m.handleNewItem(&b);
    const QStringList lines = m.get_list_as_text().split(QStringLiteral("\r\n"));
    // Header, two rows and the empty piece after the last line end make four.
    ASSERT_EQ(lines.size(), 4);
    // One row of more than 8 bytes widens the data column from 24 to 190 characters for the whole
    // text, header and short rows included. "Data" and 186 blanks fill those 190.
    EXPECT_EQ(lines[0], QStringLiteral("ID        DLC  Data") + QString(186, QLatin1Char(' '))
                            + QStringLiteral("  Period [uSec]      Count   Comment "));
    EXPECT_EQ(lines[1],
              QStringLiteral("00000001   2   ") + QStringLiteral("11 12 ").leftJustified(190, QLatin1Char(' '))
                  + QStringLiteral("         0      ") + QStringLiteral("         1     ") + QLatin1Char(' '));
    EXPECT_EQ(lines[2].indexOf(QStringLiteral("         0")), 15 + 190);
    // 64 bytes take 192 characters: the data text is never cut.
    m.handleNewItem(&c);
    const QString last = m.get_list_as_text().split(QStringLiteral("\r\n")).value(3);
    EXPECT_EQ(last.mid(15, 192), m.data(m.index(2, 2)).toString());
    // At three characters a byte, 64 bytes need 192, two more than the column has, so the period
    // starts two characters further right in this row only.
    EXPECT_EQ(last.mid(15 + 192, 10), QStringLiteral("         0"));
}

TEST(RxList, ClearIsOneResetEvenWhenEmpty)
{
    Model_CAN_Rx_List_Items m;
    QSignalSpy reset(&m, &QAbstractItemModel::modelReset);
    m.clear_list();
    // A reset is signalled even though there was nothing to remove, so listeners can count on one
    // for each call.
    EXPECT_EQ(reset.size(), 1);
    const CAN_Msg_Class f = frame(0x10, 1, false, 1);
    m.handleNewItem(&f);
    m.clear_list();
    EXPECT_EQ(reset.size(), 2);
    EXPECT_EQ(m.rowCount(), 0);
    // The keys go with the rows: the same frame makes a fresh row.
    m.handleNewItem(&f);
    // A count of 2 or a missing row here would mean that the lookup still knew the old row.
    EXPECT_EQ(m.item(0)->count, 1u);
}

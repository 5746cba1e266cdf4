// The acceptance filter table of the channel configuration dialog: the model's texts and editing rules, the
// type editor, adding and deleting rows with the 128 limit, and how the dialog fills and locks the table.
#include "can_page_fixture.h"
#include "comboboxitemdelegate.h"
#include "dialogcan_cfg.h"
#include "modelidfilterelements.h"
#include "terminalstruct.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QPushButton>
#include <QTableView>
#include <gtest/gtest.h>

namespace {

// "reject" comes last and defaults to 0, which means accept. The types used below are 0 Range, 1
// Dual, 2 Classic and 3 Range T2.
FilterElementEntry entry(quint8 ext, quint8 type, quint32 id1, quint32 id2, quint8 reject = 0)
{
    FilterElementEntry f;
    f.is_29bit = ext;
    f.type = type;
    f.reject = reject;
    f.id1 = id1;
    f.id2 = id2;
    return f;
}

// The display texts of a row, column by column.
QStringList rowTexts(const QAbstractItemModel& m, int row)
{
    QStringList out;
    for (int c = 0; c < m.columnCount(); ++c)
        out << m.data(m.index(row, c)).toString();
    return out;
}

// A deleteLater() is normally carried out by the event loop, which does not run here, so the
// pending deletions are delivered by hand. Treat the dialog pointer as dead after this call.
void closeDialog(DialogCAN_Cfg* d)
{
    d->reject();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The signal is created with new and handed to the record's list; nothing here deletes it. The
// flags decide whether it counts as selected, and 0 means it does not.
StreamingClass_DBC_Signal* addSignal(StreamingClass_Cfg_CAN& r, quint32 msgId, bool ext, quint8 flags)
{
    auto* s = new StreamingClass_DBC_Signal;
    s->name = QStringLiteral("S%1").arg(msgId, 0, 16);
    s->msgId = msgId;
    s->isExtended = ext ? 1 : 0;
    s->flags = flags;
    r.dbc_signals.append(s);
    return s;
}

} // namespace

TEST(FilterTableModel, TextsHeadersAndFlags)
{
    // The rows cover three known types and the unknown type 9. Row 1 is the one with both boxes
    // ticked, reject and 29-bit.
    ModelIDFilterElements m(
        nullptr, {entry(0, 2, 0x7DF, 0x7FF), entry(1, 0, 0, 0x1FFFFFFF, 1), entry(0, 3, 5, 6), entry(0, 9, 1, 2)});
    QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Identifiers are shown as upper-case hex without leading zeros, unlike the padded ones of the
    // received-message list.
    EXPECT_EQ(rowTexts(m, 0), QStringList({"Classic", "Accept", "11-Bit", "7DF", "7FF"}));
    EXPECT_EQ(rowTexts(m, 1), QStringList({"Range", "Reject", "29-Bit", "0", "1FFFFFFF"}));
    EXPECT_EQ(rowTexts(m, 2).front(), QStringLiteral("Range T2"));
    EXPECT_FALSE(m.data(m.index(3, 0)).isValid()); // no text for an unknown type
    // Columns 1 and 2 carry a check state besides their text; the identifier columns have none, so
    // no box is drawn there.
    EXPECT_EQ(m.data(m.index(1, 1), Qt::CheckStateRole).toInt(), int(Qt::Checked));
    EXPECT_EQ(m.data(m.index(0, 2), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    EXPECT_FALSE(m.data(m.index(0, 3), Qt::CheckStateRole).isValid());

    QStringList headers;
    for (int c = 0; c < 5; ++c)
        headers << m.headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(headers,
              QStringList({"Type", "Reject/Accept\r\non Match", "11/29-Bit-ID", "ID-1\r\n[hex]", "ID-2\r\n[hex]"}));
    EXPECT_EQ(m.headerData(0, Qt::Vertical).toString(), QStringLiteral("1"));
    EXPECT_TRUE(m.flags(m.index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_TRUE(m.flags(m.index(0, 1)) & Qt::ItemIsUserCheckable);
    // The Reject/Accept cell is changed through its box and must not open a text editor as well.
    EXPECT_FALSE(m.flags(m.index(0, 1)) & Qt::ItemIsEditable);
    EXPECT_TRUE(m.flags(m.index(0, 4)) & Qt::ItemIsEditable);
}

TEST(FilterTableModel, EditedIdentifiersOutsideTheRowsFormatAreRefused)
{
    struct Case {
        quint8 ext;
        int column;
        const char* typed;
        bool taken;
        quint32 stored;
    };
    // Refused values leave the cell as it was (0x55 in ID-1, 0x66 in ID-2): never 0, which passes every
    // frame, nor a clamped value.
    const Case cases[] = {
        {0, 3, "800", false, 0x55},      {1, 3, "20000000", false, 0x55}, {0, 4, "1fffffff", false, 0x66},
        {0, 3, "xyz", false, 0x55},      {1, 4, "100000000", false, 0x66}, {0, 3, "-1", false, 0x55},
        {1, 3, "1ABCDEF", true, 0x1ABCDEF}, {0, 4, "7df", true, 0x7DF},    {0, 3, "7FF", true, 0x7FF},
        {1, 4, "1FFFFFFF", true, 0x1FFFFFFF}, {0, 3, "0", true, 0},
    };
    for (const Case& c : cases) {
        // Each case gets its own model, so a refused value is always compared with the starting
        // 0x55 or 0x66.
        ModelIDFilterElements m(nullptr, {entry(c.ext, 2, 0x55, 0x66)});
        EXPECT_EQ(m.setData(m.index(0, c.column), QString::fromLatin1(c.typed), Qt::EditRole), c.taken) << c.typed;
        const FilterElementEntry f = m.get_filter_list().front();
        EXPECT_EQ(c.column == 3 ? f.id1 : f.id2, c.stored) << c.typed;
        EXPECT_EQ(c.column == 3 ? f.id2 : f.id1, c.column == 3 ? 0x66u : 0x55u) << c.typed; // the other stays
        // The text is made from the stored number, not from what was typed: 7df comes back as 7DF.
        EXPECT_EQ(m.data(m.index(0, c.column)).toString(), QString::number(c.stored, 16).toUpper());
        // The cell names its range.
        EXPECT_EQ(m.data(m.index(0, c.column), Qt::ToolTipRole).toString(),
                  c.ext ? QStringLiteral("29-Bit-ID: 0 to 1FFFFFFF (hex)") : QStringLiteral("11-Bit-ID: 0 to 7FF (hex)"));
    }
    // An empty text is ignored; types read exactly, anything else is "Range".
    ModelIDFilterElements m(nullptr, {entry(0, 2, 0x55, 0x66)});
    EXPECT_FALSE(m.setData(m.index(0, 3), QString(), Qt::EditRole));
    EXPECT_EQ(m.get_filter_list().front().id1, 0x55u);
    // The row starts as type 2. "classic" in lower case therefore has to end as 0, which shows
    // that it is neither matched loosely nor ignored.
    for (const auto& t : {std::make_pair("Dual", 1), std::make_pair("Range T2", 3), std::make_pair("classic", 0)}) {
        ASSERT_TRUE(m.setData(m.index(0, 0), QString::fromLatin1(t.first), Qt::EditRole));
        EXPECT_EQ(m.get_filter_list().front().type, t.second) << t.first;
    }
    EXPECT_EQ(m.get_filter_list().front().id1, 0x55u); // a type change keeps both identifiers
}

TEST(FilterTableModel, ToElevenBitClampsBothIdentifiersBackDoesNot)
{
    // ID-1 already fits into 11 bits and ID-2 does not, so only ID-2 should change: 0x1FFFFFFF
    // becomes 0x7FF.
    ModelIDFilterElements m(nullptr, {entry(1, 2, 0x123, 0x1FFFFFFF)});
    QList<int> changedColumns;
    QObject::connect(&m, &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex& a, const QModelIndex&) { changedColumns << a.column(); });
    ASSERT_TRUE(m.setData(m.index(0, 2), int(Qt::Unchecked), Qt::CheckStateRole));
    FilterElementEntry f = m.get_filter_list().front();
    EXPECT_EQ(f.is_29bit, 0);
    EXPECT_EQ(f.id1, 0x123u);
    EXPECT_EQ(f.id2, 0x7FFu);
    // The clamped ID-2 is announced first and the format column after it. ID-1 kept its value and
    // is not announced.
    EXPECT_EQ(changedColumns, QList<int>({4, 2}));
    ASSERT_TRUE(m.setData(m.index(0, 2), int(Qt::Checked), Qt::CheckStateRole));
    f = m.get_filter_list().front();
    EXPECT_EQ(f.is_29bit, 1);
    // The wide value is gone once it has been clamped; ticking 29-bit again widens the range but
    // does not restore it.
    EXPECT_EQ(f.id2, 0x7FFu);
    ASSERT_TRUE(m.setData(m.index(0, 1), int(Qt::Checked), Qt::CheckStateRole));
    EXPECT_EQ(m.get_filter_list().front().reject, 1);
    EXPECT_FALSE(m.setData(m.index(0, 3), int(Qt::Checked), Qt::CheckStateRole));
}

TEST(FilterTableModel, AddAndDeleteByPosition)
{
    ModelIDFilterElements m(nullptr, {entry(0, 0, 1, 1), entry(0, 0, 2, 2)});
    QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // A negative position is ignored, while one past the end appends.
    m.add_filter(-1, 0, 2, 0, 9, 9);
    EXPECT_EQ(m.rowCount(), 2);
    // Inserting at 1 puts the new row before the one that was there: 1, 2 becomes 1, 7, 2, and the
    // next call adds 5 at the end.
    m.add_filter(1, 1, 1, 1, 7, 8);
    m.add_filter(99, 0, 2, 0, 5, 5); // past the end: appended
    QList<quint32> ids;
    for (const FilterElementEntry& f : m.get_filter_list())
        ids << f.id1;
    EXPECT_EQ(ids, QList<quint32>({1, 7, 2, 5}));
    // Four rows make 3 the last valid position, so 4 tests the edge. Unlike add_filter(), deleting
    // beyond the end does nothing.
    for (int pos : {-1, 4, 100})
        m.delete_filter(pos);
    EXPECT_EQ(m.rowCount(), 4);
    m.delete_filter(1);
    EXPECT_EQ(m.get_filter_list().at(1).id1, 2u);
}

TEST(FilterTable, AddGoesBelowTheCurrentRowAndStopsAt128)
{
    CanPages f(110);
    DialogCAN_Cfg* d = f.openConfiguration(0);
    auto* view = d->findChild<QTableView*>(QStringLiteral("tableView_filters"));
    auto* add = d->findChild<QPushButton*>(QStringLiteral("pushButton_filter_add"));
    ModelIDFilterElements* m = d->filter_model();
    EXPECT_TRUE(d->findChild<QGroupBox*>(QStringLiteral("groupBox_filters"))->isEnabled());

    add->click(); // no current row: at the top
    ASSERT_EQ(m->rowCount(), 1);
    EXPECT_EQ(rowTexts(*m, 0), QStringList({"Classic", "Accept", "11-Bit", "0", "1FFFFFFF"}));
    for (int i = 0; i < 3; ++i)
        add->click();
    // The new rows are all alike, so ID-1 is numbered 1 to 4 to make their order visible. A row
    // added later stands out by its 0.
    for (int r = 0; r < 4; ++r)
        m->setData(m->index(r, 3), QString::number(r + 1), Qt::EditRole);
    // With row 2 current, the new row goes to position 3, between the rows numbered 3 and 4.
    view->setCurrentIndex(m->index(2, 0));
    add->click();
    QStringList ids;
    for (int r = 0; r < m->rowCount(); ++r)
        ids << m->data(m->index(r, 3)).toString();
    EXPECT_EQ(ids, QStringList({"1", "2", "3", "0", "4"}));

    // "delete" takes the selected row, and nothing without a selection.
    view->setCurrentIndex(m->index(1, 0));
    d->findChild<QPushButton*>(QStringLiteral("pushButton_filter_delete"))->click();
    EXPECT_EQ(m->rowCount(), 4);
    EXPECT_EQ(m->data(m->index(1, 3)).toString(), QStringLiteral("3"));
    // clearSelection() leaves the current index where it is. The button must therefore go by the
    // selection, while adding goes by the current row.
    view->clearSelection();
    d->findChild<QPushButton*>(QStringLiteral("pushButton_filter_delete"))->click();
    EXPECT_EQ(m->rowCount(), 4);

    // The loop fills the table exactly to the limit, and no message may have appeared by then; the
    // click after it is the first that is refused.
    while (m->rowCount() < 128)
        add->click();
    EXPECT_TRUE(f.takePromptTexts().isEmpty());
    add->click();
    EXPECT_EQ(m->rowCount(), 128);
    EXPECT_EQ(f.takePromptTexts(), QStringList{"Filter-Limit | Filters limited to 128."});
    d->clear_filter_list();
    EXPECT_EQ(m->rowCount(), 0);
    closeDialog(d);
}

TEST(FilterTable, TypeEditorOffersThreeTypesAndOpensRangeT2OnRange)
{
    // Row 0 holds type 3, which the editor does not offer, and row 1 a type that it does.
    ModelIDFilterElements m(nullptr, {entry(0, 3, 1, 2), entry(0, 1, 1, 2)});
    ComboBoxItemDelegate delegate;
    QWidget parent;
    // The editor is declared after its parent widget and so is destroyed first; a QWidget takes
    // itself off its parent's child list, which avoids a second delete.
    std::unique_ptr<QWidget> editor(delegate.createEditor(&parent, QStyleOptionViewItem(), m.index(0, 0)));
    auto* box = qobject_cast<QComboBox*>(editor.get());
    ASSERT_NE(box, nullptr);
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    EXPECT_EQ(items, QStringList({"Range", "Dual", "Classic"}));
    // Dual is loaded first, so that the box has to move to Range for the next row and cannot pass
    // by still showing its first entry.
    delegate.setEditorData(box, m.index(1, 0));
    EXPECT_EQ(box->currentText(), QStringLiteral("Dual"));
    delegate.setEditorData(box, m.index(0, 0));
    EXPECT_EQ(box->currentText(), QStringLiteral("Range"));
    // Writing the editor back without choosing anything stores what it shows, so a Range T2 row
    // turns from type 3 into type 0 just by being opened and committed.
    delegate.setModelData(box, &m, m.index(0, 0));
    EXPECT_EQ(m.get_filter_list().front().type, 0);
}

TEST(FilterTable, OfflineTheTableStartsFromWhatTheSignalsNeed)
{
    struct Case {
        const char* what;
        std::function<void(StreamingClass_Cfg_CAN&)> setUp;
        QList<QStringList> rows;
        bool editable;
    };
    // The first two entries are equal on purpose: offline the dialog shows them once, so three
    // stored filters give two rows.
    const QList<FilterElementEntry> manual = {entry(0, 0, 0x10, 0x20), entry(0, 0, 0x10, 0x20), entry(1, 1, 0x1, 0x2)};
    const Case cases[] = {
        {"two selected messages",
         [&](StreamingClass_Cfg_CAN& r) {
             // Selected signals replace the stored filters in the view. Each message gets one
             // Classic row whose ID-2 has every bit of its format set, 7FF or 1FFFFFFF, and the
             // two signals of message 100 share one. Recording or live display is enough to select
             // a signal.
             r.filters = manual;
             addSignal(r, 0x100, false, StreamingClass_DBC_Signal::kFlagRecord);
             addSignal(r, 0x18FF0001, true, StreamingClass_DBC_Signal::kFlagLive);
             addSignal(r, 0x100, false, StreamingClass_DBC_Signal::kFlagRecord);
         },
         {{"Classic", "Accept", "11-Bit", "100", "7FF"}, {"Classic", "Accept", "29-Bit", "18FF0001", "1FFFFFFF"}},
         false},
        {"manual only",
         [&](StreamingClass_Cfg_CAN& r) { r.filters = manual; },
         {{"Range", "Accept", "11-Bit", "10", "20"}, {"Dual", "Accept", "29-Bit", "1", "2"}},
         true},
        {"unselected signals",
         [&](StreamingClass_Cfg_CAN& r) {
             // A signal without flags needs no filter, so the stored ones are shown; yet its mere
             // presence locks the group.
             r.filters = manual;
             addSignal(r, 0x100, false, 0);
         },
         {{"Range", "Accept", "11-Bit", "10", "20"}, {"Dual", "Accept", "29-Bit", "1", "2"}},
         false},
    };
    int n = 111;
    for (const Case& c : cases) {
        // A fresh page for each case keeps the signals and filters of one from reaching the next.
        // setUp has to run before the dialog is opened, as the table is filled from the record
        // then.
        CanPages f(n++);
        c.setUp(f.record(4));
        DialogCAN_Cfg* d = f.openConfiguration(4);
        ModelIDFilterElements* m = d->filter_model();
        QList<QStringList> rows;
        for (int r = 0; r < m->rowCount(); ++r)
            rows << rowTexts(*m, r);
        EXPECT_EQ(rows, c.rows) << c.what;
        EXPECT_EQ(d->findChild<QGroupBox*>(QStringLiteral("groupBox_filters"))->isEnabled(), c.editable) << c.what;
        EXPECT_EQ(f.record(4).filters.size(), manual.size()) << c.what; // stored list untouched until "Ok"
        closeDialog(d);
    }
}

TEST(FilterTable, CanDaqListsLockTheGroupAndConnectedTheStoredListIsShown)
{
    CanPages f(115, true);
    StreamingClass_Cfg_CAN& r = f.record(8);
    // The same pair of equal filters would shrink to one row offline, and the selected signal
    // would replace it; two rows show that neither happens here.
    r.filters = {entry(0, 0, 0x10, 0x20), entry(0, 0, 0x10, 0x20)};
    addSignal(r, 0x100, false, StreamingClass_DBC_Signal::kFlagRecord);
    DialogCAN_Cfg* d = f.openConfiguration(8);
    EXPECT_EQ(d->filter_model()->rowCount(), 2); // connected: the stored list as it is
    closeDialog(d);

    // The signals go first, because they can lock the group by themselves and would hide the
    // effect of the DAQ list. qDeleteAll() frees the objects but leaves their pointers in the
    // list, hence the clear().
    qDeleteAll(r.dbc_signals);
    r.dbc_signals.clear();
    r.a2l_module.get_a2l_cfg().set_transport(ACTIVE_A2L_IF_CCP_XCP_O_CAN);
    r.a2l_module.get_a2l_cfg().set_daqs({new StreamingClass_A2L_DAQ});
    d = f.openConfiguration(8);
    EXPECT_FALSE(d->findChild<QGroupBox*>(QStringLiteral("groupBox_filters"))->isEnabled());
    closeDialog(d);
    // The DAQ list stays and only the transport changes, which shows that the lock needs both: DAQ
    // lists and a transport over CAN.
    r.a2l_module.get_a2l_cfg().set_transport(ACTIVE_A2L_IF_XCP_O_UDP);
    // closeDialog() has done away with the previous dialog, so the new state is read from a newly
    // opened one.
    d = f.openConfiguration(8);
    EXPECT_TRUE(d->findChild<QGroupBox*>(QStringLiteral("groupBox_filters"))->isEnabled());
    closeDialog(d);
}

// The EtherCAT tables over a configuration: rows across slaves, what each column shows after a live block,
// edits and the check box, and the comparison colours of the slave table.
#include "ethercat_live_values.h"
#include "model_ethercat.h"
#include "terminalstruct.h"

#include <QColor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <gtest/gtest.h>

namespace {

// Appends a slave with signals named after it, such as "A.0" and "A.1", and returns it for further
// changes. The list holds plain pointers, so whoever owns the list has to free them.
StreamingClass_EtherCAT_Slave* addSlave(QList<StreamingClass_EtherCAT_Slave*>& list, const char* name, quint16 nr,
                                        int signal_count = 0)
{
    auto* slave = new StreamingClass_EtherCAT_Slave;
    slave->name = QString::fromLatin1(name);
    slave->slave_nr = nr;
    for (int i = 0; i < signal_count; ++i) {
        auto* s = new StreamingClass_EtherCAT_Signal;
        s->name = QStringLiteral("%1.%2").arg(slave->name).arg(i);
        s->multiplier = 1.0;
        // Type 7 is ECT_UNSIGNED32, so unless a test changes it a signal reads four bytes.
        s->data_type = 7;
        slave->signal_list.append(s);
    }
    list.append(slave);
    return slave;
}

// Three rows over two slaves: rows 0 and 1 are A.0 and A.1, row 2 is B.0.
struct SignalTable {
    SignalTable()
    {
        // The model was already constructed on an empty configuration and gets no reset here, so
        // it has to count its rows afresh from the configuration.
        addSlave(cfg.cfg_ethercat[0].slave_list, "A", 1, 2);
        addSlave(cfg.cfg_ethercat[0].slave_list, "B", 2, 1);
    }
    QVariant cell(int row, int column, int role = Qt::DisplayRole) const
    {
        return model.data(model.index(row, column), role);
    }
    // Takes list positions, not slave numbers: signal(1, 0) is table row 2. The reference is valid
    // only until the slaves are cleared.
    StreamingClass_EtherCAT_Signal& signal(int slave, int j)
    {
        return *cfg.cfg_ethercat[0].slave_list[slave]->signal_list[j];
    }

    // Declared before the model, which keeps a pointer to it and must be destroyed first.
    TerminalStruct cfg{QStringLiteral("test")};
    Model_EtherCAT_Signals model{nullptr, &cfg};
};

} // namespace

TEST(EthercatSignalModel, RowsWalkTheSlavesAndAlternateColours)
{
    SignalTable t;
    EXPECT_EQ(t.model.rowCount(), 3);
    EXPECT_EQ(t.model.columnCount(), 13);
    // The signal number starts again at 0 for each slave, while the slave number is the slave's
    // own slave_nr and not its list position.
    const int signal_nr[] = {0, 1, 0};
    const int slave_nr[] = {1, 1, 2};
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(t.cell(row, Model_EtherCAT_Signals::COL_SIGNAL_NR).toInt(), signal_nr[row]);
        EXPECT_EQ(t.cell(row, Model_EtherCAT_Signals::COL_SLAVE_NR).toInt(), slave_nr[row]);
    }
    // The shading alternates by slave, not by row: both rows of A are grey and the row of B has no
    // colour.
    EXPECT_EQ(t.cell(0, 4, Qt::BackgroundRole).value<QColor>(), QColor(174, 173, 172));
    EXPECT_EQ(t.cell(1, 4, Qt::BackgroundRole).value<QColor>(), QColor(174, 173, 172));
    EXPECT_FALSE(t.cell(2, 4, Qt::BackgroundRole).isValid());
    EXPECT_EQ(t.model.headerData(5, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Raw Value"));
    EXPECT_EQ(t.model.headerData(12, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Length in bits"));
    // Row headers count from 1, so section 2 reads "3".
    EXPECT_EQ(t.model.headerData(2, Qt::Vertical, Qt::DisplayRole).toString(), QStringLiteral("3"));
    // ethercat_data_type_name() gives null for code 14, and the table must show a text in its
    // place.
    t.signal(1, 0).data_type = 14;
    EXPECT_EQ(t.cell(2, 4).toString(), QStringLiteral("UNKNOWN"));
    EXPECT_EQ(t.cell(0, 4).toString(), QStringLiteral("ECT_UNSIGNED32"));
    EXPECT_TRUE(t.model.flags(t.model.index(0, 6)) & Qt::ItemIsEditable);
    EXPECT_FALSE(t.model.flags(t.model.index(0, 5)) & Qt::ItemIsEditable);
    EXPECT_TRUE(t.model.flags(t.model.index(0, 0)) & Qt::ItemIsUserCheckable);
}

// The columns show the full value the conversion records, signed where the type is.
TEST(EthercatSignalModel, RawAndCalculatedValuesAfterALiveBlock)
{
    SignalTable t;
    t.signal(0, 1).data_type = 3; // ECT_INTEGER16
    // Bit 32 is byte 4 of the process data, so with the 8 header bytes this signal reads block
    // bytes 12 and 13.
    t.signal(0, 1).start_bit = 32;
    t.signal(0, 1).multiplier = 0.5;
    t.signal(0, 1).offset = 10;
    // Bytes 8 to 11 give A.0 the value 1 + 65536 = 65537. Bytes 12 and 13 give A.1 the value -1,
    // which becomes -1 x 0.5 + 10 = 9.5. The block ends exactly where A.1 does.
    const unsigned char block[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0xFF, 0xFF};
    update_raw_values(t.cfg.cfg_ethercat[0], block, int(sizeof block));
    EXPECT_EQ(t.cell(0, 5).toLongLong(), 65537);
    EXPECT_DOUBLE_EQ(t.cell(0, 8).toDouble(), 65537.0);
    EXPECT_EQ(t.cell(1, 5).toLongLong(), -1);
    EXPECT_DOUBLE_EQ(t.cell(1, 8).toDouble(), 9.5);
    // The result is also stored in the signal, not just computed for display.
    EXPECT_DOUBLE_EQ(t.signal(0, 1).calc_value, 9.5);
    EXPECT_TRUE(t.cell(1, 8, Qt::FontRole).value<QFont>().bold());
    EXPECT_FALSE(t.cell(1, 7, Qt::FontRole).isValid());

    QSignalSpy changed(&t.model, &QAbstractItemModel::dataChanged);
    t.model.update_column(5);
    // One notification spans the first to the last row, so the view is not told about each cell
    // separately.
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex().row(), 0);
    EXPECT_EQ(changed[0][1].toModelIndex().row(), 2);
}

TEST(EthercatSignalModel, EditsGoToTheRecordAndAskForTheTransfer)
{
    SignalTable t;
    QSignalSpy transfer(&t.model, &Model_EtherCAT_Signals::signal_term_struct_transfer_requested);
    t.signal(1, 0).unit = QStringLiteral("bar");
    EXPECT_TRUE(t.model.setData(t.model.index(2, 9), QString(), Qt::EditRole));
    EXPECT_EQ(t.signal(1, 0).unit, QStringLiteral("bar")); // an empty text keeps the unit
    // Text that is not a number is accepted and stored as 0 instead of being refused.
    EXPECT_TRUE(t.model.setData(t.model.index(2, 6), QStringLiteral("abc"), Qt::EditRole));
    EXPECT_EQ(t.signal(1, 0).multiplier, 0.0);
    EXPECT_TRUE(t.model.setData(t.model.index(1, 3), QStringLiteral("speed"), Qt::EditRole));
    EXPECT_EQ(t.signal(0, 1).name, QStringLiteral("speed"));
    EXPECT_TRUE(t.model.setData(t.model.index(0, 0), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(t.signal(0, 0).mdf4_flag, 1);
    // Only column 0 has a check box, so a check state for the name column is refused.
    EXPECT_FALSE(t.model.setData(t.model.index(0, 3), Qt::Checked, Qt::CheckStateRole));
    // Each of the four accepted edits asks for a transfer, even the empty unit that changed
    // nothing; the refused one does not.
    EXPECT_EQ(transfer.size(), 4);
}

// A row past the end answers from the first signal; with no signal at all it answers nothing.
TEST(EthercatSignalModel, RowsPastTheEnd)
{
    SignalTable t;
    EXPECT_EQ(t.model.data(t.model.index(0, 3), Qt::DisplayRole).toString(), QStringLiteral("A.0"));
    // A view is attached so that the list is emptied while something still relies on the old row
    // count.
    QTableView view;
    view.setModel(&t.model);
    t.cfg.cfg_ethercat[0].clear_slaves(); // without a reset: the view still has three rows
    EXPECT_FALSE(t.model.data(t.model.index(2, 3), Qt::DisplayRole).isValid());
    EXPECT_FALSE(t.model.setData(t.model.index(2, 3), QStringLiteral("x"), Qt::EditRole));
    // The row count follows the configuration at once, without a reset.
    EXPECT_EQ(t.model.rowCount(), 0);
}

TEST(EthercatSlaveModel, ManufacturersAndComparisonColours)
{
    QList<StreamingClass_EtherCAT_Slave*> configured;
    QList<StreamingClass_EtherCAT_Slave*> current;
    addSlave(current, "Master", 0);
    addSlave(current, "master", 1);
    addSlave(current, "EK1100", 2)->vendor_id = 2;
    current[2]->product_id = -1;
    // Both models read the same list through a pointer. Only the second is given a configured
    // list, so only it colours rows and explains differences.
    Model_EtherCAT_Slaves shown(nullptr, &current);
    Model_EtherCAT_Slaves compared(nullptr, &current, &configured);
    EXPECT_EQ(shown.data(shown.index(0, 2), Qt::DisplayRole).toString(), QStringLiteral("TalvoVX"));
    // The special manufacturer for the master depends on the exact spelling: lower-case "master"
    // does not get it.
    EXPECT_EQ(shown.data(shown.index(1, 2), Qt::DisplayRole).toString(), QStringLiteral("Unknown"));
    EXPECT_EQ(shown.data(shown.index(2, 2), Qt::DisplayRole).toString(), QStringLiteral("Beckhoff"));
    // The product number is shown unsigned, so -1 appears as 2^32 - 1.
    EXPECT_EQ(shown.data(shown.index(2, 3), Qt::DisplayRole).toUInt(), 4294967295u);
    EXPECT_FALSE(shown.data(shown.index(0, 0), Qt::BackgroundRole).isValid());
    const QColor orange(255, 184, 64), green(177, 255, 136);
    // With an empty configured list every row counts as different, and the tool tip says so
    // without mentioning the row.
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(compared.data(compared.index(r, 0), Qt::BackgroundRole).value<QColor>(), orange) << r;
        EXPECT_EQ(compared.data(compared.index(r, 2), Qt::ToolTipRole).toString(),
                  QStringLiteral("No slave is configured."))
            << r;
    }
    EXPECT_FALSE(shown.data(shown.index(0, 0), Qt::ToolTipRole).isValid());
    // Added after the models were built: they see the change without being told, since they look
    // at the list on each request.
    addSlave(configured, "Master", 0)->revision = 9; // only names count
    addSlave(configured, "other", 1);
    EXPECT_EQ(compared.data(compared.index(0, 0), Qt::BackgroundRole).value<QColor>(), green);
    EXPECT_EQ(compared.data(compared.index(1, 0), Qt::BackgroundRole).value<QColor>(), orange);
    // Rows are compared by position, and the configured list has only two, so row 2 has no
    // partner.
    EXPECT_EQ(compared.data(compared.index(2, 0), Qt::BackgroundRole).value<QColor>(), orange);
    EXPECT_FALSE(compared.data(compared.index(0, 0), Qt::ToolTipRole).isValid());
    EXPECT_EQ(compared.data(compared.index(1, 0), Qt::ToolTipRole).toString(),
              QStringLiteral("Configured in this row: \"other\"\nOn the bus: \"master\""));
    EXPECT_EQ(compared.data(compared.index(2, 0), Qt::ToolTipRole).toString(),
              QStringLiteral("No slave is configured in this row."));
    // Characters that do not show are written out.
    configured[1]->name = QStringLiteral("master ");
    // The quotes make the trailing space visible; without them the two names would look the same.
    EXPECT_EQ(compared.data(compared.index(1, 0), Qt::ToolTipRole).toString(),
              QStringLiteral("Configured in this row: \"master \"\nOn the bus: \"master\""));
    configured[1]->name = QStringLiteral("master\t");
    // A tab would look like a space even in quotes, so it appears as its hexadecimal code.
    EXPECT_EQ(compared.data(compared.index(1, 0), Qt::ToolTipRole).toString(),
              QStringLiteral("Configured in this row: \"master\\x09\"\nOn the bus: \"master\""));
    EXPECT_EQ(shown.headerData(4, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Revision"));
    // The test owns the slaves in both lists. They are freed last, after the final question to
    // either model.
    qDeleteAll(configured);
    qDeleteAll(current);
}

// Space toggles the check box; a click beside the centred box does nothing, one on it toggles.
TEST(EthercatCheckBoxDelegate, SpaceAndClicks)
{
    SignalTable t;
    // The delegate is called directly with a made-up cell geometry, so no view is needed.
    CheckBoxItemDelegate delegate(nullptr);
    QStyleOptionViewItem option;
    // In a cell 100 wide the centred box lies around x = 50: the click at x = 3 misses it and the
    // one at 51 hits.
    option.rect = QRect(0, 0, 100, 20);
    option.decorationSize = QSize(16, 16);
    const QModelIndex cell = t.model.index(0, 0);
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
    EXPECT_TRUE(delegate.editorEvent(&space, &t.model, option, cell));
    EXPECT_EQ(t.signal(0, 0).mdf4_flag, 1);
    QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    // False means the key was not handled, which leaves it to the view.
    EXPECT_FALSE(delegate.editorEvent(&other, &t.model, option, cell));
    QMouseEvent beside(QEvent::MouseButtonRelease, QPointF(3, 10), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    EXPECT_FALSE(delegate.editorEvent(&beside, &t.model, option, cell));
    EXPECT_EQ(t.signal(0, 0).mdf4_flag, 1);
    QMouseEvent on(QEvent::MouseButtonRelease, QPointF(51, 10), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    EXPECT_TRUE(delegate.editorEvent(&on, &t.model, option, cell));
    // The box was ticked by Space, so the click on it takes the flag from 1 back to 0.
    EXPECT_EQ(t.signal(0, 0).mdf4_flag, 0);
    // Not a check-box cell.
    EXPECT_FALSE(delegate.editorEvent(&space, &t.model, option, t.model.index(0, 3)));
}

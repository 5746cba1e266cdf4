/*
 * Exercises the signal selection dialog from construction to hand-over. CanFixture holds the
 * module in force and an imported one; the dialog is opened on both, ticks go in through its
 * filter model, and results are read from labels, recorded prompts and the imported module itself.
 * Construction already writes to the imported module, because it carries the selection in force
 * over, so both modules are prepared beforehand. An accepted OK prunes and numbers the imported
 * module, emits signalLoadSelectedA2lModuleFinished and leaves the dialog to a deferred deletion,
 * which is why closing tests create it on the heap and watch it with a QPointer.
 */
#include "a2l_prompt_recorder.h"
#include "a2l_test_modules.h"
#include "dialog_a2l_loadselector.h"
#include "dialog_test_support.h"
#include "filtermodel_a2l_signals.h"
#include "model_a2l_signals.h"
#include "streamingclass_cfg_can.h"
#include "test_output.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTableView>
#include <QToolTip>
#include <gtest/gtest.h>

using namespace a2ltest;

namespace {

constexpr int kFirstDaqColumn = Model_A2L_Signals::kFirstDaqColumn;

QString labelText(const QObject& dialog, const QString& name)
{
    return child<QLabel>(dialog, name)->text();
}

// processEvents alone does not deliver deferred deletions when no event loop is running, so they
// are sent explicitly. Without the second call a dialog that was closed would still look alive.
void flushDeferred()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Ticks through the dialog's filter, as the view does.
bool tickShown(Dialog_A2L_Loadselector& dialog, const QString& name, int column, bool on)
{
    // Rows are searched as the filter shows them, so a name that is filtered out gives false
    // instead of a tick. The column is a table column: callers add the index of the DAQ list to
    // kFirstDaqColumn.
    FilterModel_A2L_Signals* f = dialog.filter_model();
    for (int r = 0; r < f->rowCount(); ++r) {
        if (f->data(f->index(r, 0)).toString() == name)
            return f->setData(f->index(r, column), int(on ? Qt::Checked : Qt::Unchecked), Qt::CheckStateRole);
    }
    return false;
}

// Reads the selection from the DAQ lists themselves, not from the table. The result is ordered by
// list first and by measurement within it, so B and C on list 1 and A on list 2 give "B@1", "C@1",
// "A@2".
QStringList ticked(const StreamingClass_A2L_Module& module)
{
    QStringList out;
    const auto& daqs = module.get_a2l_cfg().daqs;
    for (int d = 0; d < daqs.size(); ++d)
        for (const auto* m : module.measurements)
            if (daqs[d]->contains_measurement(*m))
                out << QStringLiteral("%1@%2").arg(m->name).arg(d);
    return out;
}

// A CAN channel in force and an imported module of the same slave.
struct CanFixture {
    StreamingClass_Cfg_CAN channel;
    StreamingClass_A2L_Module imported;
    // Being a fixture member, the recorder exists before a dialog is constructed and outlasts
    // those a test declares after the fixture.
    A2lPromptRecorder prompts;

    // Both modules are built alike, with the same names, events and periods, so a test needs to
    // change just the side whose difference it checks.
    explicit CanFixture(Transport t = Transport::XcpCanStatic, int daqs = 2)
    {
        buildModule(channel.a2l_module, t, daqs);
        buildModule(imported, t, daqs);
    }
};

} // namespace

TEST(DialogA2lLoadselector, TitlesAndFreeOdtLabelByTransport)
{
    const struct {
        Transport transport;
        bool ethernet;
        const char* title;
        bool freeOdtsShown;
    } cases[] = {
        {Transport::Ccp, false, "A2L-Signal Selection - CCP", false},
        {Transport::XcpCanStatic, false, "A2L-Signal Selection - XCP CAN", false},
        {Transport::XcpCanDynamic, false, "A2L-Signal Selection - XCP CAN", true},
        {Transport::XcpUdp, true, "A2L-Signal Selection - XCP Ethernet", false},
    };
    for (const auto& c : cases) {
        CanFixture f(c.transport);
        // The Ethernet dialog is given the module in force directly, the CAN dialog the whole
        // channel. Both only borrow the modules, which stay members of the fixture.
        auto* dialog = c.ethernet ? new Dialog_A2L_Loadselector(nullptr, &f.channel.a2l_module, &f.imported)
                                  : new Dialog_A2L_Loadselector(nullptr, &f.channel, &f.imported);
        EXPECT_EQ(dialog->windowTitle(), c.title);
        EXPECT_EQ(dialog->objectName(), "Dialog_A2L_Loadselector");
        EXPECT_EQ(!hidden(*dialog, "labelDynDaqFreeOdts"), c.freeOdtsShown) << c.title;
        EXPECT_TRUE(hidden(*dialog, "label_remaining_can_filters"));
        EXPECT_TRUE(hidden(*dialog, "label_signals_reloaded_label"));
        EXPECT_EQ(labelText(*dialog, "labelAssignStrategy"), "Assign Strategy: No splitting");
        EXPECT_EQ(dialog->table_model()->columnCount(), 6);
        delete dialog;
    }
    CanFixture eth(Transport::XcpUdp);
    // The same transport with the dynamic bit added: the label for free ODTs follows the DAQ mode,
    // not the bus.
    eth.imported.get_a2l_cfg().daq_mode |= StreamingClass_A2L_CFG::kDaqModeDynamic;
    Dialog_A2L_Loadselector dynamicEth(nullptr, &eth.channel.a2l_module, &eth.imported);
    EXPECT_FALSE(hidden(dynamicEth, "labelDynDaqFreeOdts"));
    EXPECT_EQ(labelText(dynamicEth, "labelDynDaqFreeOdts"), "ODTs free: 127");
}

TEST(DialogA2lLoadselector, DaqPropertyTexts)
{
    // The bits have a precedence. For consistency, 0x02 wins over 0x04 (0x06 is "DAQ", 0x04 alone
    // "ODT"), and 0x08 adds "not guaranteed". For overload the lowest set bit decides: 0x0E gives
    // "No indication", 0x0C "Indication PID" and 0x08 the event text.
    const struct {
        quint8 mode, consistency;
        quint32 flags;
        const char *modeText, *typeText, *consistencyText, *overloadText;
    } cases[] = {
        {0, 0x06, 0, "DAQ-Mode: Alternating", "DAQ-Type: Static", "Consistency: DAQ", "Overload: Unknown"},
        {0x03, 0x0E, 0x0E, "DAQ-Mode: Burst", "DAQ-Type: Dynamic", "Consistency: DAQ - not guaranteed!",
         "Overload: No indication"},
        {0, 0x04, 0x0C, "DAQ-Mode: Alternating", "DAQ-Type: Static", "Consistency: ODT", "Overload: Indication PID"},
        {0, 0x01, 0x08, "DAQ-Mode: Alternating", "DAQ-Type: Static", "Consistency: Unknown",
         "Overload: Ind. Ev. (not supp.)"},
    };
    for (const auto& c : cases) {
        CanFixture f(Transport::Ccp);
        auto& cfg = f.imported.get_a2l_cfg();
        // The properties are set on the imported module, before construction: the labels describe
        // the new file, not the module in force.
        cfg.daq_mode = c.mode;
        cfg.consistency = c.consistency;
        cfg.daq_flags = c.flags;
        Dialog_A2L_Loadselector dialog(nullptr, &f.channel, &f.imported);
        EXPECT_EQ(labelText(dialog, "label_daq_mode"), c.modeText);
        EXPECT_EQ(labelText(dialog, "label_daq_type"), c.typeText);
        EXPECT_EQ(labelText(dialog, "label_consistency"), c.consistencyText);
        EXPECT_EQ(labelText(dialog, "label_overload"), c.overloadText);
    }
}

TEST(DialogA2lLoadselector, CarriesTheSelectionInForceOver)
{
    // Three lists for three outcomes: list 0 is dropped, list 1 is carried over in part, list 2 in
    // full.
    CanFixture f(Transport::XcpCanStatic, 3);
    auto& old = f.channel.a2l_module.get_a2l_cfg();
    old.assign_strategy = DAQ_ASS_STRAT_ENFORCE_BYTE_SIZE;
    // The two modules have different flag bits, so the merged value checked below shows which side
    // each bit came from.
    old.daq_flags = StreamingClass_A2L_CFG::kDaqFlagExpandedPids;
    f.imported.get_a2l_cfg().daq_flags = StreamingClass_A2L_CFG::kDaqFlagNoOverloadIndication;
    old.daqs[0]->period_rate = 99; // another period: not carried over
    addOdt(*old.daqs[0], {2}, {{"A"}}, 0x100);
    // "Gone" is unknown to the import and is skipped, while C in the same element is still found.
    // The second B must not count twice, so this list brings two signals and the total with A on
    // list 2 is three.
    addOdt(*old.daqs[1], {2, 2, 2}, {{"B"}, {"Gone", "C"}, {"B"}}, 0x200);
    addOdt(*old.daqs[2], {2}, {{"A"}}, 0x100);
    f.channel.a2l_module.enabled = 1;

    Dialog_A2L_Loadselector dialog(nullptr, &f.channel, &f.imported);
    EXPECT_EQ(f.imported.enabled, 1);
    EXPECT_EQ(ticked(f.imported), QStringList({"B@1", "C@1", "A@2"}));
    for (const auto* m : f.imported.measurements)
        EXPECT_EQ(m->selection_flags, 5) << m->name.toStdString();
    EXPECT_EQ(f.imported.get_a2l_cfg().assign_strategy, DAQ_ASS_STRAT_ENFORCE_BYTE_SIZE);
    // The bit for expanded PIDs is taken over from the module in force, and the import keeps its
    // own overload bit; neither side overwrites the other.
    EXPECT_EQ(f.imported.get_a2l_cfg().daq_flags,
              StreamingClass_A2L_CFG::kDaqFlagExpandedPids | StreamingClass_A2L_CFG::kDaqFlagNoOverloadIndication);
    EXPECT_EQ(labelText(dialog, "labelAssignStrategy"), "Assign Strategy: Only byte size elements supported");
    EXPECT_FALSE(hidden(dialog, "label_signals_reloaded_label"));
    EXPECT_EQ(labelText(dialog, "label_signals_reloaded_label"),
              "3 signals found for reload selected.   ( or please click \"Unselect All\" if not appreciated )");
    // The table shows the carried-over ticks at once, marked rows green.
    FilterModel_A2L_Signals* filter = dialog.filter_model();
    // Rows are sorted by name, so row 1 is B, and the column is that of list 1.
    EXPECT_EQ(filter->data(filter->index(1, kFirstDaqColumn + 1), Qt::CheckStateRole), QVariant(int(Qt::Checked)));
    EXPECT_EQ(filter->data(filter->index(1, 0), Qt::BackgroundRole).value<QColor>(), QColor(177, 255, 136));

    ASSERT_TRUE(tickShown(dialog, "B", kFirstDaqColumn + 1, false));
    // Events are run before the label is read, so a refresh that was queued by the untick counts
    // as well.
    QCoreApplication::processEvents();
    EXPECT_TRUE(labelText(dialog, "label_signals_reloaded_label").startsWith("2 signals found"));
}

TEST(DialogA2lLoadselector, NothingInForceKeepsTheImportedSettings)
{
    CanFixture f(Transport::XcpCanStatic, 2);
    f.channel.a2l_module.get_a2l_cfg().assign_strategy = DAQ_ASS_STRAT_OPT_MSG_CNT;
    f.imported.get_a2l_cfg().assign_strategy = DAQ_ASS_STRAT_ENFORCE_BYTE_SIZE;
    // The channel now says UDP while the import is on CAN, and it has no signal selected. Being
    // enabled is then not enough: neither the enabled state nor the strategy may pass to the
    // import.
    f.channel.a2l_module.get_a2l_cfg().transport = ACTIVE_A2L_IF_XCP_O_UDP;
    f.channel.a2l_module.enabled = 1;
    Dialog_A2L_Loadselector dialog(nullptr, &f.channel, &f.imported);
    EXPECT_EQ(f.imported.enabled, 0);
    EXPECT_EQ(f.imported.get_a2l_cfg().assign_strategy, DAQ_ASS_STRAT_ENFORCE_BYTE_SIZE);
    EXPECT_EQ(labelText(dialog, "labelAssignStrategy"), "Assign Strategy: Only byte size elements supported");
    EXPECT_TRUE(ticked(f.imported).isEmpty());
    EXPECT_TRUE(hidden(dialog, "label_signals_reloaded_label"));
}

TEST(DialogA2lLoadselector, CanFilterCounterAt128And129)
{
    // The limit is 128 filters. The lists in force have identifiers from 0x200 on, none of them
    // equal to 0x100 or 0x101, so the two imported lists add two: 126 gives 128, just allowed, and
    // 127 gives 129.
    for (int inForce : {126, 127}) {
        CanFixture f(Transport::XcpCanStatic, 2); // the imported lists use 0x100 and 0x101
        auto& old = f.channel.a2l_module.get_a2l_cfg();
        // The module owns its lists and clear() drops only the pointers, so they are deleted
        // first.
        qDeleteAll(old.daqs);
        old.daqs.clear();
        for (int i = 0; i < inForce; ++i)
            addDaq(f.channel.a2l_module, QStringLiteral("old%1").arg(i), 0, 8, 7, 0x200 + i, 0, 999);
        Dialog_A2L_Loadselector dialog(nullptr, &f.channel, &f.imported);
        EXPECT_EQ(dialog.calculate_total_needed_filter_cnt(), inForce + 2);
        auto* count = child<QLabel>(dialog, "label_remaining_can_filters");
        auto* ok = child<QPushButton>(dialog, "pushButton_load");
        // With 0 filters left the label has its text but stays hidden and OK is available; with -1
        // it appears in red and OK is locked.
        if (inForce == 126) {
            EXPECT_TRUE(count->isHidden());
            EXPECT_TRUE(hidden(dialog, "label_msg_filters_txt"));
            EXPECT_TRUE(ok->isEnabled());
            EXPECT_EQ(count->text(), "0");
        } else {
            EXPECT_FALSE(count->isHidden());
            EXPECT_FALSE(hidden(dialog, "label_msg_filters_txt"));
            EXPECT_FALSE(ok->isEnabled());
            EXPECT_EQ(count->text(), "-1");
            EXPECT_EQ(count->styleSheet(), "QLabel { color : red; }");
        }
    }
    // The Ethernet dialog never counts.
    CanFixture eth(Transport::XcpUdp, 2);
    // 200 more lists, well past the limit of 128 on CAN, must neither show the counter nor lock
    // OK.
    for (int i = 0; i < 200; ++i)
        addDaq(eth.imported, QStringLiteral("x%1").arg(i), 0, 8, 7, 0x300 + i);
    Dialog_A2L_Loadselector dialog(nullptr, &eth.channel.a2l_module, &eth.imported);
    EXPECT_TRUE(hidden(dialog, "label_remaining_can_filters"));
    EXPECT_TRUE(child<QPushButton>(dialog, "pushButton_load")->isEnabled());
}

TEST(DialogA2lLoadselector, PastedNamesThatNoRowShowsAreReported)
{
    CanFixture f;
    Dialog_A2L_Loadselector dialog(nullptr, &f.channel, &f.imported);
    auto* edit = child<QLineEdit>(dialog, "lineEdit_filter");
    // Line breaks, tabs and blanks all separate names, as in text pasted from a table. The
    // lower-case "a" still finds A, so only Zed is missing and two rows remain.
    edit->setText("a\r\nZed\tB");
    ASSERT_EQ(f.prompts.titles, QStringList({"Signals not found"}));
    EXPECT_EQ(f.prompts.texts.first(), "1 Signals missing:\r\n  Zed");
    EXPECT_EQ(dialog.filter_model()->rowCount(), 2);

    // "A" finds its row and raises no prompt, so the count of two below stands for the two lists
    // with missing names.
    edit->setText("A");
    edit->setText("A Zed Q");
    EXPECT_EQ(f.prompts.texts.last(), "2 Signals missing:\r\n  Zed\r\n  Q");
    // Once the filter looks at descriptions, the words are no longer signal names. Neither the
    // switch nor a new text may report them as missing.
    child<QRadioButton>(dialog, "radioButton_filter_description")->click();
    EXPECT_EQ(f.prompts.titles.size(), 2);
    edit->setText("A Zed");
    EXPECT_EQ(f.prompts.titles.size(), 2);
}

TEST(DialogA2lLoadselector, UnselectAllUnticksTheShownRows)
{
    CanFixture f;
    Dialog_A2L_Loadselector dialog(nullptr, &f.channel, &f.imported);
    // Unticking can remove rows from the filter while the button's handler runs; the tester aborts
    // if the model then reports them wrongly.
    QAbstractItemModelTester tester(dialog.filter_model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_TRUE(tickShown(dialog, "A", kFirstDaqColumn, true));
    ASSERT_TRUE(tickShown(dialog, "B", kFirstDaqColumn + 1, true));
    ASSERT_TRUE(tickShown(dialog, "C", kFirstDaqColumn, true));
    auto* button = child<QPushButton>(dialog, "pushButton_unselect_all");

    // C is filtered out and has to keep its tick: the button acts on the rows shown, not on the
    // whole module.
    child<QLineEdit>(dialog, "lineEdit_filter")->setText("A B");
    button->click();
    EXPECT_EQ(ticked(f.imported), QStringList({"C@0"}));

    child<QLineEdit>(dialog, "lineEdit_filter")->clear();
    ASSERT_TRUE(tickShown(dialog, "A", kFirstDaqColumn, true));
    ASSERT_TRUE(tickShown(dialog, "B", kFirstDaqColumn + 1, true));
    // With only ticked rows shown, a row can vanish as soon as it is unticked. A plain walk by row
    // number would then skip some: after A leaves row 0, B moves there and row 1 is already C. The
    // handler has to clear all three nevertheless.
    child<QCheckBox>(dialog, "checkBox_filter_selections")->click();
    EXPECT_EQ(dialog.filter_model()->rowCount(), 3);
    button->click();
    EXPECT_TRUE(ticked(f.imported).isEmpty());
    EXPECT_EQ(dialog.filter_model()->rowCount(), 0);
}

TEST(DialogA2lLoadselector, OkWithNothingSelectedStaysOpen)
{
    CanFixture f;
    auto* dialog = new Dialog_A2L_Loadselector(nullptr, &f.channel, &f.imported);
    QPointer<Dialog_A2L_Loadselector> alive(dialog);
    QSignalSpy handed(dialog, &Dialog_A2L_Loadselector::signalLoadSelectedA2lModuleFinished);
    dialog->show();
    child<QPushButton>(*dialog, "pushButton_load")->click();
    EXPECT_EQ(f.prompts.titles, QStringList({"No Signal/Event selected"}));
    EXPECT_EQ(f.prompts.texts, QStringList({"Please choose your Signal/Event configuration."}));
    // Run before checking the pointer, so that a deletion queued by mistake would have taken
    // effect by now.
    flushDeferred();
    ASSERT_TRUE(alive);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(handed.count(), 0);
    // The refused OK left the dialog open and nothing else deletes it, so the test does.
    delete dialog;
}

TEST(DialogA2lLoadselector, ARefusedOkKeepsTheDialogAndTheTicks)
{
    // DAQ1 has no CAN identifier (a file with more DAQ lists than events): only a list that carries a
    // measurement needs one.
    struct Case {
        int column;
        bool refused;
    };
    // Both cases have the list without an identifier. Ticks on DAQ1 are refused; ticks on DAQ0 go
    // through although DAQ1 is still there, empty.
    for (const Case& c : {Case{kFirstDaqColumn + 1, true}, Case{kFirstDaqColumn, false}}) {
        SCOPED_TRACE(c.column);
        CanFixture f(Transport::Ccp, 2);
        f.imported.get_a2l_cfg().daqs[1]->can_id = 0;
        auto* dialog = new Dialog_A2L_Loadselector(nullptr, &f.channel, &f.imported);
        QPointer<Dialog_A2L_Loadselector> alive(dialog);
        QSignalSpy handed(dialog, &Dialog_A2L_Loadselector::signalLoadSelectedA2lModuleFinished);
        dialog->show();
        ASSERT_TRUE(tickShown(*dialog, "A", c.column, true));
        ASSERT_TRUE(tickShown(*dialog, "B", c.column, true));
        const QStringList before = ticked(f.imported);
        child<QPushButton>(*dialog, "pushButton_load")->click();
        flushDeferred();
        if (c.refused) {
            EXPECT_EQ(f.prompts.titles, QStringList({"CCP/XCP-Error"}));
            EXPECT_EQ(f.prompts.texts, QStringList({"CCP / XCP DAQ list DAQ1 without CAN-ID"}));
            EXPECT_EQ(handed.count(), 0);
            ASSERT_TRUE(alive);
            EXPECT_TRUE(dialog->isVisible());
            // The refusal has to come before the pruning: the ticks are unchanged and the unticked
            // C is still among the three measurements, so the user can correct the selection and
            // try again.
            EXPECT_EQ(ticked(f.imported), before);
            EXPECT_EQ(f.imported.measurements.size(), 3);
            // Moved to the list that has an identifier, the same selection goes through.
            ASSERT_TRUE(tickShown(*dialog, "A", c.column, false));
            ASSERT_TRUE(tickShown(*dialog, "B", c.column, false));
            ASSERT_TRUE(tickShown(*dialog, "A", kFirstDaqColumn, true));
            child<QPushButton>(*dialog, "pushButton_load")->click();
            flushDeferred();
        } else {
            EXPECT_TRUE(f.prompts.titles.isEmpty());
        }
        // Holds for both cases: the refused attempt emitted nothing, so its successful retry is
        // the first and only hand-over.
        EXPECT_EQ(handed.count(), 1);
        EXPECT_FALSE(alive);
    }
}

TEST(DialogA2lLoadselector, OkHandsOverThePrunedNumberedModule)
{
    CanFixture f(Transport::XcpCanStatic, 2);
    // B on list 1 in force is carried over by the constructor, so together with the tick on C
    // below both lists are in use and A is in neither.
    addOdt(*f.channel.a2l_module.get_a2l_cfg().daqs[1], {2}, {{"B"}}, 0x200);
    auto* dialog = new Dialog_A2L_Loadselector(nullptr, &f.channel, &f.imported);
    QPointer<Dialog_A2L_Loadselector> alive(dialog);
    StreamingClass_A2L_Module* received = nullptr;
    // The names and flags are copied inside the slot, to record the state the receiver sees at the
    // moment of the signal.
    QStringList namesAtHandOver;
    QObject::connect(dialog, &Dialog_A2L_Loadselector::signalLoadSelectedA2lModuleFinished,
                     [&](StreamingClass_A2L_Module* m) {
                         received = m;
                         for (const auto* x : m->measurements)
                             namesAtHandOver << x->name + QString::number(x->selection_flags);
                     });
    dialog->show();
    ASSERT_TRUE(tickShown(*dialog, "C", kFirstDaqColumn, true));
    child<QPushButton>(*dialog, "pushButton_load")->click();
    EXPECT_TRUE(f.prompts.titles.isEmpty());
    // The receiver gets the imported module itself, not a copy, and it stays owned by the fixture.
    EXPECT_EQ(received, &f.imported);
    // Name and flag value are joined, so "B1" is B with selection flags 1. A belongs to no list
    // and has been removed.
    EXPECT_EQ(namesAtHandOver, QStringList({"B1", "C1"}));
    // List 0 reserves PIDs 0 to 7 for its eight ODTs even though C needs just one, so the first
    // ODT of list 1 gets 8.
    EXPECT_EQ(f.imported.get_a2l_cfg().daqs[1]->odts[0]->pid, 8);
    flushDeferred();
    EXPECT_FALSE(alive);
}

TEST(DialogA2lLoadselector, FreeOdtText)
{
    CanFixture f(Transport::XcpCanDynamic, 2);
    auto& cfg = f.imported.get_a2l_cfg();
    // Ten ODTs, spread over both lists in turn: the label has to add up the lists.
    for (int i = 0; i < 10; ++i)
        addOdt(*cfg.daqs[i % 2], {1}, {{QStringLiteral("n%1").arg(i)}}, 0x4000 + i);
    cfg.daq_flags = StreamingClass_A2L_CFG::kDaqFlagExpandedPids;
    // PIDs count from 0, so a highest PID of 191 allows 192 ODTs; less the ten in use, 182 are
    // free.
    cfg.max_pid_expanded = 191;
    {
        Dialog_A2L_Loadselector dialog(nullptr, &f.channel, &f.imported);
        EXPECT_EQ(labelText(dialog, "labelDynDaqFreeOdts"), "ODTs free: 182");
    }
    cfg.max_pid_expanded = 4; // 5 ODTs allowed, 10 in use
    // A new dialog, because the limit was changed after the first one had been built. More ODTs
    // than allowed give a negative number, which is not cut to 0.
    Dialog_A2L_Loadselector dialog(nullptr, &f.channel, &f.imported);
    EXPECT_EQ(labelText(dialog, "labelDynDaqFreeOdts"), "ODTs free: -5");
}

TEST(DialogA2lLoadselector, TheFilterSaysHowItMatchesAndCutNamesShowThemselves)
{
    CanFixture f;
    const QString longName = QStringLiteral("ASAM.M.ARRAY_SIZE_16.UBYTE.IDENTICAL.ROW_AND_COLUMN_07");
    addMeasurement(f.imported, longName, A2L_UBYTE, 0x900);
    Dialog_A2L_Loadselector dialog(nullptr, &f.channel, &f.imported);
    dialog.resize(1000, 600);
    dialog.show();
    EXPECT_EQ(child<QLineEdit>(dialog, "lineEdit_filter")->placeholderText(),
              QStringLiteral("Prefix, or *part for \"contains\""));

    auto* view = child<QTableView>(dialog, "tableView_a2l_signals");
    // 90 pixels are too narrow for the 54-character name, so the cell shows it cut and the tooltip
    // has something to add.
    view->setColumnWidth(0, 90);
    QCoreApplication::processEvents();
    QAbstractItemModel* m = view->model();
    int row = -1;
    // The row is looked up because the view shows the filtered and sorted order, not the order in
    // which measurements were added.
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->index(r, 0).data().toString() == longName)
            row = r;
    ASSERT_GE(row, 0);
    const QRect cell = view->visualRect(m->index(row, 0));
    // An item view receives help events through its viewport, so the position is in viewport
    // coordinates and the event is sent there rather than to the view.
    QHelpEvent help(QEvent::ToolTip, cell.center(), view->viewport()->mapToGlobal(cell.center()));
    QCoreApplication::sendEvent(view->viewport(), &help);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), longName);
    // The tooltip is shared by the whole application and would otherwise still be visible for
    // later tests.
    QToolTip::hideText();
}

TEST(DialogA2lLoadselector, OnlyNameAndDescriptionHeadersSort)
{
    CanFixture f;
    Dialog_A2L_Loadselector dialog(nullptr, &f.channel, &f.imported);
    auto* view = child<QTableView>(dialog, "tableView_a2l_signals");
    auto first = [&] { return dialog.filter_model()->data(dialog.filter_model()->index(0, 0)).toString(); };
    EXPECT_EQ(first(), "A");
    // Emits the header's signal as a click would. Column 2 and the first DAQ column must leave the
    // order alone; on column 0 the first click turns ascending into descending and the second
    // turns it back.
    QMetaObject::invokeMethod(view->horizontalHeader(), "sectionClicked", Q_ARG(int, 2));
    QMetaObject::invokeMethod(view->horizontalHeader(), "sectionClicked", Q_ARG(int, kFirstDaqColumn));
    EXPECT_EQ(first(), "A");
    QMetaObject::invokeMethod(view->horizontalHeader(), "sectionClicked", Q_ARG(int, 0));
    EXPECT_EQ(first(), "C");
    QMetaObject::invokeMethod(view->horizontalHeader(), "sectionClicked", Q_ARG(int, 0));
    EXPECT_EQ(first(), "A");
    // The view's own sorting would accept a click on any column, so it has to stay off and the
    // dialog handles the header itself.
    EXPECT_FALSE(view->isSortingEnabled());
}

TEST(DialogA2lLoadselector, LoadLabPlacesAndReports)
{
    CanFixture f(Transport::XcpCanStatic, 2);
    const QString path = vkdtest::outputPath("selection.lab");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Each line pairs a measurement with the name of its raster: 10ms is list 0 and 20ms list 1.
    // Ghost is not in the module, so two of three are placed.
    file.write("[RAMCELL]\nA;10ms\nB;20ms\nGhost;10ms\n");
    file.close();
    Dialog_A2L_Loadselector dialog(nullptr, &f.channel, &f.imported);

    child<QPushButton>(dialog, "pushButton_load_lab")->click(); // chooser cancelled
    // An assertion rather than an expectation, because the next lines read the first call and
    // would run out of range without one.
    ASSERT_EQ(f.prompts.files.calls.size(), 1);
    EXPECT_EQ(f.prompts.files.calls[0].caption, "Load .lab File");
    EXPECT_EQ(f.prompts.files.calls[0].filter, "Lab Files (*.lab)");
    EXPECT_TRUE(f.prompts.titles.isEmpty());

    f.prompts.files.answers << path;
    child<QPushButton>(dialog, "pushButton_load_lab")->click();
    // The chooser opens next time in the folder of this file.
    EXPECT_EQ(QSettings(QSettings::NativeFormat, QSettings::UserScope, "TALVO", "VKD").value("LabLoadPath").toString(),
              vkdtest::outputDir());
    EXPECT_EQ(f.prompts.titles, QStringList({".lab load finished"}));
    EXPECT_EQ(f.prompts.texts.first(),
              "Added: 2 from 3 Measurements.\n\nMeasurement was not found in 1 case(s)\n  Ghost - 10ms");
    EXPECT_EQ(ticked(f.imported), QStringList({"A@0", "B@1"}));
    FilterModel_A2L_Signals* filter = dialog.filter_model();
    EXPECT_EQ(filter->data(filter->index(1, kFirstDaqColumn + 1), Qt::CheckStateRole), QVariant(int(Qt::Checked)));

    // A file that cannot be read, or that names no measurement with its raster, is refused as such; the ticks
    // stay as they were.
    const QString notLab = vkdtest::outputPath("engine.dbc.lab");
    QFile other(notLab);
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    // The content is that of a DBC file under a name ending in .lab, so it has to be refused by
    // what it holds, not by its extension.
    other.write("VERSION \"\"\n\nBO_ 100 Engine: 8 Vector__XXX\n SG_ Speed : 0|16@1+ (1,0) [0|0] \"\" X\n");
    other.close();
    const struct {
        QString path;
        const char* reason;
    } refused[] = {
        {vkdtest::outputPath("missing.lab"), "could not be opened"},
        {notLab, "not a LAB file"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.path.toStdString());
        // Cleared for each file, so that exactly one prompt per refusal can be checked and the
        // success report from above does not count.
        f.prompts.titles.clear();
        f.prompts.texts.clear();
        f.prompts.files.answers << c.path;
        child<QPushButton>(dialog, "pushButton_load_lab")->click();
        ASSERT_EQ(f.prompts.titles, QStringList({"Error loading .lab file"}));
        EXPECT_TRUE(f.prompts.texts.last().contains(QLatin1String(c.reason))) << f.prompts.texts.last().toStdString();
        EXPECT_TRUE(f.prompts.texts.last().contains(QDir::toNativeSeparators(c.path)));
        EXPECT_EQ(ticked(f.imported), QStringList({"A@0", "B@1"}));
    }
}

TEST(DialogA2lLoadselector, DiscardClosesAndLetsGoOfTheModule)
{
    CanFixture f;
    // On the heap and outside the fixture, so that it can be deleted while the dialog still
    // exists.
    auto* imported = new StreamingClass_A2L_Module;
    buildModule(*imported, Transport::XcpCanStatic, 2);
    auto* dialog = new Dialog_A2L_Loadselector(nullptr, &f.channel, imported);
    QPointer<Dialog_A2L_Loadselector> alive(dialog);
    QSignalSpy handed(dialog, &Dialog_A2L_Loadselector::signalLoadSelectedA2lModuleFinished);
    dialog->show();
    dialog->discard_and_close();
    EXPECT_FALSE(dialog->isVisible());
    // The view must be cut off from the model at once: until the deferred deletion, a repaint
    // could otherwise still ask for rows of the deleted module.
    EXPECT_EQ(child<QTableView>(*dialog, "tableView_a2l_signals")->model(), nullptr);
    delete imported; // a new import replaces the module while the dialog waits for its deletion
    // The widgets still exist and still react. Each handler has to return without touching the
    // module, and also without a prompt: an OK with nothing selected, or an unknown name, would
    // normally raise one.
    child<QPushButton>(*dialog, "pushButton_load")->click();
    child<QPushButton>(*dialog, "pushButton_unselect_all")->click();
    child<QLineEdit>(*dialog, "lineEdit_filter")->setText("A B");
    EXPECT_EQ(handed.count(), 0);
    EXPECT_TRUE(f.prompts.titles.isEmpty());
    flushDeferred();
    EXPECT_FALSE(alive);
}

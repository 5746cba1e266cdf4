/*
 * Drives the signal selection dialog through its widgets and methods and checks what it shows,
 * what it loads and when it goes away. A test fills a channel with signals it already holds, hands
 * the dialog a list of signals read, ticks rows through the table's model and then compares the
 * filter label, the row colours or the list sent by the load signal. The helpers at the top record
 * message boxes, own the loaded list and wrap the dialog. Load and cancel remove the dialog by a
 * deferred delete, so those events must be delivered before a test can see it gone.
 */
#include "dbc_file_parser.h"
#include "dbc_test_util.h"
#include "dialog_dbc_signal_selector.h"
#include "fakes.h"
#include "streamingclass_cfg_can.h"
#include "test_output.h"
#include "tooltips.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using dbctest::makeSignal;
using dbctest::SignalList;

// Records every information box instead of showing it, as "title|text".
struct InfoBoxes {
    FakePrompter prompter;
    QStringList seen;
    InfoBoxes()
    {
        // The callback holds this object's address, so an InfoBoxes has to stay where it was
        // built: a copied callback would still append to the first object's list.
        prompter.onPrompt = [this](const PromptRequest& r) { seen << r.title + "|" + r.text; };
    }
};

// Receives the loaded list as the CAN page does, and owns it.
struct Receiver {
    // The unique_ptr frees the QList object alone. The signals it points to need the explicit
    // qDeleteAll calls below.
    std::unique_ptr<QList<StreamingClass_DBC_Signal*>> list;
    int calls = 0;
    // Takes over the list and the signals in it. When a second list arrives, the signals of the
    // earlier one are deleted first, because reset() would free just the container and leak them.
    void take(QList<StreamingClass_DBC_Signal*>* received)
    {
        ++calls;
        if (list)
            qDeleteAll(*list);
        list.reset(received);
    }
    ~Receiver()
    {
        if (list)
            qDeleteAll(*list);
    }
    // The dialog is also the context object of the connection, so the connection ends with the
    // dialog. The lambda keeps a pointer to this Receiver, which must therefore be alive whenever
    // the dialog loads.
    void listenTo(Dialog_DBC_Signal_Selector* dialog)
    {
        QObject::connect(dialog, &Dialog_DBC_Signal_Selector::signal_load_selected_dbc_signals, dialog,
                         [this](QList<StreamingClass_DBC_Signal*>* l) { take(l); });
    }
};

// A dialog that is deleted at the end of the test unless it deleted itself.
struct OpenDialog {
    // QPointer turns null when the dialog is deleted elsewhere. The destructor then deletes a null
    // pointer, which does nothing, so a dialog that removed itself is not deleted twice.
    QPointer<Dialog_DBC_Signal_Selector> dialog;
    OpenDialog(StreamingClass_Cfg_CAN* channel, QList<StreamingClass_DBC_Signal*>* list)
        : dialog(new Dialog_DBC_Signal_Selector(nullptr, channel, list))
    {
    }
    ~OpenDialog() { delete dialog.data(); }
    // Needs a living dialog: once a deferred delete has been delivered this returns null, and a
    // test may then look only at the dialog pointer itself.
    Dialog_DBC_Signal_Selector* operator->() const { return dialog.data(); }
    template <typename T>
    T* child(const char* name) const
    {
        // Looks a widget up by its object name and type, so the names used in the tests must match
        // those in the form. findChild returns null when nothing fits.
        return dialog->findChild<T*>(QLatin1String(name));
    }
    QTableView* table() const { return child<QTableView>("tableView_dbc_signals"); }
    QString remaining() const { return child<QLabel>("label_remaining_can_filters")->text(); }
    QString remainingStyle() const { return child<QLabel>("label_remaining_can_filters")->styleSheet(); }
    bool loadEnabled() const { return child<QPushButton>("pushButton_load")->isEnabled(); }
    // Ticks or unticks the shown row whose Name is name, as a click on its box does.
    void tick(const QString& name, bool on = true) const
    {
        // Works on the model the table shows, which is sorted and filtered, so a row hidden by the
        // filter is not found and fails the test. Column 2 is Name and column 0 is Record; 2 and 0
        // are the values of Qt::Checked and Qt::Unchecked.
        QAbstractItemModel* m = table()->model();
        for (int r = 0; r < m->rowCount(); ++r) {
            if (m->index(r, 2).data().toString() == name) {
                m->setData(m->index(r, 0), on ? 2 : 0, Qt::CheckStateRole);
                // Leaves at once, because with the "selections" filter on a changed tick can drop
                // the row and shift the numbers of those after it.
                return;
            }
        }
        ADD_FAILURE() << "no row " << qPrintable(name);
    }
    QStringList shownNames() const
    {
        QStringList names;
        QAbstractItemModel* m = table()->model();
        for (int r = 0; r < m->rowCount(); ++r)
            names << m->index(r, 2).data().toString();
        return names;
    }
    // The ticked signals, in list order.
    QStringList tickedNames() const
    {
        // Asks the dialog instead of the table, so ticked rows hidden by the filter are included.
        // The returned problem text is ignored: names come back even when the selection cannot be
        // loaded, as with a multiplexed signal that has no switch.
        QList<StreamingClass_DBC_Signal*> out;
        dialog->calc_signals_to_load(&out, nullptr);
        QStringList names;
        for (const StreamingClass_DBC_Signal* s : out)
            names << s->name;
        return names;
    }
};

// Runs pending deleteLater() calls. No event loop runs in these tests, and processEvents() alone
// does not deliver deferred deletes, so they have to be sent by type; the null receiver means for
// all objects.
void deliverDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A channel whose DBC signals need `messages` ID filters.
void fillChannel(StreamingClass_Cfg_CAN& channel, int messages)
{
    // Consecutive IDs from 0x600 make each signal a message of its own: 126 signals use 0x600 to
    // 0x67D and take 126 filters.
    for (int i = 0; i < messages; ++i)
        channel.dbc_signals.append(makeSignal(0x600 + quint32(i), QStringLiteral("Held%1").arg(i)));
}

// Filters are counted per message, not per signal, against a limit of 128. The channel holds 126
// messages, so 2 are left at the start.
TEST(DialogDbcSignalSelector, RemainingFiltersFollowTheTicks)
{
    StreamingClass_Cfg_CAN channel;
    fillChannel(channel, 126);
    SignalList read;
    read.add(makeSignal(0x600, QStringLiteral("OnHeldMessage"), 8, 8));
    read.add(makeSignal(0x1, QStringLiteral("A1"), 0, 8));
    read.add(makeSignal(0x1, QStringLiteral("A2"), 8, 8));
    read.add(makeSignal(0x2, QStringLiteral("B")));
    read.add(makeSignal(0x3, QStringLiteral("C")));
    OpenDialog d(&channel, &read.list);

    EXPECT_EQ(d.remaining(), QStringLiteral("2"));
    EXPECT_TRUE(d.loadEnabled());
    // This signal belongs to message 0x600, which the channel already holds, so ticking it costs
    // no filter.
    d.tick(QStringLiteral("OnHeldMessage"));
    EXPECT_EQ(d.remaining(), QStringLiteral("2"));
    // Both signals are in message 0x1 and need one filter together: 128 - 127 leaves 1.
    d.tick(QStringLiteral("A1"));
    d.tick(QStringLiteral("A2"));
    EXPECT_EQ(d.remaining(), QStringLiteral("1"));
    d.tick(QStringLiteral("B"));
    // Zero is still allowed: all 128 filters are in use, the text stays black and loading is
    // possible.
    EXPECT_EQ(d.remaining(), QStringLiteral("0"));
    EXPECT_EQ(d.remainingStyle(), QStringLiteral("QLabel { color : black; }"));
    EXPECT_TRUE(d.loadEnabled());
    // The 129th message takes the count to -1, which turns the label red and disables the button.
    // Unticking it must undo that.
    d.tick(QStringLiteral("C"));
    EXPECT_EQ(d.remaining(), QStringLiteral("-1"));
    EXPECT_EQ(d.remainingStyle(), QStringLiteral("QLabel { color : red; }"));
    EXPECT_FALSE(d.loadEnabled());
    d.tick(QStringLiteral("C"), false);
    EXPECT_TRUE(d.loadEnabled());

    // The same id as an extended frame is another message.
    read.list[1]->isExtended = 1;
    OpenDialog e(&channel, &read.list);
    e.tick(QStringLiteral("A1"));
    e.tick(QStringLiteral("B"));
    EXPECT_EQ(e.remaining(), QStringLiteral("0"));
    // Ticks are the dialog's own: the signals read are untouched.
    for (const StreamingClass_DBC_Signal* s : read.list)
        EXPECT_EQ(s->flags, 0);
}

// The state is worked out on opening too, not just after a tick: 128 - 129 held messages gives -1
// before anything is selected.
TEST(DialogDbcSignalSelector, AChannelBeyondTheLimitOpensInRed)
{
    StreamingClass_Cfg_CAN channel;
    fillChannel(channel, 129);
    SignalList read;
    read.add(makeSignal(0x1, QStringLiteral("A")));
    OpenDialog d(&channel, &read.list);
    EXPECT_EQ(d.remaining(), QStringLiteral("-1"));
    EXPECT_EQ(d.remainingStyle(), QStringLiteral("QLabel { color : red; }"));
    EXPECT_FALSE(d.loadEnabled());
}

TEST(DialogDbcSignalSelector, RowsShowWhatTheChannelHolds)
{
    StreamingClass_Cfg_CAN channel;
    channel.dbc_signals.append(makeSignal(0x10, QStringLiteral("Same")));
    // Differs from the signal read in its factor, 2.0 against the default 1.0, and so gets the
    // orange of a changed definition instead of the green of an equal one.
    channel.dbc_signals.append(makeSignal(0x10, QStringLiteral("Changed"), 8, 8, 2.0));
    SignalList read;
    read.add(makeSignal(0x10, QStringLiteral("Same")));
    read.add(makeSignal(0x10, QStringLiteral("Changed"), 8, 8));
    read.add(makeSignal(0x10, QStringLiteral("New"), 16, 8));
    OpenDialog d(&channel, &read.list);
    QAbstractItemModel* m = d.table()->model();
    ASSERT_EQ(d.shownNames(), QStringList({"Changed", "New", "Same"})); // sorted by Name
    EXPECT_EQ(m->index(0, 3).data(Qt::BackgroundRole), QVariant(QColor(255, 184, 64)));
    EXPECT_FALSE(m->index(1, 3).data(Qt::BackgroundRole).isValid());
    EXPECT_EQ(m->index(2, 1).data(Qt::BackgroundRole), QVariant(QColor(177, 255, 136)));
}

// Three load attempts meet three different problems, and each must show one box. The channel holds
// 127 messages, so one more is allowed.
TEST(DialogDbcSignalSelector, LoadSelectedShowsTheFirstProblemOnly)
{
    InfoBoxes boxes;
    StreamingClass_Cfg_CAN channel;
    fillChannel(channel, 127);
    SignalList read;
    read.add(makeSignal(0x1A3, QStringLiteral("Muxed"), 8, 8, 1.0, DBC_MUX_MULTIPLEXED));
    read.add(makeSignal(0x1, QStringLiteral("Other")));
    Receiver receiver;
    OpenDialog d(&channel, &read.list);
    receiver.listenTo(d.dialog);

    d->load_selected();
    d.tick(QStringLiteral("Muxed"));
    d.tick(QStringLiteral("Other"));
    // Called directly, since the button is disabled beyond the limit. The selection breaks two
    // rules here, and the limit is checked before the missing switch.
    d->load_selected(); // 129 filters and no switch: the limit is told
    d.tick(QStringLiteral("Other"), false);
    // With 127 + 1 = 128 filters the limit is met, so the check for the switch is reached. Its
    // text pads the ID to eight hex digits.
    d->load_selected();
    EXPECT_EQ(boxes.seen, QStringList({"No Signal selected|Please select signals for recording.",
                                       "Filter-Limit|Filter-Limit exceeded, please deselect DBC-Signals.",
                                       "DBC-Error|No Multiplexor found within Msg.ID 000001A3."}));
    EXPECT_EQ(receiver.calls, 0);
    deliverDeferredDeletes();
    EXPECT_FALSE(d.dialog.isNull()); // still open, with its ticks
    EXPECT_EQ(d.tickedNames(), QStringList({"Muxed"}));
    EXPECT_EQ(channel.dbc_signals.size(), 127);
}

// Switches are not offered as rows. A load adds one for each ticked multiplexed signal, taking the
// first switch of the message in list order, so SecondSwitch is not used.
TEST(DialogDbcSignalSelector, TickedMultiplexedSignalsBringTheirSwitchEach)
{
    InfoBoxes boxes;
    StreamingClass_Cfg_CAN channel;
    SignalList read;
    read.add(makeSignal(0x20, QStringLiteral("M1"), 8, 8, 1.0, DBC_MUX_MULTIPLEXED));
    read.add(makeSignal(0x20, QStringLiteral("Switch"), 0, 8, 1.0, DBC_MUX_SWITCH));
    read.add(makeSignal(0x20, QStringLiteral("M2"), 8, 8, 1.0, DBC_MUX_MULTIPLEXED));
    read.add(makeSignal(0x20, QStringLiteral("SecondSwitch"), 0, 8, 1.0, DBC_MUX_SWITCH));
    read.add(makeSignal(0x30, QStringLiteral("Plain")));
    Receiver receiver;
    OpenDialog d(&channel, &read.list);
    receiver.listenTo(d.dialog);
    EXPECT_EQ(d.shownNames(), QStringList({"M1", "M2", "Plain"}));
    d.tick(QStringLiteral("Plain"));
    d.tick(QStringLiteral("M2"));
    d.tick(QStringLiteral("M1"));
    // Three ticks but two messages, 0x20 and 0x30: 128 - 2 = 126.
    EXPECT_EQ(d.remaining(), QStringLiteral("126"));
    int count = 0;
    QList<StreamingClass_DBC_Signal*> out;
    EXPECT_TRUE(d->calc_signals_to_load(&out, &count).isEmpty());
    // The count covers the ticked signals, without the switches they bring. With a null list the
    // call does nothing but set the count to 0.
    EXPECT_EQ(count, 3);
    EXPECT_EQ(d->calc_signals_to_load(nullptr, &count), QString());
    EXPECT_EQ(count, 0);

    d->load_selected();
    EXPECT_TRUE(boxes.seen.isEmpty());
    ASSERT_EQ(receiver.calls, 1);
    QStringList names;
    for (const StreamingClass_DBC_Signal* s : *receiver.list) {
        names << s->name;
        for (const StreamingClass_DBC_Signal* r : read.list)
            EXPECT_NE(s, r);
    }
    // The ticked signals come first, in the order they were read and not in the order of the
    // clicks, followed by the switch of M1 and that of M2.
    EXPECT_EQ(names, QStringList({"M1", "M2", "Plain", "Switch", "Switch"}));
    // The receiver deletes every entry, so a pointer listed twice would be deleted twice.
    EXPECT_NE((*receiver.list)[3], (*receiver.list)[4]); // one copy per entry
    EXPECT_EQ((*receiver.list)[0]->flags, StreamingClass_DBC_Signal::kFlagRecord);
    // A switch is loaded for decoding its message but is not marked for recording.
    EXPECT_EQ((*receiver.list)[3]->flags, 0);

    // The load closes the dialog, which deletes itself; the receiver's list outlives it.
    EXPECT_TRUE(d->isHidden());
    deliverDeferredDeletes();
    EXPECT_TRUE(d.dialog.isNull());
    merge_dbc_signal_list(channel.dbc_signals, *receiver.list);
    EXPECT_EQ(channel.dbc_signals.size(), 4); // the switch once
}

TEST(DialogDbcSignalSelector, SelectAllAndUnselectAllTouchTheRowsShown)
{
    SignalList read;
    for (const char* name : {"EngineSpeed", "EngineTemp", "Gear", "Brake", "engineLoad"})
        read.add(makeSignal(0x100, QLatin1String(name)));
    read.list.last()->description = QStringLiteral("load of the engine");
    StreamingClass_Cfg_CAN channel;
    OpenDialog d(&channel, &read.list);
    auto* filter = d.child<QLineEdit>("lineEdit_filter");
    auto* selections = d.child<QCheckBox>("checkBox_filter_selections");
    auto* byDescription = d.child<QRadioButton>("radioButton_filter_description");
    auto* selectAll = d.child<QPushButton>("pushButton_select_all");
    auto* unselectAll = d.child<QPushButton>("pushButton_unselect_all");

    // The dialog is shown so that the simulated key presses and clicks reach its widgets.
    d->show();
    QTest::keyClicks(filter, QStringLiteral("engine"));
    EXPECT_EQ(d.shownNames(), QStringList({"engineLoad", "EngineSpeed", "EngineTemp"}));
    QTest::mouseClick(selectAll, Qt::LeftButton);
    EXPECT_EQ(d.tickedNames(), QStringList({"EngineSpeed", "EngineTemp", "engineLoad"}));
    // All five signals share message 0x100, so three ticks use a single filter.
    EXPECT_EQ(d.remaining(), QStringLiteral("127"));

    QTest::mouseClick(byDescription, Qt::LeftButton);
    // The typed text now applies to descriptions. "load of the engine" does not begin with
    // "engine", so no row is left until the leading star asks for a match anywhere.
    EXPECT_EQ(d.shownNames(), QStringList());
    filter->setText(QStringLiteral("*ENGINE"));
    EXPECT_EQ(d.shownNames(), QStringList({"engineLoad"}));
    QTest::mouseClick(unselectAll, Qt::LeftButton);
    EXPECT_EQ(d.tickedNames(), QStringList({"EngineSpeed", "EngineTemp"}));

    // With "selections" on, Select All changes nothing and Unselect All unticks every row shown at once.
    filter->clear();
    QTest::mouseClick(selections, Qt::LeftButton);
    EXPECT_EQ(d.shownNames(), QStringList({"EngineSpeed", "EngineTemp"}));
    QTest::mouseClick(selectAll, Qt::LeftButton);
    EXPECT_EQ(d.tickedNames(), QStringList({"EngineSpeed", "EngineTemp"}));
    // Unticking row by row would remove rows from this view while it is being walked, so the rows
    // have to be collected before they change.
    QTest::mouseClick(unselectAll, Qt::LeftButton);
    EXPECT_EQ(d.tickedNames(), QStringList());
    EXPECT_EQ(d.shownNames(), QStringList());
    EXPECT_EQ(d.remaining(), QStringLiteral("128"));
}

TEST(DialogDbcSignalSelector, OnlyHeadersOtherThanRecordSort)
{
    SignalList read;
    read.add(makeSignal(0x7F, QStringLiteral("b")));
    read.add(makeSignal(0x1A3, QStringLiteral("c")));
    read.add(makeSignal(0x20, QStringLiteral("a")));
    read.list[0]->flags = 1;
    StreamingClass_Cfg_CAN channel;
    OpenDialog d(&channel, &read.list);
    d->show();
    QHeaderView* header = d.table()->horizontalHeader();
    // Clicks a few pixels inside the section's left edge, at half the header's height. The
    // position is relative to the viewport, so it holds when the header is scrolled.
    auto clickHeader = [header](int section) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(section) + 5, header->height() / 2));
    };
    EXPECT_EQ(d.shownNames(), QStringList({"a", "b", "c"}));
    clickHeader(0);
    EXPECT_EQ(d.shownNames(), QStringList({"a", "b", "c"}));
    clickHeader(1);
    // As numbers the order would be 20, 7F, 1A3, that is a, b, c, the same as by name. Text order
    // gives a result that can be told apart.
    EXPECT_EQ(d.shownNames(), QStringList({"c", "a", "b"})); // 1A3, 20, 7F as text
    clickHeader(1);
    EXPECT_EQ(d.shownNames(), QStringList({"b", "a", "c"}));
    // QTableView's own sorting would react to a click on any section, Record included, so the
    // dialog has to handle header clicks itself.
    EXPECT_FALSE(d.table()->isSortingEnabled());
}

TEST(DialogDbcSignalSelector, CancelLoadsNothingAndTheDialogGoes)
{
    StreamingClass_Cfg_CAN channel;
    channel.dbc_signals.append(makeSignal(0x1, QStringLiteral("Held")));
    SignalList read;
    read.add(makeSignal(0x2, QStringLiteral("New")));
    OpenDialog d(&channel, &read.list);
    QSignalSpy loaded(d.dialog.data(), &Dialog_DBC_Signal_Selector::signal_load_selected_dbc_signals);
    d->show();
    d.tick(QStringLiteral("New"));
    QTest::mouseClick(d.child<QPushButton>("pushButton_cancel"), Qt::LeftButton);
    deliverDeferredDeletes();
    EXPECT_TRUE(d.dialog.isNull());
    // The spy keeps its records after the sender is gone, so it can be read here.
    EXPECT_EQ(loaded.count(), 0);
    ASSERT_EQ(channel.dbc_signals.size(), 1);
    EXPECT_EQ(channel.dbc_signals[0]->name, QStringLiteral("Held"));
}

TEST(DialogDbcSignalSelector, ASecondLoadWhileADialogOfTheFirstIsOpen)
{
    DBC_File_Parser parser;
    ASSERT_TRUE(parser.load_dbc_file(vkdtest::fixturePath(QStringLiteral("dbc/sample.dbc"))));
    StreamingClass_Cfg_CAN channel;
    QList<StreamingClass_DBC_Signal*> copy = parser.dbc_signals; // as the page hands it over
    OpenDialog first(&channel, &copy);
    // Emptying the list and loading another file takes away what the first dialog was given. It
    // must work on copies of its own from here on.
    copy.clear();
    ASSERT_TRUE(parser.load_dbc_file(vkdtest::fixturePath(QStringLiteral("dbc/climate_utf8.dbc"))));
    copy = parser.dbc_signals;
    OpenDialog second(&channel, &copy);

    Receiver receiver;
    receiver.listenTo(first.dialog);
    first.tick(QStringLiteral("ModeA"));
    first->set_sorting_column(4);
    first->load_selected();
    ASSERT_EQ(receiver.calls, 1);
    // ModeA is multiplexed, so its switch Mode is loaded along with it. Sorting by description
    // beforehand must not change what is loaded.
    ASSERT_EQ(receiver.list->size(), 2);
    EXPECT_EQ((*receiver.list)[0]->description, QStringLiteral("Mode A value"));
    EXPECT_EQ((*receiver.list)[1]->name, QStringLiteral("Mode"));
    deliverDeferredDeletes();
    EXPECT_TRUE(first.dialog.isNull());
    EXPECT_EQ(second.shownNames(), QStringList({"Temp"}));
    // Loading empty text replaces the parser's signals once more; the second dialog must keep its
    // row.
    parser.load_dbc_text(QByteArray());
    EXPECT_EQ(second.shownNames(), QStringList({"Temp"}));
}

TEST(DialogDbcSignalSelector, FormTexts)
{
    StreamingClass_Cfg_CAN channel;
    SignalList read;
    OpenDialog d(&channel, &read.list);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("DBC-Signal Selection"));
    EXPECT_EQ(d->objectName(), QStringLiteral("Dialog_DBC_Signal_Selector"));
    EXPECT_EQ(
        d.child<QLabel>("label")->text(),
        QStringLiteral("Please chosse signals and click Load Selected. You can inspect the assignment later in DAQ Details."));
    EXPECT_EQ(d.child<QLabel>("label_5")->text(), QStringLiteral("Remaining Message-Filters:"));
    EXPECT_EQ(d.child<QPushButton>("pushButton_load")->text(), QStringLiteral("Load Selected"));
    EXPECT_TRUE(d.child<QRadioButton>("radioButton_filter_name")->isChecked());
    // An empty channel and no ticks leave the full limit of 128.
    EXPECT_EQ(d.remaining(), QStringLiteral("128"));
    const QStringList headers = {"Record", "ID [hex]", "Name", "Unit", "Description"};
    for (int c = 0; c < headers.size(); ++c)
        EXPECT_EQ(d.table()->model()->headerData(c, Qt::Horizontal).toString(), headers[c]);
    EXPECT_EQ(d.table()->columnWidth(2), 220);
}

} // namespace

// A description cut in its row, because it is longer than its column or has several lines (a DBC comment over
// lines, of which the row shows the first), shows itself whole when hovered.
TEST(DialogDbcSignalSelector, ACutDescriptionShowsItselfAsToolTip)
{
    const struct {
        const char* what;
        QString description;
    } cases[] = {
        // The last column stretches to the dialog's edge: longer than any screen.
        {"long", QStringLiteral("Coolant temperature at the engine outlet, filtered over 200 ms. ").repeated(8)},
        {"several lines", QStringLiteral("Coolant\ntemperature,\n  measured at the outlet")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SignalList signalsRead;
        signalsRead.add(makeSignal(0x100, QStringLiteral("EngineTemp")))->description = c.description;
        StreamingClass_Cfg_CAN channel;
        OpenDialog d(&channel, &signalsRead.list);
        d->resize(1000, 600);
        d->show();
        QTableView* table = d.table();
        QAbstractItemModel* m = table->model();
        // The column is found by its header text, so the test does not depend on the column order.
        int column = -1;
        for (int col = 0; col < m->columnCount(); ++col)
            if (m->headerData(col, Qt::Horizontal).toString() == QLatin1String("Description"))
                column = col;
        ASSERT_GE(column, 0);
        // Lets the pending layout and show events run, so that the cell has its final size when
        // the tool tip is asked for.
        QCoreApplication::processEvents();
        EXPECT_EQ(vkdtest::toolTipOfCell(table, m->index(0, column)), c.description);
    }
}

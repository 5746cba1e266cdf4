// The channel configuration dialog opened from the CAN page: texts, the record shown, presets and read-outs,
// what "Ok" sends (offline and to the simulated logger), a page refresh while open, "Cancel" and the AIM
// button.
#include "can_page_fixture.h"
#include "dialogcan_cfg.h"
#include "logger_data_handler_class.h"
#include "modelidfilterelements.h"
#include "screenfit.h"
#include "streaming_frame.h"
#include "terminalstruct.h"
#include "wait_until.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QToolTip>
#include <gtest/gtest.h>

namespace {

int spin(QObject* d, const char* name)
{
    return childOf<QSpinBox>(d, name)->value();
}

// The four values of a timing row: clock divider, TSEG 1, TSEG 2, SJW.
std::array<int, 4> nominal(QObject* d)
{
    return {spin(d, "spinBox_clkdiv"), spin(d, "spinBox_TSEG_1"), spin(d, "spinBox_TSEG_2"), spin(d, "spinBox_SJW")};
}

std::array<int, 4> fast(QObject* d)
{
    return {spin(d, "spinBox_clkdiv_fast"), spin(d, "spinBox_TSEG_1_fast"), spin(d, "spinBox_TSEG_2_fast"),
            spin(d, "spinBox_SJW_fast")};
}

// Delivers pending deleteLater() requests at once. Qt otherwise handles them when control returns
// to an event loop, which does not happen inside a test body, so a closed dialog would still exist
// and findChild() could return it for the next opening.
void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Presses "Ok" and checks that the dialog goes away.
void ok(DialogCAN_Cfg* d)
{
    // The QPointer is set before the click because it turns null when the dialog is destroyed; the
    // raw pointer must not be used after this function.
    QPointer<DialogCAN_Cfg> alive(d);
    childOf<QPushButton>(d, "pushButton_set_ok")->click();
    flushDeletes();
    EXPECT_TRUE(alive.isNull());
}

} // namespace

TEST(CanConfigurationDialog, TitlePresetsAndTheStoredRecord)
{
    CanPages f(100);
    StreamingClass_Cfg_CAN& r = f.record(3);
    // The values below are chosen so that each one that is out of range has a visible correction:
    // mode 5 is stored back as 2, clkdiv 600 as 512, tseg_1 of 1 as 2 and clkdiv_fast 40 as 32.
    r.can_mode = 5; // unknown modes read as CAN FD with bit-rate switching
    r.listen_only = 1;
    r.termination = 1;
    r.clkdiv = 600; // beyond the spin box: shown and written as its bound
    r.tseg_1 = 1;
    r.tseg_2 = 16;
    r.sjw = 16;
    r.clkdiv_fast = 40;
    r.std_remote_frames_reject = 1;
    // Three entries give the button's text a count to show, and show later that Ok keeps data the
    // dialog only counts.
    for (int i = 0; i < 3; ++i)
        r.get_aim_modules()->append(AimMsgMeta());
    DialogCAN_Cfg* d = f.openConfiguration(3);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("CAN-3 Configuration"));
    auto* iso = childOf<QComboBox>(d, "comboBox_can_iso_preset");
    auto* fd = childOf<QComboBox>(d, "comboBox_can_fd_preset");
    QStringList isoItems, fdItems;
    for (int i = 0; i < iso->count(); ++i)
        isoItems << iso->itemText(i);
    for (int i = 0; i < fd->count(); ++i)
        fdItems << fd->itemText(i);
    // Entry 0 is a blank that stands for no preset. Other tests here select by position, for
    // example 7 for "1000K" in this list and 4 for "2000K" in the next, so inserting an entry
    // shifts them.
    EXPECT_EQ(isoItems, QStringList({" ", "20K", "50K", "100K", "125K", "250K", "500K", "1000K"}));
    EXPECT_EQ(fdItems, QStringList({" ", "250K", "500K", "1000K", "2000K", "5000K"}));
    EXPECT_EQ(iso->currentIndex(), 0); // the record replaced the start-up presets
    EXPECT_EQ(fd->currentIndex(), 0);

    EXPECT_TRUE(childOf<QRadioButton>(d, "radioButton_can_fd_bitrate_switching")->isChecked());
    EXPECT_TRUE(childOf<QCheckBox>(d, "checkBox_can_listen_only")->isChecked());
    EXPECT_FALSE(childOf<QCheckBox>(d, "checkBox_no_automatic_retransmission")->isChecked());
    EXPECT_TRUE(childOf<QCheckBox>(d, "checkBox_can_termination")->isChecked());
    EXPECT_EQ(nominal(d), (std::array<int, 4>{512, 2, 16, 16}));
    // Only clkdiv_fast was set, 40 cut to 32; the 11, 4 and 1 are what a new record holds.
    EXPECT_EQ(fast(d), (std::array<int, 4>{32, 11, 4, 1}));
    EXPECT_TRUE(childOf<QRadioButton>(d, "radioButton_std_remote_frames_reject")->isChecked());
    // The record's reject flag for extended remote frames was left unset, so the "filter" button
    // of that pair is the checked one, while the standard pair shows "reject".
    EXPECT_TRUE(childOf<QRadioButton>(d, "radioButton_ext_remote_frames_filter")->isChecked());
    EXPECT_EQ(childOf<QPushButton>(d, "pushButton_aimModules")->text(), QStringLiteral("AIM Modules (3)"));

    // Offline "Ok" applies the record at once, written as shown.
    ok(d);
    // The record is fetched again and compared with what the boxes showed, not with what was put
    // in: opening and confirming a record with out-of-range values changes it even when the user
    // edits nothing.
    const StreamingClass_Cfg_CAN& stored = f.record(3);
    EXPECT_EQ(stored.can_mode, 2);
    EXPECT_EQ(stored.clkdiv, 512);
    EXPECT_EQ(stored.tseg_1, 2);
    EXPECT_EQ(stored.clkdiv_fast, 32);
    EXPECT_EQ(stored.listen_only, 1);
    EXPECT_EQ(stored.std_remote_frames_reject, 1);
    EXPECT_EQ(stored.ext_remote_frames_reject, 0);
    EXPECT_EQ(stored.get_aim_modules()->size(), 3); // what the dialog does not show is kept
    EXPECT_TRUE(f.takePromptTexts().isEmpty());     // listen-only without measurements: no note
}

TEST(CanConfigurationDialog, PresetsAndReadOuts)
{
    CanPages f(101);
    DialogCAN_Cfg* d = f.openConfiguration(0);
    auto* iso = childOf<QComboBox>(d, "comboBox_can_iso_preset");
    auto* fd = childOf<QComboBox>(d, "comboBox_can_fd_preset");
    // Reads a bit rate in kbit/s and a sample point in percent as a pair, so one comparison covers
    // both read-outs of a row.
    auto readOut = [&](const char* rate, const char* point) {
        return std::make_pair(childOf<QDoubleSpinBox>(d, rate)->value(), childOf<QDoubleSpinBox>(d, point)->value());
    };
    EXPECT_EQ(nominal(d), (std::array<int, 4>{15, 11, 4, 1})); // a new record: 500 kbit/s
    // The expected rates fit 120000 / (divider * (1 + TSEG 1 + TSEG 2)), here 120000 / (15 * 16) =
    // 500. The sample point is (1 + TSEG 1) / (1 + TSEG 1 + TSEG 2), here 12 / 16 = 75 percent.
    EXPECT_EQ(readOut("doubleSpinBox_bitrate", "doubleSpinBox_sample_point"), std::make_pair(500.0, 75.0));

    iso->setCurrentIndex(7); // "1000K"
    EXPECT_EQ(nominal(d), (std::array<int, 4>{6, 14, 5, 1}));
    EXPECT_EQ(childOf<QDoubleSpinBox>(d, "doubleSpinBox_bitrate")->text(), QStringLiteral("1000.000"));
    EXPECT_EQ(childOf<QDoubleSpinBox>(d, "doubleSpinBox_sample_point")->text(), QStringLiteral("75.00"));
    childOf<QSpinBox>(d, "spinBox_TSEG_1")->setValue(20); // typed over the preset
    fd->setCurrentIndex(4);                               // "2000K" applies the ISO preset again
    // 120000 / (3 * (1 + 14 + 5)) = 2000, the rate read back below.
    EXPECT_EQ(fast(d), (std::array<int, 4>{3, 14, 5, 1}));
    // TSEG 1 is back from the typed 20 to the 14 of the "1000K" preset, although only the
    // data-phase preset was changed.
    EXPECT_EQ(nominal(d), (std::array<int, 4>{6, 14, 5, 1}));
    EXPECT_EQ(readOut("doubleSpinBox_bitrate_fast", "doubleSpinBox_sample_point_fast"), std::make_pair(2000.0, 75.0));
    // A value that differs from the preset's 5, so that the check below can tell an untouched row
    // from one that was written again.
    childOf<QSpinBox>(d, "spinBox_TSEG_2")->setValue(7);
    iso->setCurrentIndex(0); // the blank changes nothing
    EXPECT_EQ(nominal(d), (std::array<int, 4>{6, 14, 7, 1}));

    struct Case {
        int clk, tseg1, tseg2;
        const char* rate;
        const char* point;
    };
    // Worked out: 1 * (1 + 2 + 1) = 4 gives 30000 and 3 / 4 = 75 percent; 512 * 81 = 41472 gives
    // 2.894 and 65 / 81 = 80.25 percent; 375 * 16 = 6000 gives 20. The second case also checks the
    // rounding to three and two decimals.
    const Case cases[] = {
        {1, 2, 1, "30000.000", "75.00"}, {512, 64, 16, "2.894", "80.25"}, {375, 11, 4, "20.000", "75.00"}};
    for (const Case& c : cases) {
        childOf<QSpinBox>(d, "spinBox_clkdiv")->setValue(c.clk);
        childOf<QSpinBox>(d, "spinBox_TSEG_1")->setValue(c.tseg1);
        childOf<QSpinBox>(d, "spinBox_TSEG_2")->setValue(c.tseg2);
        childOf<QSpinBox>(d, "spinBox_SJW")->setValue(9); // no part in either value
        EXPECT_EQ(childOf<QDoubleSpinBox>(d, "doubleSpinBox_bitrate")->text(), QLatin1String(c.rate)) << c.clk;
        EXPECT_EQ(childOf<QDoubleSpinBox>(d, "doubleSpinBox_sample_point")->text(), QLatin1String(c.point)) << c.clk;
    }
    // The data-phase row computes alike from its own boxes.
    childOf<QSpinBox>(d, "spinBox_clkdiv_fast")->setValue(1);
    childOf<QSpinBox>(d, "spinBox_TSEG_1_fast")->setValue(2);
    childOf<QSpinBox>(d, "spinBox_TSEG_2_fast")->setValue(1);
    EXPECT_EQ(childOf<QDoubleSpinBox>(d, "doubleSpinBox_bitrate_fast")->text(), QStringLiteral("30000.000"));
    childOf<QPushButton>(d, "pushButton_cancel")->click();
    flushDeletes();
}

TEST(CanConfigurationDialog, OkSendsTheWholeRecordOnceEvenUnchanged)
{
    CanPages f(102, true);
    StreamingClass_Cfg_CAN& r = f.record(6);
    auto* signal = new StreamingClass_DBC_Signal;
    signal->name = QStringLiteral("Speed");
    signal->msgId = 0x123;
    r.dbc_signals.append(signal);
    r.set_ch_group_custom_name(QStringLiteral("Chassis"));
    // Taken before the dialog opens, so the byte comparison covers the whole record as serialised,
    // including the signal and the custom name, which the dialog must pass through unchanged.
    const QByteArray before = recordframe::toBytes(r);

    ok(f.openConfiguration(6));
    auto sent = f.sentRecords(6);
    // Exactly one record is expected although nothing was edited: this dialog sends on Ok without
    // looking for a change, unlike the naming dialog of the same page.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(recordframe::toBytes(*sent.front()), before);

    // Listen-only with CCP/XCP measurements draws the note, and the record goes out as entered.
    r.a2l_module.measurements.append(new StreamingClass_A2L_MEASUREMENT);
    DialogCAN_Cfg* d = f.openConfiguration(6);
    childOf<QCheckBox>(d, "checkBox_can_listen_only")->click();
    childOf<QRadioButton>(d, "radioButton_can_fd_no_bitrate_switching")->click();
    childOf<QRadioButton>(d, "radioButton_ext_remote_frames_reject")->click(); // locked with the filters: no effect
    ok(d);
    EXPECT_EQ(f.takePromptTexts(),
              QStringList{"Listen Only | The \"Listen Only\" option is set in the CAN configuration, If using "
                          "CCP/XCP on CAN please make sure to remove it."});
    sent = f.sentRecords(6);
    // The logger's list still holds the record of the first Ok, so the total is two and the newest
    // is at the back.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent.back()->listen_only, 1);
    EXPECT_EQ(sent.back()->can_mode, 1);
    // The signal appended at the start locks the filter group, so the click on the reject button
    // did not reach the record.
    EXPECT_EQ(sent.back()->ext_remote_frames_reject, 0);
    EXPECT_EQ(sent.back()->dbc_signals.size(), 1);
    EXPECT_EQ(sent.back()->a2l_module.measurements.size(), 1);
    // The page shows what the logger sent back.
    ASSERT_TRUE(vkdtest::wait_until([&] { return f.record(6).listen_only == 1; }));
}

TEST(CanConfigurationDialog, ARefreshShowsTheRecordAgainButKeepsTheFilterTable)
{
    CanPages f(103, true);
    DialogCAN_Cfg* d = f.openConfiguration(2);
    // The two added rows exist only in the dialog's table, not yet in the record, so a reload that
    // rebuilt the table from the record would lose them.
    childOf<QPushButton>(d, "pushButton_filter_add")->click();
    childOf<QPushButton>(d, "pushButton_filter_add")->click();
    childOf<QSpinBox>(d, "spinBox_clkdiv")->setValue(99);
    childOf<QComboBox>(d, "comboBox_can_fd_preset")->setCurrentIndex(5);
    // Raises the facade's update signal for this channel by hand. The record itself did not
    // change, so the typed 99 must fall back to the stored 15 and the preset choice to the blank.
    emit f.fl.facade->signal_update_cfg_can(2);
    EXPECT_EQ(spin(d, "spinBox_clkdiv"), 15);
    EXPECT_EQ(fast(d), (std::array<int, 4>{15, 11, 4, 1}));
    EXPECT_EQ(childOf<QComboBox>(d, "comboBox_can_fd_preset")->currentIndex(), 0);
    EXPECT_EQ(d->filter_model()->rowCount(), 2);
    // Another channel's update leaves the dialog alone.
    childOf<QSpinBox>(d, "spinBox_clkdiv")->setValue(99);
    emit f.fl.facade->signal_update_cfg_can(3);
    EXPECT_EQ(spin(d, "spinBox_clkdiv"), 99);
    ok(d);
    auto sent = f.sentRecords(2);
    ASSERT_EQ(sent.size(), 1u);
    // The rows that outlived the refresh are sent together with the 99 typed after it, which shows
    // that Ok collects the dialog's current state and not the state last loaded.
    EXPECT_EQ(sent.front()->filters.size(), 2);
    EXPECT_EQ(sent.front()->clkdiv, 99);
}

TEST(CanConfigurationDialog, CancelChangesNothingOfflineEither)
{
    CanPages f(104);
    StreamingClass_Cfg_CAN& r = f.record(1);
    // The manual filter and the signal disagree on purpose: identifiers 0x10 and 0x20 against
    // message 0x321. The first row of the table therefore tells which of the two it was built
    // from.
    StreamingClass_Cfg_CAN_Filter manual;
    manual.type = 0;
    manual.id1 = 0x10;
    manual.id2 = 0x20;
    r.filters = {manual};
    auto* signal = new StreamingClass_DBC_Signal;
    signal->msgId = 0x321;
    signal->flags = StreamingClass_DBC_Signal::kFlagRecord;
    r.dbc_signals.append(signal);
    const QByteArray before = recordframe::toBytes(r);

    for (const char* way : {"cancel", "escape", "close"}) {
        DialogCAN_Cfg* d = f.openConfiguration(1);
        QPointer<DialogCAN_Cfg> alive(d);
        // The table starts from what the signals need, not from the stored manual filter.
        ASSERT_EQ(d->filter_model()->rowCount(), 1);
        EXPECT_EQ(d->filter_model()->get_filter_list().front().id1, 0x321u);
        // Without an edit the byte comparison below would pass even if leaving the dialog stored
        // its values. The table, too, already differs from the stored filter at this point.
        childOf<QSpinBox>(d, "spinBox_clkdiv")->setValue(30);
        if (QByteArray(way) == "cancel")
            childOf<QPushButton>(d, "pushButton_cancel")->click();
        else if (QByteArray(way) == "escape")
            QTest::keyClick(d, Qt::Key_Escape);
        else
            d->close();
        // Each of the three ways must end in the dialog's deletion, not just in hiding it;
        // otherwise the next round's lookup by type could return the old one.
        flushDeletes();
        EXPECT_TRUE(alive.isNull()) << way;
        EXPECT_EQ(recordframe::toBytes(f.record(1)), before) << way;
    }
}

TEST(CanConfigurationDialog, AnIdentifierOutsideItsRangeIsRefusedInTheCell)
{
    CanPages f(106);
    StreamingClass_Cfg_CAN_Filter standard;
    standard.type = 2;
    standard.id1 = 0x100;
    standard.id2 = 0x7FF;
    // Same identifiers, but flagged as 29-bit, so the two rows differ only in the range their
    // cells accept: up to 7FF (2^11 - 1) or up to 1FFFFFFF (2^29 - 1).
    StreamingClass_Cfg_CAN_Filter extended = standard;
    extended.is_29bit = 1;
    f.record(8).filters = {standard, extended};
    DialogCAN_Cfg* d = f.openConfiguration(8);
    auto* view = childOf<QTableView>(d, "tableView_filters");
    ModelIDFilterElements* model = d->filter_model();

    struct Case {
        int row;
        const char* typed;
        const char* range;
        const char* stored; // the cell after Enter
    };
    // The cases share one dialog and run in order, a refused value before an accepted one in each
    // row. The "100" expected after a refusal is still the stored identifier; swapping the cases
    // of a row would change what the cell holds.
    const Case cases[] = {
        {0, "800", "0 to 7FF", "100"},          // one above the 11-bit range: refused, the cell keeps 100
        {0, "7FE", "0 to 7FF", "7FE"},          // within: taken
        {1, "20000000", "0 to 1FFFFFFF", "100"}, // beyond 29 bits
        {1, "1FFFFFFF", "0 to 1FFFFFFF", "1FFFFFFF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const QModelIndex cell = model->index(c.row, ModelIDFilterElements::ColId1);
        view->setCurrentIndex(cell);
        view->edit(cell);
        auto* editor = qobject_cast<QLineEdit*>(view->indexWidget(cell));
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->placeholderText(), QLatin1String(c.range));
        editor->selectAll();
        // A value above the range can be typed in full, since it is only refused on Enter, while
        // characters that are not hex digits are dropped as they come. So "800xyz" leaves "800" in
        // the editor, present but not acceptable.
        QTest::keyClicks(editor, QLatin1String(c.typed) + QStringLiteral("xyz")); // no letter beyond F gets in
        EXPECT_EQ(editor->text(), QLatin1String(c.typed));
        // A case counts as in range when the cell is expected to end up holding what was typed, so
        // the table needs no separate flag.
        const bool inRange = QByteArray(c.stored) == c.typed;
        EXPECT_EQ(editor->hasAcceptableInput(), inRange);
        if (!inRange) {
            // Said where the user types.
            EXPECT_TRUE(QToolTip::isVisible());
            EXPECT_EQ(QToolTip::text(), QStringLiteral("Allowed: ") + QLatin1String(c.range) + QStringLiteral(" (hex)"));
        }
        QTest::keyClick(editor, Qt::Key_Return);
        // Qt's item delegates commit on Return through a queued call, so events must run before
        // the cell and its editor are looked at.
        QCoreApplication::processEvents();
        EXPECT_EQ(cell.data().toString(), QLatin1String(c.stored));
        // A refused value leaves the editor open on what was typed; Escape gives up.
        EXPECT_EQ(view->indexWidget(cell) != nullptr, !inRange);
        if (!inRange) {
            // Closes the editor left open by the refusal, so that the next case opens a fresh one
            // on its own cell.
            QTest::keyClick(view->indexWidget(cell), Qt::Key_Escape);
            QCoreApplication::processEvents();
        }
    }
    ok(d);
    // Offline there is no logger to ask, so the result is read from the record that Ok wrote. It
    // holds the accepted value of each row, with no trace of the refused ones.
    auto sent = f.record(8).filters;
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].id1, 0x7FEu);
    EXPECT_EQ(sent[1].id1, 0x1FFFFFFFu);
}

TEST(CanConfigurationDialog, TallerThanTheScreenItOpensAtItsHeightAndScrolls)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    CanPages f(107);
    // As the program does for every window it shows.
    std::unique_ptr<QObject> fitting(screenfit::install(*qApp));
    // The fitting object has to be installed before this, because it acts on windows as they are
    // shown.
    DialogCAN_Cfg* d = f.openConfiguration(6);
    QCoreApplication::processEvents();
    auto* scroll = d->findChild<QScrollArea*>(QStringLiteral("screenFitScrollArea"));
    // The test needs a screen lower than the form. On a taller one no scroll area would be
    // expected, so the message reports both heights to tell that apart from a real failure.
    ASSERT_NE(scroll, nullptr) << "the form is " << d->sizeHint().height() << " px tall, the screen "
                               << screen.height();
    // With its title bar and border the dialog fits the screen, Ok and Cancel included.
    const QMargins frame = screenfit::frameMargins(d);
    // A title bar of zero height would let the next check pass without showing that the frame is
    // counted.
    EXPECT_GT(frame.top(), 0);
    // The frame is part of the sum: on a screen 800 px high with margins of 30 and 5 the dialog
    // itself must be 765 px high.
    EXPECT_EQ(d->height() + frame.top() + frame.bottom(), screen.height());
    EXPECT_LE(d->width() + frame.left() + frame.right(), screen.width());
    EXPECT_GE(d->pos().y(), screen.top());
    // Ok and Cancel are in the scrolled content and can be scrolled to.
    auto* okButton = childOf<QPushButton>(d, "pushButton_set_ok");
    EXPECT_TRUE(scroll->widget()->isAncestorOf(okButton));
    EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
    scroll->ensureWidgetVisible(okButton);
    // The button's rectangle in viewport coordinates; containing all of it means that the button
    // is fully visible, not just scrolled partly into view.
    const QRect shown(okButton->mapTo(scroll->viewport(), QPoint(0, 0)), okButton->size());
    EXPECT_TRUE(scroll->viewport()->rect().contains(shown));
    ok(d);

    // A dialog that fits is left as it is.
    QDialog small;
    small.setLayout(new QVBoxLayout);
    small.layout()->addWidget(new QPushButton(QStringLiteral("Ok")));
    small.resize(300, 200);
    small.show();
    // The fitting object is still installed here, so this shows that it leaves a small window
    // alone: no scroll area is added and the size stays as set.
    EXPECT_EQ(small.findChild<QScrollArea*>(), nullptr);
    EXPECT_EQ(small.size(), QSize(300, 200));
}

TEST(CanConfigurationDialog, AimButtonOpensTheChannelsModuleList)
{
    CanPages f(105);
    QWidget* openedFor = nullptr;
    // The opener is static and so shared by every dialog in the process. The lambda refers to a
    // local variable of this test, so it must be taken out again before the test ends, as is done
    // below.
    DialogCAN_Cfg::set_aim_modules_opener([&](QWidget* page) { openedFor = page; });
    DialogCAN_Cfg* d = f.openConfiguration(9);
    EXPECT_EQ(childOf<QPushButton>(d, "pushButton_aimModules")->text(), QStringLiteral("AIM Modules (0)"));
    childOf<QPushButton>(d, "pushButton_aimModules")->click();
    // The opener receives the channel's page, not the dialog whose button was pressed.
    EXPECT_EQ(openedFor, &f.page(9));
    DialogCAN_Cfg::set_aim_modules_opener(nullptr);
    childOf<QPushButton>(d, "pushButton_aimModules")->click(); // nothing installed: nothing opens
    childOf<QPushButton>(d, "pushButton_cancel")->click();
    flushDeletes();
}

// The ID filters cannot be edited while DBC signals or CCP/XCP DAQ lists set them: the greyed group says so.
TEST(CanConfigurationDialog, GreyedFiltersSayWhy)
{
    CanPages f(108);
    DialogCAN_Cfg* d = f.openConfiguration(1);
    auto* filters = childOf<QGroupBox>(d, "groupBox_filters");
    EXPECT_TRUE(filters->isEnabled());
    EXPECT_TRUE(filters->toolTip().isEmpty());
    childOf<QPushButton>(d, "pushButton_cancel")->click();
    flushDeletes();

    // One signal is enough to lock the group, even with no message identifier or flags set here.
    auto* s = new StreamingClass_DBC_Signal;
    s->name = QStringLiteral("EngineSpeed");
    f.record(1).dbc_signals.append(s);
    d = f.openConfiguration(1);
    // The earlier group box went away with its dialog, so it has to be looked up again in the new
    // one.
    filters = childOf<QGroupBox>(d, "groupBox_filters");
    EXPECT_FALSE(filters->isEnabled());
    EXPECT_EQ(filters->toolTip(), QStringLiteral("The ID filters follow the DBC signals chosen for this channel; "
                                                 "remove them to set filters by hand."));
    childOf<QPushButton>(d, "pushButton_cancel")->click();
    flushDeletes();
}

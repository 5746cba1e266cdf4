// Received data on the CAN pages: the list feed behind "Receive", live DBC values and the DAQ view whatever
// the tick, the CCP/XCP session texts, frames streamed by the simulated logger, and "Save List".
#include "can_page_fixture.h"
#include "ccp_xcp_status_texts.h"
#include "data_handler_class.h"
#include "dialog_a2l_ccp_xcp_daqs.h"
#include "live_record_builder.h"
#include "logger_data_handler_class.h"
#include "model_a2l_signals.h"
#include "model_can_rx_list_items.h"
#include "model_dbc_signals.h"
#include "sim_live_service.h"
#include "terminalstruct.h"
#include "test_output.h"
#include "tooltips.h"
#include "wait_until.h"

#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <vector>

namespace LB = LiveRecordBuilder;

namespace {

// Values come in as int, so a byte such as 0xDE can stand in the braces without a narrowing error.
// The cast keeps the low eight bits.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray a;
    for (int v : values)
        a.append(char(v));
    return a;
}

// A Live DBC signal: byte 0 of message 0x100 on the channel, factor 2.
void addLiveSignal(CanPages& f, int ch)
{
    // The record's list takes the raw pointer further down, and nothing in this helper deletes it.
    auto* s = new StreamingClass_DBC_Signal;
    s->name = QStringLiteral("Speed");
    s->msgId = 0x100;
    s->startBit = 0;
    s->bitLength = 8;
    // The factor makes the shown value differ from the raw byte, so a test can tell that scaling
    // took place: raw 21 reads 42 and raw 22 reads 44.
    s->factor = 2.0;
    s->dlc = 8;
    s->flags = StreamingClass_DBC_Signal::kFlagLive;
    f.record(ch).dbc_signals.append(s);
    // Filling the record alone tells nobody. The page takes up the new signal when this update for
    // its channel arrives, so it has to follow the append.
    emit f.fl.facade->signal_update_cfg_can(ch);
}

// A Live CCP measurement: one byte, the first element of the first ODT of the channel's one DAQ list.
void addLiveMeasurement(CanPages& f, int ch)
{
    // This has to be a reference: a copy would leave the channel's own record without the
    // measurement.
    StreamingClass_A2L_Module& module = f.record(ch).a2l_module;
    // A linear method with coefficient 1 shows the raw byte unchanged, so a raw 77 can be looked
    // for as "77" in the cell. The measurement refers to it by name, and the two strings must stay
    // equal.
    auto* ident = new StreamingClass_A2L_COMPU_METHOD;
    ident->name = QStringLiteral("ident");
    ident->conversion_type = A2L_CONV_LINEAR;
    ident->coeffs_linear[0] = 1;
    module.set_compu_methods({ident});
    auto* m = new StreamingClass_A2L_MEASUREMENT;
    m->name = QStringLiteral("EngineTemp");
    m->data_type = A2L_UBYTE;
    m->ecu_address = 0x1000;
    m->selection_flags = 0x02;
    m->conversion = QStringLiteral("ident");
    module.set_measurements({m});
    auto* daq = new StreamingClass_A2L_DAQ;
    // With four ODTs at most, the 21 that the DBC frames carry in byte 0 is no valid PID here.
    // Those frames therefore cannot change the measurement by accident.
    daq->max_odt = 4;
    daq->set_odt_size(8);
    // The list is handed to the module before the measurement is placed in it, and the placing
    // below works on this same configuration.
    module.a2l_cfg.set_daqs({daq});
    // A failed ASSERT leaves this helper but not the calling test: the update below is then
    // skipped and the test runs on with a page that never took up the measurement.
    ASSERT_TRUE(daq->add_measurement(module.a2l_cfg, DAQ_ASS_STRAT_NO_SPLIT, *m));
    emit f.fl.facade->signal_update_cfg_can(ch);
}

// Finds the value column by its kind and reads row 0, so the tests survive a change of column
// order. They add one measurement each, which is why the first row is enough.
QString a2lValueCell(const Model_A2L_Signals* m)
{
    for (int c = 0; c < m->columnCount(); ++c)
        if (m->column_kind(c) == A2L_SIG_COL_VALUE)
            return m->data(m->index(0, c)).toString();
    // Without a value column the result is a null string, which contains no digits, so the
    // callers' checks for "77" fail instead of passing silently.
    return QString();
}

// The DBC counterpart of a2lValueCell: the column is found through its field, and row 0 is the one
// signal that addLiveSignal added.
QString valueCell(const Model_DBC_Signals* m)
{
    for (int c = 0; c < m->columnCount(); ++c)
        if (m->field_of_column(c) == Model_DBC_Signals::FieldValue)
            return m->data(m->index(0, c)).toString();
    return QString();
}

} // namespace

// Feeds three batches, two with "Receive" unticked and one with it ticked. The tick may affect the
// receive list alone: the DBC value, the measurement and the forwarding to the DAQ view must work
// in both phases.
TEST(CanLive, ReceiveTickFeedsTheListWhileLiveValuesAndTheDaqViewAlwaysGetTheFrames)
{
    CanPages f(20);
    addLiveSignal(f, 3);
    addLiveMeasurement(f, 3);
    // The cell's text before any frame, kept so that the later check proves a change and not just
    // a fitting default.
    const QString a2lBefore = a2lValueCell(f.page(3).a2l_model());
    Logger_CAN_View& page = f.page(3);
    QList<int> forwarded; // sizes of the forwarded batches
    QObject::connect(&page, &Logger_CAN_View::signalCanMsgForwarder, &page,
                     [&](const QList<RawMessageBaseClass*>& raw) { forwarded.append(raw.size()); });
    int otherForwarded = 0;
    QObject::connect(&f.page(4), &Logger_CAN_View::signalCanMsgForwarder, &page, [&] { ++otherForwarded; });
    // The spy starts after the two helpers, because both emit this very signal and would spoil the
    // count of zero expected below.
    QSignalSpy updates(f.fl.facade.get(), &Logger_Data_Handler_Class::signal_update_cfg_can);
    f.child<QPushButton>(3, "pushButton_show_daq_list")->click();
    auto* daq = page.findChild<Dialog_A2L_CCP_XCP_DAQs*>();
    ASSERT_NE(daq, nullptr);
    EXPECT_TRUE(daq->isVisible());
    // A modal exec() would hold the click until the dialog closed. As the dialog is not modal, the
    // test goes on feeding frames while it is open.
    EXPECT_FALSE(daq->isModal());

    // Byte 0 is 21, and the factor 2 turns it into the 42 expected in the DBC table. The receive
    // list stays empty because its box is still unticked.
    f.feed({LB::canFrame(3, 10, 0x100, bytes({21, 0, 0, 0, 0, 0, 0, 0}))});
    EXPECT_EQ(page.rx_list()->rowCount(), 0);
    EXPECT_EQ(valueCell(page.dbc_model()), QStringLiteral("42"));
    // The same frame read as a DTO: PID 21 is no ODT of the module, so only a frame with PID 0 sets the value.
    f.feed({LB::canFrame(3, 11, 0x200, bytes({0, 77}))});
    EXPECT_NE(a2lValueCell(page.a2l_model()), a2lBefore);
    EXPECT_TRUE(a2lValueCell(page.a2l_model()).contains(QStringLiteral("77")))
        << a2lValueCell(page.a2l_model()).toStdString();
    // One entry for each batch fed so far, each holding one frame, although the receive box was
    // not ticked.
    EXPECT_EQ(forwarded, (QList<int>{1, 1}));
    EXPECT_EQ(otherForwarded, 0);
    EXPECT_EQ(updates.size(), 0); // a live value is no change of the selection: nothing is sent

    f.child<QGroupBox>(3, "groupBox_receive")->setChecked(true);
    // Three frames in one batch: two for channel 3 and one for channel 4. The bit 0x40000000 marks
    // an extended identifier, and the list's item holds the id without it.
    f.feed({LB::canFrame(3, 20, 0x100, bytes({5, 1})), LB::canFrame(3, 30, 0x40000000u | 0x18DAF110u, bytes({1})),
            LB::canFrame(4, 30, 0x200, bytes({1}))});
    // Two rows, not four: the frames fed before the tick were not kept for later.
    ASSERT_EQ(page.rx_list()->rowCount(), 2);
    EXPECT_EQ(page.rx_list()->item(1)->id, 0x18DAF110u);
    EXPECT_EQ(f.page(4).rx_list()->rowCount(), 0);
    EXPECT_EQ(forwarded, (QList<int>{1, 1, 2}));
    EXPECT_EQ(otherForwarded, 1); // its own frame, forwarded although its list stays empty
    // The DAQ view is connected for every later batch until it is closed.
    EXPECT_TRUE(QObject::disconnect(&page, &Logger_CAN_View::signalCanMsgForwarder, daq,
                                    &Dialog_A2L_CCP_XCP_DAQs::slotReceiveLiveData));
}

// Runs a table of status reports through page 6 and compares both labels after each one. A second
// page is watched to show that a report stays on its own channel.
TEST(CanLive, SessionStateAndErrorTexts)
{
    CanPages f(21);
    struct Case {
        bool xcp;
        int state, error;
        QString before; // the error label's text before the report
        QString status, errorText;
    };
    const QString old = QStringLiteral("LastErr:Overload");
    // An unknown state is printed in decimal with all its bits, so 0x93 gives 147 and 0x47 gives
    // 71. With error 0, states 0 and 18 clear the error label while the other states keep it. The
    // mode matters too: error 0x33 reads "Access denied" for CCP but leaves the old text for XCP,
    // and 0xFE is "Unknown error 254" for CCP but "Error!" for XCP.
    const std::vector<Case> cases = {
        {true, 0x82, 0, old, QStringLiteral("CCP/XCP FAULT:XCP Connect..."), old},
        {false, 0x82, 0, old, QStringLiteral("CCP/XCP FAULT:CCP Connect..."), old},
        {false, 0x93, 0, old, QStringLiteral("CCP/XCP FAULT:Unknown status 147"), old},
        {false, 3, 0x33, old, QStringLiteral("Connected..."), QStringLiteral("LastErr:Access denied")},
        {false, 3, 0x05, old, QStringLiteral("Connected..."), QStringLiteral("Unknown error 5")},
        {false, 3, 0xFE, old, QStringLiteral("Connected..."), QStringLiteral("Unknown error 254")},
        {true, 3, 0x33, old, QStringLiteral("Connected..."), old},
        {true, 3, 0xFE, old, QStringLiteral("Connected..."), QStringLiteral("Error!")},
        {false, 18, 0, old, QStringLiteral("CCP Session Active/Running"), QString()},
        {true, 18, 0, old, QStringLiteral("XCP Session Active/Running"), QString()},
        {false, 0, 0, old, QStringLiteral("Inactive"), QString()},
        {false, 0, 0x01, old, QStringLiteral("Inactive"), QStringLiteral("LastErr:DAQ overload")},
        {true, 20, 0, old, QStringLiteral("XCP Disconnect..."), old},
        {false, 0x46, 0, old, QStringLiteral("Getting DAQ Clock.."), old},
        {false, 19, 0, old, QStringLiteral("Unknown status 19"), old},
        {false, 0x47, 0, old, QStringLiteral("Unknown status 71"), old},
    };
    const QString otherChannel = f.text(5, "label_ccp_status_txt");
    for (const Case& c : cases) {
        // The mode is written straight into the record with no update signal after it, so the page
        // has to look it up when the report comes in.
        f.record(6).a2l_module.get_a2l_cfg().daq_mode = c.xcp ? StreamingClass_A2L_CFG::kDaqModeXcp : 0;
        // Putting the same text back for each row makes "kept" distinguishable from "left over
        // from the row before".
        f.child<QLabel>(6, "label_last_ccp_error_code")->setText(c.before);
        f.feed({LB::ccpXcpStatusFrame(6, uint8_t(c.state), uint8_t(c.error))});
        EXPECT_EQ(f.text(6, "label_ccp_status_txt"), c.status) << c.state << " " << c.error;
        EXPECT_EQ(f.text(6, "label_last_ccp_error_code"), c.errorText) << c.state << " " << c.error;
        EXPECT_EQ(f.text(5, "label_ccp_status_txt"), otherChannel);
    }
    // Enable and Disable of the session clear the error text.
    f.child<QPushButton>(6, "pushButton_ccp_enable")->click();
    // The last row of the table kept its error text, so the label was not empty before the click.
    EXPECT_TRUE(f.text(6, "label_last_ccp_error_code").isEmpty());
}

// Here the records travel through the simulated logger and arrive later, so the results are waited
// for and not read at once as after feed().
TEST(CanLive, FramesAndSessionReportsStreamedByTheLogger)
{
    CanPages f(22, true);
    f.record(8).can_enabled = 1;
    emit f.fl.facade->signal_update_cfg_can(8);
    f.child<QGroupBox>(8, "groupBox_receive")->setChecked(true);
    // Both tests that queue records at the simulated logger set this flag first; the tests that
    // call feed() do without it.
    f.fl.facade->data_handler->live_data_enabled = 1;
    const uint32_t ext = 0x40000000u;
    // The first three frames share the id 0x7DF but get a row each: standard, extended, and one
    // with 12 data bytes. The fourth belongs to channel 9 and must not show up here. The first
    // time stamp lies just below the 32-bit limit to prepare a wrap.
    f.fl.sim->logger()->live()->queue_records(LB::canFrame(8, 0xFFFFFF00u, 0x7DF, bytes({1, 2, 3}))
                                              + LB::canFrame(8, 0xFFFFFF00u, ext | 0x7DF, bytes({1, 2, 3}))
                                              + LB::canFrame(8, 1000, 0x7DF, QByteArray(12, '\x11'))
                                              + LB::canFrame(9, 1000, 0x7DF, bytes({1}))
                                              + LB::ccpXcpStatusFrame(8, 18, 0));
    Model_CAN_Rx_List_Items* list = f.page(8).rx_list();
    ASSERT_TRUE(vkdtest::wait_until([&] { return list->rowCount() == 3; })) << list->rowCount();
    ASSERT_TRUE(vkdtest::wait_until(
        [&] { return f.text(8, "label_ccp_status_txt") == QStringLiteral("CCP Session Active/Running"); }));
    // Same id, same kind and same length as the first frame, so this one updates row 0 and adds no
    // row.
    f.fl.sim->logger()->live()->queue_records(LB::canFrame(8, 256, 0x7DF, bytes({4, 5, 6}))
                                              + LB::ccpXcpStatusFrame(8, 0x87, 0x36));
    ASSERT_TRUE(vkdtest::wait_until([&] { return list->item(0)->count == 2; }));
    // The new stamp 256 is smaller than the old 0xFFFFFF00, so the time has wrapped: 255 up to
    // 0xFFFFFFFF plus 256 gives 511.
    EXPECT_EQ(list->item(0)->period, 511u);
    // The row shows the latest data, no longer 01 02 03. Each byte is followed by a blank, the
    // last one too.
    EXPECT_EQ(list->data(list->index(0, 2)).toString(), QStringLiteral("04 05 06 "));
    EXPECT_EQ(list->item(1)->count, 1u);
    EXPECT_EQ(list->item(2)->length, 12);
    EXPECT_EQ(f.page(9).rx_list()->rowCount(), 0);
    // The status report sits behind the frame in the queue, so seeing the frame's count does not
    // prove that the report has been handled; it needs its own wait.
    ASSERT_TRUE(vkdtest::wait_until(
        [&] { return f.text(8, "label_last_ccp_error_code") == QStringLiteral("LastErr:Function not available"); }));
    EXPECT_EQ(f.text(8, "label_ccp_status_txt"), QStringLiteral("CCP/XCP FAULT:Error, no DAQ-List set."));

    // "Clear" empties the list; the next frame makes a fresh row.
    f.child<QPushButton>(8, "pushButton_clear_received")->click();
    EXPECT_EQ(list->rowCount(), 0);
}

// Covers the three ways a save can go: an empty list, a file that can be written and a path that
// cannot.
TEST(CanLive, SaveListWritesTheTextAndSaysSoWhenItCannot)
{
    CanPages f(23, true);
    // "Receive" becomes active when the channel is enabled and the logger connected. This matters
    // for buttons because click() does nothing on a disabled one.
    f.record(0).can_enabled = 1;
    emit f.fl.facade->signal_update_cfg_can(0);
    Logger_CAN_View& page = f.page(0);
    auto* save = f.child<QPushButton>(0, "pushButton_save_rx_list");
    // Nothing to save: no dialog.
    f.child<QGroupBox>(0, "groupBox_receive")->setChecked(true);
    save->click();
    EXPECT_TRUE(f.files.calls.isEmpty());

    f.feed({LB::canFrame(0, 5, 0x123, bytes({0xDE, 0xAD})), LB::canFrame(0, 5, 0x124, QByteArray(12, '\0'))});
    ASSERT_EQ(page.rx_list()->rowCount(), 2);
    // Column 5 is the comment, the one text in a row that the user supplies.
    page.rx_list()->setData(page.rx_list()->index(0, 5), QStringLiteral("Größe 5%"));
    const QString path = vkdtest::outputPath(QStringLiteral("rx.txt"));
    // Two answers for two saves, used in this order. The second lies in a folder "missing" that
    // nothing may create, otherwise the failing save below would succeed.
    f.files.answers = QStringList{path, vkdtest::outputPath(QStringLiteral("missing/rx.txt"))};
    save->click();
    ASSERT_EQ(f.files.calls.size(), 1);
    EXPECT_EQ(f.files.calls[0].kind, QStringLiteral("save"));
    EXPECT_EQ(f.files.calls[0].caption, QStringLiteral("Save Rx-List"));
    EXPECT_EQ(f.files.calls[0].dir, QStringLiteral("/"));
    EXPECT_EQ(f.files.calls[0].filter, QStringLiteral("Textfile (*.txt)"));
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The file is read without text translation, so the comparison covers the raw bytes: another
    // encoding or changed line ends would show as a difference.
    EXPECT_EQ(written.readAll(), page.rx_list()->get_list_as_text().toUtf8());
    EXPECT_TRUE(f.takePromptTexts().isEmpty());

    save->click();
    const QStringList shown = f.takePromptTexts();
    ASSERT_EQ(shown.size(), 1);
    // Just the start of the message is compared, which leaves the wording after it free to vary.
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("Error saving file | Could not write"))) << shown[0].toStdString();
}

// Calls the text functions directly for codes that the table of session reports above does not
// contain.
TEST(CanLive, StateTextsBeyondTheTable)
{
    // Starts as true so that the false expected below must have been written by the function.
    bool clears = true;
    EXPECT_EQ(ccpxcp::stateText(0x7F, false, &clears), QStringLiteral("Unknown status 127"));
    EXPECT_FALSE(clears);
    EXPECT_EQ(ccpxcp::stateText(0xC2, true, &clears), QStringLiteral("Freeing DAQ.."));
    EXPECT_TRUE(ccpxcp::ccpErrorText(0).isEmpty());
}

// A state text longer than the room beside "Status:" is cut; hovering it shows it whole.
TEST(CanLive, ACutStateTextShowsItselfAsToolTip)
{
    CanPages f(24);
    f.page(6).resize(700, 500);
    f.page(6).show();
    f.feed({LB::ccpXcpStatusFrame(6, 0x82, 0)});
    // Showing and filling the page only posts layout work; the events have to run before any width
    // can be relied on.
    QCoreApplication::processEvents();
    auto* status = f.child<QLabel>(6, "label_ccp_status_txt");
    // A tab's page is the child of an internal stacked widget, which is itself the child of the
    // QTabWidget, hence the look at the grandparent. Climbing on up to the page opens nested tabs
    // as well.
    for (QWidget* w = status; w && w != &f.page(6); w = w->parentWidget()) // its tab shown
        if (auto* tabs = qobject_cast<QTabWidget*>(w->parentWidget() ? w->parentWidget()->parentWidget() : nullptr))
            tabs->setCurrentWidget(w);
    QCoreApplication::processEvents();
    ASSERT_EQ(status->text(), QStringLiteral("CCP/XCP FAULT:CCP Connect..."));
    // The row has room for it on a page of this width: give it less.
    status->setMaximumWidth(status->fontMetrics().horizontalAdvance(status->text()) / 2);
    QCoreApplication::processEvents();
    // Makes sure that the text really is cut, since the tooltip check would otherwise prove
    // nothing about the case in question.
    ASSERT_LT(status->width(), status->fontMetrics().horizontalAdvance(status->text()));
    EXPECT_EQ(vkdtest::toolTipOfWidget(status), status->text());
}

// After a disconnect the DBC table's values are the last the logger sent, not current ones: they turn grey
// until the next value comes.
TEST(CanLive, LiveValuesTurnGreyWhenTheLoggerIsGone)
{
    CanPages f(25);
    f.fl.controller.slotSetAppState(APP_STA_CONN_LOG_OFF); // as if connected
    addLiveSignal(f, 3);
    const Model_DBC_Signals* m = f.page(3).dbc_model();
    int value = -1;
    for (int c = 0; c < m->columnCount(); ++c)
        if (m->field_of_column(c) == Model_DBC_Signals::FieldValue)
            value = c;
    ASSERT_GE(value, 0);
    // A plain QModelIndex is not updated when a model is rebuilt, so it is taken after
    // addLiveSignal and no configuration update may follow while it is in use.
    const QModelIndex cell = m->index(0, value);
    f.feed({LB::canFrame(3, 10, 0x100, bytes({21, 0, 0, 0, 0, 0, 0, 0}))});
    EXPECT_EQ(cell.data().toString(), QStringLiteral("42"));
    // No foreground colour from the model means that the view paints the value in its normal one.
    EXPECT_FALSE(cell.data(Qt::ForegroundRole).isValid());

    // Created after the first frame, so that frame's own change of the cell is not counted as the
    // repaint for the disconnect.
    QSignalSpy changed(m, &QAbstractItemModel::dataChanged);
    f.fl.controller.slotSetAppState(APP_STA_DISCONN);
    EXPECT_GE(changed.count(), 1); // the view repaints the column
    EXPECT_EQ(cell.data().toString(), QStringLiteral("42"));
    EXPECT_EQ(cell.data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::gray));

    f.fl.controller.slotSetAppState(APP_STA_CONN_LOG_OFF);
    // Raw 22 times 2 gives 44, a value different from the old 42, so the cell cannot pass on its
    // old content. The colour is checked after this frame, not between reconnecting and the frame.
    f.feed({LB::canFrame(3, 20, 0x100, bytes({22, 0, 0, 0, 0, 0, 0, 0}))});
    EXPECT_EQ(cell.data().toString(), QStringLiteral("44"));
    EXPECT_FALSE(cell.data(Qt::ForegroundRole).isValid());
}

// Frames the logger sent before the program left the connection may still be on their way through the link
// when the disconnect happens: they are no longer live, so both tables keep their last values, grey.
TEST(CanLive, FramesInFlightAcrossADisconnectLeaveBothTablesGrey)
{
    CanPages f(26, true);
    addLiveSignal(f, 3);
    addLiveMeasurement(f, 3);
    f.fl.facade->data_handler->live_data_enabled = 1;
    const Model_DBC_Signals* dbc = f.page(3).dbc_model();
    const Model_A2L_Signals* a2l = f.page(3).a2l_model();
    int dbcValue = -1;
    for (int c = 0; c < dbc->columnCount(); ++c)
        if (dbc->field_of_column(c) == Model_DBC_Signals::FieldValue)
            dbcValue = c;
    int a2lValue = -1;
    for (int c = 0; c < a2l->columnCount(); ++c)
        if (a2l->column_kind(c) == A2L_SIG_COL_VALUE)
            a2lValue = c;
    ASSERT_GE(dbcValue, 0);
    ASSERT_GE(a2lValue, 0);
    const QModelIndex dbcCell = dbc->index(0, dbcValue);
    const QModelIndex a2lCell = a2l->index(0, a2lValue);

    SimLiveService* live = f.fl.sim->logger()->live();
    live->queue_records(LB::canFrame(3, 10, 0x100, bytes({21, 0, 0, 0, 0, 0, 0, 0}))
                        + LB::canFrame(3, 11, 0x200, bytes({0, 77})));
    // Both tables must show their first values before the second pair is sent, or there would be
    // no last value to keep.
    ASSERT_TRUE(vkdtest::wait_until([&] {
        return dbcCell.data().toString() == QStringLiteral("42") && a2lValueCell(a2l).contains(QStringLiteral("77"));
    }));
    EXPECT_FALSE(dbcCell.data(Qt::ForegroundRole).isValid());
    EXPECT_FALSE(a2lCell.data(Qt::ForegroundRole).isValid());

    // Newer values reach the link while the GUI thread is busy; it leaves the connection before it handles them.
    live->queue_records(LB::canFrame(3, 20, 0x100, bytes({50, 0, 0, 0, 0, 0, 0, 0}))
                        + LB::canFrame(3, 21, 0x200, bytes({0, 99})));
    // msleep blocks this thread without running its event loop, so the frames can arrive but stay
    // unhandled. Waiting with qWait here would process them as live and defeat the test.
    QThread::msleep(400);
    f.fl.facade->disconnectLogger();
    // Now the event loop has to run: it gives the late frames their chance to reach the tables,
    // without which the checks below would pass trivially.
    QTest::qWait(400);

    EXPECT_EQ(dbcCell.data().toString(), QStringLiteral("42"));
    EXPECT_EQ(dbcCell.data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::gray));
    EXPECT_TRUE(a2lValueCell(a2l).contains(QStringLiteral("77"))) << a2lValueCell(a2l).toStdString();
    EXPECT_EQ(a2lCell.data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::gray));
}

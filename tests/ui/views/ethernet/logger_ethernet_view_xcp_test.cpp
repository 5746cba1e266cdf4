// The XCP tab of the Ethernet page: state texts, XCP on and off, removing measurements, the selection that the
// logger applies, live values with and without a DAQ view, offline and against the simulated logger.
#include "data_handler_class.h"
#include "dialog_a2l_ccp_xcp_daqs.h"
#include "elidinglabel.h"
#include "eth_frame_class.h"
#include "ethernet_page_fixture.h"
#include "ethernet_test_support.h"
#include "model_a2l_signals.h"
#include "sim_live_service.h"

#include <QItemSelectionModel>
#include <QSignalSpy>

using ethtest::EthPage;

namespace {

// Checks three paths through the XCP tab: state codes that become a coloured label, switches and
// edits that go to the logger as records, and frames that become measurement values and are passed
// on to open DAQ views. Offline tests call the page's slots directly; with the second EthPage
// argument true, the page talks to the simulated logger and sentRecords shows what reached it.
// Replies come back asynchronously, so those tests wait before they read widgets that depend on
// them. selectRows drops the earlier selection and then adds whole rows, so a removal acts on
// exactly the rows named.
void selectRows(EthPage& f, const QList<int>& rows)
{
    QItemSelectionModel* s = f.ui().tableView_eth_a2l->selectionModel();
    s->clearSelection();
    for (int r : rows)
        s->select(f.page->get_signal_model()->index(r, 2), QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

} // namespace

// The state shows as plain text in its colour: an eliding label never shows markup, and an error follows the
// state on the same line.
TEST(EthernetXcp, StateLabel)
{
    struct Case {
        int8_t s, a, b, e;
        const char* label;
        const char* colour; // empty: the label's usual text colour
    };
    // The detail a is printed even when zero or negative, while b is left out at -1: 0, -3, -1
    // gives "Default State -3". An e of -1 is the byte 0xFF and means no error. Any other value
    // turns the label red, even for state 8, which is green otherwise. 0x47 and 0x4B have names of
    // their own; 0x4C and 0x7F are shown in hex.
    const Case cases[] = {
        {8, 0, -1, -1, "DAQ Running 0", "green"},
        {5, 1, 2, 0x47, "Connect 1 2 - Connect failed", "red"},
        {0, -3, -1, -1, "Default State -3", ""},
        // Not 0xFF and not above 0x41: red, without an error text.
        {3, 0, 7, 0, "Set Local Ip 0 7", "red"},
        {11, 0, -1, 0x4B, "Stop/Retry 0 - XERR_EXTERNAL_HSFZ_ACTIVATION_TIMED_OUT", "red"},
        {-1, 0, -1, -1, "Unknown state -1 0", ""},
        {16, 0, -1, -1, "Unknown state 16 0", ""},
        {8, 0, -1, 0x4C, "DAQ Running 0 - Unknown error 0x4C", "red"},
        {8, 0, -1, 0x7F, "DAQ Running 0 - Unknown error 0x7F", "red"},
        {8, 0, -1, 0x41, "DAQ Running 0", "red"},
    };
    EthPage f(120);
    QLabel* label = f.ui().label_xcp_status;
    // Taken before the first state arrives, because the slot changes the palette. The third case
    // follows a red one and has to return to this colour.
    const QColor usual = label->palette().color(QPalette::WindowText);
    f.page->resize(1366, 768);
    f.page->show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        f.page->slotEthXcpNfos(0, c.s, c.a, c.b, c.e);
        EXPECT_EQ(label->text(), QString::fromLatin1(c.label));
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        EXPECT_EQ(label->palette().color(QPalette::WindowText), *c.colour ? QColor(c.colour) : usual);
    }
    // Another port's state leaves the label alone.
    f.page->slotEthXcpNfos(1, 8, 0, -1, -1);
    EXPECT_EQ(label->text(), QString::fromLatin1(cases[std::size(cases) - 1].label));
    // Drawn as it reads: what the label paints holds no markup, and the file name beside it keeps its room.
    f.page->slotEthXcpNfos(0, 2, 1, 0, -1);
    f.ui().labelLoadedA2lFileName->setText(QStringLiteral("xcp_eth.a2l - XCP_ETH_ECU"));
    // The form opens on the tunnelling tab, and widgets on a hidden tab are not laid out, so their
    // width would say nothing about cut text.
    f.ui().tabWidget->setCurrentIndex(0);
    // Lets the pending layout and paint events run before isCut is asked.
    QCoreApplication::processEvents();
    EXPECT_FALSE(label->text().contains(QLatin1Char('<')));
    // The form declares these labels as plain QLabel pointers. The cast is unchecked and relies on
    // the form really creating ElidingLabel objects.
    EXPECT_FALSE(static_cast<ElidingLabel*>(label)->isCut());
    EXPECT_FALSE(static_cast<ElidingLabel*>(f.ui().labelLoadedA2lFileName)->isCut());
}

TEST(EthernetXcp, EnableAndDisableSendTheSwitchOnly)
{
    EthPage f(121, true);
    // Selects XCP first, since the enable button is off without a module and a click on it would
    // do nothing.
    f.setRecord([](StreamingClass_Cfg_Ethernet& r) { r.set_module_selection(1); });
    f.ui().pushButton_xcp_enable->click();
    // Read straight after the click, before any wait: editing is locked at once and not only when
    // the logger answers.
    EXPECT_FALSE(f.ui().pushButton_load_a2l_file->isEnabled());
    EXPECT_FALSE(f.ui().pushButton_remove_selected_a2l_measurement->isEnabled());
    auto sent = f.sentRecords();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent.front()->get_a2l_module().get_enabled(), 1);
    ASSERT_TRUE(vkdtest::wait_until([&] { return f.record().get_a2l_module().get_enabled() == 1; }));
    EXPECT_EQ(f.ui().label_xcp_enable_disable_status->text(), QStringLiteral("Enabled"));

    // Empties the simulator's log, so that the count after the next click covers the disable
    // record alone.
    f.fl.sim->logger()->clear_received();
    f.ui().pushButton_xcp_disable->click();
    sent = f.sentRecords();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent.front()->get_a2l_module().get_enabled(), 0);
    ASSERT_TRUE(vkdtest::wait_until([&] { return f.record().get_a2l_module().get_enabled() == 0; }));
    EXPECT_TRUE(f.ui().pushButton_load_a2l_file->isEnabled());
    EXPECT_TRUE(f.ui().pushButton_remove_selected_a2l_measurement->isEnabled());
}

// The simulated logger is set not to acknowledge the record, which keeps the page in its waiting
// state long enough to be read.
TEST(EthernetXcp, DisableShowsDotsUntilTheRecordReturns)
{
    EthPage f(122, true, [](SimKnobs& k) { k.no_record_ack = true; });
    f.fl.expectSilence();
    f.setRecord([](StreamingClass_Cfg_Ethernet& r) { r.set_module_selection(1); });
    const QColor usual = f.ui().label_xcp_status->palette().color(QPalette::WindowText);
    // Turns the label green first; otherwise the colour check after the click could not fail.
    f.page->slotEthXcpNfos(0, 8, 0, -1, -1);
    f.ui().pushButton_xcp_disable->click();
    EXPECT_EQ(f.ui().label_xcp_status->text(), QStringLiteral("..."));
    EXPECT_EQ(f.ui().label_xcp_status->palette().color(QPalette::WindowText), usual); // no longer green
}

TEST(EthernetXcp, RemovingMeasurements)
{
    struct Case {
        const char* name;
        QList<int> rows;
        QStringList left;
        bool sends;
    };
    // The rows index M0 to M3, so removing 0, 2 and 3 leaves M1. The gap matters: code that
    // removed in rising order without allowing for the rows that move up would take the wrong
    // ones.
    const Case cases[] = {
        {"three rows", {0, 2, 3}, {"M1"}, true},
        {"every row", {0, 1, 2, 3}, {}, true},
        {"none selected", {}, {"M0", "M1", "M2", "M3"}, false},
    };
    // Gives the three cases the fixture numbers 123 to 125. The next test uses 126, so a further
    // case here needs the later numbers moved.
    int n = 123;
    for (const Case& c : cases) {
        EthPage f(n++, true);
        ethtest::xcpModule(f.record().get_a2l_module());
        f.page->full_update();
        ASSERT_EQ(f.page->get_signal_model()->rowCount(), 4) << c.name;
        selectRows(f, c.rows);
        // selectedRows counts only rows selected across all columns. The check stops the test if
        // the selection did not take, before a removal is judged on it.
        ASSERT_EQ(f.ui().tableView_eth_a2l->selectionModel()->selectedRows().size(), c.rows.size()) << c.name;
        f.ui().pushButton_remove_selected_a2l_measurement->click();
        EXPECT_EQ(ethtest::measurementNames(f.record().get_a2l_module()), c.left) << c.name;
        const auto sent = f.sentRecords();
        ASSERT_EQ(sent.size(), c.sends ? 1u : 0u) << c.name;
        if (!c.sends)
            continue;
        const StreamingClass_A2L_Module& s = sent.front()->get_a2l_module();
        EXPECT_EQ(ethtest::measurementNames(s), c.left) << c.name;
        // The last measurement gone: no file name is left either.
        EXPECT_EQ(s.a2l_file_name, c.left.isEmpty() ? QString() : QStringLiteral("engine.a2l")) << c.name;
        // Each measurement of this module takes one byte, so the assigned bytes equal the number
        // left: 1 for M1 alone and 0 when all are gone.
        EXPECT_EQ(s.get_a2l_cfg().get_assigned_bytes(), c.left.size()) << c.name;
    }
}

TEST(EthernetXcp, SelectionAppliedIsACopyAndClosesTheViews)
{
    EthPage f(126, true);
    // Each call opens another view rather than raising the first. Calling the slot directly also
    // makes the test independent of whether the button is enabled.
    f.page->on_pushButton_show_daq_list_clicked();
    f.page->on_pushButton_show_daq_list_clicked();
    ASSERT_EQ(f.page->open_daq_views().size(), 2);
    StreamingClass_A2L_Module chosen;
    ethtest::xcpModule(chosen, QStringLiteral("chosen.a2l"));
    f.page->set_a2l_configuration(&chosen);
    EXPECT_TRUE(f.page->open_daq_views().isEmpty());
    const auto sent = f.sentRecords();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent.front()->get_a2l_module().a2l_file_name, QStringLiteral("chosen.a2l"));
    // Has to come before chosen is reset below, as the names are read from it here.
    EXPECT_EQ(ethtest::measurementNames(sent.front()->get_a2l_module()), ethtest::measurementNames(chosen));
    // The record holds its own measurements, not the given module's.
    chosen.reset();
    EXPECT_EQ(f.record().get_a2l_module().measurements.size(), 4);
    ASSERT_TRUE(vkdtest::wait_until([&] { return f.ui().labelLoadedA2lFileName->text() == "chosen.a2l"; }));
    EXPECT_EQ(f.page->get_signal_model()->rowCount(), 4);
}

TEST(EthernetXcp, LiveValuesFillTheTableAndSendNothing)
{
    EthPage f(127);
    ethtest::xcpModule(f.record().get_a2l_module());
    f.page->full_update();
    // There is no simulated logger to count records in this offline test, so the facade's own
    // update signal is watched instead.
    QSignalSpy sends(f.fl.facade.get(), &Logger_Data_Handler_Class::signal_update_cfg_ethernet);
    QSignalSpy forwarded(f.page.get(), &Logger_Ethernet_View::sigEthFrameForwarder);
    Model_A2L_Signals& model = *f.page->get_signal_model();
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    f.page->slot_receive_eth_frameList(0, {ethtest::ethFrame(ethtest::xcpDto(5, 6, 7, 8))});
    EXPECT_EQ(sends.count(), 0);
    EXPECT_GE(changed.count(), 1);
    EXPECT_EQ(forwarded.count(), 0); // no view open
    const StreamingClass_A2L_Module& m = f.record().get_a2l_module();
    EXPECT_DOUBLE_EQ(m.measurements[0]->value, 11.0); // 2 * 5 + 1
    // The fourth byte feeds the last measurement by the same rule: 2 * 8 + 1.
    EXPECT_DOUBLE_EQ(m.measurements[3]->value, 17.0);
    // Frames of another port are freed untouched.
    f.page->slot_receive_eth_frameList(1, {ethtest::ethFrame(ethtest::xcpDto(9, 9, 9, 9))});
    // Decoding the other port's frame would have given 2 * 9 + 1 = 19.
    EXPECT_DOUBLE_EQ(m.measurements[0]->value, 11.0);
    EXPECT_EQ(sends.count(), 0);
}

TEST(EthernetXcp, OpenViewsReadForwardedFramesUntilTheyClose)
{
    EthPage f(128);
    ethtest::xcpModule(f.record().get_a2l_module());
    f.page->full_update();
    f.page->on_pushButton_show_daq_list_clicked();
    f.page->on_pushButton_show_daq_list_clicked();
    // A copy of the page's list, so closing a view does not change it and back() still names the
    // second one.
    const QList<Dialog_A2L_CCP_XCP_DAQs*> views = f.page->open_daq_views();
    ASSERT_EQ(views.size(), 2);
    QSignalSpy forwarded(f.page.get(), &Logger_Ethernet_View::sigEthFrameForwarder);
    f.page->slot_receive_eth_frameList(0, {ethtest::ethFrame(ethtest::xcpDto(1, 2, 3, 4))});
    f.page->slot_receive_eth_frameList(0, {});
    EXPECT_EQ(forwarded.count(), 2); // an empty batch too
    // Closing one view leaves the other one fed.
    views.front()->reject();
    f.page->slot_receive_eth_frameList(0, {ethtest::ethFrame(ethtest::xcpDto(1, 2, 3, 4))});
    EXPECT_EQ(forwarded.count(), 3);
    views.back()->reject();
    f.page->slot_receive_eth_frameList(0, {ethtest::ethFrame(ethtest::xcpDto(1, 2, 3, 4))});
    // With the last view closed nothing is forwarded any more, so the count stays where the
    // remaining view left it.
    EXPECT_EQ(forwarded.count(), 3);
    // Closed views are deleted later, which normally needs a running event loop. This call carries
    // out the pending deletions at once, so the next line can find none left.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(f.page->findChildren<Dialog_A2L_CCP_XCP_DAQs*>().isEmpty());
}

TEST(EthernetXcp, StreamedFramesAndStatesFromTheLogger)
{
    EthPage f(129, true);
    f.setRecord([](StreamingClass_Cfg_Ethernet& r) {
        r.set_module_selection(1);
        ethtest::xcpModule(r.get_a2l_module());
    });
    // Cuts the stream down to the one XCP frame and the state given here, so the values awaited
    // below have a single source.
    f.fl.sim->setLiveKnobs([](SimLiveKnobs& k) {
        k.all_record_types = false;
        k.can_per_burst = 0;
        k.xcp_dtos = {ethtest::xcpDto(20, 21, 22, 23)};
        k.xcp_state = QByteArray::fromHex("ff080007"); // error 0xFF, state 8, a 0, b 7
    });
    f.fl.facade->data_handler->live_data_enabled = 1;
    // Frames are forwarded only while a view is open, so without this the forwarding count would
    // stay at zero.
    f.page->on_pushButton_show_daq_list_clicked();
    QSignalSpy forwarded(f.page.get(), &Logger_Ethernet_View::sigEthFrameForwarder);
    // Nothing streams while XCP is off in the logger's record.
    f.ui().pushButton_xcp_enable->click();
    ASSERT_TRUE(vkdtest::wait_until([&] { return f.ui().label_xcp_status->text() == "DAQ Running 0 7"; }));
    // The first byte is 20, and 2 * 20 + 1 = 41. The last measurement gets 2 * 23 + 1 = 47 from
    // the same frame.
    ASSERT_TRUE(vkdtest::wait_until([&] { return f.record().get_a2l_module().measurements[0]->value == 41.0; }));
    EXPECT_GE(forwarded.count(), 1);
    EXPECT_DOUBLE_EQ(f.record().get_a2l_module().measurements[3]->value, 47.0);
    EXPECT_EQ(f.sentRecords().size(), 1u); // the switch; live values send nothing
}

// The Ethernet page offline: the refresh from the record, the title, the application states, the module
// selection and option boxes, the binding of every button and box, and the lists fed through the page's slots.
#include "ethernet_page_fixture.h"
#include "ethernet_test_support.h"
#include "tunnelingmsg.h"

#include <QLCDNumber>
#include <QTableView>
#include <QTest>

using ethtest::EthPage;

namespace {

// Runs the Ethernet page against a configuration record and hand-made messages, then compares its
// labels, enable states and list models with what the input calls for. Tests either change the
// record and let the page refresh, through setRecord, full_update or an application state change,
// or call the receive slots directly with a port number and raw entries. The EthPage fixture holds
// the page, its record and the facade for one test; the first test builds the page itself because
// it needs a new one for each combination. Clear buttons are clicked only after the HSFZ module is
// selected, since a click on a disabled button does nothing.
QString text(const QLabel* l)
{
    return l->text();
}

} // namespace

// Walks all 48 combinations of four selections, three activation values and four enable pairs. The
// facade and its record outlive the loop, so each pass has to write all four values itself;
// otherwise it would be judged on what the previous pass left.
TEST(EthernetPage, RefreshFollowsSelectionActivationAndEnables)
{
    vkdtest::FacadeWithLogger fl(ethtest::address(1), {}, false);
    StreamingClass_Cfg_Ethernet& r = fl.facade->terminal_struct->cfg_ethernet;
    for (int selection = 0; selection <= 3; ++selection)
        for (int activation = 0; activation <= 2; ++activation)
            for (int enables = 0; enables <= 3; ++enables) {
                // Bit 0 stands for tunnelling and bit 1 for mirroring, so 0 is neither, 1
                // tunnelling only, 2 mirroring only and 3 both.
                const bool tun = enables & 1, mirr = enables & 2;
                r.set_module_selection(quint8(selection));
                r.get_a2l_module().set_hsfz_activation(quint8(activation));
                r.get_hsfz_cfg().set_tunneling_enabled(tun);
                r.get_hsfz_cfg().set_mirroring_enabled(mirr);
                // A fresh page each time: some widgets keep what they had when the selection does not name them.
                Logger_Ethernet_View page(nullptr, fl.facade.get(), 0, &fl.controller, QStringLiteral("p"));
                page.full_update();
                const Ui_Logger_Ethernet_View& ui = *page.get_ui();
                // Added to each expectation, since a line number alone would not tell which of the
                // combinations failed.
                const std::string at = "selection " + std::to_string(selection) + ", activation "
                                       + std::to_string(activation) + ", enables " + std::to_string(enables);
                // The selection is a bit mask: bit 0 names XCP and bit 1 names HSFZ. A selection
                // of 2 therefore ticks HSFZ only, and 3 ticks both boxes.
                const bool xcp = selection & 1, hsfz = selection & 2;
                EXPECT_EQ(ui.checkBoxModuleXCP->isChecked(), xcp) << at;
                EXPECT_EQ(ui.checkBoxModuleHSFZ->isChecked(), hsfz) << at;
                EXPECT_FALSE(ui.pushButton_eth_configuration->isEnabled()) << at;
                // Off without any module; a selection without XCP leaves the XCP buttons as they were.
                EXPECT_EQ(ui.pushButton_xcp_enable->isEnabled(), selection != 0) << at;
                EXPECT_EQ(ui.tabWidgetTunnelingMirroring->isEnabled(), selection != 0) << at;
                EXPECT_EQ(ui.pushButtTunnelingStatus->isEnabled(), selection != 0) << at;
                // The switches of tunnelling and mirroring follow the HSFZ bit once any module is selected
                // (without a module their tab is off as a whole).
                QWidget* tabs = ui.tabWidgetTunnelingMirroring;
                // isEnabledTo ignores the state of the tab widget itself, which isEnabled would
                // mix in. With selection 0 the tabs are off but the buttons keep their own enabled
                // flag, so this is true; with selection 1 the tabs are on and the buttons are off,
                // so it is false.
                EXPECT_EQ(ui.pushButtonEnTun->isEnabledTo(tabs), selection == 0 || hsfz) << at;
                EXPECT_EQ(ui.pushButtonDisMirr->isEnabledTo(tabs), selection == 0 || hsfz) << at;
                // Activation: usable only while neither runs and nothing is awaited.
                EXPECT_EQ(ui.chkBoxActivateHsfz->isEnabled(), !tun && !mirr && activation != 2) << at;
                // Only the value 1 ticks the box. The value 2 means the activation is still
                // awaited: the box is unticked, disabled and carries the waiting text.
                EXPECT_EQ(ui.chkBoxActivateHsfz->isChecked(), activation == 1) << at;
                EXPECT_EQ(ui.chkBoxActivateHsfz->text(), activation == 2 ? QStringLiteral("Wait for HSFZ activation.")
                                                                         : QStringLiteral("Activate HSFZ"))
                    << at;
                // Both status labels follow the enable flags alone. They read the same for every
                // module selection, even when the tabs around them are disabled.
                EXPECT_EQ(text(ui.labelTunEnSta), tun ? QStringLiteral("Enabled") : QStringLiteral("Disabled")) << at;
                EXPECT_EQ(text(ui.labelMirrEnSta), mirr ? QStringLiteral("Enabled") : QStringLiteral("Disabled")) << at;
            }
}

// Uses one page for a chain of selections, 3, 1, 0 and 2, so each expectation depends on the steps
// before it. Reordering the steps changes what the page has left over to keep.
TEST(EthernetPage, RefreshLeavesWhatTheSelectionDoesNotName)
{
    EthPage f(2);
    f.setRecord([](StreamingClass_Cfg_Ethernet& r) { r.set_module_selection(3); });
    f.setRecord([](StreamingClass_Cfg_Ethernet& r) { r.set_module_selection(1); });
    EXPECT_TRUE(f.ui().tabWidgetTunnelingMirroring->isEnabled()); // left as it was
    // The tab widget around these two buttons is enabled at this point, so it is not what disables
    // them: they went off with the HSFZ bit when the selection changed from 3 to 1.
    EXPECT_FALSE(f.ui().pushButtonEnTun->isEnabled());
    EXPECT_FALSE(f.ui().pushButtonDisMirr->isEnabled());
    f.setRecord([](StreamingClass_Cfg_Ethernet& r) { r.set_module_selection(0); });
    // Holds as soon as one of the two buttons is off. The next step looks at pushButton_xcp_enable
    // alone.
    EXPECT_FALSE(f.ui().pushButton_show_daq_list->isEnabled() && f.ui().pushButton_xcp_enable->isEnabled());
    f.setRecord([](StreamingClass_Cfg_Ethernet& r) { r.set_module_selection(2); });
    // On a fresh page the same selection of 2 shows this button enabled, as the first test
    // expects. Here selection 0 came before and switched it off, and a refresh without the XCP bit
    // does not touch it.
    EXPECT_FALSE(f.ui().pushButton_xcp_enable->isEnabled()); // still off: XCP is not named
    EXPECT_TRUE(f.ui().tabWidgetTunnelingMirroring->isEnabled());
    EXPECT_FALSE(f.ui().pushButton_eth_configuration->isEnabled()); // never enabled again
}

// Writes the record twice with opposite values, so that each text, lock and tick has to change in
// both directions rather than just match a default of the form.
TEST(EthernetPage, RefreshTextsOfTheRecord)
{
    EthPage f(3);
    f.setRecord([](StreamingClass_Cfg_Ethernet& r) {
        r.set_module_selection(3);
        // While XCP is enabled the measurements cannot be edited: loading a file and removing
        // measurements are both locked. The second record sets 0 and unlocks loading again.
        r.get_a2l_module().set_enabled(1);
        r.get_a2l_module().get_a2l_cfg().set_transport(ACTIVE_A2L_IF_XCP_O_TCP);
        r.get_a2l_module().a2l_file_name = QStringLiteral("engine.a2l");
        r.get_hsfz_cfg().set_fallback_ip_address(QStringLiteral("169.254.1.2"));
        // The flags are separate bits: 0x2 ticks the skip-discovery box only, and the 0x1 written
        // further down ticks the live-data box only.
        r.get_hsfz_cfg().set_option_flags(0x2);
    });
    EXPECT_EQ(f.ui().label_xcp_enable_disable_status->text(), QStringLiteral("Enabled"));
    EXPECT_FALSE(f.ui().pushButton_load_a2l_file->isEnabled());
    EXPECT_FALSE(f.ui().pushButton_remove_selected_a2l_measurement->isEnabled());
    EXPECT_EQ(f.ui().label_xcp_prot_mode->text(), QStringLiteral("TCP"));
    EXPECT_EQ(f.ui().labelLoadedA2lFileName->text(), QStringLiteral("engine.a2l"));
    EXPECT_EQ(f.ui().pushButtTunnelingFallbackIp->text(), QStringLiteral("169.254.1.2"));
    EXPECT_TRUE(f.ui().checkBox_skipDiscovery->isChecked());
    EXPECT_FALSE(f.ui().checkBox_LiveData->isChecked());

    f.setRecord([](StreamingClass_Cfg_Ethernet& r) {
        r.get_a2l_module().set_enabled(0);
        r.get_a2l_module().get_a2l_cfg().set_transport(ACTIVE_A2L_IF_XCP_O_UDP);
        r.get_hsfz_cfg().set_option_flags(0x1);
    });
    EXPECT_EQ(f.ui().label_xcp_enable_disable_status->text(), QStringLiteral("Disabled"));
    EXPECT_EQ(f.ui().label_xcp_status->text(), QStringLiteral("Not Connected")); // no logger: no XCP state
    EXPECT_TRUE(f.ui().pushButton_load_a2l_file->isEnabled());
    EXPECT_EQ(f.ui().label_xcp_prot_mode->text(), QStringLiteral("UDP"));
    EXPECT_FALSE(f.ui().checkBox_skipDiscovery->isChecked());
    EXPECT_TRUE(f.ui().checkBox_LiveData->isChecked());
    // 7 is neither the TCP nor the UDP value. The label showed UDP just before, so the dash also
    // proves that an old name does not stay.
    f.setRecord([](StreamingClass_Cfg_Ethernet& r) { r.get_a2l_module().get_a2l_cfg().set_transport(7); });
    EXPECT_EQ(f.ui().label_xcp_prot_mode->text(), QStringLiteral("-"));
}

// The title is the port name, followed by a dash and the custom name only when there is one.
// Without a name there is no trailing dash.
TEST(EthernetPage, TitleWithAndWithoutCustomName)
{
    EthPage f(4);
    EXPECT_EQ(f.ui().label_eth_view_title->text(), QStringLiteral("ETH-0"));
    f.setRecord([](StreamingClass_Cfg_Ethernet& r) { r.set_ch_group_custom_name(QStringLiteral("Gateway")); });
    EXPECT_EQ(f.ui().label_eth_view_title->text(), QStringLiteral("ETH-0-Gateway"));
    // This button shows an icon and no text, so both halves are checked; losing the icon would
    // leave it blank.
    EXPECT_TRUE(f.ui().buttCustomExpOpt->text().isEmpty());
    EXPECT_FALSE(f.ui().buttCustomExpOpt->icon().isNull());
    EXPECT_FALSE(f.ui().pushButton_eth_configuration->icon().isNull());
}

// The configuration frame and the tabs can be edited only when disconnected or when connected with
// logging off. Logging, initialising, transparent mode and updating lock them.
TEST(EthernetPage, ApplicationStatesEnableEditing)
{
    EthPage f(5);
    struct Case {
        AppSta_t state;
        bool editable;
    };
    // The order crosses between locked and editable in both directions: INIT to LOG_OFF unlocks,
    // LOG_OFF to TRANSPARENT locks again, and UPDATE to DISCONN unlocks once more. Grouping the
    // cases by result would lose some of these changes.
    const Case cases[] = {{APP_STA_CONN_LOG_ON, false},      {APP_STA_CONN_INIT, false},   {APP_STA_CONN_LOG_OFF, true},
                          {APP_STA_CONN_TRANSPARENT, false}, {APP_STA_CONN_UPDATE, false}, {APP_STA_DISCONN, true}};
    for (const Case& c : cases) {
        // The record changes behind the page's back; every state change refreshes it.
        f.record().get_hsfz_cfg().set_tunneling_enabled(!f.record().get_hsfz_cfg().get_tunneling_enabled());
        f.fl.controller.slotSetAppState(c.state);
        EXPECT_EQ(f.ui().frame_cfg->isEnabled(), c.editable) << int(c.state);
        EXPECT_EQ(f.ui().tabWidget->isEnabled(), c.editable) << int(c.state);
        // The flag was inverted just before the state change, so the expected text differs from
        // that of the previous pass. A state change that skipped the refresh would still show the
        // old word.
        EXPECT_EQ(f.ui().labelTunEnSta->text(), f.record().get_hsfz_cfg().get_tunneling_enabled()
                                                    ? QStringLiteral("Enabled")
                                                    : QStringLiteral("Disabled"))
            << int(c.state);
    }
}

TEST(EthernetPage, FormOpensOnTheTunnelingTab)
{
    EthPage f(6);
    EXPECT_EQ(f.ui().tabWidget->currentWidget()->objectName(), QStringLiteral("tab_4"));
    EXPECT_EQ(f.ui().tabWidget->tabText(1), QStringLiteral("OEM Tunneling and Mirroring (HSFZ)"));
    EXPECT_EQ(f.ui().tabWidgetTunnelingMirroring->currentIndex(), 0);
    EXPECT_EQ(f.ui().tabWidgetTunnelingMirroring->tabText(0), QStringLiteral("Tunneling"));
    EXPECT_EQ(f.ui().lcdPacketCounter->digitCount(), 7);
    for (QTableView* v : {f.ui().tableView_eth_a2l, f.ui().tableViewTunneling, f.ui().tableViewMirroring}) {
        EXPECT_EQ(v->editTriggers(), QAbstractItemView::NoEditTriggers) << v->objectName().toStdString();
        EXPECT_EQ(v->selectionBehavior(), QAbstractItemView::SelectRows);
    }
    // The views must show the very model objects that the getters return, because the list tests
    // below read those models and not the table views.
    EXPECT_EQ(f.ui().tableViewTunneling->model(), f.page->get_tunneling_model());
    EXPECT_EQ(f.ui().tableViewMirroring->model(), f.page->get_packet_model());
    EXPECT_EQ(f.page->get_sniffing_status_dialog()->windowTitle(), QStringLiteral("Sniffing Status - ETH-0"));
    EXPECT_EQ(f.page->get_tunneling_status_dialog()->windowTitle(), QStringLiteral("Tunneling Info View Eth-0"));
}

// Removes each connection by its text signature, which leaves the buttons of this page dead. That
// harms nothing, as the page belongs to this test alone.
TEST(EthernetPage, EveryButtonAndBoxReachesItsSlotOnce)
{
    EthPage f(7);
    const char* const names[] = {"buttCustomExpOpt",
                                 "pushButton_eth_configuration",
                                 "checkBoxModuleXCP",
                                 "checkBoxModuleHSFZ",
                                 "pushButton_load_a2l_file",
                                 "pushButton_remove_selected_a2l_measurement",
                                 "pushButton_xcp_enable",
                                 "pushButton_xcp_disable",
                                 "chkBoxActivateHsfz",
                                 "pushButton_show_daq_list",
                                 "pushButtTunnelingStatus",
                                 "checkBox_skipDiscovery",
                                 "checkBox_LiveData",
                                 "pushButtTunnelingFallbackIp",
                                 "pushButtonEnTun",
                                 "pushButtonDisTun",
                                 "pushButtTunnelingFilters",
                                 "pushButtonClearMsgListTun",
                                 "pushButtonEnMirr",
                                 "pushButtonDisMirr",
                                 "pushButtMirroringFilters",
                                 "pushButtonClearMsgListMirr",
                                 "pushButtonPcapSniffingStatus"};
    for (const char* name : names) {
        QAbstractButton* b = f.page->findChild<QAbstractButton*>(QLatin1String(name));
        // Stops the test at a name that is not on the form, since the steps below need a real
        // button.
        ASSERT_NE(b, nullptr) << name;
        // SLOT() puts a "1" in front of the signature, but it is a macro and cannot take a name
        // known only at run time, so the string is built by hand: "pushButtonEnTun" gives
        // "1on_pushButtonEnTun_clicked()". The signature has no argument, so a slot declared with
        // a bool parameter would not be found.
        const QByteArray slot = QByteArray("1on_") + name + "_clicked()";
        // Connected exactly once: the first removal finds the connection, the second none.
        EXPECT_TRUE(QObject::disconnect(b, SIGNAL(clicked()), f.page.get(), slot.constData())) << name;
        EXPECT_FALSE(QObject::disconnect(b, SIGNAL(clicked()), f.page.get(), slot.constData())) << name;
    }
    // No other push button or check box on the page itself (the windows it owns carry their own).
    int onPage = 0;
    // findChildren also returns buttons inside the dialogs that the page owns. window() tells them
    // apart, because a button in a dialog reports that dialog. The casts leave out other kinds,
    // such as tool buttons.
    for (QAbstractButton* b : f.page->findChildren<QAbstractButton*>())
        onPage += b->window() == f.page.get() && (qobject_cast<QPushButton*>(b) || qobject_cast<QCheckBox*>(b));
    // Equals the number of names in the list above. A new button or box on the page needs an entry
    // there and a higher count here.
    EXPECT_EQ(onPage, 23);
}

// Delivers 595 messages and then 10 more. The 605 exceed the limit of 600 by five, so numbers 0 to
// 4 go, row 0 shows 5 and row 599 shows 604. The overflow happens in the middle of the second
// batch, which checks trimming of a batch that only partly fits.
TEST(EthernetPage, TunneledMessagesKeepTheNewest600)
{
    EthPage f(8);
    // The test deletes none of the messages it hands over; it relies on the slot to take charge of
    // them.
    QList<TunnelingMsg*> first;
    for (int i = 0; i < 595; ++i)
        first << ethtest::message(uint64_t(i), int8_t(i % 7), 0, 0x100, QByteArray(2, 'x'));
    f.page->slotReceiveTunnelingMsgs(0, first);
    QList<TunnelingMsg*> batch;
    for (int i = 595; i < 605; ++i)
        batch << ethtest::message(uint64_t(i), 2, 1, 0x7DF, QByteArray::fromHex("020110"));
    f.page->slotReceiveTunnelingMsgs(0, batch);
    ModelRawTunnelingMsgs& m = *f.page->get_tunneling_model();
    ASSERT_EQ(m.rowCount(), 600);
    EXPECT_EQ(m.cell_text(0, 0), QStringLiteral("5"));
    EXPECT_EQ(m.cell_text(599, 0), QStringLiteral("604"));

    // Another port's messages are not listed (and not kept).
    f.page->slotReceiveTunnelingMsgs(1, {ethtest::message(999, 0, 0, 0, QByteArray())});
    EXPECT_EQ(m.rowCount(), 600);
    // The list is already full, so its row count alone would not reveal an added message. The last
    // row still being 604 does.
    EXPECT_EQ(m.cell_text(599, 0), QStringLiteral("604"));

    f.setRecord([](StreamingClass_Cfg_Ethernet& r) { r.set_module_selection(2); });
    f.ui().pushButtonClearMsgListTun->click();
    EXPECT_EQ(m.rowCount(), 0);
}

// Follows tunnelling records to two places: the status label, which depends on the enable flags
// and the run state, and the list of the status window, which takes each record for this port
// whose kind is known.
TEST(EthernetPage, TunnelingRecordsFeedStatusLabelAndList)
{
    EthPage f(9);
    ModelTunnelingNfo& list = f.page->get_tunneling_status_dialog()->model();
    auto deliver = [&](ethtest::Entry e) { f.page->slotReceiveEthHSFZNfo(0, e.block, e.length); };
    struct Case {
        bool tun, mirr;
        QString label;
    };
    // The same running status is delivered in each case, so only the flags decide: either one is
    // enough for the text, and with both off the label shows a dash although the record says
    // running.
    const Case cases[] = {{true, false, "Running - DAQ Running"},
                          {false, true, "Running - DAQ Running"},
                          {false, false, "-"},
                          {true, true, "Running - DAQ Running"}};
    for (const Case& c : cases) {
        f.record().get_hsfz_cfg().set_tunneling_enabled(c.tun);
        f.record().get_hsfz_cfg().set_mirroring_enabled(c.mirr);
        // A marker text makes sure that the label is written in each case; without it a text left
        // by the previous case could pass.
        f.ui().labelTunnelingStatus->setText(QStringLiteral("old"));
        // The first number selects "Running" and the second "DAQ Running"; the label joins them
        // with a dash.
        deliver(ethtest::tunnelingStatus(1, 16));
        EXPECT_EQ(f.ui().labelTunnelingStatus->text(), c.label) << c.tun << c.mirr;
    }
    // A status with run state 0 shows the run-state text alone; one without texts still shows something.
    f.record().get_hsfz_cfg().set_tunneling_enabled(true);
    deliver(ethtest::tunnelingStatus(0, 16));
    EXPECT_EQ(f.ui().labelTunnelingStatus->text(), QStringLiteral("Standby"));
    // Neither 9 nor 200 has a text. The unknown run state is shown by its number, and the second
    // part is left out.
    deliver(ethtest::tunnelingStatus(9, 200));
    EXPECT_EQ(f.ui().labelTunnelingStatus->text(), QStringLiteral("Unknown: 9"));
    // Four deliveries from the cases and two after them. The first four are identical, so repeated
    // tunnelling states are listed each time, unlike repeated sniffing states.
    EXPECT_EQ(list.rowCount(), 6);

    // Every kind is listed; the 52nd record drops the first.
    for (int i = list.rowCount(); i < 51; ++i)
        deliver(ethtest::tunnelingGeneric("n" + QByteArray::number(i)));
    // The loop started at 6 rows and added the 45 records n6 to n50, which fills the list to its
    // limit of 51.
    ASSERT_EQ(list.rowCount(), 51);
    // Read before the overflow, because dropping the oldest record moves row 1 up to row 0.
    const QString second = list.data(list.index(1, 1)).toString();
    deliver(ethtest::tunnelingGeneric("last"));
    EXPECT_EQ(list.rowCount(), 51);
    EXPECT_EQ(list.data(list.index(0, 1)).toString(), second);
    EXPECT_EQ(list.data(list.index(50, 1)).toString(), QStringLiteral("Info - last"));

    // Nothing listed for another port or a kind the logger does not send; every entry is released.
    deliver(ethtest::entry(2, QByteArray::fromHex("09000000")));
    ethtest::Entry other = ethtest::tunnelingGeneric("other port");
    f.page->slotReceiveEthHSFZNfo(1, other.block, other.length);
    // With the list at its limit the row count would stay 51 even if something were added. A new
    // entry would push "last" out of row 50, so the text is what shows that nothing came in.
    EXPECT_EQ(list.data(list.index(50, 1)).toString(), QStringLiteral("Info - last"));
}

// Plays one long sequence in which each step builds on the rows and the last state left by the
// earlier ones. A status record is listed only when its state differs from the one before, while
// the counter moves with each status whose state has a text.
TEST(EthernetPage, SniffingRecordsFeedLabelCounterAndLists)
{
    EthPage f(10);
    ModelSniffingNfo& status = f.page->get_sniffing_status_dialog()->model();
    ModelPcapPackets& packets = *f.page->get_packet_model();
    auto deliver = [&](ethtest::Entry e) { f.page->slotReceiveEthMirroringNfo(0, e.block, e.length); };

    // Mirroring off: only the counter moves; the first "Standby" after start is not listed.
    f.ui().labelPcapSniffSta->setText(QStringLiteral("old"));
    deliver(ethtest::snifferStatus(0, 42));
    EXPECT_EQ(f.ui().labelPcapSniffSta->text(), QStringLiteral("old"));
    // The second number of a status record is the packet count. It reaches the counter even though
    // mirroring is off and the label is left alone.
    EXPECT_EQ(f.ui().lcdPacketCounter->intValue(), 42);
    EXPECT_EQ(status.rowCount(), 0);

    f.record().get_hsfz_cfg().set_mirroring_enabled(true);
    deliver(ethtest::snifferStatus(2, 43));
    EXPECT_EQ(f.ui().labelPcapSniffSta->text(), QStringLiteral("Running"));
    EXPECT_EQ(f.ui().lcdPacketCounter->intValue(), 43);
    deliver(ethtest::snifferStatus(2, 44)); // same state: counted, not listed
    EXPECT_EQ(f.ui().lcdPacketCounter->intValue(), 44);
    EXPECT_EQ(status.rowCount(), 1);

    // A state without text changes neither label nor counter, but is listed as a new state.
    deliver(ethtest::snifferStatus(7, 45));
    EXPECT_EQ(f.ui().labelPcapSniffSta->text(), QStringLiteral("Running"));
    EXPECT_EQ(f.ui().lcdPacketCounter->intValue(), 44);
    // The two rows are state 2 and state 7; the repeated state 2 between them added none.
    EXPECT_EQ(status.rowCount(), 2);

    // Packets go to the packet list only; errors to the status list only.
    deliver(ethtest::snifferPacket(ethtest::arpFrame()));
    deliver(ethtest::snifferError(3));
    EXPECT_EQ(packets.rowCount(), 1);
    EXPECT_EQ(status.rowCount(), 3);
    // Row 2 is the error, after the two states. Column 0 holds the kind of the entry.
    EXPECT_EQ(status.data(status.index(2, 0)).toString(), QStringLiteral("Error"));

    // Clear in the status window keeps the last state.
    f.page->get_sniffing_status_dialog()->on_pushButton_clear_clicked();
    deliver(ethtest::snifferStatus(7, 46));
    // State 7 was the last one before the clearing, so the repeat is not a change and the list
    // stays empty. The error that came in between did not reset the remembered state either.
    EXPECT_EQ(status.rowCount(), 0);

    // The 601st packet drops the oldest.
    for (int i = 0; i < 600; ++i)
        deliver(ethtest::snifferPacket(ethtest::ipv4Frame(17, 0x0A000000u + uint32_t(i), QByteArray(8, '\0'), 60)));
    ASSERT_EQ(packets.rowCount(), 600);
    // The ARP frame from before was the oldest of the 601 packets and is gone. Row 0 is now the
    // first IPv4 frame, whose source 0x0A000000 reads 10.0.0.0.
    EXPECT_EQ(packets.cell_text(0, ModelPcapPackets::ColIpSource), QStringLiteral("10.0.0.0"));

    // Empty records, other kinds and other ports: nothing listed, every entry released.
    deliver(ethtest::entry(3, QByteArray()));
    deliver(ethtest::entry(3, QByteArray::fromHex("05000000")));
    ethtest::Entry other = ethtest::snifferPacket(ethtest::arpFrame());
    f.page->slotReceiveEthMirroringNfo(1, other.block, other.length);
    EXPECT_EQ(packets.rowCount(), 600);
    EXPECT_EQ(status.rowCount(), 0);

    f.setRecord([](StreamingClass_Cfg_Ethernet& r) { r.set_module_selection(2); });
    f.ui().pushButtonClearMsgListMirr->click();
    EXPECT_EQ(packets.rowCount(), 0);
}

// Shows that a refresh alone does not wipe the sniffing texts. The first refresh runs with
// mirroring on and keeps 77 and "Running"; the second finds it off and puts back 0 and a dash.
TEST(EthernetPage, RefreshResetsSniffingTextsWhileMirroringIsOff)
{
    EthPage f(11, true); // sniffing states come from a connected logger only
    f.record().get_hsfz_cfg().set_mirroring_enabled(true);
    ethtest::Entry e = ethtest::snifferStatus(2, 77);
    f.page->slotReceiveEthMirroringNfo(0, e.block, e.length);
    f.setRecord([](StreamingClass_Cfg_Ethernet& r) { r.set_module_selection(2); }); // mirroring still on
    EXPECT_EQ(f.ui().lcdPacketCounter->intValue(), 77);
    EXPECT_EQ(f.ui().labelPcapSniffSta->text(), QStringLiteral("Running"));
    f.setRecord([](StreamingClass_Cfg_Ethernet& r) { r.get_hsfz_cfg().set_mirroring_enabled(false); });
    EXPECT_EQ(f.ui().lcdPacketCounter->intValue(), 0);
    EXPECT_EQ(f.ui().labelPcapSniffSta->text(), QStringLiteral("-"));
}

TEST(EthernetPage, StatusWindowsOpenModalAndKeepTheirLists)
{
    EthPage f(12);
    // Without a selected module the tunnelling status button is disabled, and the click below
    // would not open the window.
    f.setRecord([](StreamingClass_Cfg_Ethernet& r) { r.set_module_selection(2); });
    ethtest::Entry e = ethtest::tunnelingGeneric("kept");
    f.page->slotReceiveEthHSFZNfo(0, e.block, e.length);
    // The list is held as the common base class, so one loop can count the rows of two different
    // models.
    struct Case {
        const char* button;
        QDialog* window;
        QAbstractItemModel* list;
    };
    const Case cases[] = {
        {"pushButtTunnelingStatus", f.page->get_tunneling_status_dialog(),
         &f.page->get_tunneling_status_dialog()->model()},
        {"pushButtonPcapSniffingStatus", f.page->get_sniffing_status_dialog(),
         &f.page->get_sniffing_status_dialog()->model()},
    };
    for (const Case& c : cases) {
        // The click has to return while the window is still open, or the checks below would not be
        // reached. The window may therefore be window-modal but must not run a blocking loop of
        // its own.
        f.page->findChild<QPushButton*>(QLatin1String(c.button))->click();
        EXPECT_TRUE(c.window->isVisible()) << c.button;
        EXPECT_EQ(c.window->windowModality(), Qt::WindowModal) << c.button;
        const int rows = c.list->rowCount();
        c.window->findChild<QPushButton*>(QStringLiteral("pushButton_close"))->click();
        EXPECT_FALSE(c.window->isVisible()) << c.button;
        EXPECT_EQ(c.list->rowCount(), rows) << c.button; // closing only hides
    }
    // The record is still there after its window was opened and closed. Only the clear button in
    // the window removes it.
    EXPECT_EQ(cases[0].list->rowCount(), 1);
    f.page->get_tunneling_status_dialog()->findChild<QPushButton*>(QStringLiteral("pushButton_clear"))->click();
    EXPECT_EQ(cases[0].list->rowCount(), 0);
}

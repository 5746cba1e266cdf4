// The Ethernet page against the simulated logger: what the module boxes, switches and options send, how the
// logger's answer decides what the page shows, and the live lists while tunnelling and mirroring run.
#include "data_handler_class.h"
#include "ethernet_page_fixture.h"
#include "sim_live_service.h"

#include <QLCDNumber>
#include <QSet>

using ethtest::EthPage;

namespace {

bool recordCameBack(EthPage& f, const std::function<bool(const StreamingClass_Cfg_Ethernet&)>& pred)
{
    // Looks at the page's own record, not at what was sent, so it turns true only once the page
    // has taken over a matching state. Gives false if that does not happen while waiting.
    return vkdtest::wait_until([&] { return pred(f.record()); });
}

} // namespace

TEST(EthernetPageLogger, ModuleBoxesSendTheSelection)
{
    struct Case {
        const char* name;
        quint8 selection;
        bool tun, mirr;
        quint8 activation;
        const char* box;
        // What the record the logger received holds.
        quint8 sentSelection;
        quint8 sentXcpEnable;
        quint8 sentActivation;
        bool sentTun, sentMirr;
    };
    // Bit 0 of the selection is XCP, bit 1 HSFZ. Unticking XCP turns 3 into 2 and leaves the
    // activation alone; from 1 it gives 0 and the activation goes from 0 to 1, as no HSFZ is left.
    // Unticking HSFZ turns 3 into 1, stops tunnelling and mirroring and takes the activation from
    // 2 to 1. Ticking HSFZ turns 1 into 3; the activation becomes 2 if tunnelling is enabled and
    // stays 0 if nothing runs.
    const Case cases[] = {
        {"XCP off, HSFZ stays", 3, false, false, 0, "checkBoxModuleXCP", 2, 0, 0, false, false},
        {"XCP off, no HSFZ", 1, false, false, 0, "checkBoxModuleXCP", 0, 0, 1, false, false},
        {"HSFZ off with both running", 3, true, true, 2, "checkBoxModuleHSFZ", 1, 1, 1, false, false},
        {"HSFZ on while tunnelling runs", 1, true, false, 0, "checkBoxModuleHSFZ", 3, 1, 2, true, false},
        {"HSFZ on, nothing runs", 1, false, false, 0, "checkBoxModuleHSFZ", 3, 1, 0, false, false},
    };
    int n = 20;
    for (const Case& c : cases) {
        EthPage f(n++, true);
        StreamingClass_Cfg_Ethernet& r = f.record();
        r.set_module_selection(c.selection);
        // Enabled beforehand in all cases, so a 0 in the sent record is the result of the click.
        r.get_a2l_module().set_enabled(1);
        r.get_a2l_module().set_hsfz_activation(c.activation);
        r.get_hsfz_cfg().set_tunneling_enabled(c.tun);
        r.get_hsfz_cfg().set_mirroring_enabled(c.mirr);
        // click() toggles what the box shows, so the boxes must follow the prepared record first;
        // otherwise a click meant to untick could tick.
        f.page->full_update();
        f.page->findChild<QCheckBox*>(QLatin1String(c.box))->click();
        const auto sent = f.sentRecords();
        // Exactly one record per click, even where several fields change: selection, activation
        // and both switches travel together.
        ASSERT_EQ(sent.size(), 1u) << c.name;
        const StreamingClass_Cfg_Ethernet& s = *sent.front();
        EXPECT_EQ(s.get_module_selection(), c.sentSelection) << c.name;
        EXPECT_EQ(s.get_a2l_module().get_enabled(), c.sentXcpEnable) << c.name;
        EXPECT_EQ(s.get_a2l_module().get_hsfz_activation(), c.sentActivation) << c.name;
        EXPECT_EQ(s.get_hsfz_cfg().get_tunneling_enabled(), c.sentTun) << c.name;
        EXPECT_EQ(s.get_hsfz_cfg().get_mirroring_enabled(), c.sentMirr) << c.name;
        // The page shows the selection once the logger sent the record back.
        ASSERT_TRUE(recordCameBack(f, [&](const auto& rec) { return rec.get_module_selection() == c.sentSelection; }))
            << c.name;
        EXPECT_EQ(f.ui().checkBoxModuleXCP->isChecked(), bool(c.sentSelection & 1)) << c.name;
        EXPECT_EQ(f.ui().checkBoxModuleHSFZ->isChecked(), bool(c.sentSelection & 2)) << c.name;
    }
}

TEST(EthernetPageLogger, SwitchesAndOptionsSendTheirField)
{
    struct Case {
        const char* widget;
        std::function<void(StreamingClass_Cfg_Ethernet&)> before;
        std::function<bool(const StreamingClass_Cfg_Ethernet&)> sent;
    };
    using R = StreamingClass_Cfg_Ethernet;
    // Each case prepares the record, clicks one widget and tests the record sent. In the option
    // flags bit 0 is the live data and bit 1 the skipped discovery: with 0x2 set, a click on the
    // live-data box gives 0x3, and a further one gives 0x2 again.
    const Case cases[] = {
        // Switching on first asks for the activation to be awaited.
        {"pushButtonEnTun", [](R& r) { r.get_a2l_module().set_hsfz_activation(1); },
         [](const R& s) {
             return s.get_hsfz_cfg().get_tunneling_enabled() && s.get_a2l_module().get_hsfz_activation() == 2;
         }},
        {"pushButtonEnMirr", [](R& r) { r.get_a2l_module().set_hsfz_activation(0); },
         [](const R& s) {
             return s.get_hsfz_cfg().get_mirroring_enabled() && s.get_a2l_module().get_hsfz_activation() == 2;
         }},
        {"pushButtonDisTun",
         [](R& r) {
             r.get_hsfz_cfg().set_tunneling_enabled(true);
             r.get_a2l_module().set_hsfz_activation(2);
         },
         [](const R& s) {
             // Switching off clears only the tunnelling flag; the activation stays at 2.
             return !s.get_hsfz_cfg().get_tunneling_enabled() && s.get_a2l_module().get_hsfz_activation() == 2;
         }},
        {"pushButtonDisMirr", [](R& r) { r.get_hsfz_cfg().set_mirroring_enabled(true); },
         [](const R& s) { return !s.get_hsfz_cfg().get_mirroring_enabled(); }},
        {"chkBoxActivateHsfz", [](R& r) { r.get_a2l_module().set_hsfz_activation(0); },
         [](const R& s) { return s.get_a2l_module().get_hsfz_activation() == 1; }},
        {"chkBoxActivateHsfz", [](R& r) { r.get_a2l_module().set_hsfz_activation(1); },
         [](const R& s) { return s.get_a2l_module().get_hsfz_activation() == 0; }},
        // Each option box changes its own bit only.
        {"checkBox_LiveData", [](R& r) { r.get_hsfz_cfg().set_option_flags(0x2); },
         [](const R& s) { return s.get_hsfz_cfg().get_option_flags() == 0x3; }},
        {"checkBox_LiveData", [](R& r) { r.get_hsfz_cfg().set_option_flags(0x3); },
         [](const R& s) { return s.get_hsfz_cfg().get_option_flags() == 0x2; }},
        {"checkBox_skipDiscovery", [](R& r) { r.get_hsfz_cfg().set_option_flags(0x1); },
         [](const R& s) { return s.get_hsfz_cfg().get_option_flags() == 0x3; }},
        {"checkBox_skipDiscovery", [](R& r) { r.get_hsfz_cfg().set_option_flags(0x3); },
         [](const R& s) { return s.get_hsfz_cfg().get_option_flags() == 0x1; }},
    };
    int n = 30;
    for (const Case& c : cases) {
        EthPage f(n++, true);
        f.setRecord([&](R& r) {
            // Both modules are selected, as the widgets under test have to be enabled; a click on
            // a disabled button would send nothing.
            r.set_module_selection(3);
            c.before(r);
        });
        // The common base class finds push buttons and check boxes alike.
        auto* w = f.page->findChild<QAbstractButton*>(QLatin1String(c.widget));
        ASSERT_TRUE(w->isEnabled()) << c.widget;
        w->click();
        const auto sent = f.sentRecords();
        ASSERT_EQ(sent.size(), 1u) << c.widget;
        EXPECT_TRUE(c.sent(*sent.front())) << c.widget;
        // A switch or option must leave the module selection as it was.
        EXPECT_EQ(sent.front()->get_module_selection(), 3) << c.widget;
        // The same condition is tested twice: on the record sent, and on the page's record after
        // the logger's answer.
        EXPECT_TRUE(recordCameBack(f, c.sent)) << c.widget;
    }
}

TEST(EthernetPageLogger, TheLoggersActivationDecides)
{
    // The simulated logger is set to an activation of 2, so its answer can differ from what the
    // click asks for.
    EthPage f(40, true, [](SimKnobs& k) { k.eth_hsfz_activation = 2; });
    f.setRecord([](StreamingClass_Cfg_Ethernet& r) { r.set_module_selection(2); });
    f.ui().chkBoxActivateHsfz->click();
    // The answer arrives later, so the widget is checked only once the page's record holds it.
    ASSERT_TRUE(recordCameBack(f, [](const auto& r) { return r.get_a2l_module().get_hsfz_activation() == 2; }));
    EXPECT_EQ(f.ui().chkBoxActivateHsfz->text(), QStringLiteral("Wait for HSFZ activation."));
    EXPECT_FALSE(f.ui().chkBoxActivateHsfz->isEnabled());
    // The user's click ticked the box, yet it ends up unticked: a state of 2 is shown as waiting,
    // not as active.
    EXPECT_FALSE(f.ui().chkBoxActivateHsfz->isChecked());
}

TEST(EthernetPageLogger, NoAnswerChangesNothingShown)
{
    // The logger receives the record but does not acknowledge it.
    EthPage f(41, true, [](SimKnobs& k) { k.no_record_ack = true; });
    f.fl.expectSilence();
    f.setRecord([](StreamingClass_Cfg_Ethernet& r) { r.set_module_selection(2); });
    f.ui().pushButtonEnTun->click();
    EXPECT_EQ(f.sentRecords().size(), 1u);
    // Handles whatever is pending, so that a change made without an answer would show in the
    // checks below.
    QCoreApplication::processEvents();
    // The request was sent with tunnelling on, but the page's own record must stay unchanged until
    // the logger confirms it.
    EXPECT_FALSE(f.record().get_hsfz_cfg().get_tunneling_enabled());
    EXPECT_EQ(f.ui().labelTunEnSta->text(), QStringLiteral("Disabled"));
}

TEST(EthernetPageLogger, FallbackAddressIsStoredAndSent)
{
    EthPage f(42, true);
    f.page->set_fallback_ip(QStringLiteral("169.254.10.20"));
    const auto sent = f.sentRecords();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent.front()->get_hsfz_cfg().get_fallback_ip_address(), QStringLiteral("169.254.10.20"));
    // Waited for rather than checked at once, since the button may follow only after the logger's
    // answer.
    ASSERT_TRUE(vkdtest::wait_until(
        [&] { return f.ui().pushButtTunnelingFallbackIp->text() == QStringLiteral("169.254.10.20"); }));
}

TEST(EthernetPageLogger, LiveListsWhileTunnelingAndMirroringRun)
{
    EthPage f(43, true);
    f.fl.sim->setLiveKnobs([](SimLiveKnobs& k) {
        k.all_record_types = false; // only what the Ethernet record switches on, besides CAN frames
        k.can_per_burst = 1;
    });
    // Set before tunnelling is switched on, so that the messages are taken in from the start.
    f.fl.facade->data_handler->live_data_enabled = 1;
    f.setRecord([](StreamingClass_Cfg_Ethernet& r) { r.set_module_selection(2); });
    ModelRawTunnelingMsgs& messages = *f.page->get_tunneling_model();
    ModelPcapPackets& packets = *f.page->get_packet_model();

    // Tunnelling goes first and alone, so that the packet list can be seen to stay empty until
    // mirroring is enabled.
    f.ui().pushButtonEnTun->click();
    ASSERT_TRUE(vkdtest::wait_until([&] { return messages.rowCount() >= 20; }));
    EXPECT_EQ(packets.rowCount(), 0); // mirroring is still off
    // Only the start of the text is compared, as the part after the dash is left open.
    ASSERT_TRUE(vkdtest::wait_until(
        [&] { return f.ui().labelTunnelingStatus->text().startsWith(QStringLiteral("Running - ")); }));
    QSet<QString> channels;
    for (int r = 0; r < messages.rowCount(); ++r)
        channels.insert(messages.cell_text(r, ModelRawTunnelingMsgs::ColChannel));
    // Seven distinct channels: four CAN (0 to 3) and three LIN (4 to 6). The set drops repeats, so
    // 20 or more rows come down to 7.
    EXPECT_EQ(channels.size(), 7);

    f.ui().pushButtonEnMirr->click();
    // Tunnelling keeps running meanwhile, so both lists fill side by side from here on.
    ASSERT_TRUE(vkdtest::wait_until([&] { return packets.rowCount() >= 20; }));
    QSet<QString> sources;
    for (int r = 0; r < packets.rowCount(); ++r)
        sources.insert(packets.cell_text(r, ModelPcapPackets::ColIpSource));
    EXPECT_GE(sources.size(), 4); // several IPv4 sources, and the frames without one
    // The status comes separately from the packets, so having rows does not mean that the label is
    // already up to date.
    ASSERT_TRUE(vkdtest::wait_until([&] { return f.ui().labelPcapSniffSta->text() == QStringLiteral("Running"); }));
    EXPECT_GT(f.ui().lcdPacketCounter->intValue(), 0);
    EXPECT_GE(f.page->get_sniffing_status_dialog()->model().rowCount(), 1);
    EXPECT_GE(f.page->get_tunneling_status_dialog()->model().rowCount(), 1);
    // Messages have kept arriving during all the waits above; the list must still respect its row
    // limit.
    EXPECT_LE(messages.rowCount(), Logger_Ethernet_View::MaxMessageRows);
}

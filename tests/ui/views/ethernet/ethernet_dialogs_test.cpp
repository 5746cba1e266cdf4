// The Ethernet page's small dialogs, opened from the page on the real facade: mirroring masks, the fallback
// address, the tunnelling filter list with its add dialog, the configuration view and the event selector.
#include "dialog_eth_cfg.h"
#include "dialogipcfg.h"
#include "dialogmirroringfilter.h"
#include "dialogtunnelingfilter.h"
#include "dialogxcpevselector.h"
#include "ethernet_page_fixture.h"
#include "model_tunneling_filter.h"
#include "ui_dialogeth_cfg.h"
#include "ui_dialogipconfigui.h"
#include "ui_dialogmirroringfilterui.h"
#include "ui_dialogtunnelingfilteraddnewui.h"
#include "ui_dialogtunnelingfilterui.h"
#include "ui_dialogxcpevselectorui.h"

#include <QSignalSpy>
#include <QTest>

using ethtest::EthPage;

namespace {

// The one dialog of this kind the page has open, after letting closed ones go.
template <typename D>
D* openDialog(QObject* parent)
{
    // Dialogs that closed earlier may still wait for their deletion and would be counted as open.
    // They are removed first, so pointers to them must not be used after this call.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QList<D*> all = parent->findChildren<D*>();
    // Null stands for none and also for more than one, so a dialog opened twice fails the caller's
    // check as well.
    return all.size() == 1 ? all.front() : nullptr;
}

// Tells whether no dialog of this class is left below the parent. One that is merely hidden still
// counts as there, so this checks deletion, not just closing. The name is compared with the class
// names known to Qt's meta objects and must be spelled exactly: an unknown name gives true.
bool gone(QObject* parent, const char* className)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (QObject* o : parent->findChildren<QDialog*>())
        if (o->inherits(className))
            return false;
    return true;
}

// Offline the facade applies every record the page sends at once; this counts them.
struct Sends {
    // Counting starts at construction, so create it after the record has been prepared and before
    // the click under test.
    explicit Sends(EthPage& f) : spy(f.fl.facade.get(), &Logger_Data_Handler_Class::signal_update_cfg_ethernet) {}
    int count() const { return spy.count(); }
    QSignalSpy spy;
};

// The filter buttons are reachable while HSFZ is selected.
void selectHsfz(EthPage& f)
{
    // Going through setRecord() also refreshes the page, which a direct write to the record would
    // not do.
    f.setRecord([](StreamingClass_Cfg_Ethernet& r) { r.set_module_selection(2); });
}

// Replaces the text by key presses, as a user would, so the field's validator sees each character
// and can refuse it. setText() would bypass that.
void retype(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    edit->selectAll();
    // Typing an empty text sends no key and would leave the old content; Backspace removes the
    // selection instead.
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Backspace);
    else
        QTest::keyClicks(edit, text);
}

} // namespace

// checkBox to checkBox_4 stand for ingress bits 0 to 3 and checkBox_5 to checkBox_8 for the same
// bits of egress. Clearing checkBox_3 and checkBox_4 takes 4 and 8 from 0x0F and leaves 03;
// clearing checkBox_8 takes 8 from egress and leaves 07. Two clicks on checkBox_2 turn 05 into 07
// and back, so Ok finds no change.
TEST(EthernetDialogs, MirroringMasksFromBoxesAndOkSendsOnlyChanges)
{
    struct Case {
        const char* name;
        quint8 ingress, egress;   // stored at opening
        QStringList clicks;       // boxes clicked, in order
        const char* shownIngress; // labels after the clicks
        const char* shownEgress;
        bool sends;
        quint8 sentIngress, sentEgress;
    };
    const Case cases[] = {
        {"untouched", 0x0F, 0x0F, {}, "0F", "0F", false, 0, 0},
        {"ports 2 and 3 off on ingress", 0x0F, 0x0F, {"checkBox_3", "checkBox_4"}, "03", "0F", true, 0x03, 0x0F},
        {"egress only", 0x0F, 0x0F, {"checkBox_8"}, "0F", "07", true, 0x0F, 0x07},
        {"everything off",
         0x0F,
         0x0F,
         {"checkBox", "checkBox_2", "checkBox_3", "checkBox_4", "checkBox_5", "checkBox_6", "checkBox_7", "checkBox_8"},
         "00",
         "00",
         true,
         0x00,
         0x00},
        {"ticked and unticked again", 0x05, 0x0A, {"checkBox_2", "checkBox_2"}, "05", "0A", false, 0, 0},
        // Bits 4 to 7 are no port: the boxes show bits 0 to 3 and Ok writes them back cleared.
        {"bits above port 3", 0xF3, 0x0F, {}, "03", "0F", true, 0x03, 0x0F},
    };
    // Each case runs on an address of its own, here 60 to 65. When adding cases, keep clear of the
    // numbers the following tests use.
    int n = 60;
    for (const Case& c : cases) {
        EthPage f(n++, true);
        selectHsfz(f);
        // The masks are written straight into the record without a page refresh; the dialog opened
        // below is expected to pick them up from there.
        f.record().get_hsfz_cfg().set_mirroring_ingress_mask(c.ingress);
        f.record().get_hsfz_cfg().set_mirroring_egress_mask(c.egress);
        f.ui().pushButtMirroringFilters->click();
        auto* d = openDialog<DialogMirroringFilter>(f.page.get());
        ASSERT_NE(d, nullptr) << c.name;
        EXPECT_TRUE(d->isVisible()) << c.name;
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Mirroring Filter Configuration Eth-0")) << c.name;
        Ui_DialogMirroringFilterUI& ui = *d->get_ui();
        // The opening masks, as stored (bits above 3 included).
        if (c.clicks.isEmpty() && c.ingress <= 0x0F) {
            // The case storing 0xF3 is left out because its 03 is the mask sent by Ok, not the
            // text shown at opening.
            EXPECT_EQ(ui.labelCurrIngr->text(), QString::fromLatin1(c.shownIngress)) << c.name;
        }
        for (const QString& box : c.clicks)
            d->findChild<QCheckBox*>(box)->click();
        if (!c.clicks.isEmpty()) {
            EXPECT_EQ(ui.labelCurrIngr->text(), QString::fromLatin1(c.shownIngress)) << c.name;
            EXPECT_EQ(ui.labelCurrEgr->text(), QString::fromLatin1(c.shownEgress)) << c.name;
        }
        ui.pushButton_set_ok->click();
        const auto sent = f.sentRecords();
        // ASSERT rather than EXPECT: front() below must not be reached with an empty list.
        ASSERT_EQ(sent.size(), c.sends ? 1u : 0u) << c.name;
        if (c.sends) {
            EXPECT_EQ(sent.front()->get_hsfz_cfg().get_mirroring_ingress_mask(), c.sentIngress) << c.name;
            EXPECT_EQ(sent.front()->get_hsfz_cfg().get_mirroring_egress_mask(), c.sentEgress) << c.name;
        }
        // Checked last, since this call deletes the closed dialog and with it everything ui refers
        // to.
        EXPECT_TRUE(gone(f.page.get(), "DialogMirroringFilter")) << c.name;
    }
}

// Egress 0x06 has bits 1 and 2 set, so of the last four boxes the sixth and seventh are ticked.
// The differing masks would reveal ingress and egress being swapped.
TEST(EthernetDialogs, MirroringOpensWithTheStoredBoxesAndCancelKeepsThem)
{
    EthPage f(70);
    selectHsfz(f);
    f.record().get_hsfz_cfg().set_mirroring_ingress_mask(0x0F);
    f.record().get_hsfz_cfg().set_mirroring_egress_mask(0x06);
    Sends sends(f);
    f.ui().pushButtMirroringFilters->click();
    auto* d = openDialog<DialogMirroringFilter>(f.page.get());
    ASSERT_NE(d, nullptr);
    Ui_DialogMirroringFilterUI& ui = *d->get_ui();
    EXPECT_EQ(ui.labelCurrIngr->text(), QStringLiteral("0F"));
    EXPECT_EQ(ui.labelCurrEgr->text(), QStringLiteral("06"));
    const QCheckBox* boxes[] = {ui.checkBox,   ui.checkBox_2, ui.checkBox_3, ui.checkBox_4,
                                ui.checkBox_5, ui.checkBox_6, ui.checkBox_7, ui.checkBox_8};
    const bool ticked[] = {true, true, true, true, false, true, true, false};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(boxes[i]->isChecked(), ticked[i]) << i;
    // Sets bit 0 of egress, which would make 0x07. After Cancel the record must still hold 0x06.
    ui.checkBox_5->click();
    ui.pushButton_cancel->click();
    EXPECT_EQ(sends.count(), 0);
    EXPECT_EQ(f.record().get_hsfz_cfg().get_mirroring_egress_mask(), 0x06);
    EXPECT_TRUE(gone(f.page.get(), "DialogMirroringFilter"));
}

// The logger receives the records but does not acknowledge them. The dialogs must not wait for an
// answer, the working record keeps the new values, and each unanswered record leads to one error.
TEST(EthernetDialogs, WithoutTheLoggersAnswerTheDialogsCloseAndKeepTheNewValues)
{
    EthPage f(71, true, [](SimKnobs& k) { k.no_record_ack = true; });
    f.fl.expectSilence();
    selectHsfz(f);
    // The spy is in place before the first Ok so that neither error can be missed.
    QSignalSpy errors(f.fl.facade.get(), &Logger_Data_Handler_Class::signal_show_error_if_connected);

    f.ui().pushButtMirroringFilters->click();
    auto* mirroring = openDialog<DialogMirroringFilter>(f.page.get());
    ASSERT_NE(mirroring, nullptr);
    mirroring->get_ui()->checkBox->click();
    mirroring->get_ui()->pushButton_set_ok->click();
    EXPECT_TRUE(gone(f.page.get(), "DialogMirroringFilter"));
    // One click on the first box clears bit 0: 0x0F becomes 0x0E. This is checked before any
    // waiting, so the local record is updated without the acknowledgement.
    EXPECT_EQ(f.record().get_hsfz_cfg().get_mirroring_ingress_mask(), 0x0E);

    f.ui().pushButtTunnelingFilters->click();
    auto* filters = openDialog<DialogTunnelingFilter>(f.page.get());
    ASSERT_NE(filters, nullptr);
    // Goes to the model directly, as the add dialog plays no part here. The arguments start with
    // channel, first ID and last ID.
    filters->get_model()->add_filter(1, 0x10, 0x20, false);
    filters->get_ui()->pushButton_set_ok->click();
    EXPECT_TRUE(gone(f.page.get(), "DialogTunnelingFilter"));
    EXPECT_EQ(f.record().get_hsfz_cfg().get_tunneling_filters(), (QList<TunnelingFilterElement>{{1, 0x10, 0x20, 0}}));

    // The errors come only after the facade's time limit, so the test has to let events run until
    // both are there.
    ASSERT_TRUE(vkdtest::wait_until([&] { return errors.count() == 2; }));
    EXPECT_EQ(errors.at(0).at(1).toString(),
              QStringLiteral("The logger did not acknowledge the Ethernet configuration in time."));
    // Both records did reach the logger; what failed was the answer alone.
    EXPECT_EQ(f.sentRecords().size(), 2u);
}

// The entry takes three digits an octet, so 192168001002 reads as 192.168.1.2. Ok emits and stores
// an address only if it differs from the opening one, and with octets left empty the dialog stays
// open. In 25610010011 the refused 6 makes the first octet 251, then 001 and 001 follow, and the
// last 1 stands alone.
TEST(EthernetDialogs, FallbackAddressEntry)
{
    struct Case {
        const char* name;
        QString typed;   // from the first position, over a cleared entry; null: untouched
        QString emitted; // null: nothing emitted
        bool closes;
    };
    const QString opening = QStringLiteral("169.254.10.20");
    const Case cases[] = {
        {"untouched", QString(), QString(), true},
        {"same address typed again", QStringLiteral("169254010020"), QString(), true},
        {"new address", QStringLiteral("192168001002"), QStringLiteral("192.168.1.2"), true},
        {"leading zeros dropped", QStringLiteral("010000000001"), QStringLiteral("10.0.0.1"), true},
        // 256 is refused as typed: the 6 never lands, the next digits fill on.
        {"octet above 255", QStringLiteral("25610010011"), QStringLiteral("251.1.1.1"), true},
        {"empty octets", QStringLiteral("10"), QString(), false},
    };
    int n = 72;
    for (const Case& c : cases) {
        EthPage f(n++);
        f.record().get_hsfz_cfg().set_fallback_ip_address(opening);
        Sends sends(f);
        f.ui().pushButtTunnelingFallbackIp->click();
        auto* d = openDialog<DialogIpCfg>(f.page.get());
        ASSERT_NE(d, nullptr) << c.name;
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Change IP"));
        EXPECT_EQ(d->get_ui()->groupBox_filters->title(),
                  QStringLiteral("CCP Fallback Local Link IP Address. Used only if the Discovery process fails. Due "
                                 "to ie unconnected activation line"));
        QSignalSpy emitted(d, &DialogIpCfg::ipChanged);
        QLineEdit* edit = d->get_ui()->lineEditIP;
        EXPECT_EQ(edit->text(), opening) << c.name;
        // Null and empty strings differ here: a null one skips typing altogether and leaves the
        // opening address in place.
        if (!c.typed.isNull()) {
            edit->setFocus();
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_Delete);
            // After the deletion the cursor is put at the start explicitly, so that the first
            // digit lands in the first octet.
            edit->setCursorPosition(0);
            QTest::keyClicks(edit, c.typed);
        }
        d->get_ui()->pushButtonSaveIP->click();
        // A dialog that has closed is deleted only when gone() runs below, so the edit can still
        // be read for the message.
        ASSERT_EQ(emitted.count(), c.emitted.isNull() ? 0 : 1) << c.name << " " << edit->text().toStdString();
        if (!c.emitted.isNull()) {
            EXPECT_EQ(emitted.front().front().toString(), c.emitted) << c.name;
            EXPECT_EQ(f.record().get_hsfz_cfg().get_fallback_ip_address(), c.emitted) << c.name;
            EXPECT_EQ(f.ui().pushButtTunnelingFallbackIp->text(), c.emitted) << c.name;
        }
        // One emitted address means one update of the record, and no emission means none.
        EXPECT_EQ(sends.count(), emitted.count()) << c.name;
        EXPECT_EQ(gone(f.page.get(), "DialogIpCfg"), c.closes) << c.name;
    }
}

TEST(EthernetDialogs, FallbackAddressCancelEmitsNothing)
{
    // The first round leaves by the button, the second by Escape. Both come after a key press, so
    // an edit under way must not be emitted either.
    for (int way = 0; way < 2; ++way) {
        EthPage f(80 + way);
        f.ui().pushButtTunnelingFallbackIp->click();
        auto* d = openDialog<DialogIpCfg>(f.page.get());
        ASSERT_NE(d, nullptr);
        QSignalSpy emitted(d, &DialogIpCfg::ipChanged);
        QTest::keyClicks(d->get_ui()->lineEditIP, QStringLiteral("1"));
        if (way == 0)
            d->get_ui()->pushButtonCancellP->click();
        else
            QTest::keyClick(d, Qt::Key_Escape);
        EXPECT_EQ(emitted.count(), 0);
        EXPECT_TRUE(gone(f.page.get(), "DialogIpCfg"));
    }
}

// One filter is stored, channel 0 from 0x150 to 0x300, and each status follows from it. 150 to 2ff
// lies inside it; 50 to 160 overlaps it and begins lower, so it extends it; the same range on
// channel 1 is new. IDs are hexadecimal, with or without 0x in either case. 1000000 is one above
// the CAN limit ffffff, and 40 to 3F on LIN breaks two rules, so both messages appear. A covered
// range can still be added.
TEST(EthernetDialogs, AddFilterStatusAsTyped)
{
    struct Case {
        const char* name;
        int channel;
        QString from, to; // null: the channel's default stays
        const char* status;
        bool addEnabled;
    };
    const Case cases[] = {
        {"CAN default, overlapping", 0, QString(), QString(), " Filter will extend an existing filter. ", true},
        {"CAN past 24 bits", 0, "1", "1000000", " *(ID) cant be higher than 0xffffff", false},
        {"LIN from 0", 4, "0", "10", " *(ID) cant be lower than 0x1", false},
        {"reversed", 0, "200", "100", " to(ID) < fro(ID) ", false},
        {"LIN reversed and too high", 5, "40", "3F", " to(ID) < fro(ID)  *(ID) cant be higher than 0x3d", false},
        {"covered", 0, "150", "2ff", " This range is already filtered. ", true},
        {"extends", 0, "0x50", "X160", " Filter will extend an existing filter. ", true},
        {"new on another channel", 1, "0x150", "0x300", " New filter. ", true},
        {"bare prefix", 0, "x", "7ff", " Range is still invalid. ", false},
        {"empty", 0, "", "7ff", " Range is still invalid. ", false},
    };
    int n = 82;
    for (const Case& c : cases) {
        EthPage f(n++);
        selectHsfz(f);
        f.record().get_hsfz_cfg().set_tunneling_filters({{0, 0x150, 0x300, 0}});
        f.ui().pushButtTunnelingFilters->click();
        auto* list = openDialog<DialogTunnelingFilter>(f.page.get());
        ASSERT_NE(list, nullptr) << c.name;
        list->get_ui()->pushButton_filter_add->click();
        // The add dialog is searched for below the filter list that opened it, not below the page.
        auto* add = openDialog<DialogTunnelingFilterAddNew>(list);
        ASSERT_NE(add, nullptr) << c.name;
        Ui_DialogTunnelingFilterAddNewUI& ui = *add->get_ui();
        EXPECT_EQ(add->windowTitle(), QStringLiteral("New Tunneling Filter?"));
        ASSERT_EQ(ui.comboBoxChannel->count(), 7);
        // Choose the channel before typing: changing it puts that channel's default range into the
        // fields.
        ui.comboBoxChannel->setCurrentIndex(c.channel);
        if (!c.from.isNull())
            retype(ui.lineEdit_fromId, c.from);
        if (!c.to.isNull())
            retype(ui.lineEdit_toId, c.to);
        // Confirms that the validator let the typed text through unaltered, so the status below
        // belongs to the text of this case.
        EXPECT_EQ(ui.lineEdit_fromId->text(), c.from.isNull() ? QStringLiteral("1") : c.from) << c.name;
        EXPECT_EQ(ui.filterStatusNfoLabel->text(), QString::fromLatin1(c.status)) << c.name;
        EXPECT_EQ(ui.pushButton_filter_add->isEnabled(), c.addEnabled) << c.name;
        // The check changes nothing in the list.
        EXPECT_FALSE(list->get_model()->modified) << c.name;
    }
}

TEST(EthernetDialogs, AddFilterDefaultsAndValidators)
{
    EthPage f(92);
    selectHsfz(f);
    f.ui().pushButtTunnelingFilters->click();
    auto* list = openDialog<DialogTunnelingFilter>(f.page.get());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->windowTitle(), QStringLiteral("Tunneling Filter Configuration Eth-0"));
    list->get_ui()->pushButton_filter_add->click();
    auto* add = openDialog<DialogTunnelingFilterAddNew>(list);
    ASSERT_NE(add, nullptr);
    Ui_DialogTunnelingFilterAddNewUI& ui = *add->get_ui();
    EXPECT_EQ(ui.comboBoxChannel->currentText(), QStringLiteral("D_CAN"));
    EXPECT_EQ(ui.lineEdit_fromId->text(), QStringLiteral("1"));
    EXPECT_EQ(ui.lineEdit_toId->text(), QStringLiteral("7ff"));
    EXPECT_EQ(ui.filterStatusNfoLabel->text(), QStringLiteral(" New filter. "));
    EXPECT_TRUE(ui.pushButton_filter_add->isEnabled());
    const QStringList names = {"D_CAN", "MR_CAN", "A_CAN", "FAS_CAN", "FRONT_LIN", "REAR_LIN", "HANDLEBAR_LIN"};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(ui.comboBoxChannel->itemText(i), names[i]);
        // The item's data is the channel number kept in a filter. It equals the position, which
        // lets the tests use an index as a channel.
        EXPECT_EQ(ui.comboBoxChannel->itemData(i).toInt(), i);
    }

    // Index 4 is the first LIN channel, and the upper default drops from 7ff to the LIN limit 3d.
    ui.comboBoxChannel->setCurrentIndex(4);
    EXPECT_EQ(ui.lineEdit_fromId->text(), QStringLiteral("1"));
    EXPECT_EQ(ui.lineEdit_toId->text(), QStringLiteral("3d"));
    // LIN takes two digits at most; CAN eight.
    retype(ui.lineEdit_toId, QStringLiteral("3d1"));
    // The third digit is refused while typing, so the field keeps 3d.
    EXPECT_EQ(ui.lineEdit_toId->text(), QStringLiteral("3d"));
    ui.comboBoxChannel->setCurrentIndex(2);
    retype(ui.lineEdit_toId, QStringLiteral("0xfffffff1g"));
    // The prefix does not count towards the eight digits, and g is no hexadecimal digit. The
    // validator limits the length alone: 0xfffffff1 fits the field, and it is the status that
    // rejects its value.
    EXPECT_EQ(ui.lineEdit_toId->text(), QStringLiteral("0xfffffff1"));
    EXPECT_EQ(ui.filterStatusNfoLabel->text(), QStringLiteral(" *(ID) cant be higher than 0xffffff"));
}

// What counts is whether the list changed, not whether a button was used. Adding 160 to 200 inside
// the stored 150 to 300 changes nothing, so nothing is sent. Adding 100 to 200 overlaps it, and
// both become one filter, 100 to 300, in the old one's place. A range that touches no other goes
// to the end.
TEST(EthernetDialogs, FilterListOkSendsOnlyWhenModified)
{
    using F = TunnelingFilterElement;
    const QList<F> stored = {{0, 0x150, 0x300, 0}, {4, 0x1, 0x10, 0}};
    struct Case {
        const char* name;
        std::function<void(DialogTunnelingFilter&)> edit;
        bool ok;       // Ok, else Cancel
        // Because an empty list means that nothing is sent, a case that removes every filter could
        // not be expressed this way.
        QList<F> sent; // empty: nothing sent
    };
    // Builds an edit step that runs later, once the list is open. Channel and text pointers are
    // captured by copy; the pointers stay valid because the texts are string literals.
    const auto add = [](int channel, const char* from, const char* to) {
        return [=](DialogTunnelingFilter& list) {
            list.get_ui()->pushButton_filter_add->click();
            auto* d = openDialog<DialogTunnelingFilterAddNew>(&list);
            // This ASSERT leaves just the lambda; the test itself goes on with the case.
            ASSERT_NE(d, nullptr);
            d->get_ui()->comboBoxChannel->setCurrentIndex(channel);
            retype(d->get_ui()->lineEdit_fromId, QString::fromLatin1(from));
            retype(d->get_ui()->lineEdit_toId, QString::fromLatin1(to));
            d->get_ui()->pushButton_filter_add->click();
            EXPECT_TRUE(gone(&list, "DialogTunnelingFilterAddNew"));
        };
    };
    const auto selectRow = [](DialogTunnelingFilter& list, int row) {
        list.get_ui()->tableView_filters->selectRow(row);
    };
    const Case cases[] = {
        {"nothing done", [](DialogTunnelingFilter&) {}, true, {}},
        {"covered range added", add(0, "160", "200"), true, {}},
        {"remove without selection",
         [](DialogTunnelingFilter& l) { l.get_ui()->pushButton_filter_delete->click(); },
         true,
         {}},
        {"new range", add(2, "7df", "7e7"), true, {stored[0], stored[1], {2, 0x7DF, 0x7E7, 0}}},
        {"widened", add(0, "100", "200"), true, {{0, 0x100, 0x300, 0}, stored[1]}},
        {"removed",
         [&](DialogTunnelingFilter& l) {
             // The row must be selected first: as the case above shows, the remove button does
             // nothing without a selection.
             selectRow(l, 0);
             l.get_ui()->pushButton_filter_delete->click();
         },
         true,
         {stored[1]}},
        {"cancel after changes", add(2, "7df", "7e7"), false, {}},
    };
    int n = 93;
    for (const Case& c : cases) {
        EthPage f(n++, true);
        selectHsfz(f);
        f.record().get_hsfz_cfg().set_tunneling_filters(stored);
        f.ui().pushButtTunnelingFilters->click();
        auto* list = openDialog<DialogTunnelingFilter>(f.page.get());
        ASSERT_NE(list, nullptr) << c.name;
        // Both stored filters must be listed before the edit, otherwise row 0 would not be the
        // expected one.
        EXPECT_EQ(list->get_model()->rowCount(), 2) << c.name;
        c.edit(*list);
        (c.ok ? list->get_ui()->pushButton_set_ok : list->get_ui()->pushButton_cancel)->click();
        const auto sent = f.sentRecords();
        // A single record is expected however the list was changed, since the list goes out as a
        // whole on Ok.
        ASSERT_EQ(sent.size(), c.sent.isEmpty() ? 0u : 1u) << c.name;
        if (!c.sent.isEmpty()) {
            EXPECT_EQ(sent.front()->get_hsfz_cfg().get_tunneling_filters(), c.sent) << c.name;
        }
        if (!c.ok) {
            // The range was added to the dialog's model, yet the record must still hold the stored
            // filters after Cancel.
            EXPECT_EQ(f.record().get_hsfz_cfg().get_tunneling_filters(), stored) << c.name;
        }
        EXPECT_TRUE(gone(f.page.get(), "DialogTunnelingFilter")) << c.name;
    }
}

// Selection 2 shows the HSFZ values and 1 the XCP ones; with 0 or 3 no single module is active and
// the rows hold dashes. For XCP, transport 3 gives TCP and 2 gives UDP, while 1 and 0 have no
// address to show. The version follows the protocol name, so an empty one leaves "XCP_TCP - " with
// its trailing blank.
TEST(EthernetDialogs, ConfigurationViewShowsTheActiveModule)
{
    struct Case {
        const char* name;
        quint8 selection;
        quint8 transport;
        QStringList rows; // IP address, port, protocol
    };
    const Case cases[] = {
        {"HSFZ",
         2,
         2,
         {"169.254.174.64", "DAQ: 56789 TCP: 6801 Discovery: 7811",
          "OEM Tunneling (UDP Discovery / TCP CMD / UDP DAQ) 2021.12"}},
        {"XCP on TCP", 1, 3, {"192.168.20.112", "8888", "XCP_TCP - "}},
        {"XCP on UDP", 1, 2, {"192.168.20.112", "8888", "XCP_UDP - 1.3"}},
        {"XCP on CAN", 1, 1, {"-", "-", "-"}},
        {"XCP without transport", 1, 0, {"-", "-", "-"}},
        {"both", 3, 2, {"-", "-", "-"}},
        {"none", 0, 2, {"-", "-", "-"}},
    };
    int n = 100;
    for (const Case& c : cases) {
        EthPage f(n++);
        StreamingClass_Cfg_Ethernet& r = f.record();
        r.set_module_selection(c.selection);
        // cfg is a reference into the working record, so the assignments below change the record
        // itself.
        StreamingClass_A2L_CFG& cfg = r.get_a2l_module().get_a2l_cfg();
        cfg.transport = c.transport;
        cfg.ip_address = QStringLiteral("192.168.20.112");
        cfg.port = 8888;
        cfg.protocol_version = c.transport == 2 ? QStringLiteral("1.3") : QString();
        // The slot is called directly, so the view opens whatever state the page's button is in.
        f.page->on_pushButton_eth_configuration_clicked();
        auto* d = openDialog<DialogETH_Cfg>(f.page.get());
        ASSERT_NE(d, nullptr) << c.name;
        EXPECT_TRUE(d->isVisible()) << c.name;
        EXPECT_FALSE(d->isModal()) << c.name;
        EXPECT_EQ(d->windowTitle(), QStringLiteral("ETH-0 Configuration")) << c.name;
        const Ui_DialogETH_Cfg& ui = *d->get_ui();
        EXPECT_EQ(QStringList({ui.labelIpAddr->text(), ui.labelPort->text(), ui.labelVersion->text()}), c.rows)
            << c.name;
        // A snapshot: what changes later is shown by the next view only.
        r.get_hsfz_cfg().set_ip_address(QStringLiteral("10.0.0.1"));
        // Both modules get the new address, so the check below holds a real change against the
        // view whichever module is shown.
        cfg.ip_address = QStringLiteral("10.0.0.1");
        EXPECT_EQ(ui.labelIpAddr->text(), c.rows[0]) << c.name;
        ui.buttonOk->click();
        EXPECT_TRUE(gone(f.page.get(), "DialogETH_Cfg")) << c.name;
    }
}

TEST(EthernetDialogs, EventSelectorOkDoesNothingCancelCloses)
{
    EthPage f(110);
    // The dialog lives on the stack although it has a parent. Declared after f, it is destroyed
    // first and leaves the page's children before the page goes. It must not delete itself on
    // closing.
    DialogXcpEvSelector d(f.page.get());
    d.show();
    const Ui_DialogXcpEvSelectorUI& ui = *d.get_ui();
    EXPECT_EQ(d.windowTitle(), QStringLiteral("XCP Event Selection ETH-0"));
    EXPECT_EQ(ui.tableView_filters->model(), nullptr);
    const QStringList counters = {"maxDAQ: 0", "Selected: 0", "Remaining: 0"};
    ui.pushButton_set_ok->click();
    // Neither Ok nor clearing has an effect: the dialog stays open and the three counters remain
    // at 0.
    ui.pushButton_clear_all->click();
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(QStringList({ui.labelMaxDaq->text(), ui.labelSelected->text(), ui.labelRem->text()}), counters);
    ui.pushButton_cancel->click();
    // Visibility is checked here instead of deletion, because the object exists until the end of
    // the test.
    EXPECT_FALSE(d.isVisible());
}

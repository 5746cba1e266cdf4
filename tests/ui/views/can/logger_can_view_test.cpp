// The twelve CAN pages on the real facade: refresh per channel, editing per application state, the enable
// switches offline and against the simulated logger, titles, "Init skip checks" and the by-name slots.
#include "can_page_fixture.h"
#include "logger_data_handler_class.h"
#include "model_can_rx_list_items.h"
#include "streaming_frame.h"
#include "terminalstruct.h"
#include "wait_until.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <gtest/gtest.h>

#include <limits>

// Pins the state of a page before any update or click. Other tests here build on these defaults,
// for example on "Disabled" and "CCP Mode" as the texts of a page that was not refreshed.
TEST(CanPage, StartsAsTheFormLeavesIt)
{
    CanPages f(1);
    EXPECT_EQ(f.text(0, "label_can_view_title"), QStringLiteral("CAN-0"));
    EXPECT_EQ(f.text(11, "label_can_view_title"), QStringLiteral("CAN-11"));
    EXPECT_EQ(f.text(0, "label_can_enable_status"), QStringLiteral("Disabled"));
    EXPECT_EQ(f.text(0, "label_ccp_xcp_mode"), QStringLiteral("CCP Mode"));
    EXPECT_EQ(f.child<QTabWidget>(0, "tabWidget")->currentIndex(), 0);
    EXPECT_FALSE(f.child<QGroupBox>(0, "groupBox_receive")->isChecked());
    EXPECT_FALSE(f.child<QLineEdit>(0, "lineEdit_fd_data")->isEnabled());
    EXPECT_EQ(f.child<QSpinBox>(0, "spinBox_dlc")->value(), 8);
    EXPECT_EQ(f.child<QSpinBox>(0, "spinBox_dlc")->maximum(), 64);
    // Each H demands one hexadecimal digit, so three of them fit a standard 11-bit identifier,
    // whose largest value is 7FF.
    EXPECT_EQ(f.child<QLineEdit>(0, "lineEdit_id")->inputMask(), QStringLiteral("HHH"));
    EXPECT_TRUE(f.child<QPushButton>(0, "buttChanExpOpt")->text().isEmpty());
    EXPECT_FALSE(f.child<QPushButton>(0, "buttChanExpOpt")->icon().isNull());
    auto* monitor = f.child<QTableView>(0, "tableView_can_monitor");
    EXPECT_EQ(monitor->selectionMode(), QAbstractItemView::SingleSelection);
    // The live test writes its comment by the fixed column number 5; moving this column means
    // changing that test too.
    EXPECT_EQ(monitor->model()->headerData(5, Qt::Horizontal).toString(), QStringLiteral("Comment"));
    auto* a2l = f.child<QTableView>(0, "tableView_can_a2l");
    EXPECT_EQ(a2l->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_TRUE(a2l->isColumnHidden(0));
    EXPECT_TRUE(a2l->horizontalHeader()->stretchLastSection());
}

// All twelve records get the same new content, but the update names channel 5 alone. A page that
// listened to another channel's update would show its new texts too early and fail here.
TEST(CanPage, OnlyTheChannelsOwnPageFollowsItsUpdate)
{
    CanPages f(2);
    for (int ch = 0; ch < 12; ++ch) {
        f.record(ch).can_enabled = 1;
        f.record(ch).a2l_module.set_enabled(1);
        f.record(ch).a2l_module.get_a2l_cfg().daq_mode = StreamingClass_A2L_CFG::kDaqModeXcp;
        f.record(ch).set_ch_group_custom_name(QStringLiteral("Body"));
    }
    // Until this signal the pages still show their defaults, although the records behind them have
    // changed.
    emit f.fl.facade->signal_update_cfg_can(5);
    for (int ch = 0; ch < 12; ++ch) {
        const bool own = ch == 5;
        EXPECT_EQ(f.text(ch, "label_can_enable_status"), own ? QStringLiteral("Enabled") : QStringLiteral("Disabled"));
        EXPECT_EQ(f.text(ch, "label_ccp_enable_disable_status"),
                  own ? QStringLiteral("Enabled") : QStringLiteral("Disabled"));
        EXPECT_EQ(f.text(ch, "label_ccp_xcp_mode"), own ? QStringLiteral("XCP Mode") : QStringLiteral("CCP Mode"));
        EXPECT_EQ(f.text(ch, "label_can_view_title"),
                  own ? QStringLiteral("CAN-5-Body") : QStringLiteral("CAN-%1").arg(ch));
    }
    // A whole configuration refreshes every page; enabled but offline keeps receive and transmit inactive.
    emit f.fl.facade->signal_full_update();
    EXPECT_EQ(f.text(0, "label_can_view_title"), QStringLiteral("CAN-0-Body"));
    EXPECT_EQ(f.text(0, "label_can_enable_status"), QStringLiteral("Enabled"));
    EXPECT_FALSE(f.child<QGroupBox>(0, "groupBox_receive")->isEnabled());
    EXPECT_FALSE(f.child<QGroupBox>(0, "groupBox_transmit")->isEnabled());
}

// Walks one page through a chain of application states. The order of the steps is part of the
// test, because two of the states have no rule of their own and carry the previous result on.
TEST(CanPage, EditingFollowsTheApplicationStateAndTheTabBarStaysUsable)
{
    CanPages f(3);
    struct Step {
        AppSta_t state;
        bool editable;
    };
    // Init and update keep what the state before them left.
    const Step steps[] = {{APP_STA_CONN_LOG_ON, false}, {APP_STA_CONN_INIT, false},        {APP_STA_CONN_LOG_OFF, true},
                          {APP_STA_CONN_UPDATE, true},  {APP_STA_CONN_TRANSPARENT, false}, {APP_STA_CONN_UPDATE, false},
                          {APP_STA_DISCONN, true}};
    Logger_CAN_View& page = f.page(4);
    auto* tabs = f.child<QTabWidget>(4, "tabWidget");
    for (const Step& s : steps) {
        // The steps are const, so the page is given a modifiable copy.
        AppSta_t state = s.state;
        page.appStateChanged(state);
        EXPECT_EQ(f.child<QWidget>(4, "frame_cfg")->isEnabled(), s.editable) << int(s.state);
        // The pages inside the tab widget are disabled one by one. Disabling the whole QTabWidget
        // would take its tab bar along, and the user could no longer look at the other tabs.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(tabs->widget(i)->isEnabled(), s.editable) << int(s.state) << " tab " << i;
        EXPECT_TRUE(tabs->tabBar()->isEnabled());
        tabs->setCurrentIndex(2);
        EXPECT_EQ(tabs->currentIndex(), 2);
        // Going back to tab 0 makes the switch to tab 2 a real change in the next round.
        tabs->setCurrentIndex(0);
    }
}

// Without a logger there is no answer to wait for: a click changes the record and the label before
// click() returns, so the checks follow directly.
TEST(CanPage, OfflineTheSwitchesShowAtOnce)
{
    CanPages f(4);
    f.child<QPushButton>(7, "pushButton_can_enable")->click();
    EXPECT_EQ(f.text(7, "label_can_enable_status"), QStringLiteral("Enabled"));
    EXPECT_EQ(f.record(7).can_enabled, 1);
    // The neighbouring page shows that the switch acts on its own channel.
    EXPECT_EQ(f.text(6, "label_can_enable_status"), QStringLiteral("Disabled"));
    f.child<QPushButton>(7, "pushButton_ccp_enable")->click();
    EXPECT_EQ(f.text(7, "label_ccp_enable_disable_status"), QStringLiteral("Enabled"));
    f.child<QPushButton>(7, "pushButton_can_disable")->click();
    f.child<QPushButton>(7, "pushButton_ccp_disable")->click();
    EXPECT_EQ(f.text(7, "label_can_enable_status"), QStringLiteral("Disabled"));
    EXPECT_EQ(f.text(7, "label_ccp_enable_disable_status"), QStringLiteral("Disabled"));
}

// With a logger connected, the labels follow the record that comes back and not the click. The
// first half lets the simulated logger return the record, the second half stops it from doing so.
TEST(CanPage, ConnectedTheSwitchesShowOnlyWhatTheLoggerSendsBack)
{
    CanPages f(5, true);
    auto* enable = f.child<QPushButton>(3, "pushButton_can_enable");
    enable->click();
    // The record went out with the enable set; the page waits for the logger's copy.
    ASSERT_EQ(f.recordsOfType(23).size(), 1);
    StreamingClass_Cfg_CAN sent;
    recordframe::fromBytes(f.recordsOfType(23)[0], sent);
    EXPECT_EQ(sent.can_enabled, 1);
    // The sent record already says enabled while the label still says "Disabled"; the wait below
    // is for the copy coming back.
    EXPECT_EQ(f.text(3, "label_can_enable_status"), QStringLiteral("Disabled"));
    ASSERT_TRUE(vkdtest::wait_until([&] { return f.text(3, "label_can_enable_status") == QStringLiteral("Enabled"); }));
    EXPECT_TRUE(f.child<QGroupBox>(3, "groupBox_receive")->isEnabled());
    EXPECT_TRUE(f.child<QGroupBox>(3, "groupBox_transmit")->isEnabled());

    // A logger that acknowledges without sending the record back leaves the page as it was.
    f.fl.sim->setKnobs([](SimKnobs& k) { k.echo_records = false; });
    f.child<QPushButton>(3, "pushButton_can_disable")->click();
    f.child<QPushButton>(3, "pushButton_ccp_enable")->click();
    // The count includes the record of the first click: one from before plus two from these clicks
    // makes three.
    ASSERT_EQ(f.recordsOfType(23).size(), 3);
    // Gives a refresh that might be pending the chance to run, so that the unchanged labels below
    // mean something.
    QCoreApplication::processEvents();
    EXPECT_EQ(f.text(3, "label_can_enable_status"), QStringLiteral("Enabled"));
    EXPECT_EQ(f.text(3, "label_ccp_enable_disable_status"), QStringLiteral("Disabled"));
    // The page's own record keeps its old value too, unlike offline, where a click changes it
    // directly.
    EXPECT_EQ(f.record(3).can_enabled, 1);
}

// Two clicks must send two records, one with the bit set and one with it clear, in that order.
TEST(CanPage, InitSkipChecksSendsBitZeroSetThenClear)
{
    CanPages f(6, true);
    auto* skip = f.child<QCheckBox>(9, "checkBox_SkipChecks");
    skip->click();
    skip->click();
    const QList<QByteArray> records = f.recordsOfType(29);
    ASSERT_EQ(records.size(), 2);
    const quint32 expected[] = {1, 0};
    for (int i = 0; i < 2; ++i) {
        StreamingClass_Cfg_CAN sent;
        recordframe::fromBytes(records[i], sent);
        // The mask leaves bit 0 alone in the comparison, so other option flags in the record
        // cannot disturb it.
        EXPECT_EQ(sent.a2l_module.get_option_flags() & 1u, expected[i]) << i;
    }
    // The refresh ticks the box from the record.
    f.record(9).a2l_module.set_option_flags(0x101);
    emit f.fl.facade->signal_update_cfg_can(9);
    EXPECT_TRUE(skip->isChecked());
}

// Slots bound by name fail at run time and not at compile time: after renaming a widget or slot,
// the button simply does nothing. The test removes each connection to prove that it was there,
// which leaves this page unusable for anything else.
TEST(CanPage, EveryWidgetWithASlotReachesIt)
{
    CanPages f(7);
    Logger_CAN_View& page = f.page(0);
    const char* clicked[] = {"buttChanExpOpt",           "pushButton_can_configuration",
                             "pushButton_can_enable",    "pushButton_can_disable",
                             "pushButton_save_rx_list",  "pushButton_send_msg",
                             "pushButton_load_dbc_file", "pushButton_remove_selected",
                             "pushButton_load_a2l_file", "pushButton_remove_selected_a2l_measurement",
                             "pushButton_ccp_enable",    "pushButton_ccp_disable",
                             "pushButton_show_daq_list", "checkBox_29_bit",
                             "checkBox_fd_format",       "checkBox_SkipChecks"};
    for (const char* name : clicked) {
        QObject* w = f.child<QObject>(0, name);
        // The leading 1 is the code that Qt's SLOT() macro puts before a signature. It is added by
        // hand because the macro cannot take a name put together at run time.
        const QByteArray slot = QByteArray("1on_") + name + "_clicked()";
        // Disconnecting succeeds only where connectSlotsByName made the connection.
        EXPECT_TRUE(QObject::disconnect(w, SIGNAL(clicked()), &page, slot.constData())
                    || QObject::disconnect(w, SIGNAL(clicked(bool)), &page, slot.constData()))
            << name;
    }
    EXPECT_TRUE(QObject::disconnect(f.child<QObject>(0, "lineEdit_id"), SIGNAL(textChanged(QString)), &page,
                                    SLOT(on_lineEdit_id_textChanged(QString))));
    EXPECT_TRUE(QObject::disconnect(f.child<QObject>(0, "spinBox_dlc"), SIGNAL(valueChanged(int)), &page,
                                    SLOT(on_spinBox_dlc_valueChanged(int))));
    // "Clear" is wired to the list itself.
    EXPECT_TRUE(QObject::disconnect(f.child<QPushButton>(0, "pushButton_clear_received"), &QPushButton::clicked,
                                    page.rx_list(), &Model_CAN_Rx_List_Items::clear_list));
}

// Factor and offset are edited in a spin box with ten decimals; a number typed but not confirmed still counts.
TEST(CanPage, FactorAndOffsetEditorKeepsTenDecimals)
{
    DoubleSpinBoxDelegate delegate;
    QStandardItemModel model(1, 1);
    // Fifteen decimals, more than the editor keeps, so that the rounding to ten becomes visible.
    model.setData(model.index(0, 0), 0.123456789012345);
    QWidget parent;
    // The editor is also a child of parent. As it is declared later it is destroyed first and
    // leaves the parent's child list, so it is not deleted twice.
    std::unique_ptr<QWidget> editor(delegate.createEditor(&parent, QStyleOptionViewItem(), model.index(0, 0)));
    auto* box = qobject_cast<QDoubleSpinBox*>(editor.get());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->decimals(), 10);
    EXPECT_EQ(box->maximum(), std::numeric_limits<double>::max());
    // The lower limit is the negated maximum, because numeric_limits<double>::min() is the
    // smallest positive normal number and would shut out negative factors and offsets.
    EXPECT_EQ(box->minimum(), -std::numeric_limits<double>::max());
    delegate.setEditorData(box, model.index(0, 0));
    EXPECT_DOUBLE_EQ(box->value(), 0.1234567890);
    // Writes into the spin box's inner line edit, as typing does, without Enter or loss of focus.
    // setModelData has to pick up this text.
    box->findChild<QLineEdit*>()->setText(QStringLiteral("2.5000000001"));
    delegate.setModelData(box, &model, model.index(0, 0));
    EXPECT_DOUBLE_EQ(model.data(model.index(0, 0)).toDouble(), 2.5000000001);
    QStyleOptionViewItem option;
    option.rect = QRect(3, 4, 50, 20);
    delegate.updateEditorGeometry(box, option, model.index(0, 0));
    EXPECT_EQ(box->geometry(), option.rect);
    // The page's DBC table uses it for exactly those two columns.
    CanPages f(8);
    auto* dbc = f.child<QTableView>(0, "tableView_can_dbc");
    for (int c = 0; c < dbc->model()->columnCount(); ++c) {
        const QString header = dbc->model()->headerData(c, Qt::Horizontal).toString();
        const bool spin = header == QStringLiteral("Multiplicator") || header == QStringLiteral("Offset");
        // Checked in both directions: the two columns must have the delegate and the others must
        // not. A column without its own delegate returns null, which the cast passes on as null.
        EXPECT_EQ(qobject_cast<DoubleSpinBoxDelegate*>(dbc->itemDelegateForColumn(c)) != nullptr, spin)
            << header.toStdString();
    }
}

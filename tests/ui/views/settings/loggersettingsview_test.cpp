// The logger settings page on the real facade against the simulated logger: its widgets, its commands as the
// logger receives them, and its messages.
#include "data_handler_class.h"
#include "settings_test_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace settingstest;

namespace {

// Object names for lookups with child(). With no logger connected all four labels must be hidden,
// so the tests loop over the whole list.
const char* const kClockLabels[] = {"label_rtc_valid", "label_rtc_invalid", "label_rtc_stopped", "label_rtc_com_error"};
// The order matters: entry i belongs to debug_levels[i] in the simulator and to argument i of
// sys_set_debug_lvl, so Ev 0, Dbg 5, Eth0 3 is sent as (0,5,3).
const char* const kLevelBoxes[] = {"comboBoxEv", "comboBoxDbg", "comboBoxEth0"};

// Builds the text the page shows for a reply it could not interpret. The reply is quoted unchanged
// and closed with a full stop, so "OK" gives "Unknown CMD-Response.", a line break and " Response:
// OK.".
QByteArray unknown(const char* reply)
{
    return QByteArray("Unknown CMD-Response.\r\n Response: ") + reply + '.';
}

} // namespace

// Checks the page as it stands before any logger is connected: the items of the level boxes, what
// is hidden or disabled, and how the version label is composed.
TEST(SettingsPage, FormAndStateZero)
{
    // The third argument false leaves the logger unconnected; fixtures built without it start out
    // connected.
    PageFixture f(1, {}, false);
    EXPECT_EQ(f.page->objectName(), QStringLiteral("LoggerSettingsView"));
    for (const char* name : kLevelBoxes) {
        QComboBox* box = f.child<QComboBox>(name);
        // Must be an ASSERT, because the box is dereferenced right below.
        ASSERT_NE(box, nullptr) << name;
        QStringList items;
        for (int i = 0; i < box->count(); ++i)
            items << box->itemText(i);
        EXPECT_EQ(items, (QStringList{"Silent", "Error", "Warn", "Info", "Debug", "Debug !Test!"})) << name;
        EXPECT_FALSE(box->isEnabled()) << name;
    }
    // Registration handed the page "Disconnected": labels hidden, the logger's groups disabled.
    for (const char* name : kClockLabels)
        EXPECT_FALSE(f.child<QLabel>(name)->isVisibleTo(f.page.get())) << name;
    for (const char* name : {"groupBox_rtc", "groupBox_ethernet_ip", "groupBox_wifi_ssid", "groupBox_test"})
        EXPECT_FALSE(f.child<QGroupBox>(name)->isEnabled()) << name;
    EXPECT_FALSE(f.child<QPushButton>("pushButton_reset_vbat_error")->isEnabled());
    // isVisibleTo() tells whether the widget would show if the page did, so the check does not
    // depend on the page itself being on screen.
    EXPECT_FALSE(f.child<QGroupBox>("groupBox_optimize")->isVisibleTo(f.page.get()));
    EXPECT_TRUE(f.child<QGroupBox>("groupBox")->isEnabled());

    f.page->set_logger_sw_version(1, 61);
    EXPECT_EQ(f.child<QLabel>("label_software_version")->text(), QStringLiteral("1.61"));
    // The minor number is printed without padding: 8 gives "1.8", not "1.08".
    f.page->set_logger_sw_version(1, 8);
    EXPECT_EQ(f.child<QLabel>("label_software_version")->text(), QStringLiteral("1.8"));
}

// Without a logger every command gets the channel's own error at once and nothing is sent; the debug-level
// buttons are the only ones still enabled.
TEST(SettingsPage, NotConnected)
{
    PageFixture f(2, {}, false);
    f.click("pushButtDbgLvlRead");
    f.click("pushButtDbgLvlWrite");
    f.click("pushButton_rtc_read"); // disabled: nothing happens
    EXPECT_EQ(f.takeMessages(), (QStringList{"Logger not connected", "Logger not connected"}));
    // Calling the slots directly gets past the disabled buttons, so this checks what each command
    // does by itself when there is no connection.
    f.page->on_pushButton_reset_vbat_error_clicked();
    f.page->read_lan_ip();
    f.page->on_pushButton_rtc_read_clicked();
    // takeMessages() also empties the record, so the two messages taken above do not turn up again
    // here.
    EXPECT_EQ(f.takeMessages(), (QStringList{"Logger not connected", "Logger not connected", "Logger not connected"}));
    EXPECT_TRUE(f.commands().isEmpty());
}

// States 2 and 3 read clock, address, SSIDs and levels, in this order; state 0 hides and disables again.
TEST(SettingsPage, LoggingStatesGatherTheLoggersSettings)
{
    const AppSta_t states[] = {APP_STA_CONN_LOG_OFF, APP_STA_CONN_LOG_ON};
    int n = 3;
    for (AppSta_t state : states) {
        SCOPED_TRACE(int(state));
        PageFixture f(n++);
        // The simulator must hold these values before setState(), because the state change is what
        // triggers the reads.
        f.system()->change([](SimSystemSettings& s) {
            s.lan_ip = QStringLiteral("192.168.2.1");
            s.ssid_current = QStringLiteral("Current_1");
            s.ssid_default = QStringLiteral("Default_1");
            s.debug_levels[0] = 1;
            s.debug_levels[1] = 4;
            s.debug_levels[2] = 0;
        });
        EXPECT_TRUE(f.commands().isEmpty()); // "Connected - Init" only refreshes
        EXPECT_TRUE(f.child<QGroupBox>("groupBox_rtc")->isEnabled());
        f.setState(state);
        // The list is compared as a whole, so an additional, missing or reordered command fails
        // the test.
        EXPECT_EQ(f.commands(),
                  (QList<QByteArray>{"get_rtc_status()\r\n", "get_datetime()\r\n", "sys_get_lan_ipv4()\r\n",
                                     "sys_get_wifi_ssid()\r\n", "sys_get_debug_lvl_nfo()\r\n"}));
        EXPECT_TRUE(f.prompts.seen.isEmpty());
        EXPECT_EQ(f.child<QLineEdit>("lineEdit_lan_ip")->text(), QStringLiteral("192.168.2.1"));
        // The test sets only the address; the netmask arrives as the second value of the same
        // reply.
        EXPECT_EQ(f.child<QLineEdit>("lineEdit_lan_netmask")->text(), QStringLiteral("255.255.255.0"));
        EXPECT_FALSE(f.child<QLineEdit>("lineEdit_lan_netmask")->isEnabled());
        EXPECT_EQ(f.child<QLineEdit>("lineEdit_current_wifi_ssid")->text(), QStringLiteral("Current_1"));
        EXPECT_EQ(f.child<QLineEdit>("lineEdit_default_wifi_ssid")->text(), QStringLiteral("Default_1"));
        // The levels given to the simulator above, in the order of kLevelBoxes.
        const int levels[] = {1, 4, 0};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(f.child<QComboBox>(kLevelBoxes[i])->currentIndex(), levels[i]);
            EXPECT_TRUE(f.child<QComboBox>(kLevelBoxes[i])->isEnabled());
        }
        EXPECT_TRUE(f.child<QLabel>("label_rtc_valid")->isVisibleTo(f.page.get()));
        EXPECT_TRUE(f.child<QLabel>("label_rtc_valid")->isEnabled());
        EXPECT_FALSE(f.child<QLabel>("label_rtc_invalid")->isVisibleTo(f.page.get()));

        // Goes from the connected state back to disconnected, so the checks below prove that
        // widgets which were enabled and filled get disabled again, not merely that they started
        // that way.
        f.fl.facade->disconnectLogger();
        EXPECT_EQ(f.fl.controller.getState(), APP_STA_DISCONN);
        for (const char* name : kClockLabels)
            EXPECT_FALSE(f.child<QLabel>(name)->isVisibleTo(f.page.get())) << name;
        for (const char* name : {"groupBox_rtc", "groupBox_ethernet_ip", "groupBox_wifi_ssid", "groupBox_test"})
            EXPECT_FALSE(f.child<QGroupBox>(name)->isEnabled()) << name;
        for (const char* name : kLevelBoxes)
            EXPECT_FALSE(f.child<QComboBox>(name)->isEnabled()) << name;
        // What was read stays shown.
        EXPECT_EQ(f.child<QLineEdit>("lineEdit_lan_ip")->text(), QStringLiteral("192.168.2.1"));
    }
}

// Checks that a write sends address and netmask together in one command, and that a bad value in
// either field stops it before anything is sent.
TEST(SettingsPage, LanAddressWrite)
{
    PageFixture f(5);
    QLineEdit* ip = f.child<QLineEdit>("lineEdit_lan_ip");
    QLineEdit* mask = f.child<QLineEdit>("lineEdit_lan_netmask");
    // The blanks here and the tab behind the netmask must be trimmed before the check and before
    // the command is built; the expected command contains neither.
    ip->setText(QStringLiteral(" 192.168.1.10 "));
    mask->setText(QStringLiteral("255.255.255.0\t"));
    f.click("pushButton_write_new_lan_ip");
    EXPECT_EQ(f.commands(), QList<QByteArray>{"sys_set_lan_ipv4(192.168.1.10,255.255.255.0)\r\n"});
    EXPECT_TRUE(f.prompts.seen.isEmpty());
    EXPECT_EQ(f.system()->settings().lan_ip, QStringLiteral("192.168.1.10"));

    // Forms the address parser would also take are refused, and nothing is sent.
    const char* refused[][2] = {{"192.168.1", "255.255.255.0"},  {"010.1.1.1", "255.255.255.0"}, {"", "255.255.255.0"},
                                {"0x0a.1.1.1", "255.255.255.0"}, {"10.1.1.1", "255.255.255"},    {"10.1.1.1", ""}};
    // Each row spoils just one field: the first four have a bad address with a good netmask, the
    // last two a good address with a netmask that is too short or empty.
    for (const auto& r : refused) {
        SCOPED_TRACE(r[0]);
        // Drops the commands of the previous step, above all the valid write, so that the check
        // for an empty list covers this row alone.
        f.clearCommands();
        ip->setText(QString::fromLatin1(r[0]));
        mask->setText(QString::fromLatin1(r[1]));
        f.click("pushButton_write_new_lan_ip");
        EXPECT_EQ(f.takeMessages(), QStringList{"Invalid IPv4 Address entered."});
        EXPECT_TRUE(f.commands().isEmpty());
    }
    EXPECT_EQ(f.prompts.seen.size(), 0);
}

// The address and SSID reads: the boxes are cleared first and filled only from the right key with two arguments.
TEST(SettingsPage, AddressAndSsidReplies)
{
    // command is the bare name: it is the key of the reply override, and with "()" and the line
    // end added it is the command expected on the wire. first and second are the texts of the two
    // boxes after the read. An empty message means that no prompt may appear.
    struct Case {
        const char* command;
        const char* reply;
        const char* first;
        const char* second;
        QByteArray message;
    };
    // The rows fix the parsing rules: blanks around a value are trimmed, the key must match
    // including its case, and one or three values are refused just like a wrong key. An error code
    // is shown as its text, while a bare "OK" counts as unknown because it carries no values.
    const Case cases[] = {
        {"sys_get_lan_ipv4", "sys_lan_ipv4= 192.168.2.1 ,255.255.255.0", "192.168.2.1", "255.255.255.0", {}},
        {"sys_get_lan_ipv4", "sys_lan_ipv4=192.168.2.1", "", "", unknown("sys_lan_ipv4=192.168.2.1")},
        {"sys_get_lan_ipv4", "sys_lan_ipv4=1,2,3", "", "", unknown("sys_lan_ipv4=1,2,3")},
        {"sys_get_lan_ipv4", "lan_ipv4=192.168.2.1,255.255.255.0", "", "",
         unknown("lan_ipv4=192.168.2.1,255.255.255.0")},
        {"sys_get_lan_ipv4", "SYS_LAN_IPV4=1,2", "", "", unknown("SYS_LAN_IPV4=1,2")},
        {"sys_get_lan_ipv4", "ERROR=-1107", "", "", "Failed to check interface addresses."},
        {"sys_get_lan_ipv4", "OK", "", "", unknown("OK")},
        {"sys_get_wifi_ssid", "sys_wifi_ssid=Current_2,Default_2", "Current_2", "Default_2", {}},
        {"sys_get_wifi_ssid", "sys_wifi_ssid=Current_2", "", "", unknown("sys_wifi_ssid=Current_2")},
        {"sys_get_wifi_ssid", "sys_ssid=a,b", "", "", unknown("sys_ssid=a,b")},
        {"sys_get_wifi_ssid", "ERROR=-1000", "", "", "Subsystem not connected"},
    };
    // One page serves all rows, so the loop has to reset the boxes, the override and the recorded
    // commands each time.
    PageFixture f(6);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        const bool lan = QByteArray(c.command) == "sys_get_lan_ipv4";
        QLineEdit* first = f.child<QLineEdit>(lan ? "lineEdit_lan_ip" : "lineEdit_current_wifi_ssid");
        QLineEdit* second = f.child<QLineEdit>(lan ? "lineEdit_lan_netmask" : "lineEdit_default_wifi_ssid");
        // With "old" in both boxes beforehand, an empty box after a failed read proves that the
        // page cleared it.
        first->setText(QStringLiteral("old"));
        second->setText(QStringLiteral("old"));
        // Clearing first removes the previous row's override, so only the command under test gets
        // a prepared reply.
        f.setKnobs([&](SimKnobs& k) {
            k.reply_overrides.clear();
            k.reply_overrides.insert(QString::fromLatin1(c.command), c.reply);
        });
        f.clearCommands();
        f.click(lan ? "pushButton_read_new_lan_ip" : "pushButton_read_wifi_ssids");
        EXPECT_EQ(f.commands(), QList<QByteArray>{QByteArray(c.command) + "()\r\n"});
        EXPECT_EQ(first->text(), QString::fromLatin1(c.first));
        EXPECT_EQ(second->text(), QString::fromLatin1(c.second));
        // No message must become an empty list; a list holding one empty string would not compare
        // equal to it.
        EXPECT_EQ(f.takeMessages(), c.message.isEmpty() ? QStringList() : QStringList{QString::fromLatin1(c.message)});
    }
}

// Covers the way of an SSID from typing to the logger: the input filter, the trimming, the
// question, and the command that is sent only after a Yes.
TEST(SettingsPage, SsidWrite)
{
    PageFixture f(7);
    // Only letters, digits and "_" can be typed into the SSID, at most 30 of them.
    QLineEdit* ssid = f.child<QLineEdit>("lineEdit_current_wifi_ssid");
    // The keys arrive one by one and each refused character is dropped by itself: the blank, the
    // hyphen and the exclamation mark go, and the rest closes up to "MyWifi2_x".
    QTest::keyClicks(ssid, QStringLiteral("My Wifi-2_x!"));
    EXPECT_EQ(ssid->text(), QStringLiteral("MyWifi2_x"));
    ssid->clear();
    QTest::keyClicks(ssid, QString(40, QLatin1Char('a')));
    EXPECT_EQ(ssid->text().size(), 30);

    // Text set by the program can hold blanks that typing would not let in. Trimmed, nothing is
    // left here, so the page reports the error without asking its question.
    ssid->setText(QStringLiteral("   "));
    f.click("pushButton_write_wifi_ssid");
    EXPECT_EQ(f.takeMessages(), QStringList{"Invalid SSID entered."});

    ssid->setText(QStringLiteral(" New_SSID "));
    f.click("pushButton_write_wifi_ssid"); // the question is answered No
    // Must be an ASSERT, because the first entry is read next. It also has to come before
    // takeMessages(), which empties the list.
    ASSERT_EQ(f.prompts.seen.size(), 1);
    EXPECT_EQ(f.prompts.seen[0].kind, PromptRequest::Question);
    EXPECT_EQ(f.prompts.seen[0].title, QStringLiteral("Information"));
    EXPECT_EQ(f.takeMessages(), QStringList{"Write SSID and reboot datalogger?"});
    EXPECT_TRUE(f.commands().isEmpty());

    // Queues the reply to the next question; with nothing queued, the question above was answered
    // No.
    f.prompts.answers << QMessageBox::Yes;
    f.click("pushButton_write_wifi_ssid");
    EXPECT_EQ(f.takeMessages(), QStringList{"Write SSID and reboot datalogger?"});
    EXPECT_EQ(f.commands(), QList<QByteArray>{"sys_set_wifi_ssid(New_SSID)\r\n"});
    EXPECT_EQ(f.system()->settings().ssid_current, QStringLiteral("New_SSID"));
}

// Checks that the three levels of a reply are judged one by one, and that a write sends the
// current indexes of the boxes.
TEST(SettingsPage, DebugLevelRows)
{
    struct Case {
        const char* reply;
        int index[3]; // expected current indexes after the read, from 2, 2, 2
        bool enabled[3];
        QByteArray message;
    };
    // The key is not compared here; "x" will do. In "other_key=1,7,2" the 7 is out of range, so
    // the second box is disabled and keeps its 2, while the others take 1 and 2 without a message.
    // A value that is no number also brings up the message, and with fewer than three values all
    // boxes are disabled. A 6 is accepted, but the box has only the indexes 0 to 5, so it ends up
    // with no current item, index -1.
    const Case cases[] = {
        {"sys_debug_lvl_nfo=1,2,3", {1, 2, 3}, {true, true, true}, {}},
        {"other_key=1,7,2", {1, 2, 2}, {true, false, true}, {}},
        {"x=1,2,x", {1, 2, 2}, {true, true, false}, unknown("x=1,2,x")},
        {"x=-1,5,4", {2, 5, 4}, {false, true, true}, {}},
        {"x=1,2", {2, 2, 2}, {false, false, false}, unknown("x=1,2")},
        {"ERROR=-1103",
         {2, 2, 2},
         {false, false, false},
         "The logger refused the command as invalid (ERROR_CODE_INAVLID_CMD)."},
        {"x=6,6,6", {-1, -1, -1}, {true, true, true}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        // A fresh page for each row, because a read changes which boxes are enabled and that would
        // carry over into the next row.
        PageFixture f(8);
        for (const char* name : kLevelBoxes)
            f.child<QComboBox>(name)->setCurrentIndex(2);
        f.setKnobs([&](SimKnobs& k) { k.reply_overrides.insert(QStringLiteral("sys_get_debug_lvl_nfo"), c.reply); });
        f.click("pushButtDbgLvlRead");
        EXPECT_EQ(f.commands(), QList<QByteArray>{"sys_get_debug_lvl_nfo()\r\n"});
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(f.child<QComboBox>(kLevelBoxes[i])->currentIndex(), c.index[i]) << i;
            EXPECT_EQ(f.child<QComboBox>(kLevelBoxes[i])->isEnabled(), c.enabled[i]) << i;
        }
        EXPECT_EQ(f.takeMessages(), c.message.isEmpty() ? QStringList() : QStringList{QString::fromLatin1(c.message)});
    }

    // After 6, 6, 6 the boxes have no current item, and a write sends -1 for each; this logger refuses it.
    PageFixture f(9);
    f.setKnobs([](SimKnobs& k) { k.reply_overrides.insert(QStringLiteral("sys_get_debug_lvl_nfo"), "x=6,6,6"); });
    f.click("pushButtDbgLvlRead");
    f.clearCommands();
    f.click("pushButtDbgLvlWrite");
    EXPECT_EQ(f.commands(), QList<QByteArray>{"sys_set_debug_lvl(-1,-1,-1)\r\n"});
    EXPECT_EQ(f.takeMessages(), QStringList{"The logger refused the command as invalid (ERROR_CODE_INAVLID_CMD)."});

    // Levels chosen by the user reach the logger.
    f.clearCommands();
    f.child<QComboBox>("comboBoxEv")->setCurrentIndex(0);
    f.child<QComboBox>("comboBoxDbg")->setCurrentIndex(5);
    f.child<QComboBox>("comboBoxEth0")->setCurrentIndex(3);
    f.click("pushButtDbgLvlWrite");
    EXPECT_EQ(f.commands(), QList<QByteArray>{"sys_set_debug_lvl(0,5,3)\r\n"});
    EXPECT_TRUE(f.takeMessages().isEmpty());
    // One copy of the settings, so the three levels compared below belong to the same moment.
    const SimSystemSettings s = f.system()->settings();
    EXPECT_EQ((QList<int>{s.debug_levels[0], s.debug_levels[1], s.debug_levels[2]}), (QList<int>{0, 5, 3}));
}

// Voltages, inputs and outputs follow the logger's status records; the reset clears its supply-error bit.
TEST(SettingsPage, StatusPanelAndSupplyReset)
{
    PageFixture f(10);
    // The voltages are in hundredths of a volt: 1234 is shown as "12.34V", and 5 as "0.05V" with
    // the zeros filled in. Four status bits are set, and four of the six boxes below are expected
    // to be checked.
    f.system()->change([](SimSystemSettings& s) {
        s.battery_centivolt = 1234;
        s.ignition_centivolt = 5;
        s.status_bits = 0x1 | 0x8 | 0x80 | SimSystemSettings::SupplyOutputError;
    });
    f.fl.facade->data_handler->live_data_enabled = 1;
    QLabel* battery = f.child<QLabel>("label_bat_voltage");
    // The panel changes when a status record comes in, not on a command, so the test has to wait.
    // The checks that follow rely on this record having been shown.
    ASSERT_TRUE(vkdtest::wait_until([&] { return battery->text() == QLatin1String("12.34V"); }, 20000));
    EXPECT_EQ(f.child<QLabel>("label_ign_voltage")->text(), QStringLiteral("0.05V"));
    const std::pair<const char*, bool> boxes[] = {{"checkBox_status_in_1", true},   {"checkBox_status_in_2", false},
                                                  {"checkBox_status_out_1", false}, {"checkBox_status_out_2", true},
                                                  {"checkBox_dig_out_error", true}, {"checkBox_vbat_out_error", true}};
    for (const auto& b : boxes) {
        EXPECT_EQ(f.child<QCheckBox>(b.first)->isChecked(), b.second) << b.first;
        // The boxes only display the state; the user must not be able to toggle them.
        EXPECT_FALSE(f.child<QCheckBox>(b.first)->isEnabled()) << b.first;
    }

    f.click("pushButton_reset_vbat_error");
    EXPECT_EQ(f.commands(), QList<QByteArray>{"set_vbat_out(1)\r\n"});
    EXPECT_TRUE(f.takeMessages().isEmpty());
    QCheckBox* error = f.child<QCheckBox>("checkBox_vbat_out_error");
    // The click does not have to clear the box at once; the test waits for it to follow the
    // logger's status.
    ASSERT_TRUE(vkdtest::wait_until([&] { return !error->isChecked(); }, 20000));
    // The other error must survive, which shows that the reset touches the supply bit alone.
    EXPECT_TRUE(f.child<QCheckBox>("checkBox_dig_out_error")->isChecked());
}

// Every command the logger leaves unanswered names itself.
TEST(SettingsPage, NoReplyTexts)
{
    // command is the one the simulator leaves unanswered, act operates the page so that it gets
    // sent, and message is the full text expected.
    struct Case {
        const char* command;
        std::function<void(PageFixture&)> act;
        const char* message;
    };
    // The message column cannot be derived from the command: the address read reports itself as
    // read_sys_lan_ipv4, and both reads behind the clock button, get_rtc_status and get_datetime,
    // report get_datetime.
    const Case cases[] = {
        {"set_vbat_out", [](PageFixture& f) { f.click("pushButton_reset_vbat_error"); },
         "No CMD-Response. (set_vbat_out"},
        {"sys_set_lan_ipv4",
         [](PageFixture& f) {
             f.child<QLineEdit>("lineEdit_lan_ip")->setText(QStringLiteral("10.0.0.2"));
             f.child<QLineEdit>("lineEdit_lan_netmask")->setText(QStringLiteral("255.0.0.0"));
             f.click("pushButton_write_new_lan_ip");
         },
         "No CMD-Response. (sys_set_lan_ipv4)"},
        {"sys_get_lan_ipv4", [](PageFixture& f) { f.click("pushButton_read_new_lan_ip"); },
         "No CMD-Response. (read_sys_lan_ipv4)"},
        {"sys_set_wifi_ssid",
         [](PageFixture& f) {
             f.child<QLineEdit>("lineEdit_current_wifi_ssid")->setText(QStringLiteral("abc"));
             // Without a Yes the command would not be sent, and there would be no missing reply to
             // report.
             f.prompts.answers << QMessageBox::Yes;
             f.click("pushButton_write_wifi_ssid");
             // Removed so that the common check below finds the no-reply message alone, as in the
             // other rows.
             f.prompts.seen.removeFirst(); // the question
         },
         "No CMD-Response. (sys_set_wifi_ssid)"},
        {"sys_get_wifi_ssid", [](PageFixture& f) { f.click("pushButton_read_wifi_ssids"); },
         "No CMD-Response. (sys_get_wifi_ssid)"},
        {"sys_set_debug_lvl", [](PageFixture& f) { f.click("pushButtDbgLvlWrite"); },
         "No CMD-Response. (sys_set_debug_lvl)"},
        {"sys_get_debug_lvl_nfo", [](PageFixture& f) { f.click("pushButtDbgLvlRead"); },
         "No CMD-Response. (sys_get_debug_lvl_nfo)"},
        {"get_rtc_status", [](PageFixture& f) { f.click("pushButton_rtc_read"); }, "No CMD-Response. (get_datetime)"},
        {"get_datetime", [](PageFixture& f) { f.click("pushButton_rtc_read"); }, "No CMD-Response. (get_datetime)"},
        {"set_datetime", [](PageFixture& f) { f.click("pushButton_rtc_write"); }, "No CMD-Response. (set_datetime)"},
    };
    PageFixture f(11);
    f.page->setTimeouts(silentTimeouts());
    f.fl.expectSilence();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // Only the command of this row stays silent; the override of the row before must go, or
        // two commands would be unanswered.
        f.setKnobs([&](SimKnobs& k) {
            k.reply_overrides.clear();
            k.reply_overrides.insert(QString::fromLatin1(c.command), QByteArray()); // no answer
        });
        f.clearCommands();
        c.act(f);
        EXPECT_EQ(f.takeMessages(), QStringList{QString::fromLatin1(c.message)});
        // Searches the commands instead of comparing the whole list, because the clock buttons may
        // send more than one. The "(" in the prefix keeps a longer name with the same beginning
        // from matching.
        bool sent = false;
        for (const QByteArray& cmd : f.commands())
            sent = sent || cmd.startsWith(QByteArray(c.command) + '(');
        EXPECT_TRUE(sent);
    }
}

// A setting command answered neither "OK" nor with an error.
TEST(SettingsPage, SettingCommandWithAnotherReply)
{
    PageFixture f(12);
    // The first reply is neither "OK" nor an error and is quoted in the message. The second is an
    // error code without a text of its own, so the message gives the number.
    f.setKnobs([](SimKnobs& k) {
        k.reply_overrides.insert(QStringLiteral("set_vbat_out"), "vbat_out=1");
        k.reply_overrides.insert(QStringLiteral("sys_set_debug_lvl"), "ERROR=-4711");
    });
    f.click("pushButton_reset_vbat_error");
    f.click("pushButtDbgLvlWrite");
    // Has to run before takeMessages(), which would leave nothing in the list to look at.
    for (const PromptRequest& r : f.prompts.seen) {
        EXPECT_EQ(r.kind, PromptRequest::Warning);
        EXPECT_EQ(r.title, QStringLiteral("Warning"));
        EXPECT_EQ(r.buttons, QMessageBox::Ok);
    }
    // The messages come in the order of the two clicks, so the failed first command does not keep
    // the second from being sent and reported.
    EXPECT_EQ(f.takeMessages(),
              (QStringList{"CMD-Response error.\r\n Response: vbat_out=1.", "The logger reported error -4711."}));
}

// The LTE page on the real facade, offline and against the simulated logger: the settings text it writes and
// reads back, its refusals, the restart lock and the live status rows.
#include "data_handler_class.h"
#include "fakes.h"
#include "live_data_containers.h"
#include "logger_lte_view.h"
#include "loopback.h"
#include "sim_logger_harness.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// Gives each test here its own number, 1 to 10, so no two of these simulated loggers share an
// address. New tests need an unused number below 100.
QHostAddress address(int n)
{
    // The EtherCAT tests share this block from 100 on.
    return vkdtest::loopback(vkdtest::LoopbackBlock::ViewsEthercatLte, n);
}

// Puts a real page on a real facade with a simulated logger behind it. Tests act through the
// widgets, found by object name, and judge by two records: the commands that reached the logger
// and the prompts that were shown.
class LtePage {
public:
    // The simulated logger is set up even with connect false; only the facade's connection to it
    // is left out. Such a page suits tests that call the page's text functions directly or check
    // its offline state.
    explicit LtePage(int n, bool connect = true, const std::function<void(SimKnobs&)>& tune = {}) : fl(address(n), tune)
    {
        page = std::make_unique<Logger_LTE_view>(nullptr, fl.facade.get(), &fl.controller,
                                                 QStringLiteral("Logger_LTE_View"));
        // Has to come before the connect, because the page reacts to the application states the
        // connect brings; the restart lock, for one, is armed that way.
        page->registerAtController();
        if (connect) {
            // EXPECT and not ASSERT, because a fatal gtest assertion returns from its function,
            // which does not compile in a constructor. After a failed connect the test therefore
            // runs on.
            EXPECT_TRUE(fl.connect());
        }
        // Drops whatever the connect itself sent, so that commands() starts empty and tests can
        // compare the whole list.
        fl.sim->logger()->clear_received();
    }
    ~LtePage()
    {
        // Disconnects while the page still exists, so that it sees the disconnect as it would in
        // use.
        if (fl.facade->is_connected())
            fl.facade->disconnectLogger();
        // The page was given plain pointers to the facade and the controller, both inside fl, so
        // it must go before them.
        page.reset();
    }
    template <typename T>
    T* child(const char* name) const
    {
        // findChild searches the whole widget tree and needs both the name and the type to fit; a
        // base class such as QWidget fits too. A miss is reported by name and returns null, which
        // the callers here use at once, so names must match the form.
        T* w = page->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QString text(const char* label) const { return child<QLabel>(label)->text(); }
    // Goes through QPushButton::click(), which does nothing on a disabled button. Tests can thus
    // tell from a sent command or a shown message that the button was enabled. Answers to prompts
    // must be set before the click.
    void click(const char* button) const { child<QPushButton>(button)->click(); }
    // The LTE commands the logger received, in order.
    QList<QByteArray> commands() const
    {
        QList<QByteArray> out;
        // Type 1 is the text frame. The search is case-sensitive and matches the lower-case lte in
        // the command names; the upper-case LTE_enabled in a settings text would not match by
        // itself.
        for (const SimLogger::Received& r : fl.sim->received())
            if (r.type == 1 && r.payload.contains("lte"))
                out.append(r.payload);
        return out;
    }
    // Returns the prompt texts shown since the last call and forgets them, so each step of a test
    // can compare its own messages as a complete list. The prepared answers are left alone.
    QStringList takeMessages()
    {
        QStringList texts;
        for (const PromptRequest& r : prompts.seen)
            texts << r.text;
        prompts.seen.clear();
        return texts;
    }

    // Declared before the page, so that it is also destroyed after it, whatever the destructor
    // does.
    vkdtest::FacadeWithLogger fl;
    FakePrompter prompts;
    std::unique_ptr<Logger_LTE_view> page;
};

// Compared as a whole, line ends included. The page asks it only once the entered values have
// passed its check, so a refused value shows the refusal alone.
const QString kAntennaQuestion = QStringLiteral(
    "Please make sure LTE-antenna is connected.\r\nAntenna VSWR <= 1.5:1.\r\nWithout or wrong antenna the device may "
    "be damaged.\r\nWrite configuration?");

// Sets the four text fields only; the authentication, roaming and LTE buttons keep their state
// from earlier steps.
void fill(LtePage& f, const QString& apn, const QString& user, const QString& pwd, const QString& pin)
{
    f.child<QLineEdit>("lineEdit_apn")->setText(apn);
    f.child<QLineEdit>("lineEdit_user")->setText(user);
    f.child<QLineEdit>("lineEdit_pwn")->setText(pwd);
    f.child<QLineEdit>("lineEdit_sim_pin")->setText(pin);
}

} // namespace

TEST(LtePage, StartsDisabledWithSecretsHidden)
{
    LtePage f(1, false);
    EXPECT_EQ(f.page->objectName(), QStringLiteral("Logger_LTE_view"));
    for (const char* name : {"groupBox_status", "groupBox_configuration"})
        EXPECT_FALSE(f.child<QGroupBox>(name)->isEnabled()) << name;
    EXPECT_FALSE(f.child<QWidget>("frame_cfg")->isEnabled());
    EXPECT_EQ(f.child<QLineEdit>("lineEdit_pwn")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(f.child<QLineEdit>("lineEdit_sim_pin")->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(f.child<QRadioButton>("radioButton_auth_pap")->isChecked());
    EXPECT_TRUE(f.child<QRadioButton>("radioButton_lte_disabled")->isChecked());
    // The caption before any record has come; the first record with an LTE band changes it to
    // RSRP.
    EXPECT_EQ(f.text("label_13_rssi_rsrp"), QStringLiteral("RSSI:"));
    // Selecting the page offline only shows it.
    f.page->show();
    EXPECT_TRUE(f.commands().isEmpty());
    EXPECT_TRUE(f.takeMessages().isEmpty());
}

TEST(LtePage, WritesTheSettingsTextAndReadsItBackWhole)
{
    LtePage f(2);
    EXPECT_TRUE(f.child<QGroupBox>("groupBox_configuration")->isEnabled());
    // The blanks around the APN are there to be trimmed: the text sent holds "internet". The
    // authentication stays at its initial PAP, which gives the 1 after AT+WPPP=.
    fill(f, QStringLiteral(" internet "), QStringLiteral("u"), QStringLiteral("p"), QString());
    f.child<QRadioButton>("radioButton_lte_enabled")->setChecked(true);
    f.prompts.answers = {QMessageBox::Yes};
    f.click("pushButton_save_configuration");
    ASSERT_EQ(f.prompts.seen.size(), 1);
    EXPECT_EQ(f.prompts.seen[0].title, QStringLiteral("Information"));
    EXPECT_EQ(f.prompts.seen[0].text, kAntennaQuestion);
    const QByteArray text = "[Modem]\r\n"
                            "Init1 = AT+CGDCONT=1,\"IP\",\"internet\"\r\n"
                            "Init2 = AT+WPPP=1,1,\"u\",\"p\"\r\n"
                            "Init3 = Init3 = AT+KGSMAD=0\r\n"
                            "Init4 = Init4 = AT+WMANTSEL=1\r\n"
                            "Pin=\r\n"
                            "RoamingAllowed=0\r\n"
                            "LTE_enabled=1\r\n";
    // The length sent with the command counts every byte of the text, each line end as two: 9 + 38
    // + 29 + 29 + 31 + 6 + 18 + 15 = 175. The closing bracket and line end of the command are not
    // part of it.
    ASSERT_EQ(text.size(), 175);
    EXPECT_EQ(f.commands(), (QList<QByteArray>{"sys_write_lte_config(175," + text + ")\r\n"}));

    // Another state in the widgets; reading back restores every one of them.
    fill(f, QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z"), QStringLiteral("1234"));
    f.child<QRadioButton>("radioButton_auth_chap")->setChecked(true);
    f.child<QCheckBox>("checkBox_roaming_allowed")->setChecked(true);
    f.fl.sim->logger()->clear_received();
    // Showing the page while connected sends the read command and fills the widgets before show()
    // returns, so the checks need no waiting.
    f.page->show();
    EXPECT_EQ(f.commands(), (QList<QByteArray>{"sys_read_lte_config()\r\n"}));
    EXPECT_EQ(f.child<QLineEdit>("lineEdit_apn")->text(), QStringLiteral("internet"));
    EXPECT_EQ(f.child<QLineEdit>("lineEdit_user")->text(), QStringLiteral("u"));
    EXPECT_EQ(f.child<QLineEdit>("lineEdit_pwn")->text(), QStringLiteral("p"));
    EXPECT_EQ(f.child<QLineEdit>("lineEdit_sim_pin")->text(), QString());
    EXPECT_TRUE(f.child<QRadioButton>("radioButton_auth_pap")->isChecked());
    EXPECT_FALSE(f.child<QCheckBox>("checkBox_roaming_allowed")->isChecked());
    EXPECT_TRUE(f.child<QRadioButton>("radioButton_lte_enabled")->isChecked());
    EXPECT_TRUE(f.takeMessages().size() == 1); // only the antenna question
}

// A value that could end its AT command early is refused before anything is asked or sent; a No to the antenna
// question sends nothing either.
TEST(LtePage, RefusesUnsafeValuesAndHonoursNo)
{
    LtePage f(3);
    const QString bad[] = {QStringLiteral("inter\"net"), QStringLiteral("a\rb"), QStringLiteral("a\nAT+X"),
                           QStringLiteral("a\tb")};
    // The exact one-entry list proves two things for each value: the refusal names the field, and
    // the antenna question was not asked.
    for (const QString& v : bad) {
        fill(f, v, QString(), QString(), QString());
        f.click("pushButton_save_configuration");
        EXPECT_EQ(f.takeMessages(),
                  QStringList{QStringLiteral("APN must not contain double quotes or control characters.")});
    }
    // The quote now sits in the password while APN and user are acceptable, so the message must
    // name the other field.
    fill(f, QStringLiteral("internet"), QStringLiteral("u"), QStringLiteral("p\"w"), QString());
    f.click("pushButton_save_configuration");
    EXPECT_EQ(f.takeMessages(),
              QStringList{QStringLiteral("Password must not contain double quotes or control characters.")});
    fill(f, QStringLiteral("internet"), QString(), QString(), QString());
    f.prompts.answers = {QMessageBox::No};
    f.click("pushButton_save_configuration");
    EXPECT_EQ(f.takeMessages(), QStringList{kAntennaQuestion});
    // Nothing was cleared since the start, so this covers every attempt of the test, the refused
    // ones and the one answered No.
    EXPECT_TRUE(f.commands().isEmpty());
}

TEST(LtePage, FailuresShowTheFacadesText)
{
    LtePage f(4, true, [](SimKnobs& k) { k.reply_overrides.insert(QStringLiteral("sys_write_lte_config"), "NOPE"); });
    f.prompts.answers = {QMessageBox::Yes};
    f.click("pushButton_save_configuration");
    // Entry 0 is the antenna question, entry 1 the failure. value() yields an empty string if the
    // second message is absent, so the test fails there without an out-of-range access.
    EXPECT_EQ(f.takeMessages().value(1), QStringLiteral("Unknown CMD-Response."));

    f.fl.sim->setKnobs([](SimKnobs& k) { k.no_text_reply = true; });
    f.fl.expectSilence();
    // Filled so that the empty APN below can only come from the failed read: the page resets its
    // fields and the authentication to None even when no reply arrives.
    fill(f, QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"));
    f.click("pushButton_read_configuration");
    EXPECT_EQ(f.takeMessages(), QStringList{QStringLiteral(
                                    "Error reading lte-configuration.\r\nNo CMD-Response. (sys_read_lte_config)")});
    EXPECT_EQ(f.child<QLineEdit>("lineEdit_apn")->text(), QString());
    EXPECT_TRUE(f.child<QRadioButton>("radioButton_auth_none")->isChecked());

    f.click("pushButton_restart_lte");
    EXPECT_EQ(f.takeMessages(), QStringList{QStringLiteral("Failed to restart lte.")});
    // The button is locked only after a restart that succeeded; after a failure the user can try
    // again at once.
    EXPECT_TRUE(f.child<QPushButton>("pushButton_restart_lte")->isEnabled());
}

TEST(LtePage, ParsesWhatTheLoggerHoldsLineByLine)
{
    struct Case {
        const char* text;
        const char *apn, *user, *pwd, *pin;
        const char* auth; // the checked authentication button
        bool roaming, lte;
    };
    // The AT+WPPP fields are taken from the right, one more with each comma: none gives nothing,
    // one the password, two also the user, three also the type. So 2,1,"a,b","c" gives password c,
    // user b and type 2, CHAP. Quotes and outer blanks are dropped, any nonzero flag number means
    // on, and a last line without a line end still counts.
    const Case cases[] = {
        // Lines missing: authentication None, roaming off, LTE off.
        {"[Modem]\r\nInit1 = AT+CGDCONT=1,\"IP\",\" web \"\r\n", "web", "", "", "", "radioButton_auth_none", false,
         false},
        {"Init2 = AT+WPPP=2,1,\"a,b\",\"c\"\r\nPin=\"12\"\r\nRoamingAllowed= 1 \r\nLTE_enabled=7", "", "b", "c", "12",
         "radioButton_auth_chap", true, true},
        // No number as the type, and flags that are no numbers.
        {"Init2 = AT+WPPP=x,1,\"u\",\"p\"\r\nRoamingAllowed=yes\r\nLTE_enabled=", "", "u", "p", "",
         "radioButton_auth_none", false, false},
        // Too few commas: the password only, then the user too; the type keeps its reset value.
        {"AT+WPPP=\"p\"", "", "", "", "", "radioButton_auth_none", false, false},
        {"AT+WPPP=1,\"p\"", "", "", "p", "", "radioButton_auth_none", false, false},
        {"AT+WPPP=1,\"u\",\"p\"", "", "u", "p", "", "radioButton_auth_none", false, false},
        // A later line overwrites an earlier one.
        {"LTE_enabled=1\r\nLTE_enabled=0\r\nAT+CGDCONT=1,\"IP\",\"a\"\r\nAT+CGDCONT=1,\"IP\",\"b\"", "b", "", "", "",
         "radioButton_auth_none", false, false},
    };
    LtePage f(5, false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Stale values make a field show whether it was reset when its line is missing. The
        // buttons are tested likewise by the order of cases: the second leaves CHAP, roaming and
        // LTE on, and the third must clear them.
        fill(f, QStringLiteral("old"), QStringLiteral("old"), QStringLiteral("old"), QStringLiteral("old"));
        f.page->apply_settings_text(QString::fromLatin1(c.text));
        EXPECT_EQ(f.child<QLineEdit>("lineEdit_apn")->text(), QString::fromLatin1(c.apn));
        EXPECT_EQ(f.child<QLineEdit>("lineEdit_user")->text(), QString::fromLatin1(c.user));
        EXPECT_EQ(f.child<QLineEdit>("lineEdit_pwn")->text(), QString::fromLatin1(c.pwd));
        EXPECT_EQ(f.child<QLineEdit>("lineEdit_sim_pin")->text(), QString::fromLatin1(c.pin));
        EXPECT_TRUE(f.child<QRadioButton>(c.auth)->isChecked());
        EXPECT_EQ(f.child<QCheckBox>("checkBox_roaming_allowed")->isChecked(), c.roaming);
        EXPECT_EQ(f.child<QRadioButton>("radioButton_lte_enabled")->isChecked(), c.lte);
    }
}

TEST(LtePage, ComposesEveryAuthenticationType)
{
    LtePage f(6, false);
    // The type numbers are those the reading side expects: 0 for None, 1 for PAP, 2 for CHAP.
    const struct {
        const char* button;
        const char* line;
    } cases[] = {{"radioButton_auth_none", "Init2 = AT+WPPP=0,1,\"\",\"\"\r\n"},
                 {"radioButton_auth_pap", "Init2 = AT+WPPP=1,1,\"\",\"\"\r\n"},
                 {"radioButton_auth_chap", "Init2 = AT+WPPP=2,1,\"\",\"\"\r\n"}};
    for (const auto& c : cases) {
        f.child<QRadioButton>(c.button)->setChecked(true);
        EXPECT_TRUE(f.page->compose_settings_text(nullptr).contains(QString::fromLatin1(c.line))) << c.button;
    }
    f.child<QCheckBox>("checkBox_roaming_allowed")->setChecked(true);
    // Outer blanks are cut and the inner one stays, giving "my user". The PIN is handled as text,
    // so 0000 keeps its leading zeros.
    fill(f, QString(), QStringLiteral(" my user "), QString(), QStringLiteral("0000"));
    const QString text = f.page->compose_settings_text(nullptr);
    EXPECT_TRUE(text.contains(QStringLiteral("AT+CGDCONT=1,\"IP\",\"\"\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral(",\"my user\",")));
    EXPECT_TRUE(text.contains(QStringLiteral("\r\nPin=0000\r\nRoamingAllowed=1\r\nLTE_enabled=0\r\n")));
}

// The lock is driven through the timer itself: the test checks how it is armed and fires it.
TEST(LtePage, RestartLocksTheButton)
{
    LtePage f(7);
    QTimer* lock = f.page->restart_lock_timer();
    EXPECT_TRUE(lock->isSingleShot());
    EXPECT_TRUE(lock->isActive()); // armed by the connect
    EXPECT_EQ(lock->interval(), 15000);
    // Stopped so that an active timer after the click proves the click started it. The click gets
    // through because the connect arms the timer without disabling the button.
    lock->stop();
    f.click("pushButton_restart_lte");
    EXPECT_EQ(f.commands(), (QList<QByteArray>{"sys_restart_lte()\r\n"}));
    QPushButton* button = f.child<QPushButton>("pushButton_restart_lte");
    EXPECT_FALSE(button->isEnabled());
    EXPECT_TRUE(lock->isActive());
    // A restart locks for 10 s, shorter than the 15 s that a connected state sets.
    EXPECT_EQ(lock->interval(), 10000);
    // A connected state change while locked re-arms the lock for 15 s.
    f.fl.controller.slotSetAppState(APP_STA_CONN_LOG_OFF);
    EXPECT_EQ(lock->interval(), 15000);
    EXPECT_FALSE(button->isEnabled());
    lock->start(0); // fire now, through the timer's own connection
    // Even a zero interval fires only from the event loop, so the button cannot be enabled again
    // before events are processed.
    ASSERT_TRUE(vkdtest::wait_until([&] { return button->isEnabled(); }));
    EXPECT_TRUE(button->isEnabled());
    EXPECT_TRUE(f.takeMessages().isEmpty());
}

namespace {

// The defaults describe a modem that is powered on and registered at home, so a test names only
// what it varies. The texts are copied with their zero byte and must stay shorter than the
// record's fields.
LTE_DataContainer record(uint32_t band, uint8_t code, uint8_t reg = 1, uint8_t flags = 0x02, uint8_t power = 1)
{
    LTE_DataContainer r;
    r.status_flags = flags;
    r.power_state = power;
    r.registration_status = reg;
    r.signal_quality = code;
    r.band = band;
    std::strcpy(r.ip_interface_text, "10.0.0.1");
    std::strcpy(r.status_text, "ready");
    return r;
}

} // namespace

TEST(LtePage, StatusRows)
{
    LtePage f(8);
    struct Case {
        uint32_t band;
        uint8_t code;
        const char *band_text, *caption, *value;
    };
    // The band picks the scale. For LTE bands the value is code - 140, so 1 gives -139 dBm and 96
    // gives -44; 0 and 97 lie beyond the ends and 255 is unknown. For GSM and DCS it is 2 * code -
    // 113, so 30 gives -53 dBm; 0 and 31 are the ends and 99 is unknown. Two band bits at once are
    // undefined. The order of rows matters, as band 0 keeps the caption of the row before.
    const Case cases[] = {
        {4096, 1, "LTE Band 3 (1800 MHz)", "RSRP:", "-139 dBm"},
        {8388608, 96, "LTE Band 8 (900MHz)", "RSRP:", "-44 dBm"},
        {16777216, 97, "LTE Band 20 (800MHz)", "RSRP:", ">= -44 dBm"},
        {8192, 0, "LTE Band 4 (1700 MHz)", "RSRP:", "< -140 dBm"},
        {65536, 255, "LTE Band 13 (700 MHz)", "RSRP:", "Not known or not detectable"},
        {0, 5, "Not available", "RSRP:", ""}, // the caption stays as it was
        {2, 1, "GSM 900 MHz", "RSSI:", "-111 dBm"},
        {4, 30, "DCS 1800 MHz", "RSSI:", "-53 dBm"},
        {2, 31, "GSM 900 MHz", "RSSI:", "-51 dBm or greater"},
        {2, 99, "GSM 900 MHz", "RSSI:", "Not known or not detectable"},
        {2, 100, "GSM 900 MHz", "RSSI:", "-51 dBm or greater"},
        {2, 0, "GSM 900 MHz", "RSSI:", "-113 dBm or less"},
        {8, 5, "undefined value", "RSSI:", ""},
        {4096 | 2, 5, "undefined value", "RSSI:", ""},
    };
    // Being connected is not enough: the status box is enabled by the first record.
    EXPECT_FALSE(f.child<QGroupBox>("groupBox_status")->isEnabled());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.band_text);
        LTE_DataContainer r = record(c.band, c.code);
        // The slot takes pointers to records that stay with the caller; this one lives until the
        // end of the loop pass, after the labels are read.
        f.page->slot_receive_lte_data_list({&r});
        EXPECT_EQ(f.text("label_band_info"), QString::fromLatin1(c.band_text));
        EXPECT_EQ(f.text("label_13_rssi_rsrp"), QString::fromLatin1(c.caption));
        EXPECT_EQ(f.text("label_rssi"), QString::fromLatin1(c.value));
    }
    EXPECT_TRUE(f.child<QGroupBox>("groupBox_status")->isEnabled());

    // Indexed by the registration status, so the order of the texts is the order of the codes 0 to
    // 6.
    const char* const reg[] = {
        "Not registered not searching", "Registered Home",    "Not Registered but searching",   "Registration denied",
        "Unknown registration status",  "Registered Roaming", "Unspecified registration status"};
    for (int code = 0; code <= 6; ++code) {
        LTE_DataContainer r = record(0, 0, uint8_t(code));
        f.page->slot_receive_lte_data_list({&r});
        EXPECT_EQ(f.text("label_network_info"), QString::fromLatin1(reg[code]));
    }
}

TEST(LtePage, ShowsTheLastRecordOfAListAndWholeTextFields)
{
    LtePage f(9);
    LTE_DataContainer a = record(2, 1, 0, 0x00, 0);
    LTE_DataContainer b = record(2, 1, 0, 0x00, 0);
    LTE_DataContainer c = record(4096, 1, 5, 0x02, 1);
    // Fills the whole field and leaves no zero byte at its end, so the page has to stop at the
    // field's size. The expected text is 50 characters long.
    std::memset(c.ip_interface_text, 'i', sizeof c.ip_interface_text);
    std::memset(c.status_text, 's', sizeof c.status_text);
    // The first two records say power off and not registered, the last says on and roaming, so the
    // labels tell which one was shown.
    f.page->slot_receive_lte_data_list({&a, &b, &c});
    EXPECT_EQ(f.text("label_power_status"), QStringLiteral("ON"));
    EXPECT_EQ(f.text("label_network_info"), QStringLiteral("Registered Roaming"));
    EXPECT_EQ(f.text("label_status_ip_interface"), QString(50, QLatin1Char('i')));
    EXPECT_EQ(f.text("label_status_info"), QString(50, QLatin1Char('s')));
    EXPECT_TRUE(f.child<QLabel>("label_status_ip_interface")->styleSheet().contains("rgb(0, 255, 0)"));
    f.page->slot_receive_lte_data_list({&a});
    EXPECT_EQ(f.text("label_power_status"), QStringLiteral("OFF"));
    EXPECT_EQ(f.text("label_status_ip_interface"), QStringLiteral("10.0.0.1"));
    EXPECT_TRUE(f.child<QLabel>("label_status_ip_interface")->styleSheet().contains("rgb(255, 255, 0)"));

    // Disconnected: records change nothing, the status box is disabled and keeps its texts.
    f.fl.facade->disconnectLogger();
    EXPECT_FALSE(f.child<QGroupBox>("groupBox_status")->isEnabled());
    // This record would switch the power text to ON, so the unchanged OFF shows that it was
    // ignored.
    f.page->slot_receive_lte_data_list({&c});
    EXPECT_EQ(f.text("label_power_status"), QStringLiteral("OFF"));
    EXPECT_FALSE(f.child<QGroupBox>("groupBox_status")->isEnabled());
}

// The simulated logger's LTE records reach the rows through the facade's live data.
TEST(LtePage, LiveRecordsFromTheLogger)
{
    LtePage f(10);
    // The main window lets live data through once the logger is set up; here the test does.
    f.fl.facade->data_handler->live_data_enabled = 1;
    // The power label is empty until a first record is shown, which makes it the sign that one has
    // arrived. Without one the test ends here, as the checks below would mean nothing.
    ASSERT_TRUE(vkdtest::wait_until([&] { return !f.text("label_power_status").isEmpty(); }));
    EXPECT_TRUE(f.child<QGroupBox>("groupBox_status")->isEnabled());
    EXPECT_FALSE(f.text("label_network_info").isEmpty());
}

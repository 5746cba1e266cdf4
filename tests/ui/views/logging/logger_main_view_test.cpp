// The logging control page: status indicators, application states, log trigger, event name and supply mode.
// Each test that talks to a logger uses its own address n of the block (1 to 19 and 70 to 79 here).
#include "logger_main_view.h"

#include "config_record_types.h"
#include "live_data_containers.h"
#include "logging_test_env.h"
#include "logtriggercustomcombobox.h"
#include "terminalstruct.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

using logtest::Env;

namespace {

// Compared as text with the style sheet of the page, so it has to match character for character,
// double blanks included. The disabled part is grey, so a disabled indicator does not look green
// even with this sheet.
const QString kGreen = QStringLiteral(
    "QWidget::enabled{border-color: grey;  border-width: 1px;  border-style: solid;  background-color: rgb(0, 255, "
    "0);} QWidget::disabled{background-color: rgb(172, 168, 153);}");
// The enabled colour occurs once in the text, so replacing it leaves the disabled grey alone.
// kGreen must stay above these two, as constants of one file are initialised in the order they are
// written.
const QString kYellow = QString(kGreen).replace(QStringLiteral("rgb(0, 255, 0)"), QStringLiteral("rgb(255, 255, 0)"));
const QString kRed = QString(kGreen).replace(QStringLiteral("rgb(0, 255, 0)"), QStringLiteral("rgb(255, 0, 0)"));

// Holds the page together with the Env it works on. The Env must outlive it, because the page
// keeps working with the facade, settings and controller taken from there.
class MainPage {
public:
    explicit MainPage(Env& env)
        : env(env),
          page(nullptr, env.facade.get(), env.settings.get(), &env.controller, QStringLiteral("Logger_Main_View"))
    {
        // Registered while the application is still disconnected, so that a later connect reaches
        // the page as a change of state.
        page.registerAtController();
        page.show();
    }
    // Finds a child by type and object name. A miss is reported with the name and gives null, so a
    // misspelt name shows up in the test output.
    template <typename T>
    T* w(const char* name)
    {
        T* widget = page.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    // Plays a status record without the network: the bits go straight into the shared system data,
    // then the signal tells the page. The tests read the labels right after this call, without
    // waiting.
    void status(uint32_t bits)
    {
        env.facade->system_infos->status_bits = bits;
        emit env.facade->signal_system_infos_received();
    }
    // A reference into the working configuration, not a copy: writing to it changes what the page
    // sends next, and reading it shows what the logger has echoed.
    StreamingClass_Cfg_LogTrigger& trigger() { return env.facade->terminal_struct->cfg_log_trigger; }

    Env& env;
    Logger_Main_View page;
};

// Returns a new object that the caller has to take over. startBit lets a test tell two signals
// apart that share name and message id.
StreamingClass_DBC_Signal* dbcSignal(const char* name, quint32 id, quint8 mux, qint16 startBit = 0)
{
    auto* s = new StreamingClass_DBC_Signal;
    s->name = QString::fromLatin1(name);
    s->msgId = id;
    s->muxType = mux;
    s->startBit = startBit;
    return s;
}

QStringList items(QComboBox* box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

// The log-trigger records the logger received since the last clear.
QList<StreamingClass_Cfg_LogTrigger> triggersSent(const Env& env)
{
    QList<StreamingClass_Cfg_LogTrigger> out;
    // Each payload is decoded back into the structure, so the tests compare fields instead of
    // bytes.
    for (const QByteArray& p : env.records(cfgrecord::TYPE_LOG_TRIGGER))
        out << logtest::decode<StreamingClass_Cfg_LogTrigger>(p);
    return out;
}

} // namespace

// Marks are written into the label by hand. They survive a record with the same recording bit and
// are overwritten by one where that bit differs.
TEST(LoggerMainView, LoggingIndicatorIsWrittenOnlyWhenTheStateChanges)
{
    Env env(70); // connected, without live data: the records below are the only ones
    MainPage p(env);
    QLabel* log = p.w<QLabel>("label_logging_status");
    EXPECT_FALSE(log->isEnabled());
    EXPECT_EQ(log->text(), QStringLiteral("unknown")); // no logger yet
    ASSERT_TRUE(env.connect());
    EXPECT_EQ(log->text(), QStringLiteral("unknown")); // nothing heard of it yet

    p.status(SystemInfo_DataContainer::Recording);
    EXPECT_TRUE(log->isEnabled());
    EXPECT_EQ(log->text(), QStringLiteral("recording"));
    EXPECT_EQ(log->styleSheet(), kGreen);

    // Marks that only a change would overwrite.
    log->setText(QStringLiteral("mark"));
    log->setStyleSheet(QString());
    // Another bit changes here while the recording bit stays, so neither the text nor the style
    // may be written again.
    p.status(SystemInfo_DataContainer::Recording | SystemInfo_DataContainer::AuxSupplyOn);
    EXPECT_EQ(log->text(), QStringLiteral("mark"));
    EXPECT_TRUE(log->styleSheet().isEmpty());

    p.status(0);
    EXPECT_EQ(log->text(), QStringLiteral("stopped"));
    EXPECT_EQ(log->styleSheet(), kYellow);
    log->setText(QStringLiteral("mark"));
    // Still not recording, now with the supply bit set: the mark must survive in the stopped state
    // as well.
    p.status(SystemInfo_DataContainer::AuxSupplyOn);
    EXPECT_EQ(log->text(), QStringLiteral("mark"));
    p.status(SystemInfo_DataContainer::Recording);
    EXPECT_EQ(log->text(), QStringLiteral("recording"));
}

// Unlike the logging indicator, this one is written with every record, whether or not its state
// changed.
TEST(LoggerMainView, SupplyIndicatorShowsTheFourCasesOnEveryRecord)
{
    Env env(71);
    MainPage p(env);
    ASSERT_TRUE(env.connect());
    QLabel* aux = p.w<QLabel>("label_aux_supply_status");
    // The style is held by reference, which works because the three style constants live as long
    // as the program.
    struct Case {
        uint32_t bits;
        const char* text;
        const QString& style;
    };
    // Bit 0x1000 chooses between on and off, and bit 0x100 adds the fault and turns the colour red
    // in both cases. "on" comes again after "off" to check the way back.
    const Case cases[] = {
        {0x100 | 0x1000, "on/fault occured", kRed},
        {0x100, "off/fault occured", kRed},
        {0x1000, "on", kGreen},
        {0, "off", kYellow},
        {0x1000, "on", kGreen},
    };
    for (const Case& c : cases) {
        // Emptied before each record, so a text left over from the case before cannot pass the
        // check.
        aux->setText(QString());
        p.status(c.bits);
        EXPECT_TRUE(aux->isEnabled());
        EXPECT_EQ(aux->text(), QLatin1String(c.text)) << c.bits;
        EXPECT_EQ(aux->styleSheet(), c.style) << c.bits;
    }
}

// Here the bits travel the whole way from the simulated logger to the labels, instead of being set
// in the facade by MainPage::status.
TEST(LoggerMainView, StatusRecordsFromTheLoggerReachTheIndicators)
{
    Env env(1, {});
    MainPage p(env);
    env.statusBits(SystemInfo_DataContainer::AuxSupplyError);
    ASSERT_TRUE(env.connect());
    env.enableLiveData();
    QLabel* log = p.w<QLabel>("label_logging_status");
    QLabel* aux = p.w<QLabel>("label_aux_supply_status");
    // The records arrive on their own time, so the test waits for the text rather than reading it
    // at once.
    ASSERT_TRUE(vkdtest::wait_until([&] { return aux->text() == QLatin1String("off/fault occured"); }));
    EXPECT_EQ(log->text(), QStringLiteral("stopped"));

    // 0x800 is the recording bit and 0x1000 the supply bit, so the labels must turn to "recording"
    // and "on".
    env.statusBits(0x800 | 0x1000);
    ASSERT_TRUE(vkdtest::wait_until([&] { return aux->text() == QLatin1String("on"); }));
    ASSERT_TRUE(vkdtest::wait_until([&] { return log->text() == QLatin1String("recording"); }));
    EXPECT_EQ(log->styleSheet(), kGreen);

    // The logger dies: what it last said is no longer known, and nothing shows green.
    env.sim->closeConnections();
    // The connection is cut from the side of the logger, so the application has to notice the loss
    // by itself before the labels are checked.
    ASSERT_TRUE(vkdtest::wait_until([&] { return env.controller.getState() == APP_STA_DISCONN; }));
    for (QLabel* indicator : {log, aux}) {
        EXPECT_EQ(indicator->text(), QStringLiteral("unknown"));
        EXPECT_FALSE(indicator->isEnabled());
        EXPECT_NE(indicator->styleSheet(), kGreen);
    }
    // Back again: the first record shows the state, even the one shown before.
    ASSERT_TRUE(env.connect());
    // Live data is switched on anew after the reconnect. The logger still reports the same bits as
    // before the loss. As the logging indicator is written on a change, the page must have
    // forgotten the old state, or the label would stay at "unknown".
    env.enableLiveData();
    ASSERT_TRUE(vkdtest::wait_until([&] { return log->text() == QLatin1String("recording"); }));
    EXPECT_TRUE(log->isEnabled());
    EXPECT_EQ(aux->text(), QStringLiteral("on"));
}

// Walks through the application states and checks which groups can be used and when the storage is
// read. The command counts are not cleared in between: 1 after the first state, 2 after the
// second, and still 2 in transparent mode.
TEST(LoggerMainView, ApplicationStatesSetTheControlGroupsAndRefreshStorage)
{
    const QString dir = logtest::makeFiles(QStringLiteral("files"), {{QStringLiteral("a.rld"), 3 * 1048576}});
    Env env(2, {}, dir);
    MainPage p(env);
    auto* trigger = p.w<QGroupBox>("groupBox_log_trigger");
    auto* storage = p.w<QGroupBox>("groupBox_storage");
    auto* aux = p.w<QGroupBox>("groupBox_aux_supply_control");
    auto* table = p.w<QTableWidget>("tableWidget_log_files");
    auto* free = p.w<QLabel>("label_free_disc_space");
    // Reads the three groups afresh with each call, in the order trigger, storage, supply; a
    // failing comparison shows which one is wrong by its place.
    auto groups = [&] { return QList<bool>{trigger->isEnabled(), storage->isEnabled(), aux->isEnabled()}; };
    const QList<bool> on{true, true, true}, off{false, false, false};

    EXPECT_EQ(groups(), on); // registered in "Disconnected"
    ASSERT_TRUE(env.connect());
    EXPECT_TRUE(p.w<QPushButton>("pushButton_refresh_storage")->isEnabled());
    EXPECT_TRUE(p.w<QGroupBox>("groupBox_event_meassurement_name")->isEnabled());

    env.setState(APP_STA_CONN_LOG_ON);
    // While the logger is recording, all three groups are locked, yet the storage is still read
    // once on entering the state.
    EXPECT_EQ(groups(), off);
    EXPECT_EQ(env.commands("sys_get_disc_space_info"), 1);
    EXPECT_EQ(env.commands("sys_get_logfiles"), 1); // once, after the storage
    EXPECT_EQ(table->rowCount(), 1);
    EXPECT_FALSE(free->text().isEmpty());

    env.setState(APP_STA_CONN_LOG_OFF);
    // Leaving the recording state unlocks the groups and reads the storage again, so files written
    // meanwhile appear in the table.
    EXPECT_EQ(groups(), on);
    EXPECT_EQ(env.commands("sys_get_disc_space_info"), 2);
    EXPECT_EQ(env.commands("sys_get_logfiles"), 2);

    env.setState(APP_STA_CONN_TRANSPARENT);
    EXPECT_EQ(groups(), off);
    // Transparent mode locks the groups as recording does, but sends no storage query.
    EXPECT_EQ(env.commands("sys_get_logfiles"), 2);
    EXPECT_TRUE(env.prompts.seen.isEmpty());

    // The logger goes away: everything usable offline, the storage emptied, the indicators grey.
    p.status(0x800);
    env.facade->disconnectLogger();
    EXPECT_EQ(env.controller.getState(), APP_STA_DISCONN);
    EXPECT_EQ(groups(), on);
    // Trigger and supply can be edited offline, but what needs a logger to answer stays disabled:
    // the refresh and the event name.
    EXPECT_FALSE(p.w<QPushButton>("pushButton_refresh_storage")->isEnabled());
    EXPECT_FALSE(p.w<QGroupBox>("groupBox_event_meassurement_name")->isEnabled());
    EXPECT_EQ(table->rowCount(), 0);
    EXPECT_TRUE(free->text().isEmpty());
    for (const char* indicator : {"label_logging_status", "label_aux_supply_status"}) {
        EXPECT_FALSE(p.w<QLabel>(indicator)->isEnabled());
        EXPECT_EQ(p.w<QLabel>(indicator)->text(), QStringLiteral("unknown")) << indicator;
    }
    EXPECT_FALSE(p.w<QPushButton>("pushButton_select_all_files_less_than_mb")->isEnabled());
}

// Guards against an endless exchange: a change by the user sends one record, the logger echoes it,
// and showing the echo must not count as a new change.
TEST(LoggerMainViewTrigger, EveryUserChangeSendsOneRecordAndShowingItSendsNone)
{
    Env env(3);
    MainPage p(env);
    ASSERT_TRUE(env.connect());
    // Stored signals travel along unchanged with every change of the group.
    p.trigger().trigger_signal = *std::unique_ptr<StreamingClass_DBC_Signal>(dbcSignal("Speed", 0x123, 0));
    p.trigger().mux_signal.name = QStringLiteral("Switch");

    // One user action with its name for the failure text and a check that is applied first to the
    // record sent and then to the working configuration.
    struct Step {
        const char* what;
        std::function<void()> act;
        std::function<bool(const StreamingClass_Cfg_LogTrigger&)> check;
    };
    // The steps build on each other and must keep their order. The threshold 1.0 set in the second
    // step is expected again in the fourth, and the delay of 1 second again in the last, which
    // shows that each record carries the whole group.
    const QList<Step> steps = {
        {"signal radio", [&] { p.w<QRadioButton>("radioButton_trigger_signal")->click(); },
         [](const StreamingClass_Cfg_LogTrigger& t) { return t.trigger_on_signal == 1; }},
        {"threshold step", [&] { p.w<QDoubleSpinBox>("doubleSpinBox_trigger_signal_value")->stepUp(); },
         [](const StreamingClass_Cfg_LogTrigger& t) { return t.signal_value == 1.0 && t.trigger_on_signal == 1; }},
        {"stop flag", [&] { p.w<QCheckBox>("checkBox_trigger_signal_stop_if_value_lower")->click(); },
         [](const StreamingClass_Cfg_LogTrigger& t) { return t.stop_if_value_lower == 1; }},
        {"delayed radio", [&] { p.w<QRadioButton>("radioButton_trigger_delayed_start")->click(); },
         [](const StreamingClass_Cfg_LogTrigger& t) {
             return t.trigger_on_signal == 0 && t.signal_value == 1.0 && t.stop_if_value_lower == 1;
         }},
        {"delay step", [&] { QTest::keyClick(p.w<QSpinBox>("spinBox_trigger_delay_seconds"), Qt::Key_Up); },
         [](const StreamingClass_Cfg_LogTrigger& t) { return t.delay_seconds == 1; }},
        {"input option", [&] { QTest::keyClick(p.w<QGroupBox>("groupBox_trigger_input_options"), Qt::Key_Space); },
         [](const StreamingClass_Cfg_LogTrigger& t) { return t.input_options_enabled == 1; }},
        {"input 2", [&] { p.w<QRadioButton>("radioButton_logfile_split_on_in_2")->click(); },
         [](const StreamingClass_Cfg_LogTrigger& t) { return t.logfile_split_input == 2; }},
        {"can step", [&] { p.w<QSpinBox>("spinBox_trigger_signal_can_nr")->stepUp(); },
         [](const StreamingClass_Cfg_LogTrigger& t) { return t.can_nr == 1 && t.delay_seconds == 1; }},
    };
    for (const Step& s : steps) {
        env.clearReceived();
        s.act();
        // The logger has it once the call returns; its echo is shown once the queued signal ran.
        const QList<StreamingClass_Cfg_LogTrigger> sent = triggersSent(env);
        // ASSERT, because first() below must not be called on an empty list.
        ASSERT_EQ(sent.size(), 1) << s.what;
        EXPECT_TRUE(s.check(sent.first())) << s.what;
        EXPECT_EQ(sent.first().trigger_signal.name, QStringLiteral("Speed")) << s.what;
        EXPECT_EQ(sent.first().trigger_signal.msgId, 0x123u) << s.what;
        EXPECT_EQ(sent.first().mux_signal.name, QStringLiteral("Switch")) << s.what;
        ASSERT_TRUE(vkdtest::wait_until([&] { return s.check(p.trigger()); })) << s.what;
        // Gives a wrongly triggered second record time to arrive. If showing the echo sent a
        // record, the count after this would be 2.
        Env::settle();
        EXPECT_EQ(triggersSent(env).size(), 1) << s.what;
    }
    // The last radio button clicked was the delayed start, so its frame is the visible one.
    EXPECT_TRUE(p.w<QWidget>("frame_trigger_delay")->isVisible());
    EXPECT_FALSE(p.w<QWidget>("frame_trigger_signal")->isVisible());

    // A record from the logger (a whole configuration) is shown without sending anything back.
    env.clearReceived();
    StreamingClass_Cfg_LogTrigger incoming;
    incoming.trigger_on_signal = 1;
    incoming.delay_seconds = 77;
    incoming.can_nr = 4;
    incoming.signal_value = 12.5;
    incoming.logfile_split_input = 9; // neither input: shown as input 1
    // Hands the encoded record to the facade as if it had come from the logger. The page is told
    // by the full update signal that follows.
    env.facade->slot_streaming_prot_received(cfgrecord::TYPE_LOG_TRIGGER, recordframe::toBytes(incoming));
    emit env.facade->signal_full_update();
    Env::settle();
    EXPECT_EQ(p.w<QSpinBox>("spinBox_trigger_delay_seconds")->value(), 77);
    EXPECT_EQ(p.w<QSpinBox>("spinBox_trigger_signal_can_nr")->value(), 4);
    EXPECT_TRUE(p.w<QRadioButton>("radioButton_trigger_signal")->isChecked());
    EXPECT_TRUE(p.w<QRadioButton>("radioButton_logfile_split_on_in_1")->isChecked());
    // Setting the widgets from a record changes their values, but neither the trigger record nor
    // the event record may go out for it.
    EXPECT_TRUE(env.records(cfgrecord::TYPE_LOG_TRIGGER).isEmpty());
    EXPECT_TRUE(env.records(cfgrecord::TYPE_EVENT_MEASUREMENT).isEmpty());

    // The next change carries input 1.
    p.w<QCheckBox>("checkBox_trigger_signal_stop_if_value_lower")->click();
    ASSERT_EQ(triggersSent(env).size(), 1);
    // The 9 that was received is not sent back; the record takes the input from the radio button
    // that is checked.
    EXPECT_EQ(triggersSent(env).first().logfile_split_input, 1);
}

// The closed box holds one item, the chosen signal or a placeholder. Pressing the mouse on it
// fills in the signals of the channel, and the echo of a choice reduces it to one item again.
TEST(LoggerMainViewTrigger, SignalChoiceOffersTheChannelsSignalsAndSetsTheMultiplexor)
{
    Env env(4);
    MainPage p(env);
    ASSERT_TRUE(env.connect());
    auto& can0 = env.facade->terminal_struct->cfg_can[0].dbc_signals;
    // Two signals share the name Speed and id 0x100 and differ in the start bit, 1 and 2. MuxSw
    // and Temp share message 0x200, which is how the multiplexor of Temp is found.
    can0 << dbcSignal("Speed", 0x100, DBC_MUX_NONE, 1) << dbcSignal("MuxSw", 0x200, DBC_MUX_SWITCH)
         << dbcSignal("Temp", 0x200, DBC_MUX_MULTIPLEXED) << dbcSignal("Speed", 0x100, DBC_MUX_NONE, 2)
         << dbcSignal("Rpm", 0x300, DBC_MUX_NONE);
    emit env.facade->signal_full_update();
    auto* box = p.w<LogTriggerCustomComboBox>("comboBox_trigger_signal_signal_name");
    EXPECT_EQ(items(box), QStringList{QStringLiteral("no dbc-signal selected")});
    // The placeholder carries -1, so it cannot be mistaken for the message id that the real items
    // carry.
    EXPECT_EQ(box->currentData().toInt(), -1);

    env.clearReceived();
    QTest::mousePress(box, Qt::LeftButton);
    // Closes the list without choosing, so the filled items can be checked and an index set by
    // code.
    box->hidePopup();
    // The multiplexor switch is not offered, while both signals named Speed are. With nothing
    // chosen before, the last item becomes the current one.
    EXPECT_EQ(items(box), (QStringList{QStringLiteral("Speed"), QStringLiteral("Temp"), QStringLiteral("Speed"),
                                       QStringLiteral("Rpm")}));
    EXPECT_EQ(box->currentText(), QStringLiteral("Rpm"));
    EXPECT_EQ(box->itemData(1).toUInt(), 0x200u);
    box->setCurrentIndex(3); // the current one: no change, nothing sent
    EXPECT_TRUE(triggersSent(env).isEmpty());

    // Index 1 is Temp, a multiplexed signal in message 0x200. One record must carry both Temp and
    // the switch of that message, MuxSw.
    box->setCurrentIndex(1);
    ASSERT_EQ(triggersSent(env).size(), 1);
    EXPECT_EQ(triggersSent(env).first().trigger_signal.name, QStringLiteral("Temp"));
    EXPECT_EQ(triggersSent(env).first().mux_signal.name, QStringLiteral("MuxSw"));
    ASSERT_TRUE(vkdtest::wait_until([&] { return items(box) == QStringList{QStringLiteral("Temp")}; }));

    // Open again: the remembered signal stays current; a plain signal keeps the multiplexor. Of two signals
    // with one name and message, the first is taken.
    env.clearReceived();
    QTest::mousePress(box, Qt::LeftButton);
    box->hidePopup();
    EXPECT_EQ(box->currentText(), QStringLiteral("Temp"));
    box->setCurrentIndex(0);
    ASSERT_EQ(triggersSent(env).size(), 1);
    EXPECT_EQ(triggersSent(env).first().trigger_signal.name, QStringLiteral("Speed"));
    // Start bit 1 marks the first of the two Speed signals.
    EXPECT_EQ(triggersSent(env).first().trigger_signal.startBit, 1);
    EXPECT_EQ(triggersSent(env).first().mux_signal.name, QStringLiteral("MuxSw"));
    ASSERT_TRUE(vkdtest::wait_until([&] { return items(box) == QStringList{QStringLiteral("Speed")}; }));

    // Another channel: the record goes out with the old signal and comes back as the placeholder, and
    // opening the box on a channel without signals leaves that one item.
    env.clearReceived();
    // Moves from channel 0 to channel 1, which has no signals in this test.
    p.w<QSpinBox>("spinBox_trigger_signal_can_nr")->stepUp();
    ASSERT_EQ(triggersSent(env).size(), 1);
    EXPECT_EQ(triggersSent(env).first().trigger_signal.name, QStringLiteral("Speed"));
    const QStringList placeholder{QStringLiteral("no dbc-signal selected")};
    // Speed is not found among the signals of the new channel, so the box falls back to the
    // placeholder once the echo is shown.
    ASSERT_TRUE(vkdtest::wait_until([&] { return items(box) == placeholder; }));
    QTest::mousePress(box, Qt::LeftButton);
    box->hidePopup();
    EXPECT_EQ(items(box), QStringList{QStringLiteral("no dbc-signal selected")});
    // Opening the empty box and showing the echo must not have sent a second record.
    Env::settle();
    EXPECT_EQ(triggersSent(env).size(), 1);
}

TEST(LoggerMainViewTrigger, EventNameAndSupplyModeGoOutAsRecord41)
{
    Env env(5);
    MainPage p(env);
    ASSERT_TRUE(env.connect());
    auto* name = p.w<QLineEdit>("lineEdit_event_meassurement");
    // Typed key by key, because setText would bypass the validator of the field. The blank is
    // refused and the keys after it are still taken.
    QTest::keyClicks(name, QStringLiteral("Test drive_1.a-b"));
    EXPECT_EQ(name->text(), QStringLiteral("Testdrive_1.a-b")); // no space
    name->clear();
    // 23 characters are typed: ten letters and ten digits fill the 20 places, and XYZ is dropped.
    QTest::keyClicks(name, QStringLiteral("abcdefghij0123456789XYZ"));
    EXPECT_EQ(name->text(), QStringLiteral("abcdefghij0123456789")); // no 21st character

    env.clearReceived();
    p.w<QPushButton>("pushButton_set_event_meassurement_name")->click();
    QList<QByteArray> sent = env.records(cfgrecord::TYPE_EVENT_MEASUREMENT);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(logtest::decode<StreamingClass_Cfg_Event_Measurement>(sent.first()).event_measurement_name,
              QStringLiteral("abcdefghij0123456789"));
    // Name and supply mode share one record. The echo with the name must be in the working
    // configuration before the mode is changed, or the next record could go out with the old name.
    ASSERT_TRUE(vkdtest::wait_until([&] {
        return env.facade->terminal_struct->cfg_event_measurement.event_measurement_name
               == QLatin1String("abcdefghij0123456789");
    }));

    env.clearReceived();
    auto* supply = p.w<QComboBox>("comboBox_aux_supply_control");
    supply->setCurrentIndex(2);
    sent = env.records(cfgrecord::TYPE_EVENT_MEASUREMENT);
    ASSERT_EQ(sent.size(), 1);
    const auto record = logtest::decode<StreamingClass_Cfg_Event_Measurement>(sent.first());
    EXPECT_EQ(record.aux_supply_control, 2);
    // The change of mode must carry the name set before, as the record replaces both values in the
    // logger.
    EXPECT_EQ(record.event_measurement_name, QStringLiteral("abcdefghij0123456789"));
    ASSERT_TRUE(vkdtest::wait_until(
        [&] { return env.facade->terminal_struct->cfg_event_measurement.aux_supply_control == 2; }));
    Env::settle();
    // Counted again after the echo has been shown, which must not send the record a second time.
    EXPECT_EQ(env.records(cfgrecord::TYPE_EVENT_MEASUREMENT).size(), 1);

    // A stored mode changed by a configuration update is shown without going back to the logger.
    env.clearReceived();
    StreamingClass_Cfg_Event_Measurement incoming;
    incoming.aux_supply_control = 1;
    env.facade->slot_streaming_prot_received(cfgrecord::TYPE_EVENT_MEASUREMENT, recordframe::toBytes(incoming));
    // The new mode is visible as soon as the slot returns, so no waiting is needed here.
    EXPECT_EQ(supply->currentIndex(), 1);
    Env::settle();
    // The index was set by the page and not by the user, so nothing may be sent even after pending
    // events have run.
    EXPECT_TRUE(env.records(cfgrecord::TYPE_EVENT_MEASUREMENT).isEmpty());
}

// Never connects. Without a logger there is no echo to wait for, so the edit must be in the
// working configuration as soon as the click returns.
TEST(LoggerMainViewTrigger, OfflineEditsChangeTheWorkingConfiguration)
{
    Env env(0);
    MainPage p(env);
    p.w<QRadioButton>("radioButton_trigger_signal")->click();
    EXPECT_EQ(p.trigger().trigger_on_signal, 1);
    // The frames follow the radio button offline too, so the trigger can be prepared without a
    // logger.
    EXPECT_TRUE(p.w<QWidget>("frame_trigger_signal")->isVisible());
    p.w<QComboBox>("comboBox_aux_supply_control")->setCurrentIndex(1);
    EXPECT_EQ(env.facade->terminal_struct->cfg_event_measurement.aux_supply_control, 1);
}

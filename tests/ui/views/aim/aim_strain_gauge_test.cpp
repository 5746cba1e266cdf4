// The strain-gauge page: its form, the decoding of the modules' frames, the set-up and periodic reads, the
// commands and their limits, offline and against the simulated logger with strain-gauge modules on a bus.
#include "aim_manual.h"
#include "aim_test_support.h"
#include "aim_timer.h"
#include "data_handler_class.h"
#include "dialoginfoaim.h"
#include "fakes.h"
#include "module_aim_8_16_dms.h"
#include "test_output.h"
#include "ui_module_aim_8_16_dms.h"

#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <gtest/gtest.h>

#include <map>

namespace {

using das::DasModuleState;

constexpr uint32_t kMasterCommand = 0x128;

// The page with its timers manual, offline or connected to a simulated logger whose strain-gauge modules sit
// on `gaugeBus`.
class GaugePage {
public:
    explicit GaugePage(int n, int gaugeBus = -1, const std::function<void(SimAimKnobs&)>& tune = {})
        : fl(aimtest::address(n), {}, gaugeBus >= 0)
    {
        fl.facade->set_timeouts(vkdtest::generousTimeouts());
        page = std::make_unique<Module_AIM_8_16_DMS>(nullptr, fl.facade.get(), &fl.controller,
                                                     QStringLiteral("Module_AIM_8_16_DMS"));
        page->use_manual_timers();
        page->registerAtController();
        if (gaugeBus >= 0) {
            aimtest::quietLiveData(*fl.sim);
            SimAimKnobs k;
            k.strain_gauge_bus = gaugeBus;
            if (tune)
                tune(k);
            fl.sim->logger()->system()->aim().set_knobs(k);
            EXPECT_TRUE(fl.connect());
            fl.facade->data_handler->live_data_enabled = 1; // as the main window does once connected
            fl.sim->logger()->clear_received();
        }
    }
    ~GaugePage()
    {
        if (fl.facade->is_connected())
            fl.facade->disconnectLogger();
        page.reset();
    }
    template <typename T>
    T* child(const QString& name) const
    {
        T* w = page->findChild<T*>(name);
        EXPECT_NE(w, nullptr) << name.toStdString();
        return w;
    }
    QString text(const char* label) const { return child<QLabel>(QString::fromLatin1(label))->text(); }
    void listen(int bus)
    {
        child<QPushButton>(QStringLiteral("pushButton_enable_disable_module"))->click();
        child<QComboBox>(QStringLiteral("comboBox_can_bus"))->setCurrentIndex(bus);
    }
    void feed(int bus, const aimtest::Frames& frames) { page->slot_receive_can_msg_list(bus, frames.list()); }
    // Offline the refresh does not run; a test gives its ticks itself.
    void tick() { page->timer_slot(); }
    const DasModuleState& module(int k) const { return page->module_state(k); }
    // Ticks (and lets live data in) until `pred` holds.
    bool tickUntil(const std::function<bool()>& pred, int ms = 20000)
    {
        return vkdtest::wait_until(
            [&] {
                page->refresh_timer()->fire();
                return pred();
            },
            ms);
    }
    bool setUpComplete() const { return module(0).setupStep == DasModuleState::SetupComplete; }
    // The frames the logger was asked to send to the master, as hex text.
    QList<QByteArray> toMaster() const { return aimtest::frameBytesTo(*fl.sim, kMasterCommand); }
    QStringList takePrompts()
    {
        QStringList out;
        for (const PromptRequest& r : prompts.seen)
            out << r.title + QStringLiteral(" | ") + r.text;
        prompts.seen.clear();
        return out;
    }

    vkdtest::FacadeWithLogger fl;
    FakePrompter prompts;
    std::unique_ptr<Module_AIM_8_16_DMS> page;
};

// Offline the test plays module `k` on bus 0: a status frame, and the answer to whatever read is outstanding.
void statusFrame(GaugePage& f, int k, uint8_t byte1 = 0, int16_t quarters = 100, uint8_t base = 0)
{
    const uint8_t b = base ? base : uint8_t(das::DefaultDataBaseId[k]);
    f.feed(0, aimtest::Frames().add(das::CommandId[k] + 2,
                                    {0, byte1, uint8_t(quarters & 0xFF), uint8_t(quarters >> 8), b, 0, 0, 0}));
}

void answerPending(GaugePage& f, int k, uint16_t frequencyRaw = 19275) // 1882 Hz
{
    const DasModuleState& m = f.module(k);
    QByteArray a;
    if (m.pending[das::ReadSensitivity])
        a = QByteArray::fromHex("0400000000000000"), a[4] = char(m.sensitivityRequestChannel);
    else if (m.pending[das::ReadEncoder])
        a = QByteArray::fromHex("e803000000000000");
    else if (m.pending[das::ReadFrequency])
        a = QByteArray(1, char(frequencyRaw & 0xFF)) + char(frequencyRaw >> 8);
    else if (m.pending[das::ReadBridgeMask])
        a = QByteArray::fromHex("0500"); // channels 1 and 3 half bridges
    else if (m.pending[das::ReadVersionsKind] || m.pending[das::ReadVersionsAgain])
        a = QByteArray::fromHex("0301000002000000");
    else
        return;
    f.feed(0, aimtest::Frames().add(das::CommandId[k] + 1, a));
}

// Offline, listening on bus 0: the master seen, chosen and fully read, with data frames of `dataFrames`
// channel groups.
void setUpMasterOffline(GaugePage& f, int dataFrames = 4, uint8_t base = 0, uint16_t frequencyRaw = 19275)
{
    statusFrame(f, 0, 0, 100, base);
    const uint32_t b = base ? base : das::DefaultDataBaseId[0];
    aimtest::Frames data;
    for (int j = 0; j < dataFrames; ++j)
        data.add(b + uint32_t(j), {uint8_t(j), 0, 0, 0, 0, 0, 0, 0x80});
    f.feed(0, data); // chooses the master
    for (int i = 0; i < 40 && !f.setUpComplete(); ++i) {
        statusFrame(f, 0, 0, 100, base);
        f.feed(0, data);
        f.tick();
        answerPending(f, 0, frequencyRaw);
    }
    ASSERT_TRUE(f.setUpComplete());
}

// Ticks, answering every read, until a read of `kind` is outstanding.
bool tickUntilPending(GaugePage& f, int kind)
{
    for (int i = 0; i < 60; ++i) {
        f.tick();
        if (f.module(0).pending[kind])
            return true;
        answerPending(f, 0);
    }
    return false;
}

// Records what the page's by-name slots hear while its form is built.
class SlotCounter : public QWidget {
    Q_OBJECT
public:
    int busChanges = 0, tabChanges = 0, moduleChanges = 0;
public slots:
    void on_comboBox_can_bus_currentIndexChanged(int) { ++busChanges; }
    void on_tabWidget_aim_channels_currentChanged(int) { ++tabChanges; }
    void on_comboBox_choose_DAS_currentIndexChanged(int) { ++moduleChanges; }
};

} // namespace

TEST(AimStrainGaugeForm, WidgetsByClassAndName)
{
    SlotCounter w;
    Ui_Module_AIM_8_16_DMS form;
    form.setupUi(&w);
    EXPECT_EQ(w.objectName(), QStringLiteral("Module_AIM_8_16_DMS"));
    EXPECT_EQ(w.size(), QSize(1045, 755));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Form"));
    EXPECT_EQ(w.busChanges + w.tabChanges + w.moduleChanges, 0); // nothing reaches a slot during set-up

    std::map<std::string, int> byClass;
    for (QWidget* c : w.findChildren<QWidget*>())
        if (!c->objectName().isEmpty() && !c->objectName().startsWith(QLatin1String("qt_"))
            && !qobject_cast<QTabBar*>(c->parentWidget())) // the tab bar's own scroll buttons
            ++byClass[c->metaObject()->className()];
    const std::map<std::string, int> expected = {{"QPushButton", 91},  {"QLabel", 80},    {"QFrame", 37},
                                                 {"QProgressBar", 32}, {"QComboBox", 19}, {"QSpinBox", 2},
                                                 {"QTabWidget", 1},    {"QWidget", 8}};
    EXPECT_EQ(byClass, expected);

    ASSERT_EQ(form.comboBox_can_bus->count(), 12);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(form.comboBox_can_bus->itemText(i), QStringLiteral("CAN-%1").arg(i));
    const QStringList modules = {"select Module", "Master (128h)", "Slave 1 (132h)", "Slave 2 (13Ch)",
                                 "Slave 3 (146h)"};
    ASSERT_EQ(form.comboBox_choose_DAS->count(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(form.comboBox_choose_DAS->itemText(i), modules.at(i));
    EXPECT_EQ(form.spinBox_output_frequency->minimum(), 1);
    EXPECT_EQ(form.spinBox_output_frequency->maximum(), 4000);
    EXPECT_EQ(form.spinBox_encoder_lines->minimum(), -1);
    EXPECT_EQ(form.spinBox_encoder_lines->maximum(), 1073741824);
    EXPECT_EQ(form.label_temperature->text(), QStringLiteral("n/a °C"));
    EXPECT_EQ(form.tabWidget_aim_channels->currentIndex(), 0);
    EXPECT_EQ(w.styleSheet(), QStringLiteral("QProgressBar::chunk:disabled\n{\nbackground-color: #A0A0A0;\n}"));

    // Every channel's widgets by their names; captions and bridge frames by their own numbering.
    for (int n = 1; n <= 16; ++n) {
        const QString N = QString::number(n);
        auto* frame = w.findChild<QFrame*>(QStringLiteral("frame_channel_") + N);
        ASSERT_NE(frame, nullptr) << n;
        EXPECT_EQ(frame->parentWidget()->objectName(), QStringLiteral("tab_%1").arg((n + 1) / 2));
        auto* half = frame->findChild<QPushButton*>(QStringLiteral("pushButton_half_bridge_chan_") + N);
        auto* full = frame->findChild<QPushButton*>(QStringLiteral("pushButton_full_bridge_chan_") + N);
        ASSERT_TRUE(half && full) << n;
        const QString bridgeFrame = n <= 14   ? QStringLiteral("frame_%1").arg(n + 5)
                                    : n == 15 ? QStringLiteral("frame_4")
                                              : QStringLiteral("frame_5");
        EXPECT_EQ(half->parentWidget()->objectName(), bridgeFrame);
        EXPECT_EQ(full->parentWidget(), half->parentWidget());
        EXPECT_TRUE(full->isChecked());
        EXPECT_FALSE(half->isChecked());
        EXPECT_EQ(frame->findChild<QLabel*>(QStringLiteral("label_%1").arg(12 + 2 * n))->text(),
                  QStringLiteral("Sensitivity:"));
        EXPECT_EQ(frame->findChild<QLabel*>(QStringLiteral("label_%1").arg(13 + 2 * n))->text(),
                  QStringLiteral("Bridge-Type:"));
        EXPECT_EQ(frame->findChild<QLabel*>(QStringLiteral("label_channel_nr_") + N)->text(),
                  QStringLiteral("Channel ") + N);
        for (const char* prefix : {"comboBox_sensi_chan_", "pushButton_offset_minus_chan_", "pushButton_offset_chan_",
                                   "pushButton_offset_plus_chan_", "progressBar_progressbar_chan_"})
            EXPECT_NE(frame->findChild<QWidget*>(QString::fromLatin1(prefix) + N), nullptr) << prefix << n;
        auto* bar = frame->findChild<QProgressBar*>(QStringLiteral("progressBar_progressbar_chan_") + N);
        EXPECT_EQ(bar->minimum(), -32768);
        EXPECT_EQ(bar->maximum(), 32768);
        bar->setValue(-1200);
        EXPECT_EQ(bar->text(), QStringLiteral("-1200 /+-32768"));
        auto* overview = w.findChild<QProgressBar*>(QStringLiteral("progressBar_overview_chan_") + N);
        ASSERT_NE(overview, nullptr) << n;
        overview->setValue(100);
        EXPECT_TRUE(overview->text().isEmpty());
    }
    for (int t = 0; t < 8; ++t)
        EXPECT_EQ(form.tabWidget_aim_channels->tabText(t),
                  QStringLiteral("CH%1 && CH%2").arg(2 * t + 1).arg(2 * t + 2));
    // Choosing a bridge type unchecks only the other button of its channel.
    form.pushButton_half_bridge_chan_3->click();
    EXPECT_FALSE(form.pushButton_full_bridge_chan_3->isChecked());
    EXPECT_TRUE(form.pushButton_full_bridge_chan_4->isChecked());
    // After set-up the by-name slots hear the user.
    form.comboBox_can_bus->setCurrentIndex(3);
    EXPECT_EQ(w.busChanges, 1);
}

TEST(AimStrainGauge, StartsWithItsListsFilledAndEverythingOff)
{
    GaugePage f(20);
    auto* all = f.child<QComboBox>(QStringLiteral("comboBox_all_channels_sensitivity"));
    ASSERT_EQ(all->count(), 16);
    EXPECT_EQ(all->itemText(0), QStringLiteral("please choose"));
    EXPECT_EQ(all->itemText(15), QStringLiteral("16mV/V"));
    for (int n = 1; n <= 16; ++n) {
        auto* box = f.child<QComboBox>(QStringLiteral("comboBox_sensi_chan_%1").arg(n));
        ASSERT_EQ(box->count(), 15);
        EXPECT_EQ(box->itemText(1), QStringLiteral("1,5mV/V"));
        EXPECT_FALSE(box->isEnabled());
        EXPECT_FALSE(f.child<QFrame>(QStringLiteral("frame_channel_%1").arg(n))->isEnabled());
    }
    EXPECT_EQ(f.page->can_bus(), 0);
    EXPECT_EQ(f.text("label_can_state"), QStringLiteral("Datalogger Disconnected."));
    EXPECT_EQ(f.text("label_data_stream_status"), QStringLiteral("Data stream not active"));
    EXPECT_EQ(f.text("label_software"), QStringLiteral("n/a"));
    EXPECT_FALSE(f.page->refresh_timer()->isActive());
}

TEST(AimStrainGauge, StatusByteFourMovesTheDataFrames)
{
    GaugePage f(21);
    f.listen(0);
    setUpMasterOffline(f, 2, 0x50);
    // Data on the old identifiers counts for nothing now; 0x51 fills channels 5-8, 0x54 is the angle counter.
    f.feed(0, aimtest::Frames()
                  .add(0x3C, {1, 0, 1, 0, 1, 0, 1, 0})
                  .add(0x51, {0x18, 0xFC, 0, 0, 0xE8, 0x03, 0xFF, 0x7F})
                  .add(0x54, {0xFE, 0xFF, 0xFF, 0xFF}));
    const DasModuleState& m = f.module(0);
    EXPECT_EQ(m.channelRaw[0], 0);
    EXPECT_EQ(m.channelRaw[4], -1000);
    EXPECT_EQ(m.channelRaw[6], 1000);
    EXPECT_EQ(m.channelRaw[7], 32767);
    EXPECT_EQ(m.channelCount, 8);
    EXPECT_EQ(m.angleOn, 1);
    f.tick();
    const char* const ids[] = {"(50h)", "(51h)", "(52h)", "(53h)"};
    for (int j = 0; j < 4; ++j)
        EXPECT_EQ(f.text(QStringLiteral("label_das_receive_id_%1").arg(j).toLatin1().constData()),
                  QString::fromLatin1(ids[j]));
    EXPECT_EQ(f.text("label_angle_counter"), QStringLiteral("-2"));
    // Bars: 50 for 0, 0..100 over the signed range; the overview shows the channels of the groups seen.
    EXPECT_EQ(f.child<QProgressBar>(QStringLiteral("progressBar_overview_chan_5"))->value(), das::bar_value(-1000));
    EXPECT_EQ(f.child<QProgressBar>(QStringLiteral("progressBar_overview_chan_8"))->value(), 100);
    EXPECT_EQ(f.child<QProgressBar>(QStringLiteral("progressBar_overview_chan_1"))->value(), 50);
    EXPECT_TRUE(f.child<QFrame>(QStringLiteral("frame_channel_8"))->isEnabled());
    EXPECT_TRUE(f.child<QComboBox>(QStringLiteral("comboBox_sensi_chan_8"))->isEnabled());
    EXPECT_FALSE(f.child<QFrame>(QStringLiteral("frame_channel_9"))->isEnabled());
    // What the set-up reads brought: versions, the bridge mask, the read-back frequency.
    EXPECT_EQ(f.text("label_software"), QStringLiteral("V 1.3"));
    EXPECT_EQ(f.text("label_hardware"), QStringLiteral("V 2"));
    EXPECT_TRUE(f.child<QPushButton>(QStringLiteral("pushButton_half_bridge_chan_1"))->isChecked());
    EXPECT_TRUE(f.child<QPushButton>(QStringLiteral("pushButton_full_bridge_chan_2"))->isChecked());
    EXPECT_EQ(f.child<QSpinBox>(QStringLiteral("spinBox_output_frequency"))->value(), 1882);
}

// Ten status samples make the mean; the eleventh frame sets it and is not counted. Each module keeps its own.
TEST(AimStrainGauge, TemperatureMeanPerModule)
{
    GaugePage f(22);
    f.listen(0);
    for (int i = 0; i < 10; ++i) {
        statusFrame(f, 0, 0, 100); // 25 °C
        statusFrame(f, 1, 0, -40); // -10 °C
    }
    EXPECT_EQ(f.module(0).temperature, 0.0f);
    statusFrame(f, 0, 0, 400);
    statusFrame(f, 1, 0, 400);
    EXPECT_FLOAT_EQ(f.module(0).temperature, 25.0f);
    EXPECT_FLOAT_EQ(f.module(1).temperature, -10.0f);
    EXPECT_EQ(f.module(0).temperatureSampleCount, 0);
    // A status frame too short for the temperature leaves the mean alone; one too short for the identifier
    // keeps the identifier.
    f.feed(0, aimtest::Frames().add(0x12A, {0, 0x80, 0x64}));
    EXPECT_EQ(f.module(0).temperatureSampleCount, 0);
    EXPECT_EQ(f.module(0).angleOn, 1);
    EXPECT_EQ(f.module(0).dataBaseId, 0x3Cu);
    // Frames of another bus, or while not listening, change nothing.
    f.page->slot_receive_can_msg_list(1, aimtest::Frames().add(0x12A, {0, 0, 0x64, 0, 0x70}).list());
    EXPECT_EQ(f.module(0).dataBaseId, 0x3Cu);

    setUpMasterOffline(f);
    for (int i = 0; i < 11; ++i)
        statusFrame(f, 0, 0, 100);
    f.tick();
    EXPECT_EQ(f.text("label_temperature"), QStringLiteral("25.00 °C"));
}

// Answers are taken only for the read outstanding and only at its length; a version below 1.3 has no
// hardware version, and then the bridge types cannot be chosen.
TEST(AimStrainGauge, AnswersMatchTheReadOutstanding)
{
    GaugePage f(23);
    f.listen(0);
    setUpMasterOffline(f);
    ASSERT_TRUE(tickUntilPending(f, das::ReadVersionsKind));
    f.feed(0, aimtest::Frames().add(0x129, {2, 1, 0, 0})); // wrong length: ignored
    EXPECT_TRUE(f.module(0).pending[das::ReadVersionsKind]);
    f.feed(0, aimtest::Frames().add(0x129, {2, 1, 0, 0, 7, 0, 0, 0})); // software 1.2
    EXPECT_FALSE(f.module(0).pending[das::ReadVersionsKind]);
    EXPECT_EQ(f.module(0).hardwareVersion, -1.0f);
    f.tick();
    EXPECT_EQ(f.text("label_hardware"), QStringLiteral("n/a"));
    EXPECT_FALSE(f.child<QPushButton>(QStringLiteral("pushButton_half_bridge_chan_1"))->isEnabled());
    // A sensitivity answer for a channel beyond 16 clears the read and stores nothing.
    ASSERT_TRUE(tickUntilPending(f, das::ReadSensitivity));
    const std::vector<uint8_t> before(f.module(0).sensitivity, f.module(0).sensitivity + 16);
    f.feed(0, aimtest::Frames().add(0x129, {9, 0, 0, 0, 16, 0, 0, 0}));
    EXPECT_FALSE(f.module(0).pending[das::ReadSensitivity]);
    EXPECT_EQ(std::vector<uint8_t>(f.module(0).sensitivity, f.module(0).sensitivity + 16), before);
}

// The simulated module on bus 2: the set-up reads go out one at a time, in their order, each after the answer
// to the one before.
TEST(AimStrainGauge, SetUpReadsInOrderFromTheSimulatedModule)
{
    GaugePage f(24, 2);
    f.listen(2);
    ASSERT_TRUE(f.tickUntil([&] { return f.setUpComplete(); }));
    QList<QByteArray> expected = {"AA55000800000000", "AA55000D00000001", "AA55100900000000", "AA55010C00000000"};
    for (int c = 0; c < 16; ++c)
        expected << QByteArray("AA55") + QByteArray::number(c, 16).rightJustified(2, '0').toUpper() + "0900000000";
    EXPECT_EQ(f.toMaster(), expected);
    EXPECT_EQ(f.module(0).channelCount, 16);
    EXPECT_EQ(f.module(0).hardwareVersion, 2.0f);
    EXPECT_EQ(f.module(0).outputFrequencyRaw, 10240);
    EXPECT_EQ(f.module(0).encoderLines, 1024u);
    const SimAimBus::Gauge sim = f.fl.sim->logger()->system()->aim().gauge(0);
    EXPECT_EQ(std::vector<uint8_t>(f.module(0).sensitivity, f.module(0).sensitivity + 16),
              std::vector<uint8_t>(sim.sensitivity, sim.sensitivity + 16));
    // Then one periodic read every sixth tick, starting with the frequency.
    ASSERT_TRUE(vkdtest::wait_until([&] { return !f.module(0).any_pending(); }));
    f.fl.sim->logger()->clear_received();
    for (int i = 0; i < 6; ++i)
        f.page->refresh_timer()->fire();
    EXPECT_EQ(f.toMaster(), QList<QByteArray>({"AA55000D00000001"}));
    EXPECT_EQ(f.text("label_das_receive_id_3"), QStringLiteral("(3Fh)"));
    EXPECT_EQ(f.text("label_data_stream_status"), QStringLiteral("Data stream active"));
}

// A read that gets no proper answer: after the time-out the warning, and the reads go on with the next value.
TEST(AimStrainGauge, UnansweredReadTimesOut)
{
    const struct {
        const char* knob;
        std::function<void(SimAimKnobs&)> tune;
    } cases[] = {{"silent", [](SimAimKnobs& k) { k.silent = true; }},
                 {"answers of 4 bytes", [](SimAimKnobs& k) { k.answer_length = 4; }}};
    int n = 25;
    for (const auto& c : cases) {
        GaugePage f(n++, 4, c.tune);
        f.listen(4);
        ASSERT_TRUE(f.tickUntil([&] { return f.module(0).pending[das::ReadVersionsKind] != 0; })) << c.knob;
        EXPECT_TRUE(f.page->request_timer()->isActive());
        EXPECT_EQ(f.page->request_timer()->interval(), 8000);
        // Whatever answer comes arrives within the next batches of the bus and changes nothing.
        const int before = f.fl.sim->commandsReceived(QStringLiteral("write_can_4_msg"));
        QSignalSpy batches(f.fl.facade.get(), &Logger_Data_Handler_Class::signal_can_msg_list);
        ASSERT_TRUE(vkdtest::wait_until([&] { return batches.count() >= 3; }));
        EXPECT_TRUE(f.module(0).pending[das::ReadVersionsKind]) << c.knob;
        EXPECT_EQ(f.fl.sim->commandsReceived(QStringLiteral("write_can_4_msg")), before);
        f.page->request_timer()->fire();
        EXPECT_EQ(f.takePrompts(), QStringList({"Timeout | DAS-module command timeout."})) << c.knob;
        EXPECT_FALSE(f.module(0).any_pending());
        f.page->refresh_timer()->fire();
        EXPECT_EQ(f.toMaster().last(), QByteArray("AA55000D00000001")) << c.knob; // the frequency read is next
    }
}

// Commands once the simulated module is read: frequency limits, offsets, sensitivities, bridges, angle.
TEST(AimStrainGauge, CommandsAndTheirLimits)
{
    GaugePage f(27, 6);
    f.listen(6);
    ASSERT_TRUE(f.tickUntil([&] { return f.setUpComplete(); }));
    f.page->refresh_timer()->fire();
    f.fl.sim->logger()->clear_received();

    // Angle on at 1000 Hz is fine; the encoder box waits a few ticks.
    f.child<QPushButton>(QStringLiteral("pushButton_angle_on"))->click();
    EXPECT_EQ(f.toMaster(), QList<QByteArray>({"AA55010A00000000"}));
    f.page->refresh_timer()->fire();
    EXPECT_FALSE(f.child<QFrame>(QStringLiteral("frame_encoder_box"))->isEnabled());

    const struct {
        int typed;
        QStringList prompts;
        const char* sent; // empty: nothing
    } frequencies[] = {
        {1900,
         {"Important Note | Possible data loss through bus overload. Output frequency was reduced to 1882Hz!",
          "Important Note | Please restart data acquisition module!"},
         "AA55000D474B0000"},
        {249,
         {"Important Note | The outputfrequency must be in the following range: 250Hz to 4000Hz.\n Please try again!"},
         ""},
        {250, {"Important Note | Please restart data acquisition module!"}, "AA55000D000A0000"},
    };
    for (const auto& fr : frequencies) {
        f.fl.sim->logger()->clear_received();
        f.child<QSpinBox>(QStringLiteral("spinBox_output_frequency"))->setValue(fr.typed);
        f.page->on_pushButton_output_frequency_set_clicked();
        EXPECT_EQ(f.takePrompts(), fr.prompts) << fr.typed;
        EXPECT_EQ(f.toMaster(), *fr.sent ? QList<QByteArray>({fr.sent}) : QList<QByteArray>()) << fr.typed;
    }
    f.fl.sim->logger()->clear_received();
    f.child<QTabWidget>(QStringLiteral("tabWidget_aim_channels"))->setCurrentIndex(2);
    f.child<QPushButton>(QStringLiteral("pushButton_offset_minus_chan_5"))->click();
    f.child<QPushButton>(QStringLiteral("pushButton_all_channels_offset_plus"))->click();
    f.child<QPushButton>(QStringLiteral("pushButton_offset_chan_6"))->click();
    f.child<QComboBox>(QStringLiteral("comboBox_all_channels_sensitivity"))->setCurrentIndex(3); // "2mV/V"
    EXPECT_EQ(f.child<QComboBox>(QStringLiteral("comboBox_all_channels_sensitivity"))->currentIndex(), 0);
    f.child<QComboBox>(QStringLiteral("comboBox_sensi_chan_6"))->setCurrentIndex(14);
    f.child<QPushButton>(QStringLiteral("pushButton_half_bridge_chan_6"))->click();
    f.page->on_pushButton_counter_reset_clicked();
    f.child<QSpinBox>(QStringLiteral("spinBox_encoder_lines"))->setValue(16777216);
    f.page->on_pushButton_encoder_lines_set_clicked();
    EXPECT_EQ(f.toMaster(),
              QList<QByteArray>({"AA55050230F80000", "AA550002D0070000", "AA55060200000000", "AA55000302000000",
                                 "AA5506030E000000", "AA55000C20000000", "AA55000100000000", "AA55010A00000001"}));
    // "select Module" leaves no module: every command then sends nothing.
    f.fl.sim->logger()->clear_received();
    f.child<QComboBox>(QStringLiteral("comboBox_choose_DAS"))->setCurrentIndex(0);
    f.page->on_pushButton_counter_reset_clicked();
    f.page->button_offset_mid();
    EXPECT_TRUE(f.toMaster().isEmpty());
}

// Angle on is refused at a frequency the bus cannot carry with the angle frame as well.
TEST(AimStrainGauge, AngleOnRefusedAboveWhatTheBusCarries)
{
    const struct {
        int dataFrames;
        uint16_t frequencyRaw;
        uint8_t status; // byte 1 of the status frames: 0x80 angle on
        bool refused;
    } cases[] = {{4, 20480, 0x80, true}, {4, 20480, 0x00, false}, {4, 19275, 0x80, false}, {3, 27400, 0x00, true},
                 {3, 25600, 0x80, true}, {2, 36454, 0x80, true},  {2, 36454, 0x00, false}, {1, 40960, 0x80, false}};
    int n = 40;
    for (const auto& c : cases) {
        GaugePage f(n++);
        f.listen(0);
        setUpMasterOffline(f, c.dataFrames, 0, c.frequencyRaw);
        statusFrame(f, 0, c.status);
        f.takePrompts();
        f.page->on_pushButton_angle_on_clicked();
        const QStringList shown = f.takePrompts();
        EXPECT_EQ(shown.size(), c.refused ? 1 : 0) << c.dataFrames << " " << c.frequencyRaw;
        if (c.refused) {
            EXPECT_EQ(shown.value(0), QStringLiteral("Important Note | Possible data loss through bus overload. Please "
                                                     "reduce output-frequency first!"));
        }
        EXPECT_EQ(f.module(0).angleOn, c.refused ? c.status >> 7 : 1);
    }
}

// A module that reports a bus overload: the state says so and no periodic read goes out.
TEST(AimStrainGauge, OverloadStopsThePeriodicReads)
{
    GaugePage f(28, 8);
    f.listen(8);
    ASSERT_TRUE(f.tickUntil([&] { return f.setUpComplete(); }));
    f.fl.sim->logger()->system()->aim().set_knobs([] {
        SimAimKnobs k;
        k.strain_gauge_bus = 8;
        k.overload = true;
        return k;
    }());
    ASSERT_TRUE(f.tickUntil([&] { return f.page->bus_overload(); }));
    f.page->refresh_timer()->fire();
    EXPECT_EQ(f.text("label_can_state"), QStringLiteral("CAN-Bus overload detected!"));
    f.fl.sim->logger()->clear_received();
    for (int i = 0; i < 12; ++i)
        f.page->refresh_timer()->fire();
    EXPECT_TRUE(f.toMaster().isEmpty());
    // One second without data starts everything again.
    f.page->data_stream_timer()->fire();
    EXPECT_FALSE(f.page->bus_overload());
    EXPECT_EQ(f.module(0).setupStep, 0);
}

TEST(AimStrainGauge, ManualAndInfo)
{
    qputenv("XDG_CACHE_HOME", vkdtest::outputDir().toLocal8Bit());
    QList<QUrl> opened;
    aim::set_url_opener([&](const QUrl& url) {
        opened << url;
        return true;
    });
    GaugePage f(29);
    aim::init_resources();
    QFile resource(QString::fromLatin1(aim::ManualResource));
    ASSERT_TRUE(resource.open(QIODevice::ReadOnly));
    const QByteArray manual = resource.readAll();
    f.child<QPushButton>(QStringLiteral("pushButton_view_datahseet"))->click();
    ASSERT_EQ(opened.size(), 1);
    ASSERT_TRUE(opened.first().isLocalFile());
    const QString path = opened.first().toLocalFile();
    EXPECT_TRUE(path.startsWith(vkdtest::outputDir()));
    QFile copy(path);
    ASSERT_TRUE(copy.open(QIODevice::ReadWrite));
    EXPECT_EQ(copy.readAll(), manual);
    // A foreign file of that name is replaced.
    copy.resize(0);
    copy.write("not the manual");
    copy.close();
    f.child<QPushButton>(QStringLiteral("pushButton_view_datahseet"))->click();
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), manual);
    aim::set_url_opener({});

    f.child<QPushButton>(QStringLiteral("pushButton_aim_info"))->click();
    f.child<QPushButton>(QStringLiteral("pushButton_aim_info"))->click();
    QList<DialogInfoAim*> infos = f.page->findChildren<DialogInfoAim*>();
    ASSERT_EQ(infos.size(), 2);
    EXPECT_EQ(infos.first()->windowTitle(), QStringLiteral("Info: AIM-Module"));
    EXPECT_FALSE(infos.first()->findChild<QLabel*>(QStringLiteral("label"))->pixmap(Qt::ReturnByValue).isNull());
    EXPECT_FALSE(infos.first()->isModal());
    QPointer<DialogInfoAim> first(infos.first());
    infos.first()->findChild<QPushButton*>(QStringLiteral("pushButton"))->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(f.page->findChildren<DialogInfoAim*>().size(), 1);
}

#include "aim_strain_gauge_test.moc"

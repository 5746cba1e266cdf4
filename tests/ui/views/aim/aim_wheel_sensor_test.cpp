// The AIM command frame and the wheel-sensor page, offline and against the simulated logger with a simulated
// wheel-sensor pair on one of its buses.
#include "aim_command_frame.h"
#include "aim_test_support.h"
#include "aim_timer.h"
#include "data_handler_class.h"
#include "module_aim_messreaeder.h"
#include "terminalstruct.h"
#include "ui_module_aim_messreaeder.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

constexpr uint32_t kMasterStatus = 0x102, kSlaveStatus = 0x10C, kMasterAngle = 0x21, kSlaveAngle = 0x25;

// The page as the main window makes it, with its timers manual. `wheelBus` >= 0: connected to a simulated
// logger with a wheel-sensor pair on that bus.
class WheelPage {
public:
    explicit WheelPage(int n, int wheelBus = -1, const std::function<void(SimAimKnobs&)>& tune = {})
        : fl(aimtest::address(n), {}, wheelBus >= 0)
    {
        fl.facade->set_timeouts(vkdtest::generousTimeouts());
        page = std::make_unique<Module_AIM_Messreaeder>(nullptr, fl.facade.get(), &fl.controller,
                                                        QStringLiteral("Module_AIM_Messreaeder"));
        page->use_manual_timers();
        page->registerAtController();
        if (wheelBus >= 0) {
            aimtest::quietLiveData(*fl.sim);
            SimAimKnobs k;
            k.wheel_sensor_bus = wheelBus;
            if (tune)
                tune(k);
            fl.sim->logger()->system()->aim().set_knobs(k);
            EXPECT_TRUE(fl.connect());
            fl.facade->data_handler->live_data_enabled = 1; // as the main window does once connected
            fl.sim->logger()->clear_received();
        }
    }
    ~WheelPage()
    {
        if (fl.facade->is_connected())
            fl.facade->disconnectLogger();
        page.reset();
    }
    template <typename T>
    T* child(const char* name) const
    {
        T* w = page->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    void listen(int bus)
    {
        child<QPushButton>("pushButton_enable_disable_module")->click();
        child<QComboBox>("comboBox_can_bus")->setCurrentIndex(bus);
    }
    void feed(int bus, const aimtest::Frames& frames) { page->slot_receive_can_msg_list(bus, frames.list()); }
    void tick() { page->timer_slot(); }
    QString angle(const char* which) const
    {
        return child<QLineEdit>(which == QByteArray("master") ? "lineEdit_angle_value_master"
                                                              : "lineEdit_angle_value_slave")
            ->text();
    }
    bool active(int module) const
    {
        return child<QGroupBox>(module == 0 ? "groupBox_master" : "groupBox_slave")->isEnabled();
    }

    vkdtest::FacadeWithLogger fl;
    std::unique_ptr<Module_AIM_Messreaeder> page;
};

} // namespace

TEST(AimCommandFrame, BytesAndText)
{
    EXPECT_EQ(aim::hex_text(aim::command_frame(0x02).data(), 8), QByteArray("AA55000200000000"));
    EXPECT_EQ(aim::hex_text(aim::command_frame(0x0A, 1, 1).data(), 8), QByteArray("AA55010A01000000"));
    EXPECT_EQ(aim::hex_text(aim::command_frame(0x0D, 0, 1u << 24).data(), 8), QByteArray("AA55000D00000001"));
    EXPECT_EQ(aim::hex_text(aim::command_frame(0x02, 5, 0xF830).data(), 8), QByteArray("AA55050230F80000"));
}

// What goes to the logger for a bus: the logger's own text for 0..11, nothing at all outside.
TEST(AimCommandFrame, SentThroughTheLoggerOnlyForItsBuses)
{
    vkdtest::FacadeWithLogger fl(aimtest::address(10));
    fl.facade->set_timeouts(vkdtest::generousTimeouts());
    ASSERT_TRUE(fl.connect());
    fl.sim->logger()->clear_received();
    const struct {
        int bus, id;
        uint8_t command;
        const char* sent; // empty: nothing
    } cases[] = {{3, 0x100, 0x02, "write_can_3_msg(0,0,256,8,AA55000200000000)\r\n"},
                 {0, 0x10A, 0x01, "write_can_0_msg(0,0,266,8,AA55000100000000)\r\n"},
                 {11, 0x146, 0x08, "write_can_11_msg(0,0,326,8,AA55000800000000)\r\n"},
                 {12, 0x100, 0x02, ""},
                 {-1, 0x100, 0x02, ""}};
    for (const auto& c : cases) {
        fl.sim->logger()->clear_received();
        const aim::CommandFrame frame = aim::command_frame(c.command);
        EXPECT_EQ(aim::send_can_command(fl.facade.get(), c.bus, c.id, 8, frame.data()), *c.sent != 0) << c.bus;
        const QList<QByteArray> sent = aimtest::canCommands(*fl.sim);
        if (*c.sent) {
            ASSERT_EQ(sent.size(), 1) << c.bus;
            EXPECT_EQ(sent.first(), QByteArray(c.sent));
        } else {
            EXPECT_TRUE(sent.isEmpty()) << c.bus;
        }
    }
    fl.facade->disconnectLogger();
}

TEST(AimWheelSensor, FormAsBuiltAndFirstRefresh)
{
    QWidget bare;
    Ui_Module_AIM_Messreaeder form;
    form.setupUi(&bare);
    EXPECT_EQ(bare.size(), QSize(946, 542));
    EXPECT_EQ(bare.windowTitle(), QStringLiteral("Form"));
    ASSERT_EQ(form.comboBox_can_bus->count(), 12);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(form.comboBox_can_bus->itemText(i), QStringLiteral("CAN-%1").arg(i));
    EXPECT_FALSE(form.comboBox_can_bus->isEnabled());
    EXPECT_EQ(form.progressBar_signal_offset_master->value(), 24);
    EXPECT_EQ(form.label_data_stream_status_slave->text(), QStringLiteral("Data-Stream not Active"));
    EXPECT_TRUE(form.lineEdit_angle_value_master->isReadOnly());
    for (QLabel* lamp :
         {form.label_can_state_icon, form.label_data_stream_master_icon, form.label_data_stream_slave_icon}) {
        EXPECT_FALSE(lamp->isEnabled());
        EXPECT_EQ(lamp->size(), QSize(40, 40));
        const QString name = lamp->objectName();
        EXPECT_TRUE(lamp->styleSheet().startsWith(QStringLiteral("QLabel#") + name + QStringLiteral(":disabled\n{\n")));
        EXPECT_TRUE(lamp->styleSheet().contains(QStringLiteral("\n}\n\nQLabel#") + name + QStringLiteral("\n{\n")));
        EXPECT_TRUE(lamp->styleSheet().endsWith(QStringLiteral("rgba(0, 0, 0, 255));\n}")));
    }

    // Registered offline: both modules inactive, the refresh not running.
    WheelPage f(11);
    EXPECT_FALSE(f.page->refresh_timer()->isActive());
    EXPECT_EQ(f.child<QLabel>("label_can_state")->text(), QStringLiteral("Datalogger Disconnected."));
    for (const char* s : {"label_data_stream_status_master", "label_data_stream_status_slave"})
        EXPECT_EQ(f.child<QLabel>(s)->text(), QStringLiteral("Data stream not active"));
    EXPECT_FALSE(f.active(0));
    EXPECT_FALSE(f.active(1));
    EXPECT_EQ(f.child<QProgressBar>("progressBar_signal_offset_master")->value(), 0);
    // Listening switches the bus list and the button text.
    f.child<QPushButton>("pushButton_enable_disable_module")->click();
    EXPECT_EQ(f.child<QPushButton>("pushButton_enable_disable_module")->text(), QStringLiteral("Deactivate"));
    EXPECT_TRUE(f.child<QComboBox>("comboBox_can_bus")->isEnabled());
    f.child<QPushButton>("pushButton_enable_disable_module")->click();
    EXPECT_EQ(f.child<QPushButton>("pushButton_enable_disable_module")->text(), QStringLiteral("Activate"));
    EXPECT_FALSE(f.child<QComboBox>("comboBox_can_bus")->isEnabled());
}

TEST(AimWheelSensor, StatusAndAngleFrames)
{
    WheelPage f(12);
    f.listen(4);
    // Angle frames alone never make a module active, though they are read.
    f.feed(4, aimtest::Frames().add(kMasterAngle, {0, 0, 0, 0, 0xD2, 0x04, 0, 0}));
    f.tick();
    EXPECT_FALSE(f.active(0));
    EXPECT_TRUE(f.angle("master").isEmpty());
    EXPECT_TRUE(f.page->data_stream_timer(0)->isActive()); // but it keeps the stream timer going

    // A status frame makes it active and shows the angle read before; progress above 100 keeps the old one.
    f.feed(4, aimtest::Frames()
                  .add(kMasterStatus, {0, 0, 40, 0, 0, 0, 0, 0})
                  .add(kSlaveStatus, {0, 0, 55})
                  .add(kSlaveAngle, {0, 0, 0, 0, 0xFF, 0xFF, 0, 0}));
    f.tick();
    f.feed(4, aimtest::Frames().add(kMasterStatus, {0, 0, 101, 0, 0, 0, 0, 0}));
    f.tick();
    EXPECT_TRUE(f.active(0));
    EXPECT_TRUE(f.active(1));
    EXPECT_TRUE(f.child<QLabel>("label_data_stream_master_icon")->isEnabled());
    EXPECT_EQ(f.child<QLabel>("label_data_stream_status_master")->text(), QStringLiteral("Data stream active"));
    EXPECT_EQ(f.child<QProgressBar>("progressBar_signal_offset_master")->value(), 40);
    EXPECT_EQ(f.child<QProgressBar>("progressBar_signal_offset_slave")->value(), 55);
    EXPECT_EQ(f.angle("master"), QStringLiteral("123.40"));
    EXPECT_EQ(f.angle("slave"), QStringLiteral("-0.10"));

    // Signed range ends; frames of another bus count for nothing.
    const struct {
        uint8_t lo, hi;
        const char* shown;
    } angles[] = {{0x00, 0x80, "-3276.80"}, {0xFF, 0x7F, "3276.70"}, {0, 0, "0.00"}};
    for (const auto& a : angles) {
        f.feed(4, aimtest::Frames().add(kMasterAngle, {0, 0, 0, 0, a.lo, a.hi, 0, 0}));
        f.feed(5, aimtest::Frames().add(kMasterAngle, {0, 0, 0, 0, 9, 9, 0, 0}));
        f.tick();
        EXPECT_EQ(f.angle("master"), QString::fromLatin1(a.shown));
    }

    // Short frames: a field the frame does not carry keeps its value; the frame still keeps the stream alive.
    f.feed(4, aimtest::Frames().add(kMasterStatus, {0, 0}).add(kMasterAngle, {0, 0, 0, 0, 0x10}));
    f.tick();
    EXPECT_TRUE(f.active(0));
    EXPECT_EQ(f.child<QProgressBar>("progressBar_signal_offset_master")->value(), 40);
    EXPECT_EQ(f.angle("master"), QStringLiteral("0.00"));

    // 1000 ms without a frame of the slave ends its stream; the master stays.
    EXPECT_EQ(f.page->data_stream_timer(1)->interval(), 1000);
    f.page->data_stream_timer(1)->fire();
    f.tick();
    EXPECT_TRUE(f.active(0));
    EXPECT_FALSE(f.active(1));
    EXPECT_TRUE(f.angle("slave").isEmpty());
    EXPECT_EQ(f.child<QLabel>("label_data_stream_status_slave")->text(), QStringLiteral("Data stream not active"));

    // Another bus resets both modules; not listening ignores everything.
    f.child<QComboBox>("comboBox_can_bus")->setCurrentIndex(6);
    f.tick();
    EXPECT_FALSE(f.active(0));
    f.child<QPushButton>("pushButton_enable_disable_module")->click();
    f.feed(6, aimtest::Frames().add(kMasterStatus, {0, 0, 10}));
    f.tick();
    EXPECT_FALSE(f.active(0));
}

// The bus state the 100 ms tick shows, from the connection, the switch and the channel record.
TEST(AimWheelSensor, CanStateText)
{
    WheelPage f(13, 7);
    ASSERT_TRUE(f.page->refresh_timer()->isActive());
    EXPECT_EQ(f.page->refresh_timer()->interval(), 100);
    StreamingClass_Cfg_CAN& can = f.fl.facade->terminal_struct->cfg_can[7];
    const struct {
        bool listening;
        uint8_t enabled, listenOnly, mode;
        const char* text;
    } rows[] = {{false, 1, 0, 0, "Module Inactive."},    {true, 0, 0, 0, "CAN-Bus disabled."},
                {true, 1, 1, 0, "CAN-Bus listen-only."}, {true, 1, 0, 2, "CAN-Bus Invalid Mode."},
                {true, 1, 0, 1, "CAN-Active"},           {true, 1, 0, 0, "CAN-Active"}};
    for (const auto& r : rows) {
        auto* button = f.child<QPushButton>("pushButton_enable_disable_module");
        if ((button->text() == QStringLiteral("Deactivate")) != r.listening)
            button->click();
        f.child<QComboBox>("comboBox_can_bus")->setCurrentIndex(7);
        can.can_enabled = r.enabled;
        can.listen_only = r.listenOnly;
        can.can_mode = r.mode;
        f.page->refresh_timer()->fire();
        EXPECT_EQ(f.child<QLabel>("label_can_state")->text(), QString::fromLatin1(r.text));
        EXPECT_EQ(f.child<QLabel>("label_can_state_icon")->isEnabled(), QByteArray(r.text) == "CAN-Active") << r.text;
    }
    // A disconnect stops the tick and says so; listening and the bus survive it.
    f.fl.facade->disconnectLogger();
    f.page->logger_connected_disconnected();
    EXPECT_FALSE(f.page->refresh_timer()->isActive());
    EXPECT_EQ(f.child<QLabel>("label_can_state")->text(), QStringLiteral("Datalogger Disconnected."));
    EXPECT_EQ(f.child<QComboBox>("comboBox_can_bus")->currentIndex(), 7);
    EXPECT_EQ(f.child<QPushButton>("pushButton_enable_disable_module")->text(), QStringLiteral("Deactivate"));
}

// The simulated pair on bus 3: its streams come alive, and the page's commands reach it as the logger's text.
TEST(AimWheelSensor, CommandsReachTheSimulatedPair)
{
    WheelPage f(14, 3);
    f.listen(3);
    ASSERT_TRUE(vkdtest::wait_until(
        [&] {
            f.page->refresh_timer()->fire();
            return f.active(0) && f.active(1) && !f.angle("slave").isEmpty();
        },
        10000));
    EXPECT_EQ(f.child<QProgressBar>("progressBar_signal_offset_master")->value(), 100);

    f.child<QPushButton>("pushButton_signal_offset_master")->click();
    f.child<QPushButton>("pushButton_angle_reset_slave")->click();
    const QList<QByteArray> sent = aimtest::canCommands(*f.fl.sim);
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent.at(0), QByteArray("write_can_3_msg(0,0,256,8,AA55000200000000)\r\n"));
    EXPECT_EQ(sent.at(1), QByteArray("write_can_3_msg(0,0,266,8,AA55000100000000)\r\n"));
    // The master runs its offset again: its progress starts from 0 and climbs back to 100.
    ASSERT_TRUE(vkdtest::wait_until(
        [&] {
            f.page->refresh_timer()->fire();
            return f.child<QProgressBar>("progressBar_signal_offset_master")->value() < 100;
        },
        10000));
    EXPECT_TRUE(vkdtest::wait_until(
        [&] {
            f.page->refresh_timer()->fire();
            return f.child<QProgressBar>("progressBar_signal_offset_master")->value() == 100;
        },
        10000));
}

// A logger that refuses the frame, or modules whose frames are cut short: the page shows nothing of the
// refusal and keeps what the short frames lack.
TEST(AimWheelSensor, RefusedCommandsAndShortFramesFromTheSimulatedPair)
{
    WheelPage f(15, 9, [](SimAimKnobs& k) {
        k.short_frames = true;
        k.error_code = -1102;
    });
    f.listen(9);
    ASSERT_TRUE(vkdtest::wait_until(
        [&] {
            f.page->refresh_timer()->fire();
            return f.active(0);
        },
        10000));
    EXPECT_EQ(f.child<QProgressBar>("progressBar_signal_offset_master")->value(), 0);
    EXPECT_TRUE(f.angle("master").isEmpty());
    f.child<QPushButton>("pushButton_signal_offset_master")->click();
    EXPECT_EQ(aimtest::canCommands(*f.fl.sim).size(), 1);
    EXPECT_FALSE(f.fl.facade->last_error.isEmpty());
    EXPECT_TRUE(f.active(0));
}

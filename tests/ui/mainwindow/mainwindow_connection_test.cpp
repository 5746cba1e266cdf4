#include "mainwindow_support.h"

#include "dialogdelaydialog.h"
#include "slideswitch.h"

#include <QCryptographicHash>
#include <QLabel>
#include <QTest>
#include <QTimer>

using namespace mwtest;

namespace {
QString settingsFileText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}
} // namespace

TEST(FirmwareGate, Firmware161WithLoggingKept)
{
    Logger logger(1);
    Window w;
    w.connectTo(address(1));
    EXPECT_EQ(w.recorder.states, (QList<int>{APP_STA_CONN_INIT, APP_STA_CONN_LOG_ON}));
    EXPECT_EQ(w.window->lastGateOutcome(), MainWindow::GATE_READY);
    ASSERT_EQ(w.prompts.seen.size(), 1);
    EXPECT_EQ(w.prompts.seen[0].title, QStringLiteral("...logging enabled..."));
    EXPECT_EQ(w.prompts.seen[0].kind, PromptRequest::Question);
    EXPECT_TRUE(logger.receivedTypes().contains(2)); // the configuration was requested
    EXPECT_EQ(w.child<QLabel>(QStringLiteral("label_software_version"))->text(), QStringLiteral("1.61"));
    EXPECT_FALSE(w.address()->isEnabled());
    // The configuration on screen is the logger's: the title names it.
    EXPECT_EQ(w.window->windowTitle(), QStringLiteral("Logger ") + address(1).toString()
                                           + QStringLiteral(" - Talvo-VKD V2.19 Connected - Logging Enabled"));
    // The address was remembered at once.
    EXPECT_TRUE(settingsFileText(w.settingsPath).contains(QStringLiteral("ip_address=") + address(1).toString()));
    // The capability pass made "Datalogger" current, which shows the logging page.
    EXPECT_EQ(w.visiblePages(), QStringList{QStringLiteral("Logger_Main_View")});

    // The button disconnects without a question.
    w.click("pushButton_connect_disconnect");
    EXPECT_EQ(w.controller.getState(), APP_STA_DISCONN);
    EXPECT_EQ(w.prompts.seen.size(), 1);
    EXPECT_TRUE(w.address()->isEnabled());
}

TEST(FirmwareGate, Firmware161WithLoggingStopped)
{
    Logger logger(2);
    Window w;
    w.prompts.answers << QMessageBox::Yes;
    w.connectTo(address(2));
    EXPECT_EQ(w.recorder.states, (QList<int>{APP_STA_CONN_INIT, APP_STA_CONN_LOG_OFF}));
    EXPECT_EQ(w.window->lastGateOutcome(), MainWindow::GATE_READY);
    EXPECT_TRUE(w.child<SlideSwitch>(QStringLiteral("transpmodeSwitch"))->isEnabled());
    EXPECT_TRUE(logger.receivedTypes().contains(2));
}

TEST(FirmwareGate, StoppingLoggingRefusedDisconnectsWithTheLoggersError)
{
    Logger logger(3, [](SimKnobs& k) {
        k.reply_overrides.insert(QStringLiteral("sys_disable_stop_logging"), QByteArrayLiteral("ERROR=-1100"));
    });
    Window w;
    w.prompts.answers << QMessageBox::Yes;
    w.connectTo(address(3));
    EXPECT_EQ(w.recorder.states, (QList<int>{APP_STA_CONN_INIT, APP_STA_DISCONN}));
    EXPECT_EQ(w.window->lastGateOutcome(), MainWindow::GATE_NOT_READY);
    ASSERT_EQ(w.prompts.seen.size(), 2);
    EXPECT_EQ(w.prompts.seen[1].title, QStringLiteral("Warning"));
    EXPECT_EQ(w.prompts.seen[1].kind, PromptRequest::Warning);
    EXPECT_TRUE(w.prompts.seen[1].text.startsWith(QStringLiteral("Unable to disable logging. \r\n")));
    EXPECT_EQ(w.prompts.seen[1].text,
              QStringLiteral("Unable to disable logging. \r\n") + w.window->facade()->last_error);
    EXPECT_FALSE(w.window->facade()->last_error.isEmpty());
    EXPECT_FALSE(logger.receivedTypes().contains(2)); // no configuration was requested
}

TEST(FirmwareGate, OtherVersionsOfferUpdateOrDowngrade)
{
    struct Case {
        int major, minor;
        const char* title;
        const char* text;
    };
    const Case cases[] = {
        {1, 60, "Software-Update", "Start software update now?"},
        {0, 99, "Software-Update", "Start software update now?"},
        {1, 62, "Software-Downgrade", "Downgrade really?"},
        {2, 0, "Software-Downgrade", "Downgrade really?"},
    };
    int n = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        Logger logger(n, [&](SimKnobs& k) {
            k.software_major = c.major;
            k.software_minor = c.minor;
        });
        Window w;
        w.connectTo(address(n++));
        // Declined: disconnected at once, with no other message.
        EXPECT_EQ(w.recorder.states, (QList<int>{APP_STA_CONN_INIT, APP_STA_CONN_UPDATE, APP_STA_DISCONN}));
        EXPECT_EQ(w.window->lastGateOutcome(), MainWindow::GATE_DECLINED);
        // The settings page shows the version before the update is offered.
        EXPECT_EQ(w.child<QLabel>(QStringLiteral("label_software_version"))->text(),
                  QStringLiteral("%1.%2").arg(c.major).arg(c.minor));
        ASSERT_EQ(w.prompts.seen.size(), 1);
        EXPECT_EQ(w.prompts.seen[0].title, QString::fromLatin1(c.title));
        EXPECT_EQ(w.prompts.seen[0].text, QString::fromLatin1(c.text));
        EXPECT_EQ(w.prompts.seen[0].buttons, QMessageBox::Yes | QMessageBox::No);
        EXPECT_FALSE(logger.receivedTypes().contains(2));
    }
}

// A logger that never answers the version request: the connect sends it again while the connect may take, then
// disconnects with one message that names the logger; never left half connected.
TEST(FirmwareGate, MissingVersionDisconnectsWithOneMessage)
{
    Logger logger(20, [](SimKnobs& k) {
        k.reply_overrides.insert(QStringLiteral("sys_get_software_version"), QByteArray()); // no answer
    });
    Window w;
    w.expectSilence();
    w.connectTo(address(20));
    EXPECT_EQ(w.recorder.states, (QList<int>{APP_STA_CONN_INIT, APP_STA_DISCONN}));
    EXPECT_EQ(w.window->lastGateOutcome(), MainWindow::GATE_NO_VERSION);
    ASSERT_EQ(w.prompts.seen.size(), 1);
    EXPECT_EQ(w.prompts.seen[0].title, QStringLiteral("Warning"));
    EXPECT_EQ(w.prompts.seen[0].text,
              QStringLiteral("Software-Version No. not received. \r\nNo CMD-Response. (sys_get_software_version)\r\n"
                             "The logger at %1 gave no reply to it for 1.5 s.")
                  .arg(address(20).toString()));
    EXPECT_GE(logger.commandsReceived(QStringLiteral("sys_get_software_version")), 2) << "it was asked again";
    EXPECT_TRUE(w.address()->isEnabled());
    EXPECT_FALSE(w.window->facade()->is_connected());
}

TEST(FirmwareGate, FailuresAfterTheVersionDisconnect)
{
    struct Case {
        const char* command;
        QByteArray reply;
        int outcome;
        PromptRequest::Kind kind;
        const char* title;
        const char* text;
    };
    const Case cases[] = {
        // The capabilities, refused or short of values, say why.
        {"sys_get_system_capabilities", "sys_system_capabilities=1,1,1", MainWindow::GATE_NOT_READY,
         PromptRequest::Warning, "Warning",
         "System capabilities not received. \r\nUnknown CMD-Response.\r\n Response: sys_system_capabilities=1,1,1."},
        {"sys_get_system_capabilities", "ERROR=-1100", MainWindow::GATE_NOT_READY, PromptRequest::Warning, "Warning",
         "System capabilities not received. \r\nThe logger does not know this command (ERROR_CODE_UNKNOWN_SYS_CMD)."},
        {"sys_get_subsystems_rdy", "sys_subsystems_rdy=0", MainWindow::GATE_NOT_READY, PromptRequest::Information,
         "...not ready...", "Logger is not ready, please try again shortly."},
        // No reply at all (after the connect's time for it): what did not come, with the logger's address.
        {"sys_get_subsystems_rdy", QByteArray(), MainWindow::GATE_NOT_READY, PromptRequest::Information,
         "...not ready...",
         "Logger is not ready, please try again shortly.\r\nNo CMD-Response. (sys_get_subsystems_rdy)\r\nThe logger "
         "at %1 gave no reply to it for 1.5 s."},
    };
    int n = 30;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        Logger logger(n, [&](SimKnobs& k) { k.reply_overrides.insert(QString::fromLatin1(c.command), c.reply); });
        Window w;
        if (c.reply.isEmpty())
            w.expectSilence();
        w.connectTo(address(n++));
        EXPECT_EQ(w.recorder.states, (QList<int>{APP_STA_CONN_INIT, APP_STA_DISCONN}));
        EXPECT_EQ(w.window->lastGateOutcome(), c.outcome);
        ASSERT_EQ(w.prompts.seen.size(), 1);
        EXPECT_EQ(w.prompts.seen[0].kind, c.kind);
        EXPECT_EQ(w.prompts.seen[0].title, QString::fromLatin1(c.title));
        EXPECT_EQ(w.prompts.seen[0].text,
                  QString::fromLatin1(c.text).replace(QStringLiteral("%1"), address(n - 1).toString()));
    }
}

// A version reply without its two values, and replies the command channel cannot stay in step with: the
// user is told the reason once. A channel out of step drops the connection, which is reported as any lost
// connection is, in one box; neither the gate nor a page whose command met the fault adds a box of its own.
TEST(FirmwareGate, VersionRepliesThatCannotBeReadSayWhy)
{
    {
        Logger logger(41, [](SimKnobs& k) {
            k.reply_overrides.insert(QStringLiteral("sys_get_software_version"), "software_version=1");
        });
        Window w;
        w.connectTo(address(41));
        EXPECT_EQ(w.window->lastGateOutcome(), MainWindow::GATE_NO_VERSION);
        ASSERT_EQ(w.prompts.seen.size(), 1);
        EXPECT_EQ(w.prompts.seen[0].text,
                  QStringLiteral("Software-Version No. not received. \r\nUnknown CMD-Response.\r\n Response: "
                                 "software_version=1."));
        EXPECT_EQ(w.controller.getState(), APP_STA_DISCONN);
    }
    const QString outOfStep = QStringLiteral("; the command channel is out of step.");
    struct Case {
        const char* what;
        std::function<void(SimKnobs&)> tune;
        QString reasonStart, reasonEnd;
    };
    const Case cases[] = {
        {"frame length 0",
         [](SimKnobs& k) { k.bad_length = 0; },
         QStringLiteral("The logger sent a reply frame of length 0 (allowed: 1 to 100000000)") + outOfStep,
         {}},
        {"huge frame length",
         [](SimKnobs& k) { k.bad_length = 4294967295LL; },
         QStringLiteral("The logger sent a reply frame of length 4294967295 (allowed: 1 to 100000000)") + outOfStep,
         {}},
        // A stray start byte makes the real start byte and three length bytes a length of thousands.
        {"stray header", [](SimKnobs& k) { k.stray_bytes = QByteArray("\xAA", 1); },
         QStringLiteral("The logger's reply frame did not complete within "),
         QStringLiteral(" bytes arrived)") + outOfStep},
    };
    int n = 42;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Logger logger(n, c.tune);
        Window w;
        w.expectSilence();
        w.connectTo(address(n++));
        EXPECT_EQ(w.window->lastGateOutcome(), MainWindow::GATE_NO_VERSION);
        ASSERT_TRUE(vkdtest::wait_until([&] { return w.controller.getState() == APP_STA_DISCONN; }));
        ASSERT_TRUE(
            vkdtest::wait_until([&] { return w.prompts.titles().contains(QStringLiteral("Connection-Error")); }));
        QCoreApplication::processEvents();
        ASSERT_EQ(w.prompts.seen.size(), 1) << w.prompts.titles().join(QLatin1Char(',')).toStdString();
        const QString text = w.prompts.seen[0].text;
        EXPECT_TRUE(text.startsWith(c.reasonStart)) << text.toStdString();
        EXPECT_TRUE(text.endsWith(c.reasonEnd)) << text.toStdString();
        EXPECT_TRUE(w.address()->isEnabled());
    }
}

TEST(FirmwareGate, ConfigurationRequestNotAcknowledged)
{
    Logger logger(40, [](SimKnobs& k) { k.no_record_ack = true; });
    Window w;
    w.expectSilence();
    w.connectTo(address(40));
    EXPECT_EQ(w.recorder.states, (QList<int>{APP_STA_CONN_INIT, APP_STA_CONN_LOG_ON, APP_STA_DISCONN}));
    EXPECT_EQ(w.window->lastGateOutcome(), MainWindow::GATE_NO_CFG);
    ASSERT_GE(w.prompts.seen.size(), 2);
    EXPECT_EQ(w.prompts.seen[1].title, QStringLiteral("Warning"));
    EXPECT_EQ(w.prompts.seen[1].text,
              QStringLiteral("Unable to receive configuration.\r\nThe logger at %1 did not acknowledge the "
                             "configuration request for 1.5 s.")
                  .arg(address(40).toString()));
    EXPECT_GE(logger.receivedTypes().count(2), 2) << "it was asked again";
    // The record time-out reaches the window later; it is shown only while connected, so not now.
    QCoreApplication::processEvents(); // the time-out notice was queued before the gate went on
    EXPECT_EQ(w.prompts.titles().count(QStringLiteral("Timeout")), 0);
}

TEST(InterfaceTree, CapabilitiesDisableMissingInterfacesUntilDisconnect)
{
    // agm 0, gps 0, 4 CAN channels, lte 0, no automotive Ethernet, no RS485 port, EtherCAT -1.
    Logger logger(50, [](SimKnobs& k) {
        k.reply_overrides.insert(QStringLiteral("sys_get_system_capabilities"),
                                 QByteArrayLiteral("sys_system_capabilities=1,0,0,4,0,0,0,-1"));
    });
    Window w;
    w.connectTo(address(50));
    ASSERT_EQ(w.controller.getState(), APP_STA_CONN_LOG_ON);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(w.treeItem(QStringLiteral("CAN-%1").arg(i))->isDisabled(), i >= 4) << i;
    for (const char* off : {"RS485", "RS485-0", "Ethernet", "Ethernet-0", "EtherCAT", "GPS", "LTE", "Accel/Gyro/Mag"})
        EXPECT_TRUE(w.treeItem(QString::fromLatin1(off))->isDisabled()) << off;
    EXPECT_FALSE(w.treeItem(QStringLiteral("Settings"))->isDisabled());

    w.click("pushButton_connect_disconnect");
    ASSERT_EQ(w.controller.getState(), APP_STA_DISCONN);
    for (int i = 0; i < 12; ++i)
        EXPECT_FALSE(w.treeItem(QStringLiteral("CAN-%1").arg(i))->isDisabled()) << i;
    for (const char* on : {"RS485", "RS485-9", "Ethernet", "Ethernet-0", "EtherCAT", "GPS", "LTE", "Accel/Gyro/Mag"})
        EXPECT_FALSE(w.treeItem(QString::fromLatin1(on))->isDisabled()) << on;
}

TEST(Connection, InvalidAddressesAreRefusedWithoutConnecting)
{
    Window w;
    for (const char* text : {"logger.local", "::1", "192.168.1.256", "", "127.0.1", "127.1"}) {
        SCOPED_TRACE(text);
        w.prompts.seen.clear();
        w.address()->setCurrentText(QString::fromLatin1(text));
        w.click("pushButton_connect_disconnect");
        ASSERT_EQ(w.prompts.seen.size(), 1);
        EXPECT_EQ(w.prompts.seen[0].title, QStringLiteral("Invalid IP-address"));
        EXPECT_EQ(w.prompts.seen[0].text, QStringLiteral("Please enter a valid IP-address."));
        EXPECT_TRUE(w.recorder.states.isEmpty());
    }
}

TEST(Connection, AddressIsTrimmedBeforeConnecting)
{
    Logger logger(60);
    Window w;
    w.address()->setCurrentText(QStringLiteral("  ") + address(60).toString() + QStringLiteral("  "));
    w.click("pushButton_connect_disconnect");
    EXPECT_EQ(w.controller.getState(), APP_STA_CONN_LOG_ON);
}

TEST(Connection, RefusedConnectionSaysThatNoLoggerListens)
{
    Window w; // nobody listens on address 61
    w.connectTo(address(61));
    EXPECT_TRUE(w.recorder.states.isEmpty()); // it never left "Disconnected"
    // The error box is queued: it comes once the event loop runs.
    ASSERT_TRUE(vkdtest::wait_until([&] { return !w.prompts.seen.isEmpty(); }));
    EXPECT_EQ(w.prompts.seen[0].title, QStringLiteral("Connection-Error"));
    EXPECT_EQ(w.prompts.seen[0].text,
              QStringLiteral("No VKD logger listens at %1 (Connection refused).").arg(address(61).toString()));
    EXPECT_TRUE(w.address()->isEnabled());
}

// A host that takes the connections and closes the connection at the first command without a byte sent: one box
// says that the connection was lost, with the address and the socket's reason; neither the gate nor a page adds a
// box of its own. (Nothing it sent shows that it is no logger; a logger reset on the way looks the same.)
TEST(Connection, AHostThatClosesAtTheFirstCommandGetsOneBoxThatSaysSo)
{
    Logger logger(64, [](SimKnobs& k) { k.close_on_command = true; });
    Window w;
    w.connectTo(address(64));
    ASSERT_TRUE(vkdtest::wait_until([&] { return w.controller.getState() == APP_STA_DISCONN; }));
    ASSERT_TRUE(vkdtest::wait_until([&] { return w.prompts.titles().contains(QStringLiteral("Connection-Error")); }));
    QCoreApplication::processEvents();
    ASSERT_EQ(w.prompts.seen.size(), 1) << w.prompts.titles().join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(w.prompts.seen[0].text,
              QStringLiteral("The connection to the logger at %1 was lost: The remote host closed the connection.")
                  .arg(address(64).toString()));
    EXPECT_TRUE(w.address()->isEnabled());
}

TEST(Connection, WarningsOfTheFacadeShowOnlyWhileConnected)
{
    Window w;
    emit w.window->facade()->signal_show_error_if_connected(QStringLiteral("Timeout"), QStringLiteral("x"));
    EXPECT_TRUE(w.prompts.seen.isEmpty());

    Logger logger(62);
    w.connectTo(address(62));
    w.prompts.seen.clear();
    emit w.window->facade()->signal_show_error_if_connected(
        QStringLiteral("Timeout"), QStringLiteral("The logger did not acknowledge the GPS configuration in time."));
    ASSERT_EQ(w.prompts.seen.size(), 1);
    EXPECT_EQ(w.prompts.seen[0].title, QStringLiteral("Timeout"));
    EXPECT_EQ(w.prompts.seen[0].kind, PromptRequest::Warning);
}

TEST(Connection, LostLoggerGoesBackToDisconnected)
{
    Logger logger(63);
    Window w;
    w.connectTo(address(63));
    ASSERT_EQ(w.controller.getState(), APP_STA_CONN_LOG_ON);
    logger.closeConnections();
    ASSERT_TRUE(vkdtest::wait_until([&] { return w.controller.getState() == APP_STA_DISCONN; }));
    EXPECT_TRUE(w.address()->isEnabled());
    // Still the logger's configuration on screen, and nothing of it unsaved.
    EXPECT_EQ(w.window->windowTitle(),
              QStringLiteral("Logger ") + address(63).toString() + QStringLiteral(" - Talvo-VKD V2.19 Disconnected"));
}

namespace {

// A firmware image with a manifest that matches it, so the facade agrees to send it.
void installTestImage(Window& w)
{
    const QByteArray image(4096, '\x5A');
    const QString imagePath = vkdtest::outputPath(QStringLiteral("update.enc"));
    const QString manifestPath = vkdtest::outputPath(QStringLiteral("update.enc.manifest"));
    QFile f(imagePath);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(image);
    f.close();
    QFile m(manifestPath);
    ASSERT_TRUE(m.open(QIODevice::WriteOnly));
    m.write("size=" + QByteArray::number(image.size())
            + "\nsha256=" + QCryptographicHash::hash(image, QCryptographicHash::Sha256).toHex() + "\n");
    m.close();
    w.window->facade()->set_update_file(imagePath, manifestPath);
}

} // namespace

TEST(FirmwareUpdate, SentImageCountsDownAndReconnects)
{
    struct Case {
        int major, minor;
        QByteArray hwReply; // the reply to get_mst_cpu_hw_version
        int seconds;
        bool hwAsked;
    };
    const Case cases[] = {
        {1, 60, "mst_cpu_hw_version=2", 30, true},
        {1, 8, "mst_cpu_hw_version=1", 60, true},
        {1, 8, QByteArray(), 60, true}, // no answer counts as hardware version 1
        {1, 7, "mst_cpu_hw_version=2", 60, false},
    };
    int n = 80;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.major << "." << c.minor);
        Logger logger(n, [&](SimKnobs& k) {
            k.software_major = c.major;
            k.software_minor = c.minor;
            k.reply_overrides.insert(QStringLiteral("get_mst_cpu_hw_version"), c.hwReply);
        });
        Window w;
        if (c.hwReply.isEmpty())
            w.expectSilence();
        installTestImage(w);
        w.prompts.answers << QMessageBox::Yes;
        w.connectTo(address(n++));
        EXPECT_EQ(w.window->lastGateOutcome(), MainWindow::GATE_UPDATE_SENT);
        EXPECT_EQ(w.recorder.states, (QList<int>{APP_STA_CONN_INIT, APP_STA_CONN_UPDATE, APP_STA_DISCONN}));
        EXPECT_TRUE(logger.receivedTypes().contains(100));
        EXPECT_FALSE(logger.receivedTypes().contains(2));
        EXPECT_EQ(logger.receivedText(QByteArrayLiteral("get_mst_cpu_hw_version")), c.hwAsked);
        EXPECT_FALSE(w.window->isEnabled());

        auto* countdown = w.window->findChild<DialogDelayDialog*>(QStringLiteral("DialogDelayDialog"));
        ASSERT_NE(countdown, nullptr);
        EXPECT_TRUE(countdown->isVisible());
        EXPECT_EQ(countdown->remainingSeconds(), c.seconds);
        EXPECT_EQ(countdown->findChild<QLabel*>(QStringLiteral("label_title"))->text(),
                  QStringLiteral("Software-Update"));
        EXPECT_EQ(countdown->findChild<QLabel*>(QStringLiteral("label_msg"))->text(),
                  QStringLiteral("Update sent, reconnecting in  %1.").arg(c.seconds));

        // On expiry the window comes back and connects again; the logger still runs the old firmware, so
        // the offer comes again (declined this time).
        w.recorder.states.clear();
        for (int s = 0; s < c.seconds; ++s)
            countdown->timer_delay();
        EXPECT_TRUE(w.window->isEnabled());
        EXPECT_EQ(w.recorder.states, (QList<int>{APP_STA_CONN_INIT, APP_STA_CONN_UPDATE, APP_STA_DISCONN}));
        EXPECT_EQ(w.prompts.seen.size(), 2);
        // The countdown closed and deletes itself.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(w.window->findChild<DialogDelayDialog*>(QStringLiteral("DialogDelayDialog")), nullptr);
    }
}

TEST(FirmwareUpdate, ImageNotSentDisconnectsWithTimeoutBox)
{
    // The build's placeholder image has no manifest: the facade refuses to send it.
    Logger logger(90, [](SimKnobs& k) { k.software_minor = 60; });
    Window w;
    w.prompts.answers << QMessageBox::Yes;
    w.connectTo(address(90));
    EXPECT_EQ(w.window->lastGateOutcome(), MainWindow::GATE_UPDATE_FAILED);
    EXPECT_EQ(w.recorder.states, (QList<int>{APP_STA_CONN_INIT, APP_STA_CONN_UPDATE, APP_STA_DISCONN}));
    ASSERT_EQ(w.prompts.seen.size(), 2);
    EXPECT_EQ(w.prompts.seen[1].title, QStringLiteral("Timeout"));
    EXPECT_EQ(w.prompts.seen[1].text, QStringLiteral("Timeout sending update."));
    EXPECT_FALSE(logger.receivedTypes().contains(100));
    EXPECT_TRUE(w.window->isEnabled());
}

TEST(TransparentMode, SwitchTurnsAllRs485CpusOverAndBack)
{
    Logger logger(91);
    Window w;
    w.prompts.answers << QMessageBox::Yes; // stop logging: "Connected - Logging Disabled"
    w.connectTo(address(91));
    ASSERT_EQ(w.controller.getState(), APP_STA_CONN_LOG_OFF);
    auto* sw = w.child<SlideSwitch>(QStringLiteral("transpmodeSwitch"));
    QTest::mouseClick(sw, Qt::LeftButton);
    EXPECT_EQ(w.controller.getState(), APP_STA_CONN_TRANSPARENT);
    EXPECT_TRUE(logger.receivedText("sys_set_transparent_mode(1)\r\n"));
    QTest::mouseClick(sw, Qt::LeftButton);
    EXPECT_EQ(w.controller.getState(), APP_STA_CONN_LOG_OFF);
    EXPECT_TRUE(logger.receivedText("sys_set_transparent_mode(0)\r\n"));

    // A refusal puts the switch back and keeps the state.
    logger.setKnobs([](SimKnobs& k) { k.error_code = -1100; });
    QTest::mouseClick(sw, Qt::LeftButton);
    EXPECT_FALSE(sw->isSwitchedOn());
    EXPECT_EQ(w.controller.getState(), APP_STA_CONN_LOG_OFF);
}

// While a new connection is in "Connected - Init" (here waiting for a version that does not come), the title names
// the logger being connected, not the one of the connection before.
TEST(Connection, TheTitleNamesTheLoggerBeingConnected)
{
    Logger first(65);
    Logger second(66, [](SimKnobs& k) {
        k.reply_overrides.insert(QStringLiteral("sys_get_software_version"), QByteArray()); // no answer
    });
    Window w;
    w.connectTo(address(65));
    ASSERT_EQ(w.controller.getState(), APP_STA_CONN_LOG_ON);
    w.click("pushButton_connect_disconnect");
    w.expectSilence();
    QStringList titlesInInit;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (w.controller.getState() == APP_STA_CONN_INIT && !titlesInInit.contains(w.window->windowTitle()))
            titlesInInit << w.window->windowTitle();
    });
    watch.start(5);
    w.connectTo(address(66));
    watch.stop();
    EXPECT_EQ(titlesInInit, QStringList{QStringLiteral("Logger ") + address(66).toString()
                                        + QStringLiteral(" - Talvo-VKD V2.19 Connected - Init")});
}

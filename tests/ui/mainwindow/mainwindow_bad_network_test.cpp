// The main window on a bad network: a logger behind loopback fault servers (delay, silence, resets), a host that
// never takes the connection, one that is a web server. The window never stops handling events for long, and
// every lost or silent logger is told once, with the reason.
#include "mainwindow_support.h"

#include "cmd_handler_class.h"
#include "data_handler_class.h"
#include "fault_proxy.h"
#include "wait_until.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>

using namespace mwtest;

namespace {

void setConnectTimeout(const Window& w, int ms)
{
    LinkTimeouts t = vkdtest::generousTimeouts();
    t.connect_ms = ms;
    w.window->facade()->set_timeouts(t);
}

// Lets every queued notice of the link run, so that a second box, had there been one, is there too.
void settle()
{
    vkdtest::wait_until([] { return false; }, 300);
}

} // namespace

// Nothing answers the connection's handshake: the window goes on handling events while it waits, and the
// text names the address.
TEST(BadNetwork, AListenerThatNeverAcceptsNeitherHoldsTheWindowNorGoesUnsaid)
{
    vkdtest::NeverAcceptingListener listener(address(100));
    ASSERT_TRUE(listener.ok());
    Window w;
    setConnectTimeout(w, 2500);
    GapMeter gaps;
    QElapsedTimer clock;
    clock.start();
    w.connectTo(address(100));
    EXPECT_GE(clock.elapsed(), 2000); // it did wait for the logger
    expectNoLongGap(gaps);
    ASSERT_TRUE(vkdtest::wait_until([&] { return !connectionErrors(w).isEmpty(); }));
    EXPECT_EQ(connectionErrors(w),
              QStringList{QStringLiteral("No VKD logger answered at %1 within 2.5 s.").arg(address(100).toString())});
    EXPECT_EQ(w.controller.getState(), APP_STA_DISCONN);
    EXPECT_TRUE(w.address()->isEnabled());
}

// A logger that stops answering without closing anything (power lost, out of Wi-Fi range): after three
// keep-alive periods of nothing at all from it, the program disconnects and says so.
TEST(BadNetwork, ALoggerThatGoesSilentIsDisconnectedWithTheReason)
{
    Logger logger(104);
    vkdtest::FaultProxy proxy(address(105), address(104));
    ASSERT_TRUE(proxy.start_listening());
    Window w;
    GapMeter gaps;
    LinkTimeouts t = vkdtest::generousTimeouts();
    t.keep_alive_ms = 2000;
    w.window->facade()->set_timeouts(t);
    w.connectTo(address(105));
    ASSERT_EQ(w.controller.getState(), APP_STA_CONN_LOG_ON);
    proxy.silent = true;
    ASSERT_TRUE(vkdtest::wait_until([&] { return w.controller.getState() == APP_STA_DISCONN; }, 30000));
    ASSERT_TRUE(vkdtest::wait_until([&] { return !connectionErrors(w).isEmpty(); }));
    settle();
    EXPECT_EQ(connectionErrors(w),
              QStringList{QStringLiteral("The logger at %1 stopped answering.").arg(address(105).toString())});
    expectNoLongGap(gaps);
}

// A web server on the logger's ports is named for what it is, not "the logger".
TEST(BadNetwork, AWebServerIsNamedNoVkdLogger)
{
    vkdtest::HttpServerStandIn server(address(106));
    ASSERT_TRUE(server.start_listening());
    Window w;
    GapMeter gaps;
    w.expectSilence();
    w.connectTo(address(106));
    ASSERT_TRUE(vkdtest::wait_until([&] { return w.controller.getState() == APP_STA_DISCONN; }));
    ASSERT_TRUE(vkdtest::wait_until([&] { return !connectionErrors(w).isEmpty(); }));
    settle();
    ASSERT_EQ(w.prompts.seen.size(), 1) << w.prompts.titles().join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(connectionErrors(w),
              QStringList{QStringLiteral("The host at %1 did not answer as a VKD logger (it sent \"HTTP/1.1 400 Bad "
                                         "Request\").")
                              .arg(address(106).toString())});
    expectNoLongGap(gaps);
}

// The connection is reset at a command of the connect steps (the 12th is a page's, after the gate has
// stopped logging): the user is told once that the connection was lost, and no page adds a box of its own.
TEST(BadNetwork, AResetDuringTheConnectStepsIsToldOnceAsALostConnection)
{
    int n = 110;
    for (int at : {2, 5, 12}) {
        SCOPED_TRACE(at);
        n += 2;
        Logger logger(n);
        vkdtest::FaultProxy proxy(address(n + 1), address(n));
        ASSERT_TRUE(proxy.start_listening());
        proxy.reset_at_command = at;
        Window w;
        GapMeter gaps;
        w.prompts.answers << QMessageBox::Yes;
        w.connectTo(address(n + 1));
        ASSERT_TRUE(vkdtest::wait_until([&] { return w.controller.getState() == APP_STA_DISCONN; }));
        ASSERT_TRUE(vkdtest::wait_until([&] { return !connectionErrors(w).isEmpty(); }));
        settle();
        QStringList others;
        for (const PromptRequest& r : w.prompts.seen)
            if (r.title != QStringLiteral("Connection-Error") && r.kind != PromptRequest::Question)
                others << r.title + QStringLiteral(": ") + r.text;
        EXPECT_TRUE(others.isEmpty()) << others.join(QLatin1Char('|')).toStdString();
        ASSERT_EQ(connectionErrors(w).size(), 1);
        EXPECT_TRUE(connectionErrors(w).first().startsWith(
            QStringLiteral("The connection to the logger at %1 was lost: ").arg(address(n + 1).toString())))
            << connectionErrors(w).first().toStdString();
        expectNoLongGap(gaps);
    }
}

// Six drops of three kinds, each told once, whichever notice of it the event loop handles first.
TEST(BadNetwork, EveryDropIsToldOnce)
{
    Logger logger(130);
    vkdtest::FaultProxy proxy(address(131), address(130));
    ASSERT_TRUE(proxy.start_listening());
    Window w;
    GapMeter gaps;
    const std::function<void()> drops[] = {
        [&] { logger.closeConnections(); },         // the logger goes away
        [&] { proxy.reset_all_connections(); },     // a reset on the way
        [&] { proxy.reset_command_connections(); }, // only the command connection
    };
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        w.prompts.seen.clear();
        w.connectTo(address(131));
        ASSERT_EQ(w.controller.getState(), APP_STA_CONN_LOG_ON);
        ASSERT_TRUE(vkdtest::wait_until([&] { return logger.connectionCount() == 1; }));
        drops[round % 3]();
        ASSERT_TRUE(vkdtest::wait_until([&] { return w.controller.getState() == APP_STA_DISCONN; }));
        ASSERT_TRUE(vkdtest::wait_until([&] { return !connectionErrors(w).isEmpty(); }));
        settle();
        EXPECT_EQ(w.prompts.seen.size(), 2) << w.prompts.titles().join(QLatin1Char(',')).toStdString();
        EXPECT_EQ(connectionErrors(w).size(), 1);
        // The logger has seen the connections go before the next round connects.
        ASSERT_TRUE(vkdtest::wait_until([&] { return logger.connectionCount() == 0; }));
    }
    expectNoLongGap(gaps);
}

// The command connection is reset while the live data goes on: the next record write and configuration
// request fail at once instead of waiting out their time-out.
TEST(BadNetwork, AfterTheCommandConnectionIsLostWritesAndRequestsFailAtOnce)
{
    Logger logger(132);
    vkdtest::FaultProxy proxy(address(133), address(132));
    ASSERT_TRUE(proxy.start_listening());
    Window w(Window::AsBuilt{}); // the program's time-outs: 8 s for a record
    GapMeter gaps;
    w.connectTo(address(133));
    ASSERT_EQ(w.controller.getState(), APP_STA_CONN_LOG_ON);
    Logger_Data_Handler_Class* f = w.window->facade();
    settle(); // the configuration of the connect steps is in
    const uint8_t gps = f->terminal_struct->cfg_gps.enabled;
    proxy.reset_command_connections();
    ASSERT_TRUE(vkdtest::wait_until([&] { return !f->cmd_handler->is_socket_connected(); }));
    QElapsedTimer clock;
    clock.start();
    f->cmd_write_gps_enabled(gps ? 0 : 1);
    EXPECT_LT(clock.elapsed(), 1000);
    clock.restart();
    EXPECT_FALSE(f->cmd_request_cfg());
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_FALSE(f->last_error.isEmpty());
    // Nor was the record taken as an offline edit.
    EXPECT_EQ(f->terminal_struct->cfg_gps.enabled, gps);
    expectNoLongGap(gaps);
}

// While it connects, the window shows what it waits for, with Cancel; Cancel ends the attempt at once and quietly.
TEST(BadNetwork, ConnectingShowsProgressAndCancelEndsItQuietly)
{
    vkdtest::NeverAcceptingListener listener(address(108));
    ASSERT_TRUE(listener.ok());
    Window w;
    GapMeter gaps;
    setConnectTimeout(w, 20000);
    QString shown;
    QTimer::singleShot(900, [&] {
        auto* dialog = w.window->findChild<QDialog*>(QStringLiteral("LinkWaitDialog"));
        if (!dialog || !dialog->isVisible())
            return;
        shown = dialog->findChild<QLabel*>(QStringLiteral("label_wait"))->text();
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
    });
    QElapsedTimer clock;
    clock.start();
    w.connectTo(address(108));
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_EQ(shown, QStringLiteral("Connecting to the logger at %1...").arg(address(108).toString()));
    settle();
    EXPECT_TRUE(w.prompts.seen.isEmpty()) << w.prompts.titles().join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(w.controller.getState(), APP_STA_DISCONN);
    EXPECT_FALSE(w.window->findChild<QDialog*>(QStringLiteral("LinkWaitDialog"))->isVisible());
    expectNoLongGap(gaps);
}

// The connect's steps on a link that stalls or is slow, the window and its link built as the program builds them
// (no time-out set by the test; the link's clock scaled where a test would otherwise take minutes): a connect ends
// ready, or disconnected with one message that names the logger; a lost live-data connection ends it there;
// the wait window comes up once for it; what the user did not start (the process dialogs' polls, the orientation
// re-read) holds nothing; a reconnect right after a drop is not ended by the old connection's notices.
#include "mainwindow_support.h"

#include "cmd_handler_class.h"
#include "data_handler_class.h"
#include "dialogcmdprogresspoll.h"
#include "link_wait.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <QTimer>

using namespace mwtest;

namespace {

// Samples, every 5 ms while it lives, whether the wait window is up and whether the GUI thread waits for a reply.
class WaitWatch {
public:
    explicit WaitWatch(const Window& w) : wait(waitWindow(w))
    {
        EXPECT_NE(wait, nullptr);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            const bool up = wait && wait->isVisible();
            shown += up;
            showings += up && !wasUp;
            wasUp = up;
            waited += linkwait::depth() > 0;
        });
        timer.start(5);
    }
    int shown = 0;    // samples with the window up
    int showings = 0; // times it came up
    int waited = 0;   // samples in a wait for a reply

private:
    QDialog* wait;
    bool wasUp = false;
    QTimer timer;
};

// The connect has ended as it may: ready ("Connected - Logging Disabled", the window answers Yes to the logging
// question) without a box, or, unless `mustBeReady`, disconnected with exactly one box that names the logger.
void expectReadyOrToldOnce(const SlowLink& link, bool mustBeReady)
{
    const Window& w = link.w;
    const QStringList boxes = boxesBesidesTheQuestion(w);
    const std::string seen = boxes.join(QLatin1Char('|')).toStdString();
    ASSERT_NE(w.controller.getState(), APP_STA_CONN_INIT) << "left half connected; " << seen;
    if (w.controller.getState() == APP_STA_CONN_LOG_OFF) {
        EXPECT_TRUE(boxes.isEmpty()) << seen;
        return;
    }
    EXPECT_FALSE(mustBeReady) << "not ready: " << seen;
    EXPECT_EQ(w.controller.getState(), APP_STA_DISCONN);
    ASSERT_EQ(boxes.size(), 1) << seen;
    EXPECT_TRUE(boxes.first().contains(link.at.toString())) << seen;
}

} // namespace

struct Stall {
    int programMs;    // how long the link forwards nothing
    int atCommand;    // from this command of the connection on
    bool mustBeReady; // whether the connect must end ready
    int n;            // the logger's address; the proxy's is the next
};

class ConnectStall : public ::testing::TestWithParam<Stall> {};

// Nothing passes for a while from one of the connect's commands on, then everything does and the logger answers
// as ever: the connect goes on once the logger answers again, and is never left in "Connected - Init" (checked a
// minute after the stall).
TEST_P(ConnectStall, EndsReadyOrSaysWhyOnce)
{
    const Stall p = GetParam();
    vkdtest::ScaledLinkClock clock(0.2);
    SlowLink link(p.n, 0);
    link.proxy.stall_ms = vkdtest::ScaledLinkClock::ms(p.programMs);
    link.proxy.stall_at_command = p.atCommand;
    GapMeter gaps;
    link.connect();
    expectReadyOrToldOnce(link, p.mustBeReady);
    letTheLinkSettle(60000);
    expectReadyOrToldOnce(link, p.mustBeReady);
    expectNoLongGap(gaps);
}

// From the version request on, and (8 s) from the logging page's storage refresh on, which the connect's
// "Connected - Logging Disabled" starts before the configuration is requested.
INSTANTIATE_TEST_SUITE_P(Stall8s, ConnectStall,
                         ::testing::Values(Stall{8000, 1, true, 180}, Stall{8000, 5, true, 198}));
INSTANTIATE_TEST_SUITE_P(Stall12s, ConnectStall, ::testing::Values(Stall{12000, 1, false, 182}));

// Replies 3.5 s late each way (a round trip of 7 s, longer than a connection's first reply may take): the connect
// ends ready or says why once.
TEST(ConnectSlow, RepliesThreeAndAHalfSecondsLateEachWayEndReadyOrSayWhyOnce)
{
    vkdtest::ScaledLinkClock clock(0.2);
    SlowLink link(184, 3500);
    GapMeter gaps;
    link.connect();
    expectReadyOrToldOnce(link, false);
    letTheLinkSettle(20000);
    expectReadyOrToldOnce(link, false);
    expectNoLongGap(gaps);
}

// A slow connect (a round trip of 3 s for each of its steps) shows the wait window once, for the whole connect.
TEST(ConnectSlow, TheWaitWindowComesUpOnceForTheWholeConnect)
{
    vkdtest::ScaledLinkClock clock(0.25);
    SlowLink link(186, 1500);
    GapMeter gaps;
    {
        WaitWatch watch(link.w);
        link.connect();
        ASSERT_EQ(link.w.controller.getState(), APP_STA_CONN_LOG_OFF);
        EXPECT_EQ(watch.showings, 1);
    }
    expectNoLongGap(gaps);
}

// The live-data connection is reset while the connect's steps wait for a slow logger: the connect ends there,
// with one message, and goes on with no further step.
TEST(ConnectSlow, ALiveDataResetDuringTheConnectEndsItWithOneMessage)
{
    vkdtest::ScaledLinkClock clock(0.25);
    SlowLink link(188, 1500);
    link.proxy.reset_live_at_command = 2;
    Window& w = link.w;
    GapMeter gaps;
    link.connect();
    EXPECT_EQ(w.controller.getState(), APP_STA_DISCONN);
    letTheLinkSettle();
    EXPECT_EQ(w.recorder.states, (QList<int>{APP_STA_CONN_INIT, APP_STA_DISCONN}));
    expectToldOnceAsLost(w, link.at);
    EXPECT_FALSE(link.logger.receivedTypes().contains(2)) << "the configuration was still requested";
    expectNoLongGap(gaps);
}

// The Ping dialog at a round trip of 1.8 s, clicked while the keep-alive waits for its reply: after the start
// command the user gave, its polls hold no input and show no wait window, and they reach the logger after the
// start, until the ping has finished.
TEST(ConnectSlow, ThePingDialogsPollsHoldNothingAndFollowItsStart)
{
    vkdtest::ScaledLinkClock clock(0.25);
    SlowLink link(190, 900);
    Window& w = link.w;
    GapMeter gaps;
    link.connect();
    ASSERT_EQ(w.controller.getState(), APP_STA_CONN_LOG_OFF);
    letTheLinkSettle();
    QWidget* settings = w.page(QStringLiteral("Logger_Settings_View"));
    ASSERT_NE(settings, nullptr);
    link.logger.logger()->clear_received();
    w.window->facade()->req_keep_alive();                                     // on the wire when Ping is clicked
    settings->findChild<QPushButton*>(QStringLiteral("pushButton"))->click(); // returns with the start's reply
    DialogCmdProgressPoll* dialog = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<DialogCmdProgressPoll*>(top))
            dialog = d;
    ASSERT_NE(dialog, nullptr);
    auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("okButton"));
    {
        WaitWatch watch(w);
        ASSERT_TRUE(vkdtest::wait_until([&] { return ok->isEnabled(); }, 30000));
        EXPECT_EQ(watch.shown, 0) << "the wait window came up";
        EXPECT_EQ(watch.waited, 0) << "the window waited for a poll's reply";
    }
    EXPECT_TRUE(dialog->findChild<QLabel*>(QStringLiteral("statusNfo"))
                    ->text()
                    .endsWith(QStringLiteral("<FONT COLOR=green>Ping finished: 3 replies, average 1.9 ms</FONT>")))
        << dialog->findChild<QLabel*>(QStringLiteral("statusNfo"))->text().toStdString();
    QList<QByteArray> process;
    for (const SimLogger::Received& r : link.logger.received())
        if (r.type == 1 && (r.payload.startsWith("sys_start_process") || r.payload.startsWith("sys_get_proc_status")))
            process << r.payload.left(r.payload.indexOf('('));
    ASSERT_FALSE(process.isEmpty());
    EXPECT_EQ(process.first(), QByteArray("sys_start_process")) << process.join(',').toStdString();
    EXPECT_EQ(process.count("sys_start_process"), 1);
    delete dialog;
    expectNoLongGap(gaps);
}

// Connected and ready, the link stalls for exactly the three keep-alive periods (15 s): the user is told that the
// logger stopped answering.
TEST(ConnectSlow, AStallOfFifteenSecondsWhileReadyIsTold)
{
    vkdtest::ScaledLinkClock clock(0.25);
    SlowLink link(192, 0);
    Window& w = link.w;
    link.connect();
    ASSERT_EQ(w.controller.getState(), APP_STA_CONN_LOG_OFF);
    letTheLinkSettle();
    GapMeter gaps;
    link.proxy.stall_for(vkdtest::ScaledLinkClock::ms(15000));
    letTheLinkSettle(20000);
    EXPECT_EQ(w.controller.getState(), APP_STA_DISCONN);
    EXPECT_EQ(connectionErrors(w),
              QStringList{QStringLiteral("The logger at %1 stopped answering.").arg(link.at.toString())});
    expectNoLongGap(gaps);
}

// A reset on the way is said to be one, and a logger that closes its connections is said to close them.
TEST(ConnectSlow, AResetIsToldAsOne)
{
    SlowLink link(194, 0);
    Window& w = link.w;
    const std::function<void()> drops[] = {[&] { link.proxy.reset_all_connections(); },
                                           [&] { link.logger.closeConnections(); }};
    const char* said[] = {"was lost: The connection was reset", "closed the connection"};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(said[i]);
        w.prompts.seen.clear();
        w.prompts.answers << QMessageBox::Yes;
        link.connect();
        ASSERT_EQ(w.controller.getState(), APP_STA_CONN_LOG_OFF);
        ASSERT_TRUE(vkdtest::wait_until([&] { return link.logger.connectionCount() == 1; }));
        drops[i]();
        ASSERT_TRUE(vkdtest::wait_until([&] { return !connectionErrors(w).isEmpty(); }));
        letTheLinkSettle();
        ASSERT_EQ(connectionErrors(w).size(), 1);
        EXPECT_TRUE(connectionErrors(w).first().contains(QLatin1String(said[i])))
            << connectionErrors(w).first().toStdString();
        ASSERT_TRUE(vkdtest::wait_until([&] { return link.logger.connectionCount() == 0; }));
    }
}

// The logger goes away, and the user connects again before the window has handled the channels' notices of the
// drop: the notices of the old connection do not end the new one.
TEST(ConnectSlow, AReconnectRightAfterADropIsNotEndedByTheOldConnectionsNotices)
{
    SlowLink link(196, 0);
    Window& w = link.w;
    link.connect();
    ASSERT_EQ(w.controller.getState(), APP_STA_CONN_LOG_OFF);
    letTheLinkSettle();
    Logger_Data_Handler_Class* f = w.window->facade();
    link.logger.closeConnections();
    // Both channels notice the end in their own threads; the window handles nothing meanwhile.
    for (int i = 0; i < 5000 && (f->cmd_handler->is_socket_connected() || f->data_handler->is_socket_connected()); ++i)
        QThread::msleep(1);
    QThread::msleep(50);
    ASSERT_FALSE(f->is_connected());
    w.prompts.answers << QMessageBox::Yes;
    link.connect();
    ASSERT_EQ(w.controller.getState(), APP_STA_CONN_LOG_OFF);
    letTheLinkSettle();
    EXPECT_EQ(w.controller.getState(), APP_STA_CONN_LOG_OFF);
    EXPECT_TRUE(connectionErrors(w).isEmpty()) << connectionErrors(w).join(QLatin1Char('|')).toStdString();
}

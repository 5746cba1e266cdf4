// The main window and its link as the program builds them (no time-out set by the test), against a simulated
// logger whose replies come late, as over a congested cellular link: the TCP handshake is quick (a proxy near the
// program takes it), every reply is late. A slow logger connects to ready; connected and idle, nothing the user
// did not start shows the wait window or holds input; a reset before the first reply is a lost connection, told
// once; a cancelled log-file refresh keeps the list.
//
// Where a test would otherwise run for minutes, the link's clock runs faster (ScaledLinkClock) and the proxy's
// delay with it: every length keeps its proportion to the program's own, and none is set by the test.
#include "mainwindow_support.h"

#include "link_wait.h"
#include "wait_until.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

using namespace mwtest;

struct Late {
    int lateMs;   // each way
    double clock; // the link's clock for the test
    int n;        // the logger's address; the proxy's is the next
};

class SlowLogger : public ::testing::TestWithParam<Late> {};

// Replies 600, 900 and 1,500 ms late each way (round trips of 1.2, 1.8 and 3 s): every connect step gets its
// reply in time, the window ends up ready with nothing to complain about, and it never stops handling events
// for long. The first case runs on the program's own clock.
TEST_P(SlowLogger, ConnectsToReady)
{
    const Late p = GetParam();
    vkdtest::ScaledLinkClock clock(p.clock);
    SlowLink link(p.n, p.lateMs);
    Window& w = link.w;
    GapMeter gaps;
    link.connect();
    EXPECT_EQ(w.window->lastGateOutcome(), MainWindow::GATE_READY);
    EXPECT_EQ(w.controller.getState(), APP_STA_CONN_LOG_OFF);
    letTheLinkSettle();
    EXPECT_EQ(w.controller.getState(), APP_STA_CONN_LOG_OFF);
    EXPECT_TRUE(boxesBesidesTheQuestion(w).isEmpty())
        << boxesBesidesTheQuestion(w).join(QLatin1Char('|')).toStdString();
    expectNoLongGap(gaps);
    EXPECT_EQ(link.logger.receivedTypes().count(2), 1) << "the configuration was requested once";
}

INSTANTIATE_TEST_SUITE_P(Late600ms, SlowLogger, ::testing::Values(Late{600, 1.0, 150}));
INSTANTIATE_TEST_SUITE_P(Late900ms, SlowLogger, ::testing::Values(Late{900, 0.25, 152}));
INSTANTIATE_TEST_SUITE_P(Late1500ms, SlowLogger, ::testing::Values(Late{1500, 0.25, 154}));

// Connected and idle for a minute at a round trip of 0.9 s: the keep-alives go out every 5 s as ever, but
// nothing the user did not start shows the wait window or keeps input from the window.
TEST(SlowLoggerIdle, AMinuteIdleShowsNoWaitWindowAndHoldsNoInput)
{
    vkdtest::ScaledLinkClock clock(0.1);
    SlowLink link(156, 450);
    Window& w = link.w;
    const vkdtest::SimulatedLogger& logger = link.logger;
    GapMeter gaps;
    link.connect();
    ASSERT_EQ(w.controller.getState(), APP_STA_CONN_LOG_OFF);
    letTheLinkSettle(); // the last replies of the connect steps
    QDialog* wait = waitWindow(w);
    ASSERT_NE(wait, nullptr);
    int shown = 0;
    int waited = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        shown += wait->isVisible();
        waited += linkwait::depth() > 0;
    });
    watch.start(5);
    const int keepAlivesBefore = logger.commandsReceived(QStringLiteral("sys_get_software_version"));
    vkdtest::wait_until([] { return false; }, vkdtest::ScaledLinkClock::ms(60000));
    watch.stop();
    const int keepAlives = logger.commandsReceived(QStringLiteral("sys_get_software_version")) - keepAlivesBefore;
    EXPECT_GE(keepAlives, 10) << "the link was kept alive";
    EXPECT_EQ(shown, 0) << "the wait window came up";
    EXPECT_EQ(waited, 0) << "the window waited for a reply nobody asked for";
    expectNoLongGap(gaps);
    EXPECT_EQ(w.controller.getState(), APP_STA_CONN_LOG_OFF);
    EXPECT_TRUE(boxesBesidesTheQuestion(w).isEmpty())
        << boxesBesidesTheQuestion(w).join(QLatin1Char('|')).toStdString();
}

// The connection is reset before the logger's first reply has come (a slow connect): that is a lost
// connection, told once, and no page adds a box of its own. A host that never sent a byte is not said to be
// no logger.
TEST(SlowLoggerDrops, AResetBeforeTheFirstReplyIsToldOnceAsALostConnection)
{
    vkdtest::ScaledLinkClock clock(0.25);
    SlowLink link(158, 600);
    link.proxy.reset_at_command = 1;
    Window& w = link.w;
    GapMeter gaps;
    link.connect();
    ASSERT_TRUE(vkdtest::wait_until([&] { return w.controller.getState() == APP_STA_DISCONN; }));
    letTheLinkSettle();
    // The host had not sent a byte: nothing says it is not a logger.
    expectToldOnceAsLost(w, link.at);
    expectNoLongGap(gaps);
}

// Cancel in the wait window of a log-file refresh: the list stays as it was, and the page says that it was not
// refreshed until a refresh completes.
TEST(SlowLoggerDrops, ACancelledLogFileRefreshKeepsTheList)
{
    vkdtest::ScaledLinkClock clock(0.25);
    const QString storage = vkdtest::outputPath(QStringLiteral("logger_storage"));
    QDir(storage).removeRecursively();
    QDir().mkpath(storage);
    for (const char* name : {"LOG_0001.rld", "LOG_0002.rld", "LOG_0003.rld"}) {
        QFile f(storage + QLatin1Char('/') + QString::fromLatin1(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(1000, 'x'));
    }
    SlowLink link(160, 600, storage);
    Window& w = link.w;
    GapMeter gaps;
    link.connect();
    ASSERT_EQ(w.controller.getState(), APP_STA_CONN_LOG_OFF);
    letTheLinkSettle();
    auto* table = w.child<QTableWidget>(QStringLiteral("tableWidget_log_files"));
    const auto names = [table] {
        QStringList n;
        for (int r = 0; r < table->rowCount(); ++r)
            n << table->item(r, 0)->text();
        return n;
    };
    const QStringList before = names();
    ASSERT_GE(before.size(), 3); // and the recording that the connect stopped

    auto* group = w.child<QGroupBox>(QStringLiteral("groupBox_storage"));
    QDialog* wait = waitWindow(w);
    // A refresh asks for the free storage, then for the list; Cancel in the wait for either (none: it completes).
    for (const char* step : {"sys_get_logfiles", "", "sys_get_disc_space_info"}) {
        SCOPED_TRACE(step);
        const QString command = QString::fromLatin1(step);
        QString cancelled;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            const QString text = wait->findChild<QLabel*>(QStringLiteral("label_wait"))->text();
            if (command.isEmpty() || !wait->isVisible() || !cancelled.isEmpty() || !text.contains(command))
                return;
            cancelled = text;
            wait->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
        });
        watch.start(5);
        const int shownBefore = w.prompts.seen.size();
        w.click("pushButton_refresh_storage");
        watch.stop();
        ASSERT_EQ(cancelled.isEmpty(), command.isEmpty()) << "the wait window to cancel did not come";
        letTheLinkSettle();
        EXPECT_EQ(names(), before);
        EXPECT_TRUE(table->isEnabled());
        EXPECT_EQ(w.prompts.seen.size(), shownBefore) << w.prompts.titles().join(QLatin1Char(',')).toStdString();
        EXPECT_EQ(group->title(), command.isEmpty() ? QStringLiteral("Storage")
                                                    : QStringLiteral("Storage (log-file list not refreshed)"));
    }
    EXPECT_EQ(w.controller.getState(), APP_STA_CONN_LOG_OFF);
    expectNoLongGap(gaps);
}

// The process dialogs: start, status polls, the coloured log, the bar, the time-out with its kill, and closing.
#include "dialogorphanedinodes.h"
#include "dialogping.h"
#include "settings_test_support.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace settingstest;

namespace {

// Poll intervals so long that the dialog's own timer never fires during a test: the test calls the poll step
// itself. Time-out and interval keep the production ratio.
constexpr uint32_t kScale = 1000000;

// The process dialog the page opened last, or null.
template <typename T>
T* openDialog()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (T* d = qobject_cast<T*>(w))
            if (d->isVisible())
                return d;
    return nullptr;
}

// Deletes every process dialog still open after a test.
struct DialogSweeper {
    ~DialogSweeper()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<DialogCmdProgressPoll*>(w))
                delete w;
    }
};

struct InterfaceList {
    explicit InterfaceList(const QList<settings::NetworkInterfaceInfo>& list)
    {
        DialogPing::setNetworkInterfaceSource([list] { return list; });
    }
    ~InterfaceList() { DialogPing::setNetworkInterfaceSource({}); }
};

QString statusText(DialogCmdProgressPoll* d)
{
    return d->findChild<QLabel*>(QStringLiteral("statusNfo"))->text();
}

QProgressBar* bar(DialogCmdProgressPoll* d)
{
    return d->findChild<QProgressBar*>(QStringLiteral("progressBar"));
}

// Runs the deletions that closing asked for; true once the dialog is gone.
bool deleted(const QPointer<DialogCmdProgressPoll>& d)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return d.isNull();
}

bool pollTimerActive(DialogCmdProgressPoll* d)
{
    for (QTimer* t : d->findChildren<QTimer*>(QString(), Qt::FindDirectChildrenOnly))
        if (t->isActive())
            return true;
    return false;
}

bool okEnabled(DialogCmdProgressPoll* d)
{
    return d->findChild<QPushButton*>(QStringLiteral("okButton"))->isEnabled();
}

QByteArray status(int state, int progress, const QByteArray& green = {}, const QByteArray& red = {},
                  const QByteArray& black = {})
{
    return SimSystemSettings::proc_status(state, progress, green, red, black);
}

void setScript(PageFixture& f, int process, const QList<QByteArray>& script)
{
    f.system()->change([&](SimSystemSettings& s) { s.processes[process].script = script; });
}

} // namespace

TEST(ProcessDialogs, StatusRows)
{
    struct Row {
        QByteArray reply;
        QString log; // the whole log after this poll
        bool ended;
        bool red;
    };
    struct Case {
        const char* name;
        QList<Row> rows;
    };
    const QString red = QStringLiteral("<FONT COLOR=red>%1</FONT>");
    const QString black = QStringLiteral("<FONT COLOR=black>%1</FONT>");
    const QString green = QStringLiteral("<FONT COLOR=green>%1</FONT>");
    const Case cases[] = {
        {"running, then finished",
         {{status(0, 10, "", "", "x"), "", false, false},
          {status(0, 20, "", "", "Busy"), black.arg("Busy"), false, false},
          {status(0, 30, "ok", "bad", "Busy"), black.arg("Busy") + red.arg("bad") + black.arg("Busy") + green.arg("ok"),
           false, false},
          {status(1, 100, "Done"),
           black.arg("Busy") + red.arg("bad") + black.arg("Busy") + green.arg("ok") + green.arg("Done"), true, false}}},
        {"failed", {{status(2, 0, "Disk error"), green.arg("Disk error"), true, true}}},
        {"no reply text", {{"ERROR=-1103", green.arg("No CMD Reply.."), true, true}}},
        {"three dots never shown, markup shown as text",
         {{status(0, 0, "...", "...red", "<b>bold</b> & more"), black.arg("&lt;b&gt;bold&lt;/b&gt; &amp; more"), false,
           false}}},
        {"fewer than five fields",
         {{"0^]5^]Step", green.arg("Step"), false, false}, {"1", green.arg("Step"), true, false}}},
        {"a state that is no number is running", {{"x^]1^]^]^]Work", black.arg("Work"), false, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DialogSweeper sweep;
        PageFixture f(30);
        QList<QByteArray> script;
        for (const Row& r : c.rows)
            script << r.reply;
        if (c.rows.first().reply.startsWith("ERROR"))
            f.setKnobs(
                [](SimKnobs& k) { k.reply_overrides.insert(QStringLiteral("sys_get_proc_status"), "ERROR=-1103"); });
        setScript(f, 0, script);
        auto* d = new DialogOrphanedInodes(nullptr, f.fl.facade.get(), 5 * kScale, int(kScale), QStringLiteral("T"),
                                           QStringLiteral("Running Process..."));
        EXPECT_EQ(statusText(d), QStringLiteral("Running Process..."));
        d->show();
        EXPECT_EQ(statusText(d), QStringLiteral("Sending Command: sys_start_process(0)\r\n"));
        EXPECT_EQ(bar(d)->maximum(), 0); // busy
        for (const Row& r : c.rows) {
            // The poll goes out unattended; its reply is shown when it comes.
            d->slotTimerTriggered();
            ASSERT_TRUE(vkdtest::wait_until([&] { return !d->pollPending(); }));
            EXPECT_EQ(statusText(d), r.log);
            EXPECT_EQ(okEnabled(d), r.ended);
            EXPECT_EQ(bar(d)->maximum(), r.ended ? 100 : 0);
            EXPECT_EQ(bar(d)->styleSheet().contains(QLatin1String("#FF0000")), r.red);
        }
        QList<QByteArray> expected{"sys_start_process(0)\r\n"};
        for (int i = 0; i < c.rows.size(); ++i)
            expected << "sys_get_proc_status(0)\r\n";
        EXPECT_EQ(f.commands(), expected);
        if (c.rows.last().ended) {
            EXPECT_EQ(bar(d)->value(), 100);
            // OK deletes the dialog.
            QPointer<DialogCmdProgressPoll> guard(d);
            QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("okButton")), Qt::LeftButton);
            ASSERT_TRUE(vkdtest::wait_until([&] { return deleted(guard); }));
        }
    }
}

// The page's dialogs with short intervals: the clean-up times out at its sixth poll and the ping at its 101st;
// each then kills its process. A finished state in the poll that passes the time-out counts as a time-out.
TEST(ProcessDialogs, TimeOutKillsTheProcess)
{
    struct Case {
        const char* button;
        int process;
        int polls;
        QByteArray lastStep; // the status reply from the time-out's poll on
    };
    const Case cases[] = {
        {"pushButton", 1, 101, status(0, 50, {}, {}, "still")},
        {"fs_pushButton", 0, 6, status(0, 50)},
        {"fs_pushButton", 0, 6, status(1, 100, "Done")},
    };
    InterfaceList none({});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        DialogSweeper sweep;
        PageFixture f(31);
        LoggerSettingsTimeouts t;
        t.ping_timeout_ms = 100; // production: 50000 and 500
        t.ping_poll_ms = 1;
        t.cleanup_timeout_ms = 5; // production: 5000 and 1000
        t.cleanup_poll_ms = 1;
        f.page->setTimeouts(t);
        QList<QByteArray> script;
        for (int i = 1; i < c.polls; ++i)
            script << status(0, i);
        script << c.lastStep;
        setScript(f, c.process, script);

        // The page's groupBox_optimize is never shown; its slot still opens the clean-up.
        if (c.process == 0)
            f.page->on_fs_pushButton_clicked();
        else
            f.click(c.button);
        DialogCmdProgressPoll* d = openDialog<DialogCmdProgressPoll>();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->parent(), nullptr);
        EXPECT_FALSE(d->isModal());
        ASSERT_TRUE(vkdtest::wait_until([&] { return okEnabled(d); }, 60000));
        const QByteArray n = QByteArray::number(c.process);
        // The kill goes out unattended after the poll that found the time up.
        ASSERT_TRUE(vkdtest::wait_until([&] { return f.system()->settings().processes[c.process].kills > 0; }));
        const QList<QByteArray> sent = f.commands();
        EXPECT_EQ(sent.count("sys_get_proc_status(" + n + ")\r\n"), c.polls);
        EXPECT_EQ(sent.last(), "sys_kill_proc(" + n + ")\r\n");
        EXPECT_EQ(sent.count("sys_kill_proc(" + n + ")\r\n"), 1);
        EXPECT_TRUE(statusText(d).endsWith(QStringLiteral("<FONT COLOR=green>Error - Timeout!</FONT>")));
        EXPECT_TRUE(bar(d)->styleSheet().contains(QLatin1String("#FF0000")));
        EXPECT_EQ(f.system()->settings().processes[c.process].kills, 1);
        EXPECT_FALSE(pollTimerActive(d)); // the polling has stopped
    }
}

// Closing a dialog in any way ends its polls and deletes it, and kills nothing.
TEST(ProcessDialogs, ClosingEndsThePolls)
{
    const char* ways[] = {"escape", "close", "ok"};
    for (const char* way : ways) {
        SCOPED_TRACE(way);
        DialogSweeper sweep;
        PageFixture f(32);
        LoggerSettingsTimeouts t;
        t.cleanup_timeout_ms = 1000000;
        t.cleanup_poll_ms = 1;
        f.page->setTimeouts(t);
        setScript(f, 0, {status(0, 1)}); // never ends
        f.page->on_fs_pushButton_clicked();
        QPointer<DialogCmdProgressPoll> d = openDialog<DialogCmdProgressPoll>();
        ASSERT_FALSE(d.isNull());
        ASSERT_TRUE(vkdtest::wait_until([&] { return f.commands().count("sys_get_proc_status(0)\r\n") >= 3; }, 60000));
        if (QByteArray(way) == "escape")
            QTest::keyClick(d, Qt::Key_Escape);
        else if (QByteArray(way) == "close")
            d->close();
        else
            d->on_okButton_clicked(); // the button itself is enabled only at the end
        // Gone, and its poll timer with it.
        ASSERT_TRUE(vkdtest::wait_until([&] { return deleted(d); }));
        EXPECT_EQ(f.commands().count("sys_kill_proc(0)\r\n"), 0);
    }
}

TEST(ProcessDialogs, PingAddressFromTheInterfaceList)
{
    const QHostAddress wifiAddress(QStringLiteral("192.168.178.20"));
    struct Case {
        QList<settings::NetworkInterfaceInfo> interfaces;
        QByteArray start;
    };
    const Case cases[] = {
        {{{QStringLiteral("eth0"), true, false, false, {QHostAddress(QStringLiteral("10.1.1.1"))}},
          {QStringLiteral("wlp3s0"), true, false, true, {wifiAddress}}},
         "sys_start_process(1,192.168.178.20)\r\n"},
        {{{QStringLiteral("wlan0"), false, false, true, {wifiAddress}}}, "sys_start_process(1,...)\r\n"},
        {{}, "sys_start_process(1,...)\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start.constData());
        DialogSweeper sweep;
        InterfaceList list(c.interfaces);
        PageFixture f(33);
        f.click("pushButton");
        DialogCmdProgressPoll* d = openDialog<DialogPing>();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Ping the PC from the Linux SBC"));
        EXPECT_EQ(statusText(d), QStringLiteral("Sending Command: ") + QString::fromLatin1(c.start));
        EXPECT_EQ(f.commands().value(0), c.start);
        EXPECT_EQ(f.system()->settings().processes[1].start_args.value(0),
                  QString::fromLatin1(c.start.mid(20, c.start.size() - 23)));
    }
}

// Without a logger the start gets the channel's own error and the first poll ends the dialog as failed.
TEST(ProcessDialogs, NotConnected)
{
    DialogSweeper sweep;
    PageFixture f(34, {}, false);
    auto* d = new DialogOrphanedInodes(nullptr, f.fl.facade.get(), 5 * kScale, int(kScale), QStringLiteral("T"),
                                       QStringLiteral("S"));
    d->show();
    d->slotTimerTriggered();
    EXPECT_TRUE(okEnabled(d));
    EXPECT_EQ(statusText(d), QStringLiteral("<FONT COLOR=green>No CMD Reply..</FONT>"));
    EXPECT_TRUE(f.commands().isEmpty());
}

// A window restored by the window system does not start the process again.
TEST(ProcessDialogs, RestoringDoesNotRestart)
{
    DialogSweeper sweep;
    PageFixture f(35);
    auto* d = new DialogOrphanedInodes(nullptr, f.fl.facade.get(), 5 * kScale, int(kScale), QStringLiteral("T"),
                                       QStringLiteral("S"));
    d->show();
    d->showMinimized();
    QApplication::processEvents();
    d->showNormal();
    QApplication::processEvents();
    EXPECT_EQ(f.commands(), QList<QByteArray>{"sys_start_process(0)\r\n"});
}

// The log follows its end as it grows.
TEST(ProcessDialogs, LogScrollsToItsEnd)
{
    DialogSweeper sweep;
    PageFixture f(36, {}, false);
    auto* d = new DialogOrphanedInodes(nullptr, f.fl.facade.get(), 5 * kScale, int(kScale), QStringLiteral("T"),
                                       QStringLiteral("S"));
    d->show();
    QScrollBar* bar = d->findChild<QScrollArea*>(QStringLiteral("scrollArea"))->verticalScrollBar();
    QString log;
    for (int i = 0; i < 200; ++i)
        log += QStringLiteral("<FONT COLOR=black>line %1</FONT><br>").arg(i);
    d->setStatusText(log);
    ASSERT_TRUE(vkdtest::wait_until([&] { return bar->maximum() > 0 && bar->value() == bar->maximum(); }));
    d->setStatusText(log + log);
    const int before = bar->maximum();
    ASSERT_TRUE(vkdtest::wait_until([&] { return bar->maximum() > before && bar->value() == bar->maximum(); }));
}

// Waiting for the logger on the GUI thread: events go on being handled, a second command that comes up meanwhile
// waits its turn and gets its own reply, Cancel ends a wait at once, and a logger that answers late is called slow.
#include "cmd_handler_class.h"
#include "fault_proxy.h"
#include "link_test_address.h"
#include "link_wait.h"
#include "logger_data_handler_class.h"
#include "sim_logger_harness.h"
#include "wait_until.h"

#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// A command that a timer sends while another waits goes out after it; each caller gets its own reply.
TEST(FacadeWaits, ACommandFromATimerDuringAWaitGoesOutAfterItWithItsOwnReply)
{
    vkdtest::FacadeWithLogger link(linktest::address(200));
    ASSERT_TRUE(link.sim->started());
    vkdtest::FaultProxy proxy(linktest::address(201), linktest::address(200));
    ASSERT_TRUE(proxy.start_listening());
    ASSERT_TRUE(link.facade->connectLogger(linktest::address(201)));
    proxy.latency_ms = 150;
    Logger_Data_Handler_Class& f = *link.facade;
    QByteArray inner;
    QTimer::singleShot(50, [&] { inner = f.cmd_handler->send_cmd("get_mst_cpu_hw_version()\r\n", 3000); });
    const QByteArray outer = f.cmd_handler->send_cmd("sys_get_software_version()\r\n", 3000);
    EXPECT_EQ(outer, QByteArray("software_version=1,61"));
    EXPECT_EQ(inner, QByteArray("mst_cpu_hw_version=3"));
    const QList<SimLogger::Received> got = link.sim->received();
    ASSERT_GE(got.size(), 2);
    EXPECT_TRUE(got.at(got.size() - 2).payload.startsWith("sys_get_software_version"));
    EXPECT_TRUE(got.last().payload.startsWith("get_mst_cpu_hw_version"));
}

// Cancel ends the wait at once; the failure needs no box of its own, and the next command is answered as usual.
TEST(FacadeWaits, CancelEndsTheWaitAtOnce)
{
    vkdtest::FacadeWithLogger link(linktest::address(202), [](SimKnobs& k) { k.no_text_reply = true; });
    ASSERT_TRUE(link.sim->started());
    ASSERT_TRUE(link.connect());
    Logger_Data_Handler_Class& f = *link.facade;
    QTimer::singleShot(200, [&] { f.cmd_handler->cancel_waits(); });
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(f.cmd_handler->send_cmd("sys_get_software_version()\r\n", 20000).isEmpty());
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_TRUE(f.failure_already_said());
    link.sim->setKnobs([](SimKnobs& k) { k.no_text_reply = false; });
    EXPECT_TRUE(f.cmd_get_subsystems_rdy()) << f.last_error.toStdString();
    EXPECT_FALSE(f.failure_already_said());
}

// The logger's replies come after the command gave up: the next time-out says that the logger answers too
// slowly rather than not at all, and the commands after a late reply wait longer.
TEST(FacadeWaits, ALateReplyIsToldAsASlowLogger)
{
    vkdtest::FacadeWithLogger link(linktest::address(203));
    ASSERT_TRUE(link.sim->started());
    vkdtest::FaultProxy proxy(linktest::address(204), linktest::address(203));
    ASSERT_TRUE(proxy.start_listening());
    Logger_Data_Handler_Class& f = *link.facade;
    LinkTimeouts t = vkdtest::silentLoggerTimeouts(); // 300 ms for a text command
    f.set_timeouts(t);
    ASSERT_TRUE(f.connectLogger(linktest::address(204)));
    proxy.latency_ms = 250; // a round trip of 500 ms
    EXPECT_FALSE(f.cmd_get_subsystems_rdy());
    EXPECT_EQ(f.last_error, QStringLiteral("No CMD-Response. (sys_get_subsystems_rdy)"));
    ASSERT_TRUE(vkdtest::wait_until([&] { return f.cmd_handler->slowest_late_reply_ms() > 0; }));
    // Now known to be slow: the next command waits long enough.
    EXPECT_TRUE(f.cmd_get_subsystems_rdy()) << f.last_error.toStdString();
    proxy.latency_ms = 1500; // slower than that
    EXPECT_FALSE(f.cmd_get_subsystems_rdy());
    EXPECT_TRUE(f.last_error.startsWith(
        QStringLiteral(
            "No CMD-Response. (sys_get_subsystems_rdy)\r\nThe logger at %1 answers too slowly: a reply came after ")
            .arg(linktest::address(204).toString())))
        << f.last_error.toStdString();
}

// Counts the waits of the GUI thread that the user would see.
class CountingIndicator : public linkwait::Indicator {
public:
    CountingIndicator() { linkwait::setIndicator(this); }
    ~CountingIndicator() override { linkwait::clearIndicator(this); }
    void begin(const QString&, const std::function<void()>& c) override
    {
        ++begun;
        cancel = c;
    }
    void end() override {}
    bool takesInputFor(const QObject*) const override { return false; }
    int begun = 0;
    std::function<void()> cancel;
};

// A command the user did not ask for (a keep-alive, a status poll) returns at once, is never a wait the user sees,
// and hands its reply over when it comes; one that gets none hands over an empty reply after its time-out. A
// Cancel of the user's waits leaves it alone, and a user's command after it goes out once it is done.
TEST(FacadeWaits, AnUnattendedCommandNeitherWaitsNorShows)
{
    vkdtest::FacadeWithLogger link(linktest::address(205));
    ASSERT_TRUE(link.sim->started());
    vkdtest::FaultProxy proxy(linktest::address(206), linktest::address(205));
    ASSERT_TRUE(proxy.start_listening());
    ASSERT_TRUE(link.facade->connectLogger(linktest::address(206)));
    proxy.latency_ms = 200;
    CMD_Handler_Class& channel = *link.facade->cmd_handler;
    CountingIndicator indicator;
    QObject receiver;
    QList<QByteArray> replies;
    const auto take = [&](const QByteArray& r) { replies << r; };
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(channel.send_cmd_unattended("sys_get_software_version()\r\n", 3000, &receiver, take));
    EXPECT_LT(clock.elapsed(), 150);
    EXPECT_EQ(linkwait::depth(), 0);
    // A second one while the first is on the wire does not go out.
    EXPECT_FALSE(channel.send_cmd_unattended("sys_get_software_version()\r\n", 3000, &receiver, take));
    ASSERT_TRUE(vkdtest::wait_until([&] { return !replies.isEmpty(); }));
    EXPECT_EQ(replies, QList<QByteArray>{"software_version=1,61"});
    EXPECT_EQ(indicator.begun, 0);

    // The user's command waits behind one on the wire; the user's Cancel ends only the user's wait.
    ASSERT_TRUE(channel.send_cmd_unattended("get_mst_cpu_hw_version()\r\n", 3000, &receiver, take));
    QTimer::singleShot(50, [&] { indicator.cancel(); });
    EXPECT_TRUE(channel.send_cmd("sys_get_subsystems_rdy()\r\n", 3000).isEmpty());
    EXPECT_TRUE(channel.last_command_cancelled());
    ASSERT_TRUE(vkdtest::wait_until([&] { return replies.size() == 2; }));
    EXPECT_EQ(replies.last(), QByteArray("mst_cpu_hw_version=3"));
    EXPECT_FALSE(channel.send_cmd("sys_get_subsystems_rdy()\r\n", 3000).isEmpty());

    // No reply: an empty one after the time-out.
    link.sim->setKnobs([](SimKnobs& k) { k.no_text_reply = true; });
    ASSERT_TRUE(channel.send_cmd_unattended("sys_get_software_version()\r\n", 300, &receiver, take));
    ASSERT_TRUE(vkdtest::wait_until([&] { return replies.size() == 3; }));
    EXPECT_TRUE(replies.last().isEmpty());
    EXPECT_EQ(indicator.begun, 2) << "only the user's commands were waits";
}

// The user disconnects while a command nobody waits for is on the wire: it ends with the connection (an empty
// reply), and the first command of the next connection goes out at once instead of waiting behind it.
TEST(FacadeWaits, ADisconnectEndsTheCommandNobodyWaitsFor)
{
    vkdtest::FacadeWithLogger link(linktest::address(207));
    ASSERT_TRUE(link.sim->started());
    vkdtest::FaultProxy proxy(linktest::address(208), linktest::address(207));
    ASSERT_TRUE(proxy.start_listening());
    proxy.latency_ms = 400;
    Logger_Data_Handler_Class& f = *link.facade;
    ASSERT_TRUE(f.connectLogger(linktest::address(208)));
    QObject receiver;
    QList<QByteArray> replies;
    ASSERT_TRUE(f.cmd_handler->send_cmd_unattended("sys_get_software_version()\r\n", 8000, &receiver,
                                                   [&](const QByteArray& r) { replies << r; }));
    f.disconnectLogger();
    ASSERT_TRUE(vkdtest::wait_until([&] { return replies.size() == 1; }, 3000));
    EXPECT_TRUE(replies.first().isEmpty());
    ASSERT_TRUE(f.connectLogger(linktest::address(208)));
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(f.cmd_get_subsystems_rdy()) << f.last_error.toStdString();
    EXPECT_LT(clock.elapsed(), 4000) << "it waited behind the command of the ended connection";
}

// Commands nobody waits for that must go out (a dialog's polls) wait in line for the wire: they go out after the
// command on it, in the order they were queued, one at a time, without a wait the user sees; those still in line
// when the connection ends hand over an empty reply.
TEST(FacadeWaits, QueuedUnattendedCommandsGoOutInTheirOrderAndEndWithTheConnection)
{
    vkdtest::FacadeWithLogger link(linktest::address(209));
    ASSERT_TRUE(link.sim->started());
    vkdtest::FaultProxy proxy(linktest::address(210), linktest::address(209));
    ASSERT_TRUE(proxy.start_listening());
    proxy.latency_ms = 150;
    Logger_Data_Handler_Class& f = *link.facade;
    ASSERT_TRUE(f.connectLogger(linktest::address(210)));
    CMD_Handler_Class& channel = *f.cmd_handler;
    CountingIndicator indicator;
    QObject receiver;
    QList<QByteArray> replies;
    const auto take = [&](const QByteArray& r) { replies << r; };
    link.sim->logger()->clear_received();
    ASSERT_TRUE(channel.send_cmd_unattended("sys_get_software_version()\r\n", 3000)); // on the wire
    for (const char* cmd : {"get_mst_cpu_hw_version()\r\n", "sys_get_subsystems_rdy()\r\n", "get_rtc_status()\r\n"})
        ASSERT_TRUE(channel.queue_cmd_unattended(cmd, 3000, &receiver, take));
    EXPECT_EQ(linkwait::depth(), 0);
    EXPECT_EQ(indicator.begun, 0);
    // The user's command in between goes out once the wire is free, before or after the queued ones, and gets
    // its own reply.
    EXPECT_EQ(channel.send_cmd("sys_get_system_capabilities()\r\n", 5000).left(23),
              QByteArray("sys_system_capabilities"));
    const int userWaits = indicator.begun;
    ASSERT_TRUE(vkdtest::wait_until([&] { return replies.size() == 3; }));
    EXPECT_EQ(replies, (QList<QByteArray>{"mst_cpu_hw_version=3", "sys_subsystems_rdy=1", replies.at(2)}));
    EXPECT_TRUE(replies.at(2).startsWith("rtc_status=")) << replies.at(2).toStdString();
    QList<QByteArray> queued;
    for (const SimLogger::Received& r : link.sim->received())
        if (!r.payload.startsWith("sys_get_software_version") && !r.payload.startsWith("sys_get_system_capabilities"))
            queued << r.payload;
    EXPECT_EQ(queued, (QList<QByteArray>{"get_mst_cpu_hw_version()\r\n", "sys_get_subsystems_rdy()\r\n",
                                         "get_rtc_status()\r\n"}));
    EXPECT_EQ(indicator.begun, userWaits) << "only the user's command was a wait";

    // In line when the connection ends: an empty reply each, and nothing goes out on the next connection.
    replies.clear();
    ASSERT_TRUE(channel.send_cmd_unattended("sys_get_software_version()\r\n", 3000));
    ASSERT_TRUE(channel.queue_cmd_unattended("get_mst_cpu_hw_version()\r\n", 3000, &receiver, take));
    ASSERT_TRUE(channel.queue_cmd_unattended("sys_get_subsystems_rdy()\r\n", 3000, &receiver, take));
    f.disconnectLogger();
    ASSERT_TRUE(vkdtest::wait_until([&] { return replies.size() == 2; }));
    EXPECT_EQ(replies, (QList<QByteArray>{QByteArray(), QByteArray()}));
    EXPECT_FALSE(channel.queue_cmd_unattended("get_mst_cpu_hw_version()\r\n", 3000, &receiver, take))
        << "no connection: nothing to queue on";
}

} // namespace

/*
 * Runs the command handler in its own thread against a ScriptedPeer, whose script answers received
 * frames with bytes chosen by the test. The test connects through a blocking queued call, then
 * calls send_cmd or send_streaming_prot directly, which wait for a matching reply or the time-out.
 * The cases cover which replies end which wait, how sequence numbers run, how records reach the
 * signal, and which stream damage closes the connection. Scripts run in the peer's thread, so data
 * they share with the test is guarded by the mutex m.
 */
#include "cmd_handler_class.h"
#include "cmd_response.h"
#include "link_test_address.h"
#include "scripted_peer.h"
#include "wait_until.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <memory>

namespace {

using vkdtest::ScriptedPeer;

QByteArray text_frame(uint16_t seq, const QByteArray& text)
{
    return cmd_frame::build_frame(cmd_frame::TYPE_TEXT, seq, text);
}

class CmdHandlerTest : public ::testing::Test {
protected:
    // The handler is itself the thread object and is moved into itself, so its queued slots run in
    // the thread it starts. The blocking queued calls below rely on this: with the handler living
    // in the test's thread they would deadlock.
    void SetUp() override
    {
        handler = std::make_unique<CMD_Handler_Class>();
        handler->moveToThread(handler.get());
        handler->start();
    }

    // Runs socket_connect in the handler's thread and blocks until its result is there. The port
    // is fixed at 19867, so the tests keep their peers apart by address.
    bool connect_to(const QHostAddress& a)
    {
        bool ok = false;
        QMetaObject::invokeMethod(handler.get(), "socket_connect", Qt::BlockingQueuedConnection, Q_RETURN_ARG(bool, ok),
                                  Q_ARG(QHostAddress, a), Q_ARG(ushort, 19867));
        return ok;
    }

    QString last_error()
    {
        QString e;
        QMetaObject::invokeMethod(handler.get(), "get_last_error", Qt::BlockingQueuedConnection,
                                  Q_RETURN_ARG(QString, e));
        return e;
    }

    // State the peer's scripts share with the test; declared first so that it outlives the peer's thread.
    QMutex m;
    QList<QPair<int, int>> seen;
    QList<int> seqs;
    std::function<QByteArray(uint16_t)> current;
    std::unique_ptr<ScriptedPeer> peer;
    std::unique_ptr<CMD_Handler_Class> handler;
};

TEST_F(CmdHandlerTest, NotConnectedAnswersLoggerNotConnectedAtOnce)
{
    EXPECT_EQ(handler->send_cmd("sys_get_software_version()\r\n", 5000), make_cmd_error_response(-1001));
}

// Nothing can acknowledge it: it fails at once, and it is no time-out of the logger's.
TEST_F(CmdHandlerTest, RecordWhileNotConnectedFailsAtOnce)
{
    QSignalSpy spy(handler.get(), &CMD_Handler_Class::signal_cmd_timeout_error);
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(handler->send_streaming_prot(41, "x", 60000));
    // Half of the 60 s time-out is a generous bound: it separates an immediate refusal from a wait
    // that ran its course.
    EXPECT_LT(clock.elapsed(), 30000);
    EXPECT_EQ(spy.count(), 0);
}

TEST_F(CmdHandlerTest, FailedConnectKeepsTheSocketErrorText)
{
    EXPECT_FALSE(connect_to(linktest::address(10))); // nobody listens there
    EXPECT_FALSE(last_error().isEmpty());
}

TEST_F(CmdHandlerTest, SequenceNumbersStartAt121AndAreIndependent)
{
    peer = std::make_unique<ScriptedPeer>(linktest::address(11), [&](int type, uint16_t seq, const QByteArray&) {
        QMutexLocker l(&m);
        seen.append({type, seq});
        return type == 1 ? text_frame(seq, "OK") : cmd_frame::build_frame(100, seq, {});
    });
    ASSERT_TRUE(peer->start_listening());
    ASSERT_TRUE(connect_to(linktest::address(11)));
    EXPECT_TRUE(last_error().isEmpty());
    EXPECT_EQ(handler->send_cmd("a()", 2000), QByteArray("OK"));
    EXPECT_TRUE(handler->send_streaming_prot(4, "g", 2000));
    EXPECT_EQ(handler->send_cmd("b()", 2000), QByteArray("OK"));
    QMutexLocker l(&m);
    // Text commands and records count separately: a() takes 121, the record also takes 121, and
    // b() continues with 122.
    EXPECT_EQ(seen, (QList<QPair<int, int>>{{1, 121}, {4, 121}, {1, 122}}));
}

TEST_F(CmdHandlerTest, SequenceNumberWrapsToOneAfter65535)
{
    peer = std::make_unique<ScriptedPeer>(linktest::address(12), [&](int, uint16_t seq, const QByteArray&) {
        QMutexLocker l(&m);
        seqs.append(seq);
        return text_frame(seq, "OK");
    });
    ASSERT_TRUE(peer->start_listening());
    ASSERT_TRUE(connect_to(linktest::address(12)));
    // i follows the sequence number the handler gives out; 121 to 65535 makes 65415 commands. The
    // first and the last two are waited for, the rest pass a zero time-out.
    for (int i = 121; i <= 65535; i += 1)
        if (i >= 65534 || i == 121)
            ASSERT_EQ(handler->send_cmd("x()", 2000), QByteArray("OK"));
        else
            handler->send_cmd("x()", 0 /* not waited for: the peer answers anyway */);
    // The command after 65535 gets number 1. Zero is left out because a reply numbered 0 does not
    // end a text wait, as the next test shows, so a command with that number could not be
    // answered.
    EXPECT_EQ(handler->send_cmd("x()", 2000), QByteArray("OK"));
    QMutexLocker l(&m);
    EXPECT_EQ(seqs.last(), 1);
}

// Replies that must not end a text command: it times out with an empty reply.
TEST_F(CmdHandlerTest, TextReplyThatDoesNotMatchLeavesTheCommandWaiting)
{
    const std::vector<std::function<QByteArray(uint16_t)>> replies = {
        [](uint16_t) { return text_frame(0, "OK"); },                      // sequence number 0
        [](uint16_t s) { return text_frame(s, ""); },                      // empty payload
        [](uint16_t s) { return text_frame(uint16_t(s - 1), "OK"); },      // an earlier command's number
        [](uint16_t s) { return cmd_frame::build_frame(4, s, "record"); }, // a record never ends a text wait
        [](uint16_t s) { return cmd_frame::build_frame(100, s, {}); },     // nor does an acknowledge
    };
    peer = std::make_unique<ScriptedPeer>(linktest::address(13), [&](int, uint16_t seq, const QByteArray&) {
        QMutexLocker l(&m);
        return current(seq);
    });
    ASSERT_TRUE(peer->start_listening());
    ASSERT_TRUE(connect_to(linktest::address(13)));
    QSignalSpy records(handler.get(), &CMD_Handler_Class::signal_streaming_prot_received);
    for (size_t i = 0; i < replies.size(); ++i) {
        {
            // The script reads current in the peer's thread. The lock is released before send_cmd,
            // since the script needs it to answer.
            QMutexLocker l(&m);
            current = replies[i];
        }
        EXPECT_TRUE(handler->send_cmd("q()", 150).isEmpty()) << "case " << i;
    }
    // The record was still handed on.
    ASSERT_TRUE(vkdtest::wait_until([&] { return records.count() == 1; }));
    EXPECT_EQ(records.at(0).at(1).toByteArray(), QByteArray("record"));
}

TEST_F(CmdHandlerTest, LateTextReplyNeverAcknowledgesARecordWrite)
{
    peer = std::make_unique<ScriptedPeer>(linktest::address(14), [&](int type, uint16_t seq, const QByteArray&) {
        // A text reply carrying the record's own sequence number.
        return type == 1 ? QByteArray() : text_frame(seq, "OK");
    });
    ASSERT_TRUE(peer->start_listening());
    ASSERT_TRUE(connect_to(linktest::address(14)));
    QSignalSpy spy(handler.get(), &CMD_Handler_Class::signal_cmd_timeout_error);
    // Type and number must both fit: the reply carries the right sequence number but type 1
    // instead of 100, so the write times out, returns false and raises the time-out signal once.
    EXPECT_FALSE(handler->send_streaming_prot(20, "can", 150));
    EXPECT_EQ(spy.count(), 1);
}

TEST_F(CmdHandlerTest, TwoTextRepliesInOneFrameAreJoinedInOrder)
{
    peer = std::make_unique<ScriptedPeer>(linktest::address(15), [&](int, uint16_t seq, const QByteArray&) {
        QByteArray body;
        // Both replies repeat the command's number within one outer frame; the whole body must be
        // walked before the result is handed back, or the second part would be lost.
        cmd_frame::append_inner_frame(body, 1, seq, QByteArrayLiteral("first,"));
        cmd_frame::append_inner_frame(body, 1, seq, QByteArrayLiteral("second"));
        return cmd_frame::wrap_frame(body);
    });
    ASSERT_TRUE(peer->start_listening());
    ASSERT_TRUE(connect_to(linktest::address(15)));
    EXPECT_EQ(handler->send_cmd("q()", 2000), QByteArray("first,second"));
}

TEST_F(CmdHandlerTest, AcknowledgeAndTwoRecordsInOneFrameAreAllHandled)
{
    peer = std::make_unique<ScriptedPeer>(linktest::address(16), [&](int, uint16_t seq, const QByteArray&) {
        QByteArray body;
        // The acknowledge must match the write's sequence number. The records behind it carry 0,
        // 9999 and 1 and are handed on all the same, so their numbers play no part. Type 99 is no
        // record type, and the walk steps over it to reach type 5.
        cmd_frame::append_inner_frame(body, 100, seq, QByteArray());
        cmd_frame::append_inner_frame(body, 4, 0, QByteArrayLiteral("gps"));
        cmd_frame::append_inner_frame(body, 77, 9999, QByteArrayLiteral("ecat"));
        cmd_frame::append_inner_frame(body, 99, 0, QByteArrayLiteral("unknown type: skipped"));
        cmd_frame::append_inner_frame(body, 5, 1, QByteArrayLiteral("agm"));
        // Stray bytes ahead of the frame, and the frame in two writes.
        return QByteArray(QByteArray("\x00\x13", 2) + cmd_frame::wrap_frame(body));
    });
    ASSERT_TRUE(peer->start_listening());
    ASSERT_TRUE(connect_to(linktest::address(16)));
    QSignalSpy records(handler.get(), &CMD_Handler_Class::signal_streaming_prot_received);
    EXPECT_TRUE(handler->send_streaming_prot(2, QByteArray(), 2000));
    // The write returns on the acknowledge, which may be before the records behind it have been
    // signalled, so the count is polled.
    ASSERT_TRUE(vkdtest::wait_until([&] { return records.count() == 3; }));
    const QList<int> types = {records.at(0).at(0).toInt(), records.at(1).at(0).toInt(), records.at(2).at(0).toInt()};
    EXPECT_EQ(types, (QList<int>{4, 77, 5}));
    EXPECT_EQ(records.at(1).at(1).toByteArray(), QByteArray("ecat"));
}

TEST_F(CmdHandlerTest, BadFrameLengthDisconnects)
{
    // Little-endian 01 E1 F5 05 is 0x05F5E101 = 100,000,001, one above the accepted maximum. The
    // OK behind it carries the right number, so an empty result shows that reading stopped at the
    // bad length.
    peer = std::make_unique<ScriptedPeer>(linktest::address(17), [&](int, uint16_t seq, const QByteArray&) {
        // A frame announcing 100,000,001 bytes, followed by a valid reply that must not be taken.
        return QByteArray(QByteArray("\xAA\x01\xE1\xF5\x05", 5) + text_frame(seq, "OK"));
    });
    ASSERT_TRUE(peer->start_listening());
    ASSERT_TRUE(connect_to(linktest::address(17)));
    QSignalSpy disconnected(handler.get(), &CMD_Handler_Class::signal_disconnected);
    EXPECT_TRUE(handler->send_cmd("q()", 300).isEmpty());
    EXPECT_TRUE(vkdtest::wait_until([&] { return disconnected.count() == 1; }));
    EXPECT_FALSE(handler->is_socket_connected());
}

// A frame that has not completed within the command time-out, whatever it announced, means the channel is out
// of step: the waiting command ends at once, the connection is closed and the reason reported. The same holds
// for a frame that arrives while no command waits (behind an acknowledge here): it gets the latest time-out.
TEST_F(CmdHandlerTest, FrameNotCompleteWithinTheCommandTimeOutDisconnects)
{
    // Overwrites the two low bytes of the outer length; the upper two are already zero in such a
    // small frame. The body stays short, so the receiver waits for bytes that do not come.
    const auto announces5000 = [](const QByteArray& frame) {
        QByteArray damaged = frame;
        damaged[1] = char(0x88); // 5000 = 0x1388, little-endian
        damaged[2] = char(0x13);
        return damaged;
    };
    peer = std::make_unique<ScriptedPeer>(linktest::address(18), [&](int type, uint16_t seq, const QByteArray&) {
        if (type == 1)
            return announces5000(text_frame(seq, "OK"));
        // The acknowledge is whole and ends the write; the damaged record behind it stays
        // incomplete while nothing waits.
        return QByteArray(cmd_frame::build_frame(100, seq, {}) + announces5000(cmd_frame::build_frame(4, seq, "rec")));
    });
    ASSERT_TRUE(peer->start_listening());
    // Both rounds use the same handler, so the second also shows that it can connect again after a
    // drop.
    for (const bool textCommand : {true, false}) {
        SCOPED_TRACE(textCommand ? "a text command waits" : "nothing waits");
        ASSERT_TRUE(connect_to(linktest::address(18)));
        QSignalSpy errors(handler.get(), &CMD_Handler_Class::signal_socket_error);
        QSignalSpy timeouts(handler.get(), &CMD_Handler_Class::signal_cmd_timeout_error);
        QSignalSpy disconnected(handler.get(), &CMD_Handler_Class::signal_disconnected);
        QString reason;
        if (textCommand) {
            EXPECT_TRUE(handler->send_cmd("q()", 300).isEmpty());
            // The count covers the body bytes after the five-byte head: 7 of inner header plus 2
            // of OK gives 9. In the other branch rec makes it 7 + 3 = 10.
            reason = QStringLiteral("The logger's reply frame did not complete within 300 ms (9 of 5000 bytes "
                                    "arrived); the command channel is out of step.");
            EXPECT_EQ(handler->drop_reason(), reason); // known by the time the command returns
        } else {
            // Returns true, as the acknowledge arrived in time; the drop follows on its own once
            // the 300 ms given by this call have passed.
            EXPECT_TRUE(handler->send_streaming_prot(4, "rec", 300));
            reason = QStringLiteral("The logger's reply frame did not complete within 300 ms (10 of 5000 bytes "
                                    "arrived); the command channel is out of step.");
        }
        ASSERT_TRUE(vkdtest::wait_until([&] { return disconnected.count() == 1; }));
        ASSERT_EQ(errors.count(), 1);
        EXPECT_EQ(errors.at(0).at(0).toString(), reason);
        EXPECT_EQ(handler->drop_reason(), reason);
        // The drop is reported as a socket error and not as a command time-out as well.
        EXPECT_EQ(timeouts.count(), 0);
        EXPECT_FALSE(handler->is_socket_connected());
        EXPECT_EQ(handler->send_cmd("q()", 300), make_cmd_error_response(-1001));
    }
}

} // namespace

/*
 * Runs the live-data channel in its own thread against a local QTcpServer, whose accepted socket
 * the test writes to. The handler cuts the bytes into frames, holds them while live_data_enabled
 * is set, and hands them over in batches through a signal whose receiver in Channel copies them.
 * As the handler works in another thread, the tests poll its counters or the collected frames
 * before they compare. The cases cover split and stray bytes, reconnecting, the debug report of
 * skipped bytes and a refused connection.
 */
#include "data_handler_class.h"
#include "live_record_builder.h"
#include "wait_until.h"

#include <QMutex>
#include <QThread>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// The channel thread, started as the facade starts it, with a receiver that collects the hand-overs.
struct Channel {
    Data_Handler_Class* handler = new Data_Handler_Class();
    QMutex mutex;
    QList<QList<QByteArray>> batches;

    Channel()
    {
        handler->set_connect_timeout_ms(2000);
        // The direct connection runs this receiver in the emitting thread, inside the hand-over.
        // It takes ownership of the frames: it copies their bytes and then deletes them, so the
        // pointers must not be used afterwards. The mutex guards batches, which the test's thread
        // reads.
        QObject::connect(
            handler, &Data_Handler_Class::signal_data_copy_ONLY_DIRECT_CONNECTION, handler,
            [this](QList<QByteArray*> frames) {
                QList<QByteArray> copy;
                for (auto* f : frames)
                    copy.append(*f);
                qDeleteAll(frames);
                QMutexLocker lock(&mutex);
                batches.append(copy);
            },
            Qt::DirectConnection);
        handler->moveToThread(handler);
        handler->start();
    }
    ~Channel() { delete handler; }

    // Blocks until the handler's thread has run socket_connect. This works before the test
    // accepts, because the system completes the connection for a listening socket by itself.
    bool connectTo(const QTcpServer& server)
    {
        bool ok = false;
        QMetaObject::invokeMethod(handler, "socket_connect", Qt::BlockingQueuedConnection, Q_RETURN_ARG(bool, ok),
                                  Q_ARG(QHostAddress, server.serverAddress()), Q_ARG(quint16, server.serverPort()));
        return ok;
    }

    QList<QByteArray> frames()
    {
        QMutexLocker lock(&mutex);
        QList<QByteArray> all;
        for (const auto& b : batches)
            all += b;
        return all;
    }
    int batchCount()
    {
        QMutexLocker lock(&mutex);
        return batches.size();
    }
};

// The returned socket is a child of the server, so it must be destroyed first; the callers get
// this by declaring it after the server. Null when nobody connects within 2 s.
std::unique_ptr<QTcpSocket> accept(QTcpServer& server)
{
    if (!server.waitForNewConnection(2000))
        return nullptr;
    return std::unique_ptr<QTcpSocket>(server.nextPendingConnection());
}

// write() queues the bytes; the wait then pushes them out without needing an event loop in the
// test's thread.
void send(QTcpSocket& peer, const QByteArray& bytes)
{
    peer.write(bytes);
    peer.waitForBytesWritten(1000);
}

TEST(DataHandlerClass, FramesAreCollectedOnlyWhenEnabledAndHandedOverInBatches)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0));
    Channel ch;
    ASSERT_TRUE(ch.connectTo(server));
    auto peer = accept(server);
    ASSERT_TRUE(peer);
    EXPECT_TRUE(ch.handler->is_socket_connected());

    // The test hands over itself, so that what each hand-over carries does not depend on timing.
    ch.handler->set_hand_over_interval_ms(0);

    const QByteArray early = LiveRecordBuilder::systemStatusFrame(1, 2, 3, 4);
    send(*peer, early);
    // bytes_read counts dropped frames as well, so it tells when this one has reached the handler;
    // without the wait, a zero in frames_waiting would prove nothing.
    ASSERT_TRUE(vkdtest::wait_until([&] { return ch.handler->bytes_read() == early.size(); }));
    EXPECT_EQ(ch.handler->frames_waiting(), 0); // dropped
    ch.handler->hand_over_now();
    EXPECT_EQ(ch.batchCount(), 0); // and an empty hand-over emits nothing

    ch.handler->live_data_enabled = 1;
    const QByteArray a = LiveRecordBuilder::canFrame(1, 10, 0x100, QByteArray(64, 'a'));
    const QByteArray b = LiveRecordBuilder::ethernetFrame(QByteArray(300, 'b'));
    // Two stray bytes, then cuts inside a and after the first byte of b, so that one write carries
    // the end of one frame and the start of the next.
    send(*peer, QByteArray("\x00\x13", 2) + a.left(7));
    send(*peer, a.mid(7) + b.left(1));
    send(*peer, b.mid(1));
    ASSERT_TRUE(vkdtest::wait_until([&] { return ch.handler->frames_waiting() == 2; }));
    EXPECT_EQ(ch.batchCount(), 0);
    ch.handler->hand_over_now();
    ASSERT_EQ(ch.batchCount(), 1); // both frames in one batch
    EXPECT_EQ(ch.frames(), (QList<QByteArray>{a, b}));
    EXPECT_EQ(ch.handler->frames_waiting(), 0);

    peer->close();
    EXPECT_TRUE(vkdtest::wait_until([&] { return !ch.handler->is_socket_connected(); }));
}

TEST(DataHandlerClass, ReconnectStartsWithAnEmptyReceiverAndClearsTheEnableFlag)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0));
    Channel ch;
    const QByteArray f = LiveRecordBuilder::gpsFrame(1, true, true, 1, 2, 3, 2024, 1, 2, 3, 4, 5.0, 6.0, 7);
    {
        ASSERT_TRUE(ch.connectTo(server));
        auto peer = accept(server);
        ASSERT_TRUE(peer);
        ch.handler->live_data_enabled = 1;
        // Were these twelve bytes kept over the reconnect, the next stream would be joined to them
        // and f would not come out intact.
        send(*peer, f.left(12)); // broken off in the middle of a frame
        peer->close();
        ASSERT_TRUE(vkdtest::wait_until([&] { return !ch.handler->is_socket_connected(); }));
    }
    ASSERT_TRUE(ch.connectTo(server));
    EXPECT_EQ(ch.handler->live_data_enabled.load(), 0);
    auto peer = accept(server);
    ASSERT_TRUE(peer);
    ch.handler->live_data_enabled = 1;
    send(*peer, f);
    ASSERT_TRUE(vkdtest::wait_until([&] { return ch.frames().size() == 1; }));
    EXPECT_EQ(ch.frames().first(), f);
}

// Collects the debug lines of every thread while it lives.
class DebugLines {
public:
    // Replaces the Qt message handler of the whole process; the destructor puts the old one back.
    // Meanwhile lines are stored and not passed on, so they are missing from the test's output.
    DebugLines() { previous = qInstallMessageHandler(&DebugLines::handle); }
    ~DebugLines() { qInstallMessageHandler(previous); }
    static QStringList matching(const QString& start)
    {
        QMutexLocker lock(&mutex());
        QStringList found;
        for (const QString& line : lines())
            if (line.startsWith(start))
                found << line;
        return found;
    }

private:
    static void handle(QtMsgType, const QMessageLogContext&, const QString& text)
    {
        QMutexLocker lock(&mutex());
        lines() << text;
    }
    // The mutex and the list are function statics, as the message handler is a plain function
    // without an object. The list is not cleared, so its lines outlive a DebugLines object.
    static QMutex& mutex()
    {
        static QMutex m;
        return m;
    }
    static QStringList& lines()
    {
        static QStringList l;
        return l;
    }
    QtMessageHandler previous;
};

// A stray header (0xAA 0x55 and a length no record has) before every burst costs only its own four bytes; the
// bytes passed over go to the debug output once per period while their count grows.
TEST(DataHandlerClass, StrayHeadersCostNoFramesAndSkippedBytesAreReported)
{
    DebugLines debug;
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0));
    Channel ch;
    // Five such periods fit into the 100 ms sleep below, during which the unchanged count must not
    // be reported again.
    ch.handler->set_skipped_report_interval_ms(20);
    ASSERT_TRUE(ch.connectTo(server));
    auto peer = accept(server);
    ASSERT_TRUE(peer);
    ch.handler->live_data_enabled = 1;
    QByteArray stream;
    QList<QByteArray> sent;
    for (int burst = 0; burst < 50; ++burst) {
        // 50 bursts of 12 frames make 600 frames to arrive, and four stray bytes per burst make
        // the 200 skipped ones.
        stream += QByteArray("\xAA\x55\xFF\xFF", 4);
        for (int c = 0; c < 12; ++c) {
            sent << LiveRecordBuilder::canFrame(uint8_t(c), uint32_t(burst), 0x100 + c, QByteArray(64, char(burst)));
            stream += sent.last();
        }
    }
    send(*peer, stream);
    ASSERT_TRUE(vkdtest::wait_until([&] { return ch.frames().size() == sent.size(); }));
    EXPECT_EQ(ch.frames(), sent);
    EXPECT_EQ(ch.handler->bytes_skipped(), 50 * 4);
    const QString line = QStringLiteral("Live data: 200 bytes passed over outside frames");
    ASSERT_TRUE(vkdtest::wait_until([&] { return !DebugLines::matching(line).isEmpty(); }));
    // Said again only when the count has grown.
    QThread::msleep(100);
    EXPECT_EQ(DebugLines::matching(QStringLiteral("Live data: ")), QStringList{line});
    send(*peer, QByteArray("\x01\x02", 2));
    ASSERT_TRUE(vkdtest::wait_until([&] {
        return !DebugLines::matching(QStringLiteral("Live data: 202 bytes passed over outside frames")).isEmpty();
    }));
}

TEST(DataHandlerClass, RefusedConnectKeepsTheSocketErrorText)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0));
    const quint16 port = server.serverPort();
    // Closing the server gives up a port the system had just assigned, so the connect below meets
    // a port without a listener.
    server.close();
    Channel ch;
    // Starts as true, so the false checked below must come from the call.
    bool ok = true;
    QMetaObject::invokeMethod(ch.handler, "socket_connect", Qt::BlockingQueuedConnection, Q_RETURN_ARG(bool, ok),
                              Q_ARG(QHostAddress, QHostAddress(QStringLiteral("127.0.0.1"))), Q_ARG(quint16, port));
    EXPECT_FALSE(ok);
    QString err;
    QMetaObject::invokeMethod(ch.handler, "get_last_error", Qt::BlockingQueuedConnection, Q_RETURN_ARG(QString, err));
    EXPECT_FALSE(err.isEmpty());
}

} // namespace

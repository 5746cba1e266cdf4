#include "fault_proxy.h"

#include "cmd_frame.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace vkdtest {

namespace {
// These two equal the default ports in the header; change them together. Frames are counted on the
// command port alone, and live data is relayed without being parsed.
constexpr quint16 kCmdPort = 19867;
constexpr quint16 kLivePort = 19860;

// Closes `s` with a reset rather than an orderly close, as a network fault does.
void reset(QTcpSocket* s)
{
    if (!s)
        return;
    // Lingering switched on with a time of zero makes the close send a reset and discard unsent
    // data. A socket without a descriptor has nothing to set.
    if (s->socketDescriptor() >= 0) {
        linger l{1, 0};
        ::setsockopt(int(s->socketDescriptor()), SOL_SOCKET, SO_LINGER, &l, sizeof l);
    }
    s->abort();
}
} // namespace

// Lives on the stack of run() and is touched in the proxy's thread only, so it needs no lock.
struct FaultProxy::Impl {
    struct Pair {
        // Guarded pointers, because a socket may be destroyed while its pair stays in the list.
        QPointer<QTcpSocket> client, upstream;
        quint16 port = 0;
        // One receiver for each connection, since a frame may be split over several reads.
        cmd_frame::Receiver commands;
        QByteArray pending; // from the client, before the upstream connection stands
    };
    // Held by pointer so that the Pair addresses captured by the signal handlers stay valid when
    // the vector grows.
    std::vector<std::unique_ptr<Pair>> pairs;
    // While a stall lasts: what is to be passed on afterwards, in order.
    bool stalled = false;
    std::vector<std::pair<QPointer<QTcpSocket>, QByteArray>> held;
    // Set by run() and kept here so that begin_stall can send the held data the same way.
    std::function<void(QPointer<QTcpSocket>, const QByteArray&)> pass;
};

FaultProxy::FaultProxy(const QHostAddress& a, const QHostAddress& t) : addr(a), target(t) {}

FaultProxy::~FaultProxy()
{
    // The thread uses members of this object, so it has to end before they are destroyed.
    quit();
    wait();
}

bool FaultProxy::start_listening()
{
    start();
    // Waits until run() has tried both ports; listening is written before the release, so it can
    // be read here without a lock.
    ready.acquire();
    EXPECT_TRUE(listening) << "the fault proxy cannot listen at " << addr.toString().toStdString();
    return listening;
}

void FaultProxy::reset_command_connections()
{
    // Blocks until the resets are done. Calling this from the proxy's own thread would deadlock.
    QMetaObject::invokeMethod(
        context, [this] { reset_pairs(Ports::Command); }, Qt::BlockingQueuedConnection);
}

void FaultProxy::reset_all_connections()
{
    QMetaObject::invokeMethod(
        context, [this] { reset_pairs(Ports::All); }, Qt::BlockingQueuedConnection);
}

void FaultProxy::stall_for(int ms)
{
    // Returns once the stall has begun, not when it ends.
    QMetaObject::invokeMethod(
        context, [this, ms] { begin_stall(ms); }, Qt::BlockingQueuedConnection);
}

void FaultProxy::reset_pairs(Ports ports)
{
    for (auto& p : impl->pairs) {
        if ((ports == Ports::Command && p->port != kCmdPort) || (ports == Ports::Live && p->port != kLivePort))
            continue;
        reset(p->client);
        reset(p->upstream);
    }
}

void FaultProxy::begin_stall(int ms)
{
    impl->stalled = true;
    QTimer::singleShot(ms, context, [this] {
        // Cleared before the replay, or pass would put each chunk back into held. Replayed chunks
        // are still subject to silence and latency.
        impl->stalled = false;
        auto held = std::move(impl->held);
        impl->held.clear();
        for (auto& [to, data] : held)
            impl->pass(to, data);
    });
}

void FaultProxy::run()
{
    QObject object;
    Impl state;
    context = &object;
    impl = &state;
    QTcpServer cmd_server, live_server;
    // The live port is not tried when the command port is taken.
    listening = cmd_server.listen(addr, kCmdPort) && live_server.listen(addr, kLivePort);
    // Released on failure too, or start_listening would wait forever.
    ready.release();
    if (!listening)
        return;

    // Passes `data` on to `to` after the latency, unless the proxy is silent; holds it while a stall lasts.
    state.pass = [this](QPointer<QTcpSocket> to, const QByteArray& data) {
        // Silence is checked when a chunk arrives: the chunk is dropped for good, while one
        // already waiting out its latency is still written.
        if (silent.load() || data.isEmpty())
            return;
        if (impl->stalled) {
            impl->held.emplace_back(to, data);
            return;
        }
        const int delay = latency_ms.load();
        if (delay <= 0) {
            if (to)
                to->write(data);
            return;
        }
        // The target is the timer's context, so a chunk due after its socket is destroyed is not
        // written.
        QTimer::singleShot(delay, to.data(), [to, data] {
            if (to)
                to->write(data);
        });
    };
    const auto& pass = state.pass;

    const auto take = [&](QTcpServer* server, quint16 port) {
        QObject::connect(server, &QTcpServer::newConnection, &object, [&, server, port] {
            // One signal may stand for several waiting connections, so the loop takes them all.
            while (QTcpSocket* client = server->nextPendingConnection()) {
                auto pair = std::make_unique<Impl::Pair>();
                Impl::Pair* p = pair.get();
                state.pairs.push_back(std::move(pair));
                p->port = port;
                p->client = client;
                // A child of the client socket, so deleting the client deletes both.
                auto* upstream = new QTcpSocket(client);
                p->upstream = upstream;
                QObject::connect(upstream, &QTcpSocket::connected, &object, [p, pass] {
                    pass(p->upstream, p->pending);
                    p->pending.clear();
                });
                QObject::connect(upstream, &QTcpSocket::readyRead, &object,
                                 [p, pass] { pass(p->client, p->upstream->readAll()); });
                QObject::connect(client, &QTcpSocket::readyRead, &object, [this, p, pass] {
                    const QByteArray in = p->client->readAll();
                    if (p->port == kCmdPort) {
                        bool reset_now = false;
                        bool reset_live = false;
                        bool stall_now = false;
                        p->commands.feed(in.constData(), in.size(), [&](const QByteArray&) {
                            // fetch_add returns the old count, so the first frame is number 1 and
                            // a knob left at 0 never matches. The counter belongs to the proxy and
                            // runs on across command connections.
                            const int n = commands.fetch_add(1) + 1;
                            // One read can complete several frames, so a match must survive the
                            // later ones: with the knob at 3 and frames 2, 3 and 4 in one chunk,
                            // the flag is still set after 4.
                            reset_now = reset_now || n == reset_at_command.load();
                            reset_live = reset_live || n == reset_live_at_command.load();
                            stall_now = stall_now || n == stall_at_command.load();
                        });
                        if (reset_now) {
                            reset_pairs(Ports::All);
                            // Nothing of this chunk is forwarded, including frames before the
                            // matching one.
                            return;
                        }
                        if (reset_live)
                            reset_pairs(Ports::Live);
                        // Begun before the chunk is passed on, so that the chunk itself is held.
                        if (stall_now)
                            begin_stall(stall_ms.load());
                    }
                    if (p->upstream->state() == QAbstractSocket::ConnectedState)
                        pass(p->upstream, in);
                    else
                        p->pending += in;
                });
                // Either side's end ends the other.
                QObject::connect(client, &QTcpSocket::disconnected, &object, [p] {
                    if (p->upstream)
                        p->upstream->disconnectFromHost();
                });
                QObject::connect(upstream, &QTcpSocket::disconnected, &object, [p] {
                    if (p->client)
                        p->client->disconnectFromHost();
                });
                // Connects last, when the handlers are in place; what the client sends meanwhile
                // collects in pending.
                upstream->connectToHost(target, port);
            }
        });
    };
    take(&cmd_server, kCmdPort);
    take(&live_server, kLivePort);
    exec();
    for (auto& p : state.pairs)
        delete p->client.data();
    // Both point to locals of this function and must not outlast them.
    impl = nullptr;
    context = nullptr;
}

HttpServerStandIn::~HttpServerStandIn()
{
    quit();
    wait();
}

bool HttpServerStandIn::start_listening()
{
    start();
    ready.acquire();
    EXPECT_TRUE(listening) << "the web server stand-in cannot listen at " << addr.toString().toStdString();
    return listening;
}

void HttpServerStandIn::run()
{
    std::vector<std::unique_ptr<QTcpServer>> servers;
    listening = true;
    for (quint16 port : ports) {
        servers.push_back(std::make_unique<QTcpServer>());
        // After one failure the remaining ports are not tried, and listening stays false.
        listening = listening && servers.back()->listen(addr, port);
    }
    ready.release();
    if (!listening)
        return;
    // A page with a character outside ASCII, as real error pages have: its bytes may look like a frame start.
    static const QByteArray page = QByteArrayLiteral(
        "HTTP/1.1 400 Bad Request\r\nContent-Type: text/html; charset=utf-8\r\nConnection: close\r\n\r\n"
        "<html><body><h1>400 Bad Request</h1><p>Se\xC3\xB1or \xC2\xAA request no es "
        "v\xC3\xA1lido.</p></body></html>\r\n");
    for (auto& owned : servers) {
        QTcpServer* server = owned.get();
        QObject::connect(server, &QTcpServer::newConnection, server, [server] {
            while (QTcpSocket* s = server->nextPendingConnection()) {
                QObject::connect(s, &QTcpSocket::readyRead, s, [s] {
                    s->readAll();
                    s->write(page);
                    // Closes only after the page has been written out.
                    s->disconnectFromHost();
                });
                QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    exec();
}

NeverAcceptingListener::NeverAcceptingListener(const QHostAddress& address, quint16 port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    // toIPv4Address gives host byte order, while the socket address needs network order.
    a.sin_addr.s_addr = htonl(address.toIPv4Address());
    listener = ::socket(AF_INET, SOCK_STREAM, 0);
    const int yes = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0
        || ::listen(listener, 0) != 0) {
        ADD_FAILURE() << "cannot listen at " << address.toString().toStdString();
        return;
    }
    // One connection that nobody accepts fills the queue; the handshakes of later ones are dropped.
    filler = ::socket(AF_INET, SOCK_STREAM, 0);
    // The kernel completes this handshake without an accept, so success means the place in the
    // queue is taken.
    ready = filler >= 0 && ::connect(filler, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    EXPECT_TRUE(ready) << "cannot fill the queue of the listener at " << address.toString().toStdString();
}

NeverAcceptingListener::~NeverAcceptingListener()
{
    // -1 marks a socket that was never opened, as after a failed bind.
    if (filler >= 0)
        ::close(filler);
    if (listener >= 0)
        ::close(listener);
}

} // namespace vkdtest

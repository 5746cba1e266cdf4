#pragma once
// Loopback stand-ins for a bad network between the program and a logger: a proxy that delays, goes silent or
// resets, a host that answers as a web server, and a listener that never takes a connection.
#include <QHostAddress>
#include <QList>
#include <QSemaphore>
#include <QThread>

#include <atomic>
#include <utility>

namespace vkdtest {

// Listens on the logger's command and live-data ports at `address` and forwards each connection to the same
// port at `target` (a simulated logger). Runs in a thread of its own; the knobs may be turned from any thread.
class FaultProxy : public QThread {
public:
    FaultProxy(const QHostAddress& address, const QHostAddress& target);
    ~FaultProxy() override;
    // False when a port is taken (the running test fails).
    bool start_listening();

    // Each chunk is passed on this long after it came, in both directions.
    std::atomic<int> latency_ms{0};
    // Nothing is passed on any more, in either direction, and the connections stay open: a logger out of reach.
    std::atomic<bool> silent{false};
    // > 0: the command frame of this number (1 = the first of a connection) resets every connection instead
    // of reaching the logger.
    std::atomic<int> reset_at_command{0};
    // > 0: the command frame of this number resets the live-data connections only; it reaches the logger.
    std::atomic<int> reset_live_at_command{0};
    // > 0: the command frame of this number starts a stall of stall_ms: nothing is passed on, in either
    // direction, until it ends; then everything held goes on in order (the frame itself included).
    std::atomic<int> stall_at_command{0};
    std::atomic<int> stall_ms{0};

    // Stalls the connections for `ms` from now, as stall_at_command does.
    void stall_for(int ms);

    // Resets the connections of the command port, or of both ports (as a cable pulled and put back).
    void reset_command_connections();
    void reset_all_connections();
    int commands_seen() const { return commands.load(); }

protected:
    void run() override;

private:
    struct Impl;
    // In the thread: resets the command port's connections, or all, or the live-data port's.
    enum class Ports { Command, All, Live };
    void reset_pairs(Ports ports);
    // In the thread: starts a stall of `ms`.
    void begin_stall(int ms);
    QHostAddress addr, target;
    QSemaphore ready;
    bool listening = false;
    std::atomic<int> commands{0};
    Impl* impl = nullptr;       // lives in the thread, while it runs
    QObject* context = nullptr; // the thread's own object, for invocations into it
};

// A web server on the logger's command and live-data ports (or on the ports given): whatever it is sent, it
// answers with an HTTP error page and closes.
class HttpServerStandIn : public QThread {
public:
    explicit HttpServerStandIn(const QHostAddress& address, QList<quint16> ports = {19867, 19860})
        : addr(address), ports(std::move(ports))
    {
    }
    ~HttpServerStandIn() override;
    bool start_listening();

protected:
    void run() override;

private:
    QHostAddress addr;
    QList<quint16> ports;
    QSemaphore ready;
    bool listening = false;
};

// A listener (on the command port unless told another) whose queue of connections is full: the handshake of a
// new connection never completes, as with a host that drops what it is sent.
class NeverAcceptingListener {
public:
    explicit NeverAcceptingListener(const QHostAddress& address, quint16 port = 19867);
    ~NeverAcceptingListener();
    bool ok() const { return ready; }

private:
    int listener = -1;
    int filler = -1;
    bool ready = false;
};

} // namespace vkdtest

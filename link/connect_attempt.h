#pragma once
#include <QAbstractSocket>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <mutex>

class QTcpSocket;
class QTimer;

// One connect attempt of a channel's socket that holds no thread: started in the channel's thread, it ends by
// the socket's own notices or by its time-out, and any thread may watch it. A channel thread that never blocks
// in a connect stays free for the disconnect or cancel that the user asks for meanwhile.
class ConnectAttempt : public QObject {
    Q_OBJECT
public:
    enum State { Idle = 0, Pending = 1, Connected = 2, Failed = 3 };

    // `socket` lives in the caller's thread, as this object does.
    explicit ConnectAttempt(QTcpSocket* socket, QObject* parent = nullptr);

    // Channel thread: drops any earlier connection and starts connecting; fails after `timeout_ms`.
    void start(const QHostAddress& address, quint16 port, int timeout_ms);
    // Channel thread: as start, then waits for the outcome in this thread (for callers that block anyway).
    bool start_and_wait(const QHostAddress& address, quint16 port, int timeout_ms);
    // Channel thread: a pending attempt ends as failed, with the socket aborted.
    void cancel();
    // GUI thread: runs `start` in the channel's thread `channel` (it starts the channel's attempt and returns
    // it: the attempt exists once the channel's thread runs), then waits for the outcome as the link waits
    // (events go on; `cancel` ends it at the user's word). True when it connected and `connected`, asked in the
    // channel's thread after the attempt's own notices, agrees.
    static bool run_from_gui(QObject* channel, const std::function<ConnectAttempt*()>& start,
                             const std::function<bool()>& connected, const QString& what,
                             const std::function<void()>& cancel);

    // Any thread.
    State state() const { return current.load(); }
    bool finished() const { return state() == Connected || state() == Failed; }
    // Why the attempt failed (the socket's text, or that it timed out); empty otherwise.
    QString error_text() const;
    QAbstractSocket::SocketError error_code() const { return code.load(); }
    // How long the attempt took to connect: the round trip of the connection's handshake.
    int connect_ms() const { return took_ms.load(); }

signals:
    // Channel thread, once per attempt.
    void finished_attempt(bool connected);

private:
    void fail(const QString& text, QAbstractSocket::SocketError error);

    QTcpSocket* socket;
    QTimer* timer;
    QElapsedTimer clock;
    std::atomic<State> current{Idle};
    std::atomic<QAbstractSocket::SocketError> code{QAbstractSocket::UnknownSocketError};
    std::atomic<int> took_ms{0};
    mutable std::mutex text_mutex;
    QString text;
};

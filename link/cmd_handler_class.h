#pragma once
#include "cmd_frame.h"
#include "link_timeouts.h"

#include <QByteArray>
#include <QHostAddress>
#include <QPointer>
#include <QString>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

class ConnectAttempt;
class ResetWatch;
class QTcpSocket;
class QTimer;

// The command channel to the logger (TCP 19867): framed text commands and typed configuration records go
// out, text replies, acknowledges and configuration records come back, matched by sequence number.
//
// Threads: the object is a QThread that lives in itself. run() makes the socket and the timers and runs the
// event loop; every slot runs there, and none of them blocks (a connect runs as a ConnectAttempt). The GUI
// thread talks to it through invocations and the two send calls, which must never be made from the command
// thread itself. On the GUI thread a send keeps handling events while it waits (link_wait.h), so a second
// sender can come up meanwhile (a page's timer): one command is on the wire at a time, and the second goes out
// when the first is done. Every send has its own Call, so each caller gets its own reply whatever the order in
// which the callers return.
// Signals reach the facade queued; signal_streaming_prot_received carries the record by value, so a record
// still queued when its receiver goes away is freed with the queued call.
//
// A text command completes only on a text reply with its sequence number; a typed record only on an
// acknowledge or a record with its sequence number. Records are handed on whatever their number.
//
// The connection ends for the channel's own reasons too, and then every command waiting on it, and every new
// one, fails at once: a frame whose length no frame may have (0 or above MAX_FRAME_LEN) or one that has not
// completed within the time-out of the latest command (out of step: every later reply would be read in the
// wrong place), and a logger from which nothing came on either channel for three keep-alive periods (it
// stopped answering, and keep-alives that never come back would otherwise go on for ever). The reason is kept
// (drop_reason) and reported through signal_socket_error, as is a connection that the socket reports lost.
//
// Time-outs follow the connection: the first command of a connection may take first_reply_ms (nothing is
// known of the round trip yet), later ones at least twice the slowest reply seen on it, up to a bound; a
// reply that comes after its command gave up is noted, so that the user can be told that the logger answers
// too slowly rather than not at all. A command that is waited for does not time out while nothing at all has
// come from the logger since it went out (one whose live data came on the connection, so that its silence means
// something): one stall is one fault, told once as the logger's silence.
class CMD_Handler_Class : public QThread {
    Q_OBJECT
public:
    CMD_Handler_Class();
    ~CMD_Handler_Class() override;

    // Sends a text command and waits for its reply; empty after the time-out, a cancel or a lost connection,
    // "ERROR=-1001" at once when the socket is not connected.
    QByteArray send_cmd(const QByteArray& cmd, int timeout_ms);
    // Sends a text command that the user did not ask for (the keep-alive, a periodic status poll): it goes out
    // only when no other command is on the wire and returns at once, without a wait of the GUI thread, the wait
    // window or a word to the user, and a Cancel of the user's waits leaves it alone. Its reply counts as a sign
    // of life; `on_reply`, if given, gets it on `context`'s (the GUI) thread once no wait for the logger is in
    // progress: empty after the time-out or a lost connection. Whether it went out (no `on_reply` call if not).
    bool send_cmd_unattended(const QByteArray& cmd, int timeout_ms, QObject* context = nullptr,
                             std::function<void(const QByteArray& reply)> on_reply = {});
    // As send_cmd_unattended, but a command that finds the wire taken waits in line instead of being left out:
    // the commands queued here go out in the order they were queued, each once the wire is free, so one
    // caller's commands reach the logger in its order. `on_reply` gets every one of them that was queued (empty
    // after its time-out, or when the connection ended before it went out). False (and no `on_reply` call) when
    // there is no connection.
    bool queue_cmd_unattended(const QByteArray& cmd, int timeout_ms, QObject* context = nullptr,
                              std::function<void(const QByteArray& reply)> on_reply = {});
    // Sends a typed record and waits for its acknowledge. False at once without a connection; false after
    // the time-out, having emitted signal_cmd_timeout_error with the type unless `tell_timeout` is false (the
    // caller says what it could not send, or tries again).
    bool send_streaming_prot(int type, const QByteArray& payload, int timeout_ms, bool tell_timeout = true);

    // Connects to `address`:`port`, waiting as the send calls do (the GUI thread handles events meanwhile);
    // the outcome as socket_connect's.
    bool connect_and_wait(const QHostAddress& address, ushort port);
    // GUI thread: ends every wait of the GUI thread at once, as the user asked: the command on the wire ends
    // unanswered (its late reply is ignored), a pending connect attempt fails.
    void cancel_waits();
    // Whether the latest command ended by cancel_waits (until the next command). Any thread.
    bool last_command_cancelled() const { return cancelled_last.load(); }

    // Not a slot: the same as socket_disconnect, for callers in the command thread.
    void disconnect_socket();
    int get_cmd_response_status() const { return last_status.load(); }
    // Whether the latest command that was waited for ended because its reply did not come in time (rather than
    // answered, cancelled or cut off by the end of the connection). Any thread.
    bool last_command_timed_out() const { return last_status.load() == 2; }
    // Any thread: ends the current connection for `reason`, as the channel ends it for its own reasons, when
    // it is still the connection numbered `connection` (see connection_serial): the command waiting on it
    // fails at once. For a loss the other channel noticed: the two channels stand or fall together.
    void drop_connection(quint64 connection, const QString& reason);
    // The number of the latest connect attempt (0 before the first). signal_disconnected carries the number
    // of the connection that ended, so that a notice queued by an earlier connection is told apart from one
    // about the current connection. Any thread.
    quint64 connection_serial() const { return serial.load(); }

    // The keep-alive period, the connect wait and the least wait for a connection's first reply (defaults: the
    // first two of LinkTimeouts, and no least wait; the facade, which makes the program's channel, gives all three
    // of its own when it is built).
    void set_keep_alive_interval(int ms) { keep_alive_ms.store(ms); }
    void set_connect_timeout(int ms) { connect_timeout_ms.store(ms); }
    void set_first_reply_timeout(int ms) { first_reply_ms.store(ms); }
    int connect_timeout() const { return connect_timeout_ms.load(); }
    // When the logger last sent bytes on its other channel (the live data; linktime::now_ms, 0 for never):
    // while they come, the logger is there even if no command is answered. Set once, before the first connect.
    void set_other_channel_heard(std::function<qint64()> last_heard);

    // Why the current connection ended (the channel dropped it, or the socket reported it lost), as a
    // sentence the user can be shown; empty while it stands or after a disconnect that the program asked for.
    // Any thread.
    QString drop_reason() const;
    // Whether the host has sent a complete frame on the current connection: a host that never did is no VKD
    // logger, whatever it accepted. Any thread.
    bool host_answered() const { return answered.load(); }
    // The address of the latest connect attempt. Any thread.
    QHostAddress peer() const;
    // The socket's error of the latest connect attempt (QAbstractSocket::SocketError; SocketTimeoutError when
    // it timed out), UnknownSocketError when it connected. Any thread.
    int last_connect_error() const { return connect_error.load(); }
    // The longest a reply took on the current connection when it came after its command had given up; 0 when
    // none came late. Any thread.
    int slowest_late_reply_ms() const { return late_reply_ms.load(); }
    // The time-out a command given `timeout_ms` gets on the current connection. Any thread.
    int effective_timeout(int timeout_ms) const;

signals:
    void signal_disconnected(quint64 serial);
    void signal_streaming_prot_received(int type, const QByteArray& payload);
    // `serial`: the number of the connection the error ended (see connection_serial).
    void signal_socket_error(QString text, quint64 serial);
    void signal_cmd_timeout_error(int type);
    void signal_keep_alive_needed();

public slots:
    void socket_disconnect();
    bool is_socket_connected();
    // Connects and waits in the command thread (for callers that block anyway; the facade does not).
    bool socket_connect(QHostAddress address, ushort port);
    void write_data(QByteArray* data);
    QString get_last_error();
    void read_cmd();
    void socket_disconnected();
    void tcp_socket_error(QAbstractSocket::SocketError error);
    void cmd_response_timeout_occured();

protected:
    void run() override;

private:
    enum PendingKind { PENDING_NONE = 0, PENDING_TEXT = 1, PENDING_RECORD = 2 };
    // A call's status: 0 pending, 1 answered, 2 timed out, then the ways it ends without a reply.
    static constexpr int STATUS_DROPPED = 3;   // the connection ended
    static constexpr int STATUS_CANCELLED = 4; // the user stopped waiting
    static constexpr int STATUS_NO_WIRE = 5;   // the connection was gone before it could be sent
    // Until a command says otherwise, a frame has as long as a text command to complete.
    static constexpr int DEFAULT_FRAME_TIMEOUT_MS = 1000;
    // However slow the logger's replies, a command waits at most this long unless its caller allows more.
    static constexpr int MAX_ADAPTED_TIMEOUT_MS = 10000;
    // Nothing from the logger for this many keep-alive periods: it stopped answering. The silence is told this
    // much before it reaches the bound (real time), so that one of exactly the bound is told though the check runs
    // a little late.
    static constexpr int SILENT_PERIODS = 3;
    static constexpr int kSilenceMarginMs = 250;

    // One command from its sender's point of view; filled in by the command thread.
    struct Call {
        int kind = PENDING_NONE;
        uint16_t seq = 0;
        int status = 0; // guarded by wait_mutex, as is reply
        QByteArray reply;
        qint64 sent_ms = 0;   // command thread
        bool attended = true; // someone waits for it
        // Unattended: where the outcome goes (set before the call is on the wire, then only read).
        QPointer<QObject> context;
        std::function<void(const QByteArray&)> on_reply;
    };

    void init_socket_and_timers();
    static std::shared_ptr<Call> unattended_call(QObject* context, std::function<void(const QByteArray&)> on_reply);
    // In the command thread: prepares a connect attempt (the previous connection ends first).
    void prepare_connect(const QHostAddress& address);
    void on_connected();
    void dispatch_cmd_frames(const QByteArray& frame);
    // The whole life of one command: wait for the wire, send, wait for the reply. Null when the connection
    // was gone before it could be sent.
    std::shared_ptr<Call> run_call(int kind, uint8_t type, const QByteArray& payload, int timeout_ms);
    // Puts `call` on the wire with a new sequence number when the wire is free (wait_mutex held); the frame to
    // send, empty when another command is on it.
    QByteArray take_wire(const std::shared_ptr<Call>& call, uint8_t type, const QByteArray& payload);
    // Waits until `done` (called with wait_mutex held) holds: handling events on the GUI thread, blocked
    // elsewhere.
    void wait_locked(const std::function<bool()>& done, const QString& what);
    // Arms the timers and writes the frame, in the command thread; the steps of one send. start_send runs them
    // from another thread and returns when they are done.
    void start_send(const std::shared_ptr<Call>& call, const QByteArray& frame, int timeout_ms);
    void send_steps(const std::shared_ptr<Call>& call, const QByteArray& frame, int timeout_ms);
    // In the command thread: puts the first queued unattended command on the wire if the wire is free.
    void pump_queue();
    // Any thread: has pump_queue run in the command thread.
    void schedule_pump();
    // Any thread: the queued unattended commands end unsent (the connection is gone).
    void drop_queue();
    // A reset (rather than a close) ended the connection: the socket's text, or that it was reset.
    QString lost_text(const QString& socket_text) const;
    // Ends `call` with `status` (the first end counts) and frees the wire. Any thread.
    void finish(const std::shared_ptr<Call>& call, int status);
    void finish_on_wire(int status);
    // In the command thread: the channel is out of step with the logger for `reason`; see the class comment.
    void drop_out_of_step(const QString& reason, bool as_is = false);
    // In the command thread: the current connection ended for `reason`: kept (the first reason stays) and
    // the command that is waiting ends at once.
    void connection_lost(const QString& reason);
    void frame_timed_out();
    void check_silence();
    // The command on the wire ends unanswered (its time is up).
    void give_up(const std::shared_ptr<Call>& call);
    // When the logger was last heard on either channel (linktime::now_ms). Command thread.
    qint64 heard_ms();
    // When the logger was last heard on its live-data channel (0 for never). Any thread.
    qint64 live_heard_ms() const;
    // The period of the silence checks.
    int silence_check_ms() const;
    // `reason`, or for a host whose first bytes were no frame, that it did not answer as a logger, with what it
    // sent instead.
    QString as_seen_from_host(const QString& reason) const;
    qint64 now_ms() const { return linktime::now_ms(); }

    QTcpSocket* tcp_socket = nullptr;
    ConnectAttempt* attempt = nullptr;
    ResetWatch* reset_watch = nullptr;
    cmd_frame::Receiver receiver;
    QString last_error;
    QTimer* cmd_response_timer = nullptr;
    QTimer* keep_alive_timer = nullptr;
    QTimer* frame_timer = nullptr;   // single-shot: runs while a frame is being received
    QTimer* silence_timer = nullptr; // while connected, each check placing the next: has the logger gone quiet?
    std::atomic<int> last_status{0}; // of the latest call
    std::atomic<bool> cancelled_last{false};
    std::atomic<int> cancel_generation{0};
    // Written by the sender when it takes the wire, read by the receiver: atomic.
    std::atomic<uint16_t> streaming_prot_seq{120};
    std::atomic<uint16_t> cmd_seq{120};
    std::shared_ptr<Call> on_wire; // guarded by wait_mutex: the command the logger is to answer now
    // Unattended commands waiting for the wire, in order (guarded by wait_mutex).
    struct Queued {
        std::shared_ptr<Call> call;
        QByteArray cmd;
        int timeout_ms = 0;
    };
    std::deque<Queued> queue;
    std::atomic<int> frame_timeout_ms{DEFAULT_FRAME_TIMEOUT_MS};
    QString dropped_because;   // guarded by wait_mutex
    QHostAddress peer_address; // guarded by wait_mutex

    // The round trip seen on the current connection.
    std::atomic<int> slowest_reply_ms{0};
    std::atomic<int> replies{0};
    std::atomic<int> late_reply_ms{0};
    uint16_t gave_up_seq = 0; // command thread: the latest command that timed out
    int gave_up_kind = PENDING_NONE;
    qint64 gave_up_sent_ms = 0;

    // Silence of the logger, command thread.
    qint64 last_heard_ms = 0;
    qint64 connected_ms = 0; // when the current connection was made
    // The user's command whose time ran out while nothing came from the logger: it waits on (command thread).
    std::shared_ptr<Call> overdue;
    std::function<qint64()> other_channel_heard; // guarded by wait_mutex

    std::atomic<bool> socket_connected{false};
    bool connection_up = false; // command thread: the latest connect succeeded and the socket has not ended
    std::atomic<bool> answered{false};
    QByteArray first_bytes; // command thread: what the host sent first, for a host that is no logger
    std::atomic<int> connect_error{QAbstractSocket::UnknownSocketError};
    std::atomic<quint64> serial{0};
    std::atomic<int> keep_alive_ms{LinkTimeouts().keep_alive_ms};
    std::atomic<int> connect_timeout_ms{LinkTimeouts().connect_ms};
    std::atomic<int> first_reply_ms{0};
    mutable std::mutex wait_mutex;
    std::condition_variable wait_cond;
};

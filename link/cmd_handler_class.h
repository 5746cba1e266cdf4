#pragma once
#include "cmd_frame.h"

#include <QByteArray>
#include <QHostAddress>
#include <QString>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

class QTcpSocket;
class QTimer;

// The command channel to the logger (TCP 19867): framed text commands and typed configuration records go
// out, text replies, acknowledges and configuration records come back, matched by sequence number.
//
// Threads: the object is a QThread that lives in itself. run() makes the socket and both timers and runs
// the event loop; every slot runs there. The GUI thread talks to it only through blocking-queued
// invocations (socket_connect, socket_disconnect, get_last_error) and the two blocking send calls, which
// must never be made from the command thread itself. At most one command is outstanding.
// Signals reach the facade queued; signal_streaming_prot_received carries the record by value, so a record
// still queued when its receiver goes away is freed with the queued call.
//
// A text command completes only on a text reply with its sequence number; a typed record only on an
// acknowledge or a record with its sequence number. Records are handed on whatever their number.
//
// A frame whose length no frame may have (0 or above MAX_FRAME_LEN), or one that has not completed within
// the time-out of the latest command, means that the channel is out of step with the logger: every later
// reply would be read in the wrong place. The channel then drops the connection itself: it keeps the reason
// (drop_reason), reports it through signal_socket_error as for any lost connection, ends the command that
// is waiting at once and closes the socket. A connection that the socket reports lost (the logger closed or
// reset it) is handled the same way, with the socket's reason: no command waits out its time-out on a
// connection that is gone.
class CMD_Handler_Class : public QThread {
    Q_OBJECT
public:
    CMD_Handler_Class();
    ~CMD_Handler_Class() override;

    // Sends a text command and waits for its reply; empty after the time-out, "ERROR=-1001" at once when
    // the socket is not connected. The caller's thread processes no events meanwhile.
    QByteArray send_cmd(const QByteArray& cmd, int timeout_ms);
    // Sends a typed record and waits for its acknowledge. False after the time-out, having emitted
    // signal_cmd_timeout_error with the type.
    bool send_streaming_prot(int type, const QByteArray& payload, int timeout_ms);

    // Not a slot: the same as socket_disconnect, for callers in the command thread.
    void disconnect_socket();
    int get_cmd_response_status() const { return cmd_response_status.load(); }
    // The number of the latest connect attempt (0 before the first). signal_disconnected carries the number
    // of the connection that ended, so that a notice queued by an earlier connection is told apart from one
    // about the current connection. Any thread.
    quint64 connection_serial() const { return serial.load(); }

    // Test seams: the keep-alive period and the connect wait (defaults 5000 ms and 10000 ms).
    void set_keep_alive_interval(int ms) { keep_alive_ms.store(ms); }
    void set_connect_timeout(int ms) { connect_timeout_ms.store(ms); }

    // Why the current connection ended (the channel dropped it, or the socket reported it lost); empty while it
    // stands or after a disconnect that the program asked for. Any thread.
    QString drop_reason() const;
    // Whether the host has sent the start of a frame on the current connection: a host that never did is no
    // VKD logger, whatever it accepted. Any thread.
    bool host_answered() const { return answered.load(); }
    // The socket's error of the latest connect attempt (QAbstractSocket::SocketError), UnknownSocketError when
    // it connected. Any thread.
    int last_connect_error() const { return connect_error.load(); }

signals:
    void signal_disconnected(quint64 serial);
    void signal_streaming_prot_received(int type, const QByteArray& payload);
    void signal_socket_error(QString text);
    void signal_cmd_timeout_error(int type);
    void signal_keep_alive_needed();

public slots:
    void socket_disconnect();
    bool is_socket_connected();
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
    // cmd_response_status: 0 pending, 1 answered, 2 timed out, STATUS_DROPPED the channel dropped the connection.
    static constexpr int STATUS_DROPPED = 3;
    // Until a command says otherwise, a frame has as long as a text command to complete.
    static constexpr int DEFAULT_FRAME_TIMEOUT_MS = 1000;

    void init_socket_and_timers();
    void dispatch_cmd_frames(const QByteArray& frame);
    // In the command thread: arm both timers and write the frame; the three steps of one send.
    void start_send(const QByteArray& frame, int timeout_ms);
    void finish_wait(int status);
    int wait_for_status();
    // In the command thread: the channel is out of step with the logger for `reason`; see the class comment.
    void drop_out_of_step(const QString& reason);
    // In the command thread: the current connection ended for `reason`: kept (the first reason stays) and the
    // command that is waiting ends at once.
    void connection_lost(const QString& reason);
    void frame_timed_out();

    QTcpSocket* tcp_socket = nullptr;
    cmd_frame::Receiver receiver;
    QString last_error;
    QTimer* cmd_response_timer = nullptr;
    std::atomic<int> cmd_response_status{0};
    std::atomic<int> pending_kind{PENDING_NONE};
    // Written by the sender before it hands the frame over, read by the receiver: atomic.
    std::atomic<uint16_t> streaming_prot_seq{120};
    std::atomic<uint16_t> cmd_seq{120};
    QByteArray cmd_response; // guarded by wait_mutex
    QTimer* keep_alive_timer = nullptr;
    QTimer* frame_timer = nullptr; // single-shot: runs while a frame is being received
    std::atomic<int> frame_timeout_ms{DEFAULT_FRAME_TIMEOUT_MS};
    QString dropped_because; // guarded by wait_mutex

    std::atomic<bool> socket_connected{false};
    bool connection_up = false; // command thread: the latest connect succeeded and the socket has not ended
    std::atomic<bool> answered{false};
    std::atomic<int> connect_error{QAbstractSocket::UnknownSocketError};
    std::atomic<quint64> serial{0};
    std::atomic<int> keep_alive_ms{5000};
    std::atomic<int> connect_timeout_ms{10000};
    mutable std::mutex wait_mutex;
    std::condition_variable wait_cond;
};

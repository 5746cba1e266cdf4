#pragma once
#include "link_timeouts.h"
#include "live_frame_assembler.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QString>
#include <QThread>

#include <atomic>
#include <cstdint>

class ConnectAttempt;
class ResetWatch;
class QTcpSocket;
class QTimer;

// The live-data channel: the second TCP connection to the logger (port 19860), over which the logger streams
// framed live records without being asked; the program never sends on it.
//
// Lifecycle and threads: the facade creates the object on the GUI thread, moves it into its own thread and
// starts it; `run` makes the socket and the 100 ms hand-over timer there and runs the thread's event loop until
// the facade deletes the object (which quits the loop and waits). The GUI thread calls socket_connect,
// socket_disconnect and get_last_error only through blocking-queued invocations, is_socket_connected directly,
// and writes `live_data_enabled`. Complete frames are collected only while that flag is set; every connect
// attempt clears it. Every 100 ms the collected frames go out through
// signal_data_copy_ONLY_DIRECT_CONNECTION, which must be connected directly: the receiver runs in this thread
// and takes the frames and their ownership. Bytes that belong to no frame are counted; while the count grows
// it goes to the debug output once a second.
class Data_Handler_Class : public QThread {
    Q_OBJECT
    Q_PROPERTY(int connect_timeout_ms READ connect_timeout_ms WRITE set_connect_timeout_ms)
public:
    static constexpr int HandOverIntervalMs = 100;
    static constexpr int SkippedReportIntervalMs = 1000;

    Data_Handler_Class();
    ~Data_Handler_Class() override;

    // 1: complete frames are collected; 0: they are dropped. Written by the GUI thread.
    std::atomic<uint8_t> live_data_enabled{0};

    // The number of the latest connect attempt (0 before the first); any thread.
    quint64 connection_serial() const { return serial.load(); }

    // Connects to `address`:`port`, waiting as the command channel's sends do (the GUI thread handles events
    // meanwhile); the outcome as socket_connect's. Not from this thread.
    bool connect_and_wait(const QHostAddress& address, quint16 port);
    // The socket's error of the latest connect attempt (SocketTimeoutError when it timed out, OperationError
    // when it was cancelled); any thread.
    int last_connect_error() const { return connect_error.load(); }
    // Not from this thread: a pending connect attempt fails at once.
    void cancel_connect();

    // Test seam: how long socket_connect waits; 10000 ms in production.
    int connect_timeout_ms() const { return connectTimeoutMs.load(); }
    void set_connect_timeout_ms(int ms) { connectTimeoutMs.store(ms); }

    // Test seam: the hand-over period, HandOverIntervalMs in production. 0 stops the timer: frames then go
    // over only when hand_over_now() is called. May be called from any thread but this one.
    void set_hand_over_interval_ms(int ms);
    // Hands the collected frames over at once, as the timer does; returns when done. Not from this thread.
    void hand_over_now();
    // Test seam: how often the count of bytes passed over outside frames goes to the debug output while it
    // grows, SkippedReportIntervalMs in production. Not from this thread.
    void set_skipped_report_interval_ms(int ms);
    // For tests and diagnostics, from any thread: bytes read from the socket since the thread started, and
    // complete frames collected and not yet handed over.
    qint64 bytes_read() const { return bytesRead.load(); }
    // When bytes were last read from the socket (linktime::now_ms; 0 before any); any thread.
    qint64 last_read_ms() const { return lastReadMs.load(); }
    int frames_waiting() const { return framesWaiting.load(); }
    // Bytes read since the thread started that belong to no frame (stray bytes, abandoned headers); any thread.
    qint64 bytes_skipped() const { return bytesSkipped.load(); }

signals:
    // `serial`: the number of the connection that ended (see connection_serial).
    void signal_disconnected(quint64 serial);
    // `serial`: the number of the connection the error ended.
    void signal_socket_error(QString text, quint64 serial);
    void signal_data_copy_ONLY_DIRECT_CONNECTION(QList<QByteArray*> frames);

public slots:
    bool socket_connect(QHostAddress address, quint16 port);
    void socket_disconnect();
    // Safe to call from any thread: reads a flag that the socket's state changes keep up to date.
    bool is_socket_connected();
    QString get_last_error();
    void read_socket_data();
    void copy_data_to_gui();
    void tcp_socket_error(QAbstractSocket::SocketError code);
    void write_debug_output();

protected:
    void run() override;

private:
    // In this thread: (re)starts `timer` with `ms`, or stops it for 0.
    static void restart_timer(QTimer* timer, int ms);
    void report_skipped_bytes();

    QString last_error;
    QTimer* copy_timer = nullptr;
    QTimer* skipped_timer = nullptr;
    qint64 skipped_reported = 0;
    // In this thread: the previous connection ends and a new attempt is numbered.
    void prepare_connect();
    void connect_finished(bool connected);

    QTcpSocket* tcp_socket = nullptr;
    ConnectAttempt* attempt = nullptr;
    ResetWatch* reset_watch = nullptr;
    std::atomic<int> connect_error{QAbstractSocket::UnknownSocketError};
    QList<QByteArray*> frame_list;
    LiveFrameAssembler assembler;
    int32_t read_requests = 0;
    QByteArray read_buffer;
    std::atomic<bool> socketConnected{false};
    std::atomic<int> connectTimeoutMs{LinkTimeouts().connect_ms};
    std::atomic<quint64> serial{0};
    std::atomic<int> handOverMs{HandOverIntervalMs};
    std::atomic<int> skippedReportMs{SkippedReportIntervalMs};
    std::atomic<qint64> bytesSkipped{0};
    std::atomic<qint64> bytesRead{0};
    std::atomic<qint64> lastReadMs{0};
    std::atomic<int> framesWaiting{0};
};

#include "cmd_handler_class.h"

#include "cmd_response.h"

#include <QDebug>
#include <QNetworkProxy>
#include <QTcpSocket>
#include <QTimer>

CMD_Handler_Class::CMD_Handler_Class() : QThread(nullptr)
{
    // Argument types of the queued signals and of the slots invoked by name from the GUI thread.
    qRegisterMetaType<QHostAddress>("QHostAddress");
    qRegisterMetaType<QAbstractSocket::SocketError>("QAbstractSocket::SocketError");
}

CMD_Handler_Class::~CMD_Handler_Class()
{
    quit();
    wait();
}

void CMD_Handler_Class::run()
{
    init_socket_and_timers();
    qDebug().noquote() << "CMD_Handler_Class executing event-looop: thread id - " << QThread::currentThreadId();
    exec();
    qDebug().noquote() << "CMD_Handler_Class leaved event-looop: thread id - " << QThread::currentThreadId();
    keep_alive_timer->stop();
    cmd_response_timer->stop();
    tcp_socket->disconnectFromHost();
    // The socket and the timers belong to this thread; release them here rather than from the GUI thread.
    delete tcp_socket;
    tcp_socket = nullptr;
    delete cmd_response_timer;
    cmd_response_timer = nullptr;
    delete keep_alive_timer;
    keep_alive_timer = nullptr;
    delete frame_timer;
    frame_timer = nullptr;
    socket_connected.store(false);
}

void CMD_Handler_Class::init_socket_and_timers()
{
    last_error.clear();
    streaming_prot_seq.store(120);
    cmd_seq.store(120);
    tcp_socket = new QTcpSocket(this);
    tcp_socket->setProxy(QNetworkProxy(QNetworkProxy::NoProxy, QString(), 0, QString(), QString()));
    connect(tcp_socket, &QAbstractSocket::errorOccurred, this, &CMD_Handler_Class::tcp_socket_error,
            Qt::DirectConnection);
    connect(tcp_socket, &QIODevice::readyRead, this, &CMD_Handler_Class::read_cmd, Qt::DirectConnection);
    // Handled as the socket reports it, so that the notice carries the number of the connection that ended
    // (a queued hop could run after the next connect).
    connect(tcp_socket, &QAbstractSocket::disconnected, this, &CMD_Handler_Class::socket_disconnected,
            Qt::DirectConnection);
    connect(tcp_socket, &QAbstractSocket::stateChanged, this,
            [this](QAbstractSocket::SocketState s) { socket_connected.store(s == QAbstractSocket::ConnectedState); });

    cmd_response_timer = new QTimer(this);
    cmd_response_timer->setSingleShot(true);
    connect(cmd_response_timer, &QTimer::timeout, this, &CMD_Handler_Class::cmd_response_timeout_occured);
    keep_alive_timer = new QTimer(this);
    connect(keep_alive_timer, &QTimer::timeout, this, &CMD_Handler_Class::signal_keep_alive_needed);
    frame_timer = new QTimer(this);
    frame_timer->setSingleShot(true);
    connect(frame_timer, &QTimer::timeout, this, &CMD_Handler_Class::frame_timed_out);
}

bool CMD_Handler_Class::socket_connect(QHostAddress address, ushort port)
{
    qDebug().noquote() << "CONNECT ";
    last_error.clear();
    receiver.reset();
    frame_timer->stop();
    {
        std::lock_guard<std::mutex> lock(wait_mutex);
        dropped_because.clear();
    }
    tcp_socket->abort(); // the previous connection's last notice goes out now, under its own number
    serial.fetch_add(1);
    connection_up = false;
    answered.store(false);
    connect_error.store(QAbstractSocket::UnknownSocketError);
    tcp_socket->connectToHost(address, port, QIODevice::ReadWrite);
    if (!tcp_socket->waitForConnected(connect_timeout_ms.load())) {
        last_error = tcp_socket->errorString();
        connect_error.store(tcp_socket->error());
    }
    const bool connected = tcp_socket->state() == QAbstractSocket::ConnectedState;
    socket_connected.store(connected);
    connection_up = connected;
    if (connected)
        keep_alive_timer->start(keep_alive_ms.load());
    return connected;
}

void CMD_Handler_Class::socket_disconnect()
{
    if (tcp_socket)
        tcp_socket->disconnectFromHost();
}

void CMD_Handler_Class::disconnect_socket()
{
    socket_disconnect();
}

bool CMD_Handler_Class::is_socket_connected()
{
    return socket_connected.load();
}

QString CMD_Handler_Class::get_last_error()
{
    return last_error;
}

void CMD_Handler_Class::write_data(QByteArray* data)
{
    if (data && !data->isEmpty() && tcp_socket && tcp_socket->isValid()
        && tcp_socket->state() == QAbstractSocket::ConnectedState)
        tcp_socket->write(*data);
    delete data;
}

void CMD_Handler_Class::socket_disconnected()
{
    connection_up = false;
    if (keep_alive_timer)
        keep_alive_timer->stop();
    emit signal_disconnected(serial.load());
}

void CMD_Handler_Class::tcp_socket_error(QAbstractSocket::SocketError)
{
    const QString text = tcp_socket->errorString();
    qWarning("Warning TCP-Cmd-Socket-Error %s", qPrintable(text));
    const bool was_up = connection_up;
    connection_up = false;
    emit signal_socket_error(text);
    tcp_socket->disconnectFromHost();
    tcp_socket->abort();
    if (was_up) // an error of a connect attempt is the attempt's result, not a lost connection
        connection_lost(text);
}

void CMD_Handler_Class::cmd_response_timeout_occured()
{
    qDebug().noquote() << "std_cmd_response_timeout_occured";
    // A frame still under way when the command's time is up is out of step, whatever it announced (a command
    // sent with no time at all is not waited for and says nothing about the frames).
    if (receiver.in_frame() && cmd_response_timer->interval() > 0) {
        frame_timed_out();
        return;
    }
    finish_wait(2);
}

void CMD_Handler_Class::finish_wait(int status)
{
    {
        std::lock_guard<std::mutex> lock(wait_mutex);
        if (cmd_response_status.load() != 0)
            return;
        cmd_response_status.store(status);
        pending_kind.store(PENDING_NONE);
    }
    wait_cond.notify_all();
}

int CMD_Handler_Class::wait_for_status()
{
    std::unique_lock<std::mutex> lock(wait_mutex);
    wait_cond.wait(lock, [this] { return cmd_response_status.load() != 0; });
    return cmd_response_status.load();
}

void CMD_Handler_Class::start_send(const QByteArray& frame, int timeout_ms)
{
    if (timeout_ms > 0)
        frame_timeout_ms.store(timeout_ms);
    // One hop into the command thread for the three steps, in the order a send needs them.
    QMetaObject::invokeMethod(
        this,
        [this, frame, timeout_ms] {
            cmd_response_timer->start(timeout_ms);
            keep_alive_timer->start(keep_alive_ms.load());
            write_data(new QByteArray(frame));
        },
        Qt::BlockingQueuedConnection);
}

QByteArray CMD_Handler_Class::send_cmd(const QByteArray& cmd, int timeout_ms)
{
    if (!socket_connected.load())
        return make_cmd_error_response(CMD_ERROR_LOGGER_NOT_CONNECTED);
    uint16_t seq = uint16_t(cmd_seq.load() + 1);
    if (seq == 0)
        seq = 1;
    cmd_seq.store(seq);
    const QByteArray frame = cmd_frame::build_frame(cmd_frame::TYPE_TEXT, seq, cmd);
    {
        std::lock_guard<std::mutex> lock(wait_mutex);
        cmd_response.clear();
        cmd_response_status.store(0);
        pending_kind.store(PENDING_TEXT);
    }
    start_send(frame, timeout_ms);
    wait_for_status();
    std::lock_guard<std::mutex> lock(wait_mutex);
    return cmd_response;
}

bool CMD_Handler_Class::send_streaming_prot(int type, const QByteArray& payload, int timeout_ms)
{
    uint16_t seq = uint16_t(streaming_prot_seq.load() + 1);
    if (seq == 0)
        seq = 1;
    streaming_prot_seq.store(seq);
    const QByteArray frame = cmd_frame::build_frame(uint8_t(type & 0xFF), seq, payload);
    {
        std::lock_guard<std::mutex> lock(wait_mutex);
        cmd_response_status.store(0);
        pending_kind.store(PENDING_RECORD);
    }
    start_send(frame, timeout_ms);
    const int status = wait_for_status();
    if (status == 1)
        return true;
    if (status == 2)
        emit signal_cmd_timeout_error(type); // a dropped connection has said why already
    return false;
}

void CMD_Handler_Class::read_cmd()
{
    while (tcp_socket->bytesAvailable() > 0) {
        const QByteArray chunk = tcp_socket->read(tcp_socket->bytesAvailable());
        if (chunk.isEmpty())
            break;
        int completed = 0;
        const bool ok = receiver.feed(chunk.constData(), chunk.size(), [this, &completed](const QByteArray& frame) {
            ++completed;
            dispatch_cmd_frames(frame);
        });
        // A start byte and what follows it: the host speaks the logger's protocol, however well.
        if (!ok || completed > 0 || receiver.in_frame())
            answered.store(true);
        if (!ok) {
            // Nothing of such a frame is trusted, nor anything after it.
            drop_out_of_step(QStringLiteral("The logger sent a reply frame of length %1 (allowed: 1 to %2); the "
                                            "command channel is out of step.")
                                 .arg(receiver.announced_length())
                                 .arg(cmd_frame::MAX_FRAME_LEN));
            return;
        }
        if (receiver.get_state() == cmd_frame::Receiver::POISONED)
            return;
        // Each frame gets the command time-out to complete, counted from its start byte.
        if (!receiver.in_frame())
            frame_timer->stop();
        else if (completed > 0 || !frame_timer->isActive())
            frame_timer->start(frame_timeout_ms.load());
    }
}

void CMD_Handler_Class::frame_timed_out()
{
    if (!receiver.in_frame())
        return;
    const int ms = frame_timeout_ms.load();
    if (receiver.get_state() != cmd_frame::Receiver::BODY) {
        drop_out_of_step(QStringLiteral("The logger's reply frame header did not complete within %1 ms; the command "
                                        "channel is out of step.")
                             .arg(ms));
        return;
    }
    drop_out_of_step(QStringLiteral("The logger's reply frame did not complete within %1 ms (%2 of %3 bytes "
                                    "arrived); the command channel is out of step.")
                         .arg(ms)
                         .arg(receiver.held_bytes())
                         .arg(receiver.announced_length()));
}

void CMD_Handler_Class::drop_out_of_step(const QString& reason)
{
    qWarning("Warning TCP-Cmd-Socket-Error %s", qPrintable(reason));
    frame_timer->stop();
    cmd_response_timer->stop();
    connection_up = false;
    {
        std::lock_guard<std::mutex> lock(wait_mutex);
        dropped_because = reason;
    }
    emit signal_socket_error(reason);
    // Closed before the waiting command returns, so that the next command finds no connection.
    tcp_socket->disconnectFromHost();
    tcp_socket->abort();
    finish_wait(STATUS_DROPPED);
}

void CMD_Handler_Class::connection_lost(const QString& reason)
{
    frame_timer->stop();
    cmd_response_timer->stop();
    {
        std::lock_guard<std::mutex> lock(wait_mutex);
        if (dropped_because.isEmpty())
            dropped_because = reason;
    }
    finish_wait(STATUS_DROPPED);
}

QString CMD_Handler_Class::drop_reason() const
{
    std::lock_guard<std::mutex> lock(wait_mutex);
    return dropped_because;
}

void CMD_Handler_Class::dispatch_cmd_frames(const QByteArray& frame)
{
    bool answered = false;
    cmd_frame::for_each_inner_frame(frame, [&](uint8_t type, uint16_t seq, const char* payload, uint32_t n) {
        if (type == cmd_frame::TYPE_TEXT) {
            if (n > 0 && seq != 0 && seq == cmd_seq.load() && pending_kind.load() == PENDING_TEXT) {
                cmd_response_timer->stop();
                std::lock_guard<std::mutex> lock(wait_mutex);
                if (cmd_response_status.load() == 0) {
                    cmd_response.append(payload, int(n));
                    answered = true;
                }
            }
        } else if (cmd_frame::is_record_type(type)) {
            if (seq != 0 && seq == streaming_prot_seq.load() && pending_kind.load() == PENDING_RECORD) {
                cmd_response_timer->stop();
                answered = true;
            }
            qDebug().noquote() << "CMD_TYPE:" << type << " serialized data lenth:" << n;
            emit signal_streaming_prot_received(int(type), QByteArray(payload, int(n)));
        } else if (type == cmd_frame::TYPE_ACK_OR_FIRMWARE) {
            if (seq != 0 && seq == streaming_prot_seq.load() && pending_kind.load() == PENDING_RECORD) {
                cmd_response_timer->stop();
                answered = true;
            }
        } else {
            qWarning("Something Went Wrong - Landed in DEFAULT");
        }
    });
    // Completed only after the whole frame, so that every reply part of it is in the buffer first.
    if (answered)
        finish_wait(1);
}

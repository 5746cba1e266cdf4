#include "cmd_handler_class.h"

#include "cmd_response.h"
#include "connect_attempt.h"
#include "link_timeouts.h"
#include "link_wait.h"
#include "reset_watch.h"

#include <QCoreApplication>
#include <QDebug>
#include <QNetworkProxy>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>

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
    silence_timer->stop();
    tcp_socket->disconnectFromHost();
    // The socket and the timers belong to this thread; release them here rather than from the GUI thread.
    delete attempt;
    attempt = nullptr;
    delete reset_watch;
    reset_watch = nullptr;
    delete tcp_socket;
    tcp_socket = nullptr;
    delete cmd_response_timer;
    cmd_response_timer = nullptr;
    delete keep_alive_timer;
    keep_alive_timer = nullptr;
    delete frame_timer;
    frame_timer = nullptr;
    delete silence_timer;
    silence_timer = nullptr;
    socket_connected.store(false);
}

void CMD_Handler_Class::init_socket_and_timers()
{
    last_error.clear();
    frame_timeout_ms.store(linktime::scaled(DEFAULT_FRAME_TIMEOUT_MS));
    streaming_prot_seq.store(120);
    cmd_seq.store(120);
    tcp_socket = new QTcpSocket(this);
    tcp_socket->setProxy(QNetworkProxy(QNetworkProxy::NoProxy, QString(), 0, QString(), QString()));
    reset_watch = new ResetWatch(tcp_socket, this); // before the error handler, which asks it
    connect(tcp_socket, &QAbstractSocket::errorOccurred, this, &CMD_Handler_Class::tcp_socket_error,
            Qt::DirectConnection);
    connect(tcp_socket, &QIODevice::readyRead, this, &CMD_Handler_Class::read_cmd, Qt::DirectConnection);
    // Handled as the socket reports it, so that the notice carries the number of the connection that ended
    // (a queued hop could run after the next connect).
    connect(tcp_socket, &QAbstractSocket::disconnected, this, &CMD_Handler_Class::socket_disconnected,
            Qt::DirectConnection);
    connect(tcp_socket, &QAbstractSocket::stateChanged, this,
            [this](QAbstractSocket::SocketState s) { socket_connected.store(s == QAbstractSocket::ConnectedState); });
    attempt = new ConnectAttempt(tcp_socket, this);
    connect(attempt, &ConnectAttempt::finished_attempt, this, [this](bool ok) {
        if (ok)
            on_connected();
        else
            last_error = attempt->error_text();
        connect_error.store(ok ? QAbstractSocket::UnknownSocketError : attempt->error_code());
    });

    cmd_response_timer = new QTimer(this);
    cmd_response_timer->setSingleShot(true);
    connect(cmd_response_timer, &QTimer::timeout, this, &CMD_Handler_Class::cmd_response_timeout_occured);
    keep_alive_timer = new QTimer(this);
    connect(keep_alive_timer, &QTimer::timeout, this, &CMD_Handler_Class::signal_keep_alive_needed);
    frame_timer = new QTimer(this);
    frame_timer->setSingleShot(true);
    connect(frame_timer, &QTimer::timeout, this, &CMD_Handler_Class::frame_timed_out);
    silence_timer = new QTimer(this);
    silence_timer->setSingleShot(true);            // each check places the next
    silence_timer->setTimerType(Qt::PreciseTimer); // its checks count against the silence bound
    connect(silence_timer, &QTimer::timeout, this, &CMD_Handler_Class::check_silence);
}

void CMD_Handler_Class::prepare_connect(const QHostAddress& address)
{
    qDebug().noquote() << "CONNECT ";
    last_error.clear();
    receiver.reset();
    frame_timer->stop();
    silence_timer->stop();
    {
        std::lock_guard<std::mutex> lock(wait_mutex);
        dropped_because.clear();
        peer_address = address;
    }
    tcp_socket->abort(); // the previous connection's last notice goes out now, under its own number
    drop_queue();
    serial.fetch_add(1);
    connection_up = false;
    answered.store(false);
    first_bytes.clear();
    slowest_reply_ms.store(0);
    replies.store(0);
    late_reply_ms.store(0);
    gave_up_kind = PENDING_NONE;
    connect_error.store(QAbstractSocket::UnknownSocketError);
}

void CMD_Handler_Class::on_connected()
{
    connection_up = true;
    // The handshake's round trip is the first thing known of the network's.
    slowest_reply_ms.store(attempt->connect_ms());
    keep_alive_timer->start(linktime::scaled(keep_alive_ms.load()));
    last_heard_ms = now_ms();
    connected_ms = last_heard_ms;
    overdue.reset();
    silence_timer->start(silence_check_ms());
}

bool CMD_Handler_Class::socket_connect(QHostAddress address, ushort port)
{
    prepare_connect(address);
    return attempt->start_and_wait(address, port, linktime::scaled(connect_timeout_ms.load()));
}

bool CMD_Handler_Class::connect_and_wait(const QHostAddress& address, ushort port)
{
    if (!linkwait::onGuiThread()) {
        bool ok = false;
        QMetaObject::invokeMethod(this, "socket_connect", Qt::BlockingQueuedConnection, Q_RETURN_ARG(bool, ok),
                                  Q_ARG(QHostAddress, address), Q_ARG(ushort, port));
        return ok;
    }
    return ConnectAttempt::run_from_gui(
        this,
        [this, address, port] {
            prepare_connect(address);
            attempt->start(address, port, linktime::scaled(connect_timeout_ms.load()));
            return attempt;
        },
        [this] { return connection_up; }, QStringLiteral("Connecting to the logger at %1").arg(address.toString()),
        [this] { cancel_waits(); });
}

void CMD_Handler_Class::cancel_waits()
{
    cancel_generation.fetch_add(1);
    QMetaObject::invokeMethod(
        this, [this] { attempt->cancel(); }, Qt::QueuedConnection);
    finish_on_wire(STATUS_CANCELLED);
}

void CMD_Handler_Class::set_other_channel_heard(std::function<qint64()> last_heard)
{
    std::lock_guard<std::mutex> lock(wait_mutex);
    other_channel_heard = std::move(last_heard);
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

QHostAddress CMD_Handler_Class::peer() const
{
    std::lock_guard<std::mutex> lock(wait_mutex);
    return peer_address;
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
    if (silence_timer)
        silence_timer->stop();
    // No reply comes on a connection that has ended: a command nobody waits for (the program closed the
    // connection under it) ends now, so that the next connection's first command need not wait behind it. One
    // that is waited for ends by the error that ended the connection, with its reason.
    std::shared_ptr<Call> call;
    {
        std::lock_guard<std::mutex> lock(wait_mutex);
        call = on_wire;
    }
    if (call && !call->attended) {
        cmd_response_timer->stop();
        finish(call, STATUS_DROPPED);
    }
    drop_queue();
    emit signal_disconnected(serial.load());
}

void CMD_Handler_Class::tcp_socket_error(QAbstractSocket::SocketError)
{
    const QString text = lost_text(tcp_socket->errorString());
    qWarning("Warning TCP-Cmd-Socket-Error %s", qPrintable(text));
    const bool was_up = connection_up;
    connection_up = false;
    emit signal_socket_error(text, serial.load());
    tcp_socket->disconnectFromHost();
    tcp_socket->abort();
    if (was_up) // an error of a connect attempt is the attempt's result, not a lost connection
        connection_lost(as_seen_from_host(
            QStringLiteral("The connection to the logger at %1 was lost: %2.").arg(peer().toString(), text)));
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
    std::shared_ptr<Call> call;
    {
        std::lock_guard<std::mutex> lock(wait_mutex);
        call = on_wire;
    }
    if (!call)
        return;
    // While nothing at all has come from the logger since the command went out, on either channel, the link is
    // silent rather than the command unanswered: the silence watch ends the connection (the logger stopped
    // answering), said once, instead of this command failing with a message of its own first. Once anything
    // comes, the command has had its time (check_silence gives it up). Only a logger whose live data has come on
    // this connection is known to talk all the time; of one that sends none, silence says nothing.
    if (call->attended && connection_up && heard_ms() < call->sent_ms && live_heard_ms() > connected_ms) {
        overdue = call;
        return;
    }
    give_up(call);
}

void CMD_Handler_Class::give_up(const std::shared_ptr<Call>& call)
{
    overdue.reset();
    // Its reply may still come: then the logger is slow, not silent.
    gave_up_seq = call->seq;
    gave_up_kind = call->kind;
    gave_up_sent_ms = call->sent_ms;
    finish(call, 2);
}

void CMD_Handler_Class::finish(const std::shared_ptr<Call>& call, int status)
{
    QByteArray reply;
    {
        std::lock_guard<std::mutex> lock(wait_mutex);
        if (call->status != 0)
            return;
        call->status = status;
        if (on_wire == call)
            on_wire.reset();
        if (status == 1)
            reply = call->reply;
    }
    wait_cond.notify_all();
    linkwait::wake();
    schedule_pump();
    if (call->on_reply) {
        // On the GUI thread (where the context is looked at), and there after any wait for the logger, as
        // everything else the channel says.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [context = call->context, fn = call->on_reply, reply] {
                if (context)
                    linkwait::afterWaits(context.data(), [fn, reply] { fn(reply); });
            },
            Qt::QueuedConnection);
    }
}

void CMD_Handler_Class::finish_on_wire(int status)
{
    std::shared_ptr<Call> call;
    {
        std::lock_guard<std::mutex> lock(wait_mutex);
        call = on_wire;
    }
    // The user's Cancel is about the user's own waits: a command nobody waits for goes on.
    if (call && (status != STATUS_CANCELLED || call->attended))
        finish(call, status);
    // Senders waiting for the wire look at the connection again.
    wait_cond.notify_all();
    linkwait::wake();
}

void CMD_Handler_Class::wait_locked(const std::function<bool()>& done, const QString& what)
{
    if (linkwait::onGuiThread()) {
        linkwait::until(
            [&] {
                std::lock_guard<std::mutex> lock(wait_mutex);
                return done();
            },
            what, [this] { cancel_waits(); });
        return;
    }
    std::unique_lock<std::mutex> lock(wait_mutex);
    wait_cond.wait(lock, done);
}

int CMD_Handler_Class::effective_timeout(int timeout_ms) const
{
    if (timeout_ms <= 0)
        return timeout_ms;
    const int asked = linktime::scaled(timeout_ms);
    // Twice the slowest round trip, with half the caller's time as a margin for the logger's own work.
    const int adapted = std::min(linktime::scaled(MAX_ADAPTED_TIMEOUT_MS), 2 * slowest_reply_ms.load() + asked / 2);
    if (replies.load() == 0)
        return std::max({asked, linktime::scaled(first_reply_ms.load()), adapted});
    return std::max(asked, adapted);
}

void CMD_Handler_Class::start_send(const std::shared_ptr<Call>& call, const QByteArray& frame, int timeout_ms)
{
    // One hop into the command thread for the steps, in the order a send needs them.
    QMetaObject::invokeMethod(
        this, [this, call, frame, timeout_ms] { send_steps(call, frame, timeout_ms); }, Qt::BlockingQueuedConnection);
}

void CMD_Handler_Class::send_steps(const std::shared_ptr<Call>& call, const QByteArray& frame, int timeout_ms)
{
    if (timeout_ms > 0)
        frame_timeout_ms.store(timeout_ms);
    call->sent_ms = now_ms();
    cmd_response_timer->start(timeout_ms);
    keep_alive_timer->start(linktime::scaled(keep_alive_ms.load()));
    write_data(new QByteArray(frame));
}

void CMD_Handler_Class::schedule_pump()
{
    {
        std::lock_guard<std::mutex> lock(wait_mutex);
        if (queue.empty())
            return;
    }
    QMetaObject::invokeMethod(
        this, [this] { pump_queue(); }, Qt::QueuedConnection);
}

void CMD_Handler_Class::pump_queue()
{
    Queued next;
    QByteArray frame;
    {
        std::lock_guard<std::mutex> lock(wait_mutex);
        if (queue.empty())
            return;
        frame = take_wire(queue.front().call, cmd_frame::TYPE_TEXT, queue.front().cmd);
        if (frame.isEmpty())
            return; // the wire is taken: the command that frees it pumps again
        next = std::move(queue.front());
        queue.pop_front();
    }
    send_steps(next.call, frame, effective_timeout(next.timeout_ms));
}

void CMD_Handler_Class::drop_queue()
{
    std::deque<Queued> dropped;
    {
        std::lock_guard<std::mutex> lock(wait_mutex);
        dropped.swap(queue);
    }
    for (Queued& q : dropped)
        finish(q.call, STATUS_DROPPED);
}

std::shared_ptr<CMD_Handler_Class::Call> CMD_Handler_Class::run_call(int kind, uint8_t type, const QByteArray& payload,
                                                                     int timeout_ms)
{
    auto call = std::make_shared<Call>();
    call->kind = kind;
    const QString what = kind == PENDING_TEXT
                             ? QStringLiteral("Waiting for the logger's reply to %1")
                                   .arg(QString::fromLatin1(payload.left(payload.indexOf('(')).left(60)))
                             : QStringLiteral("Sending the configuration to the logger");
    // One command on the wire at a time: a sender that came up while another waits goes out after it.
    const int generation = cancel_generation.load();
    const auto cancelled = [&] { return cancel_generation.load() != generation; };
    QByteArray frame;
    while (frame.isEmpty()) {
        wait_locked([&] { return !socket_connected.load() || !on_wire || cancelled(); }, what);
        std::lock_guard<std::mutex> lock(wait_mutex);
        if (cancelled()) {
            call->status = STATUS_CANCELLED;
            last_status.store(STATUS_CANCELLED);
            cancelled_last.store(true);
            return call;
        }
        frame = take_wire(call, type, payload);
        if (frame.isEmpty() && !socket_connected.load()) {
            last_status.store(STATUS_NO_WIRE);
            return nullptr;
        }
        // Otherwise a queued unattended command took the wire first: this one goes after it.
    }
    start_send(call, frame, effective_timeout(timeout_ms));
    wait_locked([&] { return call->status != 0; }, what);
    last_status.store(call->status);
    cancelled_last.store(call->status == STATUS_CANCELLED);
    return call;
}

QByteArray CMD_Handler_Class::take_wire(const std::shared_ptr<Call>& call, uint8_t type, const QByteArray& payload)
{
    if (!socket_connected.load() || on_wire)
        return QByteArray();
    std::atomic<uint16_t>& counter = call->kind == PENDING_TEXT ? cmd_seq : streaming_prot_seq;
    uint16_t seq = uint16_t(counter.load() + 1);
    if (seq == 0)
        seq = 1;
    counter.store(seq);
    call->seq = seq;
    on_wire = call;
    return cmd_frame::build_frame(type, seq, payload);
}

std::shared_ptr<CMD_Handler_Class::Call>
CMD_Handler_Class::unattended_call(QObject* context, std::function<void(const QByteArray&)> on_reply)
{
    auto call = std::make_shared<Call>();
    call->kind = PENDING_TEXT;
    call->attended = false;
    call->context = context;
    call->on_reply = std::move(on_reply);
    return call;
}

bool CMD_Handler_Class::send_cmd_unattended(const QByteArray& cmd, int timeout_ms, QObject* context,
                                            std::function<void(const QByteArray&)> on_reply)
{
    const std::shared_ptr<Call> call = unattended_call(context, std::move(on_reply));
    QByteArray frame;
    {
        std::lock_guard<std::mutex> lock(wait_mutex);
        frame = take_wire(call, cmd_frame::TYPE_TEXT, cmd);
    }
    if (frame.isEmpty())
        return false;
    // Only the hop that arms the timers and writes: nothing here waits for the logger.
    start_send(call, frame, effective_timeout(timeout_ms));
    return true;
}

bool CMD_Handler_Class::queue_cmd_unattended(const QByteArray& cmd, int timeout_ms, QObject* context,
                                             std::function<void(const QByteArray&)> on_reply)
{
    const std::shared_ptr<Call> call = unattended_call(context, std::move(on_reply));
    {
        std::lock_guard<std::mutex> lock(wait_mutex);
        if (!socket_connected.load())
            return false;
        queue.push_back({call, cmd, timeout_ms});
    }
    schedule_pump();
    return true;
}

QByteArray CMD_Handler_Class::send_cmd(const QByteArray& cmd, int timeout_ms)
{
    cancelled_last.store(false);
    if (!socket_connected.load())
        return make_cmd_error_response(CMD_ERROR_LOGGER_NOT_CONNECTED);
    const std::shared_ptr<Call> call = run_call(PENDING_TEXT, cmd_frame::TYPE_TEXT, cmd, timeout_ms);
    if (!call)
        return make_cmd_error_response(CMD_ERROR_LOGGER_NOT_CONNECTED);
    std::lock_guard<std::mutex> lock(wait_mutex);
    return call->status == 1 ? call->reply : QByteArray();
}

bool CMD_Handler_Class::send_streaming_prot(int type, const QByteArray& payload, int timeout_ms, bool tell_timeout)
{
    cancelled_last.store(false);
    // A record for a connection that is gone fails at once; the lost connection says why.
    if (!socket_connected.load())
        return false;
    const std::shared_ptr<Call> call = run_call(PENDING_RECORD, uint8_t(type & 0xFF), payload, timeout_ms);
    if (!call)
        return false;
    if (call->status == 1)
        return true;
    if (call->status == 2 && tell_timeout)
        emit signal_cmd_timeout_error(type); // a dropped connection has said why already
    return false;
}

void CMD_Handler_Class::read_cmd()
{
    while (tcp_socket->bytesAvailable() > 0) {
        const QByteArray chunk = tcp_socket->read(tcp_socket->bytesAvailable());
        if (chunk.isEmpty())
            break;
        last_heard_ms = now_ms();
        const bool first_chunk = first_bytes.isEmpty();
        if (!answered.load() && first_bytes.size() < 64)
            first_bytes += chunk.left(64 - first_bytes.size());
        int completed = 0;
        const bool ok = receiver.feed(chunk.constData(), chunk.size(), [this, &completed](const QByteArray& frame) {
            ++completed;
            answered.store(true);
            dispatch_cmd_frames(frame);
        });
        // A host whose first byte starts a frame speaks the logger's protocol, however well it goes on; one
        // that began with anything else has to complete a frame to count.
        if (first_chunk && uchar(chunk.at(0)) == cmd_frame::START_BYTE)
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

qint64 CMD_Handler_Class::live_heard_ms() const
{
    std::lock_guard<std::mutex> lock(wait_mutex);
    return other_channel_heard ? other_channel_heard() : 0;
}

qint64 CMD_Handler_Class::heard_ms()
{
    std::lock_guard<std::mutex> lock(wait_mutex);
    if (other_channel_heard)
        last_heard_ms = std::max(last_heard_ms, other_channel_heard());
    return last_heard_ms;
}

int CMD_Handler_Class::silence_check_ms() const
{
    return std::max(linktime::scaled(50), std::min(linktime::scaled(1000), linktime::scaled(keep_alive_ms.load()) / 4));
}

void CMD_Handler_Class::check_silence()
{
    if (!connection_up)
        return;
    const qint64 heard = heard_ms();
    // A command kept waiting while the link was silent has had its time once the logger is heard again.
    if (overdue) {
        std::shared_ptr<Call> call;
        {
            std::lock_guard<std::mutex> lock(wait_mutex);
            call = on_wire;
        }
        if (call != overdue)
            overdue.reset();
        else if (heard >= call->sent_ms)
            give_up(call);
    }
    const qint64 silent_ms = now_ms() - heard;
    // Told just before the silence reaches its bound: a silence of exactly the bound would otherwise end between
    // two checks unnoticed. The last check is placed that close to the bound rather than a whole period early; the
    // margin is for a check that runs late, which is real time whatever the link's clock.
    const qint64 bound = qint64(SILENT_PERIODS) * linktime::scaled(keep_alive_ms.load()) - kSilenceMarginMs;
    if (silent_ms < bound) {
        silence_timer->start(int(std::min<qint64>(silence_check_ms(), bound - silent_ms)));
        return;
    }
    // Even a host that has not sent its first reply yet took both connections: a logger is there, and it went
    // quiet (a wrong address is told by the connect itself).
    drop_out_of_step(QStringLiteral("The logger at %1 stopped answering.").arg(peer().toString()), true);
}

QString CMD_Handler_Class::as_seen_from_host(const QString& reason) const
{
    // Only what the host sent can show that it is no logger: one that sent nothing before its connection was
    // reset or closed has lost that connection, however slow its first reply.
    if (answered.load() || first_bytes.isEmpty())
        return reason;
    const QString sent = shown_start_of(first_bytes);
    const QString detail = sent.isEmpty()
                               ? QStringLiteral("it sent %1 bytes that are no reply frame").arg(first_bytes.size())
                               : QStringLiteral("it sent \"%1\"").arg(sent);
    return QStringLiteral("The host at %1 did not answer as a VKD logger (%2).").arg(peer().toString(), detail);
}

void CMD_Handler_Class::drop_out_of_step(const QString& reason, bool as_is)
{
    // Any fault of a host that never sent a frame is that it is no logger.
    const QString text = as_is ? reason : as_seen_from_host(reason);
    qWarning("Warning TCP-Cmd-Socket-Error %s", qPrintable(text));
    frame_timer->stop();
    cmd_response_timer->stop();
    silence_timer->stop();
    connection_up = false;
    {
        std::lock_guard<std::mutex> lock(wait_mutex);
        dropped_because = text;
    }
    emit signal_socket_error(text, serial.load());
    // Closed before the waiting command returns, so that the next command finds no connection.
    tcp_socket->disconnectFromHost();
    tcp_socket->abort();
    finish_on_wire(STATUS_DROPPED);
    drop_queue();
}

void CMD_Handler_Class::drop_connection(quint64 connection, const QString& reason)
{
    QMetaObject::invokeMethod(
        this,
        [this, connection, reason] {
            if (connection == serial.load() && connection_up)
                drop_out_of_step(reason, true);
        },
        Qt::QueuedConnection);
}

QString CMD_Handler_Class::lost_text(const QString& socket_text) const
{
    return reset_watch && reset_watch->was_reset() ? QStringLiteral("The connection was reset") : socket_text;
}

void CMD_Handler_Class::connection_lost(const QString& reason)
{
    frame_timer->stop();
    cmd_response_timer->stop();
    silence_timer->stop();
    {
        std::lock_guard<std::mutex> lock(wait_mutex);
        if (dropped_because.isEmpty())
            dropped_because = reason;
    }
    finish_on_wire(STATUS_DROPPED);
    drop_queue();
}

QString CMD_Handler_Class::drop_reason() const
{
    std::lock_guard<std::mutex> lock(wait_mutex);
    return dropped_because;
}

void CMD_Handler_Class::dispatch_cmd_frames(const QByteArray& frame)
{
    std::shared_ptr<Call> call;
    {
        std::lock_guard<std::mutex> lock(wait_mutex);
        call = on_wire;
    }
    const auto matches = [&](int kind, uint16_t seq) {
        return call && seq != 0 && call->kind == kind && call->seq == seq;
    };
    const auto late = [&](int kind, uint16_t seq) {
        if (seq == 0 || seq != gave_up_seq || kind != gave_up_kind)
            return;
        const int took = int(now_ms() - gave_up_sent_ms);
        late_reply_ms.store(std::max(late_reply_ms.load(), took));
        slowest_reply_ms.store(std::max(slowest_reply_ms.load(), took));
        gave_up_kind = PENDING_NONE;
    };
    bool answered_now = false;
    cmd_frame::for_each_inner_frame(frame, [&](uint8_t type, uint16_t seq, const char* payload, uint32_t n) {
        if (type == cmd_frame::TYPE_TEXT) {
            if (n > 0 && matches(PENDING_TEXT, seq)) {
                cmd_response_timer->stop();
                std::lock_guard<std::mutex> lock(wait_mutex);
                if (call->status == 0) {
                    call->reply.append(payload, int(n));
                    answered_now = true;
                }
            } else if (n > 0) {
                late(PENDING_TEXT, seq);
            }
        } else if (cmd_frame::is_record_type(type)) {
            if (matches(PENDING_RECORD, seq)) {
                cmd_response_timer->stop();
                answered_now = true;
            } else {
                late(PENDING_RECORD, seq);
            }
            qDebug().noquote() << "CMD_TYPE:" << type << " serialized data lenth:" << n;
            emit signal_streaming_prot_received(int(type), QByteArray(payload, int(n)));
        } else if (type == cmd_frame::TYPE_ACK_OR_FIRMWARE) {
            if (matches(PENDING_RECORD, seq)) {
                cmd_response_timer->stop();
                answered_now = true;
            } else {
                late(PENDING_RECORD, seq);
            }
        } else {
            qWarning("Something Went Wrong - Landed in DEFAULT");
        }
    });
    // Completed only after the whole frame, so that every reply part of it is in the buffer first.
    if (answered_now) {
        const int took = int(now_ms() - call->sent_ms);
        slowest_reply_ms.store(std::max(slowest_reply_ms.load(), took));
        replies.fetch_add(1);
        finish(call, 1);
    }
}

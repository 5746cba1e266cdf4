#include "data_handler_class.h"

#include "connect_attempt.h"
#include "link_timeouts.h"
#include "link_wait.h"
#include "reset_watch.h"

#include <QDebug>
#include <QMetaMethod>
#include <QNetworkProxy>
#include <QTcpSocket>
#include <QTimer>

Data_Handler_Class::Data_Handler_Class() : QThread(nullptr) {}

Data_Handler_Class::~Data_Handler_Class()
{
    quit();
    wait();
    // Frames not handed over yet belong to no one else.
    qDeleteAll(frame_list);
    frame_list.clear();
}

void Data_Handler_Class::run()
{
    tcp_socket = new QTcpSocket();
    tcp_socket->setProxy(QNetworkProxy(QNetworkProxy::NoProxy, QString(), 0, QString(), QString()));
    reset_watch = new ResetWatch(tcp_socket, this); // before the error handlers, which ask it
    // The error is said before the close it causes, so that whoever hears of the end hears why first.
    connect(tcp_socket, &QAbstractSocket::errorOccurred, this, &Data_Handler_Class::tcp_socket_error);
    connect(tcp_socket, &QAbstractSocket::errorOccurred, this, &Data_Handler_Class::socket_disconnect);
    // As the socket reports it, with the number of the connection that ended.
    connect(
        tcp_socket, &QAbstractSocket::disconnected, this, [this] { emit signal_disconnected(serial.load()); },
        Qt::DirectConnection);
    connect(tcp_socket, &QIODevice::readyRead, this, &Data_Handler_Class::read_socket_data);
    connect(tcp_socket, &QAbstractSocket::stateChanged, this,
            [this](QAbstractSocket::SocketState s) { socketConnected.store(s == QAbstractSocket::ConnectedState); });
    attempt = new ConnectAttempt(tcp_socket, this);
    connect(attempt, &ConnectAttempt::finished_attempt, this, &Data_Handler_Class::connect_finished);

    copy_timer = new QTimer(this);
    connect(copy_timer, &QTimer::timeout, this, &Data_Handler_Class::copy_data_to_gui, Qt::QueuedConnection);
    restart_timer(copy_timer, handOverMs.load());
    skipped_timer = new QTimer(this);
    connect(skipped_timer, &QTimer::timeout, this, &Data_Handler_Class::report_skipped_bytes);
    restart_timer(skipped_timer, skippedReportMs.load());

    qDebug() << "Data_Handler_Class executing event-looop: thread id - " << QThread::currentThreadId();
    exec();
    qDebug() << "Data_Handler_Class leaved event-looop: thread id - " << QThread::currentThreadId();

    copy_timer->stop();
    delete copy_timer;
    copy_timer = nullptr;
    delete skipped_timer;
    skipped_timer = nullptr;
    tcp_socket->disconnectFromHost();
    // The socket belongs to this thread; it goes before the thread ends.
    delete attempt;
    attempt = nullptr;
    delete reset_watch;
    reset_watch = nullptr;
    delete tcp_socket;
    tcp_socket = nullptr;
    socketConnected.store(false);
}

void Data_Handler_Class::prepare_connect()
{
    last_error.clear();
    tcp_socket->abort(); // the previous connection's last notice goes out now, under its own number
    serial.fetch_add(1);
    // A frame cut off by an earlier connection must not be completed by the bytes of this one.
    assembler.reset();
    live_data_enabled.store(0);
    connect_error.store(QAbstractSocket::UnknownSocketError);
}

void Data_Handler_Class::connect_finished(bool connected)
{
    if (!connected)
        last_error = attempt->error_text();
    connect_error.store(connected ? QAbstractSocket::UnknownSocketError : attempt->error_code());
}

bool Data_Handler_Class::socket_connect(QHostAddress address, quint16 port)
{
    if (!tcp_socket)
        return false;
    prepare_connect();
    return attempt->start_and_wait(address, port, linktime::scaled(connectTimeoutMs.load()));
}

bool Data_Handler_Class::connect_and_wait(const QHostAddress& address, quint16 port)
{
    if (!linkwait::onGuiThread()) {
        bool ok = false;
        QMetaObject::invokeMethod(this, "socket_connect", Qt::BlockingQueuedConnection, Q_RETURN_ARG(bool, ok),
                                  Q_ARG(QHostAddress, address), Q_ARG(quint16, port));
        return ok;
    }
    return ConnectAttempt::run_from_gui(
        this,
        [this, address, port] {
            prepare_connect();
            attempt->start(address, port, linktime::scaled(connectTimeoutMs.load()));
            return attempt;
        },
        [this] { return socketConnected.load(); },
        QStringLiteral("Connecting to the logger's live data at %1").arg(address.toString()),
        [this] { cancel_connect(); });
}

void Data_Handler_Class::cancel_connect()
{
    QMetaObject::invokeMethod(
        this, [this] { attempt->cancel(); }, Qt::QueuedConnection);
}

void Data_Handler_Class::socket_disconnect()
{
    if (tcp_socket)
        tcp_socket->disconnectFromHost();
}

bool Data_Handler_Class::is_socket_connected()
{
    return socketConnected.load();
}

QString Data_Handler_Class::get_last_error()
{
    return last_error;
}

void Data_Handler_Class::tcp_socket_error(QAbstractSocket::SocketError)
{
    if (!tcp_socket)
        return;
    // The socket says "closed" for a reset too.
    const QString text = reset_watch && reset_watch->was_reset() ? QStringLiteral("The connection was reset")
                                                                 : tcp_socket->errorString();
    qWarning("Warning TCP-Data-Socket-Error %s", text.toLatin1().constData());
    emit signal_socket_error(text, serial.load());
    tcp_socket->disconnectFromHost();
    tcp_socket->abort();
}

void Data_Handler_Class::read_socket_data()
{
    ++read_requests;
    const qint64 available = tcp_socket->bytesAvailable();
    if (available <= 0)
        return;
    // One reused buffer: reading costs no allocation once it has grown to the usual read size.
    if (read_buffer.size() < available)
        read_buffer.resize(int(available));
    const qint64 got = tcp_socket->read(read_buffer.data(), available);
    if (got > 0) {
        assembler.feed(read_buffer.constData(), got, live_data_enabled.load() == 1, frame_list);
        framesWaiting.store(frame_list.size());
        bytesSkipped.store(assembler.bytes_skipped());
        bytesRead.fetch_add(got);
        lastReadMs.store(linktime::now_ms());
    }
}

void Data_Handler_Class::copy_data_to_gui()
{
    if (frame_list.isEmpty())
        return;
    QList<QByteArray*> frames;
    frames.swap(frame_list);
    framesWaiting.store(0);
    // The frames pass to the receiver; without one they would be lost to everyone.
    if (!isSignalConnected(QMetaMethod::fromSignal(&Data_Handler_Class::signal_data_copy_ONLY_DIRECT_CONNECTION))) {
        qDeleteAll(frames);
        return;
    }
    emit signal_data_copy_ONLY_DIRECT_CONNECTION(frames);
}

void Data_Handler_Class::restart_timer(QTimer* timer, int ms)
{
    if (!timer)
        return; // run() has not made it yet and starts it with the new period
    if (ms > 0)
        timer->start(ms);
    else
        timer->stop();
}

void Data_Handler_Class::set_hand_over_interval_ms(int ms)
{
    handOverMs.store(ms);
    QMetaObject::invokeMethod(
        this, [this] { restart_timer(copy_timer, handOverMs.load()); }, Qt::BlockingQueuedConnection);
}

void Data_Handler_Class::set_skipped_report_interval_ms(int ms)
{
    skippedReportMs.store(ms);
    QMetaObject::invokeMethod(
        this, [this] { restart_timer(skipped_timer, skippedReportMs.load()); }, Qt::BlockingQueuedConnection);
}

void Data_Handler_Class::report_skipped_bytes()
{
    // Stray bytes and false headers cost records silently otherwise; said once per period while they grow.
    const qint64 skipped = assembler.bytes_skipped();
    if (skipped == skipped_reported)
        return;
    skipped_reported = skipped;
    qDebug().noquote() << QStringLiteral("Live data: %1 bytes passed over outside frames").arg(skipped);
}

void Data_Handler_Class::hand_over_now()
{
    QMetaObject::invokeMethod(this, &Data_Handler_Class::copy_data_to_gui, Qt::BlockingQueuedConnection);
}

void Data_Handler_Class::write_debug_output()
{
    QTimer::singleShot(1000, this, &Data_Handler_Class::write_debug_output);
    qDebug("TCP-Read requests:%i", read_requests);
    read_requests = 0;
}

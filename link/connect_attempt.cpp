/*
 * Runs a connect attempt as a small state machine in which the first outcome wins. Starting sets
 * Pending, and the socket's notices, the timer, a blocking wait or a cancel moves it on to
 * Connected or Failed. Each of these acts only while the state is Pending, so late notices change
 * nothing. Results are stored before the final state, and waiting threads are woken after it.
 */
#include "connect_attempt.h"

#include "link_wait.h"

#include <QTcpSocket>
#include <QTimer>

ConnectAttempt::ConnectAttempt(QTcpSocket* s, QObject* parent) : QObject(parent), socket(s), timer(new QTimer(this))
{
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, [this] {
        if (state() != Pending)
            return;
        socket->abort();
        fail(QStringLiteral("timed out"), QAbstractSocket::SocketTimeoutError);
    });
    connect(socket, &QAbstractSocket::connected, this, [this] {
        if (state() != Pending)
            return;
        timer->stop();
        took_ms.store(int(clock.elapsed()));
        current.store(Connected);
        linkwait::wake();
        emit finished_attempt(true);
    });
    connect(socket, &QAbstractSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) {
        // An error after the connection stands is ignored here and leaves the state Connected.
        if (state() == Pending)
            fail(socket->errorString(), e);
    });
}

void ConnectAttempt::start(const QHostAddress& address, quint16 port, int timeout_ms)
{
    timer->stop();
    socket->abort(); // the previous connection's last notices go out now, before this attempt counts
    {
        std::lock_guard<std::mutex> lock(text_mutex);
        text.clear();
    }
    code.store(QAbstractSocket::UnknownSocketError);
    took_ms.store(0);
    // Must precede connectToHost: an error reported during that call would be ignored in any other
    // state.
    current.store(Pending);
    clock.start();
    timer->start(timeout_ms);
    socket->connectToHost(address, port, QIODevice::ReadWrite);
}

bool ConnectAttempt::start_and_wait(const QHostAddress& address, quint16 port, int timeout_ms)
{
    start(address, port, timeout_ms);
    // The wait runs no event loop, so the timer cannot fire and the wait needs its own limit. The
    // second state check keeps a reason already recorded by the error handler from being
    // overwritten with "timed out".
    if (state() == Pending && !socket->waitForConnected(timeout_ms) && state() == Pending) {
        socket->abort();
        fail(QStringLiteral("timed out"), QAbstractSocket::SocketTimeoutError);
    }
    return state() == Connected;
}

void ConnectAttempt::cancel()
{
    if (state() != Pending)
        return;
    socket->abort();
    fail(QStringLiteral("cancelled"), QAbstractSocket::OperationError);
}

bool ConnectAttempt::run_from_gui(QObject* channel, const std::function<ConnectAttempt*()>& start,
                                  const std::function<bool()>& connected, const QString& what,
                                  const std::function<void()>& cancel)
{
    // Started and watched from here: the channel's thread never blocks, so a cancel reaches it at once.
    ConnectAttempt* attempt = nullptr;
    // Blocking makes it safe to capture locals by reference, but would deadlock if called from the
    // channel's own thread.
    QMetaObject::invokeMethod(
        channel, [&] { attempt = start(); }, Qt::BlockingQueuedConnection);
    linkwait::until([attempt] { return attempt->finished(); }, what, cancel);
    // The attempt's own notice has run in the channel's thread by the time the next invocation does.
    bool ok = false;
    QMetaObject::invokeMethod(
        channel, [&] { ok = attempt->state() == Connected && connected(); }, Qt::BlockingQueuedConnection);
    return ok;
}

QString ConnectAttempt::error_text() const
{
    std::lock_guard<std::mutex> lock(text_mutex);
    return text;
}

void ConnectAttempt::fail(const QString& why, QAbstractSocket::SocketError e)
{
    timer->stop();
    {
        std::lock_guard<std::mutex> lock(text_mutex);
        text = why;
    }
    // Text and code come before Failed, so a thread that sees Failed also finds the reason.
    code.store(e);
    current.store(Failed);
    linkwait::wake();
    emit finished_attempt(false);
}

#include "tcpfileclient.h"

#include "logfile_names.h"

#include <QDebug>
#include <QNetworkProxy>
#include <QTimer>

#include <cerrno>
#include <cstring>

TcpFileClient::TcpFileClient(QObject* parent)
    : QObject(parent), socket(new QTcpSocket(this)), inactivityTimer(new QTimer(this))
{
    socket->setProxy(QNetworkProxy::NoProxy);
    socket->abort();
    socket->setReadBufferSize(kReadBufferBytes);
    connect(socket, &QTcpSocket::readyRead, this, &TcpFileClient::ReadData);
    connect(socket, &QTcpSocket::connected, this, &TcpFileClient::connected_request_file);
    connect(socket, &QAbstractSocket::errorOccurred, this, &TcpFileClient::socket_error);
    inactivityTimer->setSingleShot(true);
    connect(inactivityTimer, &QTimer::timeout, this, [this] {
        qWarning("TcpFileClient: no data for %d ms", inactivityMs);
        abort_and_set_error(QStringLiteral("The logger sent no data for 20 s."));
    });
}

TcpFileClient::~TcpFileClient()
{
    discardFile();
    socket->disconnect(this);
    socket->abort();
}

void TcpFileClient::start(const QHostAddress& host, quint16 port, const QString& remoteName, qint64 expectedSize,
                          const QString& path)
{
    if (!disconnectHooked) {
        connect(socket, &QTcpSocket::disconnected, this, &TcpFileClient::client_disconnected);
        disconnectHooked = true;
    }
    qDebug() << "TcpFileClient::start" << expectedSize;
    discardFile();
    file.setFileName(path);
    bytesExpected = expectedSize;
    bytesReceived = 0;
    localPath = path;
    remoteFileName = remoteName;
    active = true;
    requested = false;
    if (!isPlainLogFileName(remoteName)) {
        // Reported from the event loop, as every other end of a transfer is.
        QTimer::singleShot(0, this, [this] { abort_and_set_error(QStringLiteral("Invalid log-file name.")); });
        return;
    }
    // The wait for the connection counts as waiting for data: a logger that never answers ends the same way.
    inactivityTimer->start(inactivityMs);
    socket->connectToHost(host, port, QIODevice::ReadWrite);
}

void TcpFileClient::stop_transfer()
{
    if (active)
        abort_and_set_error(QStringLiteral("disconnected"));
    else
        socket->abort();
}

void TcpFileClient::connected_request_file()
{
    qDebug() << "connected_request_file";
    emit signal_status_text(QStringLiteral("...connected starting download..."));
    socket->write(QByteArrayLiteral("download_log_file=") + remoteFileName.toLatin1() + QByteArrayLiteral("\r\n"));
    socket->flush();
    requested = true;
}

bool TcpFileClient::takeChunk()
{
    // One byte beyond the listed size is enough to tell that too much came.
    const QByteArray chunk = socket->read(qMin(kChunkBytes, bytesExpected - bytesReceived + 1));
    if (bytesReceived == 0) {
        emit signal_downloading_started();
        emit signal_status_text(QStringLiteral("...downloading..."));
        if (!active)
            return false; // a receiver of the signals stopped the transfer
    }
    if (chunk.isEmpty())
        return true;
    inactivityTimer->start(inactivityMs);
    bytesReceived += chunk.size();
    if (!file.isOpen()) {
        qDebug() << "open file..";
        if (!file.open(QIODevice::WriteOnly)) {
            qDebug() << "open file err..";
            abort_and_set_error(QStringLiteral("File-Error.(%1)").arg(fileErrorText(errno)));
            return false;
        }
    }
    errno = 0;
    if (file.write(chunk) != chunk.size()) {
        const int err = errno;
        abort_and_set_error(QStringLiteral("File-Error.(%1)").arg(fileErrorText(err)));
        return false;
    }
    if (bytesReceived > bytesExpected) {
        abort_and_set_error(QStringLiteral("Received more data than expected. (%1Bytes)").arg(bytesReceived));
        return false;
    }
    if (bytesReceived == bytesExpected) {
        finishSuccessfully(); // the logger's close is not waited for
        return false;
    }
    return true;
}

bool TcpFileClient::drain()
{
    while (active && socket->bytesAvailable() > 0) {
        if (!takeChunk())
            return false;
    }
    return active;
}

void TcpFileClient::ReadData()
{
    readQueued = false;
    if (!active || socket->bytesAvailable() <= 0)
        return;
    if (!takeChunk())
        return;
    // One chunk per turn: the progress timer and the user get the event loop between two chunks.
    if (socket->bytesAvailable() > 0 && !readQueued) {
        readQueued = true;
        QTimer::singleShot(0, this, &TcpFileClient::ReadData);
    }
}

void TcpFileClient::socket_error(QAbstractSocket::SocketError error)
{
    if (!active)
        return;
    if (error == QAbstractSocket::RemoteHostClosedError) {
        // Qt reports the close before the bytes still buffered have been read: judge after taking them.
        if (!drain())
            return;
        if (bytesReceived == bytesExpected)
            return; // the disconnect that follows completes the transfer
    }
    qDebug() << "Bytes received " << bytesReceived << " of " << bytesExpected;
    qWarning("TcpFileClient-Socket Error:%s", qPrintable(socket->errorString()));
    abort_and_set_error(withByteCounts(socket->errorString()));
}

void TcpFileClient::client_disconnected()
{
    if (!active)
        return;
    if (!drain())
        return;
    qDebug() << "File transfer complete";
    if (bytesReceived == bytesExpected)
        finishSuccessfully();
    else
        abort_and_set_error(withByteCounts(QStringLiteral("disconnected")));
}

void TcpFileClient::finishSuccessfully()
{
    // An empty log file is a file too: opening it here makes it, empty, when no data came to open it.
    if (!file.isOpen() && !file.open(QIODevice::WriteOnly)) {
        abort_and_set_error(QStringLiteral("File-Error.(%1)").arg(fileErrorText(errno)));
        return;
    }
    if (!file.commit()) {
        abort_and_set_error(QStringLiteral("File-Error.(%1)").arg(fileErrorText(errno)));
        return;
    }
    active = false;
    inactivityTimer->stop();
    // Whatever the logger does with the connection now, this transfer is complete.
    socket->disconnectFromHost();
    if (socket->state() != QAbstractSocket::UnconnectedState)
        socket->abort();
    emit signal_finished(true, QString());
}

void TcpFileClient::discardFile()
{
    if (!file.isOpen())
        return;
    file.cancelWriting();
    file.commit(); // after the cancel, removes the temporary file and reports false
}

QString TcpFileClient::withByteCounts(const QString& text) const
{
    if (!requested)
        return text;
    return QStringLiteral("%1 (%2 of %3 bytes received)").arg(text).arg(bytesReceived).arg(bytesExpected);
}

QString TcpFileClient::fileErrorText(int err) const
{
    if (file.error() != QFileDevice::NoError)
        return file.errorString();
    // A short write leaves the file without an error of its own ("Unknown error"); errno has the reason.
    return err != 0 ? QString::fromLocal8Bit(std::strerror(err)) : file.errorString();
}

void TcpFileClient::abort_and_set_error(QString text)
{
    if (!active)
        return;
    qDebug() << "abort_and_set_error:" << text;
    active = false;
    inactivityTimer->stop();
    if (disconnectHooked)
        disconnect(socket, &QTcpSocket::disconnected, this, &TcpFileClient::client_disconnected);
    disconnectHooked = false;
    socket->abort();
    // Nothing of a failed transfer reaches the local path: the written part was never committed.
    discardFile();
    emit signal_finished(false, text);
}

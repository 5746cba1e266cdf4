#include "tcpfileclient.h"

#include "logfile_names.h"

#include <QDebug>
#include <QNetworkProxy>
#include <QTimer>

TcpFileClient::TcpFileClient(QObject* parent) : QObject(parent), socket(new QTcpSocket(this))
{
    socket->setProxy(QNetworkProxy::NoProxy);
    socket->abort();
    socket->setReadBufferSize(kReadBufferBytes);
    connect(socket, &QTcpSocket::readyRead, this, &TcpFileClient::ReadData);
    connect(socket, &QTcpSocket::connected, this, &TcpFileClient::connected_request_file);
    connect(socket, &QAbstractSocket::errorOccurred, this, &TcpFileClient::socket_error);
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
    if (!isPlainLogFileName(remoteName)) {
        // Reported from the event loop, as every other end of a transfer is.
        QTimer::singleShot(0, this, [this] { abort_and_set_error(QStringLiteral("Invalid log-file name.")); });
        return;
    }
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
}

bool TcpFileClient::takeChunk()
{
    const QByteArray chunk = socket->read(kChunkBytes);
    if (bytesReceived == 0) {
        emit signal_downloading_started();
        emit signal_status_text(QStringLiteral("...downloading..."));
        if (!active)
            return false; // a receiver of the signals stopped the transfer
    }
    if (chunk.isEmpty())
        return true;
    bytesReceived += chunk.size();
    if (!file.isOpen()) {
        qDebug() << "open file..";
        if (!file.open(QIODevice::WriteOnly)) {
            qDebug() << "open file err..";
            abort_and_set_error(QStringLiteral("File-Error.(%1)").arg(file.errorString()));
            return false;
        }
    }
    if (file.write(chunk) != chunk.size()) {
        abort_and_set_error(QStringLiteral("File-Error.(%1)").arg(file.errorString()));
        return false;
    }
    if (bytesReceived > bytesExpected) {
        abort_and_set_error(QStringLiteral("Received more data than expected. (%1Bytes)").arg(bytesReceived));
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
    abort_and_set_error(socket->errorString());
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
        abort_and_set_error(QStringLiteral("disconnected"));
}

void TcpFileClient::finishSuccessfully()
{
    // A file that received no data was never opened: an empty log file leaves nothing behind.
    if (file.isOpen() && !file.commit()) {
        abort_and_set_error(QStringLiteral("File-Error.(%1)").arg(file.errorString()));
        return;
    }
    active = false;
    emit signal_finished(true, QString());
}

void TcpFileClient::discardFile()
{
    if (!file.isOpen())
        return;
    file.cancelWriting();
    file.commit(); // after the cancel, removes the temporary file and reports false
}

void TcpFileClient::abort_and_set_error(QString text)
{
    if (!active)
        return;
    qDebug() << "abort_and_set_error:" << text;
    active = false;
    if (disconnectHooked)
        disconnect(socket, &QTcpSocket::disconnected, this, &TcpFileClient::client_disconnected);
    disconnectHooked = false;
    socket->abort();
    // Nothing of a failed transfer reaches the local path: the written part was never committed.
    discardFile();
    emit signal_finished(false, text);
}

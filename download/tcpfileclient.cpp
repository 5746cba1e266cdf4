#include "tcpfileclient.h"

#include "cmd_response.h"
#include "logfile_names.h"
#include "mdf4_directfile.h"
#include "orvasystemtoolsclass.h"
#include "reset_watch.h"

#include <QDebug>
#include <QFileInfo>
#include <QNetworkProxy>
#include <QSet>
#include <QTimer>

#include <cerrno>
#include <cstring>

namespace {
// Names tried for the partial file, and for the local file when its name was taken meanwhile.
constexpr int kNameTries = 100;
// The partial files that transfers of this program are writing now: any other one of the same name is what a
// transfer cut off by an ended program left, and goes when the download of that file starts again.
QSet<QString>& partialsInUse()
{
    static QSet<QString> names;
    return names;
}
} // namespace

TcpFileClient::TcpFileClient(QObject* parent) : QObject(parent), inactivityTimer(new QTimer(this))
{
    inactivityTimer->setSingleShot(true);
    connect(inactivityTimer, &QTimer::timeout, this, [this] {
        qWarning("TcpFileClient: no data for %d ms", inactivityMs);
        // Before the connection stood there was no logger to send anything.
        if (!connectedOnce)
            abort_and_set_error(
                notFetchedText(QStringLiteral("No VKD logger answered at %1 within 20 s").arg(where())));
        else
            abort_and_set_error(transferFailureText(QStringLiteral("No data came for 20 s"), false));
    });
}

TcpFileClient::~TcpFileClient()
{
    discardFile();
    if (socket) {
        socket->disconnect(this);
        socket->abort();
    }
}

void TcpFileClient::newSocket()
{
    if (socket) {
        // The transfer before may have ended inside one of this socket's notifications, which goes on with the
        // socket once it returns: a new connection on it would be torn down by that.
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
    socket = new QTcpSocket(this);
    socket->setProxy(QNetworkProxy::NoProxy);
    socket->setReadBufferSize(kReadBufferBytes);
    connect(socket, &QTcpSocket::readyRead, this, &TcpFileClient::ReadData);
    connect(socket, &QTcpSocket::connected, this, &TcpFileClient::connected_request_file);
    // Before the error handler, which asks it whether the connection was reset rather than closed.
    resetWatch = new ResetWatch(socket, socket);
    connect(socket, &QAbstractSocket::errorOccurred, this, &TcpFileClient::socket_error);
    connect(socket, &QTcpSocket::disconnected, this, &TcpFileClient::client_disconnected);
}

void TcpFileClient::start(const QHostAddress& host, quint16 port, const QString& remoteName, qint64 expectedSize,
                          const QString& path)
{
    qDebug() << "TcpFileClient::start" << expectedSize;
    discardFile();
    newSocket();
    bytesExpected = expectedSize;
    bytesReceived = 0;
    localPath = path;
    remoteFileName = remoteName;
    hostAddress = host;
    hostPort = port;
    active = true;
    requested = false;
    connectedOnce = false;
    firstBytes.clear();
    removeStalePartial();
    if (!isPlainLogFileName(remoteName)) {
        // Reported from the event loop, as every other end of a transfer is.
        QTimer::singleShot(0, this, [this] {
            // Shown as listed, but a control character (a line break) as "?".
            QString shown = remoteFileName;
            for (QChar& c : shown)
                if (c.unicode() < 0x20 || c.unicode() == 0x7F)
                    c = QLatin1Char('?');
            abort_and_set_error(
                QStringLiteral("The logger at %1 listed a log file whose name cannot be fetched: \"%2\".")
                    .arg(hostAddress.toString(), shown));
        });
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
    else if (socket)
        socket->abort();
}

void TcpFileClient::connected_request_file()
{
    qDebug() << "connected_request_file";
    connectedOnce = true;
    emit signal_status_text(QStringLiteral("...connected starting download..."));
    socket->write(QByteArrayLiteral("download_log_file=") + remoteFileName.toLatin1() + QByteArrayLiteral("\r\n"));
    socket->flush();
    requested = true;
}

bool TcpFileClient::takeChunk()
{
    // One byte beyond the listed size is enough to tell that too much came.
    const QByteArray chunk = socket->read(qMin(kChunkBytes, bytesExpected - bytesReceived + 1));
    if (firstBytes.size() < kFirstBytesKept)
        firstBytes += chunk.left(kFirstBytesKept - firstBytes.size());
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
        if (!openPartial())
            return false;
    }
    errno = 0;
    if (file.write(chunk) != chunk.size()) {
        abort_and_set_error(fileErrorText(errno));
        return false;
    }
    if (bytesReceived > bytesExpected) {
        // Only one byte beyond the listed size is ever read: how many more the logger had is unknown.
        abort_and_set_error(answeredAsALogger() ? QStringLiteral("The logger at %1 sent more than the listed %2 "
                                                                 "bytes of %3.")
                                                      .arg(hostAddress.toString())
                                                      .arg(bytesExpected)
                                                      .arg(remoteFileName)
                                                : notALoggerText());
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
    if (!connectedOnce) {
        if (error == QAbstractSocket::ConnectionRefusedError)
            abort_and_set_error(
                notFetchedText(QStringLiteral("No VKD logger listens at %1 (%2)").arg(where(), socket->errorString())));
        else
            abort_and_set_error(notFetchedText(
                QStringLiteral("The logger at %1 cannot be reached: %2").arg(where(), socket->errorString())));
        return;
    }
    // The socket says "closed" for a reset too; the command link says which it was, and so does this.
    const bool reset = resetWatch && resetWatch->was_reset();
    abort_and_set_error(transferFailureText(reset ? QStringLiteral("The connection was reset") : socket->errorString(),
                                            error == QAbstractSocket::RemoteHostClosedError && !reset));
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
        abort_and_set_error(transferFailureText(QStringLiteral("The connection ended"), true));
}

void TcpFileClient::finishSuccessfully()
{
    // An empty log file is a file too: it is made here, empty, when no data came to make it.
    if (!file.isOpen() && !openPartial())
        return;
    file.close();
    if (file.error() != QFileDevice::NoError) {
        abort_and_set_error(fileErrorText(errno));
        return;
    }
    if (!takeLocalName())
        return;
    active = false;
    inactivityTimer->stop();
    // Whatever the logger does with the connection now, this transfer is complete.
    socket->disconnectFromHost();
    if (socket->state() != QAbstractSocket::UnconnectedState)
        socket->abort();
    emit signal_finished(true, QString());
}

bool TcpFileClient::openPartial()
{
    // Unbuffered: a write that fails (a full disk) says so at once, with its reason.
    const QIODevice::OpenMode mode = QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered;
    for (int k = 1; k <= kNameTries; ++k) {
        file.setFileName(k == 1 ? localPath + QStringLiteral(".part")
                                : QStringLiteral("%1-%2.part").arg(localPath).arg(k));
        errno = 0;
        if (file.open(mode)) {
            partialsInUse().insert(file.fileName());
            return true;
        }
        if (!file.exists())
            break; // not a name taken by another transfer: the folder or the disk refuses
    }
    const QString reason = fileErrorText(errno);
    file.setFileName(QString()); // nothing of ours to remove
    abort_and_set_error(reason);
    return false;
}

bool TcpFileClient::takeLocalName()
{
    const QString partial = file.fileName();
    QString name = localPath;
    int error = mDirectFile::renameNoReplace(partial, name);
    // Taken meanwhile, by another download or another program: the next free name, as at the start.
    for (int tries = 1; error == EEXIST && tries < kNameTries; ++tries) {
        name = OrvaSystemToolsClass::get_unique_file_path(localPath);
        error = name.isEmpty() ? ENOENT : mDirectFile::renameNoReplace(partial, name);
    }
    if (error != 0) {
        abort_and_set_error(fileErrorText(error));
        return false;
    }
    partialsInUse().remove(partial);
    file.setFileName(QString()); // no longer a partial file of ours
    localPath = name;
    return true;
}

void TcpFileClient::discardFile()
{
    if (file.fileName().isEmpty())
        return;
    file.close();
    file.remove();
    partialsInUse().remove(file.fileName());
    file.setFileName(QString());
}

void TcpFileClient::removeStalePartial()
{
    const QString stale = localPath + QStringLiteral(".part");
    if (partialsInUse().contains(stale) || !QFileInfo::exists(stale))
        return;
    if (QFile::remove(stale))
        qDebug().noquote() << "TcpFileClient: removed the partial file of an earlier download:" << stale;
}

QString TcpFileClient::where() const
{
    return QStringLiteral("%1, port %2").arg(hostAddress.toString()).arg(hostPort);
}

QString TcpFileClient::notFetchedText(const QString& reason) const
{
    return QStringLiteral("%1; %2 was not fetched.").arg(reason, remoteFileName);
}

bool TcpFileClient::answeredAsALogger() const
{
    // Only a raw log has a start to judge by: the u32 little-endian length L of its configuration block, which
    // fits in the file, then the block's own length (a data stream's byte array: u32 big-endian, all ones when
    // empty), which fits in L. Too few bytes to tell count as a logger's.
    if (!remoteFileName.endsWith(QLatin1String(".rld"), Qt::CaseInsensitive) || firstBytes.size() < 4)
        return true;
    const auto u32 = [this](int at, bool little) {
        quint32 v = 0;
        for (int i = 0; i < 4; ++i)
            v |= quint32(uchar(firstBytes.at(at + i))) << (8 * (little ? i : 3 - i));
        return v;
    };
    const quint64 block = u32(0, true);
    const quint64 fileSize = quint64(qMax(bytesExpected, bytesReceived));
    if (block < 4 || block + 4 > fileSize)
        return false;
    if (firstBytes.size() < 8)
        return true;
    const quint32 inner = u32(4, false);
    return inner == 0xFFFFFFFFu || inner <= block - 4;
}

QString TcpFileClient::notALoggerText() const
{
    const QString sent = shown_start_of(firstBytes);
    const QString detail = sent.isEmpty()
                               ? QStringLiteral("it sent %1 bytes that do not start a raw log").arg(bytesReceived)
                               : QStringLiteral("it sent \"%1\"").arg(sent);
    return QStringLiteral("The host at %1 did not answer as a VKD logger when asked for %2 (%3).")
        .arg(where(), remoteFileName, detail);
}

QString TcpFileClient::transferFailureText(const QString& reason, bool closedByHost) const
{
    // Only a host that is not known otherwise can show by its answer that it is no logger.
    if (!hostKnownAsLogger && !answeredAsALogger())
        return notALoggerText();
    if (closedByHost && requested && bytesReceived == 0)
        return QStringLiteral("The logger at %1 closed the connection before the first byte of %2 (it may have been "
                              "deleted).")
            .arg(hostAddress.toString(), remoteFileName);
    const QString text = QStringLiteral("%1 while fetching %2 from the logger at %3")
                             .arg(reason, remoteFileName, hostAddress.toString());
    if (!requested)
        return text + QLatin1Char('.');
    return QStringLiteral("%1 (%2 of %3 bytes received)").arg(text).arg(bytesReceived).arg(bytesExpected);
}

QString TcpFileClient::fileErrorText(int err) const
{
    // A short write, and the rename, leave the file without an error of its own; errno has the reason.
    QString reason = file.errorString();
    if (file.error() == QFileDevice::NoError && err != 0)
        reason = QString::fromLocal8Bit(std::strerror(err));
    const QFileInfo target(localPath);
    return QStringLiteral("Could not write %1 from the logger at %2 into the folder %3: %4.")
        .arg(target.fileName(), hostAddress.toString(), target.absolutePath(), reason);
}

void TcpFileClient::abort_and_set_error(QString text)
{
    if (!active)
        return;
    qDebug() << "abort_and_set_error:" << text;
    active = false;
    inactivityTimer->stop();
    // Unhooked first: the abort does not end the transfer a second time.
    disconnect(socket, &QTcpSocket::disconnected, this, &TcpFileClient::client_disconnected);
    socket->abort();
    // Nothing of a failed transfer reaches the local path: the written part never took its name.
    discardFile();
    emit signal_finished(false, text);
}

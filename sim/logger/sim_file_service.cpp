/*
 * Serves files over TCP from a thread of its own. SimFileService::listen() starts the thread and
 * has the server open its port there; each accepted socket gets a stream object that gathers the
 * request line, opens the file and sends chunks as the socket drains or a timer grants more bytes.
 * Requests are recorded under a mutex, because other threads may ask for them.
 */
#include "sim_file_service.h"

#include "sim_recorder.h"

#include <QDir>
#include <QFile>
#include <QNetworkProxy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <sys/socket.h>

namespace {
constexpr qint64 kChunk = 256 * 1024;
// Tested before a chunk is added, so the queue can pass it by almost one chunk: 1048575 bytes
// queued plus 262144 make 1310719.
constexpr qint64 kMaxQueued = 1024 * 1024; // what the socket may hold unsent
constexpr int kRequestLimit = 4096;
constexpr int kSlowTickMs = 10;
} // namespace

// One connection: the request, then the file streamed as the socket drains.
class SimFileStream : public QObject {
public:
    // The stream is a child of its socket, so deleting the socket also ends the stream, its timer
    // and its open file.
    SimFileStream(QTcpSocket* socket, SimFileService* service) : QObject(socket), socket(socket), service(service)
    {
        connect(socket, &QTcpSocket::readyRead, this, [this] { onReadyRead(); });
        connect(socket, &QTcpSocket::bytesWritten, this, [this] { pump(); });
        // Deletion is deferred because abort() can emit this signal while pump() is still running.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

private:
    void onReadyRead()
    {
        if (serving) {
            socket->readAll(); // nothing more is expected of the client
            return;
        }
        request += socket->readAll();
        const int end = request.indexOf('\n');
        // A request may come in pieces. They are gathered until a line feed arrives, and the
        // connection is dropped if more than kRequestLimit bytes hold none.
        if (end < 0) {
            if (request.size() > kRequestLimit)
                socket->abort();
            return;
        }
        request.truncate(end + 1);
        service->record(request);
        serve();
    }

    void serve()
    {
        serving = true;
        // A copy for this transfer; knobs changed later take effect with the next request.
        knobs = service->knobs();
        static const QByteArray prefix = QByteArrayLiteral("download_log_file=");
        const QByteArray line = request.trimmed();
        const QString name = line.startsWith(prefix) ? QString::fromLatin1(line.mid(prefix.size())) : QString();
        file.setFileName(QDir(service->files_dir).filePath(name));
        // The tests stop at the first that fails, so a refused name is never opened.
        if (!SimRecorder::isServedName(name) || service->files_dir.isEmpty() || !file.open(QIODevice::ReadOnly)) {
            socket->disconnectFromHost();
            return;
        }
        total = file.size() + qMax<int64_t>(0, knobs.extra_bytes);
        stopAt = total;
        // The smallest count that is set wins: 1000 file bytes and 24 extra give a total of 1024,
        // and close_after 600 with reset_after 800 stops at 600.
        for (const int64_t k : {knobs.close_after, knobs.stall_after, knobs.reset_after}) {
            if (k >= 0)
                stopAt = qMin<qint64>(stopAt, k);
        }
        if (knobs.bytes_per_second > 0) {
            auto* timer = new QTimer(this);
            connect(timer, &QTimer::timeout, this, [this] {
                // At 50000 bytes per second each tick grants 500. The minimum of 1 keeps rates
                // below 100, whose share rounds down to 0, from standing still.
                allowance += qMax<qint64>(1, knobs.bytes_per_second * kSlowTickMs / 1000);
                pump();
            });
            timer->start(kSlowTickMs);
            return;
        }
        pump();
    }

    // Sends what the socket may take now, up to where the knobs stop the file.
    void pump()
    {
        // bytesWritten still arrives while the queue drains after the last write; `done` keeps the
        // ending from running twice.
        if (!serving || done)
            return;
        while (sent < stopAt && socket->bytesToWrite() < kMaxQueued) {
            qint64 n = qMin(kChunk, stopAt - sent);
            if (knobs.bytes_per_second > 0) {
                n = qMin(n, allowance);
                if (n <= 0)
                    return;
                allowance -= n;
            }
            QByteArray chunk;
            if (sent < file.size()) {
                chunk = file.read(qMin(n, file.size() - sent));
                // Without this exit a failed read would loop forever, since `sent` would not grow.
                if (chunk.isEmpty()) {
                    socket->abort();
                    done = true;
                    return;
                }
            } else {
                chunk = QByteArray(int(n), 'X'); // the bytes beyond the file
            }
            socket->write(chunk);
            sent += chunk.size();
        }
        // The socket's queue is full; the next bytesWritten carries on from here.
        if (sent < stopAt)
            return;
        // A count equal to the total is no stall, and the transfer ends normally. With equal
        // counts the stall goes before the reset.
        if (sent == knobs.stall_after && sent < total)
            return; // stalled: the connection stays open, nothing more comes
        if (sent == knobs.reset_after && sent < total) {
            done = true;
            socket->flush();
            // Lingering for zero seconds makes the close send a reset instead of an orderly end.
            // It must be set while the descriptor is still open, before abort().
            const linger reset{1, 0};
            ::setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
            socket->abort();
            return;
        }
        done = true;
        if (knobs.keep_open)
            return; // every byte sent, but the connection is never closed
        socket->disconnectFromHost(); // after the bytes still queued
    }

    QTcpSocket* socket;
    SimFileService* service;
    QByteArray request;
    QFile file;
    SimKnobs::Files knobs;
    bool serving = false;
    bool done = false;
    qint64 total = 0;
    qint64 stopAt = 0;
    qint64 sent = 0;
    qint64 allowance = 0;
};

class SimFileServer : public QObject {
public:
    explicit SimFileServer(SimFileService* service) : service(service) {}

    bool listen(QString* error)
    {
        // Created here and not in the constructor, because listen() runs in the service's thread
        // and the sockets must belong to it.
        server = new QTcpServer(this);
        server->setProxy(QNetworkProxy::NoProxy);
        if (!server->listen(service->address, SimFileService::PORT)) {
            *error = QStringLiteral("file service %1:%2: %3")
                         .arg(service->address.toString())
                         .arg(SimFileService::PORT)
                         .arg(server->errorString());
            return false;
        }
        connect(server, &QTcpServer::newConnection, this, [this] {
            // One signal may stand for several waiting connections, so all are taken.
            while (QTcpSocket* socket = server->nextPendingConnection())
                new SimFileStream(socket, service);
        });
        return true;
    }

private:
    SimFileService* service;
    QTcpServer* server = nullptr;
};

SimFileService::SimFileService(const QHostAddress& address, const QString& files_dir,
                               std::function<SimKnobs::Files()> knobs)
    : address(address), files_dir(files_dir), knobs(std::move(knobs))
{
}

// Must not run in the service's own thread, where the blocking call would wait for itself.
SimFileService::~SimFileService()
{
    if (!thread)
        return;
    // The server and its connections go in their own thread, before it ends.
    QMetaObject::invokeMethod(
        server, [this] { delete server; }, Qt::BlockingQueuedConnection);
    thread->quit();
    thread->wait();
}

bool SimFileService::listen(QString* error)
{
    if (thread)
        return true;
    thread = std::make_unique<QThread>();
    thread->setObjectName(QStringLiteral("sim-file-service"));
    server = new SimFileServer(this);
    server->moveToThread(thread.get());
    thread->start();
    bool ok = false;
    QString why;
    // Blocking keeps `ok` and `why` alive while the other thread writes them, and has them set
    // before they are read.
    QMetaObject::invokeMethod(
        server, [&] { ok = server->listen(&why); }, Qt::BlockingQueuedConnection);
    if (!ok && error)
        *error = why;
    return ok;
}

QList<QByteArray> SimFileService::requests() const
{
    QMutexLocker lock(&mutex);
    return received;
}

void SimFileService::record(const QByteArray& request)
{
    QMutexLocker lock(&mutex);
    received.append(request);
}

/*
 * Plays the logger's command port and ties it to the file service, the live-data service and the
 * recorder. Received bytes pass through each connection's receiver, are split into inner frames
 * and reach handle_inner, which answers text from the catalogue and stores records in the
 * configuration; send_body wraps the answer and sends it. The knobs can bend this path at several
 * points, for example with wrong sequence numbers or missing replies. Knobs, received frames and
 * the connection total are shared between threads under the mutex, while the connections belong to
 * the logger's own thread.
 */
#include "sim_logger.h"

#include "sim_live_service.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QNetworkProxy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

SimLogger::SimLogger(const QHostAddress& address, const QString& files_dir, QObject* parent)
    : QObject(parent), host(address), files_dir(files_dir)
{
    system_state.rs485().set_config(&config);
}

SimLogger::~SimLogger()
{
    // Aborting the sockets runs their disconnected handlers, which use the system state and the
    // recorder, so it has to happen while these members still exist.
    close_connections();
    file_service.reset(); // its thread reads the knobs until it ends
}

// Starts the command, file and live services in turn; if one fails, those started before it are
// shut again and error names the cause.
bool SimLogger::listen(QString* error)
{
    cmd_server = new QTcpServer(this);
    // Keeps an application-wide proxy setting from being applied to this server.
    cmd_server->setProxy(QNetworkProxy::NoProxy);
    if (!cmd_server->listen(host, CMD_PORT)) {
        if (error)
            *error = QStringLiteral("command service %1:%2: %3")
                         .arg(host.toString())
                         .arg(CMD_PORT)
                         .arg(cmd_server->errorString());
        return false;
    }
    // The callback runs in the file service's thread, which is why it goes through knobs() and its
    // lock.
    file_service = std::make_unique<SimFileService>(host, files_dir, [this] { return knobs().files; });
    if (!file_service->listen(error)) {
        cmd_server->close();
        file_service.reset();
        return false;
    }
    if (!live_service)
        live_service = new SimLiveService(this, &system_state, &config, &recorder);
    if (!live_service->listen(host, error)) {
        cmd_server->close();
        file_service.reset();
        return false;
    }
    // Connected last, so no command is handled until all services run. Clients that connected
    // meanwhile wait in the server, whose signal needs the event loop.
    connect(cmd_server, &QTcpServer::newConnection, this, &SimLogger::on_cmd_connection);
    recorder.follow();
    return true;
}

SimKnobs SimLogger::knobs() const
{
    QMutexLocker lock(&mutex);
    return current_knobs;
}

// Replaces the whole set, and so also arms the one-time knobs close_on_command and bad_length
// again, which are reset after use.
void SimLogger::set_knobs(const SimKnobs& k)
{
    QMutexLocker lock(&mutex);
    current_knobs = k;
}

// A copy of all inner frames that arrived, including those that got no answer.
QList<SimLogger::Received> SimLogger::received() const
{
    QMutexLocker lock(&mutex);
    return received_frames;
}

void SimLogger::clear_received()
{
    QMutexLocker lock(&mutex);
    received_frames.clear();
}

QList<QByteArray> SimLogger::file_requests() const
{
    return file_service ? file_service->requests() : QList<QByteArray>();
}

int SimLogger::connection_count() const
{
    QMutexLocker lock(&mutex);
    return connection_total;
}

void SimLogger::close_connections()
{
    if (live_service)
        live_service->close_connections();
    if (cmd_server)
        on_cmd_connection(); // connections accepted but not yet taken are closed as well
    // A copy of the keys, because abort() runs the disconnected handler, which removes the socket
    // from the map during the loop.
    const QList<QTcpSocket*> sockets = connections.keys();
    for (QTcpSocket* s : sockets)
        s->abort();
}

void SimLogger::store_record(int type, const QByteArray& payload)
{
    const auto store = [this, type, payload] { config.store(type, payload); };
    // The configuration is changed only in the logger's thread. A caller in another thread waits
    // until the record is stored; in the same thread a blocking queued call would deadlock, hence
    // the direct call.
    if (QThread::currentThread() == thread())
        store();
    else
        QMetaObject::invokeMethod(this, store, Qt::BlockingQueuedConnection);
}

void SimLogger::on_cmd_connection()
{
    while (QTcpSocket* socket = cmd_server->nextPendingConnection()) {
        connections.insert(socket, Connection());
        {
            QMutexLocker lock(&mutex);
            ++connection_total;
        }
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { on_cmd_ready_read(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            // Lowers the total only if the entry was still there, so a connection is never counted
            // out twice.
            if (connections.remove(socket)) {
                QMutexLocker lock(&mutex);
                --connection_total;
            }
            // With no program left to configure it, the logger records again.
            if (connections.isEmpty()) {
                system_state.change([](SimSystemSettings& s) { s.status_bits |= SimSystemSettings::Recording; });
                recorder.follow();
            }
            socket->deleteLater();
        });
    }
}

void SimLogger::on_cmd_ready_read(QTcpSocket* socket)
{
    auto it = connections.find(socket);
    if (it == connections.end())
        return;
    const QByteArray chunk = socket->readAll();
    // The program never sends a bad length; if it did, this logger drops the connection.
    const bool ok = it->receiver.feed(chunk.constData(), chunk.size(), [&](const QByteArray& body) {
        cmd_frame::for_each_inner_frame(body, [&](uint8_t type, uint16_t seq, const char* p, uint32_t n) {
            // Looked up anew for every inner frame: handling the previous one may have ended the
            // connection and removed its entry, and the remaining frames are then ignored.
            auto again = connections.find(socket);
            if (again != connections.end())
                handle_inner(socket, *again, type, seq, QByteArray(p, int(n)));
        });
    });
    if (!ok)
        socket->abort();
}

// `previous` is the number of the last message of the same kind on this connection. The sum wraps
// at 16 bits: 65000 becomes 464.
uint16_t SimLogger::reply_seq(uint16_t seq, uint16_t previous, const SimKnobs& k) const
{
    switch (k.seq_mode) {
    case SimKnobs::SEQ_WRONG:
        return uint16_t(seq + 1000);
    case SimKnobs::SEQ_OLD:
        return previous;
    case SimKnobs::SEQ_ZERO:
        return 0;
    case SimKnobs::SEQ_SAME:
        break;
    }
    return seq;
}

void SimLogger::handle_inner(QTcpSocket* socket, Connection& conn, uint8_t type, uint16_t seq,
                             const QByteArray& payload)
{
    SimKnobs k;
    {
        QMutexLocker lock(&mutex);
        received_frames.append({int(type), seq, payload});
        k = current_knobs;
        // Cleared under the same lock that read it, so a single command triggers the closing.
        if (k.close_on_command)
            current_knobs.close_on_command = false;
    }
    if (k.close_on_command) {
        socket->disconnectFromHost();
        return;
    }

    QByteArray body;
    if (type == cmd_frame::TYPE_TEXT) {
        // Computed before last_text_seq is overwritten, as SEQ_OLD needs the number before this
        // one. Text and records keep separate numbers.
        const uint16_t out_seq = reply_seq(seq, conn.last_text_seq, k);
        conn.last_text_seq = seq;
        if (k.no_text_reply)
            return;
        const QByteArray reply = catalogue.reply(payload, k);
        // A stop of the recording has closed its log before the program hears "OK".
        recorder.follow();
        if (reply.isEmpty())
            return;
        cmd_frame::append_inner_frame(body, cmd_frame::TYPE_TEXT, out_seq, reply);
    } else {
        const uint16_t out_seq = reply_seq(seq, conn.last_record_seq, k);
        conn.last_record_seq = seq;
        // Returns before the store below, so a record left without acknowledge does not change the
        // configuration either.
        if (k.no_record_ack || k.unacked_record_types.contains(int(type)))
            return;
        // The acknowledge first, then what the record caused, in the same frame.
        cmd_frame::append_inner_frame(body, cmd_frame::TYPE_ACK_OR_FIRMWARE, out_seq, QByteArray());
        // Type 2 is answered with the whole configuration as a type 3 frame and is not stored
        // itself.
        if (type == 2) {
            cmd_frame::append_inner_frame(body, 3, 0, config.whole());
        } else if (type != cmd_frame::TYPE_ACK_OR_FIRMWARE) {
            const QByteArray stored = config.store(type, payload, &k);
            if (k.echo_records && !stored.isEmpty())
                cmd_frame::append_inner_frame(body, type, out_seq, stored);
        }
    }
    send_body(socket, body);
}

void SimLogger::send_body(QTcpSocket* socket, const QByteArray& body)
{
    QByteArray frame = cmd_frame::wrap_frame(body);
    SimKnobs k;
    {
        QMutexLocker lock(&mutex);
        k = current_knobs;
        // Applies to one frame only; -1 leaves the length as wrap_frame wrote it.
        current_knobs.bad_length = -1;
    }
    if (k.bad_length >= 0) {
        const auto len = uint32_t(k.bad_length);
        // The length is in bytes 1 to 4, lowest first: 300 becomes 2C 01 00 00. The stray bytes
        // are put in front only afterwards, or these positions would be wrong.
        for (int i = 0; i < 4; ++i)
            frame[1 + i] = char((len >> (8 * i)) & 0xFF);
    }
    frame.prepend(k.stray_bytes);
    if (k.split_bytes <= 0) {
        socket->write(frame);
        return;
    }
    for (int pos = 0; pos < frame.size(); pos += k.split_bytes) {
        socket->write(frame.constData() + pos, qMin(k.split_bytes, frame.size() - pos));
        socket->flush();
        // Blocks the logger's thread for up to 100 ms per piece, so small pieces delay everything
        // else it serves.
        socket->waitForBytesWritten(100);
        QThread::usleep(300); // give the peer a chance to see each piece on its own
    }
}

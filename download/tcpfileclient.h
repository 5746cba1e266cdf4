#pragma once
// TcpFileClient: fetches one log file from the logger's file service (TCP 9999) into a local file. The protocol
// is bare: one connection per file, the request line "download_log_file=<name>\r\n", then the file's bytes until
// the logger closes. The only check is that exactly the size the logger listed arrives.
//
// The local file is written through QSaveFile: it appears under its name only once every byte has arrived and
// was written, so a failed transfer never leaves a file that looks complete. Every transfer that started ends
// with exactly one signal_finished. GUI thread (or any one thread with an event loop).
#include <QHostAddress>
#include <QObject>
#include <QSaveFile>
#include <QString>
#include <QTcpSocket>

class TcpFileClient : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kChunkBytes = 256 * 1024;
    // The socket never holds more than this: the logger waits while the disk catches up.
    static constexpr qint64 kReadBufferBytes = 1024 * 1024;

    explicit TcpFileClient(QObject* parent = nullptr);
    ~TcpFileClient() override;

    // Begins one transfer and returns at once; the result comes through signal_finished. A name that is not a
    // plain file name fails the same way, before anything is sent or written.
    void start(const QHostAddress& host, quint16 port, const QString& remoteName, qint64 expectedSize,
               const QString& localPath);
    // Ends a transfer under way as "disconnected" (its partial data is dropped) and closes the connection.
    void stop_transfer();

    qint64 get_bytesReceived() const { return bytesReceived; }
    qint64 get_bytesExpected() const { return bytesExpected; }

signals:
    void signal_status_text(QString text);
    void signal_downloading_started();
    void signal_finished(bool success, QString text);

private slots:
    void connected_request_file();
    void socket_error(QAbstractSocket::SocketError error);
    void abort_and_set_error(QString text);
    void ReadData();
    void client_disconnected();

private:
    // Takes one chunk of what the socket holds into the file; false when the transfer ended on it.
    bool takeChunk();
    // Takes everything the socket still holds; false when the transfer ended on it.
    bool drain();
    void finishSuccessfully();
    // Drops what a transfer wrote so far; the local path stays as it was.
    void discardFile();

    QTcpSocket* socket;
    QString localPath;
    QString remoteFileName;
    qint64 bytesReceived = 0;
    qint64 bytesExpected = 0;
    QSaveFile file;
    bool disconnectHooked = false;
    bool active = false;     // a transfer has started and not yet ended
    bool readQueued = false; // a ReadData is scheduled for the next event-loop turn
};

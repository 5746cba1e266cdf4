#pragma once
// TcpFileClient: fetches one log file from the logger's file service (TCP 9999) into a local file. The protocol
// is bare: one connection per file, the request line "download_log_file=<name>\r\n", then the file's bytes until
// the logger closes. The only check is that exactly the size the logger listed arrives.
//
// A transfer ends as soon as the listed size has arrived (the logger's close is not waited for), and fails when
// nothing arrives for inactivityTimeoutMs (20 s): a silent logger or a connection left open never holds it.
// Every failure names the logger's address and the file; one after the request went out says how many of the
// expected bytes arrived, or that none did. A host whose answer cannot start the raw log asked for (a web server
// on the port) is named as no VKD logger.
//
// The local file is written under a partial name of its own beside the local path ("<path>.part", created
// exclusively) and takes its name only once every byte has arrived and was written, so a failed transfer never
// leaves a file that looks complete; an empty log file becomes an empty local file. Taking the name never
// replaces a file: when another download took it meanwhile, the file takes the next free "_nr_<n>" name
// (get_localPath says which). Every transfer that started ends with exactly one signal_finished.
//
// Each transfer has a connection (socket) of its own, so the next transfer may be started from inside the
// signal_finished of the one before, however that one ended. GUI thread (or any one thread with an event loop).
#include <QFile>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QTcpSocket>

class QTimer;
class ResetWatch;

class TcpFileClient : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kChunkBytes = 256 * 1024;
    // The socket never holds more than this: the logger waits while the disk catches up.
    static constexpr qint64 kReadBufferBytes = 1024 * 1024;
    static constexpr int kInactivityMs = 20000;

    explicit TcpFileClient(QObject* parent = nullptr);
    ~TcpFileClient() override;

    // Begins one transfer and returns at once; the result comes through signal_finished. A name that is not a
    // plain file name fails the same way, before anything is sent or written.
    void start(const QHostAddress& host, quint16 port, const QString& remoteName, qint64 expectedSize,
               const QString& localPath);
    // Ends a transfer under way as "disconnected" (its partial data is dropped) and closes the connection.
    void stop_transfer();

    qint64 get_bytesReceived() const { return bytesReceived; }
    // The path the local file has: after a success the name it took, which differs from the path given to start
    // when that name was taken meanwhile.
    QString get_localPath() const { return localPath; }
    qint64 get_bytesExpected() const { return bytesExpected; }

    // Whether the host is known to be a VKD logger (its command link answered as one): then an answer that does
    // not start a raw log is a failed transfer of that logger, not a sign of another kind of host.
    void set_host_known_as_logger(bool known) { hostKnownAsLogger = known; }

    // Test seam: how long a transfer waits for its next byte; kInactivityMs in production.
    void set_inactivity_timeout_ms(int ms) { inactivityMs = ms; }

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
    // A fresh socket for a transfer; the one before, if any, goes away once it is done with its notifications.
    void newSocket();
    // Takes one chunk of what the socket holds into the file; false when the transfer ended on it.
    bool takeChunk();
    // Takes everything the socket still holds; false when the transfer ended on it.
    bool drain();
    void finishSuccessfully();
    // Creates the partial file beside the local path; false (the transfer failed) when it cannot be created.
    bool openPartial();
    // Gives the complete partial file the local path's name, or the next free one; false (failed) when no name
    // could be taken.
    bool takeLocalName();
    // Drops what a transfer wrote so far; the local path stays as it was.
    void discardFile();
    // Removes a partial file of the local name that no transfer of this program writes: a cut-off earlier run's.
    void removeStalePartial();
    // "<address>, port <port>" of the transfer's host.
    QString where() const;
    // A failure before the connection stood: `reason`, and that the file was not fetched.
    QString notFetchedText(const QString& reason) const;
    // Whether what the host sent can be the file asked for: the start of a raw log, for a raw log.
    bool answeredAsALogger() const;
    // The host answered with something other than the file: it is named no VKD logger, with what it sent.
    QString notALoggerText() const;
    // A failure of the transfer once the connection stood, for `reason` (the socket's text, or what happened;
    // `closedByHost`: the host ended the connection): with the file, the logger's address and the bytes received
    // against the bytes expected.
    QString transferFailureText(const QString& reason, bool closedByHost) const;
    // A failed file operation on the local file: the file, its folder and the reason (`err`, an errno value,
    // where the file has none of its own to give).
    QString fileErrorText(int err) const;

    QTcpSocket* socket = nullptr;
    ResetWatch* resetWatch = nullptr; // of the socket, its child
    QTimer* inactivityTimer;
    int inactivityMs = kInactivityMs;
    QString localPath;
    QString remoteFileName;
    qint64 bytesReceived = 0;
    qint64 bytesExpected = 0;
    QFile file;                 // the partial file
    bool active = false;        // a transfer has started and not yet ended
    bool requested = false;     // the request line of the transfer went out
    bool connectedOnce = false; // the transfer's connection stood
    QByteArray firstBytes;      // what the host sent first, to judge whether it answered as a logger
    static constexpr int kFirstBytesKept = 64;
    QHostAddress hostAddress;
    quint16 hostPort = 0;
    bool readQueued = false; // a ReadData is scheduled for the next event-loop turn
    bool hostKnownAsLogger = false;
};

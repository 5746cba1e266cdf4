#pragma once
// The simulated logger's file service (TCP 9999): one connection per file, a request line
// "download_log_file=<name>\r\n", then the file's bytes, read from disk as the connection takes them, and the
// close. It runs in a thread of its own, so that a fast client and a blocked GUI thread never slow it, and
// files of any size stream with a bounded buffer. Names other than plain file names of the served folder, and
// hidden ones (a log the logger is still recording), get nothing but the close.
//
// Knobs (SimKnobs::Files, read at each request) make it close, stall or reset after k bytes, send k bytes too
// many, send slowly or keep the connection open after the last byte. Every request's bytes are recorded.
#include "sim_knobs.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QMutex>
#include <QString>

#include <functional>
#include <memory>

class QThread;
class SimFileServer;

class SimFileService {
public:
    static constexpr quint16 PORT = 9999;

    // `knobs` is called from the service's thread.
    SimFileService(const QHostAddress& address, const QString& files_dir, std::function<SimKnobs::Files()> knobs);
    ~SimFileService();
    SimFileService(const SimFileService&) = delete;
    SimFileService& operator=(const SimFileService&) = delete;

    // Starts the thread and listens; false with the reason when the port cannot be bound.
    bool listen(QString* error);
    // The bytes of every request received, up to and including its line feed, in order; from any thread.
    QList<QByteArray> requests() const;

private:
    friend class SimFileServer;
    friend class SimFileStream;
    void record(const QByteArray& request);

    QHostAddress address;
    QString files_dir;
    std::function<SimKnobs::Files()> knobs;
    std::unique_ptr<QThread> thread;
    SimFileServer* server = nullptr; // lives in `thread`
    mutable QMutex mutex;            // guards received
    QList<QByteArray> received;
};

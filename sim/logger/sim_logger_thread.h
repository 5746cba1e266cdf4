#pragma once
#include "sim_knobs.h"
#include "sim_logger.h"

#include <QHostAddress>
#include <QSemaphore>
#include <QThread>

// Runs a SimLogger in a thread of its own, so that a program that blocks its GUI thread on a reply still
// gets one. Tests give each instance its own loopback address (127.0.0.2, 127.0.0.3, ...).
class SimLoggerThread : public QThread {
public:
    explicit SimLoggerThread(const QHostAddress& address, const QString& files_dir = QString());
    ~SimLoggerThread() override;

    // Starts the thread and waits until both services listen; false with the reason otherwise.
    bool start_and_listen(QString* error = nullptr);

    // Valid between a successful start_and_listen and destruction; lives in this thread. Its thread-safe
    // members (knobs, received) may be called directly.
    SimLogger* logger() const { return sim; }
    SimKnobs knobs() const { return sim->knobs(); }
    void set_knobs(const SimKnobs& k) { sim->set_knobs(k); }
    // Closes every command connection, from any thread; returns when done.
    void close_connections();

protected:
    void run() override;

private:
    QHostAddress address;
    QString files_dir;
    SimLogger* sim = nullptr;
    bool listening = false;
    QString listen_error;
    QSemaphore ready;
};

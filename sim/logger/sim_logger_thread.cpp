/*
 * Builds the logger on the new thread's stack, so its sockets belong to that thread, and passes
 * the outcome of listening back through a semaphore.
 */
#include "sim_logger_thread.h"

SimLoggerThread::SimLoggerThread(const QHostAddress& address, const QString& files_dir)
    : address(address), files_dir(files_dir)
{
}

SimLoggerThread::~SimLoggerThread()
{
    quit();
    wait();
}

bool SimLoggerThread::start_and_listen(QString* error)
{
    start();
    ready.acquire();
    if (!listening) {
        wait();
        if (error)
            *error = listen_error;
    }
    return listening;
}

void SimLoggerThread::close_connections()
{
    QMetaObject::invokeMethod(sim, "close_connections", Qt::BlockingQueuedConnection);
}

void SimLoggerThread::run()
{
    SimLogger logger(address, files_dir);
    listening = logger.listen(&listen_error);
    sim = listening ? &logger : nullptr;
    // Released after listening, listen_error and sim are set, so the starter reads finished
    // values.
    ready.release();
    if (!listening)
        return;
    exec();
    sim = nullptr;
}

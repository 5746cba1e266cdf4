/*
 * Turns SIGTERM and SIGINT into a normal end of the event loop. The handler writes one byte into a
 * socket pair; a notifier on the other end wakes the loop, which then calls quit() outside the
 * signal handler.
 */
#include "sim_exit_signals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Written by the signal handler (only async-signal-safe calls there), read by the event loop.
int signal_pipe[2] = {-1, -1};

void on_signal(int)
{
    const char byte = 1;
    const ssize_t ignored = ::write(signal_pipe[1], &byte, 1);
    (void)ignored;
}

} // namespace

bool quit_on_termination_signals(QCoreApplication& app)
{
    // The pair must exist before sigaction() installs the handler that writes to it.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signal_pipe) != 0)
        return false;
    auto* notifier = new QSocketNotifier(signal_pipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [notifier] {
        notifier->setEnabled(false);
        char byte = 0;
        const ssize_t ignored = ::read(signal_pipe[0], &byte, 1);
        (void)ignored;
        QCoreApplication::quit();
    });
    struct sigaction action = {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    // Restartable system calls resume after the handler instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    return ::sigaction(SIGTERM, &action, nullptr) == 0 && ::sigaction(SIGINT, &action, nullptr) == 0;
}

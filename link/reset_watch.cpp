#include "reset_watch.h"

#include <QTcpSocket>

#ifdef __linux__
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

ResetWatch::ResetWatch(QTcpSocket* s, QObject* parent) : QObject(parent), socket(s)
{
    connect(socket, &QAbstractSocket::stateChanged, this, [this](QAbstractSocket::SocketState state) {
        let_go();
#ifdef __linux__
        if (state == QAbstractSocket::ConnectedState && socket->socketDescriptor() >= 0)
            // Close-on-exec: a program started meanwhile (the external converter) must not keep the connection.
            own_descriptor = ::fcntl(int(socket->socketDescriptor()), F_DUPFD_CLOEXEC, 0);
#else
        Q_UNUSED(state);
#endif
    });
    connect(socket, &QAbstractSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        reset = false;
#ifdef __linux__
        // A reset ends the connection at once (closed); a peer's orderly close leaves it waiting for ours.
        tcp_info info{};
        socklen_t size = sizeof info;
        reset = error == QAbstractSocket::RemoteHostClosedError && own_descriptor >= 0
                && ::getsockopt(own_descriptor, IPPROTO_TCP, TCP_INFO, &info, &size) == 0
                && info.tcpi_state == TCP_CLOSE;
#else
        Q_UNUSED(error);
#endif
    });
}

ResetWatch::~ResetWatch()
{
    let_go();
}

void ResetWatch::let_go()
{
#ifdef __linux__
    if (own_descriptor >= 0)
        ::close(own_descriptor);
#endif
    own_descriptor = -1;
}

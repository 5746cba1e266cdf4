#pragma once
#include <QObject>

class QTcpSocket;

// Tells a connection that was reset (by the peer or by something on the way) from one the peer closed: the
// socket layer reports both as "The remote host closed the connection", and closes its descriptor before it
// says so. The watch keeps a descriptor of its own to the connected socket, so that the connection's state
// can still be read at the error notice; it lets go of it as soon as the socket leaves the connected state, so
// a close the program asks for is not held back.
//
// Made and used in the socket's thread; watch() before any other handler of the socket's errorOccurred is
// connected, so that was_reset() holds the answer when those handlers run. Without a way to read the state
// (other platforms) was_reset() is false.
class ResetWatch : public QObject {
public:
    ResetWatch(QTcpSocket* socket, QObject* parent);
    ~ResetWatch() override;

    // Whether the latest error of the socket ended its connection with a reset.
    bool was_reset() const { return reset; }

private:
    void let_go();

    QTcpSocket* socket;
    int own_descriptor = -1;
    bool reset = false;
};

#pragma once
// A stand-in for the logger's command service whose answers a test scripts frame by frame.
#include "cmd_frame.h"

#include <QHostAddress>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <functional>

namespace vkdtest {

// A peer on the command port that answers each inner frame the program sends with whatever bytes the
// script returns (raw, so a test can send any frame, split or damaged). Runs in its own thread.
class ScriptedPeer : public QThread {
public:
    using Script = std::function<QByteArray(int type, uint16_t seq, const QByteArray& payload)>;

    ScriptedPeer(const QHostAddress& a, Script s) : addr(a), script(std::move(s)) {}
    ~ScriptedPeer() override
    {
        quit();
        wait();
    }
    bool start_listening()
    {
        start();
        ready.acquire();
        return listening;
    }

protected:
    void run() override
    {
        QTcpServer server;
        listening = server.listen(addr, 19867);
        ready.release();
        if (!listening)
            return;
        cmd_frame::Receiver rx;
        QObject::connect(&server, &QTcpServer::newConnection, [&] {
            QTcpSocket* s = server.nextPendingConnection();
            rx.reset();
            QObject::connect(s, &QTcpSocket::readyRead, [this, s, &rx] {
                const QByteArray in = s->readAll();
                rx.feed(in.constData(), in.size(), [&](const QByteArray& body) {
                    cmd_frame::for_each_inner_frame(body, [&](uint8_t t, uint16_t q, const char* p, uint32_t n) {
                        const QByteArray out = script(t, q, QByteArray(p, int(n)));
                        if (!out.isEmpty())
                            s->write(out);
                    });
                });
            });
        });
        exec();
    }

private:
    QHostAddress addr;
    Script script;
    QSemaphore ready;
    bool listening = false;
};

} // namespace vkdtest

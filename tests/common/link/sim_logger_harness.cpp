/*
 * Wraps the simulated logger's thread and a real facade for use in tests. SimulatedLogger starts
 * the thread, changes its knobs and searches the frames it received; FacadeWithLogger owns a
 * facade and, if wanted, such a logger, and keeps the order in which they are made and destroyed.
 */
#include "sim_logger_harness.h"

#include <gtest/gtest.h>

namespace vkdtest {

SimulatedLogger::SimulatedLogger(const QHostAddress& address, const std::function<void(SimKnobs&)>& tune,
                                 const QString& files_dir)
    : addr(address), thread(address, files_dir)
{
    QString error;
    listening = thread.start_and_listen(&error);
    EXPECT_TRUE(listening) << error.toStdString();
    if (listening && tune)
        setKnobs(tune);
}

void SimulatedLogger::setKnobs(const std::function<void(SimKnobs&)>& change)
{
    // Works on a copy that is written back whole, so a change made elsewhere between the read and
    // the write is lost.
    SimKnobs k = thread.knobs();
    change(k);
    thread.set_knobs(k);
}

void SimulatedLogger::setLiveKnobs(const std::function<void(SimLiveKnobs&)>& change)
{
    SimLiveKnobs k = logger()->live()->knobs();
    change(k);
    logger()->live()->set_knobs(k);
}

QList<int> SimulatedLogger::receivedTypes() const
{
    QList<int> types;
    for (const SimLogger::Received& r : received())
        types.append(r.type);
    return types;
}

bool SimulatedLogger::receivedText(const QByteArray& text) const
{
    for (const SimLogger::Received& r : received())
        if (r.payload.contains(text))
            return true;
    return false;
}

int SimulatedLogger::commandsReceived(const QString& name) const
{
    // The bracket ends the name, so that counting "get" does not also count "get_all(...)".
    const QByteArray head = name.toLatin1() + '(';
    int n = 0;
    for (const SimLogger::Received& r : received())
        n += r.type == 1 && r.payload.startsWith(head);
    return n;
}

LinkTimeouts generousTimeouts()
{
    LinkTimeouts t;
    t.text_cmd_ms = 3000;
    t.record_ms = 5000;
    t.connect_ms = 5000;
    return t;
}

LinkTimeouts silentLoggerTimeouts()
{
    // Shortens the waits for replies; connect_ms keeps its 5000.
    LinkTimeouts t = generousTimeouts();
    t.text_cmd_ms = 300;
    t.record_ms = 600;
    t.first_reply_ms = 300;
    t.connect_steps_ms = 1500; // a connect gives up on a step that silence after this
    return t;
}

FacadeWithLogger::FacadeWithLogger(const QHostAddress& a, const std::function<void(SimKnobs&)>& tune, bool withLogger)
    : address(a)
{
    // The facade first, so that a logger that cannot listen fails the test with a facade still there.
    facade =
        std::make_unique<Logger_Data_Handler_Class>(nullptr, &controller, QStringLiteral("Logger_Data_Handler_Class"));
    facade->set_timeouts(generousTimeouts());
    if (withLogger)
        sim = std::make_unique<SimulatedLogger>(a, tune);
}

FacadeWithLogger::~FacadeWithLogger()
{
    // Spelled out because members are destroyed in reverse order, which here would be facade first
    // only as long as nobody reorders them.
    facade.reset();
    sim.reset();
}

bool FacadeWithLogger::connect()
{
    if (!facade->connectLogger(address))
        return false;
    // Set only after a successful connect; a failed one leaves the controller's state alone.
    controller.slotSetAppState(APP_STA_CONN_INIT);
    return true;
}

} // namespace vkdtest

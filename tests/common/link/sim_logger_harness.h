#pragma once
// The simulated logger as tests use it: in a thread of its own on a loopback address (so that a GUI thread
// blocked on a reply still gets one), and a real facade connected to it, as the main window makes it.
#include "appcontroller.h"
#include "link_timeouts.h"
#include "logger_data_handler_class.h"
#include "sim_live_service.h"
#include "sim_logger_thread.h"
#include "wait_until.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace vkdtest {

// A simulated logger listening on `address` (take it from vkdtest::loopback) with the knobs given.
// Starting fails the running test when the address is taken; started() says whether it listens.
class SimulatedLogger {
public:
    explicit SimulatedLogger(const QHostAddress& address, const std::function<void(SimKnobs&)>& tune = {},
                             const QString& files_dir = QString());

    bool started() const { return listening; }
    QHostAddress address() const { return addr; }
    // The logger itself; its knobs and what it received may be read from the test's thread.
    SimLogger* logger() const { return thread.logger(); }

    void setKnobs(const std::function<void(SimKnobs&)>& change);
    void setLiveKnobs(const std::function<void(SimLiveKnobs&)>& change);
    // Changes the logger's configuration as another program would: `record` goes into it as a record of
    // `type` (3 for the whole configuration), and nobody is told.
    void storeRecord(int type, const QByteArray& record) { logger()->store_record(type, record); }
    // Drops every command and live-data connection at once, as a logger that goes away.
    void closeConnections() { thread.close_connections(); }
    int connectionCount() const { return logger()->connection_count(); }

    // Every inner frame the command service received, in order, and views of it.
    QList<SimLogger::Received> received() const { return logger()->received(); }
    QList<int> receivedTypes() const;
    // Whether a frame holding `text` reached the logger.
    bool receivedText(const QByteArray& text) const;
    // How many text commands "<name>(...)" reached the logger.
    int commandsReceived(const QString& name) const;

private:
    QHostAddress addr;
    SimLoggerThread thread;
    bool listening = false;
};

// Runs the link's clock (linktime) at `scale` for the life of the object: every wait of the link keeps its
// production length in proportion, so that a test can watch a minute of a slow connection in seconds. A fault
// proxy's delay given in the program's time goes through ms().
class ScaledLinkClock {
public:
    explicit ScaledLinkClock(double scale) { linktime::set_scale(scale); }
    ~ScaledLinkClock() { linktime::set_scale(1.0); }
    ScaledLinkClock(const ScaledLinkClock&) = delete;
    ScaledLinkClock& operator=(const ScaledLinkClock&) = delete;
    static int ms(int programMs) { return linktime::scaled(programMs); }
};

// Time-outs long enough for answers that do come on a loaded machine or under a sanitizer.
LinkTimeouts generousTimeouts();
// For tests in which the logger stays silent on purpose: the wait for it need not be long.
LinkTimeouts silentLoggerTimeouts();

// A real facade with a simulated logger of its own. The facade is not registered at the controller (tests
// may replace it, and the controller keeps no weak pointers); it only asks the controller for states.
// Destroyed before the logger, as a program ends before the logger does.
class FacadeWithLogger {
public:
    // `withLogger` false: nobody listens on the address (for refused connections).
    explicit FacadeWithLogger(const QHostAddress& address, const std::function<void(SimKnobs&)>& tune = {},
                              bool withLogger = true);
    ~FacadeWithLogger();

    // Connects and puts the controller into the state the main window's gate starts from; false when the
    // facade could not connect.
    bool connect();
    void expectSilence() { facade->set_timeouts(silentLoggerTimeouts()); }

    QHostAddress address;
    AppController controller;
    std::unique_ptr<SimulatedLogger> sim; // null without a logger
    std::unique_ptr<Logger_Data_Handler_Class> facade;
};

} // namespace vkdtest

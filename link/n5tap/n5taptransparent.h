#pragma once
// The transparent-mode controller of one RS485 port: reads, edits and writes the TEDs of the port's N5TAP
// modules. An editing run steps every 100 ms: transparent mode on, supply on, line speed, enumeration, then
// the editor's read and write requests, until the editor is closed.
//
// GUI thread only. Every logger command blocks until its reply or its time-out; a tick never starts while
// the previous one still runs (a message box opened by a tick holds it).
#include "n5tap_module_commands.h"
#include "n5tap_transparent_view.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class QTimer;

class N5TAPTransparent : public QObject {
    Q_OBJECT
public:
    // `link` is not owned and outlives the controller (the facade that owns both).
    N5TAPTransparent(QObject* parent, N5TapCommandLink* link, int channel);
    ~N5TAPTransparent() override;

    // The editor and progress window (owned); null removes them.
    void setView(std::unique_ptr<N5TapTransparentView> view);
    bool hasView() const { return view != nullptr; }

    void startTEDiting();
    bool stopTEDiting();

    // Logger commands; true on "OK", else the reason in lastError.
    bool cmdSetTransparentMode(int cpu, int on);
    bool cmdSetTransparentModeAllCPUs(int on);
    bool cmdWriteRS485supplyOut(int channel, int on);
    bool cmdWriteRS485baudrate(int channel, int baud);
    bool cmdWriteCpuBuff(int cpu, int offset, const QByteArray& chunk);
    bool cmdWriteRS485Buff(int channel, int length);
    // Fills the channel CPU's transmit buffer in chunks of 32 bytes and has the logger send it on the port.
    bool cmdWriteBuff(int channel, const QByteArray& bytes);

    // Test seam: ticks come only from stateMachineTick() calls, never from the timer.
    void setManualTicks(bool manual) { manualTicks = manual; }
    bool isRunning() const;

    int channel() const { return port; }
    int state() const { return currentState; }
    const QString& lastError() const { return lastErr; }
    const QString& tedHeader() const { return header; }
    const QStringList& moduleIds() const { return ids; }
    const n5tap::ModuleSlots15& moduleSlots() const { return modules; }
    // The module replies collected so far.
    const QByteArray& enumerationReply() const { return enumReply; }
    const QByteArray& tedReadReply() const { return tedReply; }
    const QByteArray& writeAcknowledgement() const { return writeReply; }

public slots:
    void stateMachineTick();
    void dataArrived(const QByteArray& bytes);
    void tedReadClicked(int moduleIndex);
    void tedWriteClicked(int moduleIndex, const QString& text);
    void tedLoadClicked(const QString& path, int moduleIndex);
    void tedSaveClicked(const QString& path, const QString& text);
    bool teditorClosed() { return stopTEDiting(); }

private:
    enum class Awaiting { None, Enumeration, Ted, WriteAck };

    // Shared judging of the commands whose error replies carry no reason.
    bool sendOkCommand(const QByteArray& command, const char* name);
    // Shared judging of the buffer commands.
    bool sendBufferCommand(const QByteArray& command);
    // The step failed: once more on the next tick, or the report after three failures.
    void stepFailed(const QString& report, int nextState);
    void reportError(const QString& text, int nextState);
    void startWaiting(Awaiting what);
    void resetRunData();
    void startTimer();
    void stopTimer();
    // One step of the state machine (stateMachineTick without its guard).
    void stepMachine();
    void showProgress(const QString& text);
    void hideProgress();
    void showImage(const QString& image);
    // The module number (1 to 15) of the editor's module index: the slot of that present module + 1.
    int moduleNumberOf(int moduleIndex) const;
    void message(const QString& text, const QString& informative = QString());

    N5TapCommandLink* link;
    std::unique_ptr<N5TapTransparentView> view;
    QTimer* timer;
    bool manualTicks = false;
    bool manualRunning = false;
    const int port;
    int currentState = 0;
    int attempts = 0;
    int ticksLeft = 0;
    int moduleIndex = 0;
    QString lastErr;
    bool inTick = false;
    QByteArray tedReply, enumReply, writeReply;
    QByteArray writeCommand;
    bool awaitingTed = false, awaitingWriteAck = false, awaitingEnumeration = false;
    QString header;
    n5tap::ModuleSlots15 modules{};
    QList<int> slotOfModule; // editor's module index -> slot
    QStringList ids;
};

/*
 * Runs the TED editing of one port as a state machine that moves on by timer ticks. States 1 to 4
 * set up supply and line speed and enumerate the modules, 5 waits for the user, 6 and 7 read a
 * TED, 8 and 9 write one. A logger command returns its reply at once to the step that sent it,
 * whereas the modules' answers come later through dataArrived, are collected in the buffer the
 * current step waits for and are judged by the following ticks. The click slots only store the
 * request and change the state; the next tick does the sending.
 */
#include "n5taptransparent.h"

#include "ted_text.h"

#include <QDebug>
#include <QFile>
#include <QSaveFile>
#include <QTimer>

namespace {

constexpr int TickMs = 100;
constexpr int MaxAttempts = 3;
// Waiting times are counted in ticks of TickMs: 30 ticks are about 3 s for the enumeration, 50
// about 5 s for a TED read or write.
constexpr int EnumerationTicks = 30;
constexpr int ReplyTicks = 50;
constexpr int Baudrate = 115200;
// A TED image is at most 2729 characters of at most 4 bytes each; more of a file is never used.
constexpr qint64 MaxTedFileBytes = 64 * 1024;

const QString NoResponse = QStringLiteral("No CMD-Response. (N5TAP)");

// Only the part before the first NUL counts, and simplified() drops the line end: "OK\r\n"
// followed by NUL and other bytes is still OK, while "OK 1" is not.
bool isOk(const QByteArray& reply)
{
    const int zero = reply.indexOf('\0');
    return QString::fromLatin1(zero < 0 ? reply : reply.left(zero)).simplified() == QLatin1String("OK");
}

// Cut in the same way as in isOk, but a prefix is enough, since text may follow the word ERROR.
bool isError(const QByteArray& reply)
{
    const int zero = reply.indexOf('\0');
    return QString::fromLatin1(zero < 0 ? reply : reply.left(zero)).simplified().startsWith(QLatin1String("ERROR"));
}

} // namespace

N5TAPTransparent::N5TAPTransparent(QObject* parent, N5TapCommandLink* link, int channel)
    : QObject(parent), link(link), timer(new QTimer(this)), port(channel)
{
    // The interval is set but the timer stays off until startTEDiting.
    timer->setInterval(TickMs);
    connect(timer, &QTimer::timeout, this, &N5TAPTransparent::stateMachineTick);
}

// Nothing is freed by hand: the timer is a QObject child, the view belongs to its unique_ptr and
// the link is not owned.
N5TAPTransparent::~N5TAPTransparent() = default;

void N5TAPTransparent::setView(std::unique_ptr<N5TapTransparentView> v)
{
    view = std::move(v);
}

bool N5TAPTransparent::isRunning() const
{
    // With manual ticks the timer never starts, so a flag stands in for its active state.
    return manualTicks ? manualRunning : timer->isActive();
}

void N5TAPTransparent::startTimer()
{
    if (manualTicks)
        manualRunning = true;
    else
        timer->start();
}

void N5TAPTransparent::stopTimer()
{
    // Both are stopped, whichever of the two was driving the run.
    manualRunning = false;
    timer->stop();
}

// ---- logger commands --------------------------------------------------------------------------------------

bool N5TAPTransparent::sendOkCommand(const QByteArray& command, const char* name)
{
    // An ERROR reply gets the same general text as any other reply that is not OK. `name` serves
    // the log line only.
    const QByteArray reply = link->sendCommand(command);
    if (reply.isEmpty())
        lastErr = NoResponse;
    else if (isOk(reply))
        return true;
    else
        lastErr = QStringLiteral("Unknown CMD-Response.");
    qWarning().noquote() << name << "error:" << lastErr;
    return false;
}

bool N5TAPTransparent::sendBufferCommand(const QByteArray& command)
{
    const QByteArray reply = link->sendCommand(command);
    if (reply.isEmpty()) {
        lastErr = NoResponse;
        return false;
    }
    if (isOk(reply))
        return true;
    // An ERROR reply is turned into words by the link; any other text is quoted in lastErr as it
    // came.
    if (isError(reply))
        lastErr = link->errorText(reply);
    else
        lastErr = QStringLiteral("Unknown CMD-Response.\r\n Response: %1.").arg(QString::fromLatin1(reply));
    return false;
}

// The mode is set per CPU and not per port: ports 0 and 1 both lead to
// "set_cpu_8_transparent_mode(1)".
bool N5TAPTransparent::cmdSetTransparentMode(int cpu, int on)
{
    return sendOkCommand("set_cpu_" + QByteArray::number(cpu) + "_transparent_mode(" + QByteArray::number(on) + ")\r\n",
                         "cmdSetTransparentMode");
}

bool N5TAPTransparent::cmdSetTransparentModeAllCPUs(int on)
{
    return sendOkCommand("sys_set_transparent_mode(" + QByteArray::number(on) + ")\r\n",
                         "cmdSetTransparentModeAllCPUs");
}

bool N5TAPTransparent::cmdWriteRS485supplyOut(int channel, int on)
{
    return sendOkCommand("set_rs485_" + QByteArray::number(channel) + "_supply_out(" + QByteArray::number(on) + ")\r\n",
                         "cmdWriteRS485supplyOut");
}

bool N5TAPTransparent::cmdWriteRS485baudrate(int channel, int baud)
{
    return sendOkCommand("set_rs485_" + QByteArray::number(channel) + "_baudrate(" + QByteArray::number(baud) + ")\r\n",
                         "cmdWriteRS485baudrate");
}

// The length counts bytes, not hex digits: the chunk ";A" at offset 32 for CPU 8 becomes
// "write_cpu_8_buff(32,2,3b41)".
bool N5TAPTransparent::cmdWriteCpuBuff(int cpu, int offset, const QByteArray& chunk)
{
    return sendBufferCommand("write_cpu_" + QByteArray::number(cpu) + "_buff(" + QByteArray::number(offset) + ','
                             + QByteArray::number(chunk.size()) + ',' + chunk.toHex() + ")\r\n");
}

// Sends `length` bytes from the start of the buffer, so all chunks have to be written before this
// call.
bool N5TAPTransparent::cmdWriteRS485Buff(int channel, int length)
{
    return sendBufferCommand("write_rs485_" + QByteArray::number(channel) + "_buff(0," + QByteArray::number(length)
                             + ")\r\n");
}

bool N5TAPTransparent::cmdWriteBuff(int channel, const QByteArray& bytes)
{
    // The chunks are addressed to the CPU, the final send to the port: port 3 fills the buffer of
    // CPU 9 and then sends on RS485 channel 3.
    const int cpu = n5tap::cpuOfChannel[size_t(channel)];
    const int length = bytes.size();
    if (length < n5tap::BufferChunk) {
        if (!cmdWriteCpuBuff(cpu, 0, bytes))
            return false;
        return cmdWriteRS485Buff(channel, length);
    }
    const int full = length / n5tap::BufferChunk;
    const int rest = length % n5tap::BufferChunk;
    // 70 bytes give 2 full chunks and a rest of 6, so 3 chunks at offsets 0, 32 and 64. 64 bytes
    // leave no rest and make 2 chunks, the last one full.
    const int chunks = rest == 0 ? full : full + 1;
    // The loop leaves out the last chunk, which may be short. A failed chunk returns at once, so a
    // partly filled buffer is not sent on the port.
    for (int i = 0; i < chunks - 1; ++i) {
        if (!cmdWriteCpuBuff(cpu, i * n5tap::BufferChunk, bytes.mid(i * n5tap::BufferChunk, n5tap::BufferChunk))) {
            qWarning("cmdWriteBuff failed badly 1!");
            return false;
        }
    }
    const int lastOffset = (chunks - 1) * n5tap::BufferChunk;
    if (!cmdWriteCpuBuff(cpu, lastOffset, bytes.mid(lastOffset))) {
        qWarning("cmdWriteBuff failed badly 2!");
        return false;
    }
    return cmdWriteRS485Buff(channel, length);
}

// ---- editing run ------------------------------------------------------------------------------------------

void N5TAPTransparent::resetRunData()
{
    // The module table and the ID list are left alone and keep the last enumeration; writeReply is
    // emptied by state 8 before each write.
    tedReply.clear();
    enumReply.clear();
    header.clear();
    writeCommand.clear();
    lastErr.clear();
    awaitingTed = awaitingWriteAck = awaitingEnumeration = false;
}

void N5TAPTransparent::startTEDiting()
{
    // This goes out before the check for a running editor, so a second call repeats the command
    // but leaves the current run as it is.
    if (!cmdSetTransparentMode(n5tap::cpuOfChannel[size_t(port)], 1)) {
        qWarning("N5TAPTransparent::startTEDiting() -> Can't switch to transparent mode! Tediting will not start!");
        return;
    }
    if (isRunning())
        return;
    showProgress(QStringLiteral("Setting RS485 Voltage.."));
    // Starting the timer before the state is set does no harm: a timeout is delivered by the event
    // loop, after state and run data are in place.
    startTimer();
    currentState = 1;
    resetRunData();
    if (view)
        view->clearModuleNames();
}

bool N5TAPTransparent::stopTEDiting()
{
    if (isRunning()) {
        stopTimer();
        currentState = 0;
        resetRunData();
        if (view)
            view->hideEditor();
    }
    // Sent even when no run is active, so that transparent mode is also left after a run that an
    // error has ended.
    return cmdSetTransparentMode(n5tap::cpuOfChannel[size_t(port)], 0);
}

void N5TAPTransparent::startWaiting(Awaiting what)
{
    // Only the reply the step waits for may collect bytes: a flag left set by a failed step would otherwise
    // take this step's reply.
    awaitingEnumeration = what == Awaiting::Enumeration;
    awaitingTed = what == Awaiting::Ted;
    awaitingWriteAck = what == Awaiting::WriteAck;
}

// Leaving currentState alone is what makes the retry: the next tick enters the same case and sends
// the whole command again. Counted from 0, the first two failures stay silent and the third is
// reported.
void N5TAPTransparent::stepFailed(const QString& report, int nextState)
{
    ++attempts;
    if (attempts >= MaxAttempts)
        reportError(report, nextState);
}

void N5TAPTransparent::stateMachineTick()
{
    // The timer goes on while a step waits for the logger; a tick meanwhile would run a step twice.
    if (inTick)
        return;
    inTick = true;
    stepMachine();
    inTick = false;
}

void N5TAPTransparent::stepMachine()
{
    // Each step starts without an old reason, so reportError adds only what a command of this same
    // tick left behind.
    lastErr.clear();
    switch (currentState) {
    case 1:
        if (cmdWriteRS485supplyOut(port, 1)) {
            showProgress(QStringLiteral("Setting RS485 Baudrate.."));
            currentState = 2;
            // Each step that succeeds hands the next one a fresh count of attempts.
            attempts = 0;
        } else {
            stepFailed(QStringLiteral("Setting Voltage Failed!"), 0);
        }
        break;
    case 2:
        if (cmdWriteRS485baudrate(port, Baudrate)) {
            showProgress(QStringLiteral("RS485 - Starting Enumeration"));
            currentState = 3;
            attempts = 0;
        } else {
            stepFailed(QStringLiteral("Setting Baudrate Failed!"), 0);
        }
        break;
    case 3:
        // Flag and buffer are prepared before the send. Events are still handled while a command
        // waits, so module bytes may come in before cmdWriteBuff returns; clearing afterwards
        // would lose them.
        startWaiting(Awaiting::Enumeration);
        enumReply.clear();
        if (cmdWriteBuff(port, n5tap::enumerateCommand())) {
            showProgress(QStringLiteral("RS485 - Enumeration in Progress.."));
            currentState = 4;
            attempts = 0;
            ticksLeft = EnumerationTicks;
        } else {
            stepFailed(QStringLiteral("Enumeration Failed!"), 0);
        }
        break;
    case 4:
        // Equality, because parseEnumeration takes no other size: a shorter or longer reply runs
        // into the time-out below.
        if (enumReply.size() == n5tap::EnumerationReplySize) {
            awaitingEnumeration = false;
            n5tap::parseEnumeration(enumReply, modules);
            // Both lists come from one table in one order, so the editor's index fits either of
            // them.
            slotOfModule = n5tap::presentSlots(modules);
            if (slotOfModule.isEmpty()) {
                reportError(QStringLiteral("The arrived Enumeration Data was incomplete / corrupt!"), 0);
                break;
            }
            ids = n5tap::presentModuleIds(modules);
            if (view)
                view->addModuleNames(ids);
            hideProgress();
            if (view)
                view->showEditor();
            currentState = 5;
        } else if (ticksLeft > 0) {
            --ticksLeft;
        } else {
            // If this command fails as well, its reason is in lastErr and is added to the report
            // below.
            cmdSetTransparentMode(n5tap::cpuOfChannel[size_t(port)], 0);
            reportError(QStringLiteral("The Enumeration Data did not arrive!"), 0);
        }
        break;
    case 6:
        startWaiting(Awaiting::Ted);
        tedReply.clear();
        if (cmdWriteBuff(port, n5tap::readTedCommand(moduleNumberOf(moduleIndex)))) {
            showProgress(QStringLiteral("RS485 - Waiting for TED data.."));
            currentState = 7;
            attempts = 0;
            ticksLeft = ReplyTicks;
        } else {
            // Failures from here on lead back to state 5 and not to 0: the run goes on and the
            // user can try again with the editor open.
            stepFailed(QStringLiteral("Failed to read a TED!"), 5);
        }
        break;
    case 7:
        // The reply may come in several pieces, and pieces may overshoot, hence "at least" and not
        // an exact size.
        if (tedReply.size() >= n5tap::MinTedReadReply) {
            currentState = 5;
            // With the flag down, bytes that come after the complete reply are logged as
            // unexpected and no longer collected.
            awaitingTed = false;
            const QString image = ted::imageFromReadReply(tedReply);
            hideProgress();
            showImage(image);
        } else if (ticksLeft > 0) {
            --ticksLeft;
        } else {
            reportError(QStringLiteral("TED data did not arrive!"), 5);
        }
        break;
    case 8:
        startWaiting(Awaiting::WriteAck);
        writeReply.clear();
        if (cmdWriteBuff(port, writeCommand)) {
            showProgress(QStringLiteral("RS485 - Waiting for OK from the Device after writing a TED.."));
            currentState = 9;
            attempts = 0;
            ticksLeft = ReplyTicks;
        } else {
            stepFailed(QStringLiteral("Failed to write a TED!"), 5);
        }
        break;
    case 9:
        if (n5tap::isWriteAcknowledged(writeReply)) {
            hideProgress();
            // The box blocks until it is closed. The state becomes 5 only afterwards, so read and
            // write clicks are ignored until then.
            message(QStringLiteral("TED successfully written!"));
            awaitingWriteAck = false;
            currentState = 5;
        } else if (ticksLeft > 0) {
            --ticksLeft;
        } else {
            awaitingWriteAck = false;
            reportError(QStringLiteral("No Reply from N5TAP Device after writing TED!"), 5);
        }
        break;
    default: // 0 stopped, 5 waiting for the user
        break;
    }
}

// State and timer are settled before the message, because the box may stay open for long.
// nextState 0 ends the run and hides the editor, 5 returns to it.
void N5TAPTransparent::reportError(const QString& text, int nextState)
{
    currentState = nextState;
    hideProgress();
    if (nextState == 0 && view && view->editorVisible())
        view->hideEditor();
    QString msg = text.size() >= 3 ? text : QStringLiteral("Error!");
    // The reason of the failed command follows the report, as in "Setting Voltage Failed! No
    // CMD-Response. (N5TAP)".
    if (!lastErr.isEmpty())
        msg += QLatin1Char(' ') + lastErr;
    if (nextState == 0)
        stopTimer();
    message(msg);
}

void N5TAPTransparent::dataArrived(const QByteArray& bytes)
{
    // Pieces are only appended here; whether a reply is complete is decided by the tick.
    // startWaiting sets at most one flag, so the order of these checks does not matter.
    if (awaitingEnumeration)
        enumReply.append(bytes);
    else if (awaitingTed)
        tedReply.append(bytes);
    else if (awaitingWriteAck)
        writeReply.append(bytes);
    else {
        qWarning("Data Arrived - but noone expected it..");
        qWarning().noquote() << QString::fromLatin1(bytes);
    }
}

// With modules in slots 0 and 3, editor index 1 gives slot 3 and so module number 4. An index
// outside the list falls back to index + 1.
int N5TAPTransparent::moduleNumberOf(int index) const
{
    if (index >= 0 && index < slotOfModule.size())
        return slotOfModule.at(index) + 1;
    return index + 1;
}

void N5TAPTransparent::tedReadClicked(int index)
{
    // Requests count only while the machine is idle in state 5; in any other state the click is
    // dropped and not queued.
    if (currentState != 5)
        return;
    moduleIndex = index;
    currentState = 6;
    showProgress(QStringLiteral("RS485 - Reading Ted from channel: %1").arg(index));
}

void N5TAPTransparent::tedWriteClicked(int index, const QString& text)
{
    if (currentState != 5)
        return;
    moduleIndex = index;
    const int number = moduleNumberOf(index);
    // The command is built once, with checksums renewed, and kept: retries send the same bytes
    // even if the editor's text changes meanwhile.
    writeCommand = n5tap::writeTedCommand(ted::updateChecksums(text), number);
    currentState = 8;
    showProgress(QStringLiteral("Writing TED to Channel:") + QString::number(number));
}

void N5TAPTransparent::tedLoadClicked(const QString& path, int index)
{
    // Loading needs no logger and is possible in any state; it changes only what is shown and the
    // header kept for saving.
    moduleIndex = index;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        message(QStringLiteral("Failed to Open the File!"), path);
        return;
    }
    const QByteArray bytes = file.read(MaxTedFileBytes);
    file.close();
    showImage(ted::fromFileBytes(bytes));
}

void N5TAPTransparent::tedSaveClicked(const QString& path, const QString& text)
{
    // Without a header read or loaded, blanks stand in for it, so that loading the file back takes the text
    // as text and not as header.
    const QString head = header.isEmpty() ? QString(ted::HeaderLength, QLatin1Char(' ')) : header;
    const QByteArray bytes = ted::updateChecksums(text, &head).toUtf8();
    QSaveFile file(path);
    // QSaveFile puts the new content in place only on commit, so a failed write leaves an existing
    // file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        message(QStringLiteral("Failed to Create the File!"), path);
        return;
    }
    message(QStringLiteral("File Saved as: ") + path);
}

void N5TAPTransparent::showImage(const QString& image)
{
    const ted::Split split = ted::splitImage(image);
    // The header is kept here because the editor hands back only the text; tedSaveClicked puts it
    // in front again.
    header = split.header;
    if (view)
        view->showTedText(moduleIndex, split.header, split.text);
}

void N5TAPTransparent::showProgress(const QString& text)
{
    if (view)
        view->showProgress(text);
}

void N5TAPTransparent::hideProgress()
{
    if (view)
        view->hideProgress();
}

void N5TAPTransparent::message(const QString& text, const QString& informative)
{
    // Without a view the call returns at once, so a run is not held up by a message.
    if (view)
        view->message(text, informative);
    else
        qWarning().noquote() << "N5TAPTransparent:" << text << informative;
}

/*
 * Turns changes of the status word's recording bit into the start and end of one log file, and
 * between them filters bursts of live frames into it. The open file is the state the methods
 * share: record() and finish() do nothing while it is closed. A failed start or a failed write
 * leaves it closed, and the rest of that recording is skipped.
 */
#include "sim_recorder.h"

#include "sim_config_store.h"
#include "sim_system_state.h"
#include "stdlogentry.h"
#include "synthetic_logs.h"
#include "terminalstruct.h"

#include <QDebug>
#include <QDir>
#include <QRegularExpression>

namespace {

constexpr uint8_t kTypeStartTime = 239;
constexpr uint8_t kTypeEthernet = 12; // XCP on Ethernet: the DTO after the timestamp
constexpr int kCanChannels = 12;

// Low byte first: 34 12 gives 0x1234. The casts keep bytes from 0x80 up from being sign-extended.
// The caller must ensure that at + 1 lies inside the array.
uint16_t le16(const QByteArray& b, int at)
{
    return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8);
}

} // namespace

SimRecorder::SimRecorder(const QString& folder, const SimConfigStore& config, SimSystemState& system)
    : folder(folder), config(config), system(system)
{
    clock.start();
}

SimRecorder::~SimRecorder()
{
    // The logger ends before the recording was stopped: the log is not complete, and nobody may take it for one.
    if (file.isOpen()) {
        file.close();
        file.remove();
    }
}

// Refuses "..", "a/b" and ".VKD_LOG_0001.rld", accepts "VKD_LOG_0001.rld".
bool SimRecorder::isServedName(const QString& name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    }
    return true;
}

void SimRecorder::follow()
{
    const bool now =
        system.change([](SimSystemSettings& s) { return (s.status_bits & SimSystemSettings::Recording) != 0; });
    if (now && !was_recording)
        begin();
    else if (!now && was_recording)
        finish();
    // Set even when begin() failed, so a new attempt needs the bit to be cleared and set again.
    was_recording = now;
}

int SimRecorder::nextNumber() const
{
    // The optional dot makes hidden logs count too: VKD_LOG_0007.rld and .VKD_LOG_0012.rld give
    // 13. Nine digits at most still fit an int.
    static const QRegularExpression own(QStringLiteral("^\\.?VKD_LOG_(\\d{1,9})\\.rld$"));
    int highest = 0;
    for (const QString& entry : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
        const QRegularExpressionMatch m = own.match(entry);
        if (m.hasMatch())
            highest = qMax(highest, m.captured(1).toInt());
    }
    return highest + 1;
}

void SimRecorder::begin()
{
    if (folder.isEmpty())
        return;
    name = QStringLiteral("VKD_LOG_%1.rld").arg(nextNumber(), 4, 10, QLatin1Char('0'));
    file.setFileName(QDir(folder).filePath(QLatin1Char('.') + name));
    // NewOnly: a file of that name, whoever made it, is never overwritten.
    if (QFile::exists(QDir(folder).filePath(name)) || !file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        qWarning().noquote() << "vkd-logger-sim: cannot record into" << file.fileName() << ":" << file.errorString();
        return;
    }
    // The filters are copied from the same configuration that is written as the head, so record()
    // keeps matching the head when the configuration changes later.
    const TerminalStruct& head = *config.config();
    for (int c = 0; c < kCanChannels; ++c)
        can_enabled[size_t(c)] = head.cfg_can[size_t(c)].can_enabled != 0;
    const StreamingClass_Cfg_Ethernet& eth = head.cfg_ethernet;
    eth_xcp = (eth.get_module_selection() & StreamingClass_Cfg_Ethernet::kSelectXcp)
              && eth.get_a2l_module().get_enabled();
    QByteArray start;
    const qint64 epochUs = system.settings().clock_now().toMSecsSinceEpoch() * 1000;
    for (int i = 0; i < 8; ++i)
        start.append(char(uint64_t(epochUs) >> (8 * i)));
    recorded = 0;
    write(writeLogConfigHeader(TerminalStruct::file_bytes(head))
          + buildLogEntry(uint32_t(clock.nsecsElapsed() / 1000), kTypeStartTime, 0, 0, 0, start));
}

void SimRecorder::record(const QByteArray& frames)
{
    if (!file.isOpen())
        return;
    // Cut to 32 bits, so the stamp wraps after about 71.6 minutes. Entries of one call share it.
    const uint32_t now = uint32_t(clock.nsecsElapsed() / 1000);
    QByteArray out;
    int count = 0;
    // The live frames are entries of the raw log's own form: AA 55, N, type, channel, two header bytes, then a
    // CAN frame's timestamp, identifier and data, or an Ethernet frame's timestamp and bytes.
    for (int at = 0; at + 4 <= frames.size();) {
        // There is no search for the next marker: a mismatch ends the scan, and the entries
        // collected so far are still written.
        if (uint8_t(frames[at]) != 0xAA || uint8_t(frames[at + 1]) != 0x55)
            break;
        // The length field leaves out the first four bytes: N = 20 means an entry of 24.
        const int size = 4 + le16(frames, at + 2);
        if (at + size > frames.size())
            break;
        const uint8_t type = uint8_t(frames[at + 4]);
        // An entry too short for a CAN frame gets channel 12, which fails the range test before
        // can_enabled is indexed.
        const int channel = size >= 16 ? uint8_t(frames[at + 5]) : kCanChannels;
        const bool can = type == StdLogEntry::kTypeCan && channel < kCanChannels && can_enabled[size_t(channel)];
        const bool ethernet = type == kTypeEthernet && eth_xcp && size >= 12;
        if (can || ethernet) {
            QByteArray entry = frames.mid(at, size);
            for (int i = 0; i < 4; ++i)
                entry[8 + i] = char(now >> (8 * i));
            out += entry;
            ++count;
        }
        at += size;
    }
    if (!out.isEmpty() && write(out))
        recorded += count;
}

bool SimRecorder::write(const QByteArray& bytes)
{
    if (file.write(bytes) == bytes.size())
        return true;
    drop(file.errorString());
    return false;
}

void SimRecorder::finish()
{
    if (!file.isOpen())
        return;
    // QFile buffers writes, so a write error may first show here. Flushing before the rename lets
    // such a log be dropped instead of listed.
    if (!file.flush()) {
        drop(file.errorString());
        return;
    }
    file.close();
    recorded = 0;
    if (!file.rename(QDir(folder).filePath(name)))
        qWarning().noquote() << "vkd-logger-sim: the log" << file.fileName() << "cannot be named" << name << ":"
                             << file.errorString();
}

void SimRecorder::drop(const QString& why)
{
    qWarning().noquote() << "vkd-logger-sim: recording" << name << "dropped:" << why;
    file.close();
    file.remove();
    recorded = 0;
}

/*
 * Builds raw logs byte by byte, from single entries up to four complete files.
 * generateSyntheticLogs makes one configuration head, writes it to each file and lets a scenario
 * function append its entries through a ScenarioWriter of its own, so the signal values start
 * afresh in every file. The scenarios differ only in timestamps and in the CPU timestamps placed
 * between the CAN frames; the order of the calls is the order in the file. A failed write is
 * remembered by the writer and keeps the file from being committed.
 */
#include "synthetic_logs.h"

#include "stdlogentry.h"
#include "terminalstruct.h"

#include <QDir>
#include <QSaveFile>

#include <initializer_list>
#include <utility>

namespace {

constexpr uint8_t kTypeCpuTimestamp = 11;
constexpr uint32_t kIdentifier = 0x123;

void putLe(QByteArray& out, uint64_t value, int bytes)
{
    // The cast to char keeps the low 8 bits of each shift, so 0x123 in 4 bytes becomes 23 01 00
    // 00.
    for (int i = 0; i < bytes; ++i)
        out.append(char(value >> (8 * i)));
}

// Writes the CAN frames of a scenario, data byte 0 rising by 10 from 10, with the cyclic CPU timestamps given
// before the frame of their index.
class ScenarioWriter {
public:
    explicit ScenarioWriter(QIODevice& out) : m_out(out) {}

    void can(uint32_t t, uint8_t channel)
    {
        // Raised before use, so the first frame carries 10 and the seventh 70.
        m_counter = uint8_t(m_counter + 10);
        QByteArray data(8, '\0');
        data[0] = char(m_counter);
        write(buildCanLogEntry(t, channel, kIdentifier, data));
    }
    void cpu(uint32_t t)
    {
        // One entry each for interface index 0 and 1, both with the same time and no payload.
        write(buildLogEntry(t, kTypeCpuTimestamp, 0, 0, 0, QByteArray()));
        write(buildLogEntry(t, kTypeCpuTimestamp, 1, 0, 0, QByteArray()));
    }
    void frames(std::initializer_list<std::pair<uint32_t, uint8_t>> list)
    {
        for (const auto& f : list)
            can(f.first, f.second);
    }
    bool ok() const { return m_ok; }

private:
    // After the first failed or short write m_ok stays false and nothing more is written.
    void write(const QByteArray& bytes) { m_ok = m_ok && m_out.write(bytes) == bytes.size(); }

    QIODevice& m_out;
    uint8_t m_counter = 0;
    bool m_ok = true;
};

// The six frames after the first one, in scenarios 2 and 3.
void laterFrames(ScenarioWriter& w)
{
    // Times jump back in file order but never within a channel: channel 0 has 0x2000, 0x30E00,
    // 0x31000 and channel 3 has 0x100, 0xE00, 0x31000. The last two frames share one timestamp.
    w.frames({{0x2000, 0}, {0x100, 3}, {0x30E00, 0}, {0xE00, 3}, {0x31000, 0}, {0x31000, 3}});
}

QByteArray configurationFile()
{
    TerminalStruct cfg(QStringLiteral("Synthetic"));
    for (const int c : {0, 3}) {
        StreamingClass_Cfg_CAN& can = cfg.cfg_can[size_t(c)];
        can.can_enabled = 1;
        auto* s = new StreamingClass_DBC_Signal;
        s->name = QStringLiteral("Test-Signal");
        s->unit = QStringLiteral("unit");
        s->description = QString();
        s->muxType = DBC_MUX_NONE;
        s->muxValue = 0;
        // Start bit 0 and length 8 select data byte 0, so the first frame reads 10 * 2.0 = 20.
        s->startBit = 0;
        s->bitLength = 8;
        s->byteOrder = 1;
        s->valueType = 0;
        s->factor = 2.0;
        s->offset = 0.0;
        s->minimum = 0.0;
        s->maximum = 0.0;
        s->flags = StreamingClass_DBC_Signal::kFlagRecord;
        s->dlc = 8;
        s->msgId = kIdentifier;
        s->isExtended = 0;
        can.dbc_signals << s;
    }
    return TerminalStruct::file_bytes(cfg);
}

} // namespace

QByteArray buildLogEntry(uint32_t timestamp, uint8_t type, uint8_t interfaceIndex, uint8_t headerByte1,
                         uint8_t headerByte2, const QByteArray& payload)
{
    // Rounds up to a multiple of 4: 5 bytes become 8, 12 stay 12.
    const int padded = (payload.size() + 3) / 4 * 4;
    QByteArray e;
    e.reserve(12 + padded);
    e.append(char(0xAA)).append(char(0x55));
    // The length counts everything after itself: 4 header bytes, 4 timestamp bytes and the padded
    // payload. A CAN entry with a 12-byte payload has length 20 and takes 24 bytes in all.
    putLe(e, uint64_t(8 + padded), 2);
    e.append(char(type)).append(char(interfaceIndex)).append(char(headerByte1)).append(char(headerByte2));
    putLe(e, timestamp, 4);
    e.append(payload);
    e.append(QByteArray(padded - payload.size(), '\0'));
    return e;
}

QByteArray buildCanLogEntry(uint32_t timestamp, uint8_t canChannel, uint32_t identifier, const QByteArray& data)
{
    QByteArray payload;
    putLe(payload, identifier, 4);
    payload.append(data);
    // The second header byte is fixed at 8, so data has to be 8 bytes long.
    return buildLogEntry(timestamp, StdLogEntry::kTypeCan, canChannel, 0, 8, payload);
}

QByteArray writeLogConfigHeader(const QByteArray& configurationFile)
{
    QByteArray head;
    putLe(head, uint32_t(configurationFile.size()), 4);
    return head + configurationFile;
}

bool writeSyntheticScenario1(QIODevice& out)
{
    ScenarioWriter w(out);
    // Channel 0 falls from 0xE0000123 to 0x2000 with no CPU timestamp in between to show the wrap.
    w.frames({{0xE0000123, 0}, {0x2000, 0}, {0x100, 3}, {0x30E00, 0}, {0xE00, 3}, {0x31000, 0}, {0x31000, 3}});
    return w.ok();
}

bool writeSyntheticScenario2(QIODevice& out)
{
    ScenarioWriter w(out);
    w.can(0xE0000123, 0);
    w.cpu(0xE0000000);
    w.cpu(0);
    laterFrames(w);
    return w.ok();
}

bool writeSyntheticScenario3(QIODevice& out)
{
    ScenarioWriter w(out);
    w.can(0xE0000123, 0);
    // The CPU timestamps pass zero twice, so the later frames lie one full 32-bit range further on
    // than in scenario 2, although their own timestamps are the same.
    for (const uint32_t t : {0xE0000000u, 0u, 0x20000000u, 0x40000000u, 0x60000000u, 0x80000000u, 0xA0000000u,
                             0xB0000000u, 0xC0000000u, 0xE0000000u, 0u})
        w.cpu(t);
    laterFrames(w);
    return w.ok();
}

bool writeSyntheticScenario4(QIODevice& out)
{
    ScenarioWriter w(out);
    // Here both channels fall back to 0x31000 from values far below the top of the 32-bit range,
    // channel 0 from 0x10030E00 and channel 3 from 0x20000E00.
    w.frames({{0x123, 0}, {0x2000, 0}, {0x10000100, 3}, {0x10030E00, 0}, {0x20000E00, 3}, {0x31000, 0}, {0x31000, 3}});
    return w.ok();
}

int generateSyntheticLogs(const QString& folder)
{
    const QByteArray head = writeLogConfigHeader(configurationFile());
    bool (*const scenarios[4])(QIODevice&) = {writeSyntheticScenario1, writeSyntheticScenario2, writeSyntheticScenario3,
                                              writeSyntheticScenario4};
    int written = 0;
    for (int n = 1; n <= 4; ++n) {
        QSaveFile f(QDir(folder).filePath(QStringLiteral("SyntheticLog_Simulation_%1.rld").arg(n)));
        // The commit runs only if head and entries were written in full; otherwise QSaveFile
        // discards its temporary file and leaves an existing file of that name as it was.
        if (f.open(QIODevice::WriteOnly) && f.write(head) == head.size() && scenarios[n - 1](f) && f.commit())
            ++written;
    }
    return written;
}

// A whole conversion of a raw log, head included, into an MDF4 file in a scratch folder, as the converter window
// runs it: whatever the head asks for (group counts, channel counts, layouts) and whatever the entries hold, the
// conversion ends in bounded time and memory, and leaves a file only when it says it completed; the temporary
// folder is empty afterwards, spill file of the block store included.
#include "fuzz_target.h"
#include "mdf4_blockstore.h"
#include "terminalstruct.h"
#include "workerconvertmdf4.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

namespace {

QByteArray conversionLog(const TerminalStruct& cfg, const QByteArray& entries)
{
    return TerminalStruct::raw_log_head(cfg) + entries;
}

StreamingClass_DBC_Signal* conversionSeedSignal(const char* name, int16_t start, int16_t length, uint8_t valueType)
{
    auto* s = new StreamingClass_DBC_Signal;
    s->name = QString::fromLatin1(name);
    s->msgId = 0x123;
    s->startBit = start;
    s->bitLength = length;
    s->byteOrder = 1;
    s->valueType = valueType;
    s->dlc = 8;
    s->factor = 0.5;
    s->flags = StreamingClass_DBC_Signal::kFlagRecord;
    return s;
}

// A CAN frame entry: marker, length, type 1, interface, header bytes, timestamp, identifier, data.
QByteArray conversionSeedFrame(uint8_t channel, uint32_t timestamp, uint32_t identifier, const QByteArray& data)
{
    QByteArray body(12, '\0');
    body[0] = 1;
    body[1] = char(channel);
    body[2] = 0;
    body[3] = char(data.size());
    qToLittleEndian<quint32>(timestamp, body.data() + 4);
    qToLittleEndian<quint32>(identifier, body.data() + 8);
    body += data;
    QByteArray entry("\xAA\x55", 2);
    entry += char(body.size() & 0xFF);
    entry += char(body.size() >> 8);
    return entry + body;
}

} // namespace

VKD_FUZZ_SEEDS(rld_conversion)
{
    TerminalStruct dbc(QStringLiteral("seed"));
    dbc.cfg_can[0].dbc_signals << conversionSeedSignal("A", 0, 16, 0) << conversionSeedSignal("B", 16, 32, 2);
    QByteArray frames;
    for (uint32_t i = 0; i < 8; ++i)
        frames += conversionSeedFrame(0, 1000 + 100 * i, 0x123, QByteArray(8, char(i)));
    frames += QByteArray::fromHex("aa5508000b000000e8030000"); // a cyclic CPU timestamp
    frames += QByteArray::fromHex("aa551000"); // an entry cut short by the end of the file

    // An AIM row whose channels hold no bytes at all, and as many of them as a row can ask for.
    TerminalStruct aim(QStringLiteral("seed"));
    AimMsgMeta row;
    row.MsgId = 0x300;
    row.msgLength = 8;
    row.channelsInMsg = 0x7FFFFFFF;
    row.samplesInMsg = 0;
    row.sampleSizeInBytes = 0;
    aim.cfg_can[1].set_aim_modules({row});
    return {{QStringLiteral("dbc.rld"), conversionLog(dbc, frames)},
            {QStringLiteral("aim_without_samples.rld"),
             conversionLog(aim, conversionSeedFrame(1, 10, 0x300, QByteArray(8, '\1')))}};
}

VKD_FUZZ_TARGET(rld_conversion)
{
    vkdfuzz::quietMessages();
    static QTemporaryDir folder;
    const QString input = vkdfuzz::scratchFile(data, size);
    const QString output = folder.filePath(QStringLiteral("out.mf4"));
    const QString tmp = folder.filePath(QStringLiteral("tmp_1"));
    QDir().mkpath(tmp);
    QFile::remove(output);
    bool completed = false;
    // Every other input is converted with its groups staged from their first entries on and two threads, so
    // that the block store meets the same inputs as the temporary files.
    const bool staged = size % 2 == 1;
    if (staged)
        MDF4_BlockStore::setStagingThresholds(0, 1, 1);
    {
        WorkerConvertMDF4 worker(nullptr, input, output, tmp);
        worker.setCompressionThreads(staged ? 2 : 1);
        QObject::connect(&worker, &WorkerConvertMDF4::sig_status, [&completed](const QString& line) {
            if (line == QLatin1String("Logfile-conversion completed."))
                completed = true;
        });
        worker.process();
    }
    MDF4_BlockStore::resetStagingThresholds();
    if (completed != QFile::exists(output))
        __builtin_trap();
    if (!QDir(tmp).entryList(QDir::Files | QDir::Hidden | QDir::System).isEmpty())
        __builtin_trap();
    QFile::remove(output);
    return 0;
}

#include "workerconvertmdf4.h"

#include "interface_metadata_debuginfos.h"
#include "logfileprocessing.h"
#include "mdf4_channelgroup.h"
#include "mdf4_channelgroup_list.h"
#include "mdf4_cpu_timestamps.h"
#include "mdf4_filewriter.h"
#include "mdf4_stream.h"
#include "mdf4_tmpfile.h"
#include "terminalstruct.h"

#include <QDebug>
#include <QDir>
#include <QScopeGuard>
#include <QSysInfo>
#include <QThread>

#include <algorithm>

WorkerConvertMDF4::WorkerConvertMDF4(QObject* parent, const QString& inputFile, const QString& outputFile,
                                     const QString& tmpDir)
    : QObject(parent), abortFlag(std::make_shared<std::atomic<bool>>(false)), inputFile(inputFile),
      outputFile(outputFile), tmpDir(tmpDir), compressionThreads(std::min(4, std::max(1, QThread::idealThreadCount())))
{
}

WorkerConvertMDF4::~WorkerConvertMDF4()
{
    qDebug() << "destroying... ~WorkerConvertMDF4()";
}

void WorkerConvertMDF4::reportStatus(const std::string& text)
{
    if (passes(MDF4_RepeatedLines::Level::Status, text))
        emit sig_status(QString::fromStdString(text));
}

void WorkerConvertMDF4::reportWarning(const std::string& text)
{
    if (passes(MDF4_RepeatedLines::Level::Warning, text))
        emit sig_warning(QString::fromStdString(text));
}

void WorkerConvertMDF4::reportError(const std::string& text)
{
    if (passes(MDF4_RepeatedLines::Level::Error, text))
        emit sig_error(QString::fromStdString(text));
}

void WorkerConvertMDF4::reportHeldBackLines()
{
    if (!capRepeatedLines)
        return;
    capRepeatedLines = false;
    for (const MDF4_RepeatedLines::Held& held : repeatedLines.summary()) {
        switch (held.level) {
        case MDF4_RepeatedLines::Level::Status:
            reportStatus(held.text);
            break;
        case MDF4_RepeatedLines::Level::Warning:
            reportWarning(held.text);
            break;
        case MDF4_RepeatedLines::Level::Error:
            reportError(held.text);
            break;
        }
    }
}

void WorkerConvertMDF4::reportProgress(int parsePercentage, int writePercentage)
{
    emit sig_progress((parsePercentage + writePercentage) / 2);
}

void WorkerConvertMDF4::requestCancelProcess()
{
    *abortFlag = true;
}

QString WorkerConvertMDF4::a2lFileList(const TerminalStruct& configuration)
{
    QString list;
    for (size_t i = 0; i < configuration.cfg_can.size(); ++i) {
        const QString& file = configuration.cfg_can[i].a2l_module.a2l_file_name;
        if (file.size() > 3)
            list += QStringLiteral("[CAN%1 | ").arg(i) + file + QStringLiteral("] ");
    }
    const QString& eth = configuration.cfg_ethernet.get_a2l_module().a2l_file_name;
    if (eth.size() > 3)
        list += QStringLiteral("[ETH%1 | ").arg(0) + eth + QStringLiteral("] ");
    return list;
}

namespace {

// An environment variable as UTF-8 text up to its first zero byte; empty when unset.
QString environmentText(const char* name)
{
    const QByteArray value = qgetenv(name);
    return QString::fromUtf8(value.constData());
}

} // namespace

bool WorkerConvertMDF4::writeMDF4File(MDF4_Conversion_Context* context, const QString& projectName,
                                      const std::vector<std::unique_ptr<MDF4_ChannelGroup>>& groups,
                                      const Interface_MetaDataAndDebugInfos& metadata, const std::atomic<bool>& abort,
                                      const TerminalStruct& configuration)
{
    MDF4_FileWriter writer(context);
    writer.file = std::make_unique<MDF4File>();
    writer.file->getStreamWorkspace().setThreads(compressionThreads);
    const QString a2lList = a2lFileList(configuration);

    writer.author = environmentText("USER");
    if (writer.author.isEmpty())
        writer.author = environmentText("USERNAME");
    writer.department = QSysInfo::machineHostName();
    writer.project = projectName;
    writer.subject = QStringLiteral("---");
    writer.hdText = a2lList.size() > 1 ? a2lList : QStringLiteral("no loaded a2l files");
    writer.toolId = QStringLiteral("Talvo-VKD");
    writer.toolVendor = QStringLiteral("Talvomatik");
    writer.toolVersion = QStringLiteral("%1.%2").arg(kVersionMajor).arg(kVersionMinor);
    if (metadata.hasStartTime())
        writer.startTimeUs = metadata.startTimeUs();

    if (!writer.writeChannelGroupsToMDF4(outputFile, groups, abort))
        return false;
    emit sig_outputFile(writer.writtenPath);
    return true;
}

namespace {

// Whether an entry is of the channel (or port, or master) the record configures.
bool entryOf(const TerminalStruct::RecordId& id, const StdLogEntry& entry)
{
    using Id = TerminalStruct::RecordId;
    switch (id.kind) {
    case Id::Can:
        return entry.type == StdLogEntry::kTypeCan && entry.interfaceIndex == id.index;
    case Id::Agm:
        return entry.type == StdLogEntry::kTypeAgm;
    case Id::Gps:
        return entry.type == 9;
    case Id::Rs485:
        return (entry.type == 5 || entry.type == 251) && entry.interfaceIndex == id.index;
    case Id::EtherCat:
        return entry.type == 10 && entry.interfaceIndex == id.index;
    case Id::Ethernet:
        return entry.type == 12;
    default:
        return false; // the records that configure no entries of their own
    }
}

} // namespace

void WorkerConvertMDF4::countDamaged(std::vector<HeadDamageCount>& damaged, const StdLogEntry& entry, bool routed)
{
    for (HeadDamageCount& d : damaged) {
        if (entryOf(d.id, entry)) {
            ++(routed ? d.taken : d.passed);
            for (HeadDamageCount::LeftOut& left : d.leftOut) {
                if (left.group.isFrameOf(uint8_t(d.id.index), entry))
                    ++left.entries;
            }
            return;
        }
    }
}

void WorkerConvertMDF4::reportHeadDamage(const std::vector<HeadDamageCount>& damaged)
{
    for (const HeadDamageCount& d : damaged) {
        const QString name = d.id.name();
        QStringList said;
        if (d.passed > 0 && d.taken == 0)
            said << QStringLiteral("%1 could not be converted, %2 entries of the log were passed over")
                        .arg(name)
                        .arg(d.passed);
        else if (d.passed > 0)
            said << QStringLiteral("%1 entries of %2 were passed over").arg(d.passed).arg(name);
        // A group whose message left no entry in the log lost nothing.
        for (const HeadDamageCount::LeftOut& left : d.leftOut) {
            if (left.entries > 0)
                said << QStringLiteral("the group %1 of %2 is left out, %3 entries of its message were not converted "
                                       "into it")
                            .arg(left.group.group, left.group.message)
                            .arg(left.entries);
        }
        QString line = QStringLiteral("The configuration of %1 at the head of the log is damaged").arg(name);
        line += said.isEmpty() ? QStringLiteral(".")
                               : QStringLiteral(": ") + said.join(QStringLiteral("; ")) + QLatin1Char('.');
        reportWarning(toUtf8(line));
    }
}

void WorkerConvertMDF4::updateSignalList(const std::vector<std::unique_ptr<MDF4_ChannelGroup>>& groups,
                                         MDF4SignalList& list, bool onlyWritten)
{
    list.clear();
    for (const auto& group : groups) {
        group->syncChannels();
        if (onlyWritten && !MDF4_FileWriter::isWritten(*group))
            continue;
        auto& channels = list[group->name];
        for (const auto& channel : group->dataChannels)
            channels.emplace(channel->name, QString::number(channel->sampleCount));
    }
}

void WorkerConvertMDF4::process()
{
    qDebug() << "MDF4 conversion starts..";
    emit sig_status(QStringLiteral("logfile-conversion started..."));

    auto cpuTimestamps = std::make_unique<Interface_MDF4_CPU_Timestamps>();
    auto context = std::make_unique<MDF4_Conversion_Context>(inputFile, outputFile, tmpDir, this, cpuTimestamps.get());
    cpuTimestamps->setConversionContext(context.get());
    auto reader = std::make_unique<LogFileProcessing>(inputFile);
    reportProgress(0, 0);

    if (!reader->isValid()) {
        *abortFlag = true;
        reportError("File-error, unable to load log-configuration.");
    } else {
        const TerminalStruct& cfg = *reader->configuration();
        reportStatus(toUtf8(QStringLiteral("Converter Software-Version:%1.%2%3")
                                .arg(kVersionMajor)
                                .arg(kVersionMinor)
                                .arg(QLatin1Char(' '))));
        reportStatus(toUtf8(QStringLiteral("Main-Version of Log-Configuration:%1").arg(cfg.version)));
        if (cfg.version > kMaxLogVersion) {
            *abortFlag = true;
            reportError(toUtf8(QStringLiteral("Incompatible logfile, logfile-Version:%1 converter supporting up to %2.")
                                   .arg(cfg.version)
                                   .arg(kMaxLogVersion)));
        } else {
            if (cfg.version < kMaxLogVersion) {
                reportStatus(toUtf8(QStringLiteral("Logfile, written by software with Log-Cfg.Vers. < %1 using "
                                                   "deprecated timestamp-handling.")
                                        .arg(kMaxLogVersion)));
            }
            if (reader->headChecksumMismatch())
                reportWarning("The configuration at the head of the log is damaged (checksum).");
            for (const TerminalStruct::RecordId& id : reader->headDamage().repaired) {
                reportWarning(toUtf8(QStringLiteral("The length of the %1 record at the head of the log is damaged: "
                                                    "the record was read up to where the next one starts.")
                                         .arg(id.name())));
            }
            if (reader->headExtraBytes() > 0 && reader->headExtraIsLog()) {
                reportWarning(toUtf8(QStringLiteral("The head of the log is %1 bytes longer than its configuration: "
                                                    "the entries are read from where the configuration ends.")
                                         .arg(reader->headExtraBytes())));
            } else if (reader->headExtraBytes() > 0) {
                reportError(toUtf8(QStringLiteral("%1 bytes after the configuration at the head of the log have not "
                                                  "been read.")
                                       .arg(reader->headExtraBytes())));
            }
            convertEntries(*reader, *context, cfg);
            reportHeldBackLines();
        }
    }

    if (!*abortFlag)
        reportStatus("Logfile-conversion completed.");
    else
        reportError("Logfile-conversion aborted.");
    qDebug() << "MDF4 Converter Deleting LOG..";
    qDebug() << "Destroying LogFileProcessing";
    reader.reset();
    context.reset();
    cpuTimestamps.reset();
    emit finished();
}

void WorkerConvertMDF4::convertEntries(LogFileProcessing& reader, MDF4_Conversion_Context& context,
                                       const TerminalStruct& cfg)
{
    // The converter page makes the folder; without it, the conversion does, and says why when it cannot.
    bool madeTmpDir = false;
    const QString folderError = makeTmpFolder(tmpDir, &madeTmpDir);
    if (!folderError.isEmpty()) {
        *abortFlag = true;
        reportError(toUtf8(folderError));
        return;
    }
    // A folder made here goes again when the conversion leaves it empty (the temporary files go with the list).
    const auto removeMadeFolder = qScopeGuard([&] {
        if (madeTmpDir)
            QDir().rmdir(tmpDir);
    });
    MDF4_ChannelGroupList list(&context);
    list.setCompressionThreads(compressionThreads);
    // With threads beside the worker's, the log's reading does not wait for the copy either.
    if (compressionThreads > 1)
        reader.setReadAhead();
    reportStatus("grouping signal-channels...");
    list.addChannelGroups(cfg);
    MDF4SignalList signalList;
    updateSignalList(list.groups(), signalList, false);
    emit sig_updateSignals(signalList, false);

    // The entries of the channels whose configuration the head could not give whole: how many no group took, and
    // how many were those of a CAN message whose multiplexed group the damage cost.
    std::vector<HeadDamageCount> damaged;
    for (const TerminalStruct::RecordId& id : reader.headDamage().damaged) {
        HeadDamageCount d{id, 0, 0, {}};
        if (id.kind == TerminalStruct::RecordId::Can && id.index >= 0 && size_t(id.index) < cfg.cfg_can.size()) {
            for (const CanDbcGroupLeftOut& group : canDbcGroupsLeftOut(cfg, uint8_t(id.index)))
                d.leftOut.push_back({group});
        }
        damaged.push_back(d);
    }
    uint64_t entriesRead = 0;

    reportStatus("parsing logfile data...");
    capRepeatedLines = true;
    int lastProgress = 0;
    // The percentage is worked out only from a position a little before the next one can begin, not for every
    // entry; the margin keeps the rounding of the division from ever skipping the exact test.
    const double progressFactor = reader.progressFactor();
    const auto nextProgressCheck = [progressFactor](int last) {
        return progressFactor > 0.0 ? int64_t(double(last + 1) / progressFactor) - 64 : INT64_MAX;
    };
    int64_t progressCheckAt = 0;
    StdLogEntry entry;
    // Most entries of a busy log are CAN frames of eight bytes that the group list takes straight from the
    // reader's window (where no head damage asks to count them). The entry object then stays behind: it is
    // rebuilt from the last of them before the next entry that needs it, so that what it keeps from entry to
    // entry (the fields that an entry's type does not carry) is what reading every entry into it leaves.
    // After every entry: a cancel, or a failure of the conversion's files, ends the parse.
    const auto stopsAfterEntry = [&] {
        if (*abortFlag) {
            reportError("cancel conversion requested by user");
            return true;
        }
        if (context.hasFailed()) {
            *abortFlag = true;
            return true;
        }
        return false;
    };
    const bool framesDirect = damaged.empty();
    const uint8_t* lastDirect = nullptr; // in the reader's window, which only the reading of an entry moves

    while (true) {
        if (framesDirect) {
            const uint8_t* raw = reader.nextEntryBytes();
            if (raw && StdLogEntry::startsFrameOf8(raw)
                && reader.filePosition() + int64_t(StdLogEntry::kFrameOf8Size) < progressCheckAt
                && list.takeFrameOf8(raw, entry)) {
                lastDirect = raw;
                reader.passEntry(StdLogEntry::kFrameOf8Size);
                ++entriesRead;
                if (stopsAfterEntry())
                    return;
                continue;
            }
            if (lastDirect) {
                entry.rebuild(lastDirect, StdLogEntry::kFrameOf8Size);
                lastDirect = nullptr;
            }
        }
        bool endOfFile = false;
        reader.readNextLogEntry(entry, endOfFile);
        if (!endOfFile && reader.skippedBytes() > 0) {
            reportError(toUtf8(QStringLiteral("%1 bytes have been skipped between two log entries, starting at "
                                              "fileposition %2.")
                                   .arg(reader.skippedBytes())
                                   .arg(reader.skipStart())));
        }
        if (endOfFile && !*abortFlag)
            break;
        if (!endOfFile) {
            const int64_t position = reader.filePosition();
            if (position >= progressCheckAt) {
                const int progress = int(double(position) * progressFactor);
                if (progress > lastProgress) {
                    lastProgress = progress;
                    reportProgress(progress, 0);
                }
                progressCheckAt = nextProgressCheck(lastProgress);
            }
            if (entry.valid) {
                ++entriesRead;
                if (!damaged.empty())
                    countDamaged(damaged, entry, list.routes(entry));
                list.dispatchLogEntry(entry);
            }
        }
        if (stopsAfterEntry())
            return;
    }
    // The entries still held back at the end of the log reach the groups here: a cancel may come meanwhile.
    list.finishLog();
    if (*abortFlag) {
        reportError("cancel conversion requested by user");
        return;
    }
    reportHeldBackLines();
    reportHeadDamage(damaged);
    Interface_MDF4_CAN_DBC::reportOtherLengths(list.groups(), context);
    if (entriesRead == 0)
        reportWarning("The log holds no entries.");
    if (reader.hasReadError()) {
        // A log read only in part must not give a file that looks complete.
        *abortFlag = true;
        reportError(toUtf8(QStringLiteral("File-error, reading the logfile failed: %1").arg(reader.errorString())));
        return;
    }
    if (reader.trailingBytes() > 0) {
        // What the end of the log lost is said like a damaged stretch in the middle; an entry cut short by the
        // end of the file is what a power loss leaves, and no fault of the conversion.
        const QString lost = QStringLiteral("%1 bytes at the end of the log could not be read.").arg(reader.trailingBytes());
        if (reader.trailingIsCutEntry())
            reportWarning(toUtf8(QStringLiteral("The last log entry is cut off: ") + lost));
        else
            reportError(toUtf8(lost));
    }

    Interface_MDF4_CPU_Timestamps* cpu = context.cpuTimestamps;
    for (const auto& source : cpu->sources) {
        if (source->hasMissingTimestamps()) {
            reportWarning("One or more cyclic sync-timestamps are missing.");
            break;
        }
    }
    for (const auto& info : list.metadata().debugInfos()) {
        const Interface_MetaDataAndDebugInfos::DebugInfo& d = info.second;
        if (d.lowestTemperature && d.highestTemperature) {
            reportStatus(toUtf8(QStringLiteral("Dbg-Infos[%1]: Internal-Temperature min:%2 max:%3 [°C]")
                                    .arg(info.first)
                                    .arg(int(*d.lowestTemperature))
                                    .arg(int(*d.highestTemperature))));
        }
        if (d.restartCounter >= 2) {
            reportWarning(
                toUtf8(QStringLiteral("Dbg-Infos[%1]: Timestamp-Sync-Counter/LogController-Restart-Counter:%2")
                           .arg(info.first)
                           .arg(d.restartCounter)));
        }
        if (d.overflowProtectionCounter != 0) {
            reportError(toUtf8(QStringLiteral("Dbg-Infos[%1]: Ringbuffer overflow protection counter:%2")
                                   .arg(info.first)
                                   .arg(d.overflowProtectionCounter)));
        }
    }

    reportStatus("updating signallist...");
    // What the file will hold: a configured group that got no entry is left out of the file, and of the list.
    updateSignalList(list.groups(), signalList, true);
    emit sig_updateSignals(signalList, true);

    reportStatus("creating/writing MDF4...");
    const bool written = writeMDF4File(&context, cfg.cfg_event_measurement.event_measurement_name, list.groups(),
                                       list.metadata(), *abortFlag, cfg);
    if (!written) {
        if (!*abortFlag)
            reportError("Error writing MDF4");
        *abortFlag = true;
    } else {
        reportStatus("Writing MDF4 done.");
        reportProgress(100, 100);
    }
}

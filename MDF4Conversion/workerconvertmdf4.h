#pragma once
// WorkerConvertMDF4: converts one raw log file into one MDF4 file in a thread of its own, and reports every line,
// the progress and the statistics list through queued signals. It is the conversion's reporting interface: every
// group, channel and the writer reach it through the conversion context, in the worker's thread.
//
// Lifecycle: created without parent by the converter widget, moved to its thread; the widget sets abortFlag
// (directly or through requestCancelProcess) from the GUI thread to cancel. abortFlag is an atomic flag that the
// widget may hold a share of, so a cancel that comes after the worker was released sets only the widget's share.
#include "interface_mdf4_factory.h"
#include "mdf4_conversion_context.h"
#include "mdf4_repeated_lines.h"
#include "stdlogentry.h"
#include "terminalstruct.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <map>
#include <memory>
#include <vector>

class Interface_MetaDataAndDebugInfos;
class LogFileProcessing;
class MDF4_ChannelGroup;
class TerminalStruct;

// Group name → channel name → sample count (decimal text), both sorted.
using MDF4SignalList = std::map<QString, std::map<QString, QString>>;
Q_DECLARE_METATYPE(MDF4SignalList)

class WorkerConvertMDF4 : public QObject, public MDF4_Conversion_Msg_Interface {
    Q_OBJECT

public:
    static constexpr int kVersionMajor = 2;
    static constexpr int kVersionMinor = 19;

    WorkerConvertMDF4(QObject* parent, const QString& inputFile, const QString& outputFile, const QString& tmpDir);
    ~WorkerConvertMDF4() override;

    void reportStatus(const std::string& text) override;
    void reportWarning(const std::string& text) override;
    void reportError(const std::string& text) override;
    void reportProgress(int parsePercentage, int writePercentage) override;

    // Writes outputFile from the groups: the header comments name the tool, the user, the PC, the project and
    // the A2L files the configuration had loaded; the start time is the log's UTC start when it has one. The
    // file takes its name once complete (see MDF4_FileWriter); sig_outputFile tells which.
    bool writeMDF4File(MDF4_Conversion_Context* context, const QString& projectName,
                       const std::vector<std::unique_ptr<MDF4_ChannelGroup>>& groups,
                       const Interface_MetaDataAndDebugInfos& metadata, const std::atomic<bool>& abortFlag,
                       const TerminalStruct& configuration);

    // Threads that writing the file keeps busy: the worker's own and threads - 1 compressing DZ blocks beside it
    // (the file is the same whatever the number). Default: 4, or fewer on a machine with fewer cores.
    void setCompressionThreads(int threads) { compressionThreads = threads; }

    // The A2L files of the CAN channels and the Ethernet port, as the header comment lists them.
    static QString a2lFileList(const TerminalStruct& configuration);

    // Group name -> channel name -> sample count of the groups; a second group of one name adds its channels,
    // a second channel of one name keeps the first one's count. `onlyWritten`: only the groups the file gets.
    static void updateSignalList(const std::vector<std::unique_ptr<MDF4_ChannelGroup>>& groups, MDF4SignalList& list,
                                 bool onlyWritten);

    // The highest configuration version this converter reads.
    static constexpr quint32 kMaxLogVersion = 6;

    const std::shared_ptr<std::atomic<bool>> abortFlag; // false until a cancel or a fatal error
    const QString inputFile;
    const QString outputFile;
    const QString tmpDir;

private:
    int compressionThreads;
    // While entries are parsed, lines of one kind pass only their first few times (see MDF4_RepeatedLines).
    MDF4_RepeatedLines repeatedLines;
    bool capRepeatedLines = false;

    bool passes(MDF4_RepeatedLines::Level level, const std::string& text)
    {
        return !capRepeatedLines || repeatedLines.pass(level, text);
    }
    // Ends the cap: a line per kind that was held back, with its count.
    void reportHeldBackLines();

    // Steps from the grouping to the written file; sets abortFlag when the conversion does not complete.
    void convertEntries(LogFileProcessing& reader, MDF4_Conversion_Context& context, const TerminalStruct& cfg);
    // A record the head could not give whole, and what became of the entries of its channel.
    struct HeadDamageCount {
        TerminalStruct::RecordId id;
        uint64_t passed = 0; // no group took them
        uint64_t taken = 0;
        // The groups of the channel that its configuration asks for but cannot have, each with the entries of
        // its message.
        struct LeftOut {
            CanDbcGroupLeftOut group;
            uint64_t entries = 0;
        };
        std::vector<LeftOut> leftOut;
    };
    static void countDamaged(std::vector<HeadDamageCount>& damaged, const StdLogEntry& entry, bool routed);
    void reportHeadDamage(const std::vector<HeadDamageCount>& damaged);

signals:
    void finished();
    void sig_error(QString err);
    void sig_warning(QString warning);
    void sig_status(QString stat);
    void sig_updateSignals(MDF4SignalList sigList, bool expandAll);
    void sig_progress(int percentage);
    // The name the written file took: outputFile, or a numbered one when that was taken meanwhile.
    void sig_outputFile(QString path);

public slots:
    void requestCancelProcess();
    // The whole conversion, once, in the worker's thread; ends with finished(). The output file exists
    // afterwards only when the conversion completed; temporary record files never remain.
    void process();
};

#pragma once
// WidgetConverterRld2XXX: converts one raw log file into a BLF, ASC or zipped ASC file by running the external
// converter program, and follows it through the 67-byte ConverterStatusBlock in shared memory: its version,
// counters, end and result. Its standard output and standard error lines go into the status log.
//
// The program is started by absolute path from this program's own folder, and only when that is a regular
// executable file: a converter is never looked up in the working directory or the search path.
// Everything runs on the GUI thread; nothing here waits for the converter.
#include "widgetconverterbase.h"

#include <QProcess>
#include <QSharedMemory>

class WidgetConverterRld2XXX : public WidgetConverterBase {
    Q_OBJECT
public:
    static constexpr const char* kProgramName = "rld2xxx.exe";
    // Polls that find the process gone and the block not finished before the conversion counts as dead.
    static constexpr quint64 kPollsWithoutProcess = 16;

    WidgetConverterRld2XXX(QWidget* parent, const QString& inputFile, const QString& outputFile,
                           const QString& workFolder, ConversionGlobal::OutputFormat outputFormat);
    ~WidgetConverterRld2XXX() override;

    void start() override;
    void abort() override;
    bool isFinished() override;
    void poll() override;
    quint8 result() override;
    // Ends the conversion at once: the process is killed, the block marked finished with `code`.
    void kill(quint8 code);

    QString getSharedMemoryKey() const { return sharedMemoryKey; }
    QProcess* process() const { return converterProcess; }

    // The folder the converter program is taken from: this program's own unless a test sets another
    // (an empty text restores it).
    static void setConverterFolder(const QString& folder);
    static QString converterPath();

private:
    void writeEnd(quint8 code);

    QString sharedMemoryKey;
    QProcess* converterProcess;
    QSharedMemory* statusBlock;
    quint64 pollsWithoutProcess = 0;
    quint8 versionCheck = 0;  // 0 not seen, 1 accepted, 2 rejected
    bool blockLocked = false; // poll holds the block's lock
};

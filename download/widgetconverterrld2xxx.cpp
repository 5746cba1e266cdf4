/*
 * Starts the external converter and follows it by polling. start creates and clears the shared
 * block, then launches the process with the block's key. Each poll copies the block under its
 * lock, checks the version, refreshes progress and tree, moves the process output into the log and
 * looks for a process that went away without marking an end. The end and the result live in the
 * block, where the converter or kill puts them, so isFinished and result read them from there.
 */
#include "widgetconverterrld2xxx.h"

#include "converter_status_block.h"
#include "ui_widgetconverter.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QMetaEnum>
#include <QUuid>

namespace {
QString& converterFolderOverride()
{
    static QString folder;
    return folder;
}

// The enumerator's own name is also the first argument of the converter program, so renaming one
// changes the command line. A value without an enumerator gives an empty text.
QString formatName(ConversionGlobal::OutputFormat format)
{
    return QString::fromLatin1(QMetaEnum::fromType<ConversionGlobal::OutputFormat>().valueToKey(format));
}

// Holds the block's cross-process lock for one scope.
class BlockLock {
public:
    explicit BlockLock(QSharedMemory* block) : block(block), held(block->lock()) {}
    // Unlocks only what it locked: after a failed lock the scope runs on without it.
    ~BlockLock()
    {
        if (held)
            block->unlock();
    }
    BlockLock(const BlockLock&) = delete;
    BlockLock& operator=(const BlockLock&) = delete;

private:
    QSharedMemory* block;
    bool held;
};
} // namespace

void WidgetConverterRld2XXX::setConverterFolder(const QString& folder)
{
    converterFolderOverride() = folder;
}

QString WidgetConverterRld2XXX::converterPath()
{
    const QString folder =
        converterFolderOverride().isEmpty() ? QCoreApplication::applicationDirPath() : converterFolderOverride();
    return QFileInfo(folder + QLatin1Char('/') + QLatin1String(kProgramName)).absoluteFilePath();
}

// The key is unique to each widget: the output file name up to its first dot, a dash and a UUID,
// so "trip.01.blf" gives "trip-" followed by the UUID in braces.
WidgetConverterRld2XXX::WidgetConverterRld2XXX(QWidget* parent, const QString& inputFile, const QString& outputFile,
                                               const QString& workFolder, ConversionGlobal::OutputFormat outputFormat)
    : WidgetConverterBase(parent, outputFormat, inputFile, outputFile, workFolder, true,
                          QStringLiteral("File Statistics"), QStringLiteral("Status"), QStringLiteral("Field"),
                          QStringLiteral("Count")),
      sharedMemoryKey(QFileInfo(outputFile).fileName().section(QLatin1Char('.'), 0, 0) + QLatin1Char('-')
                      + QUuid::createUuid().toString(QUuid::WithBraces)),
      converterProcess(new QProcess(this)), statusBlock(new QSharedMemory(this))
{
    statusBlock->setKey(sharedMemoryKey);
    qDebug() << "Format String:" << formatName(outputFormat);
    appendColoredLine(QStringLiteral("Selected Format: ") + formatName(outputFormat), QStringLiteral("black"));
}

WidgetConverterRld2XXX::~WidgetConverterRld2XXX()
{
    delete statusBlock;
    statusBlock = nullptr;
    // Done here and not left to the parent: Qt would delete the process object only after the base
    // destructor has tried to remove the work folder, with the converter possibly still running.
    if (converterProcess->state() != QProcess::NotRunning) {
        converterProcess->kill();
        converterProcess->waitForFinished(1000);
    }
    delete converterProcess;
    converterProcess = nullptr;
}

void WidgetConverterRld2XXX::start()
{
    pollsWithoutProcess = 0;
    const QString program = converterPath();
    const QFileInfo info(program);
    // On a first start, each early return leaves the block unattached, which isFinished reports as
    // true and result as DoneWithErrors.
    if (!info.isFile() || !info.isExecutable()) {
        appendColoredLine(QStringLiteral("rld2xxx::Error - The converter module is missing, can't start a conversion!"),
                          QStringLiteral("red"));
        return;
    }
    const QString empty = emptyInputText();
    if (!empty.isEmpty()) {
        appendColoredLine(QStringLiteral("rld2xxx::Error - ") + empty, QStringLiteral("red"));
        return;
    }
    // create also attaches. It comes before the process start, so the block exists when the
    // converter receives its key; a block still attached from an earlier start is used again.
    if (!statusBlock->isAttached() && !statusBlock->create(ConverterStatusBlock::kSize, QSharedMemory::ReadWrite)) {
        qDebug() << "shared memory:" << statusBlock->errorString();
        appendColoredLine(QStringLiteral("rld2xxx::Error - Shared Memory allocation failed, can't start a conversion!"),
                          QStringLiteral("red"));
        return;
    }
    {
        BlockLock lock(statusBlock);
        ConverterStatusBlock::clear(statusBlock->data());
    }
    converterProcess->setProgram(program);
    converterProcess->setArguments({formatName(getOutputFormat()), getInputFile().trimmed(), getOutputFile().trimmed(),
                                    QStringLiteral("ABS"), sharedMemoryKey});
    converterProcess->setProcessChannelMode(QProcess::SeparateChannels);
    converterProcess->start(QIODevice::ReadWrite);
}

void WidgetConverterRld2XXX::abort()
{
    kill(Aborted);
}

bool WidgetConverterRld2XXX::isFinished()
{
    if (!statusBlock->isAttached())
        return true;
    // Takes the lock itself, so it must not be called while poll holds it.
    BlockLock lock(statusBlock);
    return ConverterStatusBlock::read(statusBlock->constData()).finished != 0;
}

quint8 WidgetConverterRld2XXX::result()
{
    if (!statusBlock->isAttached())
        return DoneWithErrors;
    BlockLock lock(statusBlock);
    return ConverterStatusBlock::read(statusBlock->constData()).resultCode;
}

void WidgetConverterRld2XXX::writeEnd(quint8 code)
{
    if (!statusBlock->isAttached())
        return;
    ConverterStatusBlock::writeU8(statusBlock->data(), ConverterStatusBlock::FinishedAt, 1);
    ConverterStatusBlock::writeU8(statusBlock->data(), ConverterStatusBlock::ResultCodeAt, code);
}

void WidgetConverterRld2XXX::kill(quint8 code)
{
    if (converterProcess->state() != QProcess::NotRunning)
        converterProcess->kill();
    // poll calls this with the lock already taken: a second BlockLock would release it at its own
    // end, while poll still relies on it.
    if (blockLocked) {
        writeEnd(code);
        return;
    }
    BlockLock lock(statusBlock);
    writeEnd(code);
}

void WidgetConverterRld2XXX::poll()
{
    if (statusBlock->isAttached()) {
        BlockLock lock(statusBlock);
        blockLocked = true;
        // This is a copy: what kill writes below does not change b, and the isFinished call
        // further down reads the block afresh.
        const ConverterStatusBlock b = ConverterStatusBlock::read(statusBlock->constData());
        // Version 0 means that none has been written yet, so the check waits for one and then runs
        // once.
        if (versionCheck == 0 && b.version != 0) {
            if (b.version == ConverterStatusBlock::kCompatibleVersion) {
                versionCheck = 1;
            } else {
                versionCheck = 2;
                kill(DoneWithErrors);
                appendColoredLine(QStringLiteral("Wrong converter version included. ")
                                      + QStringLiteral("%Compatible: %1.0 Found: %2.0 ")
                                            .arg(ConverterStatusBlock::kCompatibleVersion)
                                            .arg(b.version),
                                  QStringLiteral("red"));
            }
        }
        // A size of 0 would divide by zero. With 512 of 2048 bytes read, 51200 / 2048 gives 25;
        // more bytes than the size gives 101, which leaves the bar where it is.
        if (b.fileSize != 0) {
            // 64-bit product: a counter near its top would overflow; the bar ignores values above 100 anyway.
            const quint64 percent = b.bytesRead > b.fileSize ? 101 : b.bytesRead * 100 / b.fileSize;
            updateProgress(unsigned(qMin<quint64>(percent, 101)));
        }
        const auto n = [](quint64 v) { return QString::number(v); };
        ConverterTreeData tree;
        tree[QStringLiteral("Process")] = {{QStringLiteral("File Size"), n(b.fileSize)},
                                           {QStringLiteral("Bytes Read"), n(b.bytesRead)},
                                           {QStringLiteral("Converted Elements"), n(b.convertedElements)},
                                           {QStringLiteral("Filtered RLD Chunks"), n(b.filteredRldChunks)}};
        tree[QStringLiteral("Pipeline")] = {
            {QStringLiteral("RLD in pipeline"), n(b.rldInPipeline)},
            {QStringLiteral("Output Elements in pipeline"), n(b.outputElementsInPipeline)},
            {QStringLiteral("Written Elements"), n(b.writtenElements)}};
        updateTree(tree, true);
        blockLocked = false;
    }

    const auto readLines = [this](QProcess::ProcessChannel channel, const QString& color) {
        converterProcess->setReadChannel(channel);
        // Only whole lines are taken; a partial one stays buffered until a later poll finds its
        // line end.
        while (converterProcess->canReadLine()) {
            QByteArray line = converterProcess->readLine();
            const int nul = line.indexOf('\0');
            if (nul >= 0)
                line.truncate(nul);
            appendColoredLine(QString::fromLocal8Bit(line), color);
        }
    };
    // Read before the end is tested, so the last lines of a process that has ended still reach the
    // log.
    readLines(QProcess::StandardOutput, QStringLiteral("black"));
    readLines(QProcess::StandardError, QStringLiteral("red"));

    // A process still coming up is not yet gone: on a loaded machine that may take longer than the 16 polls.
    if (converterProcess->state() != QProcess::NotRunning)
        return;
    if (isFinished())
        return;
    // Fifteen such polls return here and the sixteenth goes on. Only start resets the count, and
    // the kill below marks the block finished, so later polls leave at the check above and the
    // message is not repeated.
    if (++pollsWithoutProcess < kPollsWithoutProcess)
        return;
    appendColoredLine(QStringLiteral("The conversion process did not respond! Conversion was interrupted."),
                      QStringLiteral("red"));
    kill(DoneWithErrors);
}

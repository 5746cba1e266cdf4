/*
 * Runs one conversion on a worker thread and keeps the page informed through queued signals. The
 * constructor locks the temporary folder; start builds and connects thread and worker. The
 * worker's finished signal ends the thread from the worker's side and also reaches the page
 * through onWorkerFinished. The destructor waits a limited time for the thread, then cleans up, or
 * leaves a thread that is still running to be deleted once it ends.
 */
#include "widgetconvertermdf4.h"

#include "conversion_tmp_folders.h"
#include "prompter.h"
#include "workerconvertmdf4.h"

#include <QDir>
#include <QThread>

WidgetConverterMdf4::WidgetConverterMdf4(QWidget* parent, const QString& inputFile, const QString& outputFile,
                                         const QString& tmpDir, ConversionGlobal::OutputFormat outputFormat)
    : WidgetConverterBase(parent, outputFormat, inputFile, outputFile, tmpDir, true, QStringLiteral("Signals"),
                          QStringLiteral("Status"), QStringLiteral("Signal"), QStringLiteral("Count"))
{
    // The folder is this conversion's from now on: a lock says so until the conversion has cleaned up.
    if (getTmpDirError().isEmpty() && !getTmpDir().isEmpty())
        conversion_tmp_folders::writeLock(getTmpDir());
}

void WidgetConverterMdf4::start()
{
    // workerThread stays set after the end, and a failed start or an early abort leaves a result
    // other than NotStarted, so none of these can be followed by a new run.
    if (workerThread || conversionResult != NotStarted)
        return; // started at most once
    if (!getTmpDirError().isEmpty()) {
        appendErrLine(getTmpDirError());
        conversionResult = DoneWithErrors;
        return;
    }
    const QString empty = emptyInputText();
    if (!empty.isEmpty()) {
        appendErrLine(empty);
        conversionResult = DoneWithErrors;
        return;
    }
    // The thread gets no parent, because it may have to outlive this widget.
    workerThread = new QThread();
    auto* worker = new WorkerConvertMDF4(nullptr, getInputFile(), getOutputFile(), getTmpDir());
    abortFlag = worker->abortFlag;
    worker->moveToThread(workerThread);

    // Queued, so the slots run in the GUI thread and in the order sent: error lines sent before
    // finished are counted by the time onWorkerFinished reads the count.
    connect(worker, &WorkerConvertMDF4::sig_error, this, &WidgetConverterBase::appendErrLine, Qt::QueuedConnection);
    warningConnection = connect(worker, &WorkerConvertMDF4::sig_warning, this, &WidgetConverterBase::appendWarnLine,
                                Qt::QueuedConnection);
    statusConnection = connect(worker, &WorkerConvertMDF4::sig_status, this, &WidgetConverterBase::appendNfoLine,
                               Qt::QueuedConnection);
    connect(worker, &WorkerConvertMDF4::sig_updateSignals, this, &WidgetConverterBase::updateTree,
            Qt::QueuedConnection);
    connect(
        worker, &WorkerConvertMDF4::sig_progress, this, [this](int p) { updateProgress(unsigned(p)); },
        Qt::QueuedConnection);
    connect(worker, &WorkerConvertMDF4::sig_outputFile, this, &WidgetConverterMdf4::setOutputFile,
            Qt::QueuedConnection);
    connect(workerThread, &QThread::started, worker, &WorkerConvertMDF4::process);
    connect(worker, &WorkerConvertMDF4::finished, this, &WidgetConverterMdf4::onWorkerFinished, Qt::QueuedConnection);
    QThread* thread = workerThread;
    // Direct, so it runs in the worker's thread and needs no GUI event loop; the destructor's wait
    // blocks that loop and would otherwise time out. The thread pointer is captured by value
    // instead of this, because the widget may be gone by then.
    connect(
        worker, &WorkerConvertMDF4::finished, worker,
        [worker, thread] {
            thread->quit();
            worker->deleteLater(); // released in its thread as the thread's event loop ends
        },
        Qt::DirectConnection);

    workerThread->start(QThread::InheritPriority);
    // Setting this after the start is early enough: onWorkerFinished is queued and cannot run
    // before control is back in the event loop.
    conversionResult = Running;
}

void WidgetConverterMdf4::abort()
{
    if (abortFlag)
        *abortFlag = true;
    // Set at once, so isFinished turns true while the thread may still be working.
    conversionResult = Aborted;
}

bool WidgetConverterMdf4::isFinished()
{
    return conversionResult != Running;
}

void WidgetConverterMdf4::poll() {}

void WidgetConverterMdf4::stopWarnMessages()
{
    disconnect(warningConnection);
}

void WidgetConverterMdf4::stopNfoMessages()
{
    disconnect(statusConnection);
}

quint8 WidgetConverterMdf4::result()
{
    return conversionResult;
}

void WidgetConverterMdf4::onWorkerFinished()
{
    // A cancelled conversion stays cancelled, whatever the worker made of it.
    if (conversionResult != Running)
        return;
    conversionResult = getErrorCount() != 0 ? DoneWithErrors : Done;
}

WidgetConverterMdf4::~WidgetConverterMdf4()
{
    if (!workerThread) {
        conversion_tmp_folders::removeLock(getTmpDir());
        removeFolderWhenEmpty(getTmpDir());
        return;
    }
    if (!workerThread->isFinished()) {
        *abortFlag = true;
        conversionResult = Aborted;
        workerThread->wait(stopWaitMs);
    }
    if (!workerThread->isFinished()) {
        prompt::information(this, QStringLiteral("File-conversion not finished"),
                            QStringLiteral("Conversion of file %1 not finished, tmp files at %2 not deleted.")
                                .arg(getInputFile(), getTmpDir()));
        // The thread object goes once its thread has ended; the worker releases itself before that.
        QThread* thread = workerThread;
        // Connected before the check: a thread that ends in between is caught by the check, while
        // the other order could miss the signal and leave the object behind.
        connect(thread, &QThread::finished, thread, &QObject::deleteLater);
        if (thread->isFinished())
            delete thread; // ended meanwhile: a deleteLater it may have queued goes with it
        return; // the lock stays: the conversion still runs in this process
    }
    conversion_tmp_folders::removeLock(getTmpDir());
    if (folderEntryCount(getTmpDir()) != 0)
        prompt::information(this, QStringLiteral("File-conversion cleanup incomplete"),
                            QStringLiteral("Conversion cleanup incomplete for file %1. Unable to cleanup temporary "
                                           "files within directory %2.")
                                .arg(getInputFile(), getTmpDir()));
    else
        removeFolderWhenEmpty(getTmpDir());
    // Reached only with a finished thread; destroying a running QThread would abort the program.
    delete workerThread;
}

/*
 * Runs an A2L import in a thread of its own while a modal window shows how far it has got. load()
 * gives a worker the address of the window's module and starts the thread; the worker's signals
 * come back queued, updating the label, storing the message texts and finally hiding the window.
 * The page then calls accept_result(), which shows those texts and thins out the module. Because
 * worker and window share that one module, the destructor has to end the thread before the members
 * go.
 */
#include "loada2lasync.h"

#include "a2l_file_loader.h"
#include "a2l_progress_texts.h"
#include "prompter.h"
#include "ui_loada2lasync.h"

LoadA2lAsync::LoadA2lAsync(QWidget* parent) : QDialog(parent), m_ui(new Ui_DialogYAP)
{
    m_ui->setupUi(this);
    setWindowTitle(QStringLiteral("Loading A2L File."));
    setModal(true);
}

LoadA2lAsync::~LoadA2lAsync()
{
    // The QPointer turns null once a finished thread has deleted itself, so only a thread object
    // that still exists is stopped here.
    if (!m_thread)
        return;
    // The job writes into m_module: stop it and wait before the module goes. The quit that the worker's
    // loadFinished would queue to this (now blocked) thread is given directly.
    QThread* thread = m_thread;
    thread->requestInterruption();
    thread->quit();
    thread->wait();
    // Deleting the object also discards a deleteLater still queued for it by finished, so it is
    // not deleted twice.
    delete thread;
}

// Call this only while no import runs: two jobs would fill the same module, and m_thread remembers
// just the newest thread.
void LoadA2lAsync::load(const QString& filePath, int interfaceKind)
{
    auto* thread = new QThread;
    m_thread = thread;
    m_warningText.clear();
    m_errorText.clear();
    auto* worker = new A2L_FileLoader;
    worker->setTarget(filePath, interfaceKind, &m_module);
    worker->moveToThread(thread);

    connect(thread, &QThread::started, worker, &A2L_FileLoader::load_a2l_file);
    connect(worker, &A2L_FileLoader::loadFinished, this, &LoadA2lAsync::loadFinished);
    // Connected after the forwarding above, so slots connected directly to the window's
    // loadFinished run before the window hides.
    connect(worker, &A2L_FileLoader::loadFinished, this, &LoadA2lAsync::onLoadFinished);
    connect(worker, &A2L_FileLoader::errorAndWarningStatus, this, &LoadA2lAsync::onErrWarnStatus);
    connect(worker, &A2L_FileLoader::measurementReadoutStatus, this, &LoadA2lAsync::onMeasurementReadoutStatus);
    connect(worker, &A2L_FileLoader::someStatusText, this, &LoadA2lAsync::onSomeStatusText);
    connect(worker, &A2L_FileLoader::loadFinished, thread, &QThread::quit);
    connect(worker, &A2L_FileLoader::loadFinished, worker, &QObject::deleteLater);
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);

    thread->start();
    // The thread already runs, but its reports wait in this thread's event queue, so this first
    // text cannot overwrite a later one.
    m_ui->statusNfo->setText(QStringLiteral("Loading A2L File\n%1").arg(A2L_FileLoader::shownFileName(filePath)));
    show();
}

bool LoadA2lAsync::isLoading() const
{
    // Normally still true inside a slot of loadFinished, because the thread's quit is queued
    // behind that signal.
    return m_thread && m_thread->isRunning();
}

QString LoadA2lAsync::status_text() const
{
    return m_ui->statusNfo->text();
}

void LoadA2lAsync::onErrWarnStatus(const QString& errors, const QString& warnings)
{
    m_errorText = errors;
    m_warningText = warnings;
}

void LoadA2lAsync::onMeasurementReadoutStatus(qulonglong count, qulonglong done, const QString& name)
{
    m_ui->statusNfo->setText(a2lMeasurementReadoutText(count, done, name));
}

void LoadA2lAsync::onSomeStatusText(const QString& text)
{
    m_ui->statusNfo->setText(text);
}

void LoadA2lAsync::onLoadFinished(bool)
{
    close();
}

bool LoadA2lAsync::accept_result(bool success, QWidget* parent)
{
    if (!success) {
        prompt::warning(parent, QStringLiteral("Error loading A2L-file"), m_errorText);
        return false;
    }
    if (!m_warningText.isEmpty())
        prompt::information(parent, QStringLiteral("Incomplete Data?"), m_warningText);
    const StreamingClass_A2L_CFG& cfg = m_module.get_a2l_cfg();
    if (cfg.assign_strategy == DAQ_ASS_STRAT_ENFORCE_BYTE_SIZE
        && !(cfg.consistency & StreamingClass_A2L_CFG::kConsistencyDaq)) {
        m_module.remove_measurements_larger_than(1);
        prompt::information(parent, QStringLiteral("ECU limitation"),
                            QStringLiteral("Handling of ODT-ELEMENT split ist only supported\r\n"
                                           "if ECU-Data is consistent within DAQ.\r\n"
                                           "Signals > 1 Byte will be removed from list."));
    } else {
        m_module.remove_measurements_larger_than(7);
    }
    return true;
}

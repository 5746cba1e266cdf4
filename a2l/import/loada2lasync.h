#pragma once
// The progress window of an A2L import: a small modal window whose label shows what the import worker
// reports while it reads the file, and which keeps the error and warning texts of the last import for the
// page that runs it. It owns the module the import fills.
//
// load() starts an import in a thread of its own (an A2L_FileLoader) and returns at once; the worker's reports
// arrive at the slots below, queued, on the GUI thread, in the order emitted. The page keeps one window for its
// life, connects loadFinished once and reads error_text(), warning_text() and module() in its slot: the module
// must not be touched between load() and loadFinished. Worker and thread delete themselves after the job.
// Destroying the window while a job runs asks the job to stop and waits for its thread, so the worker never
// writes into a freed module.
// GUI thread only.
#include "streamingclass_a2l_module.h"

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QThread>

#include <memory>

class Ui_DialogYAP;

class LoadA2lAsync : public QDialog {
    Q_OBJECT
public:
    explicit LoadA2lAsync(QWidget* parent = nullptr);
    ~LoadA2lAsync() override;

    // Starts one import of filePath for interfaceKind (A2lTargetInterface: 0 Ethernet, 1 CAN), shows the
    // window and returns.
    void load(const QString& filePath, int interfaceKind);
    // Whether the thread of the last import is still running.
    bool isLoading() const;

    QString error_text() const { return m_errorText; }
    QString warning_text() const { return m_warningText; }
    StreamingClass_A2L_Module& module() { return m_module; }
    // The label's text, for the page's tests.
    QString status_text() const;

    // What every page does first with a finished import: a failure gets its box and false; otherwise the
    // warnings get theirs, and measurements the logger cannot place in a DAQ list go (wider than one byte when
    // bytes are enforced without consistency within the DAQ, with a note; wider than seven bytes else).
    bool accept_result(bool success, QWidget* parent);

signals:
    void loadFinished(bool success);

public slots:
    // Keeps the texts of the worker's last report; shows nothing.
    void onErrWarnStatus(const QString& errors, const QString& warnings);
    // "Reading Measurements <count>/<done>" and the name read last, a long name cut to 64 characters.
    void onMeasurementReadoutStatus(qulonglong count, qulonglong done, const QString& name);
    void onSomeStatusText(const QString& text);
    // Closes (hides) the window, whatever the result.
    void onLoadFinished(bool success);

private:
    QString m_errorText;
    QString m_warningText;
    QPointer<QThread> m_thread;
    StreamingClass_A2L_Module m_module;
    std::unique_ptr<Ui_DialogYAP> m_ui;
};

#pragma once
// The worker of an A2L import. It parses one A2L file, checks that the file holds exactly one MODULE and
// extracts that module into the target module record: measurements (arrays expanded into their elements),
// computation methods, numeric and verbal tables, and the CCP or XCP interface data (transport parameters,
// rasters or events, DAQ lists, generated DAQ lists for dynamic XCP). It then decides the transport from what
// the file offers and what the interface kind allows, checks the result and reports one error text (empty on
// success) and one warning text.
//
// LoadA2lAsync moves the worker to a thread of its own and starts load_a2l_file from the thread's `started`;
// a test may call load_a2l_file directly. The worker writes the target without a lock: its owner must not touch
// the target until loadFinished. When the thread running the job is asked to stop (QThread::
// requestInterruption), the job stops between phases and measurements, clears the target and fails.
//
// The error text of a file the parser refuses is "a2l file error" followed by the parser's first ten reports,
// each with its line. The warning text ends with the first ten warnings of the parse and of the extraction
// (what was read although the standard does not allow it, passed over, or left out), one a line.
//
// Signals: errorAndWarningStatus (error text first) always comes before loadFinished.
#include <QObject>
#include <QString>

class Node;
class StreamingClass_A2L_Module;

class A2L_FileLoader : public QObject {
    Q_OBJECT
public:
    A2L_FileLoader();

    // Called before the worker is moved to its thread. interfaceKind: A2lTargetInterface (0 Ethernet, 1 CAN).
    void setTarget(const QString& filePath, int interfaceKind, StreamingClass_A2L_Module* target);

    // The extraction of one MODULE block into the target (called by the job).
    void fill_a2l_streaming_list(Node* module);

    QString error_text() const { return m_errorText; }
    QString warning_text() const { return m_warningText; }

    // The name an import shows for a path: its last "/"-separated part, or the whole path with no "/".
    static QString shownFileName(const QString& filePath);

signals:
    void loadFinished(bool success);
    void errorAndWarningStatus(const QString& errors, const QString& warnings);
    void measurementReadoutStatus(qulonglong count, qulonglong done, const QString& last);
    void someStatusText(const QString& text);

public slots:
    // The job: parse, module checks, extraction, reports.
    void load_a2l_file();

private:
    // The parser's and the extraction's warnings onto the warning text.
    void appendWarnings(const QStringList& importWarnings, int importWarningCount);

    int m_interfaceKind = 0;
    StreamingClass_A2L_Module* m_target = nullptr;
    QString m_errorText;
    QString m_warningText;
    QString m_filePath;
    // The warnings of the parse of the file being extracted.
    QStringList m_parserWarnings;
    int m_parserWarningCount = 0;
};

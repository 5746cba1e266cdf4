#pragma once
// WidgetConverterBase: the page of one conversion of one raw log file into one output format inside the
// converter dialog: a statistics tree, a coloured status log and a progress bar, and the interface through which
// the dialog drives any kind of conversion (start, poll, isFinished, result, abort).
//
// The status log keeps a conversion that reports millions of lines from flooding the GUI thread: each kind of
// line stops at its limit with one closing message, and at the warning and status limits the subclass is asked
// to cut its source off. Every text is shown as typed (escaped), whatever markup it holds.
//
// The temporary folder of the conversion is created at construction (a failure is kept with its reason) and
// removed at destruction when it is empty, hidden entries included (it may be a folder of the user's).
#include "conversionglobal.h"
#include "workerconvertmdf4.h"

#include <QString>
#include <QWidget>

#include <map>
#include <memory>

namespace Ui {
class WidgetConverter_UI;
}

// Group or field name -> name -> value, both sorted by UTF-16 code units: the statistics list that the MDF4
// worker sends across threads (its meta-type is declared there).
using ConverterTreeData = MDF4SignalList;

class WidgetConverterBase : public QWidget {
    Q_OBJECT
public:
    // Result codes of a conversion; only Done counts as success.
    enum Result : quint8 {
        NotStarted = 0,
        Running = 2,
        Done = 3,
        DoneWithErrors = 4, // ended with errors, or failed
        Aborted = 5,
    };
    static constexpr quint64 kErrorLimit = 100;
    static constexpr quint64 kWarningLimit = 1000;
    static constexpr quint64 kStatusLimit = 25000;
    static constexpr quint64 kLineLimit = 10000;
    static constexpr quint64 kBoldLineLimit = 5000;

    WidgetConverterBase(QWidget* parent, ConversionGlobal::OutputFormat outputFormat, const QString& inputFile,
                        const QString& outputFile, const QString& tmpDir, bool showStatistics,
                        const QString& statisticsTabTitle, const QString& logTabTitle, const QString& firstColumnTitle,
                        const QString& secondColumnTitle);
    ~WidgetConverterBase() override;

public slots:
    virtual void start() = 0;
    virtual void abort() = 0;
    virtual bool isFinished() = 0;
    virtual void poll() = 0;
    virtual void stopWarnMessages() {}
    virtual void stopNfoMessages() {}
    virtual quint8 result() = 0;

    void appendColoredLineBold(const QString& boldTxt, const QString& txtToAppend, const QString& colorHtml);
    void appendColoredLine(const QString& txtToAppend, const QString& colorHtml);
    void appendNfoLine(const QString& txtToAppend);
    void appendWarnLine(const QString& txtToAppend);
    void appendErrLine(const QString& txtToAppend);
    void updateTree(const ConverterTreeData& treeData, bool expandAll = true);
    void updateProgress(unsigned progress);

public:
    Ui::WidgetConverter_UI* getForm() const { return form.get(); }
    ConversionGlobal::OutputFormat getOutputFormat() const { return outputFormat; }
    QString getInputFile() const { return inputFile; }
    QString getOutputFile() const { return outputFile; }
    QString getTmpDir() const { return tmpDir; }
    // Why the temporary folder could not be made ("Unable to create the folder <path>: <reason>."); empty when
    // it exists. A conversion that needs it does not start then.
    QString getTmpDirError() const { return tmpDirError; }
    quint64 getErrorCount() const { return errorCount; }
    void setErrorCount(quint64 n) { errorCount = n; }
    quint64 getWarningCount() const { return warningCount; }
    void setWarningCount(quint64 n) { warningCount = n; }
    quint64 getStatusCount() const { return statusCount; }
    void setStatusCount(quint64 n) { statusCount = n; }

    // "The log file is empty: <path>" when the input file exists and holds no byte (a log the logger listed
    // with size 0), else an empty text: there is nothing to convert.
    QString emptyInputText() const;

    // Entries of `dir`, hidden ones included; 0 for a folder that does not exist.
    static int folderEntryCount(const QString& dir);
    // Removes `dir` when it has no entries; true when it is gone afterwards.
    static bool removeFolderWhenEmpty(const QString& dir);

protected:
    // The output file took another name than planned (it was taken meanwhile).
    void setOutputFile(const QString& path) { outputFile = path; }

private:
    void appendFormattedLines(const QString& leadIn, const QString& text, const QString& colorHtml);
    // A status or warning line under its limit; true on the call that reaches the limit (its message shown).
    bool appendUpToLimit(quint64& count, quint64 limit, const QString& leadIn, const QString& text,
                         const QString& colorHtml, const QString& limitText);

    std::unique_ptr<Ui::WidgetConverter_UI> form;
    ConversionGlobal::OutputFormat outputFormat;
    quint64 errorCount = 0;
    quint64 warningCount = 0;
    quint64 statusCount = 0;
    quint64 lineCount = 0;
    QString inputFile;
    QString outputFile;
    QString tmpDir;
    QString tmpDirError;
};

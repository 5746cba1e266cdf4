/*
 * Provides the page that both kinds of conversion share and turns their messages, statistics and
 * progress into widget content. Before a line reaches the log, a counter decides whether the line,
 * one closing notice or nothing is shown. Status and warning lines share appendUpToLimit, whose
 * true result makes the caller ask the subclass to stop that source. The temporary folder is made
 * in the constructor, and the destructor tries to remove it after the subclass destructor has run.
 */
#include "widgetconverterbase.h"

#include "mdf4_tmpfile.h"
#include "ui_widgetconverter.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

WidgetConverterBase::WidgetConverterBase(QWidget* parent, ConversionGlobal::OutputFormat outputFormat,
                                         const QString& inputFile, const QString& outputFile, const QString& tmpDir,
                                         bool showStatistics, const QString& statisticsTabTitle,
                                         const QString& logTabTitle, const QString& firstColumnTitle,
                                         const QString& secondColumnTitle)
    : QWidget(parent), form(std::make_unique<Ui::WidgetConverter_UI>()), outputFormat(outputFormat),
      inputFile(inputFile), outputFile(outputFile), tmpDir(tmpDir)
{
    form->setupUi(this);
    if (showStatistics) {
        form->treeWidget->setColumnWidth(0, 525);
        form->treeWidget->setHeaderLabels({firstColumnTitle, secondColumnTitle});
    } else {
        form->treeWidget->hide();
        form->tabWidget->removeTab(0);
    }
    form->tabWidget->setTabText(0, statisticsTabTitle);
    if (form->tabWidget->count() > 1)
        form->tabWidget->setTabText(1, logTabTitle);
    if (!tmpDir.isEmpty())
        tmpDirError = makeTmpFolder(tmpDir);
    // Arguments of queued signals are copied by meta-type, so the map is registered under its
    // spelled-out name.
    qRegisterMetaType<ConverterTreeData>("std::map<QString, std::map<QString,QString> >");
}

WidgetConverterBase::~WidgetConverterBase()
{
    removeFolderWhenEmpty(tmpDir);
}

QString WidgetConverterBase::emptyInputText() const
{
    const QFileInfo info(inputFile);
    // QFileInfo::size also gives 0 for a missing file, so isFile is asked first; a missing file
    // yields an empty text, not the message.
    if (!info.isFile() || info.size() != 0)
        return QString();
    return QStringLiteral("The log file is empty: %1").arg(inputFile);
}

int WidgetConverterBase::folderEntryCount(const QString& dir)
{
    // QDir takes an empty path as the working directory, whose entries would be counted instead.
    if (dir.isEmpty())
        return 0;
    // Hidden and System bring in dot files, broken links and the like; without them a folder could
    // count as empty although rmdir refuses it.
    return int(QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).size());
}

bool WidgetConverterBase::removeFolderWhenEmpty(const QString& dir)
{
    if (dir.isEmpty() || !QFileInfo(dir).isDir())
        return true;
    if (folderEntryCount(dir) != 0)
        return false;
    // rmdir removes only an empty directory, so a file that appears after the count makes the call
    // fail and is not lost.
    return QDir().rmdir(dir);
}

void WidgetConverterBase::appendFormattedLines(const QString& leadIn, const QString& text, const QString& colorHtml)
{
    // Splits at each CR and each LF, so "a\r\nb" gives "a", an empty part and "b": three
    // paragraphs, with the lead-in before the first one only.
    static const QRegularExpression lineBreak(QStringLiteral("[\r\n]"));
    const QStringList parts = text.split(lineBreak);
    const QString bold = QStringLiteral("<b>%1 </b>").arg(leadIn.toHtmlEscaped());
    const QString color = colorHtml.toHtmlEscaped();
    for (int i = 0; i < parts.size(); ++i) {
        form->plainTextEditStatus->appendHtml((i == 0 ? bold : QString()) + QStringLiteral("<font color=\"") + color
                                              + QStringLiteral("\">") + parts[i].toHtmlEscaped()
                                              + QStringLiteral("</font>"));
    }
}

void WidgetConverterBase::appendColoredLineBold(const QString& boldTxt, const QString& txtToAppend,
                                                const QString& colorHtml)
{
    // The counter is shared with appendColoredLine, so plain lines use up the bold limit too. A
    // bold call that raises it to 4999 still shows its text, one that raises it to 5000 shows the
    // notice, and later ones show nothing.
    ++lineCount;
    if (lineCount < kBoldLineLimit)
        appendFormattedLines(boldTxt, txtToAppend, colorHtml);
    else if (lineCount == kBoldLineLimit)
        appendFormattedLines(QStringLiteral("Warning:"),
                             QStringLiteral("Line Limit reached, no further messages are reported..."),
                             QStringLiteral("blue"));
}

void WidgetConverterBase::appendColoredLine(const QString& txtToAppend, const QString& colorHtml)
{
    ++lineCount;
    if (lineCount < kLineLimit)
        form->plainTextEditStatus->appendHtml(QStringLiteral("<font color=\"") + colorHtml.toHtmlEscaped()
                                              + QStringLiteral("\">") + txtToAppend.toHtmlEscaped()
                                              + QStringLiteral("</font>"));
    else if (lineCount == kLineLimit)
        appendFormattedLines(QStringLiteral("Warning:"),
                             QStringLiteral("Line Limit reached, no further messages are reported...."),
                             QStringLiteral("blue"));
}

bool WidgetConverterBase::appendUpToLimit(quint64& count, quint64 limit, const QString& leadIn, const QString& text,
                                          const QString& colorHtml, const QString& limitText)
{
    // Past the limit these lines are not even counted: the counter stops one above it.
    if (count > limit)
        return false;
    // With a limit of 1000, calls 1 to 999 show their line, call 1000 shows the notice and returns
    // true, and call 1001 is counted but shows nothing; later calls leave at the check above.
    ++count;
    if (count < limit) {
        appendFormattedLines(leadIn, text, colorHtml);
        return false;
    }
    if (count > limit)
        return false;
    appendFormattedLines(QStringLiteral("Warning:"), limitText, QStringLiteral("blue"));
    return true;
}

void WidgetConverterBase::appendNfoLine(const QString& txtToAppend)
{
    if (appendUpToLimit(statusCount, kStatusLimit, QStringLiteral("Status:"), txtToAppend, QStringLiteral("black"),
                        QStringLiteral("Status limit reached, no further Status messages are reported..."))) {
        // Lines already queued still arrive after a disconnect, and the base version of this hook
        // does nothing, so it is the counter that keeps the log bounded.
        stopNfoMessages();
        qDebug() << "Nfo Disconnected";
    }
}

void WidgetConverterBase::appendWarnLine(const QString& txtToAppend)
{
    if (appendUpToLimit(warningCount, kWarningLimit, QStringLiteral("Warning:"), txtToAppend, QStringLiteral("blue"),
                        QStringLiteral("Warning Limit reached, no further Warnings are reported..."))) {
        stopWarnMessages();
        qDebug() << "Warn Disconnected";
    }
}

void WidgetConverterBase::appendErrLine(const QString& txtToAppend)
{
    // Counts on past the limit, so getErrorCount gives the full number while the log shows 99
    // errors and the notice.
    ++errorCount;
    if (errorCount < kErrorLimit)
        appendFormattedLines(QStringLiteral("Error:"), txtToAppend, QStringLiteral("red"));
    else if (errorCount == kErrorLimit)
        appendFormattedLines(QStringLiteral("Error:"),
                             QStringLiteral("Error Limit reached, no further Errors are reported..."),
                             QStringLiteral("red"));
}

void WidgetConverterBase::updateTree(const ConverterTreeData& treeData, bool expandAll)
{
    QTreeWidget* tree = form->treeWidget;
    tree->clear();
    QList<QTreeWidgetItem*> rows;
    for (const auto& group : treeData) {
        auto* top = new QTreeWidgetItem(QStringList{group.first});
        for (const auto& field : group.second) {
            auto* child = new QTreeWidgetItem(top, QStringList{field.first, field.second});
            child->setTextAlignment(1, Qt::AlignCenter);
        }
        rows.append(top);
    }
    tree->addTopLevelItems(rows);
    // Expanding and collapsing act on rows already in the tree, so this has to follow the
    // insertion.
    if (expandAll)
        tree->expandAll();
    else
        tree->collapseAll();
}

void WidgetConverterBase::updateProgress(unsigned progress)
{
    if (progress <= 100)
        form->progressBar->setValue(int(progress));
}

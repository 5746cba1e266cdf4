/*
 * Exercises what WidgetConverterBase does without a running conversion: the capped status log, the
 * statistics tree, tabs and progress bar, and the life of the temporary folder. TestConverter
 * stubs the virtual calls, so a test feeds text, tree data or progress values straight into the
 * base and reads the outcome back from the form. Line counters belong to the object, so a fresh
 * converter is built per case. The folder checks rely on scope, because removal happens in the
 * destructor.
 */
#include "download_test_util.h"

#include <QTabWidget>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <functional>

namespace {

// The base alone, with the calls that cut a source off counted.
class TestConverter : public WidgetConverterBase {
public:
    // Fixes the format, file names and captions; the temporary folder is made here, on
    // construction, while in.rld and out.mf4 need not exist.
    explicit TestConverter(const QString& tmpDir, bool showStatistics = true)
        : WidgetConverterBase(nullptr, ConversionGlobal::MDF4, QStringLiteral("in.rld"), QStringLiteral("out.mf4"),
                              tmpDir, showStatistics, QStringLiteral("Stats"), QStringLiteral("Log"),
                              QStringLiteral("A"), QStringLiteral("B"))
    {
    }
    void start() override {}
    void abort() override {}
    bool isFinished() override { return true; }
    void poll() override {}
    quint8 result() override { return 0; }
    // Counted rather than ignored, because the base must ask for the cut-off once in a run of
    // limit + 50 calls.
    void stopWarnMessages() override { ++warnStops; }
    void stopNfoMessages() override { ++nfoStops; }
    int warnStops = 0;
    int nfoStops = 0;
};

// Empty parts are kept, so a text ending in a line feed gives a final empty entry, and an empty
// text still counts as one line.
QStringList lines(WidgetConverterBase& w)
{
    return dltest::statusText(w).split(QLatin1Char('\n'));
}

struct LimitCase {
    const char* what;
    std::function<void(TestConverter&, int)> call;
    int limit;
    QString limitLine;  // shown on the call that reaches the limit
    quint64 countAfter; // the counter after limit + 50 calls (lineCount is not readable: ~0 skips)
    // Left empty for kinds without a readable counter; the test checks for that first, since
    // calling an empty std::function throws.
    std::function<quint64(TestConverter&)> counter;
};

TEST(WidgetConverterBase, EachKindOfLineStopsAtItsLimitWithOneClosingMessage)
{
    const QString tmp = vkdtest::outputPath(QStringLiteral("tmp"));
    // Errors go on counting past their limit (100 + 50 calls give 150), while warnings and status
    // messages stop one above it, at 1001 and 25001.
    const LimitCase cases[] = {
        {"errors", [](TestConverter& w, int i) { w.appendErrLine(QStringLiteral("e%1").arg(i)); }, 100,
         QStringLiteral("Error: Error Limit reached, no further Errors are reported..."), 150,
         [](TestConverter& w) { return w.getErrorCount(); }},
        {"warnings", [](TestConverter& w, int i) { w.appendWarnLine(QStringLiteral("w%1").arg(i)); }, 1000,
         QStringLiteral("Warning: Warning Limit reached, no further Warnings are reported..."), 1001,
         [](TestConverter& w) { return w.getWarningCount(); }},
        {"status", [](TestConverter& w, int i) { w.appendNfoLine(QStringLiteral("s%1").arg(i)); }, 25000,
         QStringLiteral("Warning: Status limit reached, no further Status messages are reported..."), 25001,
         [](TestConverter& w) { return w.getStatusCount(); }},
        {"coloured",
         [](TestConverter& w, int i) { w.appendColoredLine(QStringLiteral("c%1").arg(i), "black"); },
         10000,
         QStringLiteral("Warning: Line Limit reached, no further messages are reported...."),
         ~0ull,
         {}},
        {"bold",
         [](TestConverter& w, int i) { w.appendColoredLineBold("Lead:", QStringLiteral("b%1").arg(i), "black"); },
         5000,
         QStringLiteral("Warning: Line Limit reached, no further messages are reported..."),
         ~0ull,
         {}},
    };
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(c.what);
        TestConverter w(tmp);
        for (int i = 1; i < c.limit; ++i)
            c.call(w, i);
        QStringList shown = lines(w);
        ASSERT_EQ(shown.size(), c.limit - 1);
        EXPECT_TRUE(shown.last().endsWith(QString::number(c.limit - 1))) << shown.last().toStdString();
        // The call that reaches the limit shows the closing message in place of its own text, so
        // the line count rises by one and not by two.
        c.call(w, c.limit);
        shown = lines(w);
        ASSERT_EQ(shown.size(), c.limit);
        EXPECT_EQ(shown.last(), c.limitLine);
        for (int i = 1; i <= 50; ++i)
            c.call(w, c.limit + i);
        EXPECT_EQ(lines(w).size(), c.limit) << "nothing shown past the limit";
        if (c.counter) {
            EXPECT_EQ(c.counter(w), c.countAfter);
        }
        // Reaching the warning or status limit also tells the source to stop; errors, coloured and
        // bold lines leave both counts at 0.
        EXPECT_EQ(w.warnStops, QString(c.what) == QLatin1String("warnings") ? 1 : 0);
        EXPECT_EQ(w.nfoStops, QString(c.what) == QLatin1String("status") ? 1 : 0);
    }
}

TEST(WidgetConverterBase, BoldLinesStopOnceMoreThan5000ColouredLinesWereCounted)
{
    TestConverter w(vkdtest::outputPath(QStringLiteral("tmp")));
    // 5001 is below the 10000 of coloured lines but past the 5000 of bold ones. The bold call
    // looks at the same count and drops its line without even a closing message.
    for (int i = 0; i < 5001; ++i)
        w.appendColoredLine(QStringLiteral("c"), QStringLiteral("black"));
    const int before = lines(w).size();
    w.appendColoredLineBold(QStringLiteral("Lead:"), QStringLiteral("late"), QStringLiteral("red"));
    EXPECT_EQ(lines(w).size(), before);
}

TEST(WidgetConverterBase, TextsSplitAtLineBreaksAndShowAsTyped)
{
    struct Case {
        const char* what;
        QString text;
        QStringList shown;
    };
    // The first part alone carries the lead-in. CR and LF break separately, which gives three
    // parts with an empty one between. The expected QString() is null, but Qt compares it equal to
    // an empty string.
    const Case cases[] = {
        {"line feed", QStringLiteral("one\ntwo"), {QStringLiteral("Status: one"), QStringLiteral("two")}},
        {"cr lf keeps the empty part",
         QStringLiteral("one\r\ntwo"),
         {QStringLiteral("Status: one"), QString(), QStringLiteral("two")}},
        {"trailing line feed", QStringLiteral("end\n"), {QStringLiteral("Status: end"), QString()}},
        {"empty", QString(), {QStringLiteral("Status: ")}},
        {"markup", QStringLiteral("<b>bold</b> & <i>x</i>"), {QStringLiteral("Status: <b>bold</b> & <i>x</i>")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestConverter w(vkdtest::outputPath(QStringLiteral("tmp")));
        w.appendNfoLine(c.text);
        EXPECT_EQ(lines(w), c.shown);
    }
    TestConverter w(vkdtest::outputPath(QStringLiteral("tmp")));
    w.appendColoredLine(QStringLiteral("<font color=\"red\">x</font>"), QStringLiteral("black"));
    EXPECT_EQ(dltest::statusText(w), QStringLiteral("<font color=\"red\">x</font>"));
    // The lead-in is bold and the colour is the one asked for; the text itself carries no markup.
    const QString html = w.getForm()->plainTextEditStatus->document()->toHtml();
    // Escaped angle brackets in the HTML show that the tag was stored as characters; taken as
    // markup it would have vanished from the text.
    EXPECT_TRUE(html.contains(QStringLiteral("&lt;font color=&quot;red&quot;&gt;"))) << html.toStdString();
}

TEST(WidgetConverterBase, TreeSortsByCodeUnitsAndIsReplacedByEachUpdate)
{
    TestConverter w(vkdtest::outputPath(QStringLiteral("tmp")));
    QTreeWidget* tree = w.getForm()->treeWidget;
    ConverterTreeData data;
    data[QStringLiteral("Process")] = {{QStringLiteral("b"), QStringLiteral("1")},
                                       {QStringLiteral("File Size"), QStringLiteral("2")}};
    data[QStringLiteral("Pipeline")] = {{QStringLiteral("x"), QStringLiteral("3")}};
    // A group without entries still gets its top-level row.
    data[QStringLiteral("a")] = {};
    w.updateTree(data, true);
    ASSERT_EQ(tree->topLevelItemCount(), 3);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("Pipeline"));
    EXPECT_EQ(tree->topLevelItem(1)->text(0), QStringLiteral("Process"));
    EXPECT_EQ(tree->topLevelItem(2)->text(0), QStringLiteral("a")) << "capitals sort before small letters";
    QTreeWidgetItem* process = tree->topLevelItem(1);
    ASSERT_EQ(process->childCount(), 2);
    EXPECT_EQ(process->child(0)->text(0), QStringLiteral("File Size"));
    EXPECT_EQ(process->child(0)->text(1), QStringLiteral("2"));
    EXPECT_EQ(process->child(0)->textAlignment(1), int(Qt::AlignCenter));
    EXPECT_TRUE(process->isExpanded());

    // The second update drops the earlier rows, three becoming one, so process must not be used
    // after it. The false flag leaves the new row collapsed.
    w.updateTree({{QStringLiteral("Only"), {{QStringLiteral("k"), QStringLiteral("v")}}}}, false);
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_FALSE(tree->topLevelItem(0)->isExpanded());
}

TEST(WidgetConverterBase, TabsTitlesAndProgressRange)
{
    TestConverter shown(vkdtest::outputPath(QStringLiteral("tmp")));
    QTabWidget* tabs = shown.getForm()->tabWidget;
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Stats"));
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("Log"));
    EXPECT_EQ(shown.getForm()->treeWidget->headerItem()->text(1), QStringLiteral("B"));
    shown.updateProgress(42);
    // A value out of range is ignored rather than clamped: the bar stays at 42 instead of going to
    // 100.
    shown.updateProgress(101);
    EXPECT_EQ(shown.getForm()->progressBar->value(), 42);

    // Without statistics one tab remains, and it takes the first caption, Stats, not Log.
    TestConverter logOnly(vkdtest::outputPath(QStringLiteral("tmp2")), false);
    ASSERT_EQ(logOnly.getForm()->tabWidget->count(), 1);
    EXPECT_EQ(logOnly.getForm()->tabWidget->tabText(0), QStringLiteral("Stats"));
}

TEST(WidgetConverterBase, TemporaryFolderGoesOnlyWhenEmptyHiddenEntriesIncluded)
{
    struct Case {
        const char* what;
        const char* entry; // created inside the folder; none when null
        bool removed;
    };
    const Case cases[] = {{"empty", nullptr, true}, {"a file", "left.bin", false}, {"a hidden file", ".keep", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString tmp = vkdtest::outputPath(QStringLiteral("nested/tmp_%1").arg(c.what));
        // Clears what an earlier run left, which would otherwise decide the outcome of the empty
        // case.
        QDir(tmp).removeRecursively();
        {
            TestConverter w(tmp);
            ASSERT_TRUE(QFileInfo(tmp).isDir()) << "created with its parents";
            if (c.entry) {
                // Closed at the end of this block, before the converter's destructor runs. It
                // holds no bytes, yet its presence alone keeps the folder.
                QFile f(tmp + QLatin1Char('/') + QLatin1String(c.entry));
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            }
        }
        EXPECT_EQ(!QFileInfo::exists(tmp), c.removed);
    }
}

} // namespace

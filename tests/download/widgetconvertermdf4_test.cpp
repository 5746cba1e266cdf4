/*
 * Runs real MDF4 conversions through WidgetConverterMdf4 and checks how they end: result code,
 * output file, log and temporary folder. start launches a worker thread whose lines and end reach
 * the page through the event loop, so tests wait for isFinished and then for the thread before
 * they read the final state. The page removes its temporary folder in its destructor, which is why
 * several checks stand after the closing brace of an inner scope. Where a FakePrompter is used it
 * is built before the page, as a message box may still come from that destructor.
 */
#include "conversion_tmp_folders.h"
#include "download_test_util.h"
#include "fakes.h"
#include "mdf4_directfile.h"
#include "wait_until.h"
#include "widgetconvertermdf4.h"

#include <QThread>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <memory>

namespace {

struct Paths {
    QString input;
    QString output;
    QString tmp;
};

Paths paths(const QString& input)
{
    const QString dir = vkdtest::outputDir();
    return {input, dir + QStringLiteral("/out.mf4"), dir + QStringLiteral("/tmp_1")};
}

// Runs the conversion to its end as the dialog would, by asking isFinished.
void runToEnd(WidgetConverterMdf4& w)
{
    w.start();
    // A failed ASSERT leaves this helper and not the calling test, so callers still check the
    // outcome themselves.
    ASSERT_TRUE(vkdtest::wait_until([&] { return w.isFinished(); }, 60000));
}

TEST(WidgetConverterMdf4, BeforeStartNothingRunsAndTheEmptyFolderGoes)
{
    const Paths p = paths(dltest::cleanRawLog(vkdtest::outputDir()));
    {
        WidgetConverterMdf4 w(nullptr, p.input, p.output, p.tmp);
        // Finished is also true before start: it means that no conversion is running, not that one
        // took place.
        EXPECT_TRUE(w.isFinished());
        EXPECT_EQ(w.result(), 0);
        EXPECT_EQ(w.thread(), nullptr);
        EXPECT_TRUE(QFileInfo(p.tmp).isDir());
        // The folder is the page's: its lock names this process, which runs.
        QFile lock(p.tmp + QLatin1Char('/') + QLatin1String(conversion_tmp_folders::kLockName));
        ASSERT_TRUE(lock.open(QIODevice::ReadOnly));
        const QByteArray lockText = lock.readAll();
        EXPECT_TRUE(lockText.startsWith("pid=" + QByteArray::number(QCoreApplication::applicationPid()) + "\nhost="));
        EXPECT_FALSE(conversion_tmp_folders::lockIsAbandoned(lockText));
        EXPECT_EQ(w.getForm()->tabWidget->tabText(0), QStringLiteral("Signals"));
        EXPECT_EQ(w.getForm()->tabWidget->tabText(1), QStringLiteral("Status"));
    }
    EXPECT_FALSE(QFileInfo::exists(p.tmp));
}

TEST(WidgetConverterMdf4, ResultsOfConversionsThatEndByThemselves)
{
    struct Case {
        const char* what;
        QString (*input)(const QString& folder);
        quint8 result;
        bool outputWritten;
    };
    const Case cases[] = {
        {"clean log", [](const QString& f) { return dltest::cleanRawLog(f); }, WidgetConverterBase::Done, true},
        {"error lines, still written", [](const QString& f) { return dltest::rawLogWithJunk(f); },
         WidgetConverterBase::DoneWithErrors, true},
        {"no configuration",
         [](const QString& f) {
             const QString path = f + QStringLiteral("/headless.rld");
             QFile file(path);
             file.open(QIODevice::WriteOnly);
             file.write("\x01\x02\x03"); // too short for the configuration's length
             return path;
         },
         WidgetConverterBase::DoneWithErrors, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString folder = vkdtest::outputPath(QString::fromLatin1(c.what).replace(QLatin1Char(' '), '_'));
        const Paths p{c.input(folder), folder + QStringLiteral("/out.mf4"), folder + QStringLiteral("/tmp_1")};
        // An output left by an earlier run would satisfy the check for a written file, or take the
        // name this run wants.
        QFile::remove(p.output);
        {
            FakePrompter boxes;
            WidgetConverterMdf4 w(nullptr, p.input, p.output, p.tmp);
            runToEnd(w);
            EXPECT_EQ(w.result(), c.result) << dltest::statusText(w).toStdString();
            EXPECT_EQ(QFileInfo::exists(p.output), c.outputWritten);
            // isFinished can turn true while the thread is still winding down, so the thread's end
            // is awaited separately.
            ASSERT_TRUE(vkdtest::wait_until([&] { return w.thread()->isFinished(); }));
            // Every line of the worker has reached the page by the time its end did.
            const QString log = dltest::statusText(w);
            EXPECT_TRUE(log.contains(QStringLiteral("Status: logfile-conversion started...")));
            if (c.outputWritten) {
                EXPECT_EQ(w.getForm()->progressBar->value(), 100);
                EXPECT_GT(w.getForm()->treeWidget->topLevelItemCount(), 0);
            }
            EXPECT_TRUE(boxes.seen.isEmpty());
        }
        EXPECT_FALSE(QFileInfo::exists(p.tmp)) << "the empty temporary folder goes with the widget";
    }
}

// A temporary folder that cannot be made stops the conversion before it starts, with the folder and the reason.
TEST(WidgetConverterMdf4, TemporaryFolderThatCannotBeMadeIsReportedAndNothingStarts)
{
    const QString input = dltest::cleanRawLog(vkdtest::outputDir());
    const vkdtest::UnmakableFolders unmakable;
    for (const auto& k : unmakable.cases) {
        SCOPED_TRACE(k.what);
        WidgetConverterMdf4 w(nullptr, input, vkdtest::outputPath(QStringLiteral("out.mf4")), k.path);
        w.start();
        // A page that could not start counts as finished, so a caller polling isFinished does not
        // wait for a worker that will not come.
        EXPECT_TRUE(w.isFinished());
        EXPECT_EQ(w.result(), WidgetConverterBase::DoneWithErrors);
        EXPECT_EQ(w.thread(), nullptr) << "no worker started";
        EXPECT_TRUE(dltest::statusText(w).contains(
            QStringLiteral("Unable to create the folder %1: %2.").arg(k.path, k.reason)))
            << dltest::statusText(w).toStdString();
    }
}

// A file that took the output name after the page chose it (another conversion's, or the user's) is never
// touched: a conversion that completes takes the next numbered name, one that fails removes only its own
// partial file.
TEST(WidgetConverterMdf4, AFileThatTookTheOutputNameMeanwhileIsNeverTouched)
{
    struct Case {
        const char* what;
        uint64_t writeLimit;
        quint8 result;
        bool numberedWritten;
    };
    const Case cases[] = {
        {"the conversion completes", UINT64_MAX, WidgetConverterBase::Done, true},
        {"the disk is full", 1024, WidgetConverterBase::DoneWithErrors, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString folder = vkdtest::outputPath(QString::fromLatin1(c.what).replace(QLatin1Char(' '), '_'));
        // The listing at the end is compared in full, so nothing from an earlier run may remain.
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        const QString input = dltest::cleanRawLog(folder + QStringLiteral("/in"));
        const QString output = folder + QStringLiteral("/out.mf4");
        {
            QFile theirs(output);
            ASSERT_TRUE(theirs.open(QIODevice::WriteOnly));
            theirs.write("not this conversion's");
        }
        // Set before the page exists and put back once the run is over, because the default
        // applies to the class as a whole and would reach later conversions.
        mDirectFile::setDefaultWriteLimit(c.writeLimit);
        {
            FakePrompter boxes;
            WidgetConverterMdf4 w(nullptr, input, output, folder + QStringLiteral("/tmp_1"));
            runToEnd(w);
            ASSERT_TRUE(vkdtest::wait_until([&] { return w.thread()->isFinished(); }));
            // Lets events the ended thread left behind reach the page before its result and output
            // name are read.
            QCoreApplication::processEvents();
            mDirectFile::setDefaultWriteLimit(UINT64_MAX);
            EXPECT_EQ(w.result(), c.result) << dltest::statusText(w).toStdString();
            // getOutputFile follows the renaming: out.mf4 is taken, so the completed conversion
            // reports out_1.mf4, while the failed one still reports out.mf4.
            EXPECT_EQ(w.getOutputFile(), c.numberedWritten ? folder + QStringLiteral("/out_1.mf4") : output);
        }
        mDirectFile::setDefaultWriteLimit(UINT64_MAX);
        QFile theirs(output);
        ASSERT_TRUE(theirs.open(QIODevice::ReadOnly));
        EXPECT_EQ(theirs.readAll(), QByteArray("not this conversion's"));
        // Sorted by name, a dot comes before an underscore, hence out.mf4 ahead of out_1.mf4.
        // Hidden entries are listed too, so a leftover partial file or tmp_1 would fail the
        // comparison.
        QStringList expected{QStringLiteral("in"), QStringLiteral("out.mf4")};
        if (c.numberedWritten)
            expected << QStringLiteral("out_1.mf4");
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name), expected);
    }
}

TEST(WidgetConverterMdf4, AbortIsImmediateAndStaysAborted)
{
    const Paths p = paths(dltest::cleanRawLog(vkdtest::outputDir()));
    WidgetConverterMdf4 w(nullptr, p.input, p.output, p.tmp);
    w.start();
    // No events have been processed since start, so even a worker that is already done still shows
    // as Running.
    EXPECT_FALSE(w.isFinished());
    EXPECT_EQ(w.result(), WidgetConverterBase::Running);
    w.abort();
    EXPECT_TRUE(w.isFinished());
    EXPECT_EQ(w.result(), WidgetConverterBase::Aborted);
    ASSERT_TRUE(vkdtest::wait_until([&] { return w.thread()->isFinished(); }));
    QCoreApplication::processEvents(); // the worker's end reaches the widget
    // The worker's late end must not overwrite Aborted with Done or another result.
    EXPECT_EQ(w.result(), WidgetConverterBase::Aborted);
}

TEST(WidgetConverterMdf4, LeftoverTemporaryFilesAreReportedAndKept)
{
    const Paths p = paths(dltest::cleanRawLog(vkdtest::outputDir()));
    FakePrompter boxes;
    {
        WidgetConverterMdf4 w(nullptr, p.input, p.output, p.tmp);
        runToEnd(w);
        ASSERT_TRUE(vkdtest::wait_until([&] { return w.thread()->isFinished(); }));
        // Made after the conversion ended, so it is no file of the worker's. The dot makes it
        // hidden, and it must block the removal all the same.
        QFile stray(p.tmp + QStringLiteral("/.stray"));
        ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
    }
    // The box comes from the destructor, hence the check after the scope.
    ASSERT_EQ(boxes.seen.size(), 1);
    EXPECT_EQ(boxes.seen[0].title, QStringLiteral("File-conversion cleanup incomplete"));
    EXPECT_EQ(boxes.seen[0].text, QStringLiteral("Conversion cleanup incomplete for file %1. Unable to cleanup "
                                                 "temporary files within directory %2.")
                                      .arg(p.input, p.tmp));
    EXPECT_TRUE(QFileInfo::exists(p.tmp + QStringLiteral("/.stray")));
}

// The cancel request may meet the worker at any point of its life, also after it released itself: the flag it
// sets is shared, never a member of the released worker. Run under ASan and TSan.
TEST(WidgetConverterMdf4, AbortAndDestructionRacingTheWorkersEnd)
{
    const QString input = dltest::cleanRawLog(vkdtest::outputDir());
    FakePrompter boxes;
    // The number of event rounds before the end goes from 0 to 39, to meet the worker at different
    // moments. Even values abort first, odd ones go straight to destruction: 6 gives six rounds
    // and an abort, 7 gives seven rounds and none.
    for (int spins = 0; spins < 40; ++spins) {
        SCOPED_TRACE(spins);
        // Separate names per pass keep the folder or file of one conversion out of the next one's
        // way.
        const QString tmp = vkdtest::outputPath(QStringLiteral("tmp_%1").arg(spins));
        const QString out = vkdtest::outputPath(QStringLiteral("out_%1.mf4").arg(spins));
        auto w = std::make_unique<WidgetConverterMdf4>(nullptr, input, out, tmp);
        w->start();
        for (int i = 0; i < spins; ++i) {
            QCoreApplication::processEvents();
            QThread::yieldCurrentThread();
        }
        if (spins % 2 == 0)
            w->abort();
        // Holds by itself for odd values; for even ones the result must be Aborted however far the
        // worker had come.
        EXPECT_TRUE(spins % 2 == 1 || w->result() == WidgetConverterBase::Aborted);
        w.reset(); // waits for a conversion still running
        EXPECT_FALSE(QFileInfo::exists(tmp));
    }
    EXPECT_TRUE(boxes.seen.isEmpty()) << boxes.titles().join(QLatin1Char(',')).toStdString();
}

} // namespace

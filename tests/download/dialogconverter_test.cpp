/*
 * Builds the conversion dialog on files in a test output area and checks the names it hands out,
 * its verdict, its cancel and what it cleans up. A test gives the dialog input paths, an output
 * folder and format bits, reads the pages through widgets() and the controls by object name, and
 * waits on isPollingDone() for the end of the conversions. The converter folder and the
 * VKD_RLD2XXX_MODE variable belong to the whole process, so a test that changes them sets them
 * back at its end. One test starts this same executable again as a child that gets killed, and the
 * two halves meet through an environment variable and the files left on disk.
 */
#include "conversion_tmp_folders.h"
#include "dialogconverter.h"
#include "download_test_util.h"
#include "fakes.h"
#include "ui_dialogconverter.h"
#include "wait_until.h"
#include "widgetconverterrld2xxx.h"
#include "workerconvertmdf4.h"

#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QSysInfo>
#include <gtest/gtest.h>

#include <csignal>
#include <memory>

namespace {

// The folder is removed and made again, because files left by an earlier run would change the
// names a dialog picks. Some tests pass the text of a case as the name, so these texts must differ
// from one another and be usable as folder names.
QString folderOf(const char* name)
{
    const QString dir = vkdtest::outputPath(QString::fromLatin1(name));
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    return dir;
}

// Leaves an empty file, also where one with content was before, since WriteOnly truncates. The
// folder must exist already; open() makes the file but not its parents.
void touch(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
}

// What a dialog displays, in a form that can be compared. The first three lists run in parallel in
// the first test's table: entry i of each belongs to page i.
struct Shown {
    QStringList outputs;
    QStringList tmpDirs;
    QStringList items;
    QString title;
    QString label;
};

// Takes bare file names instead of full paths, so the expected values don't depend on where the
// output area lies. Call it straight after construction when the label matters: the verdict
// replaces the text of labelTop later.
Shown shown(DialogConverter& d)
{
    Shown s;
    for (WidgetConverterBase* w : d.widgets()) {
        s.outputs << QFileInfo(w->getOutputFile()).fileName();
        s.tmpDirs << QFileInfo(w->getTmpDir()).fileName();
    }
    // The controls are found by their object names in the form, so renaming one there makes
    // findChild return null and the test crash here.
    auto* box = d.findChild<QComboBox*>(QStringLiteral("comboBoxFiles"));
    for (int i = 0; i < box->count(); ++i)
        s.items << box->itemText(i);
    s.title = d.windowTitle();
    s.label = d.findChild<QLabel*>(QStringLiteral("labelTop"))->text();
    return s;
}

// Waits for the verdict; the dialog is deleted by the test.
bool waitForVerdict(DialogConverter& d)
{
    return vkdtest::wait_until([&] { return d.isPollingDone(); }, 60000);
}

// The input files are never created, as only their names count here. The table pins three separate
// rules: how output names avoid collisions, how temporary folders are numbered and what the title
// and top line say.
TEST(DialogConverter, OneWidgetPerFileAndFormatWithTheExamplesNames)
{
    FakePrompter boxes;
    // This folder was just emptied, so the BLF and ASC pages find no program in it to run.
    WidgetConverterRld2XXX::setConverterFolder(folderOf("no_converter"));
    struct Case {
        const char* what;
        QStringList inputs;   // file names in their folders ("sub/x" for another folder)
        QStringList existing; // in the output folder before
        ConversionGlobal::OutputFormatFlags formats;
        Shown expected;
    };
    // Pages run file by file and, within a file, MDF4 before BLF, while the title lists .blf
    // before .mf4. Numbered temporary folders go to the MDF4 pages; the others report plain tmp.
    // The name counter carries on from file to file: with A.mf4 and B.mf4 present, A takes _1 and
    // B goes on with _2. Two inputs called A.rld collide although no output exists yet, so the
    // second becomes A_1.mf4. With no known format there is no page, and the label keeps the
    // form's placeholder text.
    const Case cases[] = {
        {"two files, MDF4 and BLF",
         {"A.rld", "B.rld"},
         {},
         ConversionGlobal::MDF4 | ConversionGlobal::BLF,
         {{"A.mf4", "A.blf", "B.mf4", "B.blf"},
          {"tmp_1", "tmp", "tmp_2", "tmp"},
          {"A", "A", "B", "B"},
          " Converting to .blf .mf4 ",
          "...converting 4 files..."}},
        {"existing outputs share the name counter",
         {"A.rld", "B.rld"},
         {"A.mf4", "B.mf4"},
         ConversionGlobal::MDF4,
         {{"A_1.mf4", "B_2.mf4"}, {"tmp_1", "tmp_2"}, {"A", "B"}, " Converting to .mf4 ", "...converting 2 files..."}},
        {"same name from two folders",
         {"A.rld", "sub/A.rld"},
         {},
         ConversionGlobal::MDF4,
         {{"A.mf4", "A_1.mf4"}, {"tmp_1", "tmp_2"}, {"A", "A"}, " Converting to .mf4 ", "...converting 2 files..."}},
        {"an existing tmp_1 is skipped",
         {"A.rld", "B.rld"},
         {"tmp_1/"},
         ConversionGlobal::MDF4,
         {{"A.mf4", "B.mf4"}, {"tmp_2", "tmp_3"}, {"A", "B"}, " Converting to .mf4 ", "...converting 2 files..."}},
        {"base name up to the first dot",
         {"run.1.part.rld"},
         {},
         ConversionGlobal::ASC | ConversionGlobal::ASC_ZIP,
         {{"run.asc", "run.asc.zip"},
          {"tmp", "tmp"},
          {"run", "run"},
          " Converting to .asc .asc.zip ",
          "...converting 2 files..."}},
        {"an unknown format bit makes nothing",
         {"A.rld"},
         {},
         ConversionGlobal::OutputFormatFlags(16),
         {{}, {}, {}, " Converting to ", "TextLabel"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString out = folderOf(c.what);
        for (const QString& e : c.existing) {
            // A trailing slash in the table marks a folder to create, as for tmp_1/; any other
            // entry becomes an empty file.
            if (e.endsWith(QLatin1Char('/')))
                QDir().mkpath(out + QLatin1Char('/') + e);
            else
                touch(out + QLatin1Char('/') + e);
        }
        QStringList files;
        for (const QString& in : c.inputs)
            files << out + QStringLiteral("/in/") + in;
        auto* d = new DialogConverter(nullptr, files, out, false, c.formats);
        // Read before the event loop runs again, while the top line still tells how many files are
        // being converted.
        const Shown s = shown(*d);
        EXPECT_EQ(s.outputs, c.expected.outputs);
        EXPECT_EQ(s.tmpDirs, c.expected.tmpDirs);
        EXPECT_EQ(s.items, c.expected.items);
        EXPECT_EQ(s.title, c.expected.title);
        EXPECT_EQ(s.label, c.expected.label);
        // The first page alone is open at the start. isHidden() gives the page's own state and
        // doesn't depend on whether the dialog itself is on the screen, as isVisible() would.
        for (size_t i = 0; i < d->widgets().size(); ++i)
            EXPECT_EQ(d->widgets()[i]->isHidden(), i != 0);
        // The dialog is deleted after its conversions have ended, so none of them runs on into the
        // next case.
        ASSERT_TRUE(waitForVerdict(*d));
        delete d;
    }
    WidgetConverterRld2XXX::setConverterFolder(QString());
}

// The verdict is the dialog's own last word: its top line and OK, with no box stacked over it, so that the
// end of a conversion asks for one confirmation.
TEST(DialogConverter, VerdictAfterAllConversionsEnded)
{
    struct Case {
        const char* what;
        bool withJunk; // the second file converts with errors
        bool sequential;
        QString verdict;
        bool red;
    };
    const Case cases[] = {
        {"all clean, parallel", false, false, QStringLiteral("All conversion(s) finished, no errors were detected."),
         false},
        {"one with errors, sequential", true, true,
         QStringLiteral("Errors where detected during conversion, please check status-tab for details"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakePrompter boxes;
        const QString out = folderOf(c.what);
        // The second clean log needs a name of its own, because both are written to the same
        // folder and would otherwise be one file.
        const QStringList files{dltest::cleanRawLog(out + QStringLiteral("/in")),
                                c.withJunk ? dltest::rawLogWithJunk(out + QStringLiteral("/in"))
                                           : dltest::cleanRawLog(out + QStringLiteral("/in"), "second.rld")};
        auto* d = new DialogConverter(nullptr, files, out, c.sequential, ConversionGlobal::MDF4);
        auto* ok = d->findChild<QPushButton*>(QStringLiteral("pushButtonOk"));
        auto* label = d->findChild<QLabel*>(QStringLiteral("labelTop"));
        // Taken before the verdict, so that the clean case is compared with the colour the label
        // really had and not with an assumed one.
        const QColor usual = label->palette().color(QPalette::WindowText);
        EXPECT_FALSE(ok->isEnabled());
        // In sequence the second page has to wait for the first. This is checked before the event
        // loop runs, so the first conversion can't have handed over yet.
        if (c.sequential) {
            EXPECT_EQ(label->text(), QStringLiteral("...converting file 1 of 2..."));
            EXPECT_EQ(d->widgets()[1]->result(), WidgetConverterBase::NotStarted);
        }
        ASSERT_TRUE(waitForVerdict(*d));
        EXPECT_TRUE(ok->isEnabled());
        EXPECT_TRUE(ok->isDefault());
        EXPECT_FALSE(d->findChild<QPushButton*>(QStringLiteral("pushButtonCancel"))->isEnabled());
        EXPECT_EQ(label->text(), QStringLiteral("...conversion of 2 file(s) finished...\n") + c.verdict);
        EXPECT_EQ(label->palette().color(QPalette::WindowText), c.red ? QColor(Qt::red) : usual);
        EXPECT_TRUE(boxes.seen.isEmpty());
        // QPointer turns null when its object is destroyed, so the deletion can be watched without
        // touching a dangling pointer.
        QPointer<DialogConverter> alive(d);
        ok->click();
        ASSERT_TRUE(dltest::waitDeleted(alive)) << "OK closes and deletes the dialog";
    }
}

// With no file there is no conversion whose end could trigger the verdict. The dialog must still
// reach it, counting 0 files and reporting no errors, instead of waiting for ever.
TEST(DialogConverter, EmptyListEndsAtTheFirstTick)
{
    FakePrompter boxes;
    auto* d = new DialogConverter(nullptr, {}, folderOf("empty"), false, ConversionGlobal::MDF4);
    ASSERT_TRUE(waitForVerdict(*d));
    EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("labelTop"))->text(),
              QStringLiteral("...conversion of 0 file(s) finished...\nAll conversion(s) finished, no errors were "
                             "detected."));
    EXPECT_TRUE(boxes.seen.isEmpty());
    delete d;
}

// Cancel has to reach a page whose outside process is running as well as the page beside it. The
// results are read directly after the click, so aborting happens within the click, while the
// deletion of the dialog is waited for.
TEST(DialogConverter, CancelAbortsWhatRunsAndDeletesTheDialog)
{
    FakePrompter boxes;
    WidgetConverterRld2XXX::setConverterFolder(QStringLiteral(VKD_CONVERTER_STANDIN_DIR));
    // The process that the page starts inherits this variable. The test counts on that process
    // still running when Cancel is clicked; one that had ended by itself would leave nothing to
    // abort.
    qputenv("VKD_RLD2XXX_MODE", "hang");
    const QString out = folderOf("cancel");
    QPointer<DialogConverter> d = new DialogConverter(nullptr, {dltest::cleanRawLog(out + QStringLiteral("/in"))}, out,
                                                      false, ConversionGlobal::BLF | ConversionGlobal::ASC);
    d->show();
    auto* rld = qobject_cast<WidgetConverterRld2XXX*>(d->widgets()[0]);
    // Clicking earlier would test the abort of a process that is still starting, which is another
    // case.
    ASSERT_TRUE(vkdtest::wait_until([&] { return rld->process()->state() == QProcess::Running; }));
    d->findChild<QPushButton*>(QStringLiteral("pushButtonCancel"))->click();
    EXPECT_EQ(rld->result(), WidgetConverterBase::Aborted);
    EXPECT_EQ(d->widgets()[1]->result(), WidgetConverterBase::Aborted);
    ASSERT_TRUE(dltest::waitDeleted(d));
    EXPECT_TRUE(boxes.seen.isEmpty()) << "no verdict after a cancel";
    qunsetenv("VKD_RLD2XXX_MODE");
    WidgetConverterRld2XXX::setConverterFolder(QString());
}

// Choosing row 1 must hide page 0 and open page 1.
TEST(DialogConverter, SelectorShowsOneWidget)
{
    FakePrompter boxes;
    WidgetConverterRld2XXX::setConverterFolder(folderOf("no_converter_sel"));
    const QString out = folderOf("selector");
    // This dialog lives on the stack, so the test must not click OK or Cancel: both make the
    // dialog delete itself.
    DialogConverter d(nullptr, {out + QStringLiteral("/A.rld"), out + QStringLiteral("/B.rld")}, out, false,
                      ConversionGlobal::BLF);
    d.findChild<QComboBox*>(QStringLiteral("comboBoxFiles"))->setCurrentIndex(1);
    EXPECT_TRUE(d.widgets()[0]->isHidden());
    EXPECT_FALSE(d.widgets()[1]->isHidden());
    WidgetConverterRld2XXX::setConverterFolder(QString());
}

// The bytes of a file; empty when it cannot be read.
QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Hidden entries are included so that no leftover escapes the check, and the order by name lets a
// test compare the whole list at once.
QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Two converter windows (the window is not modal) convert raw logs of one name from two event folders into one
// output folder at the same time. Both chose the same name when they were built; each ends with a complete file
// of its own, the same as a conversion alone gives, and no file is lost or left half.
TEST(DialogConverter, TwoConversionsIntoOneFolderEndWithTwoCompleteFiles)
{
    FakePrompter boxes;
    const QString inputs = folderOf("two_conversions_inputs");
    const QString first = dltest::cleanRawLog(inputs + QStringLiteral("/event_a"), QStringLiteral("LOG.rld"));
    const QString second = dltest::cleanRawLog(inputs + QStringLiteral("/event_b"), QStringLiteral("LOG.rld"));
    // The reference comes from a conversion that has its folder to itself. Comparing with it later
    // shows whether two simultaneous conversions disturbed each other's bytes. That holds for both
    // inputs because cleanRawLog is expected to write the same log into both event folders.
    const QString reference = folderOf("two_conversions_reference");
    {
        DialogConverter alone(nullptr, {first}, reference, false, ConversionGlobal::MDF4);
        ASSERT_TRUE(waitForVerdict(alone));
    }
    const QByteArray expected = bytesOf(reference + QStringLiteral("/LOG.mf4"));
    // This check must come first: bytesOf gives an empty array for an unreadable file, and two
    // empty arrays would compare as equal further down.
    ASSERT_TRUE(expected.startsWith("MDF     ")) << "a finished file";
    boxes.seen.clear();

    const QString out = folderOf("two_conversions");
    auto a = std::make_unique<DialogConverter>(nullptr, QStringList{first}, out, false, ConversionGlobal::MDF4);
    auto b = std::make_unique<DialogConverter>(nullptr, QStringList{second}, out, false, ConversionGlobal::MDF4);
    EXPECT_EQ(shown(*a).outputs, QStringList{QStringLiteral("LOG.mf4")});
    EXPECT_EQ(shown(*b).outputs, QStringList{QStringLiteral("LOG.mf4")}) << "both chose the name while it was free";
    ASSERT_TRUE(waitForVerdict(*a));
    ASSERT_TRUE(waitForVerdict(*b));
    QCoreApplication::processEvents(); // the names the files took reach their pages
    const QString outA = a->widgets()[0]->getOutputFile();
    const QString outB = b->widgets()[0]->getOutputFile();
    // Compared as a set, because either window may finish first and so keep the plain name.
    EXPECT_EQ(QSet<QString>({QFileInfo(outA).fileName(), QFileInfo(outB).fileName()}),
              QSet<QString>({QStringLiteral("LOG.mf4"), QStringLiteral("LOG_1.mf4")}));
    EXPECT_EQ(a->widgets()[0]->result(), WidgetConverterBase::Done);
    EXPECT_EQ(b->widgets()[0]->result(), WidgetConverterBase::Done);
    // The comparison is made inside EXPECT_TRUE, since EXPECT_EQ would print both binary files on
    // a mismatch.
    EXPECT_TRUE(bytesOf(outA) == expected);
    EXPECT_TRUE(bytesOf(outB) == expected);
    // Finds the page that had to give way, whichever it was; the message about the new name is
    // expected in that page's status text.
    const QString renamed = QFileInfo(outA).fileName() == QLatin1String("LOG_1.mf4") ? dltest::statusText(*a->widgets()[0])
                                                                                    : dltest::statusText(*b->widgets()[0]);
    EXPECT_TRUE(renamed.contains(QStringLiteral("%1 exists meanwhile, the MDF4-File is %2")
                                     .arg(out + QStringLiteral("/LOG.mf4"), out + QStringLiteral("/LOG_1.mf4"))))
        << renamed.toStdString();
    // Both windows go before the folder is listed. After that neither a temporary folder nor a
    // partial file may remain beside the two results.
    a.reset();
    b.reset();
    EXPECT_EQ(entriesOf(out), (QStringList{QStringLiteral("LOG.mf4"), QStringLiteral("LOG_1.mf4")}));
    EXPECT_TRUE(boxes.seen.isEmpty());
}

// Run by WhatAKilledConversionLeftIsRemovedByTheNextOne in a process of its own: a conversion as the MDF4 page
// runs it (a locked temporary folder, the worker), which is killed half way through writing its file.
TEST(KilledConversion, ChildIsKilledWhileWriting)
{
    // In an ordinary run the variable is not set and the test skips itself. Otherwise it holds
    // three paths joined by a bar: the input, the output and the temporary folder. A path with a
    // bar in it would give more than three parts and fail the size check.
    const QByteArray job = qgetenv("VKD_KILL_WHILE_WRITING");
    if (job.isEmpty())
        GTEST_SKIP() << "only as the process that WhatAKilledConversionLeftIsRemovedByTheNextOne kills";
    const QStringList parts = QString::fromUtf8(job).split(QLatin1Char('|'));
    ASSERT_EQ(parts.size(), 3);
    ASSERT_TRUE(QDir().mkpath(parts[2]));
    // The lock goes in before the work starts. It is what lets the next conversion see that the
    // owner of this folder has ended.
    ASSERT_TRUE(conversion_tmp_folders::writeLock(parts[2]));
    WorkerConvertMDF4 worker(nullptr, parts[0], parts[1], parts[2]);
    QObject::connect(&worker, &WorkerConvertMDF4::sig_progress, [](int percent) {
        // SIGKILL can't be caught, so no destructor and no clean-up code runs after it. process()
        // is called directly in this thread and the lambda runs inside the signal, so the kill
        // strikes in the middle of the worker's writing.
        if (percent >= 75) // parsed, and half of the file written
            ::raise(SIGKILL);
    });
    worker.process();
    FAIL() << "the conversion ended before it was killed";
}

// A conversion killed while it wrote (kill -9, a crash, a power loss) leaves no file under the output name,
// only its partial file and its temporary folder; the next conversion into the folder removes both and takes
// the output name itself.
TEST(DialogConverter, WhatAKilledConversionLeftIsRemovedByTheNextOne)
{
    FakePrompter boxes;
    const QString input = dltest::cleanRawLog(folderOf("killed_input"), QStringLiteral("BIG.rld"));
    const QString out = folderOf("killed");
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The child gets the parent's environment plus this job. The temporary folder is tmp_1, the
    // name the first MDF4 page of a dialog would choose in an empty output folder.
    env.insert(QStringLiteral("VKD_KILL_WHILE_WRITING"),
               QStringList{input, out + QStringLiteral("/BIG.mf4"), out + QStringLiteral("/tmp_1")}.join(QLatin1Char('|')));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    // The filter limits the child to the one test; without it the child would run the whole suite,
    // this test included.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=KilledConversion.ChildIsKilledWhileWriting")});
    ASSERT_TRUE(child.waitForFinished(120000));
    // Qt reports a process ended by a signal as CrashExit. A skipped or failed child exits
    // normally, so this also catches a job that never arrived.
    ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << "the child was not killed";

    EXPECT_FALSE(QFileInfo::exists(out + QStringLiteral("/BIG.mf4")));
    // The partial file carries both the output name and the temporary folder's name, which ties it
    // to that folder. It begins with the MDF mark of an unfinished file, where a complete one
    // begins with "MDF     ".
    EXPECT_TRUE(bytesOf(out + QStringLiteral("/BIG.mf4.tmp_1.part")).startsWith("UnFinMF "));
    const QStringList left = entriesOf(out + QStringLiteral("/tmp_1"));
    EXPECT_TRUE(left.contains(QLatin1String(conversion_tmp_folders::kLockName)));
    EXPECT_FALSE(left.filter(QRegularExpression(QStringLiteral("\\.bin$"))).isEmpty()) << left.join(',').toStdString();

    // The leftovers are removed during construction: the names are read right after it, and a
    // tmp_1 still lying there would have pushed the page on to tmp_2.
    auto next = std::make_unique<DialogConverter>(nullptr, QStringList{input}, out, false, ConversionGlobal::MDF4);
    EXPECT_EQ(shown(*next).outputs, QStringList{QStringLiteral("BIG.mf4")});
    EXPECT_EQ(shown(*next).tmpDirs, QStringList{QStringLiteral("tmp_1")}) << "the old folder is gone";
    ASSERT_TRUE(waitForVerdict(*next));
    EXPECT_EQ(next->widgets()[0]->result(), WidgetConverterBase::Done);
    EXPECT_TRUE(bytesOf(out + QStringLiteral("/BIG.mf4")).startsWith("MDF     "));
    next.reset();
    EXPECT_EQ(entriesOf(out), QStringList{QStringLiteral("BIG.mf4")});
}

// Only what a conversion of this host that no longer runs left behind goes; everything else in the output
// folder is the user's or a running conversion's.
TEST(ConversionTmpFolders, OnlyWhatEndedConversionsOfThisHostLeftIsRemoved)
{
    QProcess ended;
    ended.start(QStringLiteral("true"), QStringList());
    ASSERT_TRUE(ended.waitForStarted(10000));
    // Read before waiting for the end, because QProcess reports 0 once the process has finished.
    // The number then belongs to a process that has ended, which is what a stale lock needs.
    const qint64 endedPid = ended.processId();
    ASSERT_TRUE(ended.waitForFinished(10000));
    ASSERT_GT(endedPid, 0);
    const QByteArray deadPid = QByteArray::number(endedPid);
    const QByteArray host = QSysInfo::machineHostName().toUtf8();
    const QByteArray livePid = QByteArray::number(QCoreApplication::applicationPid());
    const QString out = folderOf("tmp_folders");
    // One temporary folder, with the lock text to put in it and the fate expected for it. removed
    // means that the folder itself goes, which differs from losing just the conversion's files.
    struct Folder {
        const char* name;
        QByteArray lock; // empty: none
        bool userFile;
        bool removed;
    };
    // tmp_1 alone meets all the conditions: a conversion's folder name, a readable lock, this
    // host, an ended process and nothing foreign inside. The other rows break one condition each.
    // tmp_5 is the halfway case: its .bin and .part files go, but the folder stays because of
    // notes.txt.
    const Folder folders[] = {
        {"tmp_1", "pid=" + deadPid + "\nhost=" + host + "\n", false, true},
        {"tmp_2", "pid=" + livePid + "\nhost=" + host + "\n", false, false},  // a running conversion
        {"tmp_3", QByteArray(), false, false},                                 // no lock: the user's
        {"tmp_4", "pid=" + deadPid + "\nhost=another-pc\n", false, false},    // another host's
        {"tmp_5", "pid=" + deadPid + "\nhost=" + host + "\n", true, false},   // holds a file of the user's
        {"tmp_6", "pid=x\nhost=" + host + "\n", false, false},                // a lock that says nothing
        {"tmpx", "pid=" + deadPid + "\nhost=" + host + "\n", false, false},   // no conversion's folder name
    };
    for (const Folder& f : folders) {
        const QString dir = out + QLatin1Char('/') + QLatin1String(f.name);
        QDir().mkpath(dir);
        touch(dir + QStringLiteral("/CAN0_55d0c8.bin"));
        // The partial file lies in the output folder, not in the temporary one, and is matched
        // through the folder name within its own name.
        touch(out + QStringLiteral("/LOG.mf4.") + QLatin1String(f.name) + QStringLiteral(".part"));
        if (!f.lock.isEmpty()) {
            QFile lock(dir + QLatin1Char('/') + QLatin1String(conversion_tmp_folders::kLockName));
            ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
            lock.write(f.lock);
        }
        if (f.userFile)
            touch(dir + QStringLiteral("/notes.txt"));
    }
    touch(out + QStringLiteral("/LOG.mf4"));
    // The returned list names folders that are gone entirely, so tmp_5 is missing from it although
    // files were removed there.
    EXPECT_EQ(conversion_tmp_folders::removeAbandoned(out), QStringList{out + QStringLiteral("/tmp_1")});
    for (const Folder& f : folders) {
        SCOPED_TRACE(f.name);
        const QString dir = out + QLatin1Char('/') + QLatin1String(f.name);
        EXPECT_EQ(QFileInfo::exists(dir), !f.removed);
        // For tmp_5 removed is false and userFile true, so cleaned is true: the folder must exist
        // while its .bin and .part are gone. For tmp_2 both are false and all three must still be
        // there.
        const bool cleaned = f.removed || f.userFile; // its conversion's files went
        EXPECT_EQ(QFileInfo::exists(dir + QStringLiteral("/CAN0_55d0c8.bin")), !cleaned);
        EXPECT_EQ(QFileInfo::exists(out + QStringLiteral("/LOG.mf4.") + QLatin1String(f.name) + QStringLiteral(".part")),
                  !cleaned);
    }
    EXPECT_TRUE(QFileInfo::exists(out + QStringLiteral("/tmp_5/notes.txt")));
    EXPECT_TRUE(QFileInfo::exists(out + QStringLiteral("/LOG.mf4")));
}

} // namespace

/*
 * Runs the download window against a simulated logger on a loopback address, from the first
 * request to the hand-over of raw logs to the converter. A Fixture supplies the served folder, the
 * event folder, a settings file and the logger; open() shows a window on them and ended() waits
 * until its OK button appears. The tests then compare the labels, the files on disk and the
 * requests the logger received. Knobs on the logger make it stall, cut a file off or keep its
 * connection open. The last tests check the progress figures and their texts without any window or
 * network.
 */
#include "dialogconverter.h"
#include "dialogtcpfiletransferclientdialog.h"
#include "download_progress.h"
#include "download_test_util.h"
#include "fakes.h"
#include "gap_meter.h"
#include "inisettingsfile.h"
#include "loopback.h"
#include "sim_logger_harness.h"
#include "tcpfileclient.h"
#include "test_output.h"
#include "wait_until.h"
#include "widgetconverterbase.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace {

// Gives each fixture number an address of its own. Loops count their number on, so they occupy 3
// and 4, 10 and 11, 13 and 14; one more case in such a loop may run into a number used by another
// test.
QHostAddress dialogAddress(int n)
{
    return vkdtest::loopback(vkdtest::LoopbackBlock::Download, 100 + n);
}

// A raw log of `size` bytes served from `dir`.
void serve(const QString& dir, const QString& name, int size)
{
    dltest::servedFile(dir, name, size);
}

QString text(QDialog& d, const char* label)
{
    return d.findChild<QLabel*>(QLatin1String(label))->text();
}

// The download window doesn't hand out the converter it opens, so it is looked for among the
// top-level windows. One left over from an earlier test would be found too, so a test that gets a
// converter must delete it.
QList<DialogConverter*> converterDialogs()
{
    QList<DialogConverter*> found;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* c = qobject_cast<DialogConverter*>(w))
            found << c;
    }
    return found;
}

// A download dialog on its own settings file and a simulated logger serving `served`.
struct Fixture {
    explicit Fixture(int n, const std::function<void(SimKnobs&)>& tune = {})
        : served(fresh(QStringLiteral("served_%1").arg(n))),
          eventFolder(fresh(QStringLiteral("Event Folder %1").arg(n))),
          settingsPath(vkdtest::outputPath(QStringLiteral("usr_settings.ini"))),
          settings((QFile::remove(settingsPath), settingsPath)),
          sim(dialogAddress(n), tune, (QDir().mkpath(served), served))
    {
    }
    // names and sizes belong together by position. The window is returned on the heap and the
    // caller has to see to its deletion.
    DialogTcpFileTransferClientDialog* open(const QStringList& names, const QList<qint64>& sizes,
                                            ConversionGlobal::OutputFormatFlags formats)
    {
        auto* d = new DialogTcpFileTransferClientDialog(nullptr, names, sizes, eventFolder, formats, sim.address(),
                                                        9999, &settings);
        d->show();
        return d;
    }
    static QString fresh(const QString& name)
    {
        const QString dir = vkdtest::outputPath(name);
        QDir(dir).removeRecursively();
        return dir;
    }
    QString raw(const QString& name) const { return eventFolder + QStringLiteral("/raw_log_data/") + name; }
    QString served;
    QString eventFolder;
    QString settingsPath;
    IniSettingsFile settings;
    vkdtest::SimulatedLogger sim;
};

// isVisibleTo() asks whether the button would show if the dialog did. This still works when the
// window has already closed in favour of the converter.
bool ended(QDialog& d)
{
    return vkdtest::wait_until(
        [&] { return d.findChild<QPushButton*>(QStringLiteral("pushButton_ok"))->isVisibleTo(&d); }, 60000);
}

// Covers a whole run: three files fetched one after another, a local name that is taken, and a
// file that is no raw log. LOG0001.rld exists with 3 bytes, so the new one is saved as
// LOG0001_nr_2.rld, and that changed name must be the one passed on to the converter.
TEST(DialogTcpFileTransferClientDialog, FetchesInTurnThenHandsRawLogsToTheConverter)
{
    FakePrompter boxes;
    Fixture f(1);
    serve(f.served, QStringLiteral("LOG0001.rld"), 300000);
    serve(f.served, QStringLiteral("LOG0002.RLD"), 5000);
    serve(f.served, QStringLiteral("notes.txt"), 10);
    serve(f.eventFolder + QStringLiteral("/raw_log_data"), QStringLiteral("LOG0001.rld"), 3); // kept
    auto* d = f.open({"LOG0001.rld", "LOG0002.RLD", "notes.txt"}, {300000, 5000, 10}, ConversionGlobal::MDF4);
    // The spy is attached before the event loop runs, since the window closes by itself at the end
    // of the download.
    QSignalSpy closed(d, &QDialog::rejected);
    EXPECT_EQ(text(*d, "label_title_status"), QStringLiteral("...initializing download..."));
    EXPECT_EQ(d->windowTitle(), QStringLiteral("File-Download"));
    ASSERT_TRUE(ended(*d));
    EXPECT_EQ(text(*d, "label_title_status"), QStringLiteral("Download finished."));
    EXPECT_EQ(text(*d, "label_current_file_nr_info"), QStringLiteral("3 of 3"));
    // This is the size of the last file, not the sum of all three.
    EXPECT_EQ(text(*d, "label_total_bytes"), QStringLiteral("10 Bytes"));
    EXPECT_FALSE(d->findChild<QPushButton*>(QStringLiteral("pushButton_Cancel"))->isVisibleTo(d));
    EXPECT_EQ(d->localPaths(), (QStringList{f.raw("LOG0001_nr_2.rld"), f.raw("LOG0002.RLD"), f.raw("notes.txt")}));
    EXPECT_EQ(QFileInfo(f.raw("LOG0001.rld")).size(), 3) << "an existing file is never overwritten";
    EXPECT_EQ(QFileInfo(f.raw("LOG0001_nr_2.rld")).size(), 300000);
    // One request per file in list order. The logger is asked for the original LOG0001.rld; the
    // _nr_2 is a local matter.
    EXPECT_EQ(f.sim.logger()->file_requests(),
              (QList<QByteArray>{"download_log_file=LOG0001.rld\r\n", "download_log_file=LOG0002.RLD\r\n",
                                 "download_log_file=notes.txt\r\n"}));
    EXPECT_EQ(f.settings.Get(QStringLiteral("download"), QStringLiteral("last_event_folder"), QString()),
              f.eventFolder);
    EXPECT_TRUE(QFile(f.settingsPath).exists());

    const QList<DialogConverter*> converters = converterDialogs();
    ASSERT_EQ(converters.size(), 1);
    // The converter takes over: the download window closes instead of waiting for an OK of its own.
    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(d->isVisible());
    EXPECT_TRUE(converters[0]->isVisible());
    // notes.txt is left out, while the ending in capitals of LOG0002.RLD counts as a raw log.
    ASSERT_EQ(converters[0]->widgets().size(), 2u) << "only the raw log files are converted";
    EXPECT_EQ(converters[0]->widgets()[0]->getInputFile(), f.raw("LOG0001_nr_2.rld"));
    EXPECT_EQ(converters[0]->widgets()[1]->getInputFile(), f.raw("LOG0002.RLD"));
    EXPECT_EQ(converters[0]->widgets()[0]->getOutputFile(), f.eventFolder + QStringLiteral("/LOG0001_nr_2.mf4"));
    ASSERT_TRUE(vkdtest::wait_until([&] { return converters[0]->isPollingDone(); }, 60000));
    delete converters[0];
    delete d;
}

// With no format chosen nothing takes over, so the window stays open for its own OK, unlike the
// run with a converter.
TEST(DialogTcpFileTransferClientDialog, NoFormatNoConverter)
{
    FakePrompter boxes;
    Fixture f(2);
    serve(f.served, QStringLiteral("a.rld"), 100);
    auto* d = f.open({"a.rld"}, {100}, ConversionGlobal::NONE);
    ASSERT_TRUE(ended(*d));
    EXPECT_EQ(text(*d, "label_title_status"), QStringLiteral("Download finished."));
    EXPECT_TRUE(converterDialogs().isEmpty());
    EXPECT_TRUE(d->isVisible()); // its OK is the one confirmation
    EXPECT_TRUE(d->findChild<QPushButton*>(QStringLiteral("pushButton_ok"))->isDefault());
    delete d;
}

// Two kinds of failure in the second of three files. A missing file is found out by asking, which
// makes 2 requests. A name with a path in it is refused before anything is sent, so the logger
// sees 1.
TEST(DialogTcpFileTransferClientDialog, AFailedFileStopsTheRest)
{
    struct Case {
        const char* what;
        QStringList names;
        QString failure;
        int requests;
    };
    // The failure names the file and the logger (the client's reason does so itself) and the files not fetched
    // after it.
    const Case cases[] = {
        {"missing on the logger",
         {"one.rld", "missing.rld", "three.rld"},
         QStringLiteral("The logger at %1 closed the connection before the first byte of missing.rld (it may have "
                        "been deleted).\nNot fetched: three.rld"),
         2},
        {"refused name",
         {"one.rld", "../three.rld", "three.rld"},
         QStringLiteral("The logger at %1 listed a log file whose name cannot be fetched: \"../three.rld\".\nNot "
                        "fetched: three.rld"),
         1},
    };
    int n = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakePrompter boxes;
        Fixture f(n++);
        vkdtest::GapMeter gaps;
        serve(f.served, QStringLiteral("one.rld"), 100);
        serve(f.served, QStringLiteral("three.rld"), 100);
        auto* d = f.open(c.names, {100, 100, 100}, ConversionGlobal::MDF4);
        ASSERT_TRUE(ended(*d));
        EXPECT_EQ(text(*d, "label_title_status"), QStringLiteral("Download failed."));
        auto* error = d->findChild<QLabel*>(QStringLiteral("label_error_txt"));
        EXPECT_TRUE(error->isVisibleTo(d));
        EXPECT_EQ(error->text().toStdString(), c.failure.arg(f.sim.address().toString()).toStdString());
        // The file completed before the failure is kept. Hidden files are listed as well, so a
        // partial file couldn't go unnoticed.
        EXPECT_EQ(QDir(f.eventFolder + QStringLiteral("/raw_log_data")).entryList(QDir::Files | QDir::Hidden),
                  QStringList{QStringLiteral("one.rld")});
        // Seen from raw_log_data, "../three.rld" would land here, directly in the event folder.
        EXPECT_FALSE(QFileInfo::exists(f.eventFolder + QStringLiteral("/three.rld")));
        EXPECT_EQ(f.sim.logger()->file_requests().size(), c.requests);
        // Formats were chosen and one raw log did arrive, but a failed download starts no
        // converter.
        EXPECT_TRUE(converterDialogs().isEmpty());
        EXPECT_LT(gaps.longest_ms(), 1000);
        delete d;
    }
}

// The logger stops after 100000 of 400000 bytes, so the transfer is certain to be still under way
// when Cancel is clicked.
TEST(DialogTcpFileTransferClientDialog, CancelDuringATransferDropsItsPartialFile)
{
    FakePrompter boxes;
    Fixture f(6, [](SimKnobs& k) { k.files.stall_after = 100000; });
    serve(f.served, QStringLiteral("big.rld"), 400000);
    QPointer<DialogTcpFileTransferClientDialog> d = f.open({"big.rld"}, {400000}, ConversionGlobal::MDF4);
    // The dialog is set to be deleted on rejection, so that the wait below sees the whole way from
    // the click to its destruction.
    QObject::connect(d.data(), &QDialog::rejected, d.data(), &QObject::deleteLater);
    // Waiting for exactly the stall point means that bytes have been received and there is
    // something to drop.
    ASSERT_TRUE(vkdtest::wait_until([&] { return d->fileClient()->get_bytesReceived() == 100000; }));
    EXPECT_TRUE(d->findChild<QWidget*>(QStringLiteral("frame_download_info"))->isVisibleTo(d));
    EXPECT_EQ(text(*d, "label_title_status"), QStringLiteral("...downloading..."));
    d->findChild<QPushButton*>(QStringLiteral("pushButton_Cancel"))->click();
    ASSERT_TRUE(dltest::waitDeleted(d));
    EXPECT_TRUE(QDir(f.eventFolder + QStringLiteral("/raw_log_data")).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_TRUE(converterDialogs().isEmpty());
}

// A logger that stops sending: the remaining time reads "--" while nothing comes, and the download fails on
// its own after the inactivity time, naming the file.
TEST(DialogTcpFileTransferClientDialog, StalledTransferShowsNoEstimateAndFails)
{
    FakePrompter boxes;
    Fixture f(8, [](SimKnobs& k) { k.files.stall_after = 100000; });
    vkdtest::GapMeter gaps;
    serve(f.served, QStringLiteral("big.rld"), 400000);
    auto* d = f.open({"big.rld"}, {400000}, ConversionGlobal::MDF4);
    // Shortens the wait for the failure. It must still leave time for the estimate to turn to "--"
    // while the status reads as downloading, because both are checked before the failure comes.
    d->fileClient()->set_inactivity_timeout_ms(4000);
    // An estimate while bytes come, then none once they stop.
    ASSERT_TRUE(
        vkdtest::wait_until([&] { return text(*d, "label_time_remaining").startsWith(QLatin1String("about")); }));
    EXPECT_EQ(d->fileClient()->get_bytesReceived(), 100000);
    ASSERT_TRUE(vkdtest::wait_until([&] { return text(*d, "label_time_remaining") == QStringLiteral("--"); }));
    EXPECT_EQ(text(*d, "label_title_status"), QStringLiteral("...downloading..."));
    ASSERT_TRUE(ended(*d));
    EXPECT_EQ(text(*d, "label_title_status"), QStringLiteral("Download failed."));
    EXPECT_EQ(text(*d, "label_error_txt").toStdString(),
              QStringLiteral("No data came for 20 s while fetching big.rld from the logger at %1 (100000 of 400000 "
                             "bytes received)")
                  .arg(f.sim.address().toString())
                  .toStdString());
    EXPECT_TRUE(QDir(f.eventFolder + QStringLiteral("/raw_log_data")).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_LT(gaps.longest_ms(), 1000);
    delete d;
}

// An empty log file arrives as an empty local file, and the converter it is handed to says that it is empty.
TEST(DialogTcpFileTransferClientDialog, EmptyLogIsKeptAndTheConverterSaysSo)
{
    FakePrompter boxes;
    Fixture f(9);
    serve(f.served, QStringLiteral("empty.rld"), 0);
    auto* d = f.open({"empty.rld"}, {0}, ConversionGlobal::MDF4);
    ASSERT_TRUE(ended(*d));
    EXPECT_EQ(text(*d, "label_title_status"), QStringLiteral("Download finished."));
    ASSERT_TRUE(QFileInfo::exists(f.raw("empty.rld")));
    EXPECT_EQ(QFileInfo(f.raw("empty.rld")).size(), 0);
    const QList<DialogConverter*> converters = converterDialogs();
    ASSERT_EQ(converters.size(), 1);
    ASSERT_TRUE(vkdtest::wait_until([&] { return converters[0]->isPollingDone(); }, 60000));
    WidgetConverterBase* w = converters[0]->widgets()[0];
    EXPECT_EQ(w->result(), WidgetConverterBase::DoneWithErrors);
    EXPECT_TRUE(dltest::statusText(*w).contains(QStringLiteral("The log file is empty: ") + f.raw("empty.rld")))
        << dltest::statusText(*w).toStdString();
    EXPECT_FALSE(QFileInfo::exists(f.eventFolder + QStringLiteral("/empty.mf4")));
    delete converters[0];
    delete d;
}

// Several files in one window: each file's transfer starts from inside the end of the one before, whether that
// one ended on the last byte or on the logger's close after it. Every round fetches every file.
TEST(DialogTcpFileTransferClientDialog, ThreeFilesInOneWindowEveryTime)
{
    struct Case {
        const char* what;
        std::function<void(SimKnobs&)> tune;
    };
    const Case cases[] = {
        {"the logger closes each connection after its file", {}},
        {"the logger keeps each connection open after its file", [](SimKnobs& k) { k.files.keep_open = true; }},
    };
    const QStringList names{QStringLiteral("LOG_A.rld"), QStringLiteral("LOG_B.rld"), QStringLiteral("LOG_C.rld")};
    // The sizes are 1, 3 and 3 MiB.
    const QList<qint64> sizes{1 << 20, 3 << 20, 3 << 20};
    int n = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakePrompter boxes;
        Fixture f(n++, c.tune);
        QList<QByteArray> served;
        for (int i = 0; i < names.size(); ++i)
            served << dltest::servedFile(f.served, names[i], int(sizes[i]));
        for (int round = 0; round < 20; ++round) {
            SCOPED_TRACE(round);
            // Without this the second round would find the names taken and save under _nr_2, and
            // the comparison below would read the files of the round before.
            QDir(f.eventFolder).removeRecursively();
            auto* d = f.open(names, sizes, ConversionGlobal::NONE);
            ASSERT_TRUE(ended(*d));
            ASSERT_EQ(text(*d, "label_title_status"), QStringLiteral("Download finished."))
                << text(*d, "label_error_txt").toStdString();
            for (int i = 0; i < names.size(); ++i)
                EXPECT_TRUE(dltest::contents(f.raw(names[i])) == served[i]) << names[i].toStdString();
            delete d;
        }
        // 20 rounds of 3 files give exactly 60 requests; a file fetched twice or a silent retry
        // would show here.
        EXPECT_EQ(f.sim.logger()->file_requests().size(), 20 * names.size());
    }
}

// The second of three files really is cut off by the logger: its message gives that reason, not another's. The
// first file's end comes through the logger's close in some rounds and on its last byte in others.
TEST(DialogTcpFileTransferClientDialog, ASecondFileCutOffSaysSo)
{
    FakePrompter boxes;
    // The limit of 2 MiB lies between the sizes: LOG_A with 1 MiB passes whole, LOG_B with 3 MiB
    // is cut after 2097152 of its 3145728 bytes.
    Fixture f(12, [](SimKnobs& k) { k.files.close_after = 2 << 20; });
    vkdtest::GapMeter gaps;
    const QStringList names{QStringLiteral("LOG_A.rld"), QStringLiteral("LOG_B.rld"), QStringLiteral("LOG_C.rld")};
    const QList<qint64> sizes{1 << 20, 3 << 20, 3 << 20};
    for (int i = 0; i < names.size(); ++i)
        dltest::servedFile(f.served, names[i], int(sizes[i]));
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        QDir(f.eventFolder).removeRecursively();
        auto* d = f.open(names, sizes, ConversionGlobal::NONE);
        ASSERT_TRUE(ended(*d));
        EXPECT_EQ(text(*d, "label_title_status"), QStringLiteral("Download failed."));
        const QString error = text(*d, "label_error_txt");
        EXPECT_TRUE(error.contains(QStringLiteral("while fetching LOG_B.rld from the logger at %1 (2097152 of 3145728 "
                                                  "bytes received)")
                                       .arg(f.sim.address().toString())))
            << error.toStdString();
        // The file that was never started is named after the reason, so the user knows what is
        // still to be fetched.
        EXPECT_TRUE(error.endsWith(QStringLiteral("\nNot fetched: LOG_C.rld"))) << error.toStdString();
        EXPECT_EQ(QDir(f.eventFolder + QStringLiteral("/raw_log_data")).entryList(QDir::Files | QDir::Hidden),
                  QStringList{QStringLiteral("LOG_A.rld")});
        delete d;
    }
    EXPECT_EQ(f.sim.logger()->file_requests().size(), 5 * 2) << "the third file is never asked for";
    EXPECT_LT(gaps.longest_ms(), 1000);
}

// Two windows fetch one log file into one folder at the same time: each claims a name of its own, and the one
// that finds its name taken when its file is complete takes the next free one. Nothing is replaced.
TEST(DialogTcpFileTransferClientDialog, TwoWindowsOneFileOneFolderReplaceNothing)
{
    struct Case {
        const char* what;
        bool existing;
        QStringList expected;
    };
    const Case cases[] = {
        {"empty folder", false, {"LOG.rld", "LOG_nr_2.rld"}},
        {"the name is taken already", true, {"LOG.rld", "LOG_nr_2.rld", "LOG_nr_3.rld"}},
    };
    int n = 13;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakePrompter boxes;
        Fixture f(n++);
        const QByteArray bytes = dltest::servedFile(f.served, QStringLiteral("LOG.rld"), 2 << 20);
        // The earlier file has 3 bytes against 2 MiB for the new ones, so its size alone tells
        // whether it was replaced.
        if (c.existing)
            serve(f.eventFolder + QStringLiteral("/raw_log_data"), QStringLiteral("LOG.rld"), 3);
        // Both windows choose their names before either file has arrived.
        auto* first = f.open({"LOG.rld"}, {2 << 20}, ConversionGlobal::NONE);
        auto* second = f.open({"LOG.rld"}, {2 << 20}, ConversionGlobal::NONE);
        ASSERT_TRUE(ended(*first));
        ASSERT_TRUE(ended(*second));
        EXPECT_EQ(text(*first, "label_title_status"), QStringLiteral("Download finished."));
        EXPECT_EQ(text(*second, "label_title_status"), QStringLiteral("Download finished."));
        QDir raw(f.eventFolder + QStringLiteral("/raw_log_data"));
        const QStringList found = raw.entryList(QDir::Files | QDir::Hidden, QDir::Name);
        EXPECT_EQ(found, c.expected) << found.join(QLatin1Char(' ')).toStdString();
        if (c.existing) {
            EXPECT_EQ(QFileInfo(f.raw(QStringLiteral("LOG.rld"))).size(), 3) << "the earlier file stays";
        }
        // value(0) gives an empty string when the list is empty, so a missing path fails the
        // checks instead of crashing the test.
        const QString a = first->localPaths().value(0);
        const QString b = second->localPaths().value(0);
        EXPECT_NE(a, b) << a.toStdString();
        EXPECT_TRUE(dltest::contents(a) == bytes) << a.toStdString();
        EXPECT_TRUE(dltest::contents(b) == bytes) << b.toStdString();
        delete first;
        delete second;
    }
}

// A regular file stands where the parent folder should be, so creating the event folder must fail.
TEST(DialogTcpFileTransferClientDialog, EventFolderThatCannotBeMade)
{
    FakePrompter boxes;
    Fixture f(7);
    QFile blocker(vkdtest::outputPath(QStringLiteral("a_file")));
    blocker.open(QIODevice::WriteOnly);
    // Changed before open(), which passes the folder to the dialog.
    f.eventFolder = blocker.fileName() + QStringLiteral("/events");
    QPointer<DialogTcpFileTransferClientDialog> d = f.open({"x.rld"}, {1}, ConversionGlobal::MDF4);
    bool rejected = false;
    // Connected after the window is shown and still in time, because the failure comes out of the
    // event loop and not out of the constructor.
    QObject::connect(d.data(), &QDialog::rejected, [&] { rejected = true; });
    ASSERT_TRUE(vkdtest::wait_until([&] { return rejected; }));
    ASSERT_EQ(boxes.seen.size(), 1);
    EXPECT_EQ(boxes.seen[0].title, QStringLiteral("Error"));
    EXPECT_TRUE(boxes.seen[0].text.startsWith(QStringLiteral("Failed to create directory, ") + f.eventFolder
                                              + QStringLiteral(" \r\n")))
        << boxes.seen[0].text.toStdString();
    // The folder is tried before the logger is asked for anything, so a failure costs no transfer.
    EXPECT_TRUE(f.sim.logger()->file_requests().isEmpty());
    EXPECT_FALSE(QFile(f.settingsPath).exists()) << "the settings file is not touched";
    delete d;
}

// The edges of both texts. Very short times are raised, 3 seconds reading as 5, and 10 hours are
// still spelled out while 11 hours get the short form. Speeds turn bytes into bits: 1000000 bytes
// are 8000.000 Kbit/s, and one byte more switches to Mbit/s. 1562500 times 8 is 12.5 million bits,
// hence 12.500.
TEST(DownloadProgress, Texts)
{
    struct Remaining {
        qint64 seconds;
        const char* text;
    };
    const Remaining remaining[] = {
        {3, "about 5 seconds"},
        {59, "about 59 seconds"},
        {61, "about 1 minutes 1 seconds"},
        {3661, "about 1 hours 1 minutes 1 seconds"},
        {36000, "about 10 hours 0 minutes 0 seconds"},
        {39600, "very long... aprox. 11 hours"},
    };
    for (const Remaining& r : remaining)
        EXPECT_EQ(DownloadProgress::remainingTimeText(r.seconds), QLatin1String(r.text)) << r.seconds;
    struct Speed {
        qint64 rate;
        const char* text;
    };
    const Speed speeds[] = {
        {0, "0.000Kbit/s"}, {1000000, "8000.000Kbit/s"}, {1000001, "8.000Mbit/s"}, {1562500, "12.500Mbit/s"}};
    for (const Speed& s : speeds)
        EXPECT_EQ(DownloadProgress::speedText(s.rate), QLatin1String(s.text)) << s.rate;
}

// The rate is the bytes gained divided by the updates counted, in whole numbers: 200 after 3
// updates gives 66. At the sixth update, 500 over all six would be 83, but 100 is expected, so the
// beginning no longer weighs in.
TEST(DownloadProgress, RateOverWindowsOfFiveUpdates)
{
    DownloadProgress p;
    const QList<qint64> sizes{1000, 500};
    // First file under way (nextIndex 1): received 0, 100, 200, 300, 400 at updates 1 to 5.
    struct Step {
        qint64 received;
        qint64 percent, rate, remaining;
    };
    // The remaining bytes cover the files still to come as well: with 100 received, 900 of the
    // first file and 500 of the second make 1400.
    const Step steps[] = {{0, 0, 0, 1500},     {100, 10, 50, 1400}, {200, 20, 66, 1300},
                          {300, 30, 75, 1200}, {400, 40, 80, 1100}, {500, 50, 100, 1000}};
    for (const Step& s : steps) {
        const DownloadProgress::Figures f = p.update(sizes, 1, 1000, s.received);
        EXPECT_EQ(f.percent, s.percent) << s.received;
        EXPECT_EQ(f.rate, s.rate) << s.received;
        EXPECT_EQ(f.remaining, s.remaining) << s.received;
    }
    // Without this rule the percentage of an empty file would be a division by zero.
    EXPECT_EQ(p.update(sizes, 1, 0, 0).percent, 0) << "an expected size of 0 counts as 1";
}

// An update counts as stalled when its byte count equals that of the update before; a single byte
// more ends it. The first update is compared with 0, so it is stalled as long as nothing has come.
TEST(DownloadProgress, StalledWhileNothingArrives)
{
    DownloadProgress p;
    const QList<qint64> sizes{1000};
    EXPECT_TRUE(p.update(sizes, 1, 1000, 0).stalled) << "nothing yet";
    EXPECT_FALSE(p.update(sizes, 1, 1000, 100).stalled);
    EXPECT_TRUE(p.update(sizes, 1, 1000, 100).stalled);
    EXPECT_FALSE(p.update(sizes, 1, 1000, 101).stalled);
}

// Listed sizes no file has: the sums stop at the largest value instead of overflowing.
TEST(DownloadProgress, HugeListedSizesDoNotOverflow)
{
    DownloadProgress p;
    const qint64 max = std::numeric_limits<qint64>::max();
    const QList<qint64> sizes{max, max, max};
    // Adding the three sizes, or multiplying the received bytes by 100, would exceed 64 bits. The
    // rate is 0 although bytes have come, because a first update has no earlier one to measure
    // against.
    const DownloadProgress::Figures f = p.update(sizes, 1, max, max / 2);
    EXPECT_EQ(f.remaining, max);
    EXPECT_EQ(f.percent, 50);
    EXPECT_EQ(f.rate, 0);
}

} // namespace

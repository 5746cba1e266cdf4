// Downloads through the main window, its link built as the program builds it: a transfer that the network cuts
// off, and a web server on the port of a logger whose command link answered. The download window names the logger's
// address and the file.
#include "mainwindow_support.h"

#include "dialogtcpfiletransferclientdialog.h"
#include "fault_proxy.h"
#include "wait_until.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QTableWidget>

#include <cerrno>
#include <cstring>

using namespace mwtest;

namespace {

constexpr int kLogSize = 3 * 1024 * 1024 + 17;

// A logger's storage folder with one raw log of kLogSize bytes: the head of a raw log (the length of its
// configuration block, then the block's own), then filler.
QString storageWithOneLog(const QString& name)
{
    const QString storage = vkdtest::outputPath(QStringLiteral("logger_storage"));
    QDir(storage).removeRecursively();
    QDir().mkpath(storage);
    QByteArray bytes(kLogSize, '\x11');
    const quint32 block = 2000;
    for (int i = 0; i < 4; ++i) {
        bytes[i] = char(block >> (8 * i));
        bytes[4 + i] = char((block - 4) >> (8 * (3 - i)));
    }
    QFile f(storage + QLatin1Char('/') + name);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return storage;
}

// Connected to `at`, the window downloads the listed log `name` into `eventFolder` (a fresh one when empty); the
// download window's failure text. `window` (if given) gets the download window.
QString failedDownloadText(Window& w, const QHostAddress& at, const QString& name, QString eventFolder = QString(),
                           QPointer<DialogTcpFileTransferClientDialog>* window = nullptr)
{
    GapMeter gaps;
    w.prompts.answers << QMessageBox::Yes;
    w.connectTo(at);
    EXPECT_EQ(w.controller.getState(), APP_STA_CONN_LOG_OFF);
    if (eventFolder.isEmpty()) {
        eventFolder = vkdtest::outputPath(QStringLiteral("Event"));
        QDir(eventFolder).removeRecursively();
        QDir().mkpath(eventFolder);
    }
    w.files.answers << eventFolder;
    w.click("pushButton_add_selected_frolder_from_list");
    // The logger may have begun a recording of its own meanwhile: the log is chosen by its name.
    auto* logs = w.child<QTableWidget>(QStringLiteral("tableWidget_log_files"));
    const QList<QTableWidgetItem*> rows = logs->findItems(name, Qt::MatchExactly);
    if (rows.size() != 1) {
        ADD_FAILURE() << "the log is not listed once";
        return QString();
    }
    logs->selectRow(rows.first()->row());
    w.click("pushButton_download_selected_logfile");
    QPointer<DialogTcpFileTransferClientDialog> download = w.window->findChild<DialogTcpFileTransferClientDialog*>();
    if (download.isNull()) {
        ADD_FAILURE() << "no download window";
        return QString();
    }
    auto* error = download->findChild<QLabel*>(QStringLiteral("label_error_txt"));
    EXPECT_TRUE(vkdtest::wait_until([&] { return error->isVisible(); }, 30000));
    EXPECT_TRUE(QDir(eventFolder + QStringLiteral("/raw_log_data")).entryList(QDir::Files).isEmpty())
        << "nothing of a failed download stays";
    expectNoLongGap(gaps);
    if (window)
        *window = download;
    return error->text();
}

} // namespace

// The network resets the file connection halfway through.
TEST(DownloadFaults, AResetMidTransferNamesTheLoggerAndTheFile)
{
    const QString storage = storageWithOneLog(QStringLiteral("LOG_0007.rld"));
    vkdtest::SimulatedLogger logger(
        address(170), [](SimKnobs& k) { k.files.reset_after = 1500248; }, storage);
    Window w(Window::AsBuilt{});
    const QString text = failedDownloadText(w, address(170), QStringLiteral("LOG_0007.rld"));
    EXPECT_TRUE(text.contains(address(170).toString())) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("LOG_0007.rld"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral(" of %1 bytes received").arg(kLogSize))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("VKD logger"))) << text.toStdString();
    // Said as the command link says it: a reset, not a close of the logger's.
    EXPECT_TRUE(text.startsWith(QStringLiteral("The connection was reset while fetching LOG_0007.rld")))
        << text.toStdString();
}

// The logger's command and live-data ports answer as a logger's (forwarded to one), but a web server has its file
// port: the logger's own link knows it for a VKD logger, so the download is its failed transfer, not a sign of
// another kind of host.
TEST(DownloadFaults, AFileThatDoesNotStartAsARawLogIsAFailedTransferOfAKnownLogger)
{
    const QString storage = storageWithOneLog(QStringLiteral("LOG_0008.rld"));
    vkdtest::SimulatedLogger logger(address(172), {}, storage);
    vkdtest::FaultProxy proxy(address(173), address(172));
    ASSERT_TRUE(proxy.start_listening());
    vkdtest::HttpServerStandIn web(address(173), {9999});
    ASSERT_TRUE(web.start_listening());
    Window w(Window::AsBuilt{});
    const QString text = failedDownloadText(w, address(173), QStringLiteral("LOG_0008.rld"));
    EXPECT_FALSE(text.contains(QStringLiteral("VKD logger"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("from the logger at %1").arg(address(173).toString())))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("LOG_0008.rld"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral(" of %1 bytes received").arg(kLogSize))) << text.toStdString();
}

// The event folder cannot take the folder for the log files (a folder of the system that takes none, as a read-only
// file system would not): the window says so with the system's reason before anything is fetched, and it fits
// the screen (the offscreen one is 800 x 600).
TEST(DownloadFaults, AnEventFolderThatCannotBeWrittenSaysWhyWithinTheScreen)
{
    const QString eventFolder = QStringLiteral("/sys");
    const QString raw = eventFolder + QStringLiteral("/raw_log_data");
    ASSERT_FALSE(QFileInfo::exists(raw));
    ASSERT_FALSE(QDir().mkdir(raw));
    const QString reason = QString::fromLocal8Bit(std::strerror(errno));
    const QString storage = storageWithOneLog(QStringLiteral("LOG_0009.rld"));
    vkdtest::SimulatedLogger logger(address(174), {}, storage);
    Window w(Window::AsBuilt{});
    w.window->show();
    QPointer<DialogTcpFileTransferClientDialog> download;
    const QString text = failedDownloadText(w, address(174), QStringLiteral("LOG_0009.rld"), eventFolder, &download);
    EXPECT_EQ(text, QStringLiteral("Could not create the folder %1 for LOG_0009.rld: %2.").arg(raw, reason));
    EXPECT_TRUE(logger.logger()->file_requests().isEmpty());
    ASSERT_FALSE(download.isNull());
    QCoreApplication::processEvents();
    const QRect screen = download->screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(download->frameGeometry()))
        << download->frameGeometry().width() << " x " << download->frameGeometry().height();
    auto* ok = download->findChild<QPushButton*>(QStringLiteral("pushButton_ok"));
    EXPECT_TRUE(ok->isVisible());
    EXPECT_TRUE(download->rect().contains(QRect(ok->mapTo(download.data(), QPoint(0, 0)), ok->size())));
}

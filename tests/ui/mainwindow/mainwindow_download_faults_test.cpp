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
#include <QTableWidget>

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

// Connected to `at`, the window downloads the listed log `name` into a fresh event folder; the download window's
// failure text.
QString failedDownloadText(Window& w, const QHostAddress& at, const QString& name)
{
    GapMeter gaps;
    w.prompts.answers << QMessageBox::Yes;
    w.connectTo(at);
    EXPECT_EQ(w.controller.getState(), APP_STA_CONN_LOG_OFF);
    const QString eventFolder = vkdtest::outputPath(QStringLiteral("Event"));
    QDir(eventFolder).removeRecursively();
    QDir().mkpath(eventFolder);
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

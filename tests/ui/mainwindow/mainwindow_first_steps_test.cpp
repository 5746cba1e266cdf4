// The README's first steps against the simulated logger, through the program's own classes: connect and stop
// logging, enable CAN-0 with signals of a DBC file ticked for recording, let the logger record (disconnect), stop
// it again (connect), then list, download and convert the new log on the Datalogger page. The converted file
// must hold the ticked signals with the values of the frames the logger recorded.
#include "mainwindow_support.h"

#include "dialog_dbc_signal_selector.h"
#include "dialogconverter.h"
#include "dialogtcpfiletransferclientdialog.h"
#include "mdf4_check.h"
#include "wait_until.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

#include <cmath>

using namespace mwtest;

namespace {

// One CAN frame of a raw log.
struct RawCanFrame {
    uint32_t timestamp;
    uint32_t identifier; // bit 30: extended
    int channel;
    QByteArray data;
};

uint32_t le(const QByteArray& b, int at, int bytes)
{
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= uint32_t(uint8_t(b[at + i])) << (8 * i);
    return v;
}

// The CAN frames of a raw log, read plainly from its bytes: the head's length, then entries "AA 55 N type
// channel h1 h2 body"; a CAN entry's body is the timestamp, the identifier and the data.
QList<RawCanFrame> canFramesOf(const QByteArray& log)
{
    QList<RawCanFrame> out;
    if (log.size() < 4)
        return out;
    int at = 4 + int(le(log, 0, 4));
    while (at + 8 <= log.size()) {
        if (uint8_t(log[at]) != 0xAA || uint8_t(log[at + 1]) != 0x55) {
            ADD_FAILURE() << "no entry at " << at;
            break;
        }
        const int n = int(le(log, at + 2, 2));
        if (at + 4 + n > log.size()) {
            ADD_FAILURE() << "entry at " << at << " runs past the end";
            break;
        }
        if (uint8_t(log[at + 4]) == 1 && n >= 12)
            out.append({le(log, at + 8, 4), le(log, at + 12, 4), uint8_t(log[at + 5]), log.mid(at + 16, n - 12)});
        at += 4 + n;
    }
    return out;
}

QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList listedLogs(const Window& w)
{
    QStringList names;
    auto* table = w.child<QTableWidget>(QStringLiteral("tableWidget_log_files"));
    for (int r = 0; r < table->rowCount(); ++r)
        names << table->item(r, 0)->text();
    return names;
}

// The channel values of the converted file's group holding `channel`, by channel name.
QMap<QString, QJsonArray> groupWith(const QJsonObject& summary, const QString& channel)
{
    for (const auto& dg : summary.value(QStringLiteral("groups")).toArray()) {
        const QJsonObject cg = dg.toObject().value(QStringLiteral("channel_groups")).toArray().at(0).toObject();
        QMap<QString, QJsonArray> values;
        for (const auto& s : cg.value(QStringLiteral("samples")).toArray())
            values.insert(s.toObject().value(QStringLiteral("name")).toString(),
                          s.toObject().value(QStringLiteral("values")).toArray());
        if (values.contains(channel))
            return values;
    }
    return {};
}

} // namespace

TEST(FirstSteps, TheTickedSignalsComeBackConvertedWithTheValuesTheLoggerSent)
{
    const QString storage = vkdtest::outputPath(QStringLiteral("logger_storage"));
    const QString eventFolder = vkdtest::outputPath(QStringLiteral("Event"));
    for (const QString& dir : {storage, eventFolder}) {
        QDir(dir).removeRecursively();
        QDir().mkpath(dir);
    }
    vkdtest::SimulatedLogger logger(address(210), {}, storage);
    Window w;
    auto select = [&](const QString& item) {
        QTreeWidgetItem* it = w.treeItem(item);
        ASSERT_NE(it, nullptr) << qPrintable(item);
        w.child<QTreeWidget>(QStringLiteral("treeWidget"))->setCurrentItem(it);
    };

    // Every connect stops logging; the configuration from the logger is not saved to a file.
    w.prompts.onPrompt = [&](const PromptRequest& r) {
        if (r.kind == PromptRequest::Question || (r.buttons & QMessageBox::Yes))
            w.prompts.answers.prepend(r.title == QLatin1String("...logging enabled...") ? QMessageBox::Yes
                                                                                        : QMessageBox::No);
    };

    // 1. Connect, and stop logging to edit the configuration.
    w.connectTo(address(210));
    ASSERT_EQ(w.controller.getState(), APP_STA_CONN_LOG_OFF);
    QTest::qWait(100); // the configuration the logger sent arrives
    const QStringList before = listedLogs(w);

    // 2. CAN-0: Enable, Load the DBC file, tick two of its signals for recording and Load them.
    select(QStringLiteral("CAN-0"));
    QWidget* can0 = w.page(QStringLiteral("Logger_CAN_View_0"));
    ASSERT_NE(can0, nullptr);
    const StreamingClass_Cfg_CAN& shown = w.window->facade()->terminal_struct->cfg_can[0];
    can0->findChild<QPushButton*>(QStringLiteral("pushButton_can_enable"))->click();
    ASSERT_TRUE(vkdtest::wait_until([&] { return shown.can_enabled == 1; })); // the logger's echo
    w.files.answers << vkdtest::fixturePath(QStringLiteral("dbc/sample.dbc"));
    can0->findChild<QPushButton*>(QStringLiteral("pushButton_load_dbc_file"))->click();
    auto* selector = can0->findChild<Dialog_DBC_Signal_Selector*>();
    ASSERT_NE(selector, nullptr);
    QAbstractItemModel* m = selector->findChild<QTableView*>(QStringLiteral("tableView_dbc_signals"))->model();
    const QStringList ticked{QStringLiteral("EngineSpeed"), QStringLiteral("EngineTemp")};
    for (int r = 0; r < m->rowCount(); ++r)
        if (ticked.contains(m->index(r, 2).data().toString()))
            m->setData(m->index(r, 0), int(Qt::Checked), Qt::CheckStateRole);
    selector->findChild<QPushButton*>(QStringLiteral("pushButton_load"))->click();
    ASSERT_TRUE(vkdtest::wait_until([&] { return shown.can_enabled && shown.dbc_signals.size() == 2; }));

    // Logging enabled: disconnected, the logger records with this configuration. Wait for a few frames of it.
    w.click("pushButton_connect_disconnect");
    ASSERT_EQ(w.controller.getState(), APP_STA_DISCONN);
    ASSERT_TRUE(vkdtest::wait_until([&] { return logger.connectionCount() == 0; }));
    ASSERT_TRUE(vkdtest::wait_until([&] { return logger.logger()->recorded_frames() >= 50; }, 60000));

    // Connected again, stopping logging closes the log: the list holds it.
    w.connectTo(address(210));
    ASSERT_EQ(w.controller.getState(), APP_STA_CONN_LOG_OFF);
    select(QStringLiteral("Datalogger"));
    QStringList added = listedLogs(w);
    for (const QString& old : before)
        added.removeAll(old);
    ASSERT_EQ(added.size(), 1) << qPrintable(listedLogs(w).join(QLatin1Char(' ')));
    const QString name = added.first();

    // 5. An event folder, MDF4 ticked, the new log selected: Download fetches and converts it.
    w.files.answers << eventFolder;
    w.click("pushButton_add_selected_frolder_from_list");
    QTest::mouseClick(w.child<QCheckBox>(QStringLiteral("checkBox_generate_mdf4")), Qt::LeftButton);
    auto* table = w.child<QTableWidget>(QStringLiteral("tableWidget_log_files"));
    table->selectRow(listedLogs(w).indexOf(name));
    w.click("pushButton_download_selected_logfile");
    auto* download = w.window->findChild<DialogTcpFileTransferClientDialog*>();
    ASSERT_NE(download, nullptr);
    ASSERT_TRUE(vkdtest::wait_until(
        [&] { return download->findChild<QPushButton*>(QStringLiteral("pushButton_ok"))->isVisibleTo(download); },
        60000));
    auto* converter = w.window->findChild<DialogConverter*>();
    ASSERT_NE(converter, nullptr);
    ASSERT_TRUE(vkdtest::wait_until([&] { return converter->isPollingDone(); }, 60000));
    EXPECT_EQ(w.prompts.seen.last().text, QStringLiteral("All conversion(s) finished, no errors were detected."));

    // The downloaded log is the logger's, whole; its CAN-0 frames of the DBC message carry changing values.
    const QString raw = eventFolder + QStringLiteral("/raw_log_data/") + name;
    const QByteArray log = contents(raw);
    EXPECT_EQ(log, contents(storage + QLatin1Char('/') + name));
    QList<RawCanFrame> frames;
    for (const RawCanFrame& f : canFramesOf(log))
        if (f.channel == 0 && f.identifier == 419 && f.data.size() == 8)
            frames << f;
    ASSERT_GE(frames.size(), 2);
    EXPECT_NE(frames.first().data, frames.last().data);

    // The converted file: the ticked signals (and not the others) with the values of those frames.
    QString mf4 = raw;
    mf4.replace(QStringLiteral("/raw_log_data/"), QStringLiteral("/"));
    mf4.replace(QStringLiteral(".rld"), QStringLiteral(".mf4"));
    const vkdtest::Mdf4CheckResult checked =
        vkdtest::runMdf4Check(mf4, true, {QStringLiteral("--vkd-conversion"), QStringLiteral("--values")});
    ASSERT_EQ(checked.exitCode, 0) << qPrintable(checked.errors);
    const QMap<QString, QJsonArray> group = groupWith(checked.summary, QStringLiteral("EngineSpeed"));
    ASSERT_TRUE(group.contains(QStringLiteral("EngineTemp")));
    EXPECT_FALSE(group.contains(QStringLiteral("Speed")));
    const QJsonArray times = group.value(QStringLiteral("Timestamp"));
    const QJsonArray speed = group.value(QStringLiteral("EngineSpeed"));
    const QJsonArray temp = group.value(QStringLiteral("EngineTemp"));
    ASSERT_EQ(speed.size(), frames.size());
    ASSERT_EQ(temp.size(), frames.size());
    for (int i = 0; i < frames.size(); ++i) {
        const QByteArray& d = frames[i].data;
        // EngineSpeed: 0|16@1+ (0.125,0); EngineTemp: 16|8@1- (1,-40).
        EXPECT_DOUBLE_EQ(speed[i].toDouble(), (uint8_t(d[0]) | uint8_t(d[1]) << 8) * 0.125) << i;
        EXPECT_DOUBLE_EQ(temp[i].toDouble(), int8_t(d[2]) - 40.0) << i;
        const double since = (times[i].toDouble() - times[0].toDouble()) * 1e6;
        EXPECT_EQ(std::llround(since), int64_t(frames[i].timestamp - frames[0].timestamp)) << i;
    }
    delete converter;
    delete download;
}

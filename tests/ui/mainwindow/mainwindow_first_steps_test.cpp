// The README's first steps against the simulated logger, through the program's own classes: connect and stop
// logging, enable CAN-0 with signals of the README's DBC file ticked for recording (a multiplexed one among
// them) and measurements of its CCP file in both rasters, watch live values, let the logger record
// (disconnect), stop it again (connect), then list, download and convert the new log on the Datalogger page.
// The converted file must hold the ticked signals and measurements with the values of the frames the logger
// recorded, and the download must end in one window with one OK.
#include "first_steps_support.h"

#include "dialogconverter.h"
#include "dialogtcpfiletransferclientdialog.h"
#include "logger_can_view.h"
#include "logger_ethernet_view.h"
#include "mdf4_check.h"
#include "model_a2l_signals.h"
#include "model_dbc_signals.h"
#include "wait_until.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QSet>
#include <QSignalSpy>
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
QMap<QString, QJsonArray> groupWith(const QJsonObject& summary, const QString& channel, QString* name = nullptr)
{
    for (const auto& dg : summary.value(QStringLiteral("groups")).toArray()) {
        const QJsonObject cg = dg.toObject().value(QStringLiteral("channel_groups")).toArray().at(0).toObject();
        if (name)
            *name = cg.value(QStringLiteral("acq_name")).toString();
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
    w.window->show();
    w.window->resize(1366, 768);

    stopLoggingAtEveryConnect(w);

    // 1. Connect, and stop logging to edit the configuration.
    w.connectTo(address(210));
    ASSERT_EQ(w.controller.getState(), APP_STA_CONN_LOG_OFF);
    QTest::qWait(100); // the configuration the logger sent arrives
    const QStringList before = listedLogs(w);

    // 2. CAN-0: Enable, Load the DBC file, tick three of its signals (one multiplexed) for recording and Load
    //    them; on the CCP / XCP tab Load the A2L file, one measurement in each raster, OK, and Enable. Every
    //    dialog of the way fits a small screen.
    setUpCan0(w, expectFitsASmallScreen);
    if (HasFatalFailure())
        return;
    auto* can0 = qobject_cast<Logger_CAN_View*>(w.page(QStringLiteral("Logger_CAN_View_0")));

    // 3. Live ticks: the multiplexed ModeA and the CCP measurement n_engine show the values the logger sends.
    w.window->facade()->data_handler->live_data_enabled = 1;
    Model_DBC_Signals* dbcTable = can0->dbc_model();
    const int modeA = rowWith(dbcTable, columnTitled(dbcTable, QStringLiteral("Name")), QStringLiteral("ModeA"));
    ASSERT_GE(modeA, 0);
    ASSERT_TRUE(dbcTable->setData(dbcTable->index(modeA, columnTitled(dbcTable, QStringLiteral("Live"))),
                                  int(Qt::Checked), Qt::CheckStateRole));
    Model_A2L_Signals* a2lTable = can0->a2l_model();
    const int engine = rowWith(a2lTable, columnTitled(a2lTable, QStringLiteral("Name")), QStringLiteral("n_engine"));
    ASSERT_GE(engine, 0);
    ASSERT_TRUE(a2lTable->setData(a2lTable->index(engine, columnTitled(a2lTable, QStringLiteral("Live"))),
                                  int(Qt::Checked), Qt::CheckStateRole));
    const QModelIndex modeAValue = dbcTable->index(modeA, columnTitled(dbcTable, QStringLiteral("Value")));
    const QModelIndex engineValue = a2lTable->index(engine, columnTitled(a2lTable, QStringLiteral("Value")));
    const QString modeAFirst = modeAValue.data().toString();
    const QString engineFirst = engineValue.data().toString();
    ASSERT_TRUE(vkdtest::wait_until(
        [&] { return modeAValue.data().toString() != modeAFirst && engineValue.data().toString() != engineFirst; },
        20000))
        << qPrintable(modeAValue.data().toString()) << " " << qPrintable(engineValue.data().toString());

    // Logging enabled: disconnected, the logger records with this configuration. Wait for a few frames of it.
    w.click("pushButton_connect_disconnect");
    ASSERT_EQ(w.controller.getState(), APP_STA_DISCONN);
    ASSERT_TRUE(vkdtest::wait_until([&] { return logger.connectionCount() == 0; }));
    QElapsedTimer recording;
    recording.start();
    ASSERT_TRUE(vkdtest::wait_until(
        [&] { return recording.elapsed() > 1500 && logger.logger()->recorded_frames() >= 50; }, 60000));

    // Connected again, stopping logging closes the log: the list holds it, on top.
    QSignalSpy configurationRead(w.window->facade(), &Logger_Data_Handler_Class::signal_full_update);
    w.connectTo(address(210));
    ASSERT_EQ(w.controller.getState(), APP_STA_CONN_LOG_OFF);
    ASSERT_TRUE(vkdtest::wait_until([&] { return configurationRead.count() > 0; }));
    // The Live ticks came back with the logger's configuration, and their values are live again.
    {
        const int modeAAgain = rowWith(dbcTable, columnTitled(dbcTable, QStringLiteral("Name")), QStringLiteral("ModeA"));
        const int engineAgain =
            rowWith(a2lTable, columnTitled(a2lTable, QStringLiteral("Name")), QStringLiteral("n_engine"));
        ASSERT_GE(modeAAgain, 0);
        ASSERT_GE(engineAgain, 0);
        const QModelIndex modeALive = dbcTable->index(modeAAgain, columnTitled(dbcTable, QStringLiteral("Live")));
        const QModelIndex engineLive = a2lTable->index(engineAgain, columnTitled(a2lTable, QStringLiteral("Live")));
        EXPECT_EQ(modeALive.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        EXPECT_EQ(engineLive.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        const QModelIndex modeAAgainValue =
            dbcTable->index(modeAAgain, columnTitled(dbcTable, QStringLiteral("Value")));
        const QModelIndex engineAgainValue =
            a2lTable->index(engineAgain, columnTitled(a2lTable, QStringLiteral("Value")));
        EXPECT_TRUE(vkdtest::wait_until([&] {
            return !modeAAgainValue.data(Qt::ForegroundRole).isValid() &&
                   !engineAgainValue.data(Qt::ForegroundRole).isValid();
        }));
    }
    selectPage(w, QStringLiteral("Datalogger"));
    QStringList added = listedLogs(w);
    for (const QString& old : before)
        added.removeAll(old);
    ASSERT_EQ(added.size(), 1) << qPrintable(listedLogs(w).join(QLatin1Char(' ')));
    const QString name = added.first();
    EXPECT_EQ(listedLogs(w).first(), name);

    // 5. An event folder, MDF4 ticked, the new log selected: Download fetches and converts it.
    w.files.answers << eventFolder;
    w.click("pushButton_add_selected_frolder_from_list");
    QTest::mouseClick(w.child<QCheckBox>(QStringLiteral("checkBox_generate_mdf4")), Qt::LeftButton);
    auto* logs = w.child<QTableWidget>(QStringLiteral("tableWidget_log_files"));
    logs->selectRow(0);
    const int boxesBefore = w.prompts.seen.size();
    w.click("pushButton_download_selected_logfile");
    QPointer<DialogTcpFileTransferClientDialog> download = w.window->findChild<DialogTcpFileTransferClientDialog*>();
    ASSERT_FALSE(download.isNull());
    expectFitsASmallScreen(download);
    ASSERT_TRUE(vkdtest::wait_until([&] { return w.window->findChild<DialogConverter*>() != nullptr; }, 60000));
    auto* converter = w.window->findChild<DialogConverter*>();
    ASSERT_TRUE(vkdtest::wait_until([&] { return converter->isPollingDone(); }, 60000));
    expectFitsASmallScreen(converter);
    // One window at the end, with one OK: the download window gave way to the converter, which says the
    // verdict itself.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(download.isNull() || !download->isVisible());
    EXPECT_EQ(w.prompts.seen.size(), boxesBefore) << qPrintable(w.prompts.titles().join(QLatin1Char(',')));
    EXPECT_TRUE(converter->isVisible());
    EXPECT_TRUE(converter->findChild<QLabel*>(QStringLiteral("labelTop"))
                    ->text()
                    .endsWith(QStringLiteral("All conversion(s) finished, no errors were detected.")));

    // The downloaded log is the logger's, whole.
    const QString raw = eventFolder + QStringLiteral("/raw_log_data/") + name;
    const QByteArray log = contents(raw);
    EXPECT_EQ(log, contents(storage + QLatin1Char('/') + name));
    QList<RawCanFrame> engineData, dtos10, dtos100, multiplexed;
    for (const RawCanFrame& f : canFramesOf(log)) {
        if (f.channel != 0)
            continue;
        if (f.identifier == 419 && f.data.size() == 8)
            engineData << f;
        else if (f.identifier == (0x40000000u | 0x0CF004FEu) && (uint8_t(f.data[0]) & 0xF) == 0)
            multiplexed << f; // Mode 0: ModeA
        else if (f.identifier == 0x300)
            dtos10 << f;
        else if (f.identifier == 0x301)
            dtos100 << f;
    }
    ASSERT_GE(engineData.size(), 2);
    EXPECT_NE(engineData.first().data, engineData.last().data);
    ASSERT_GE(dtos100.size(), 5);
    ASSERT_GE(multiplexed.size(), 1);

    // The converted file: the ticked signals (and not the others) and measurements, with the values of those
    // frames.
    QString mf4 = raw;
    mf4.replace(QStringLiteral("/raw_log_data/"), QStringLiteral("/"));
    mf4.replace(QStringLiteral(".rld"), QStringLiteral(".mf4"));
    const vkdtest::Mdf4CheckResult checked =
        vkdtest::runMdf4Check(mf4, true, {QStringLiteral("--vkd-conversion"), QStringLiteral("--values")});
    ASSERT_EQ(checked.exitCode, 0) << qPrintable(checked.errors);
    QString groupName;
    const QMap<QString, QJsonArray> group = groupWith(checked.summary, QStringLiteral("EngineSpeed"), &groupName);
    EXPECT_EQ(groupName, QStringLiteral("CAN_0_DBC"));
    ASSERT_TRUE(group.contains(QStringLiteral("EngineTemp")));
    EXPECT_FALSE(group.contains(QStringLiteral("Speed")));
    const QJsonArray times = group.value(QStringLiteral("Timestamp"));
    const QJsonArray speed = group.value(QStringLiteral("EngineSpeed"));
    const QJsonArray temp = group.value(QStringLiteral("EngineTemp"));
    ASSERT_EQ(speed.size(), engineData.size());
    ASSERT_EQ(temp.size(), engineData.size());
    for (int i = 0; i < engineData.size(); ++i) {
        const QByteArray& d = engineData[i].data;
        // EngineSpeed: 0|16@1+ (0.125,0); EngineTemp: 16|8@1- (1,-40).
        EXPECT_DOUBLE_EQ(speed[i].toDouble(), (uint8_t(d[0]) | uint8_t(d[1]) << 8) * 0.125) << i;
        EXPECT_DOUBLE_EQ(temp[i].toDouble(), int8_t(d[2]) - 40.0) << i;
        const double since = (times[i].toDouble() - times[0].toDouble()) * 1e6;
        EXPECT_EQ(std::llround(since), int64_t(engineData[i].timestamp - engineData[0].timestamp)) << i;
    }
    // ModeA: 8|16@1+ (0.5,0), in the group of the multiplexed signals.
    const QMap<QString, QJsonArray> mux = groupWith(checked.summary, QStringLiteral("ModeA"), &groupName);
    EXPECT_TRUE(groupName.startsWith(QStringLiteral("CAN_0_DBCMUX"))) << qPrintable(groupName);
    const QJsonArray modeAValues = mux.value(QStringLiteral("ModeA"));
    ASSERT_EQ(modeAValues.size(), multiplexed.size());
    for (int i = 0; i < multiplexed.size(); ++i) {
        const QByteArray& d = multiplexed[i].data;
        EXPECT_DOUBLE_EQ(modeAValues[i].toDouble(), (uint8_t(d[1]) | uint8_t(d[2]) << 8) * 0.5) << i;
    }
    // The CCP measurements: n_engine (UWORD, MSB first, identical) from the 10 ms list, t_oil (SWORD, MSB last,
    // 0.5 x - 40) from the 100 ms list, each in the first element of its list's ODT.
    struct Measurement {
        const char* name;
        const QList<RawCanFrame>* dtos;
        double (*value)(const QByteArray&);
    };
    const Measurement ccp[] = {
        {"n_engine", &dtos10, [](const QByteArray& d) { return double(uint8_t(d[1]) << 8 | uint8_t(d[2])); }},
        {"t_oil", &dtos100,
         [](const QByteArray& d) { return int16_t(uint8_t(d[1]) | uint8_t(d[2]) << 8) * 0.5 - 40.0; }},
    };
    for (const Measurement& c : ccp) {
        SCOPED_TRACE(c.name);
        const QJsonArray values = groupWith(checked.summary, QString::fromLatin1(c.name)).value(QLatin1String(c.name));
        ASSERT_EQ(values.size(), c.dtos->size());
        bool changes = false;
        for (int i = 0; i < values.size(); ++i) {
            EXPECT_DOUBLE_EQ(values[i].toDouble(), c.value(c.dtos->at(i).data)) << i;
            changes = changes || values[i] != values[0];
        }
        EXPECT_TRUE(changes);
    }
    delete converter;
}

// The README's Ethernet example, click by click: XCP ticked beside "Ethernet Modules", the example A2L file
// loaded, Next, measurements ticked in the file's event, OK, Enable: the logger runs the DAQ list, the status
// says so and a Live measurement shows values inside its limits, changing.
TEST(FirstSteps, TheEthernetExampleRunsItsDaqList)
{
    vkdtest::SimulatedLogger logger(address(211));
    Window w;
    w.window->show();
    stopLoggingAtEveryConnect(w);
    w.connectTo(address(211));
    ASSERT_EQ(w.controller.getState(), APP_STA_CONN_LOG_OFF);
    QTest::qWait(100);

    setUpEthernetExample(w);
    if (HasFatalFailure())
        return;
    auto* page = qobject_cast<Logger_Ethernet_View*>(w.page(QStringLiteral("Logger_Ethernet_View_0")));
    Model_A2L_Signals* signalTable = page->get_signal_model();
    const int speed = rowWith(signalTable, columnTitled(signalTable, QStringLiteral("Name")), QStringLiteral("SPEED"));
    ASSERT_GE(speed, 0);
    ASSERT_TRUE(signalTable->setData(signalTable->index(speed, columnTitled(signalTable, QStringLiteral("Live"))),
                                     int(Qt::Checked), Qt::CheckStateRole));
    auto* status = page->findChild<QLabel*>(QStringLiteral("label_xcp_status"));
    ASSERT_TRUE(vkdtest::wait_until([&] { return status->text().contains(QStringLiteral("DAQ Running")); }))
        << qPrintable(status->text());
    const QModelIndex value = signalTable->index(speed, columnTitled(signalTable, QStringLiteral("Value")));
    QSet<QString> seen;
    ASSERT_TRUE(vkdtest::wait_until(
        [&] {
            const QString text = value.data().toString();
            bool ok = false;
            const double v = text.split(QLatin1Char(' ')).first().toDouble(&ok);
            if (ok) {
                EXPECT_GE(v, 0.0) << qPrintable(text);
                EXPECT_LE(v, 300.0) << qPrintable(text);
                seen << text;
            }
            return seen.size() >= 3;
        },
        20000))
        << qPrintable(value.data().toString());
}

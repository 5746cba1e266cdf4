// The simulated logger's recording: a raw log per stretch of "recording" in its status word, headed by the
// configuration in force when it began, holding the CAN frames of the enabled channels (those of its CCP
// sessions among them), listed and served only once it is closed, and dropped when the logger ends while it
// is in progress. And what its live stream carries as the configuration has the interfaces on or off.
#include "can_msg_class.h"
#include "cmd_handler_class.h"
#include "data_handler_class.h"
#include "eth_frame_class.h"
#include "logfileprocessing.h"
#include "loopback.h"
#include "sim_logger_harness.h"
#include "stdlogentry.h"
#include "terminalstruct.h"
#include "test_output.h"
#include "tunnelingmsg.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QTcpSocket>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

// An empty folder of the test's own.
QString freshFolder(const QString& name)
{
    const QString dir = vkdtest::outputPath(name);
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    return dir;
}

QStringList visible(const QString& dir)
{
    return QDir(dir).entryList(QDir::Files, QDir::Name);
}

QStringList everything(const QString& dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// A program on the logger's command service: a real facade.
struct Program {
    explicit Program(const QHostAddress& a) : facade(nullptr, &controller, QStringLiteral("Logger_Data_Handler_Class"))
    {
        facade.set_timeouts(vkdtest::generousTimeouts());
        EXPECT_TRUE(facade.connectLogger(a));
    }
    QByteArray send(const char* command) { return facade.cmd_handler->send_cmd(QByteArray(command), 2500); }

    AppController controller;
    Logger_Data_Handler_Class facade;
};

// What the file service sends for a request of `name`.
QByteArray fetch(const QHostAddress& a, const QString& name)
{
    QTcpSocket s;
    s.connectToHost(a, 9999);
    if (!s.waitForConnected(5000))
        return "no connection";
    s.write("download_log_file=" + name.toUtf8() + "\r\n");
    QByteArray got;
    while (s.state() == QAbstractSocket::ConnectedState && s.waitForReadyRead(5000))
        got += s.readAll();
    return got + s.readAll();
}

StreamingClass_DBC_Signal* dbcSignal(const QString& name, uint32_t id, bool extended, uint8_t dlc)
{
    auto* s = new StreamingClass_DBC_Signal;
    s->name = name;
    s->msgId = id;
    s->isExtended = extended ? 1 : 0;
    s->dlc = dlc;
    s->bitLength = 8;
    s->factor = 1.0;
    s->flags = StreamingClass_DBC_Signal::kFlagRecord;
    return s;
}

} // namespace

TEST(SimRecorder, RecordsWhileTheStatusWordSaysSoAndOffersOnlyClosedLogs)
{
    const QString dir = freshFolder(QStringLiteral("storage"));
    {
        QFile old(dir + QStringLiteral("/VKD_LOG_0007.rld"));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    vkdtest::SimulatedLogger sim(vkdtest::loopback(vkdtest::LoopbackBlock::Sim, 30), {}, dir);
    ASSERT_TRUE(sim.started());

    // Recording from the start, after the highest number there: hidden, neither listed nor served.
    EXPECT_EQ(everything(dir), (QStringList{".VKD_LOG_0008.rld", "VKD_LOG_0007.rld"}));
    auto program = std::make_unique<Program>(sim.address());
    EXPECT_EQ(program->send("sys_get_logfiles()\r\n"), QByteArray("logfiles=VKD_LOG_0007.rld,3\r\n"));
    EXPECT_EQ(fetch(sim.address(), QStringLiteral(".VKD_LOG_0008.rld")), QByteArray());
    EXPECT_EQ(program->send("sys_delete_logfile(.VKD_LOG_0008.rld)\r\n"), QByteArray("ERROR=-1103"));

    // Stopped: the log is closed before the program hears "OK", and listed whole at once.
    EXPECT_TRUE(program->facade.cmd_disable_stop_logging());
    EXPECT_EQ(visible(dir), (QStringList{"VKD_LOG_0007.rld", "VKD_LOG_0008.rld"}));
    const QString first = dir + QStringLiteral("/VKD_LOG_0008.rld");
    EXPECT_TRUE(program->send("sys_get_logfiles()\r\n")
                    .endsWith("VKD_LOG_0008.rld," + QByteArray::number(QFileInfo(first).size()) + "\r\n"));
    {
        QFile f(first);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(fetch(sim.address(), QStringLiteral("VKD_LOG_0008.rld")), f.readAll());
    }

    // The program configures CAN-2 with DBC signals of two messages, and CAN-5 with one but disabled.
    StreamingClass_Cfg_CAN can2;
    can2.can_enabled = 1;
    can2.dbc_signals << dbcSignal(QStringLiteral("A"), 0x123, false, 8)
                     << dbcSignal(QStringLiteral("B"), 0x123, false, 8)
                     << dbcSignal(QStringLiteral("C"), 0x18FF0001, true, 4);
    program->facade.cmd_write_can_cfg(2, can2);
    StreamingClass_Cfg_CAN can5;
    can5.dbc_signals << dbcSignal(QStringLiteral("D"), 0x200, false, 8);
    program->facade.cmd_write_can_cfg(5, can5);
    const TerminalStruct& shown = *program->facade.terminal_struct;
    ASSERT_TRUE(vkdtest::wait_until([&] { return shown.cfg_can[5].dbc_signals.size() == 1; })); // echoed: stored

    // No program left: recording again, into the next log, with this configuration.
    const qint64 startedAfter = QDateTime::currentMSecsSinceEpoch();
    program.reset();
    ASSERT_TRUE(vkdtest::wait_until([&] { return sim.connectionCount() == 0; }));
    ASSERT_TRUE(vkdtest::wait_until([&] { return sim.logger()->recorded_frames() >= 60; }, 60000));
    program = std::make_unique<Program>(sim.address());
    EXPECT_TRUE(program->facade.cmd_disable_stop_logging());
    const qint64 stoppedBefore = QDateTime::currentMSecsSinceEpoch();
    EXPECT_EQ(sim.logger()->recorded_frames(), 0);
    ASSERT_EQ(everything(dir), (QStringList{"VKD_LOG_0007.rld", "VKD_LOG_0008.rld", "VKD_LOG_0009.rld"}));

    LogFileProcessing log(dir + QStringLiteral("/VKD_LOG_0009.rld"));
    ASSERT_TRUE(log.isValid());
    const TerminalStruct& head = *log.configuration();
    EXPECT_EQ(head.cfg_event_measurement.event_measurement_name, QStringLiteral("SIM_EVENT"));
    EXPECT_EQ(head.cfg_can[2].can_enabled, 1);
    EXPECT_EQ(head.cfg_can[2].dbc_signals.size(), 3);
    EXPECT_EQ(head.cfg_can[5].dbc_signals.size(), 1);

    StdLogEntry e;
    bool end = false;
    log.readNextLogEntry(e, end);
    ASSERT_FALSE(end);
    ASSERT_EQ(e.type, 239); // the start time, from the logger's clock
    uint64_t startUs = 0;
    for (int i = 0; i < 8; ++i)
        startUs |= uint64_t(e.payload.at(size_t(i))) << (8 * i);
    EXPECT_GE(int64_t(startUs / 1000), startedAfter - 1000);
    EXPECT_LE(int64_t(startUs / 1000), stoppedBefore + 1000);

    // Only CAN-2's frames, in time order; each DBC message's bytes count its frames.
    QMap<uint32_t, QList<uint8_t>> counts; // by identifier
    uint32_t last = 0;
    int frames = 0;
    for (log.readNextLogEntry(e, end); !end; log.readNextLogEntry(e, end)) {
        ASSERT_TRUE(e.valid);
        EXPECT_EQ(log.skippedBytes(), 0u);
        ASSERT_EQ(e.type, StdLogEntry::kTypeCan);
        EXPECT_EQ(e.interfaceIndex, 2);
        EXPECT_EQ(e.headerByte2, e.payload.size());
        EXPECT_GE(e.timestamp, last);
        last = e.timestamp;
        ++frames;
        if (e.identifier == 0x123 || e.identifier == (0x40000000u | 0x18FF0001u)) {
            ASSERT_EQ(e.payload.size(), e.identifier == 0x123 ? 8u : 4u);
            for (uint8_t b : e.payload)
                EXPECT_EQ(b, e.payload[0]);
            counts[e.identifier] << e.payload[0];
        }
    }
    EXPECT_GE(frames, 60);
    ASSERT_EQ(counts.size(), 2);
    for (const QList<uint8_t>& c : counts) {
        ASSERT_GE(c.size(), 10);
        for (int i = 1; i < c.size(); ++i)
            EXPECT_EQ(c[i], uint8_t(c[i - 1] + 1)) << i;
    }
}

TEST(SimRecorder, ALogInProgressGoesWithTheLogger)
{
    const QString dir = freshFolder(QStringLiteral("storage"));
    {
        vkdtest::SimulatedLogger sim(vkdtest::loopback(vkdtest::LoopbackBlock::Sim, 31), {}, dir);
        ASSERT_TRUE(sim.started());
        EXPECT_EQ(everything(dir), QStringList{".VKD_LOG_0001.rld"});
    }
    EXPECT_TRUE(everything(dir).isEmpty()) << everything(dir).join(QLatin1Char(' ')).toStdString();
}

namespace {

// A CCP session on a channel: a DAQ list of 10 ms on 0x300 (one ODT, PID 0x10) and one of 100 ms on the
// 29-bit 0x18FF0301 (two ODTs, PIDs 0x20 and 0x21), enabled as the CCP / XCP tab's "Enable" does.
std::unique_ptr<StreamingClass_Cfg_CAN> ccpChannel()
{
    auto record = std::make_unique<StreamingClass_Cfg_CAN>();
    StreamingClass_Cfg_CAN& c = *record;
    c.can_enabled = 1;
    StreamingClass_A2L_Module& m = c.a2l_module;
    m.set_enabled(1);
    m.get_a2l_cfg().set_transport(ACTIVE_A2L_IF_CCP_XCP_O_CAN);
    auto daq = [](qint32 canId, qint32 rate, QList<quint8> pids) {
        auto* d = new StreamingClass_A2L_DAQ;
        d->can_id = canId;
        d->period_unit = 4; // 10 ms
        d->period_rate = rate;
        d->first_pid = pids.front();
        QList<StreamingClass_A2L_ODT*> odts;
        for (quint8 pid : pids) {
            auto* odt = new StreamingClass_A2L_ODT;
            odt->pid = pid;
            auto* e = new StreamingClass_A2L_ODT_ELEMENT;
            e->size = 2;
            e->names = QStringList{QStringLiteral("m%1").arg(pid)};
            odt->set_elements({e});
            odts << odt;
        }
        d->set_odts(odts);
        return d;
    };
    m.get_a2l_cfg().set_daqs({daq(0x300, 1, {0x10}), daq(qint32(0x80000000u | 0x18FF0301u), 10, {0x20, 0x21})});
    return record;
}

} // namespace

// The logger's CCP session on a channel is recorded as what it puts on the bus: each DAQ list's ODTs at the
// list's period on its CAN identifier, the ODT's PID first, then the count of the list's earlier transfers.
TEST(SimRecorder, ACcpSessionIsRecordedAsItsDaqLists)
{
    const QString dir = freshFolder(QStringLiteral("storage"));
    vkdtest::SimulatedLogger sim(vkdtest::loopback(vkdtest::LoopbackBlock::Sim, 32), {}, dir);
    ASSERT_TRUE(sim.started());
    auto program = std::make_unique<Program>(sim.address());
    EXPECT_TRUE(program->facade.cmd_disable_stop_logging());
    program->facade.cmd_write_can_cfg(3, *ccpChannel());
    ASSERT_TRUE(vkdtest::wait_until(
        [&] { return program->facade.terminal_struct->cfg_can[3].a2l_module.get_a2l_cfg().daqs.size() == 2; }));
    program.reset();
    ASSERT_TRUE(vkdtest::wait_until([&] { return sim.connectionCount() == 0; }));
    // Two seconds of recording at least: twenty transfers of the slow list.
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(
        vkdtest::wait_until([&] { return clock.elapsed() > 2100 && sim.logger()->recorded_frames() > 0; }, 60000));
    program = std::make_unique<Program>(sim.address());
    EXPECT_TRUE(program->facade.cmd_disable_stop_logging());
    const QStringList logs = visible(dir);
    ASSERT_FALSE(logs.isEmpty());

    LogFileProcessing log(dir + QLatin1Char('/') + logs.last());
    ASSERT_TRUE(log.isValid());
    struct Transfer {
        uint32_t timestamp;
        std::vector<uint8_t> data;
    };
    QMap<uint32_t, QList<Transfer>> transfers; // by identifier
    StdLogEntry e;
    bool end = false;
    for (log.readNextLogEntry(e, end); !end; log.readNextLogEntry(e, end)) {
        ASSERT_TRUE(e.valid);
        if (e.type == StdLogEntry::kTypeCan && (e.identifier == 0x300 || e.identifier == (0x40000000u | 0x18FF0301u))) {
            EXPECT_EQ(e.interfaceIndex, 3);
            transfers[e.identifier] << Transfer{e.timestamp, e.payload};
        }
    }
    const QList<Transfer> fast = transfers.value(0x300);
    const QList<Transfer> slow = transfers.value(0x40000000u | 0x18FF0301u);
    ASSERT_GE(slow.size(), 2 * 10); // two ODTs per transfer, ten transfers in two seconds however loaded
    EXPECT_GE(fast.size(), 4 * slow.size() / 2);
    for (const QList<Transfer>* list : {&fast, &slow}) {
        const bool isFast = list == &fast;
        SCOPED_TRACE(isFast ? "10 ms" : "100 ms");
        const int odts = isFast ? 1 : 2;
        for (int i = 0; i < list->size(); ++i) {
            const Transfer& t = list->at(i);
            ASSERT_EQ(t.data.size(), 8u);
            EXPECT_EQ(t.data[0], (isFast ? 0x10 : 0x20) + i % odts) << i; // the ODTs in turn; never overload
            for (size_t b = 2; b < 8; ++b)
                EXPECT_EQ(t.data[b], t.data[1]);
            if (i >= odts) {
                EXPECT_EQ(t.data[1], uint8_t(list->at(i - odts).data[1] + 1)) << i;
            }
        }
    }
    // The slow list keeps its period on average.
    const double period = double(slow.last().timestamp - slow.first().timestamp) / double(slow.size() / 2 - 1);
    EXPECT_NEAR(period, 100000.0, 25000.0);
}

// The logger streams what its configuration has on: a CCP/XCP session's state only for the channel that runs
// one, and nothing of XCP on Ethernet, tunnelling or mirroring while the Ethernet modules are off.
TEST(SimLiveStream, OnlyWhatTheConfigurationHasOnIsStreamed)
{
    vkdtest::SimulatedLogger sim(vkdtest::loopback(vkdtest::LoopbackBlock::Sim, 33));
    ASSERT_TRUE(sim.started());
    Program program(sim.address());
    Logger_Data_Handler_Class& f = program.facade;
    f.cmd_write_can_cfg(3, *ccpChannel());
    ASSERT_TRUE(
        vkdtest::wait_until([&] { return f.terminal_struct->cfg_can[3].a2l_module.get_a2l_cfg().daqs.size() == 2; }));

    QMap<int, QList<uchar>> states; // by channel
    int ethernet = 0;
    int dtos = 0;
    using F = Logger_Data_Handler_Class;
    QObject::connect(&f, &F::signal_ccp_xcp_infos, [&](int c, uchar state, uchar) { states[c] << state; });
    QObject::connect(&f, &F::signal_ethernet_frame_list, [&](int, QList<ETH_Frame_Class*> l) {
        ethernet += l.size();
        qDeleteAll(l);
    });
    QObject::connect(&f, &F::sigEthTunnelingMsgList, [&](int, QList<TunnelingMsg*> l) {
        ethernet += l.size();
        qDeleteAll(l);
    });
    QObject::connect(&f, &F::sigEthXcpNfos, [&](uint8_t, int8_t, int8_t, int8_t, int8_t) { ++ethernet; });
    QObject::connect(&f, &F::sigEthHSFZNfo, [&](uchar, quint8* b, uint) {
        ++ethernet;
        std::free(b);
    });
    QObject::connect(&f, &F::sigEthMirroringNfo, [&](uchar, quint8* b, uint) {
        ++ethernet;
        std::free(b);
    });
    QObject::connect(&f, &F::signal_can_msg_list, [&](int c, QList<CAN_Msg_Class*> l) {
        for (const CAN_Msg_Class* m : l)
            if (c == 3 && m->id == 0x300)
                dtos += m->data[0] == 0x10 ? 1 : -1000;
    });
    f.data_handler->live_data_enabled = 1;
    ASSERT_TRUE(vkdtest::wait_until([&] { return states.value(3).size() >= 3 && dtos >= 30; }));
    EXPECT_EQ(states.keys(), QList<int>{3});
    for (uchar s : states.value(3))
        EXPECT_EQ(s, 18); // "CCP Session Active/Running"
    EXPECT_EQ(ethernet, 0);

    // The HSFZ module selected and tunnelling on: its records come.
    StreamingClass_Cfg_Ethernet eth;
    eth.set_module_selection(StreamingClass_Cfg_Ethernet::kSelectHsfz);
    eth.get_hsfz_cfg().set_tunneling_enabled(1);
    f.cmd_write_eth_cfg(0, eth);
    ASSERT_TRUE(vkdtest::wait_until([&] { return ethernet > 0; }));
}

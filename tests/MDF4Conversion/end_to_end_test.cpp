// Whole conversions of raw logs that hold every interface kind, compared value by value with what was written.
#include "a2l_test_config.h"
#include "channelgroup_names.h"
#include "logfileprocessing.h"
#include "mdf4_channelgroup_list.h"
#include "mdf4_filewriter.h"
#include "mdf4_stream.h"
#include "synthetic_logs.h"
#include "worker_test_util.h"

#include <QCryptographicHash>
#include <QDir>

#include <array>
#include <functional>
#include <map>

using namespace convtest;

namespace {

constexpr uint32_t kBase = 0xFFFF0000u; // the 32-bit clock wraps during the log
constexpr int kSteps = 100;

// Microseconds from the log's first record (the DBC frame of step 0) to step k plus delta.
int64_t rel(int k, int delta = 0)
{
    return int64_t(k) * 1000 + delta;
}

uint32_t at(int k, int delta = 0)
{
    return uint32_t(uint64_t(kBase) + uint64_t(rel(k, delta)));
}

TerminalStruct* everyKindConfig()
{
    auto* cfg = new TerminalStruct(QStringLiteral("e2e"));
    // CAN 0: DBC message 0x100 with a plain counter and a multiplexor in byte 1.
    auto& dbc = cfg->cfg_can[0].dbc_signals;
    dbc << dbcSignal(QStringLiteral("Cnt"), 0x100, 0, 8);
    dbc << dbcSignal(QStringLiteral("Sel"), 0x100, 8, 8);
    dbc.back()->muxType = DBC_MUX_SWITCH;
    dbc << dbcSignal(QStringLiteral("Even"), 0x100, 16, 8, 1, 0, 8, 1.0, 0.0);
    dbc.back()->muxType = DBC_MUX_MULTIPLEXED;
    dbc << dbcSignal(QStringLiteral("Odd"), 0x100, 16, 8, 1, 0, 8, 0.5, 0.0);
    dbc.back()->muxType = DBC_MUX_MULTIPLEXED;
    dbc.back()->muxValue = 1;
    // CAN 1: CCP with A (linear) in ODT 1 and L split over ODTs 1 and 2; Ethernet: XCP on UDP, E in ODT 5.
    addCcpAndXcpModules(*cfg, cfg->cfg_can[1]);
    // N5TAP on port 2, AGM, GPS.
    cfg->cfg_rs485[2].n5tap_cfg.enabled = 1;
    cfg->cfg_rs485[2].supply_out_enabled = 1;
    cfg->cfg_agm.enabled = 1;
    cfg->cfg_gps.enabled = 1;
    // EtherCAT record 0: one INTEGER16 signal at process-data byte 1.
    cfg->cfg_ethercat[0].enabled = 1;
    auto* slave = new StreamingClass_EtherCAT_Slave;
    auto* sig = new StreamingClass_EtherCAT_Signal;
    sig->name = QStringLiteral("Force");
    sig->data_type = 3;
    sig->start_bit = 8;
    sig->multiplier = 0.25;
    sig->mdf4_flag = 1;
    slave->signal_list << sig;
    cfg->cfg_ethercat[0].slave_list << slave;
    // CAN 2: an AIM module of one channel with two 2-byte samples per message.
    addAimModule(cfg->cfg_can[2]);
    return cfg;
}

QByteArray everyKindLog(const TerminalStruct& cfg)
{
    LogBuilder log(cfg);
    log.add(timedEntry(239, 0, 0, le(1700000000000000, 8)));
    for (int k = 0; k < kSteps; ++k) {
        if (k % 10 == 0)
            log.add(buildLogEntry(at(k, -1), 11, 0, 0, 0, QByteArray()));
        log.add(canEntry(0, at(k), 0x100, bytesOf({k, k % 2, 2 * k, 0, 0, 0, 0, 0})));
        log.add(canEntry(1, at(k, 100), 0x200, bytesOf({1}) + le(10 * k, 2) + le(k, 2) + QByteArray(3, '\0')));
        log.add(canEntry(1, at(k, 300), 0x200, bytesOf({2}) + le(k, 2) + QByteArray(5, '\0')));
        log.add(timedEntry(12, 0, at(k, 400), bytesOf({5}) + le(-k, 2), 1));
        log.add(timedEntry(12, 0, at(k, 401), bytesOf({5}) + le(99, 2), 2)); // tunnelled: no DTO
        log.add(timedEntry(5, 2, at(k, 500), le(k, 2) + le(-k, 2), 0, 2));
        if (k == 1)
            log.add(rawEntry(251, 2, 0, 0, QByteArray("LOCAT=Pressure$PHYSU=bar$SENEQ=0$SENSA=1$SENSB=0.5$\0", 52)));
        QByteArray agm;
        for (int i = 0; i < 6; ++i)
            agm += le(int64_t(k) * 1000 * (i + 1), 4);
        log.add(timedEntry(2, 0, at(k, 600), agm, 0, uint8_t(20 + k % 7)));
        QByteArray gps = bytesOf({1, 12, 0, 0}) + le(2024, 2) + bytesOf({5, 6}) + le(k, 2) + le(100 * k, 2)
                         + le(100000 * k, 4) + le(0x80000000u | uint32_t(100000 * k), 4) + le(-k, 2);
        log.add(timedEntry(9, 0, at(k, 700), gps));
        log.add(timedEntry(10, 0, at(k, 800), QByteArray(12, '\0') + bytesOf({0}) + le(3 * k, 2)));
        log.add(canEntry(2, at(k, 900), 0x300, le(k, 2) + le(k + 1000, 2) + QByteArray(4, '\0')));
        if (k == 50) {
            log.add(QByteArray("\x01\x02garbage", 9));
            log.add(timedEntry(2, 0, at(k, 650), QByteArray(20, '\0'), 0, 22)); // short AGM sample
            QByteArray cut = canEntry(0, at(k, 50), 0x100, QByteArray(8, '\0'));
            cut[2] = char(12); // a frame of 8 data bytes of which the entry holds none
            cut.chop(8);
            log.add(cut);
        }
    }
    log.add(rawEntry(248, 1, 0, 0, le(0, 4) + le(1, 2)));
    return log.bytes;
}

void expectSeries(const Converted& file, const QString& channel, int nth, const std::vector<int64_t>& times,
                  const std::vector<double>& values)
{
    const int dg = file.group(channel, nth);
    ASSERT_GE(dg, 0) << channel.toStdString();
    EXPECT_EQ(file.timesUs(dg), times) << channel.toStdString();
    const std::vector<double> got = file.numbers(dg, channel);
    ASSERT_EQ(got.size(), values.size()) << channel.toStdString();
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], values[i], 1e-9) << channel.toStdString() << " record " << i;
}

TEST(EndToEnd, EveryInterfaceKindConvertsToTheValuesWritten)
{
    std::unique_ptr<TerminalStruct> cfg(everyKindConfig());
    const QString input = writeFile(QStringLiteral("every.rld"), everyKindLog(*cfg));
    const WorkerRun run = runWorker(input, QStringLiteral("every"));
    ASSERT_TRUE(run.completed()) << run.all().toStdString();
    EXPECT_EQ(run.errors.filter(QStringLiteral("bytes have been skipped")).size(), 1) << run.all().toStdString();
    // The AGM group, and the DBC message's plain group and its two multiplexor groups.
    EXPECT_EQ(run.warnings.filter(QStringLiteral("payload bytes are skipped")).size(), 4) << run.all().toStdString();
    EXPECT_TRUE(run.status.contains(QStringLiteral("Dbg-Infos[0]: Internal-Temperature min:20 max:26 [°C]")));
    EXPECT_TRUE(QDir(run.tmpDir).entryList(QDir::Files).isEmpty());

    const Converted file = readConverted(run.output);
    EXPECT_EQ(file.summary.value(QStringLiteral("hd")).toObject().value(QStringLiteral("start_time_ns")).toDouble(),
              1.7e18);
    std::vector<int64_t> t, tEven, tOdd, tCcpA, tL, tE, tN5, tAgm, tGps, tEcat, tAim;
    std::vector<double> cnt, even, odd, a, l, e, n0, n1, agmZ, lat, lon, alt, force, aim;
    for (int k = 0; k < kSteps; ++k) {
        t.push_back(rel(k));
        cnt.push_back(k);
        (k % 2 ? tOdd : tEven).push_back(rel(k));
        (k % 2 ? odd : even).push_back(k % 2 ? k : 2 * k);
        tCcpA.push_back(rel(k, 100));
        a.push_back(0.5 * 10 * k - 10);
        tL.push_back(rel(k, 300));
        l.push_back(double(uint32_t(k) | uint32_t(k) << 16));
        tE.push_back(rel(k, 400));
        e.push_back(-k);
        tN5.push_back(rel(k, 500));
        n0.push_back(1 + 0.5 * k);
        n1.push_back(-k);
        tAgm.push_back(rel(k, 600));
        agmZ.push_back(k * 3.0e-3);
        tGps.push_back(rel(k, 700));
        lat.push_back(k * 0.01);
        lon.push_back(-k * 0.01);
        alt.push_back(-k * 0.1);
        tEcat.push_back(rel(k, 800));
        force.push_back(0.75 * k);
        if (k + 1 < kSteps) {
            for (int s = 0; s < 2; ++s) {
                tAim.push_back(rel(k, 900 + 500 * s));
                aim.push_back(s ? k + 1000 : k);
            }
        }
    }
    expectSeries(file, QStringLiteral("Cnt"), 0, t, cnt);
    expectSeries(file, QStringLiteral("Even"), 0, tEven, even);
    // Odd: factor 0.5 of 2k.
    expectSeries(file, QStringLiteral("Odd"), 0, tOdd, odd);
    expectSeries(file, QStringLiteral("A"), 0, tCcpA, a);
    expectSeries(file, QStringLiteral("L"), 0, tL, l);
    expectSeries(file, QStringLiteral("E"), 0, tE, e);
    expectSeries(file, QStringLiteral("Pressure"), 0, tN5, n0);
    expectSeries(file, QStringLiteral("Channel-Nr-1"), 0, tN5, n1);
    expectSeries(file, QStringLiteral("ACCEL_Z"), 0, tAgm, agmZ);
    expectSeries(file, QStringLiteral("GPS_LATITUDE"), 0, tGps, lat);
    expectSeries(file, QStringLiteral("GPS_LONGITUDE"), 0, tGps, lon);
    expectSeries(file, QStringLiteral("GPS_ALTITUDE"), 0, tGps, alt);
    expectSeries(file, QStringLiteral("Force"), 0, tEcat, force);
    expectSeries(file, QStringLiteral("CAN_2_AIM_CH_0"), 0, tAim, aim);
}

// SIGN_EXTEND as the import codes it (1 alone, 4 and 5 with a shift) in a converted file: each measurement
// extends the sign bit of its masked and shifted value, read whole or from split bytes.
TEST(EndToEnd, SignExtendedMeasurementsConvertToTheValuesTheirSignGives)
{
    struct Case {
        const char* name;
        quint8 type;
        quint64 mask;
        quint8 op;
        qint64 shift;
        quint8 byteOrder;
        bool split;
        std::vector<std::pair<std::vector<int>, double>> values; // the bytes of a DTO and the value they give
    };
    const Case cases[] = {
        {"Sword0FFF", A2L_SWORD, 0x0FFF, A2L_BITOP_INVERT, 0, A2L_MSB_LAST, false,
         {{{0xFF, 0x07}, 2047}, {{0x00, 0x08}, -2048}, {{0xFF, 0xFF}, -1}, {{0x01, 0x00}, 1}}},
        {"SwordBigEndian", A2L_SWORD, 0x0FFF, A2L_BITOP_INVERT, 0, A2L_MSB_FIRST, false,
         {{{0x07, 0xFF}, 2047}, {{0x08, 0x00}, -2048}}},
        {"SwordRight4", A2L_SWORD, 0xFFF0, A2L_BITOP_RIGHT_SHIFT_INVERT, 4, A2L_MSB_LAST, false,
         {{{0xF0, 0x7F}, 2047}, {{0x00, 0x80}, -2048}}},
        {"SbyteLeft4", A2L_SBYTE, 0x0F, A2L_BITOP_LEFT_SHIFT_INVERT, 4, A2L_MSB_LAST, false,
         {{{0x07}, 112}, {{0x08}, -128}}},
        {"SlongSplit", A2L_SLONG, 0x00FFFF00, A2L_BITOP_RIGHT_SHIFT_INVERT, 8, A2L_MSB_LAST, true,
         {{{0x00, 0xFF, 0x7F, 0x00}, 32767}, {{0x00, 0x00, 0x80, 0x00}, -32768}}},
        {"Uword0FFF", A2L_UWORD, 0x0FFF, A2L_BITOP_INVERT, 0, A2L_MSB_LAST, false,
         {{{0xFF, 0x07}, 2047}, {{0x00, 0x08}, 63488}}},
    };
    TerminalStruct cfg(QStringLiteral("sign"));
    cfg.cfg_can[1].can_enabled = 1;
    QList<StreamingClass_A2L_MEASUREMENT*> measurements;
    QList<StreamingClass_A2L_DAQ*> daqs;
    quint8 pid = 1;
    for (const Case& c : cases) {
        StreamingClass_A2L_MEASUREMENT* m = a2lMeasurement(QLatin1String(c.name), c.type, QStringLiteral("id"),
                                                           c.byteOrder);
        m->bit_mask = c.mask;
        m->bit_operation = c.op;
        m->shift_count = c.shift;
        measurements << m;
        const quint8 size = quint8(c.values.front().first.size());
        if (c.split) {
            auto* odt = a2lOdt(pid++, {});
            QList<StreamingClass_A2L_ODT_ELEMENT*> parts;
            for (quint8 k = 0; k < size; ++k) {
                auto* e = new StreamingClass_A2L_ODT_ELEMENT;
                e->element_number = k;
                e->size = 1;
                e->names = QStringList{QLatin1String(c.name)};
                e->split = 1;
                e->split_offset = k;
                parts << e;
            }
            odt->set_elements(parts);
            daqs << a2lDaq(0x200, {odt});
        } else {
            daqs << a2lDaq(0x200, {a2lOdt(pid++, {{size, {QLatin1String(c.name)}}})});
        }
    }
    setModule(cfg.cfg_can[1].a2l_module, ACTIVE_A2L_IF_CCP_XCP_O_CAN, measurements,
              {a2lMethod(QStringLiteral("id"), A2L_CONV_IDENTICAL)}, daqs);
    for (StreamingClass_A2L_DAQ* daq : cfg.cfg_can[1].a2l_module.get_a2l_cfg().daqs)
        daq->first_pid = daq->odts.front()->pid;

    LogBuilder log(cfg);
    log.add(timedEntry(239, 0, 0, le(1700000000000000, 8)));
    std::map<QString, std::pair<std::vector<int64_t>, std::vector<double>>> expected;
    int k = 0;
    pid = 1;
    for (const Case& c : cases) {
        for (const auto& v : c.values) {
            QByteArray frame = bytesOf({pid});
            for (const int b : v.first)
                frame += char(b);
            frame += QByteArray(8 - frame.size(), '\0');
            log.add(canEntry(1, at(k), 0x200, frame));
            expected[QLatin1String(c.name)].first.push_back(rel(k));
            expected[QLatin1String(c.name)].second.push_back(v.second);
            ++k;
        }
        ++pid;
    }
    const WorkerRun run = runWorker(log.write(QStringLiteral("sign.rld")), QStringLiteral("sign"));
    ASSERT_TRUE(run.completed()) << run.all().toStdString();
    const Converted file = readConverted(run.output);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto& e = expected[QLatin1String(c.name)];
        expectSeries(file, QLatin1String(c.name), 0, e.first, e.second);
    }
}

// Logs without cyclic CPU timestamps keep their times however long they run: two hours of one frame a second
// (the 32-bit clock wraps after 71.6 minutes), with a second message first seen after 25 minutes.
TEST(EndToEnd, TwoHoursWithoutCyclicTimestampsKeepEveryTime)
{
    TerminalStruct cfg(QStringLiteral("long"));
    cfg.cfg_can[0].dbc_signals << dbcSignal(QStringLiteral("Always"), 0x100, 0, 16);
    cfg.cfg_can[0].dbc_signals << dbcSignal(QStringLiteral("Late"), 0x200, 0, 16);
    constexpr int kSeconds = 2 * 3600;
    constexpr int kLateFrom = 25 * 60;
    constexpr uint32_t kStart = 1000;
    LogBuilder log(cfg);
    std::vector<int64_t> always;
    std::vector<int64_t> late;
    for (int s = 0; s < kSeconds; ++s) {
        const uint64_t t = kStart + uint64_t(s) * 1000000;
        log.add(canEntry(0, uint32_t(t), 0x100, le(s, 2) + QByteArray(6, '\0')));
        always.push_back(int64_t(s) * 1000000);
        if (s >= kLateFrom) {
            log.add(canEntry(0, uint32_t(t + 500), 0x200, le(s, 2) + QByteArray(6, '\0')));
            late.push_back(int64_t(s) * 1000000 + 500);
        }
    }
    const WorkerRun run = runWorker(log.write(QStringLiteral("two_hours.rld")), QStringLiteral("two_hours"));
    ASSERT_TRUE(run.completed()) << run.all().toStdString();
    EXPECT_TRUE(run.status.filter(QStringLiteral("Initial timestamp adjustment")).isEmpty());
    const Converted file = readConverted(run.output);
    EXPECT_EQ(file.timesUs(file.group(QStringLiteral("Always"))), always);
    EXPECT_EQ(file.timesUs(file.group(QStringLiteral("Late"))), late);
}

// A DBC signal named "" becomes a channel that readers refuse unless it has a name: it is named after its place in
// its group (the master channel is 0) and its values are read back under that name.
TEST(EndToEnd, AnEmptySignalNameIsReadBackByItsPlaceInTheGroup)
{
    TerminalStruct cfg(QStringLiteral("nameless"));
    cfg.cfg_can[0].dbc_signals << dbcSignal(QString(), 0x100, 0, 16);
    cfg.cfg_can[0].dbc_signals << dbcSignal(QStringLiteral("Speed"), 0x100, 16, 16);
    LogBuilder log(cfg);
    std::vector<int64_t> times;
    std::vector<double> first, speed;
    for (int k = 0; k < 5; ++k) {
        log.add(canEntry(0, uint32_t(1000 + 100 * k), 0x100, le(7 * k, 2) + le(100 + k, 2) + QByteArray(4, '\0')));
        times.push_back(100 * k);
        first.push_back(7 * k);
        speed.push_back(100 + k);
    }
    const WorkerRun run = runWorker(log.write(QStringLiteral("nameless.rld")), QStringLiteral("nameless"));
    ASSERT_TRUE(run.completed()) << run.all().toStdString();
    const Converted file = readConverted(run.output);
    const int dg = file.group(QStringLiteral("channel_1"));
    ASSERT_GE(dg, 0);
    EXPECT_EQ(file.channelNames(dg),
              QStringList({QStringLiteral("Timestamp"), QStringLiteral("channel_1"), QStringLiteral("Speed")}));
    expectSeries(file, QStringLiteral("channel_1"), 0, times, first);
    expectSeries(file, QStringLiteral("Speed"), 0, times, speed);
}

// The times of the records of a group in µs, and the first channel's values.
struct Series {
    std::vector<int64_t> times;
    std::vector<double> values;
};

void expectSeries(const Converted& file, const QString& channel, const Series& series)
{
    expectSeries(file, channel, 0, series.times, series.values);
}

// Three hours without cyclic CPU timestamps, one frame a second of each message that is sending: "Always" all the
// time, "Silent" for the first 30 minutes and again from minute 110 (80 minutes without a frame, longer than a
// wrap of the 32-bit clock), "Late" first from minute 150 (after two wraps). Every record keeps its time.
TEST(EndToEnd, LongSilencesWithoutCyclicTimestampsKeepEveryTime)
{
    TerminalStruct cfg(QStringLiteral("silent"));
    for (const auto& m :
         {std::make_pair("Always", 0x100u), std::make_pair("Silent", 0x200u), std::make_pair("Late", 0x300u)})
        cfg.cfg_can[0].dbc_signals << dbcSignal(QString::fromLatin1(m.first), m.second, 0, 16);
    constexpr int kSeconds = 3 * 3600;
    constexpr uint64_t kStart = 1000;
    LogBuilder log(cfg);
    Series always, silent, late;
    auto frame = [&](Series& series, uint32_t id, int s, int delta) {
        const uint64_t t = kStart + uint64_t(s) * 1000000 + uint64_t(delta);
        log.add(canEntry(0, uint32_t(t), id, le(s, 2) + QByteArray(6, '\0')));
        series.times.push_back(int64_t(t - kStart));
        series.values.push_back(s);
    };
    for (int s = 0; s < kSeconds; ++s) {
        frame(always, 0x100, s, 0);
        if (s < 30 * 60 || s >= 110 * 60)
            frame(silent, 0x200, s, 300);
        if (s >= 150 * 60)
            frame(late, 0x300, s, 600);
    }
    const WorkerRun run = runWorker(log.write(QStringLiteral("silent.rld")), QStringLiteral("silent"));
    ASSERT_TRUE(run.completed()) << run.all().toStdString();
    EXPECT_TRUE(run.warnings.isEmpty()) << run.all().toStdString();
    EXPECT_TRUE(run.errors.isEmpty()) << run.all().toStdString();
    // Silent comes back 4,294.97 s after its own counter would place it, Late first after two wraps.
    EXPECT_TRUE(run.status.contains(
        QStringLiteral("Timestamp adjustment applied, signal not captured for a long period, adjustment made based "
                       "on the time of the log. Timestamp adjusted from %1 to %2.")
            .arg(kStart + 110ull * 60000000 + 300 - (1ull << 32))
            .arg(kStart + 110ull * 60000000 + 300)))
        << run.all().toStdString();
    EXPECT_EQ(run.status.filter(QStringLiteral("Initial timestamp adjustment applied")).size(), 1);
    const Converted file = readConverted(run.output);
    expectSeries(file, QStringLiteral("Always"), always);
    expectSeries(file, QStringLiteral("Silent"), silent);
    expectSeries(file, QStringLiteral("Late"), late);
}

// One entry whose timestamp has bit 30 flipped (set in one case, cleared in the other; 1,073.7 s off) costs that
// entry alone: it is left out with a warning for its group, and every other record of every group keeps its time,
// with cyclic CPU timestamps and without.
TEST(EndToEnd, OneDamagedTimestampCostsOnlyItsEntry)
{
    const struct {
        const char* what;
        int damaged; // the second of the damaged frame
        bool cpu;
    } cases[] = {
        {"bit 30 set", 600, false},
        {"bit 30 cleared", 1200, false},
        {"bit 30 set, with cyclic CPU timestamps", 600, true},
        {"bit 30 cleared, with cyclic CPU timestamps", 1200, true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        TerminalStruct cfg(QStringLiteral("damaged"));
        cfg.cfg_can[0].dbc_signals << dbcSignal(QStringLiteral("Speed"), 0x100, 0, 16);
        cfg.cfg_can[0].dbc_signals << dbcSignal(QStringLiteral("Other"), 0x200, 0, 16);
        constexpr int kSeconds = 40 * 60;
        constexpr uint64_t kStart = 1000;
        LogBuilder log(cfg);
        Series speed, other;
        for (int s = 0; s < kSeconds; ++s) {
            const uint32_t t = uint32_t(kStart + uint64_t(s) * 1000000);
            if (k.cpu && s % 10 == 0)
                log.add(buildLogEntry(t - 100, 11, 0, 0, 0, QByteArray()));
            if (s == k.damaged) {
                log.add(canEntry(0, t ^ (1u << 30), 0x100, le(s, 2) + QByteArray(6, '\0')));
            } else {
                log.add(canEntry(0, t, 0x100, le(s, 2) + QByteArray(6, '\0')));
                speed.times.push_back(int64_t(t - kStart));
                speed.values.push_back(s);
            }
            log.add(canEntry(0, t + 500000, 0x200, le(s, 2) + QByteArray(6, '\0')));
            other.times.push_back(int64_t(t + 500000 - kStart));
            other.values.push_back(s);
        }
        const QString name = QStringLiteral("damaged_%1_%2").arg(k.damaged).arg(k.cpu);
        const WorkerRun run = runWorker(log.write(name + QStringLiteral(".rld")), name);
        ASSERT_TRUE(run.completed()) << run.all().toStdString();
        EXPECT_EQ(run.warnings,
                  QStringList(QStringLiteral("1 entries of CAN_0_DBC had a damaged timestamp and were left out.")))
            << run.all().toStdString();
        EXPECT_TRUE(run.errors.isEmpty()) << run.all().toStdString();
        const Converted file = readConverted(run.output);
        expectSeries(file, QStringLiteral("Speed"), speed);
        expectSeries(file, QStringLiteral("Other"), other);
    }
}

// A busy log of eight-byte frames (the entries the conversion takes fastest) with, among them, what must still go
// the long way: a frame whose timestamp repeats its group's last, one whose timestamp is damaged, frames of four
// bytes, of an extended identifier, of an identifier without a group, of a multiplexed message (whose frames
// meet several groups), cyclic CPU timestamps, and the 32-bit clock's wrap. Every record keeps its time and its
// values, and only the two bad frames are left out.
TEST(EndToEnd, BusyFramesAmongOthersKeepEveryRecordAndLeaveOutOnlyTheBadOnes)
{
    TerminalStruct cfg(QStringLiteral("busy"));
    const char* const names[2][4] = {{"A0", "A1", "A2", "A3"}, {"B0", "B1", "B2", "B3"}};
    for (int c = 0; c < 2; ++c) {
        for (int i = 0; i < 4; ++i)
            cfg.cfg_can[size_t(c)].dbc_signals
                << dbcSignal(QString::fromLatin1(names[c][i]), 0x100, int16_t(16 * i), 16, 1, uint8_t(i % 2));
    }
    cfg.cfg_can[0].dbc_signals << dbcSignal(QStringLiteral("Wide"), 0x200, 8, 32);
    cfg.cfg_can[0].dbc_signals << dbcSignal(QStringLiteral("Big"), 0x200, 47, 16, 0); // Motorola: bytes 5 and 6
    cfg.cfg_can[0].dbc_signals << dbcSignal(QStringLiteral("Short"), 0x300, 0, 16, 1, 0, 4);
    auto& muxed = cfg.cfg_can[2].dbc_signals;
    muxed << dbcSignal(QStringLiteral("Cnt"), 0x100, 0, 8);
    muxed << dbcSignal(QStringLiteral("Sel"), 0x100, 8, 8);
    muxed.back()->muxType = DBC_MUX_SWITCH;
    muxed << dbcSignal(QStringLiteral("Even"), 0x100, 16, 16);
    muxed.back()->muxType = DBC_MUX_MULTIPLEXED;
    muxed << dbcSignal(QStringLiteral("Odd"), 0x100, 16, 16);
    muxed.back()->muxType = DBC_MUX_MULTIPLEXED;
    muxed.back()->muxValue = 1;
    constexpr int kSteps = 30000; // some 1.2 MB: the reader's window holds many of them at a time
    constexpr int kRepeated = 12000;
    constexpr int kDamaged = 15000;
    LogBuilder log(cfg);
    std::vector<int64_t> times[2], wideTimes, shortTimes;
    std::vector<double> values[2][4], wide, big, shorts;
    std::vector<int64_t> cntTimes, muxTimes[2];
    std::vector<double> cnt, mux[2];
    const auto fields = [](int n, int c) {
        return std::array<int, 4>{(n + c) % 65536, -(n % 30000), (2 * n) % 65536, (7 * n + c) % 32768 - 16384};
    };
    const auto frameOf = [](const std::array<int, 4>& v) {
        QByteArray data;
        for (int x : v)
            data += le(uint64_t(int64_t(x)), 2);
        return data;
    };
    for (int n = 0; n < kSteps; ++n) {
        const uint64_t t = uint64_t(kBase) + uint64_t(n) * 100;
        if (n % 1000 == 0)
            log.add(buildLogEntry(uint32_t(t - 10), 11, 0, 0, 0, QByteArray()));
        for (int c = 0; c < 2; ++c) {
            if (c == 1 && n % 5 != 0)
                continue;
            const std::array<int, 4> v = fields(n, c);
            const uint32_t at = uint32_t(t + uint64_t(c) * 20);
            log.add(canEntry(uint8_t(c), n == kDamaged && c == 0 ? at ^ (1u << 30) : at, 0x100, frameOf(v)));
            if (n == kDamaged && c == 0)
                continue;
            times[c].push_back(int64_t(t - kBase) + c * 20);
            for (int i = 0; i < 4; ++i)
                values[c][size_t(i)].push_back(v[size_t(i)]);
            if (n == kRepeated && c == 0)
                log.add(canEntry(0, at, 0x100, frameOf(fields(n + 1, 0))));
        }
        if (n % 7 == 0) {
            log.add(canEntry(0, uint32_t(t + 40), 0x200,
                             bytesOf({9}) + le(uint64_t(n) * 1000, 4) + bytesOf({n >> 8, n & 0xFF, 0})));
            wideTimes.push_back(int64_t(t - kBase) + 40);
            wide.push_back(double(uint64_t(n) * 1000));
            big.push_back(n);
        }
        if (n % 3 == 0) {
            log.add(canEntry(0, uint32_t(t + 60), 0x300, le(uint64_t(n) % 65536, 2) + QByteArray(2, 0)));
            shortTimes.push_back(int64_t(t - kBase) + 60);
            shorts.push_back(n % 65536);
        }
        if (n % 2 == 0) {
            const int sel = (n / 2) % 2;
            log.add(
                canEntry(2, uint32_t(t + 50), 0x100, bytesOf({n % 256, sel}) + le(uint64_t(n), 2) + QByteArray(4, 0)));
            cntTimes.push_back(int64_t(t - kBase) + 50);
            cnt.push_back(n % 256);
            muxTimes[sel].push_back(int64_t(t - kBase) + 50);
            mux[sel].push_back(n);
        }
        if (n % 11 == 0) {
            log.add(canEntry(0, uint32_t(t + 70), StdLogEntry::kExtendedIdFlag | 0x100, frameOf(fields(-1, 0))));
            log.add(canEntry(0, uint32_t(t + 80), 0x7FF, frameOf(fields(-1, 0))));
        }
    }
    const WorkerRun run = runWorker(log.write(QStringLiteral("busy.rld")), QStringLiteral("busy"));
    ASSERT_TRUE(run.completed()) << run.all().toStdString();
    EXPECT_EQ(run.warnings,
              QStringList(QStringLiteral("2 entries of CAN_0_DBC had a damaged timestamp and were left out.")))
        << run.all().toStdString();
    EXPECT_TRUE(run.errors.isEmpty()) << run.all().toStdString();
    const Converted file = readConverted(run.output);
    for (int c = 0; c < 2; ++c) {
        for (int i = 0; i < 4; ++i)
            expectSeries(file, QString::fromLatin1(names[c][i]), 0, times[c], values[c][size_t(i)]);
    }
    expectSeries(file, QStringLiteral("Wide"), 0, wideTimes, wide);
    expectSeries(file, QStringLiteral("Big"), 0, wideTimes, big);
    expectSeries(file, QStringLiteral("Short"), 0, shortTimes, shorts);
    expectSeries(file, QStringLiteral("Cnt"), 0, cntTimes, cnt);
    expectSeries(file, QStringLiteral("Even"), 0, muxTimes[0], mux[0]);
    expectSeries(file, QStringLiteral("Odd"), 0, muxTimes[1], mux[1]);
}

// Every channel group is named in the file as the record's export options name it; bit 2 names the channels.
TEST(EndToEnd, ChannelGroupsCarryTheNamesOfTheExportOptions)
{
    for (quint8 options = 0; options < 8; ++options) {
        SCOPED_TRACE(int(options));
        TerminalStruct cfg(QStringLiteral("named"));
        StreamingClass_Cfg_CAN& can = cfg.cfg_can[1];
        can.set_export_options(options);
        can.set_ch_group_custom_name(QStringLiteral("Engine"));
        can.dbc_signals << dbcSignal(QStringLiteral("Rpm"), 0x100, 0, 16);
        can.dbc_signals << dbcSignal(QStringLiteral("Sel"), 0x101, 0, 8);
        can.dbc_signals.back()->muxType = DBC_MUX_SWITCH;
        can.dbc_signals << dbcSignal(QStringLiteral("Gear"), 0x101, 8, 8);
        can.dbc_signals.back()->muxType = DBC_MUX_MULTIPLEXED;
        LogBuilder log(cfg);
        log.add(canEntry(1, 1000, 0x100, QByteArray(8, '\1')));
        log.add(canEntry(1, 2000, 0x101, QByteArray(8, '\0')));
        const QString name = QStringLiteral("named_%1").arg(options);
        const WorkerRun run = runWorker(log.write(name + QStringLiteral(".rld")), name);
        ASSERT_TRUE(run.completed()) << run.all().toStdString();
        const Converted file = readConverted(run.output);
        const QString dbc = buildChannelGroupName(options, QStringLiteral("CAN"), 1, QStringLiteral("Engine"),
                                                  QStringLiteral("DBC"));
        const QString mux = buildChannelGroupName(options, QStringLiteral("CAN"), 1, QStringLiteral("Engine"),
                                                  QStringLiteral("DBCMUX"));
        EXPECT_EQ(file.groupNames(), QStringList({dbc, mux}));
        EXPECT_GE(file.group(channelNameFor(options, dbc, QStringLiteral("Rpm"))), 0);
    }
}

// Every frame of a scenario converts, at rising times, except in scenario 4: there the log leaves its line for
// three frames (268 s ahead, twice) and comes back to it, which is read as three damaged timestamps (said so).
TEST(SyntheticLogs, EntriesAndScenariosConvertToRisingTestSignals)
{
    EXPECT_EQ(buildLogEntry(7, 4, 1, 2, 3, QByteArray(5, '\x09')).toHex(),
              QByteArray("aa55100004010203070000000909090909000000"));
    EXPECT_EQ(buildCanLogEntry(1, 3, 0x123, QByteArray(8, '\0')).size(), 24);
    const QString folder = vkdtest::outputPath(QStringLiteral("synthetic"));
    QDir().mkpath(folder);
    ASSERT_EQ(generateSyntheticLogs(folder), 4);
    for (int n = 1; n <= 4; ++n) {
        const QString input = QDir(folder).filePath(QStringLiteral("SyntheticLog_Simulation_%1.rld").arg(n));
        const WorkerRun run = runWorker(input, QStringLiteral("synthetic%1").arg(n));
        ASSERT_TRUE(run.completed()) << n << run.all().toStdString();
        ASSERT_FALSE(run.signalLists.isEmpty());
        const MDF4SignalList& list = run.signalLists.last();
        EXPECT_EQ(list.size(), 2u);
        EXPECT_EQ(list.at(QStringLiteral("CAN_0_DBC")).count(QStringLiteral("Test-Signal")), 1u);
        EXPECT_EQ(list.at(QStringLiteral("CAN_3_DBC")).count(QStringLiteral("Test-Signal")), 1u);
        const Converted file = readConverted(run.output);
        std::vector<double> all;
        for (int g = 0; g < 2; ++g) {
            const int dg = file.group(QStringLiteral("Test-Signal"), g);
            ASSERT_GE(dg, 0);
            const std::vector<int64_t> times = file.timesUs(dg);
            for (size_t i = 1; i < times.size(); ++i)
                EXPECT_LT(times[i - 1], times[i]) << "scenario " << n;
            for (double v : file.numbers(dg, QStringLiteral("Test-Signal")))
                all.push_back(v);
        }
        std::sort(all.begin(), all.end());
        if (n == 4) {
            EXPECT_EQ(all, std::vector<double>({20, 40, 120, 140}));
            EXPECT_TRUE(run.warnings.contains(
                QStringLiteral("2 entries of CAN_3_DBC had a damaged timestamp and were left out.")))
                << run.all().toStdString();
            continue;
        }
        EXPECT_EQ(all, std::vector<double>({20, 40, 60, 80, 100, 120, 140})) << "scenario " << n;
    }
}

// ---- exact bytes --------------------------------------------------------------------------------------------------

// A DBC-heavy log: many messages of every value type and byte order, a multiplexed message, one message much more
// frequent than the others (its records fill more than one DZ block), cyclic CPU timestamps, AGM samples, the
// 32-bit clock wrapping, and one message silent for more than a wrap, which the sync timestamps move into the right
// period.
QByteArray dbcHeavyLog(TerminalStruct& cfg)
{
    auto& dbc = cfg.cfg_can[0].dbc_signals;
    for (int m = 0; m < 24; ++m) {
        for (int s = 0; s < 4; ++s) {
            const uint8_t valueType = uint8_t((m + s) % 4);
            const int16_t length = valueType == 2 ? 32 : valueType == 3 ? 64 : int16_t(4 + 3 * s + m % 5);
            const uint8_t byteOrder = uint8_t((m / 2) % 2);
            int16_t start = 0;
            if (valueType == 3)
                start = byteOrder ? 0 : 7;
            else if (byteOrder)
                start = int16_t(valueType == 2 ? 16 * (s % 2) : 14 * s);
            else
                start = int16_t(valueType == 2 ? 7 + 8 * (s % 2) : 8 * (2 * s) + 7);
            dbc << dbcSignal(QStringLiteral("M%1_S%2").arg(m).arg(s), uint32_t(0x100 + m), start, length, byteOrder,
                             valueType, 8, 0.5 + s, -3.0 * m);
        }
    }
    auto& mux = cfg.cfg_can[1].dbc_signals;
    mux << dbcSignal(QStringLiteral("Sel"), 0x18FEF100u, 0, 4);
    mux.back()->muxType = DBC_MUX_SWITCH;
    mux.back()->isExtended = 1;
    for (int v = 0; v < 3; ++v) {
        for (int s = 0; s < 2; ++s) {
            mux << dbcSignal(QStringLiteral("X%1_%2").arg(v).arg(s), 0x18FEF100u, int16_t(8 + 16 * s), 16, 1,
                             uint8_t(s));
            mux.back()->muxType = DBC_MUX_MULTIPLEXED;
            mux.back()->muxValue = v;
            mux.back()->isExtended = 1;
        }
    }
    cfg.cfg_agm.enabled = 1;

    LogBuilder log(cfg);
    log.add(timedEntry(239, 0, 0, le(1650000000000000, 8)));
    uint64_t state = 0x9E3779B97F4A7C15ull;
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    uint64_t t = 0xFFF00000u;
    for (int n = 0; n < 360000; ++n) {
        t += 7 + next() % 5;
        // The clock runs fast for a while: more than a whole wrap of the 32-bit clock passes, which only the sync
        // timestamps (and the frequent messages) follow.
        const bool fast = n >= 200000 && n < 200020;
        if (fast)
            t += 0x10000000u;
        if (n % 20000 == 0 || fast)
            log.add(buildLogEntry(uint32_t(t), 11, 0, 0, 0, QByteArray()));
        const uint64_t r = next();
        if (n % 97 == 0) {
            QByteArray agm;
            for (int i = 0; i < 6; ++i)
                agm += le(int64_t(next() % 200000) - 100000, 4);
            log.add(timedEntry(2, 0, uint32_t(t), agm, 0, 25));
        } else if (n % 13 == 0) {
            log.add(canEntry(1, uint32_t(t), 0x18FEF100u | StdLogEntry::kExtendedIdFlag,
                             le(int64_t(r % 4) | int64_t(r & ~0xFFull), 8)));
        } else {
            // Message 0 takes most frames; message 23 falls silent while the clock runs fast.
            int m = r % 3 == 0 ? int((r >> 8) % 24) : 0;
            if (m == 23 && n > 90000 && n < 300000)
                m = 22;
            log.add(canEntry(0, uint32_t(t), uint32_t(0x100 + m), le(int64_t(next()), 8)));
        }
    }
    return log.bytes;
}

// One message of seven 64-bit signals: records of 64 bytes, exactly two full DZ blocks of them.
QByteArray twoFullBlocksLog(TerminalStruct& cfg)
{
    auto& dbc = cfg.cfg_can[2].dbc_signals;
    for (int s = 0; s < 7; ++s)
        dbc << dbcSignal(QStringLiteral("D%1").arg(s), 0x321, s % 2 ? 7 : 0, 64, uint8_t(s % 2 ? 0 : 1), 3);
    LogBuilder log(cfg);
    const uint64_t records = 2 * MDF4_FileWriter::kMaxBlockSize / 64;
    for (uint64_t n = 0; n < records; ++n)
        log.add(canEntry(2, uint32_t(1000 + 10 * n), 0x321, le(int64_t(n * 0x0101010101ull), 8)));
    return log.bytes;
}

// Staging as the test asks for it for as long as the object lives: forced (every group staged from its first
// entries on, the offset fixed once the log has run settle µs, at once by default) or off.
struct StagingThresholds {
    // spill: the compressed blocks go to the store's spill file, none is kept in memory (as the store does
    // unless told otherwise); without, they are kept in memory up to 32 MiB.
    explicit StagingThresholds(bool forced, bool spill = false, uint64_t settle = 0)
    {
        if (forced)
            // Until the offset is fixed, each look goes over every group: looking at each entry then costs a lot.
            MDF4_BlockStore::setStagingThresholds(settle, 1, settle == 0 ? 1 : 256, spill ? 0 : 32ull << 20);
        else
            MDF4_BlockStore::setStagingThresholds(UINT64_MAX / 2, UINT64_MAX, UINT32_MAX);
    }
    ~StagingThresholds() { MDF4_BlockStore::resetStagingThresholds(); }
};

// Converts input as the worker does, but with fixed header texts, so that the file's bytes depend on nothing but
// the log and the code; returns the SHA-256 of the file and of every line reported (paths left out).
// parsed, when given, sees the group list once the whole log has been dispatched, before the file is written.
std::pair<QByteArray, QByteArray> convertForHash(const QString& input, const QString& name, int threads,
                                                 const std::function<void(const MDF4_ChannelGroupList&)>& parsed = {})
{
    const QString output = vkdtest::outputPath(name + QStringLiteral(".mf4"));
    const QString tmp = vkdtest::outputPath(name + QStringLiteral("_tmp"));
    QDir().mkpath(tmp);
    // The writer does not overwrite a file: one left by an earlier run would be hashed in place of this one's.
    QFile::remove(output);
    RecordingMessages messages;
    Interface_MDF4_CPU_Timestamps cpu;
    MDF4_Conversion_Context context(input, output, tmp, &messages, &cpu);
    cpu.setConversionContext(&context);
    {
        LogFileProcessing reader(input);
        EXPECT_TRUE(reader.isValid());
        if (!reader.isValid())
            return {};
        MDF4_ChannelGroupList list(&context);
        list.setCompressionThreads(threads);
        list.addChannelGroups(*reader.configuration());
        StdLogEntry entry;
        for (;;) {
            bool end = false;
            reader.readNextLogEntry(entry, end);
            if (end || context.hasFailed())
                break;
            if (entry.valid)
                list.dispatchLogEntry(entry);
        }
        list.finishLog();
        if (parsed)
            parsed(list);
        MDF4_FileWriter writer(&context);
        writer.file = std::make_unique<MDF4File>();
        writer.file->getStreamWorkspace().setThreads(threads);
        writer.author = QStringLiteral("golden");
        writer.department = QStringLiteral("bench");
        writer.project = QStringLiteral("exact");
        writer.subject = QStringLiteral("---");
        writer.hdText = QStringLiteral("no loaded a2l files");
        writer.toolId = QStringLiteral("Talvo-VKD");
        writer.toolVendor = QStringLiteral("Talvomatik");
        writer.toolVersion = QStringLiteral("1.0");
        if (list.metadata().hasStartTime())
            writer.startTimeUs = list.metadata().startTimeUs();
        const std::atomic<bool> abort{false};
        EXPECT_TRUE(writer.writeChannelGroupsToMDF4(output, list.groups(), abort));
    }
    EXPECT_TRUE(QDir(tmp).entryList(QDir::Files | QDir::Hidden).isEmpty()) << "temporary files left behind";
    QFile file(output);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QCryptographicHash lines(QCryptographicHash::Sha256);
    for (const auto* kind : {&messages.status, &messages.warnings, &messages.errors}) {
        for (const std::string& line : *kind) {
            if (QString::fromStdString(line).contains(output))
                continue;
            lines.addData(line.data(), int(line.size()));
            lines.addData("\n", 1);
        }
        lines.addData("--\n", 3);
    }
    return {QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex(), lines.result().toHex()};
}

// Converted files and the lines reported while converting are pinned byte for byte: a change of the extraction
// path that alters a single byte of a file (or a line) shows here, whatever the number of compression threads.
// The DZ blocks are libdeflate's output: a libdeflate that compresses differently changes the file hashes (not
// the lines'); check such files with the other end-to-end tests before taking their new hashes.
TEST(EndToEnd, ConvertedFilesStayByteForByteTheSame)
{
    struct Case {
        const char* name;
        const char* fileHash;
        const char* linesHash;
    };
    const Case cases[] = {
        {"every", "f05d1754f7f6a65b2c5318f75e5f525f8332657a3fb2a3dde21447a0a2c659da",
         "9b72335ff8391a5a368ca57d0e4c72af880473667f981936c742338e21c9bd55"},
        // The lines of "dbc" say each of the 20 steps of 268 s that its clock takes while it runs fast.
        {"dbc", "ef95b5dd6fe51f15f8fd325dbc1af9545610859b4613e7368e5da399b2d05252",
         "7812c478ccd8bbbdaba29758ba6172e42b366aed982c7f6ae644c06c3617235d"},
        {"blocks", "5f15e38ed922f0d761c7d9ec087fd7dcbdaac2d4d7fbeb26e4b1522bd027ad58",
         "b2474b21a6beda1b017ea72c7f83fab07c10f4ff801470340a2195dc35182d38"},
    };
    for (const Case& c : cases) {
        const std::string name = c.name;
        std::unique_ptr<TerminalStruct> cfg(name == "every" ? everyKindConfig()
                                                            : new TerminalStruct(QStringLiteral("x")));
        const QByteArray log = name == "every" ? everyKindLog(*cfg)
                               : name == "dbc" ? dbcHeavyLog(*cfg)
                                               : twoFullBlocksLog(*cfg);
        const QString input = writeFile(QString::fromLatin1(c.name) + QStringLiteral(".rld"), log);
        for (bool staged : {false, true}) {
            // Staged: every group's records go to the block store from its first entries on.
            StagingThresholds thresholds(staged);
            for (int threads : {1, 4}) {
                const auto got = convertForHash(
                    input, QStringLiteral("%1_%2_%3").arg(QLatin1String(c.name)).arg(threads).arg(staged), threads);
                const std::string how =
                    std::string(c.name) + " with " + std::to_string(threads) + " threads" + (staged ? ", staged" : "");
                EXPECT_EQ(got.first.toStdString(), c.fileHash) << how;
                EXPECT_EQ(got.second.toStdString(), c.linesHash) << how;
            }
        }
    }
}

// The worker with compressing threads reads its log ahead: a log of several windows, with damaged stretches and
// an entry cut short at its end, gives the file, the lines and the progress of a conversion on one thread.
TEST(EndToEnd, ConversionWithThreadsReadsAheadToTheFileOfOneThread)
{
    TerminalStruct cfg(QStringLiteral("ahead"));
    cfg.cfg_can[0].dbc_signals << dbcSignal(QStringLiteral("Busy"), 0x100, 0, 64, 1, 3);
    cfg.cfg_can[1].dbc_signals << dbcSignal(QStringLiteral("Other"), 0x200, 0, 16);
    LogBuilder log(cfg);
    for (uint32_t n = 0; n < 400000; ++n) {
        log.add(canEntry(n % 3 == 0 ? 1 : 0, 1000 + 10 * n, n % 3 == 0 ? 0x200 : 0x100, le(uint64_t(n) * 7919, 8)));
        if (n % 150000 == 7)
            log.add(QByteArray(5000 + int(n % 7), char(0xAA))); // damage, across a window's end once
    }
    log.add(canEntry(0, 5000000, 0x100, le(1, 8)).left(15));
    const QString input = log.write(QStringLiteral("ahead.rld"));
    std::vector<WorkerRun> runs;
    for (int threads : {1, 4}) {
        runs.push_back(runWorker(input, QStringLiteral("ahead_%1").arg(threads),
                                 [threads](WorkerConvertMDF4& worker) { worker.setCompressionThreads(threads); }));
        ASSERT_TRUE(runs.back().completed()) << runs.back().all().toStdString();
    }
    const auto fileBytes = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray one = fileBytes(runs[0].output);
    EXPECT_FALSE(one.isEmpty());
    EXPECT_TRUE(one == fileBytes(runs[1].output));
    EXPECT_EQ(runs[0].warnings, runs[1].warnings);
    EXPECT_EQ(runs[0].errors, runs[1].errors);
    EXPECT_EQ(runs[0].progress, runs[1].progress);
    EXPECT_EQ(runs[0].errors.filter(QStringLiteral("skipped")).size(), 3) << runs[0].all().toStdString();
}

// Staged groups give the file and the lines of a conversion without staging: with the store's start offset
// (the blocks compressed during the parse are taken as they are, the last partial ones compressed together when
// the file is written) and with a later group undercutting it (the records are read back out of the blocks);
// both with timestamps that are not above the one before. More groups than the store stages at once: the
// smaller ones stay with their temporary files. Groups are staged before the offset is fixed: it is fixed at
// once, once the log has run a second (the records staged until then are rebased late), or never by the log's
// time (the busy group's first full block fixes it, the others' records wait until then).
TEST(EndToEnd, StagedGroupsGiveTheFileOfAConversionWithoutStaging)
{
    constexpr uint32_t kSmallGroups = MDF4_BlockStore::kMaxStaged + 4;
    for (bool undercut : {false, true}) {
        SCOPED_TRACE(undercut ? "start offset undercut" : "the store's start offset");
        TerminalStruct cfg(QStringLiteral("late"));
        cfg.cfg_can[0].dbc_signals << dbcSignal(QStringLiteral("Busy"), 0x100, 0, 64, 1, 3);
        cfg.cfg_can[1].dbc_signals << dbcSignal(QStringLiteral("Late"), 0x200, 0, 16);
        for (uint32_t m = 0; m < kSmallGroups; ++m)
            cfg.cfg_can[1].dbc_signals << dbcSignal(QStringLiteral("Small%1").arg(m), 0x300 + m, 0, 16);
        LogBuilder log(cfg);
        for (uint32_t n = 0; n < 300000; ++n) {
            log.add(canEntry(0, 100000 + 10 * n, 0x100, le(int64_t(n) * 7919, 8)));
            if (n % 97 == 0)
                log.add(canEntry(1, 100000 + 10 * n, 0x300 + (n / 97) % kSmallGroups, le(n, 8)));
            // The undercut comes after the busy group's first block is full.
            if (n == (undercut ? 280000 : 1000))
                log.add(canEntry(1, undercut ? 50 : 200000, 0x200, le(5, 8)));
            if (n % 70000 == 2000)
                log.add(canEntry(0, 100000 + 10 * n, 0x100, le(1, 8))); // not above the one before
        }
        const QString name = QStringLiteral("staged_%1").arg(undercut);
        const QString input = writeFile(name + QStringLiteral(".rld"), log.bytes);
        std::pair<QByteArray, QByteArray> plain;
        {
            StagingThresholds off(false);
            plain = convertForHash(input, name + QStringLiteral("_plain"), 1);
        }
        for (const uint64_t settle : {uint64_t(0), uint64_t(1000000), UINT64_MAX / 2}) {
            for (bool spill : {false, true}) {
                StagingThresholds on(true, spill, settle);
                for (int threads : {1, 4}) {
                    const auto staged =
                        convertForHash(input, name + QStringLiteral("_%1_%2").arg(threads).arg(spill), threads);
                    const std::string how = std::to_string(threads) + " threads" + (spill ? ", spilled" : "")
                                            + ", settled after " + std::to_string(settle) + " µs";
                    EXPECT_EQ(staged.first, plain.first) << how;
                    EXPECT_EQ(staged.second, plain.second) << how;
                }
            }
        }
    }
}

// A log of busy DBC messages, each filling over a full block of 16-byte records, over 20 s of log time.
QString busyLog(const QString& name, uint32_t busy)
{
    TerminalStruct cfg(name);
    for (uint32_t m = 0; m < busy; ++m)
        cfg.cfg_can[m % 2].dbc_signals << dbcSignal(QStringLiteral("Busy%1").arg(m), 0x100 + m, 0, 64, 1, 3);
    LogBuilder log(cfg);
    const uint32_t perGroup = uint32_t(MDF4_BlockStore::kBlockSize / 16) + 20000;
    for (uint32_t n = 0; n < perGroup * busy; ++n)
        log.add(canEntry(uint8_t(n % busy % 2), 100000 + 12 * n, 0x100 + n % busy, le(int64_t(n) * 7919, 8)));
    return writeFile(name + QStringLiteral(".rld"), log.bytes);
}

// Alone, the worker stages busy groups too, as many as it stages without compressing threads, with the
// thresholds real logs get: with more busy groups than that, each filling full blocks, the busiest are staged and
// the rest keep their temporary files, and the file and the lines are those of a conversion without staging, once
// the log has run long enough for the store's offset to be fixed.
TEST(EndToEnd, OneThreadStagesItsBusiestGroupsWithoutChangingTheFile)
{
    constexpr uint32_t kBusy = MDF4_BlockStore::kMaxStagedAlone + 1;
    const QString input = busyLog(QStringLiteral("alone"), kBusy);
    std::pair<QByteArray, QByteArray> plain;
    {
        StagingThresholds off(false);
        plain = convertForHash(input, QStringLiteral("alone_plain"), 1);
    }
    size_t staged = 0;
    const auto result = convertForHash(input, QStringLiteral("alone_staged"), 1, [&](const MDF4_ChannelGroupList& list) {
        for (const auto& group : list.groups())
            staged += group->tmpFile && group->tmpFile->isStaged();
    });
    EXPECT_EQ(staged, MDF4_BlockStore::kMaxStagedAlone);
    EXPECT_EQ(result.first, plain.first);
    EXPECT_EQ(result.second, plain.second);
}

} // namespace

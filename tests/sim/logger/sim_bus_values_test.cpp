// What the simulated logger puts on its buses: frames that fit their channel (8 bytes at most on classic CAN,
// CAN FD lengths on an FD channel), the configured DBC messages and DAQ lists with values inside each signal's
// and measurement's declared range as the program decodes them, and the DAQ lists of XCP on Ethernet, streamed
// and recorded.
#include "bitextract.h"
#include "can_msg_class.h"
#include "data_handler_class.h"
#include "eth_frame_class.h"
#include "logfileprocessing.h"
#include "logger_data_handler_class.h"
#include "loopback.h"
#include "sim_logger_harness.h"
#include "sim_signal_values.h"
#include "stdlogentry.h"
#include "terminalstruct.h"
#include "test_output.h"
#include "wait_until.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSet>
#include <gtest/gtest.h>

#include <memory>
#include <random>

namespace busvalues {

// Each test that starts a logger takes its own number, 40 and 41 here, so that their sockets don't
// meet.
QHostAddress simAddress(int n)
{
    return vkdtest::loopback(vkdtest::LoopbackBlock::Sim, n);
}

// `order` is 1 for Intel and 0 for Motorola, and `valueType` is 1 for signed. The physical value
// is raw * factor + offset, and `min` and `max` are limits on that value, not on the raw one. Both
// flags are set so that the signal is among the live values the tests read.
StreamingClass_DBC_Signal* dbcSignal(const char* name, uint32_t id, bool extended, int start, int length, int order,
                                     int valueType, double factor, double offset, double min, double max)
{
    auto* s = new StreamingClass_DBC_Signal;
    s->name = QString::fromLatin1(name);
    s->msgId = id;
    s->isExtended = extended ? 1 : 0;
    s->dlc = 8;
    s->startBit = qint16(start);
    s->bitLength = qint16(length);
    s->byteOrder = quint8(order);
    s->valueType = quint8(valueType);
    s->factor = factor;
    s->offset = offset;
    s->minimum = min;
    s->maximum = max;
    s->flags = StreamingClass_DBC_Signal::kFlagRecord | StreamingClass_DBC_Signal::kFlagLive;
    return s;
}

// The signals of the README's DBC file: a plain message (Intel, signed, Motorola) and a multiplexed one.
QList<StreamingClass_DBC_Signal*> readmeSignals()
{
    // Several ranges are narrower than their bits, so random raw values would break them.
    // EngineSpeed may go up to raw 64255 (8031.875 / 0.125), ModeA up to 2000. EngineTemp is a
    // signed byte with offset -40: a negative raw value falls below the minimum, and the highest
    // one, 127, gives 87, so 215 is never reached.
    QList<StreamingClass_DBC_Signal*> list{
        dbcSignal("EngineSpeed", 419, false, 0, 16, 1, 0, 0.125, 0, 0, 8031.875),
        dbcSignal("EngineTemp", 419, false, 16, 8, 1, 1, 1, -40, -40, 215),
        dbcSignal("Speed", 419, false, 24, 16, 0, 0, 0.01, 0, 0, 655.35),
        dbcSignal("Mode", 0x0CF004FE, true, 0, 4, 1, 0, 1, 0, 0, 15),
        dbcSignal("ModeA", 0x0CF004FE, true, 8, 16, 1, 0, 0.5, 0, 0, 1000),
    };
    // Changed by position, so the order of the list above matters: 3 is Mode, 4 is ModeA. ModeA is
    // present only in frames whose Mode is 0.
    list[3]->muxType = DBC_MUX_SWITCH;
    list[4]->muxType = DBC_MUX_MULTIPLEXED;
    list[4]->muxValue = 0;
    return list;
}

// The physical value is a * raw + b. With 0.5 and -40, raw 480 gives 200, the upper limit of
// t_oil.
StreamingClass_A2L_COMPU_METHOD* linear(const char* name, double a, double b)
{
    auto* method = new StreamingClass_A2L_COMPU_METHOD;
    method->name = QString::fromLatin1(name);
    method->conversion_type = A2L_CONV_LINEAR;
    method->coeffs_linear[0] = a;
    method->coeffs_linear[1] = b;
    return method;
}

// `method` is the name of a conversion, not a pointer to one; it has to match the name of a method
// in the same module. The limits are physical values, after the conversion.
StreamingClass_A2L_MEASUREMENT* measurement(const char* name, quint8 type, quint8 order, const char* method,
                                            double lower, double upper)
{
    auto* m = new StreamingClass_A2L_MEASUREMENT;
    m->name = QString::fromLatin1(name);
    m->data_type = type;
    m->byte_order = order;
    m->conversion = QString::fromLatin1(method);
    m->lower_limit = lower;
    m->upper_limit = upper;
    m->selection_flags = StreamingClass_A2L_MEASUREMENT::kSelRecording | StreamingClass_A2L_MEASUREMENT::kSelLive;
    return m;
}

// A module of the README's two measurements, in one DAQ list of one ODT with `firstPid` at 10 ms.
void fillModule(StreamingClass_A2L_Module& module, quint8 transport, qint32 canId, quint8 firstPid)
{
    module.set_enabled(1);
    module.get_a2l_cfg().set_transport(transport);
    // The names "ident" and "temp" are what ties the measurements below to these conversions.
    module.set_compu_methods({linear("ident", 1, 0), linear("temp", 0.5, -40)});
    // One unsigned big-endian and one signed little-endian word, so a mistake in sign or byte
    // order would show up as a value outside the limits. For t_oil the allowed raw values are 0 to
    // 480.
    module.set_measurements({measurement("n_engine", A2L_UWORD, A2L_MSB_FIRST, "ident", 0, 8000),
                             measurement("t_oil", A2L_SWORD, A2L_MSB_LAST, "temp", -40, 200)});
    auto* daq = new StreamingClass_A2L_DAQ;
    daq->can_id = canId;
    // 10 ms: CCP counts its units from 1 µs (4 is 10 ms), XCP from 1 ns (6 is 1 ms).
    const bool xcp = transport != ACTIVE_A2L_IF_CCP_XCP_O_CAN;
    // Both branches must come to 10 ms: 1 unit of 10 ms for CCP, 10 units of 1 ms for XCP. The
    // count of recorded transfers expected further down relies on this rate.
    daq->period_unit = xcp ? 6 : 4;
    daq->period_rate = xcp ? 10 : 1;
    daq->first_pid = firstPid;
    // Seven data bytes and the PID fill a classic CAN frame of 8. The two elements use four of
    // them.
    daq->set_odt_size(7);
    auto* odt = new StreamingClass_A2L_ODT;
    odt->pid = firstPid;
    QList<StreamingClass_A2L_ODT_ELEMENT*> elements;
    // The order of the names is the order of the bytes: behind the PID, n_engine takes bytes 1 and
    // 2 and t_oil bytes 3 and 4. The names must be those of the measurements above.
    for (const char* name : {"n_engine", "t_oil"}) {
        auto* e = new StreamingClass_A2L_ODT_ELEMENT;
        e->size = 2;
        e->names = QStringList{QString::fromLatin1(name)};
        elements << e;
    }
    odt->set_elements(elements);
    daq->set_odts({odt});
    module.get_a2l_cfg().set_daqs({daq});
}

// Checks every value the module decodes from `messages` against its measurement's limits; the values seen.
QSet<double> checkMeasurements(StreamingClass_A2L_Module& module, const QList<RawMessageBaseClass*>& messages)
{
    // A set, so its size tells how many different values there were, not how many were decoded. A
    // logger sending one constant value would leave it at 1 per measurement. Values of both
    // measurements go into the same set.
    QSet<double> seen;
    for (StreamingClass_A2L_MEASUREMENT* m : module.extract_live_values(messages, 2)) {
        EXPECT_GE(m->value, m->lower_limit) << qPrintable(m->name);
        EXPECT_LE(m->value, m->upper_limit) << qPrintable(m->name);
        seen << m->value;
    }
    return seen;
}

// Up to 8 bytes CAN FD allows every length, above that only these steps, so 9 or 40 would be
// wrong.
bool isFdLength(int n)
{
    return n <= 8 || n == 12 || n == 16 || n == 20 || n == 24 || n == 32 || n == 48 || n == 64;
}

} // namespace busvalues

using namespace busvalues;

// The encoder of the simulated logger against the program's own decoder, on random layouts of both byte
// orders.
TEST(SimBusValues, InsertedBitsReadBackAsTheProgramReadsThem)
{
    // A new seed for each run covers other layouts each time. The trace prints it with a failure,
    // and putting that number here repeats the run.
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    int checked = 0;
    for (int i = 0; i < 20000; ++i) {
        const int order = int(random() % 2);
        const int length = 1 + int(random() % 64);
        const int start = int(random() % 64);
        // The generator gives 32 bits per call, so two calls fill the 64. The mask keeps the
        // lowest `length` bits, 7 for a length of 3. Length 64 needs its own branch, as shifting a
        // 64-bit value by 64 is undefined.
        const uint64_t raw = (uint64_t(random()) << 32 | random()) & (length == 64 ? ~0ull : (1ull << length) - 1);
        uint8_t data[8];
        // Random bytes around the field, so that a write spilling over its edges changes something
        // that can be seen.
        for (uint8_t& b : data)
            b = uint8_t(random());
        uint8_t before[8];
        std::copy(std::begin(data), std::end(data), before);
        // The decoder decides which layouts count: an Intel field of 8 bits from bit 60 would end
        // past bit 63 and is left out. The value read here is also the old content of the field,
        // which is put back at the end of the round.
        const Extracted<uint64_t> fits = extractRawU64(data, 8, start, length, order);
        if (!fits.ok())
            continue;
        simvalues::insertBits(data, 8, start, length, order, raw);
        const Extracted<uint64_t> back = extractRawU64(data, 8, start, length, order);
        ASSERT_TRUE(back.ok());
        ASSERT_EQ(back.value, raw) << "order " << order << " start " << start << " length " << length;
        // Only the field's bits changed: writing back the old value gives the old bytes.
        simvalues::insertBits(data, 8, start, length, order, fits.value);
        ASSERT_TRUE(std::equal(std::begin(data), std::end(data), std::begin(before)));
        ++checked;
    }
    // Without this the test would also pass if nearly every layout were skipped. For Intel about
    // half of all pairs of start and length fit into 64 bits.
    EXPECT_GT(checked, 1000);
}

// Channel 0 is classic CAN with the DBC signals and a CCP module, channel 1 is CAN FD without
// either. Both configurations go to the simulated logger first, and what it then sends is decoded
// by the program's own classes.
TEST(SimBusValues, FramesFitTheirChannelAndValuesTheirRanges)
{
    vkdtest::FacadeWithLogger fl(simAddress(40));
    ASSERT_TRUE(fl.connect());
    Logger_Data_Handler_Class& f = *fl.facade;
    StreamingClass_Cfg_CAN classic;
    classic.can_enabled = 1;
    classic.dbc_signals = readmeSignals();
    fillModule(classic.a2l_module, ACTIVE_A2L_IF_CCP_XCP_O_CAN, 0x300, 0x10);
    f.cmd_write_can_cfg(0, classic);
    StreamingClass_Cfg_CAN fd;
    fd.can_enabled = 1;
    fd.can_mode = 1;
    f.cmd_write_can_cfg(1, fd);
    // The writes are answered later, so the test waits until both channels show up in
    // `terminal_struct`. Decoding before that would find no signals.
    ASSERT_TRUE(vkdtest::wait_until([&] {
        return f.terminal_struct->cfg_can[0].dbc_signals.size() == 5 && f.terminal_struct->cfg_can[1].can_mode == 1;
    }));

    // A reference to the configuration as it came back from the logger, not to the local
    // `classic`, so the frames are decoded by what the logger was really given.
    StreamingClass_Cfg_CAN& shown = f.terminal_struct->cfg_can[0];
    QMap<QString, QSet<double>> dbcValues;
    QSet<double> daqValues;
    QSet<int> classicLengths, fdLengths;
    int frames = 0;
    // The slot does the range checks on each list as it arrives and collects the different values;
    // the wait further down only looks at how many there are.
    QObject::connect(&f, &Logger_Data_Handler_Class::signal_can_msg_list, [&](int c, QList<CAN_Msg_Class*> l) {
        for (const CAN_Msg_Class* m : l) {
            // Counted only for the message of the wait below: with a time-out, 0 means that no
            // frames came at all, any other number that they lacked the expected content.
            ++frames;
            (c == 1 ? fdLengths : classicLengths) << int(m->length);
            if (c == 0) {
                EXPECT_LE(int(m->length), 8) << std::hex << m->id;
            } else if (c == 1) {
                EXPECT_TRUE(isFdLength(m->length)) << int(m->length);
            }
            // The AIM modules' command identifier carries nothing but AIM commands.
            EXPECT_NE(m->id, 0x100u);
        }
        if (c != 0)
            return;
        // ModeA can appear here only if the logger also sends frames with Mode 0, so waiting for
        // its values tests the multiplexing too.
        for (const StreamingClass_DBC_Signal* s : shown.extract_dbc_live_values(l)) {
            EXPECT_GE(s->value, s->minimum) << qPrintable(s->name);
            EXPECT_LE(s->value, s->maximum) << qPrintable(s->name);
            dbcValues[s->name] << s->value;
        }
        // A list of derived pointers doesn't convert to a list of base pointers, so it is copied
        // one by one.
        QList<RawMessageBaseClass*> raw;
        for (CAN_Msg_Class* m : l)
            raw << m;
        daqValues += checkMeasurements(shown.a2l_module, raw);
    });
    // Switched on after the slot is connected, so that the first frames are checked as well.
    f.data_handler->live_data_enabled = 1;
    // All four conditions must hold together: different values of a multiplexed and a plain
    // signal, of the DAQ list, and at least one FD frame of 64 bytes.
    ASSERT_TRUE(vkdtest::wait_until(
        [&] {
            return dbcValues.value(QStringLiteral("ModeA")).size() >= 5
                   && dbcValues.value(QStringLiteral("EngineSpeed")).size() >= 5 && daqValues.size() >= 10
                   && fdLengths.contains(64);
        },
        20000))
        << frames;
    // The values move through their ranges.
    for (const char* name : {"EngineSpeed", "EngineTemp", "Speed", "ModeA"})
        EXPECT_GE(dbcValues.value(QLatin1String(name)).size(), 3) << name;
    // A bus's message keeps its length: classic frames of 8 bytes, the FD channel's extended one 64.
    EXPECT_EQ(classicLengths, QSet<int>{8});
    EXPECT_EQ(fdLengths, QSet<int>{64});
}

// The same DAQ list is checked on two paths: first as live frames while the program is connected,
// then as entries of a log file written while it isn't. The order is fixed, since the logger only
// gets its configuration in the first part.
TEST(SimBusValues, XcpOnEthernetRunsItsDaqListsStreamedAndRecorded)
{
    const QString dir = vkdtest::outputPath(QStringLiteral("storage"));
    // Files of an earlier run would otherwise be in the list from which the log is picked below.
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    vkdtest::SimulatedLogger sim(simAddress(41), {}, dir);
    ASSERT_TRUE(sim.started());
    // Declared before the facade, which holds a pointer to it, and so destroyed after it.
    AppController controller;
    // On the heap because the test has to end the connection halfway and build a second facade for
    // the same logger.
    auto facade = std::make_unique<Logger_Data_Handler_Class>(nullptr, &controller,
                                                              QStringLiteral("Logger_Data_Handler_Class"));
    facade->set_timeouts(vkdtest::generousTimeouts());
    ASSERT_TRUE(facade->connectLogger(sim.address()));
    EXPECT_TRUE(facade->cmd_disable_stop_logging());
    StreamingClass_Cfg_Ethernet eth;
    eth.set_module_selection(StreamingClass_Cfg_Ethernet::kSelectXcp);
    fillModule(eth.get_a2l_module(), ACTIVE_A2L_IF_XCP_O_UDP, 0, 0);
    facade->cmd_write_eth_cfg(0, eth);
    // The echoed module must be there before frames are decoded with it.
    ASSERT_TRUE(vkdtest::wait_until([&] { return facade->terminal_struct->cfg_ethernet.get_a2l_module().get_enabled(); }));

    // Streamed: the transfers with values inside the limits, and the session running.
    StreamingClass_A2L_Module& shown = facade->terminal_struct->cfg_ethernet.get_a2l_module();
    QSet<double> values;
    QList<int> states;
    QObject::connect(facade.get(), &Logger_Data_Handler_Class::signal_ethernet_frame_list,
                     [&](int, QList<ETH_Frame_Class*> l) {
                         // `raw` holds the same pointers as `l`, so the values have to be taken
                         // before the frames are deleted.
                         QList<RawMessageBaseClass*> raw;
                         for (ETH_Frame_Class* m : l)
                             raw << m;
                         values += checkMeasurements(shown, raw);
                         qDeleteAll(l);
                     });
    QObject::connect(facade.get(), &Logger_Data_Handler_Class::sigEthXcpNfos,
                     [&](uint8_t, int8_t state, int8_t, int8_t b, int8_t error) {
                         EXPECT_EQ(error, -1);
                         EXPECT_EQ(b, -1);
                         states << state;
                     });
    facade->data_handler->live_data_enabled = 1;
    // Two reports of the state are asked for, so that the session is seen to stay in it and not
    // just to reach it.
    ASSERT_TRUE(vkdtest::wait_until([&] { return values.size() >= 10 && states.size() >= 2; }, 20000));
    EXPECT_EQ(QSet<int>(states.begin(), states.end()), QSet<int>{8}); // "DAQ Running"

    // Recorded: while no program is connected the logger records its transfers as Ethernet entries.
    facade.reset();
    // Recording needs the logger to have noticed the end of the connection, which comes some time
    // after the facade is gone.
    ASSERT_TRUE(vkdtest::wait_until([&] { return sim.connectionCount() == 0; }));
    QElapsedTimer clock;
    clock.start();
    // Both the time and the count are needed: a second at 10 ms makes about 100 transfers, while
    // the count of 20 shows that recording has really begun on a slow machine.
    ASSERT_TRUE(
        vkdtest::wait_until([&] { return clock.elapsed() > 1000 && sim.logger()->recorded_frames() > 20; }, 60000));
    // Connecting again ends the time without a program, in which the logger records, before its
    // file is read.
    facade = std::make_unique<Logger_Data_Handler_Class>(nullptr, &controller,
                                                         QStringLiteral("Logger_Data_Handler_Class"));
    facade->set_timeouts(vkdtest::generousTimeouts());
    ASSERT_TRUE(facade->connectLogger(sim.address()));
    EXPECT_TRUE(facade->cmd_disable_stop_logging());
    // Sorted by name, so `last()` is the file with the highest name.
    const QStringList logs = QDir(dir).entryList(QDir::Files, QDir::Name);
    ASSERT_FALSE(logs.isEmpty());
    LogFileProcessing log(dir + QLatin1Char('/') + logs.last());
    ASSERT_TRUE(log.isValid());
    StdLogEntry e;
    bool end = false;
    std::vector<std::unique_ptr<ETH_Frame_Class>> dtos;
    uint32_t last = 0;
    // `end` is set by the read that finds nothing more, so it is tested before the entry is used,
    // also for the very first one.
    for (log.readNextLogEntry(e, end); !end; log.readNextLogEntry(e, end)) {
        ASSERT_TRUE(e.valid);
        // Type 12 is an Ethernet entry; entries of other kinds may lie between them.
        if (e.type != 12)
            continue;
        ASSERT_EQ(e.payloadSize(), 5); // the PID and two measurements of two bytes
        // The PID given to `fillModule` as `firstPid`.
        EXPECT_EQ(e.payloadData()[0], 0);
        EXPECT_GE(e.timestamp, last);
        last = e.timestamp;
        dtos.push_back(std::make_unique<ETH_Frame_Class>(e.payloadData(), uint32_t(e.payloadSize())));
    }
    ASSERT_GE(dtos.size(), 50u); // a second at 10 ms, however loaded
    // A module built anew with the same arguments as the one sent, so the recorded bytes are
    // decoded without help from the connection.
    StreamingClass_A2L_Module module;
    fillModule(module, ACTIVE_A2L_IF_XCP_O_UDP, 0, 0);
    QSet<double> recorded;
    // One frame per call, so each recorded transfer is checked on its own.
    for (const auto& d : dtos)
        recorded += checkMeasurements(module, {d.get()});
    EXPECT_GE(recorded.size(), 10);
}

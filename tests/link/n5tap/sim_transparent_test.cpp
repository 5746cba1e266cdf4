// The controllers as the facade owns them, against the simulated logger in its own thread: what reaches the
// logger, to the byte, and the modules' answers coming back as transparent live records.
#include "data_handler_class.h"
#include "logger_data_handler_class.h"
#include "loopback.h"
#include "n5tap_fakes.h"
#include "n5taptransparent.h"
#include "sim_logger_harness.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace n5taptest;
using vkdtest::LoopbackBlock;

namespace {

// Connects a facade to the simulated logger and takes over the controller of one port. The tests
// here give each logger its own n, which picks the loopback addresses. If the simulator does not
// start, the constructor returns early with connected false and c null, so a test must check
// connected before it touches c.
struct LoggerRun {
    explicit LoggerRun(int n, int port, const std::function<void(SimRs485Knobs&)>& tune = {})
        : env(vkdtest::loopback(LoopbackBlock::LinkN5tap, n))
    {
        if (!env.sim->started())
            return;
        env.sim->setLiveKnobs([](SimLiveKnobs& k) { k.all_record_types = false; });
        SimRs485Knobs k;
        if (tune)
            tune(k);
        env.sim->logger()->system()->rs485().set_knobs(k);
        connected = env.connect();
        env.facade->data_handler->live_data_enabled = 1; // as the main window does after its gate
        c = env.facade->n5tap_transparent[port];
        c->setManualTicks(true);
        c->setView(std::make_unique<FakeView>(&log));
    }
    // Members are destroyed in reverse order, so log goes before env, whose facade owns the
    // controller. Taking the view away here keeps it from outliving the log it points to.
    ~LoggerRun()
    {
        if (c)
            c->setView(nullptr);
    }
    // The text commands the logger received, from the first that starts with `from` on.
    QList<QByteArray> textsFrom(const QByteArray& from) const
    {
        // The prefix just marks the start: once one text has matched, the later ones are taken
        // whatever they begin with. Received entries of another type are left out.
        QList<QByteArray> out;
        for (const SimLogger::Received& r : env.sim->received())
            if (r.type == 1 && (!out.isEmpty() || r.payload.startsWith(from)))
                out << r.payload;
        return out;
    }
    // Ticks until the state is left (a step that waits for the modules only ticks once their reply is there).
    bool tickUntil(int state, const std::function<bool()>& ready)
    {
        // Waiting first and then ticking once keeps the result independent of the simulator's
        // speed. A time-out after 10 seconds and a wrong state both give false.
        if (!vkdtest::wait_until(ready, 10000))
            return false;
        c->stateMachineTick();
        return c->state() == state;
    }

    vkdtest::FacadeWithLogger env;
    bool connected = false;
    N5TAPTransparent* c = nullptr;
    ViewLog log;
};

TEST(N5TapWithLogger, EnumerationTextsToTheByte)
{
    LoggerRun r(1, 5);
    ASSERT_TRUE(r.connected);
    r.c->startTEDiting();
    for (int i = 0; i < 3; ++i)
        r.c->stateMachineTick();
    EXPECT_EQ(r.textsFrom("set_cpu_10_transparent_mode"),
              (QList<QByteArray>{"set_cpu_10_transparent_mode(1)\r\n", "set_rs485_5_supply_out(1)\r\n",
                                 "set_rs485_5_baudrate(115200)\r\n", "write_cpu_10_buff(0,9,3b414d4f4144300d0a)\r\n",
                                 "write_rs485_5_buff(0,9)\r\n"}));
    ASSERT_TRUE(r.tickUntil(5, [&] { return r.c->enumerationReply().size() >= 1200; }));
    EXPECT_EQ(r.c->moduleIds(), (QStringList{"N5TAP5-S00", "N5TAP5-S01", "N5TAP5-S02"}));
    EXPECT_TRUE(r.log.editorVisible);
}

TEST(N5TapWithLogger, ReadAndWriteModuleTwelve)
{
    // The two modules sit in slots 3 and 11, so index 1 in the calls below means slot 11, and the
    // commands must address module 12.
    LoggerRun r(2, 0, [](SimRs485Knobs& k) {
        k.module_slots = {3, 11};
        k.record_bytes = 333;
        k.late_bursts = 5;
    });
    ASSERT_TRUE(r.connected);
    r.c->startTEDiting();
    for (int i = 0; i < 3; ++i)
        r.c->stateMachineTick();
    ASSERT_TRUE(r.tickUntil(5, [&] { return r.c->enumerationReply().size() >= 1200; }));
    ASSERT_EQ(r.c->moduleIds().size(), 2);

    r.c->tedReadClicked(1);
    r.c->stateMachineTick();
    EXPECT_EQ(r.textsFrom("write_cpu_8_buff(0,15,").mid(0, 2),
              (QList<QByteArray>{"write_cpu_8_buff(0,15," + QByteArray(";2730;0;reeeC\r\n").toHex() + ")\r\n",
                                 "write_rs485_0_buff(0,15)\r\n"}));
    ASSERT_TRUE(r.tickUntil(5, [&] { return r.c->tedReadReply().size() > 2728; }));
    EXPECT_TRUE(r.log.text.contains(QStringLiteral("@LOCAT=Port0Module11")));
    EXPECT_EQ(r.log.header, QString::fromLatin1(SimRs485Bus::default_header(0, 11)));

    QString edited = r.log.text;
    edited.replace(QStringLiteral("Port0Module11"), QStringLiteral("Front left"));
    r.c->tedWriteClicked(1, edited);
    r.c->stateMachineTick();
    // The enumeration and read commands also start at offset 0, but with 9 and 15 bytes. A first
    // chunk of 32 therefore marks the write. Its 2492 bytes make 77 full chunks and one of 28, and
    // the send is the 79th text.
    const QList<QByteArray> texts = r.textsFrom("write_cpu_8_buff(0,32,");
    ASSERT_EQ(texts.size(), 79);
    QByteArray sent;
    for (const QByteArray& t : texts.mid(0, 78))
        sent += QByteArray::fromHex(t.mid(t.lastIndexOf(',') + 1, t.size() - t.lastIndexOf(',') - 4));
    EXPECT_EQ(texts.last(), "write_rs485_0_buff(0," + QByteArray::number(sent.size()) + ")\r\n");
    EXPECT_TRUE(sent.endsWith(";256;WREE12\r\n"));
    ASSERT_TRUE(r.tickUntil(5, [&] { return r.c->writeAcknowledgement().contains("Ok"); }));
    EXPECT_EQ(r.log.messages, QStringList{"TED successfully written!"});
    EXPECT_TRUE(r.env.sim->logger()->system()->rs485().module_image(0, 11).contains("@LOCAT=Front left@PHYSU="));
}

// No answer at all and an answer one byte short must end alike: the same message after 31 waiting
// ticks, then transparent mode switched off as the last text sent. In the short case the test
// first waits for the 1199 bytes, so that the ticks judge a reply that is really there.
TEST(N5TapWithLogger, SilentModulesAndShortEnumeration)
{
    for (bool silent : {true, false}) {
        LoggerRun r(silent ? 3 : 4, 2, [silent](SimRs485Knobs& k) {
            k.modules_silent = silent;
            k.enumeration_bytes = 1199;
        });
        ASSERT_TRUE(r.connected);
        r.c->startTEDiting();
        for (int i = 0; i < 3; ++i)
            r.c->stateMachineTick();
        if (!silent) {
            ASSERT_TRUE(vkdtest::wait_until([&] { return r.c->enumerationReply().size() == 1199; }));
        }
        for (int i = 0; i < 31; ++i)
            r.c->stateMachineTick();
        EXPECT_EQ(r.log.messages, QStringList{"The Enumeration Data did not arrive!"});
        EXPECT_EQ(r.textsFrom("set_cpu_9_transparent_mode(0)").size(), 1);
    }
}

TEST(N5TapWithLogger, LoggerErrorRepliesReachTheReport)
{
    LoggerRun r(5, 1);
    ASSERT_TRUE(r.connected);
    r.c->startTEDiting();
    r.c->stateMachineTick();
    r.c->stateMachineTick();
    // The error is switched on after two ticks, so supply and baud rate have succeeded and the
    // failure falls on the enumeration. The three ticks that follow must leave a single message.
    r.env.sim->setKnobs([](SimKnobs& k) { k.error_code = -1103; });
    for (int i = 0; i < 3; ++i)
        r.c->stateMachineTick();
    ASSERT_EQ(r.log.messages.size(), 1);
    EXPECT_TRUE(r.log.messages.first().startsWith(QStringLiteral("Enumeration Failed! ")));
    // The report must carry the facade's wording for the error code and not the logger's bare
    // reply.
    EXPECT_NE(r.log.messages.first(), QStringLiteral("Enumeration Failed! ERROR=-1103"));
    EXPECT_EQ(r.c->state(), 0);
}

} // namespace

namespace {

// Kept outside the test because a Qt message handler is a plain function and cannot capture a
// local list.
QStringList g_warnings;

void recordWarnings(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtWarningMsg)
        g_warnings << text;
}

} // namespace

// With every kind of record streaming and no module asked anything, no transparent-mode data may come: each
// record of it would be a warning on the console, a hundred a second.
TEST(SimTransparent, NoDataComesThatNobodyAskedFor)
{
    vkdtest::FacadeWithLogger env(vkdtest::loopback(LoopbackBlock::LinkN5tap, 6));
    ASSERT_TRUE(env.connect());
    env.facade->data_handler->live_data_enabled = 1;
    QSignalSpy status(env.facade.get(), &Logger_Data_Handler_Class::signal_system_infos_received);
    g_warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(recordWarnings);
    // Twenty status signals show that live data really was streaming; without them, a missing
    // warning would prove nothing.
    const bool streamed = vkdtest::wait_until([&] { return status.size() >= 20; }, 20000);
    // The old handler goes back before the assertion, since a failing ASSERT_TRUE leaves the test
    // at once and would leave the recording handler installed.
    qInstallMessageHandler(previous);
    ASSERT_TRUE(streamed);
    EXPECT_FALSE(g_warnings.contains(QStringLiteral("Data Arrived - but noone expected it.."))) << qPrintable(g_warnings.join(QLatin1Char('\n')));
}

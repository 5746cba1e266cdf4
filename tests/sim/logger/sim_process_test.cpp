// The vkd-logger-sim executable: its generated folder of raw log files lives exactly as long as it does.
#include "loopback.h"
#include "test_output.h"
#include "wait_until.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

#include <csignal>

namespace {

QHostAddress address(int n)
{
    return vkdtest::loopback(vkdtest::LoopbackBlock::Sim, n);
}

// The simulated logger run as a process whose temporary folders go below the test's own folder.
class SimProcess {
public:
    explicit SimProcess(const QHostAddress& a, const QStringList& extra = {},
                        const QString& tmpName = QStringLiteral("tmp"))
        : tmp(vkdtest::outputPath(tmpName))
    {
        QDir(tmp).removeRecursively();
        QDir().mkpath(tmp);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TMPDIR"), tmp);
        process.setProcessEnvironment(env);
        process.setProgram(QStringLiteral(VKD_LOGGER_SIM));
        process.setArguments(QStringList{QStringLiteral("--address"), a.toString()} + extra);
        process.setProcessChannelMode(QProcess::MergedChannels);
    }
    ~SimProcess()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
    // Starts it and waits for the line that says it listens.
    bool startListening()
    {
        process.start();
        if (!process.waitForStarted(10000))
            return false;
        return vkdtest::wait_until(
                   [&] {
                       output += process.readAll();
                       return output.contains("listening on") || process.state() == QProcess::NotRunning;
                   },
                   20000)
               && output.contains("listening on");
    }
    bool endWith(int sig)
    {
        ::kill(pid_t(process.processId()), sig);
        return process.waitForFinished(20000);
    }
    QStringList folders() const { return QDir(tmp).entryList(QDir::Dirs | QDir::NoDotAndDotDot); }

    QString tmp;
    QProcess process;
    QByteArray output;
};

TEST(SimProcess, GeneratedFolderGoesOnSigtermAndSigint)
{
    const int signals_[] = {SIGTERM, SIGINT};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(signals_[i]);
        SimProcess sim(address(1 + i), {}, QStringLiteral("tmp%1").arg(i));
        ASSERT_TRUE(sim.startListening()) << sim.output.toStdString();
        const QStringList made = sim.folders();
        ASSERT_EQ(made.size(), 1);
        EXPECT_TRUE(made.first().startsWith(QStringLiteral("vkd-logger-sim-"))) << made.first().toStdString();
        // The conversion's four synthetic raw logs.
        EXPECT_EQ(QDir(sim.tmp + QLatin1Char('/') + made.first()).entryList(QDir::Files).size(), 4);
        ASSERT_TRUE(sim.endWith(signals_[i]));
        EXPECT_EQ(sim.process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(sim.process.exitCode(), 0);
        EXPECT_TRUE(sim.folders().isEmpty()) << sim.folders().join(QLatin1Char(' ')).toStdString();
    }
}

TEST(SimProcess, NamedFilesFolderMakesNoFolderOfItsOwn)
{
    const QString files = vkdtest::outputPath(QStringLiteral("served"));
    QDir(files).removeRecursively();
    QDir().mkpath(files);
    SimProcess sim(address(3), {QStringLiteral("--files"), files});
    ASSERT_TRUE(sim.startListening()) << sim.output.toStdString();
    EXPECT_TRUE(sim.folders().isEmpty());
    // It records into the folder from its start; the log still in progress goes with it.
    EXPECT_EQ(QDir(files).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral(".VKD_LOG_0001.rld")});
    ASSERT_TRUE(sim.endWith(SIGTERM));
    EXPECT_TRUE(QDir(files).exists());
    EXPECT_TRUE(QDir(files).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// A logger that cannot listen ends at once, and takes its folder with it.
TEST(SimProcess, EndingOnAnErrorRemovesTheFolder)
{
    SimProcess first(address(4));
    ASSERT_TRUE(first.startListening()) << first.output.toStdString();
    SimProcess second(address(4), {}, QStringLiteral("tmp2"));
    second.process.start();
    ASSERT_TRUE(second.process.waitForFinished(20000));
    EXPECT_EQ(second.process.exitCode(), 1);
    EXPECT_TRUE(second.folders().isEmpty());
    ASSERT_TRUE(first.endWith(SIGTERM));
}

// Run beside the program in one console, it writes what the program's console writes: warnings and errors,
// and its debug lines only when asked with --verbose.
TEST(SimProcess, DebugLinesOnlyWithVerbose)
{
    const struct {
        bool verbose;
        int n;
    } cases[] = {{false, 5}, {true, 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.verbose);
        SimProcess sim(address(c.n), c.verbose ? QStringList{QStringLiteral("--verbose")} : QStringList{},
                       QStringLiteral("tmp%1").arg(c.n));
        ASSERT_TRUE(sim.startListening()) << sim.output.toStdString();
        ASSERT_TRUE(sim.endWith(SIGTERM));
        sim.output += sim.process.readAll();
        EXPECT_EQ(sim.output.contains("TerminalStruct"), c.verbose) << sim.output.toStdString();
    }
}

} // namespace

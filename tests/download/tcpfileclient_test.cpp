#include "download_test_util.h"
#include "fault_proxy.h"
#include "gap_meter.h"
#include "loopback.h"
#include "sim_logger_harness.h"
#include "tcpfileclient.h"
#include "test_output.h"
#include "wait_until.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <memory>
#include <sys/resource.h>

namespace {

QHostAddress address(int n)
{
    return vkdtest::loopback(vkdtest::LoopbackBlock::Download, n);
}

struct Outcome {
    bool finished = false;
    bool success = false;
    QString text;
    int finishedCount = 0;
    QStringList statusTexts;
    int started = 0;
};

// One transfer to its end.
Outcome fetch(TcpFileClient& client, const QHostAddress& host, const QString& name, qint64 expected,
              const QString& local, const std::function<void()>& whileRunning = {})
{
    Outcome o;
    QObject context;
    QObject::connect(&client, &TcpFileClient::signal_finished, &context, [&](bool ok, const QString& text) {
        o.finished = true;
        o.success = ok;
        o.text = text;
        ++o.finishedCount;
    });
    QObject::connect(&client, &TcpFileClient::signal_status_text, &context,
                     [&](const QString& t) { o.statusTexts << t; });
    QObject::connect(&client, &TcpFileClient::signal_downloading_started, &context, [&] { ++o.started; });
    client.start(host, 9999, name, expected, local);
    if (whileRunning)
        whileRunning();
    EXPECT_TRUE(vkdtest::wait_until([&] { return o.finished; }, 60000));
    QCoreApplication::processEvents(); // a second end would show here
    return o;
}

QStringList filesIn(const QString& dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden);
}

// A simulated logger on address n whose file service serves one file of `size` bytes under `name` with the
// knobs given, and an empty local folder to fetch it into.
struct OneFileLogger {
    OneFileLogger(int n, const QString& name, int size, const std::function<void(SimKnobs::Files&)>& knobs)
        : served(vkdtest::outputPath(QStringLiteral("served"))), bytes(dltest::servedFile(served, name, size)),
          sim(
              address(n), [&](SimKnobs& k) { knobs(k.files); }, served),
          localDir(vkdtest::outputPath(QStringLiteral("local_%1").arg(n))), local(localDir + QLatin1Char('/') + name)
    {
        QDir(localDir).removeRecursively();
        QDir().mkpath(localDir);
    }
    QString served;
    QByteArray bytes;
    vkdtest::SimulatedLogger sim;
    QString localDir;
    QString local;
};

TEST(TcpFileClient, FileServiceKnobs)
{
    const int size = 3 * 1024 * 1024 + 17;
    struct Case {
        const char* what;
        std::function<void(SimKnobs::Files&)> knobs;
        qint64 expected;
        bool success;
        QString text; // how the failure text ends
        bool stopWhileStalled;
    };
    // Texts of the failures that end a transfer early: the reason (the socket's own text, whatever the platform
    // calls it) and then the bytes received against the bytes expected; a stop by the user is "disconnected".
    const auto counts = [](qint64 received, qint64 expected) {
        return QStringLiteral(" (%1 of %2 bytes received)").arg(received).arg(expected);
    };
    const Case cases[] = {
        {"whole file", [](SimKnobs::Files&) {}, size, true, QString(), false},
        {"slow rate", [](SimKnobs::Files& f) { f.bytes_per_second = 20 * 1024 * 1024; }, size, true, QString(), false},
        {"connection left open after the last byte", [](SimKnobs::Files& f) { f.keep_open = true; }, size, true,
         QString(), false},
        {"orderly close after k bytes", [](SimKnobs::Files& f) { f.close_after = 1000000; }, size, false,
         counts(1000000, size), false},
        // A reset drops what the socket had not yet passed on: fewer bytes than were sent may count.
        {"reset after k bytes", [](SimKnobs::Files& f) { f.reset_after = 1000000; }, size, false,
         QStringLiteral(" of %1 bytes received)").arg(size), false},
        {"listed larger than the file", [](SimKnobs::Files&) {}, size + 5, false, counts(size, size + 5), false},
        {"stall after k bytes, then stopped", [](SimKnobs::Files& f) { f.stall_after = 2000000; }, size, false,
         QStringLiteral("disconnected"), true},
    };
    int n = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OneFileLogger logger(n++, QStringLiteral("LOG0001.rld"), size, c.knobs);
        ASSERT_TRUE(logger.sim.started());
        const QString& local = logger.local;
        const QString& localDir = logger.localDir;
        TcpFileClient client;
        client.set_inactivity_timeout_ms(10000); // far beyond any pause of a loaded machine, and a hang shows
        std::function<void()> whileRunning;
        if (c.stopWhileStalled) {
            whileRunning = [&] {
                ASSERT_TRUE(vkdtest::wait_until([&] { return client.get_bytesReceived() == 2000000; }));
                client.stop_transfer();
            };
        }
        const Outcome o =
            fetch(client, logger.sim.address(), QStringLiteral("LOG0001.rld"), c.expected, local, whileRunning);
        EXPECT_EQ(o.finishedCount, 1);
        EXPECT_EQ(o.success, c.success) << o.text.toStdString();
        EXPECT_EQ(o.statusTexts.value(0), QStringLiteral("...connected starting download..."));
        EXPECT_EQ(o.statusTexts.value(1), QStringLiteral("...downloading..."));
        EXPECT_EQ(o.started, 1);
        if (c.success) {
            EXPECT_TRUE(o.text.isEmpty());
            EXPECT_TRUE(dltest::contents(local) == logger.bytes);
            EXPECT_EQ(filesIn(localDir), QStringList{QStringLiteral("LOG0001.rld")});
        } else {
            EXPECT_TRUE(o.text.endsWith(c.text)) << o.text.toStdString();
            EXPECT_FALSE(o.text.startsWith(QLatin1Char(' '))) << "a reason comes first";
            EXPECT_TRUE(filesIn(localDir).isEmpty()) << "nothing of a failed transfer stays";
        }
        EXPECT_EQ(logger.sim.logger()->file_requests(), QList<QByteArray>{"download_log_file=LOG0001.rld\r\n"});
    }
}

// The logger sends more than it listed: the transfer fails on the first byte beyond the listed size, whether
// the file is larger or the logger adds bytes after it. Only that byte is read, so the message gives the listed
// size, not a count of what arrived.
TEST(TcpFileClient, MoreBytesThanListed)
{
    struct Case {
        const char* what;
        int64_t extra;
        qint64 listed;
    };
    const Case cases[] = {{"k bytes too many", 1, 1000}, {"listed smaller than the file", 0, 999}};
    int n = 25;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OneFileLogger logger(n++, QStringLiteral("LOG.rld"), 1000,
                             [&](SimKnobs::Files& f) { f.extra_bytes = c.extra; });
        ASSERT_TRUE(logger.sim.started());
        TcpFileClient client;
        const Outcome o = fetch(client, logger.sim.address(), QStringLiteral("LOG.rld"), c.listed, logger.local);
        EXPECT_FALSE(o.success);
        EXPECT_EQ(o.text.toStdString(),
                  QStringLiteral("The logger at %1 sent more than the listed %2 bytes of LOG.rld.")
                      .arg(logger.sim.address().toString())
                      .arg(c.listed)
                      .toStdString());
        EXPECT_TRUE(filesIn(logger.localDir).isEmpty());
    }
}

// A log file the logger no longer has: it closes the connection at once. The message says so, with the file.
TEST(TcpFileClient, ClosedBeforeTheFirstByte)
{
    OneFileLogger logger(29, QStringLiteral("LOG.rld"), 100, [](SimKnobs::Files&) {});
    ASSERT_TRUE(logger.sim.started());
    TcpFileClient client;
    const Outcome o = fetch(client, logger.sim.address(), QStringLiteral("GONE.rld"), 3145745,
                            logger.localDir + QStringLiteral("/GONE.rld"));
    EXPECT_FALSE(o.success);
    EXPECT_EQ(o.text.toStdString(), QStringLiteral("The logger at %1 closed the connection before the first byte of "
                                                   "GONE.rld (it may have been deleted).")
                                        .arg(logger.sim.address().toString())
                                        .toStdString());
    EXPECT_EQ(o.started, 0);
    EXPECT_TRUE(filesIn(logger.localDir).isEmpty());
}

// A file already under the local name (another download's, or the user's) is never replaced: the fetched file
// takes the next free name, and the client says which.
TEST(TcpFileClient, ATakenLocalNameIsNeverReplaced)
{
    OneFileLogger logger(30, QStringLiteral("LOG.rld"), 300000, [](SimKnobs::Files&) {});
    ASSERT_TRUE(logger.sim.started());
    dltest::servedFile(logger.localDir, QStringLiteral("LOG.rld"), 3);
    dltest::servedFile(logger.localDir, QStringLiteral("LOG_nr_2.rld"), 4);
    TcpFileClient client;
    const Outcome o = fetch(client, logger.sim.address(), QStringLiteral("LOG.rld"), 300000, logger.local);
    EXPECT_TRUE(o.success) << o.text.toStdString();
    const QString taken = logger.localDir + QStringLiteral("/LOG_nr_3.rld");
    EXPECT_EQ(client.get_localPath(), taken);
    EXPECT_TRUE(dltest::contents(taken) == logger.bytes);
    EXPECT_EQ(QFileInfo(logger.local).size(), 3);
    EXPECT_EQ(filesIn(logger.localDir),
              (QStringList{QStringLiteral("LOG.rld"), QStringLiteral("LOG_nr_2.rld"), QStringLiteral("LOG_nr_3.rld")}));
}

// A logger that stops sending, before the first byte or after some, and keeps the connection open: the
// transfer ends by itself once nothing came for the inactivity time (20 s in production).
TEST(TcpFileClient, NoDataForTheInactivityTimeEndsTheTransfer)
{
    const int size = 500000;
    struct Case {
        const char* what;
        int64_t stallAfter;
        int started;
    };
    const Case cases[] = {{"silent logger", 0, 0}, {"stalled after k bytes", 100000, 1}};
    int n = 27;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OneFileLogger logger(n++, QStringLiteral("LOG.rld"), size,
                             [&](SimKnobs::Files& f) { f.stall_after = c.stallAfter; });
        ASSERT_TRUE(logger.sim.started());
        TcpFileClient client;
        client.set_inactivity_timeout_ms(300);
        const Outcome o = fetch(client, logger.sim.address(), QStringLiteral("LOG.rld"), size, logger.local);
        EXPECT_FALSE(o.success);
        EXPECT_EQ(o.finishedCount, 1);
        EXPECT_EQ(o.text.toStdString(),
                  QStringLiteral("No data came for 20 s while fetching LOG.rld from the logger at "
                                 "%1 (%2 of %3 bytes received)")
                      .arg(logger.sim.address().toString())
                      .arg(c.stallAfter)
                      .arg(size)
                      .toStdString());
        EXPECT_EQ(o.started, c.started);
        EXPECT_EQ(client.get_bytesReceived(), c.stallAfter);
        EXPECT_TRUE(filesIn(logger.localDir).isEmpty());
    }
}

TEST(TcpFileClient, FullSpeed64MiB)
{
    const int size = 64 * 1024 * 1024;
    const QString served = vkdtest::outputPath(QStringLiteral("served"));
    const QByteArray bytes = dltest::servedFile(served, QStringLiteral("big.rld"), size);
    vkdtest::SimulatedLogger sim(address(20), {}, served);
    ASSERT_TRUE(sim.started());
    const QString local = vkdtest::outputPath(QStringLiteral("big.rld"));
    TcpFileClient client;
    const Outcome o = fetch(client, sim.address(), QStringLiteral("big.rld"), size, local);
    EXPECT_TRUE(o.success) << o.text.toStdString();
    EXPECT_EQ(client.get_bytesReceived(), size);
    EXPECT_TRUE(dltest::contents(local) == bytes);
    QFile::remove(local);
    QFile::remove(served + QStringLiteral("/big.rld"));
}

TEST(TcpFileClient, EmptyFileAndTwoTransfersInARow)
{
    const QString served = vkdtest::outputPath(QStringLiteral("served"));
    dltest::servedFile(served, QStringLiteral("empty.rld"), 0);
    const QByteArray small = dltest::servedFile(served, QStringLiteral("small.rld"), 1000);
    vkdtest::SimulatedLogger sim(address(21), {}, served);
    ASSERT_TRUE(sim.started());
    TcpFileClient client;
    const QString empty = vkdtest::outputPath(QStringLiteral("empty.rld"));
    Outcome o = fetch(client, sim.address(), QStringLiteral("empty.rld"), 0, empty);
    EXPECT_TRUE(o.success);
    EXPECT_EQ(o.started, 0);
    ASSERT_TRUE(QFileInfo::exists(empty)) << "an empty log file becomes an empty local file";
    EXPECT_EQ(QFileInfo(empty).size(), 0);
    for (int i = 0; i < 2; ++i) {
        const QString local = vkdtest::outputPath(QStringLiteral("small_%1.rld").arg(i));
        QFile::remove(local); // an earlier run's would keep the name
        o = fetch(client, sim.address(), QStringLiteral("small.rld"), 1000, local);
        EXPECT_TRUE(o.success);
        EXPECT_EQ(o.finishedCount, 1);
        EXPECT_TRUE(dltest::contents(local) == small);
    }
    // A name outside Latin-1 goes out with a question mark (and the logger has no such file).
    o = fetch(client, sim.address(), QStringLiteral("m\u20ACx.rld"), 10, vkdtest::outputPath(QStringLiteral("x.rld")));
    EXPECT_FALSE(o.success);
    EXPECT_EQ(sim.logger()->file_requests().last(), QByteArray("download_log_file=m?x.rld\r\n"));
}

TEST(TcpFileClient, RefusedNamesSendAndWriteNothing)
{
    const QString served = vkdtest::outputPath(QStringLiteral("served"));
    dltest::servedFile(served, QStringLiteral("x"), 10);
    vkdtest::SimulatedLogger sim(address(22), {}, served);
    ASSERT_TRUE(sim.started());
    const QString localDir = vkdtest::outputPath(QStringLiteral("local"));
    QDir().mkpath(localDir);
    const QStringList names{QStringLiteral("../x"),
                            QStringLiteral("a\r\nb"),
                            QStringLiteral("/etc/passwd"),
                            QStringLiteral("C:\\x"),
                            QStringLiteral(".."),
                            QStringLiteral("."),
                            QString(),
                            QStringLiteral("a\tb")};
    TcpFileClient client;
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const Outcome o = fetch(client, sim.address(), name, 10, localDir + QStringLiteral("/f"));
        EXPECT_FALSE(o.success);
        QString shown = name;
        shown.replace(QRegularExpression(QStringLiteral("[\\x00-\\x1F]")), QStringLiteral("?"));
        EXPECT_EQ(o.text.toStdString(),
                  QStringLiteral("The logger at %1 listed a log file whose name cannot be fetched: \"%2\".")
                      .arg(sim.address().toString(), shown)
                      .toStdString());
        EXPECT_EQ(o.finishedCount, 1);
        EXPECT_TRUE(o.statusTexts.isEmpty());
    }
    EXPECT_TRUE(sim.logger()->file_requests().isEmpty());
    EXPECT_TRUE(filesIn(localDir).isEmpty());
}

TEST(TcpFileClient, FileErrorsLeaveNoFile)
{
    const QString served = vkdtest::outputPath(QStringLiteral("served"));
    const int size = 2 * 1024 * 1024;
    dltest::servedFile(served, QStringLiteral("LOG.rld"), size);
    vkdtest::SimulatedLogger sim(address(23), {}, served);
    ASSERT_TRUE(sim.started());
    TcpFileClient client;

    // The message names the file, its folder and the system's reason.
    const QString missing = vkdtest::outputPath(QStringLiteral("missing/folder"));
    Outcome o = fetch(client, sim.address(), QStringLiteral("LOG.rld"), size, missing + QStringLiteral("/LOG.rld"));
    EXPECT_FALSE(o.success);
    EXPECT_EQ(o.text.toStdString(),
              QStringLiteral("Could not write LOG.rld from the logger at %1 into the folder %2: %3.")
                  .arg(sim.address().toString(), missing, QString::fromLocal8Bit(std::strerror(ENOENT)))
                  .toStdString());

    // A disk that fills up halfway: writes beyond 256 KiB fail.
    const QString localDir = vkdtest::outputPath(QStringLiteral("full"));
    QDir().mkpath(localDir);
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit before{};
    getrlimit(RLIMIT_FSIZE, &before);
    rlimit small = before;
    small.rlim_cur = 256 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    o = fetch(client, sim.address(), QStringLiteral("LOG.rld"), size, localDir + QStringLiteral("/LOG.rld"));
    setrlimit(RLIMIT_FSIZE, &before);
    EXPECT_FALSE(o.success);
    // The system's reason, not "Unknown error".
    EXPECT_EQ(o.text.toStdString(),
              QStringLiteral("Could not write LOG.rld from the logger at %1 into the folder %2: %3.")
                  .arg(sim.address().toString(), localDir, QString::fromLocal8Bit(std::strerror(EFBIG)))
                  .toStdString());
    EXPECT_TRUE(filesIn(localDir).isEmpty());
}

// Where no file service takes the connection, the text names the address and the file, and says that no data could
// have come.
TEST(TcpFileClient, WithoutAFileServiceTheAddressIsNamed)
{
    struct Case {
        const char* what;
        int n;
        bool listener; // a listener that never takes the connection; else nobody listens
        QString text;
    };
    const Case cases[] = {
        {"nobody listens", 60, false,
         QStringLiteral("No VKD logger listens at %1, port 9999 (Connection refused); x.rld was not fetched.")},
        {"never accepted", 61, true,
         QStringLiteral("No VKD logger answered at %1, port 9999 within 20 s; x.rld was not fetched.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<vkdtest::NeverAcceptingListener> listener;
        if (c.listener) {
            listener = std::make_unique<vkdtest::NeverAcceptingListener>(address(c.n), 9999);
            ASSERT_TRUE(listener->ok());
        }
        TcpFileClient client;
        client.set_inactivity_timeout_ms(500);
        const QString local = vkdtest::outputPath(QStringLiteral("x.rld"));
        const Outcome o = fetch(client, address(c.n), QStringLiteral("x.rld"), 10, local);
        EXPECT_FALSE(o.success);
        EXPECT_EQ(o.text.toStdString(), c.text.arg(address(c.n).toString()).toStdString());
        EXPECT_FALSE(QFileInfo::exists(local));
    }
}

// Whatever ends a transfer, the text names the logger's address and the file, so that a user who fetches from
// several loggers knows which fetch failed; a host that answers with something other than the file is named as
// no VKD logger.
TEST(TcpFileClient, EveryFailureNamesTheLoggerAndTheFile)
{
    const int size = 3 * 1024 * 1024 + 17;
    struct Case {
        const char* what;
        std::function<void(SimKnobs::Files&)> knobs; // null: a web server answers on the file port instead
        qint64 listed;
        QString notALogger;       // the whole text for a host that is no logger
        bool knownLogger = false; // the logger's own link has answered as a logger
    };
    vkdtest::GapMeter gaps;
    const Case cases[] = {
        {"reset after k bytes", [](SimKnobs::Files& f) { f.reset_after = 1500248; }, size, QString()},
        {"orderly close after k bytes", [](SimKnobs::Files& f) { f.close_after = 1500248; }, size, QString()},
        {"stall after k bytes", [](SimKnobs::Files& f) { f.stall_after = 1500248; }, size, QString()},
        {"more than listed", [](SimKnobs::Files& f) { f.extra_bytes = 1; }, size, QString()},
        {"missing on the logger", [](SimKnobs::Files& f) { f.close_after = 0; }, size, QString()},
        {"a web server", nullptr, size,
         QStringLiteral("The host at %1, port 9999 did not answer as a VKD logger when asked for LOG0001.rld (it "
                        "sent \"HTTP/1.1 400 Bad Request\").")},
        // The same answer from a host whose command link answered as a logger: that logger's failed transfer.
        {"a web server on a known logger's file port", nullptr, size, QString(), true},
    };
    int n = 70;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QHostAddress host = address(n++);
        std::unique_ptr<OneFileLogger> logger;
        std::unique_ptr<vkdtest::HttpServerStandIn> web;
        const QString localDir = vkdtest::outputPath(QStringLiteral("local_%1").arg(n));
        QDir(localDir).removeRecursively();
        QDir().mkpath(localDir);
        if (c.knobs) {
            logger = std::make_unique<OneFileLogger>(n - 1, QStringLiteral("LOG0001.rld"), size, c.knobs);
            ASSERT_TRUE(logger->sim.started());
        } else {
            web = std::make_unique<vkdtest::HttpServerStandIn>(host, QList<quint16>{9999});
            ASSERT_TRUE(web->start_listening());
        }
        TcpFileClient client;
        client.set_inactivity_timeout_ms(1000);
        client.set_host_known_as_logger(c.knownLogger);
        const QString local = localDir + QStringLiteral("/LOG0001.rld");
        const Outcome o = fetch(client, host, QStringLiteral("LOG0001.rld"), c.listed, local);
        EXPECT_FALSE(o.success);
        EXPECT_EQ(o.finishedCount, 1);
        if (!c.notALogger.isEmpty()) {
            EXPECT_EQ(o.text.toStdString(), c.notALogger.arg(host.toString()).toStdString());
        } else {
            EXPECT_FALSE(o.text.contains(QStringLiteral("VKD logger"))) << o.text.toStdString();
        }
        EXPECT_TRUE(o.text.contains(host.toString())) << o.text.toStdString();
        EXPECT_TRUE(o.text.contains(QStringLiteral("LOG0001.rld"))) << o.text.toStdString();
        EXPECT_TRUE(filesIn(localDir).isEmpty());
    }
    EXPECT_LT(gaps.longest_ms(), 1000);
}

// A partial file that a killed program left beside the file goes when that file is downloaded again; a partial
// file of another name stays.
TEST(TcpFileClient, AStalePartialFileOfTheSameNameGoes)
{
    OneFileLogger logger(62, QStringLiteral("LOG.rld"), 5000, [](SimKnobs::Files&) {});
    ASSERT_TRUE(logger.sim.started());
    for (const QString& name : {QStringLiteral("LOG.rld.part"), QStringLiteral("OTHER.rld.part")}) {
        QFile stale(logger.localDir + QLatin1Char('/') + name);
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        stale.write("left by a killed download");
    }
    TcpFileClient client;
    const Outcome o = fetch(client, logger.sim.address(), QStringLiteral("LOG.rld"), 5000, logger.local);
    EXPECT_TRUE(o.success) << o.text.toStdString();
    EXPECT_TRUE(dltest::contents(logger.local) == logger.bytes);
    EXPECT_EQ(filesIn(logger.localDir), (QStringList{QStringLiteral("LOG.rld"), QStringLiteral("OTHER.rld.part")}));
}

} // namespace

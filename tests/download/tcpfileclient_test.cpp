#include "loopback.h"
#include "sim_logger_harness.h"
#include "tcpfileclient.h"
#include "test_output.h"
#include "wait_until.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/resource.h>

namespace {

QHostAddress address(int n)
{
    return vkdtest::loopback(vkdtest::LoopbackBlock::Download, n);
}

// A served folder holding one file of `size` bytes whose content is its positions.
QByteArray servedFile(const QString& dir, const QString& name, int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char(i * 7 + i / 256);
    QDir().mkpath(dir);
    QFile f(dir + QLatin1Char('/') + name);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return bytes;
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

QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList filesIn(const QString& dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden);
}

TEST(TcpFileClient, FileServiceKnobs)
{
    const int size = 3 * 1024 * 1024 + 17;
    struct Case {
        const char* what;
        std::function<void(SimKnobs::Files&)> knobs;
        qint64 expected;
        bool success;
        QString text; // empty: any socket error text
        bool stopWhileStalled;
    };
    const Case cases[] = {
        {"whole file", [](SimKnobs::Files&) {}, size, true, QString(), false},
        {"slow rate", [](SimKnobs::Files& f) { f.bytes_per_second = 20 * 1024 * 1024; }, size, true, QString(), false},
        {"orderly close after k bytes", [](SimKnobs::Files& f) { f.close_after = 1000000; }, size, false, QString(),
         false},
        {"reset after k bytes", [](SimKnobs::Files& f) { f.reset_after = 1000000; }, size, false, QString(), false},
        {"k bytes too many", [](SimKnobs::Files& f) { f.extra_bytes = 1; }, size, false,
         QStringLiteral("Received more data than expected. (%1Bytes)").arg(size + 1), false},
        {"fewer bytes than listed", [](SimKnobs::Files&) {}, size + 5, false, QString(), false},
        {"stall after k bytes, then stopped", [](SimKnobs::Files& f) { f.stall_after = 2000000; }, size, false,
         QStringLiteral("disconnected"), true},
    };
    int n = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString served = vkdtest::outputPath(QStringLiteral("served"));
        const QByteArray bytes = servedFile(served, QStringLiteral("LOG0001.rld"), size);
        vkdtest::SimulatedLogger sim(
            address(n++), [&](SimKnobs& k) { c.knobs(k.files); }, served);
        ASSERT_TRUE(sim.started());
        const QString localDir = vkdtest::outputPath(QStringLiteral("local_%1").arg(n));
        QDir().mkpath(localDir);
        const QString local = localDir + QStringLiteral("/LOG0001.rld");
        TcpFileClient client;
        std::function<void()> whileRunning;
        if (c.stopWhileStalled) {
            whileRunning = [&] {
                ASSERT_TRUE(vkdtest::wait_until([&] { return client.get_bytesReceived() == 2000000; }));
                client.stop_transfer();
            };
        }
        const Outcome o = fetch(client, sim.address(), QStringLiteral("LOG0001.rld"), c.expected, local, whileRunning);
        EXPECT_EQ(o.finishedCount, 1);
        EXPECT_EQ(o.success, c.success) << o.text.toStdString();
        EXPECT_EQ(o.statusTexts.value(0), QStringLiteral("...connected starting download..."));
        EXPECT_EQ(o.statusTexts.value(1), QStringLiteral("...downloading..."));
        EXPECT_EQ(o.started, 1);
        if (c.success) {
            EXPECT_TRUE(o.text.isEmpty());
            EXPECT_TRUE(contents(local) == bytes);
            EXPECT_EQ(filesIn(localDir), QStringList{QStringLiteral("LOG0001.rld")});
        } else {
            if (!c.text.isEmpty()) {
                EXPECT_EQ(o.text, c.text);
            }
            EXPECT_FALSE(o.text.isEmpty());
            EXPECT_TRUE(filesIn(localDir).isEmpty()) << "nothing of a failed transfer stays";
        }
        EXPECT_EQ(sim.logger()->file_requests(), QList<QByteArray>{"download_log_file=LOG0001.rld\r\n"});
    }
}

TEST(TcpFileClient, FullSpeed64MiB)
{
    const int size = 64 * 1024 * 1024;
    const QString served = vkdtest::outputPath(QStringLiteral("served"));
    const QByteArray bytes = servedFile(served, QStringLiteral("big.rld"), size);
    vkdtest::SimulatedLogger sim(address(20), {}, served);
    ASSERT_TRUE(sim.started());
    const QString local = vkdtest::outputPath(QStringLiteral("big.rld"));
    TcpFileClient client;
    const Outcome o = fetch(client, sim.address(), QStringLiteral("big.rld"), size, local);
    EXPECT_TRUE(o.success) << o.text.toStdString();
    EXPECT_EQ(client.get_bytesReceived(), size);
    EXPECT_TRUE(contents(local) == bytes);
    QFile::remove(local);
    QFile::remove(served + QStringLiteral("/big.rld"));
}

TEST(TcpFileClient, EmptyFileAndTwoTransfersInARow)
{
    const QString served = vkdtest::outputPath(QStringLiteral("served"));
    servedFile(served, QStringLiteral("empty.rld"), 0);
    const QByteArray small = servedFile(served, QStringLiteral("small.rld"), 1000);
    vkdtest::SimulatedLogger sim(address(21), {}, served);
    ASSERT_TRUE(sim.started());
    TcpFileClient client;
    const QString empty = vkdtest::outputPath(QStringLiteral("empty.rld"));
    Outcome o = fetch(client, sim.address(), QStringLiteral("empty.rld"), 0, empty);
    EXPECT_TRUE(o.success);
    EXPECT_FALSE(QFileInfo::exists(empty)) << "a file that got no data is never opened";
    for (int i = 0; i < 2; ++i) {
        const QString local = vkdtest::outputPath(QStringLiteral("small_%1.rld").arg(i));
        o = fetch(client, sim.address(), QStringLiteral("small.rld"), 1000, local);
        EXPECT_TRUE(o.success);
        EXPECT_EQ(o.finishedCount, 1);
        EXPECT_TRUE(contents(local) == small);
    }
    // A name outside Latin-1 goes out with a question mark (and the logger has no such file).
    o = fetch(client, sim.address(), QStringLiteral("m\u20ACx.rld"), 10, vkdtest::outputPath(QStringLiteral("x.rld")));
    EXPECT_FALSE(o.success);
    EXPECT_EQ(sim.logger()->file_requests().last(), QByteArray("download_log_file=m?x.rld\r\n"));
}

TEST(TcpFileClient, RefusedNamesSendAndWriteNothing)
{
    const QString served = vkdtest::outputPath(QStringLiteral("served"));
    servedFile(served, QStringLiteral("x"), 10);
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
    servedFile(served, QStringLiteral("LOG.rld"), size);
    vkdtest::SimulatedLogger sim(address(23), {}, served);
    ASSERT_TRUE(sim.started());
    TcpFileClient client;

    Outcome o = fetch(client, sim.address(), QStringLiteral("LOG.rld"), size,
                      vkdtest::outputPath(QStringLiteral("missing/folder/LOG.rld")));
    EXPECT_FALSE(o.success);
    EXPECT_TRUE(o.text.startsWith(QStringLiteral("File-Error.("))) << o.text.toStdString();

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
    EXPECT_TRUE(o.text.startsWith(QStringLiteral("File-Error.("))) << o.text.toStdString();
    EXPECT_TRUE(filesIn(localDir).isEmpty());
}

TEST(TcpFileClient, NobodyListening)
{
    TcpFileClient client;
    const QString local = vkdtest::outputPath(QStringLiteral("x.rld"));
    const Outcome o = fetch(client, address(24), QStringLiteral("x.rld"), 10, local);
    EXPECT_FALSE(o.success);
    EXPECT_FALSE(o.text.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(local));
}

} // namespace

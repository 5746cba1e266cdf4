// Download throughput of the file-download client: a generated file (1 GiB unless VKD_BENCH_DOWNLOAD_MB says
// otherwise) fetched over loopback from the simulated logger, which runs as a process of its own. Reports MB/s
// (10^6 bytes per second) and this process's peak resident memory before and after the transfer.
#include "loopback.h"
#include "tcpfileclient.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace {

// The value is the highest resident size since the process started and never falls, so a later
// reading shows only growth beyond the earlier peak.
double peakRssMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
}

// Writes the file in pieces of at most 4 MiB, so its size does not drive memory use; 10 MiB goes
// out as 4, 4 and 2 MiB.
bool writeFile(const QString& path, qint64 bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QByteArray block(4 * 1024 * 1024, '\0');
    for (int i = 0; i < block.size(); ++i)
        block[i] = char(i * 31 + 7);
    for (qint64 left = bytes; left > 0; left -= block.size()) {
        const qint64 n = qMin<qint64>(left, block.size());
        if (f.write(block.constData(), n) != n)
            return false;
    }
    // Pushes out what QFile still buffers, so that a late write error is returned here instead of
    // being lost in the destructor.
    return f.flush();
}

void BM_DownloadOverLoopback(benchmark::State& state)
{
    const qint64 megabytes = qEnvironmentVariableIsSet("VKD_BENCH_DOWNLOAD_MB")
                                 ? qEnvironmentVariableIntValue("VKD_BENCH_DOWNLOAD_MB")
                                 : 1024;
    const qint64 size = megabytes * 1024 * 1024;
    // Both folders are declared before the process, so they are deleted after it is gone, on the
    // early returns too.
    QTemporaryDir served;
    QTemporaryDir local;
    if (!served.isValid() || !local.isValid() || !writeFile(served.filePath(QStringLiteral("big.rld")), size)) {
        state.SkipWithError("cannot write the file to serve");
        return;
    }
    const QHostAddress address = vkdtest::loopback(vkdtest::LoopbackBlock::Bench, 31);
    QProcess sim;
    sim.start(QStringLiteral(VKD_LOGGER_SIM), {QStringLiteral("--address"), address.toString(),
                                               QStringLiteral("--files"), served.path(), QStringLiteral("--live-off")});
    // The ten seconds apply to each wait for output; the wait also ends with false when the
    // process exits.
    while (sim.waitForReadyRead(10000)) {
        if (sim.readAllStandardOutput().contains("listening"))
            break;
    }
    if (sim.state() != QProcess::Running) {
        state.SkipWithError("the simulated logger did not start");
        return;
    }

    // Read after the served file is written, so the memory used for writing it is already part of
    // the baseline.
    const double rssBefore = peakRssMiB();
    double seconds = 0;
    bool ok = false;
    QString failure;
    for (auto _ : state) {
        TcpFileClient client;
        QEventLoop loop;
        // The result arrives as a signal, so the handler stores it and ends the local event loop
        // that drives the transfer. It is connected before start so that no result is missed.
        QObject::connect(&client, &TcpFileClient::signal_finished, &loop, [&](bool success, const QString& text) {
            ok = success;
            failure = text;
            loop.quit();
        });
        QElapsedTimer timer;
        timer.start();
        client.start(address, 9999, QStringLiteral("big.rld"), size, local.filePath(QStringLiteral("big.rld")));
        loop.exec();
        seconds = double(timer.nsecsElapsed()) / 1e9;
        // The benchmark uses manual time, so only the span from start to the finished signal
        // counts, not the creation of the client or the removal of the file.
        state.SetIterationTime(seconds);
        QFile::remove(local.filePath(QStringLiteral("big.rld")));
    }
    sim.kill();
    sim.waitForFinished();
    if (!ok) {
        state.SkipWithError(qPrintable(QStringLiteral("download failed: ") + failure));
        return;
    }
    state.counters["MB"] = double(size) / 1e6;
    // For 1 GiB, size is 1073.7 MB, so a transfer of 2 seconds reports about 537 MB/s.
    state.counters["MB/s"] = double(size) / 1e6 / seconds;
    state.counters["peak_rss_before_MiB"] = rssBefore;
    state.counters["peak_rss_after_MiB"] = peakRssMiB();
}
BENCHMARK(BM_DownloadOverLoopback)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    // The event loop and the socket traffic need an application object, so it is created before
    // the benchmarks run.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

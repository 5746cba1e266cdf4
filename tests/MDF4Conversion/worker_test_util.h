#pragma once
// Running a whole conversion in a test: a raw log built from a configuration and entries, the worker run in the
// test's thread with every line it reports collected, and the written file read back by the independent checker
// with the physical values of every channel.
#include "conversion_test_util.h"
#include "workerconvertmdf4.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>

#include <cmath>

// Readable failures of QString comparisons.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace convtest {

// A raw log: the configuration's head, then the entries in the order they are added.
struct LogBuilder {
    explicit LogBuilder(const TerminalStruct& cfg) : bytes(logHead(&cfg)) {}
    LogBuilder& add(const QByteArray& entry)
    {
        bytes += entry;
        return *this;
    }
    QString write(const QString& name) const { return writeFile(name, bytes); }
    QByteArray bytes;
};

// Everything a run of WorkerConvertMDF4::process reported.
struct WorkerRun {
    QStringList status;
    QStringList warnings;
    QStringList errors;
    QList<int> progress;
    QList<MDF4SignalList> signalLists;
    bool finished = false;
    QString output;
    QString tmpDir;

    bool completed() const { return status.contains(QStringLiteral("Logfile-conversion completed.")); }
    QString all() const
    {
        return QStringLiteral("status:\n") + status.join(QLatin1Char('\n')) + QStringLiteral("\nwarnings:\n")
               + warnings.join(QLatin1Char('\n')) + QStringLiteral("\nerrors:\n") + errors.join(QLatin1Char('\n'));
    }
};

// Converts input into <test output>/<name>.mf4 with a temporary folder of its own; setUp may change the worker
// (a cancel) before it runs.
template <class SetUp>
WorkerRun runWorker(const QString& input, const QString& name, SetUp setUp)
{
    WorkerRun run;
    run.output = vkdtest::outputPath(name + QStringLiteral(".mf4"));
    run.tmpDir = vkdtest::outputPath(name + QStringLiteral("_tmp"));
    QDir().mkpath(run.tmpDir);
    QFile::remove(run.output);
    WorkerConvertMDF4 worker(nullptr, input, run.output, run.tmpDir);
    QObject::connect(&worker, &WorkerConvertMDF4::sig_status, [&](const QString& s) { run.status << s; });
    QObject::connect(&worker, &WorkerConvertMDF4::sig_warning, [&](const QString& s) { run.warnings << s; });
    QObject::connect(&worker, &WorkerConvertMDF4::sig_error, [&](const QString& s) { run.errors << s; });
    QObject::connect(&worker, &WorkerConvertMDF4::sig_progress, [&](int p) { run.progress << p; });
    QObject::connect(&worker, &WorkerConvertMDF4::sig_updateSignals,
                     [&](const MDF4SignalList& l, bool) { run.signalLists << l; });
    QObject::connect(&worker, &WorkerConvertMDF4::finished, [&] { run.finished = true; });
    setUp(worker);
    worker.process();
    return run;
}

inline WorkerRun runWorker(const QString& input, const QString& name)
{
    return runWorker(input, name, [](WorkerConvertMDF4&) {});
}

// The checked file's groups by name: name -> channel name -> physical values (the master "Timestamp" in s).
struct Converted {
    QJsonObject summary;
    QJsonArray groups;

    // Index of the nth data group that holds a channel of this name, -1 when there is none.
    int group(const QString& channel, int nth = 0) const
    {
        for (int i = 0; i < groups.size(); ++i) {
            if (channelNames(i).contains(channel) && nth-- == 0)
                return i;
        }
        return -1;
    }
    QJsonArray values(int dg, const QString& channel) const
    {
        const QJsonArray samples = cgOf(summary, dg).value(QStringLiteral("samples")).toArray();
        for (const auto& s : samples) {
            if (s.toObject().value(QStringLiteral("name")).toString() == channel)
                return s.toObject().value(QStringLiteral("values")).toArray();
        }
        return {};
    }
    // The channel groups' acquisition names, in file order.
    QStringList groupNames() const
    {
        QStringList names;
        for (int i = 0; i < groups.size(); ++i)
            names << cgOf(summary, i).value(QStringLiteral("acq_name")).toString();
        return names;
    }
    QStringList channelNames(int dg) const
    {
        QStringList names;
        for (const auto& s : cgOf(summary, dg).value(QStringLiteral("samples")).toArray())
            names << s.toObject().value(QStringLiteral("name")).toString();
        return names;
    }
    // Record times in µs, relative to the file's start offset.
    std::vector<int64_t> timesUs(int dg) const
    {
        std::vector<int64_t> out;
        for (const auto& v : values(dg, QStringLiteral("Timestamp")))
            out.push_back(std::llround(v.toDouble() * 1e6));
        return out;
    }
    std::vector<double> numbers(int dg, const QString& channel) const
    {
        std::vector<double> out;
        for (const auto& v : values(dg, channel))
            out.push_back(v.isString() ? std::nan("") : v.toDouble());
        return out;
    }
};

inline Converted readConverted(const QString& path)
{
    const vkdtest::Mdf4CheckResult r =
        vkdtest::runMdf4Check(path, true, {QStringLiteral("--vkd-conversion"), QStringLiteral("--values")});
    EXPECT_EQ(r.exitCode, 0) << r.errors.toStdString();
    Converted c;
    c.summary = r.summary;
    c.groups = groupsOf(r.summary);
    return c;
}

// Each group as "name:channel,channel,...".
inline QStringList groupLayout(const std::vector<std::unique_ptr<MDF4_ChannelGroup>>& groups)
{
    QStringList out;
    for (const auto& g : groups) {
        QStringList names;
        for (const auto& ch : g->dataChannels)
            names << ch->name;
        out << g->name + QLatin1Char(':') + names.join(QLatin1Char(','));
    }
    return out;
}

// A recorded plain DBC signal.
inline StreamingClass_DBC_Signal* dbcSignal(const QString& name, uint32_t msgId, int16_t startBit, int16_t length,
                                            uint8_t byteOrder = 1, uint8_t valueType = 0, uint8_t dlc = 8,
                                            double factor = 1.0, double offset = 0.0)
{
    auto* s = new StreamingClass_DBC_Signal;
    s->name = name;
    s->msgId = msgId;
    s->startBit = startBit;
    s->bitLength = length;
    s->byteOrder = byteOrder;
    s->valueType = valueType;
    s->dlc = dlc;
    s->factor = factor;
    s->offset = offset;
    s->flags = StreamingClass_DBC_Signal::kFlagRecord;
    return s;
}

inline QByteArray bytesOf(std::initializer_list<int> list)
{
    QByteArray b;
    for (int v : list)
        b.append(char(v));
    return b;
}

} // namespace convtest

#include "streaming_frame.h"
#include "worker_test_util.h"

#include <QDir>
#include <QFileInfo>

#include <random>

using namespace convtest;

namespace {

// The raw log head with its configuration's version replaced (the root blob's first u32, big-endian, after the
// head's length and the lengths of the two byte arrays around the blob).
QByteArray headWithVersion(quint32 version)
{
    TerminalStruct cfg(QStringLiteral("t"));
    QByteArray head = logHead(&cfg);
    for (int i = 0; i < 4; ++i)
        head[12 + i] = char(version >> (8 * (3 - i)));
    return head;
}

QStringList tmpFilesIn(const QString& dir)
{
    return QDir(dir).entryList(QDir::Files);
}

TEST(Worker, NoHeadAbortsWithoutGrouping)
{
    const QString input = writeFile(QStringLiteral("nohead.rld"), QByteArray("\x05\x00", 2));
    const WorkerRun run = runWorker(input, QStringLiteral("nohead"));
    EXPECT_EQ(run.errors, QStringList({QStringLiteral("File-error, unable to load log-configuration."),
                                       QStringLiteral("Logfile-conversion aborted.")}));
    EXPECT_TRUE(run.finished);
    EXPECT_TRUE(run.signalLists.isEmpty());
    EXPECT_FALSE(QFile::exists(run.output));
}

TEST(Worker, NewerVersionIsRefused)
{
    const QString input = writeFile(QStringLiteral("v7.rld"), headWithVersion(7));
    const WorkerRun run = runWorker(input, QStringLiteral("v7"));
    EXPECT_EQ(run.status, QStringList({QStringLiteral("logfile-conversion started..."),
                                       QStringLiteral("Converter Software-Version:2.19 "),
                                       QStringLiteral("Main-Version of Log-Configuration:7")}));
    EXPECT_EQ(run.errors,
              QStringList({QStringLiteral("Incompatible logfile, logfile-Version:7 converter supporting up to 6."),
                           QStringLiteral("Logfile-conversion aborted.")}));
    EXPECT_FALSE(QFile::exists(run.output));
}

TEST(Worker, OlderVersionConvertsWithTheDeprecatedTimestampLine)
{
    QByteArray log = headWithVersion(5);
    const QString input = writeFile(QStringLiteral("v5.rld"), log);
    const WorkerRun run = runWorker(input, QStringLiteral("v5"));
    EXPECT_TRUE(run.status.contains(
        QStringLiteral("Logfile, written by software with Log-Cfg.Vers. < 6 using deprecated timestamp-handling.")))
        << run.all().toStdString();
    EXPECT_TRUE(run.completed()) << run.all().toStdString();
    EXPECT_TRUE(QFile::exists(run.output));
}

// A log with DBC frames on CAN 0, a start time, debug counters and AGM temperatures; some garbage between.
// `gps`: the configuration also records GPS, of which the log holds nothing.
struct DbcLog {
    explicit DbcLog(bool gps = false) : cfg(QStringLiteral("t"))
    {
        cfg.cfg_gps.enabled = gps ? 1 : 0;
        cfg.cfg_event_measurement.event_measurement_name = QStringLiteral("Drive");
        cfg.cfg_can[0].dbc_signals << dbcSignal(QStringLiteral("Speed"), 0x123, 0, 16, 1, 0, 8, 0.5, -10.0);
        cfg.cfg_can[0].dbc_signals << dbcSignal(QStringLiteral("Temp"), 0x123, 16, 8, 1, 1);
        LogBuilder log(cfg);
        QByteArray start;
        putLe(start, 1700000000123456ull, 8);
        log.add(timedEntry(239, 0, 0, start));
        for (int i = 0; i < 5; ++i) {
            const uint32_t t = 1000 + 100 * uint32_t(i);
            log.add(canEntry(0, t, 0x123, bytesOf({i * 10, 0, -i & 0xFF, 0, 0, 0, 0, 0})));
            log.add(canEntry(0, t + 1, 0x124, QByteArray(8, '\0'))); // another message
            if (i == 2)
                log.add(QByteArray("garbage!", 8));
        }
        QByteArray counters;
        putLe(counters, 3, 4);
        putLe(counters, 2, 2);
        log.add(rawEntry(248, 0, 0, 0, counters));
        log.add(timedEntry(2, 0, 5000, QByteArray(24, '\0'), 0, 0x19));
        log.add(timedEntry(2, 0, 5001, QByteArray(24, '\0'), 0, 0xF6));
        bytes = log.bytes;
    }
    TerminalStruct cfg;
    QByteArray bytes;
};

TEST(Worker, DbcLogConvertsToACheckedFileWithTheValuesSent)
{
    const DbcLog log;
    const QString input = writeFile(QStringLiteral("dbc.rld"), log.bytes);
    const WorkerRun run = runWorker(input, QStringLiteral("dbc"));
    ASSERT_TRUE(run.completed()) << run.all().toStdString();
    EXPECT_TRUE(
        run.status.contains(QStringLiteral("First Extracted Timestamp from Signal: CAN_0_DBC-Speed - 1000 usec")));
    EXPECT_TRUE(run.status.contains(QStringLiteral("Dbg-Infos[0]: Internal-Temperature min:-10 max:25 [°C]")));
    EXPECT_TRUE(
        run.warnings.contains(QStringLiteral("Dbg-Infos[0]: Timestamp-Sync-Counter/LogController-Restart-Counter:2")));
    EXPECT_TRUE(run.errors.contains(QStringLiteral("Dbg-Infos[0]: Ringbuffer overflow protection counter:3")));
    EXPECT_EQ(run.errors.filter(QStringLiteral("bytes have been skipped")).size(), 1);
    EXPECT_EQ(run.progress.last(), 100);
    ASSERT_EQ(run.signalLists.size(), 2);
    EXPECT_EQ(run.signalLists[0].at(QStringLiteral("CAN_0_DBC")).at(QStringLiteral("Speed")), QStringLiteral("0"));
    EXPECT_EQ(run.signalLists[1].at(QStringLiteral("CAN_0_DBC")).at(QStringLiteral("Speed")), QStringLiteral("5"));
    EXPECT_TRUE(tmpFilesIn(run.tmpDir).isEmpty());

    const Converted file = readConverted(run.output);
    EXPECT_EQ(file.summary.value(QStringLiteral("hd")).toObject().value(QStringLiteral("start_time_ns")).toDouble(),
              1700000000123456000.0);
    const int dg = file.group(QStringLiteral("Speed"));
    ASSERT_GE(dg, 0);
    EXPECT_EQ(file.timesUs(dg), std::vector<int64_t>({0, 100, 200, 300, 400}));
    EXPECT_EQ(file.numbers(dg, QStringLiteral("Speed")), std::vector<double>({-10, -5, 0, 5, 10}));
    EXPECT_EQ(file.numbers(dg, QStringLiteral("Temp")), std::vector<double>({0, -1, -2, -3, -4}));
}

// The list shown at the end names the groups the file holds: a configured group that got no entry is not
// listed with counts of 0 as if it were in the file.
TEST(Worker, TheListAtTheEndNamesTheGroupsOfTheFile)
{
    const DbcLog log(true);
    const QString input = writeFile(QStringLiteral("dbc_gps.rld"), log.bytes);
    const WorkerRun run = runWorker(input, QStringLiteral("dbc_gps"));
    ASSERT_TRUE(run.completed()) << run.all().toStdString();
    ASSERT_EQ(run.signalLists.size(), 2);
    EXPECT_EQ(run.signalLists[0].count(QStringLiteral("GPS")), 1u); // configured, before the entries are read
    QStringList listed;
    for (const auto& group : run.signalLists[1])
        listed << group.first;
    QStringList inFile = readConverted(run.output).groupNames();
    listed.sort();
    inFile.sort();
    EXPECT_EQ(listed.join(QLatin1Char(',')).toStdString(), inFile.join(QLatin1Char(',')).toStdString());
}

TEST(Worker, CancelLeavesNoFileAndNoTemporaryFiles)
{
    const DbcLog log;
    const QString input = writeFile(QStringLiteral("cancel.rld"), log.bytes);
    const WorkerRun run = runWorker(input, QStringLiteral("cancel"), [](WorkerConvertMDF4& w) {
        // Cancelled as the first record is parsed.
        QObject::connect(&w, &WorkerConvertMDF4::sig_status, &w, [&w](const QString& s) {
            if (s.startsWith(QStringLiteral("First Extracted")))
                w.requestCancelProcess();
        });
    });
    EXPECT_EQ(run.errors.mid(run.errors.size() - 2), QStringList({QStringLiteral("cancel conversion requested by user"),
                                                                  QStringLiteral("Logfile-conversion aborted.")}));
    EXPECT_FALSE(QFile::exists(run.output));
    EXPECT_TRUE(tmpFilesIn(run.tmpDir).isEmpty());
    EXPECT_TRUE(run.finished);
}

// Used without the converter page, the worker makes its temporary folder itself (and removes it again when it is
// left empty); a folder it cannot make stops the conversion with the folder and the system's reason.
TEST(Worker, TemporaryFolderIsMadeOrTheReasonGiven)
{
    const DbcLog log;
    const QString input = writeFile(QStringLiteral("folder.rld"), log.bytes);
    const vkdtest::UnmakableFolders unmakable;
    QList<vkdtest::UnmakableFolders::Case> cases{
        {"a folder not made yet", vkdtest::outputPath(QStringLiteral("new/tmp_1")), QString()}}; // reason empty: made
    cases += unmakable.cases;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        const QString output = vkdtest::outputPath(QStringLiteral("folder.mf4"));
        QFile::remove(output);
        WorkerConvertMDF4 worker(nullptr, input, output, k.path);
        QStringList errors;
        QObject::connect(&worker, &WorkerConvertMDF4::sig_error, [&](const QString& e) { errors << e; });
        worker.process();
        if (k.reason.isEmpty()) {
            EXPECT_TRUE(errors.filter(QStringLiteral("Unable")).isEmpty())
                << errors.join(QLatin1Char('\n')).toStdString();
            EXPECT_TRUE(QFile::exists(output));
            EXPECT_FALSE(QFileInfo::exists(k.path)) << "the folder it made goes when it is empty";
        } else {
            EXPECT_EQ(errors, QStringList({QStringLiteral("Unable to create the folder %1: %2.").arg(k.path, k.reason),
                                           QStringLiteral("Logfile-conversion aborted.")}));
            EXPECT_FALSE(QFile::exists(output));
        }
    }
}

TEST(Worker, LogThatNoGroupTakesStillWritesAFile)
{
    TerminalStruct cfg(QStringLiteral("t"));
    LogBuilder log(cfg);
    log.add(canEntry(3, 10, 0x55, QByteArray(8, '\0')));
    const WorkerRun run = runWorker(log.write(QStringLiteral("none.rld")), QStringLiteral("none"));
    EXPECT_TRUE(run.status.contains(QStringLiteral("Writing MDF4 done.")));
    EXPECT_TRUE(run.status.filter(QStringLiteral("First Extracted")).isEmpty());
    EXPECT_TRUE(run.completed());
    for (int p : run.progress)
        EXPECT_LE(p, run.progress.last());
}

// What the end of a log loses is reported: damage as an error (like a damaged stretch in the middle), an entry cut
// short by the end of the file, as a power loss leaves it, as a warning. Whatever came before is converted.
TEST(Worker, BytesAtTheEndOfTheLogThatCouldNotBeReadAreReported)
{
    TerminalStruct cfg(QStringLiteral("t"));
    cfg.cfg_can[0].dbc_signals << dbcSignal(QStringLiteral("Speed"), 0x123, 0, 16);
    QByteArray frames;
    for (int i = 0; i < 1200; ++i)
        frames += canEntry(0, 1000 + 10 * uint32_t(i), 0x123, QByteArray(8, char(i % 100)));
    const int frameSize = canEntry(0, 0, 0x123, QByteArray(8, '\0')).size();
    QByteArray lastUnreadable = frames;
    for (int i = 840; i < 1200; ++i)
        lastUnreadable[i * frameSize] = '\0'; // no entry starts there any more
    QByteArray garbage(300 * 1024, '\0');
    for (int i = 0; i < garbage.size(); ++i)
        garbage[i] = char(0x10 + i % 0x80);
    const struct {
        const char* what;
        QByteArray entries;
        int records;
        QString error;
        QString warning;
    } cases[] = {
        {"clean end", frames, 1200, QString(), QString()},
        {"last 360 frames unreadable", lastUnreadable, 840,
         QStringLiteral("%1 bytes at the end of the log could not be read.").arg(360 * frameSize), QString()},
        {"trailing garbage", frames + garbage, 1200,
         QStringLiteral("307200 bytes at the end of the log could not be read."), QString()},
        {"cut last entry", frames + canEntry(0, 99999, 0x123, QByteArray(8, '\7')).left(frameSize - 3), 1200,
         QString(),
         QStringLiteral("The last log entry is cut off: %1 bytes at the end of the log could not be read.")
             .arg(frameSize - 3)},
        {"cut header", frames + QByteArray("\xAA\x55\x14", 3), 1200, QString(),
         QStringLiteral("The last log entry is cut off: 3 bytes at the end of the log could not be read.")},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        const QString name = QString::fromLatin1(k.what).replace(QLatin1Char(' '), QLatin1Char('_'));
        const WorkerRun run =
            runWorker(writeFile(name + QStringLiteral(".rld"), logHead(&cfg) + k.entries), name);
        ASSERT_TRUE(run.completed()) << run.all().toStdString();
        EXPECT_EQ(run.errors.filter(QStringLiteral("at the end of the log")),
                  k.error.isEmpty() ? QStringList() : QStringList{k.error});
        EXPECT_EQ(run.warnings.filter(QStringLiteral("at the end of the log")),
                  k.warning.isEmpty() ? QStringList() : QStringList{k.warning});
        const Converted file = readConverted(run.output);
        EXPECT_EQ(int(file.timesUs(file.group(QStringLiteral("Speed"))).size()), k.records);
    }
}

// The head's checksum is checked where the head has one: a damaged configuration is said, and the log is
// converted as before.
TEST(Worker, HeadWithAWrongChecksumIsWarnedAbout)
{
    TerminalStruct cfg(QStringLiteral("t"));
    cfg.cfg_event_measurement.event_measurement_name = QStringLiteral("Drive");
    cfg.cfg_can[0].dbc_signals << dbcSignal(QStringLiteral("Speed"), 0x123, 0, 16);
    const QByteArray head = logHead(&cfg);
    const QByteArray frame = canEntry(0, 1000, 0x123, QByteArray(8, '\1'));
    const int nameAt = head.indexOf(QByteArray("D\0r\0i\0v\0e", 9));
    ASSERT_GT(nameAt, 0);
    QByteArray flipped = head;
    flipped[nameAt] = 'd';
    // The same head without its checksum: the block is the byte array alone.
    QByteArray unchecked = head.left(head.size() - 4);
    const quint32 length = quint32(unchecked.size() - 4);
    for (int i = 0; i < 4; ++i)
        unchecked[i] = char(length >> (8 * i));
    const struct {
        const char* what;
        QByteArray head;
        bool warned;
    } cases[] = {{"intact", head, false}, {"one byte changed", flipped, true}, {"no checksum", unchecked, false}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        const QString name = QString::fromLatin1(k.what).replace(QLatin1Char(' '), QLatin1Char('_'));
        const WorkerRun run = runWorker(writeFile(name + QStringLiteral("_head.rld"), k.head + frame), name);
        EXPECT_EQ(run.warnings.contains(QStringLiteral("The configuration at the head of the log is damaged (checksum).")),
                  k.warned)
            << run.all().toStdString();
        EXPECT_TRUE(run.completed()) << run.all().toStdString();
        EXPECT_EQ(readConverted(run.output).numbers(0, QStringLiteral("Speed")), std::vector<double>({257}));
    }
}

// A head whose length field claims more than its configuration and checksum (grown by 32 KiB here) would hide the
// first entries of the log: where the configuration's checksum (or, in a head without one, an entry) shows where
// the head really ends, the entries are read from there with a warning; where nothing shows it, the bytes passed
// over are counted in an error.
TEST(Worker, HeadLengthThatDisagreesWithItsConfigurationIsSaid)
{
    TerminalStruct cfg(QStringLiteral("t"));
    cfg.cfg_event_measurement.event_measurement_name = QStringLiteral("Drive");
    cfg.cfg_can[0].dbc_signals << dbcSignal(QStringLiteral("Counter"), 0x123, 0, 16);
    const QByteArray head = logHead(&cfg);
    QByteArray frames;
    std::vector<double> all;
    constexpr int kFrames = 4000;
    for (int i = 0; i < kFrames; ++i) {
        frames += canEntry(0, uint32_t(1000 + 10 * i), 0x123, le(i, 2) + QByteArray(6, '\0'));
        all.push_back(i);
    }
    const auto grown = [](QByteArray h, quint32 by) {
        const quint32 length = quint32(h.size() - 4) + by;
        for (int i = 0; i < 4; ++i)
            h[i] = char(length >> (8 * i));
        return h;
    };
    QByteArray damaged = head;
    damaged[head.indexOf(QByteArray("D\0r\0i\0v\0e", 9))] = 'd';
    const QByteArray unchecked = grown(head.left(head.size() - 4), 0); // the byte array alone
    const QString read = QStringLiteral("The head of the log is 32768 bytes longer than its configuration: the entries "
                                        "are read from where the configuration ends.");
    const QString lost =
        QStringLiteral("32768 bytes after the configuration at the head of the log have not been read.");
    const struct {
        const char* what;
        QByteArray head;
        QString warning;
        QString error;
    } cases[] = {
        {"with its checksum", grown(head, 32768), read, QString()},
        {"without a checksum", grown(unchecked, 32768), read, QString()},
        {"with a damaged checksum", grown(damaged, 32768), QString(), lost},
        {"of the right length", head, QString(), QString()},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        const QString name = QString::fromLatin1(k.what).replace(QLatin1Char(' '), QLatin1Char('_'));
        const WorkerRun run = runWorker(writeFile(name + QStringLiteral("_grown.rld"), k.head + frames), name);
        ASSERT_TRUE(run.completed()) << run.all().toStdString();
        EXPECT_EQ(run.warnings.filter(QStringLiteral("longer than its configuration")),
                  k.warning.isEmpty() ? QStringList() : QStringList(k.warning))
            << run.all().toStdString();
        EXPECT_EQ(run.errors.filter(QStringLiteral("after the configuration")),
                  k.error.isEmpty() ? QStringList() : QStringList(k.error))
            << run.all().toStdString();
        if (k.error.isEmpty()) {
            EXPECT_TRUE(run.errors.isEmpty()) << run.all().toStdString();
            EXPECT_EQ(readConverted(run.output).numbers(0, QStringLiteral("Counter")), all);
        }
    }
}

// A fault on every entry must not send a line per entry: lines of one kind pass 100 times, then one more line
// says how many there were.
TEST(Worker, RepeatedLinesPassTheFirstHundredTimesThenTheirCount)
{
    TerminalStruct cfg(QStringLiteral("t"));
    cfg.cfg_can[0].dbc_signals << dbcSignal(QStringLiteral("Speed"), 0x123, 0, 16);
    LogBuilder log(cfg);
    for (int i = 0; i < 300; ++i) {
        log.add(canEntry(0, 1000 + 10 * uint32_t(i), 0x123, QByteArray(8, '\0')));
        log.add(QByteArray("bad", 3));
    }
    log.add(canEntry(0, 5000, 0x123, QByteArray(8, '\0')));
    const WorkerRun run = runWorker(log.write(QStringLiteral("repeated.rld")), QStringLiteral("repeated"));
    ASSERT_TRUE(run.completed()) << run.all().toStdString();
    const QStringList skipped = run.errors.filter(QStringLiteral("bytes have been skipped"));
    ASSERT_EQ(skipped.size(), 101);
    EXPECT_TRUE(skipped.last().endsWith(QStringLiteral("[300 lines of this kind in all; the first 100 were shown]")))
        << skipped.last().toStdString();
    EXPECT_TRUE(skipped.last().contains(QStringLiteral("3 bytes have been skipped between two log entries")));
    // Lines reported while writing are not counted against the parsing's lines.
    EXPECT_TRUE(run.status.contains(QStringLiteral("Writing MDF4 done.")));
}

} // namespace

namespace {

// A log with DBC signals on CAN 0 (Speed, 12 frames) and CAN 3 (Rpm, 6 frames), whose head can be damaged.
struct TwoChannelLog {
    TwoChannelLog() : cfg(QStringLiteral("t"))
    {
        cfg.cfg_can[0].dbc_signals << dbcSignal(QStringLiteral("Speed"), 0x123, 0, 16);
        cfg.cfg_can[3].dbc_signals << dbcSignal(QStringLiteral("Rpm"), 0x200, 0, 16);
        head = logHead(&cfg);
        for (int i = 0; i < 12; ++i) {
            entries += canEntry(0, 1000 + 1000 * uint32_t(i), 0x123, bytesOf({i, 0, 0, 0, 0, 0, 0, 0}));
            if (i % 2 == 0)
                entries += canEntry(3, 1500 + 1000 * uint32_t(i), 0x200, bytesOf({i, 1, 0, 0, 0, 0, 0, 0}));
        }
    }
    // Where CAN 0's record starts: after the head's length, the byte array's length and the root record's length
    // and version.
    static constexpr int kCan0At = 16;
    // Where the blob of CAN 0's first signal starts.
    int firstSignalAt() const
    {
        QByteArray blob;
        QDataStream s(&blob, QIODevice::WriteOnly);
        recordframe::prepareStream(s);
        s << *cfg.cfg_can[0].dbc_signals.first();
        return head.indexOf(blob);
    }
    static void putBe(QByteArray& bytes, int at, quint32 value)
    {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = char(value >> (8 * (3 - i)));
    }
    static quint32 be(const QByteArray& bytes, int at)
    {
        quint32 v = 0;
        for (int i = 0; i < 4; ++i)
            v = v << 8 | uint8_t(bytes[at + i]);
        return v;
    }
    TerminalStruct cfg;
    QByteArray head;
    QByteArray entries;
};

} // namespace

// A damaged length in the head costs no more than the record it stands in: a record whose length is impossible
// (or too long) is read up to where the records after it, read from their own lengths, show that it ends; a
// damaged list inside a record costs that record's channel, and the conversion says which channel could not be
// converted and how many entries of the log that passed over.
TEST(Worker, ADamagedLengthInTheHeadCostsOnlyItsRecordAndIsSaid)
{
    const TwoChannelLog log;
    const int signalAt = log.firstSignalAt();
    ASSERT_GT(signalAt, TwoChannelLog::kCan0At);
    const quint32 can0Length = TwoChannelLog::be(log.head, TwoChannelLog::kCan0At);
    const struct {
        const char* what;
        int at;
        quint32 value;
        bool can0Converted;
    } cases[] = {
        {"record length far too long", TwoChannelLog::kCan0At, 0x7FFFFFF0u, true},
        {"record length 7 bytes too long", TwoChannelLog::kCan0At, can0Length + 7, true},
        {"record length 5 bytes too short", TwoChannelLog::kCan0At, can0Length - 5, true},
        {"signal count 0x7FFFFFFF", signalAt - 4, 0x7FFFFFFFu, false},
        {"signal count -3", signalAt - 4, quint32(-3), false},
        {"first signal's length huge", signalAt, 0x7FFFFFF0u, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray head = log.head;
        TwoChannelLog::putBe(head, c.at, c.value);
        const QString name = QString::fromLatin1(c.what).replace(QLatin1Char(' '), QLatin1Char('_'));
        const WorkerRun run = runWorker(writeFile(name + QStringLiteral(".rld"), head + log.entries), name);
        ASSERT_TRUE(run.completed()) << run.all().toStdString();
        const Converted file = readConverted(run.output);
        const int rpm = file.group(QStringLiteral("Rpm"));
        EXPECT_GE(rpm, 0) << run.all().toStdString();
        if (rpm >= 0) {
            EXPECT_EQ(file.numbers(rpm, QStringLiteral("Rpm")).size(), 6u);
        }
        const int speed = file.group(QStringLiteral("Speed"));
        const QStringList said = run.warnings.filter(QStringLiteral("CAN 0"));
        if (c.can0Converted) {
            EXPECT_GE(speed, 0);
            if (speed >= 0) {
                EXPECT_EQ(file.numbers(speed, QStringLiteral("Speed")).size(), 12u);
            }
            EXPECT_EQ(said.size(), 1);
            EXPECT_EQ(said.filter(QStringLiteral("length")).size(), 1);
        } else {
            EXPECT_LT(speed, 0);
            EXPECT_TRUE(said.contains(QStringLiteral("The configuration of CAN 0 at the head of the log is damaged: "
                                                     "CAN 0 could not be converted, 12 entries of the log were "
                                                     "passed over.")))
                << run.all().toStdString();
        }
        EXPECT_TRUE(run.errors.isEmpty()) << run.all().toStdString();
    }
}

namespace {

// CAN 3 carries a plain message (Rpm, 0x200) and a multiplexed one (0x1A0: the plain Temp, Pressure for the
// multiplexor value 1, and the switch Mode), 60 frames of each. The switch stands last, where the program's
// signal selection puts it.
struct MultiplexedLog {
    MultiplexedLog() : cfg(QStringLiteral("t"))
    {
        StreamingClass_DBC_Signal* pressure = dbcSignal(QStringLiteral("Pressure"), 0x1A0, 8, 16);
        pressure->muxType = DBC_MUX_MULTIPLEXED;
        pressure->muxValue = 1;
        StreamingClass_DBC_Signal* mode = dbcSignal(QStringLiteral("Mode"), 0x1A0, 0, 8);
        mode->muxType = DBC_MUX_SWITCH;
        cfg.cfg_can[3].dbc_signals << dbcSignal(QStringLiteral("Rpm"), 0x200, 0, 16)
                                   << dbcSignal(QStringLiteral("Temp"), 0x1A0, 24, 8) << pressure << mode;
        head = logHead(&cfg);
        for (int i = 0; i < 60; ++i) {
            entries += canEntry(3, 1000 + 1000 * uint32_t(i), 0x1A0, bytesOf({1, i, 0, 20 + i, 0, 0, 0, 0}));
            entries += canEntry(3, 1500 + 1000 * uint32_t(i), 0x200, bytesOf({i, 1, 0, 0, 0, 0, 0, 0}));
        }
    }
    // Where the blob of CAN 3's signal n starts in the head.
    int signalAt(int n) const { return head.indexOf(recordframe::toBytes(*cfg.cfg_can[3].dbc_signals[n])); }
    // The records of the channel in the file (0 when no group holds it).
    static size_t records(const Converted& file, const QString& channel)
    {
        const int dg = file.group(channel);
        return dg < 0 ? 0 : file.numbers(dg, channel).size();
    }
    TerminalStruct cfg;
    QByteArray head;
    QByteArray entries;
};

} // namespace

// One damaged byte in a multiplexed message's signals costs the message's multiplexed group while its plain
// group still takes every frame: the warning names the group that is left out and how many entries of its
// message did not reach it.
TEST(Worker, AMultiplexedGroupLostToTheHeadIsNamedWithItsEntries)
{
    const MultiplexedLog log;
    // A signal blob: its length, its version, then the name's length (a byte length of UTF-16 text).
    const int nameLength = 8;
    const int pressureUnitLength = nameLength + 4 + 2 * int(qstrlen("Pressure"));
    const struct {
        const char* what;
        int at;
    } cases[] = {
        {"the switch's name length", log.signalAt(3) + nameLength},
        {"the multiplexed signal's name length", log.signalAt(2) + nameLength},
        {"the multiplexed signal's unit length", log.signalAt(2) + pressureUnitLength},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_GT(c.at, nameLength);
        QByteArray head = log.head;
        head[c.at] = char(head[c.at] ^ 0x80); // the length's highest byte: it claims far more than the blob holds
        const QString name = QString::fromLatin1(c.what).replace(QLatin1Char(' '), QLatin1Char('_'));
        const WorkerRun run = runWorker(writeFile(name + QStringLiteral(".rld"), head + log.entries), name);
        ASSERT_TRUE(run.completed()) << run.all().toStdString();
        const Converted file = readConverted(run.output);
        EXPECT_EQ(MultiplexedLog::records(file, QStringLiteral("Rpm")), 60u);
        EXPECT_EQ(MultiplexedLog::records(file, QStringLiteral("Temp")), 60u);
        EXPECT_EQ(MultiplexedLog::records(file, QStringLiteral("Pressure")), 0u);
        EXPECT_TRUE(run.warnings.contains(QStringLiteral("The configuration of CAN 3 at the head of the log is "
                                                         "damaged: the group CAN_3_DBCMUX of CAN-3 msgID:1a0 is "
                                                         "left out, 60 entries of its message were not converted "
                                                         "into it.")))
            << run.all().toStdString();
    }
}

// Any one bit of the multiplexed message's switch or multiplexed signal changed: where it costs the multiplexed
// signal's records and the head shows the damage, the warning about it says how many entries were not converted
// (never the bare line); what nothing in the head shows (a value changed into another one just as possible) is
// passed over.
TEST(Worker, RecordsThatADamagedMultiplexedMessageCostsAreCounted)
{
    const MultiplexedLog log;
    const int from = log.signalAt(2);
    const int to = log.signalAt(3) + recordframe::toBytes(*log.cfg.cfg_can[3].dbc_signals[3]).size();
    ASSERT_GT(from, 0);
    ASSERT_GT(to, from);
    const unsigned seed = 7901;
    std::mt19937 rng(seed);
    for (int n = 0; n < 24; ++n) {
        const int at = from + int(rng() % uint32_t(to - from));
        const int bit = int(rng() % 8);
        SCOPED_TRACE(testing::Message() << "seed " << seed << ", head byte " << at << ", bit " << bit);
        QByteArray head = log.head;
        head[at] = char(head[at] ^ (1 << bit));
        const WorkerRun run =
            runWorker(writeFile(QStringLiteral("one_bit.rld"), head + log.entries), QStringLiteral("one_bit"));
        ASSERT_TRUE(run.completed()) << run.all().toStdString();
        const size_t pressure = MultiplexedLog::records(readConverted(run.output), QStringLiteral("Pressure"));
        const QStringList said =
            run.warnings.filter(QStringLiteral("The configuration of CAN 3 at the head of the log is damaged"));
        if (pressure == 60 || said.isEmpty())
            continue;
        ASSERT_EQ(said.size(), 1) << run.all().toStdString();
        EXPECT_TRUE(said.front().contains(QStringLiteral(" entries "))) << run.all().toStdString();
        if (said.front().contains(QStringLiteral("CAN_3_DBCMUX"))) {
            EXPECT_TRUE(said.front().contains(QStringLiteral("60 entries of its message"))) << run.all().toStdString();
        }
    }
}

namespace {

// A run of CAN frames in a log: `count` frames of `length` bytes with the identifier on the channel, whose first
// byte is the multiplexor value `mux` and whose second counts.
struct FrameRun {
    uint8_t channel;
    uint32_t identifier;
    int length;
    int count;
    int mux;
};

// The runs one after the other, 1 ms between frames.
QByteArray framesOf(const std::vector<FrameRun>& runs)
{
    QByteArray out;
    uint32_t t = 1000;
    for (const FrameRun& run : runs) {
        for (int i = 0; i < run.count; ++i, t += 1000) {
            QByteArray data(run.length, '\0');
            data[0] = char(run.mux);
            data[1] = char(i);
            out += canEntry(run.channel, t, run.identifier, data);
        }
    }
    return out;
}

StreamingClass_DBC_Signal* dbcSignalOf(const char* name, uint32_t msgId, int16_t startBit, uint8_t dlc,
                                       quint8 muxType = DBC_MUX_NONE, qint32 muxValue = 0)
{
    StreamingClass_DBC_Signal* s = dbcSignal(QString::fromLatin1(name), msgId, startBit, 8, 1, 0, dlc);
    s->muxType = muxType;
    s->muxValue = muxValue;
    return s;
}

} // namespace

// Frames with a DBC message's identifier whose length is not the message's (a CAN FD DBC on a classic channel)
// are not converted, and the conversion says so once per message, with their number and length; frames that another
// message of the same identifier takes, of another channel or of the other identifier format are not counted.
TEST(Worker, FramesOfADbcIdentifierWithAnotherLengthAreSaidPerMessage)
{
    struct Case {
        const char* what;
        QList<StreamingClass_DBC_Signal*> (*dbcSignals)();
        std::vector<FrameRun> frames;
        QStringList said;
        std::map<QString, size_t> records;
    };
    const Case cases[] = {
        {"a CAN FD message on a classic channel",
         [] {
             return QList<StreamingClass_DBC_Signal*>{dbcSignalOf("A", 0x1A0, 8, 32), dbcSignalOf("B", 0x1A0, 200, 32)};
         },
         {{0, 0x1A0, 8, 50, 1},
          {0, 0x1A0, 32, 5, 1},
          {1, 0x1A0, 8, 7, 1},
          {0, 0x1A0 | StdLogEntry::kExtendedIdFlag, 8, 3, 1},
          {0, 0x1A0, 8, 16, 1}},
         {QStringLiteral("CAN-DBC message CAN-0 msgID:1a0 has 32 data bytes: 66 frames with its identifier have 8 "
                         "and were not converted.")},
         {{QStringLiteral("A"), 5}, {QStringLiteral("B"), 5}}},
        {"a multiplexed message, frames of two other lengths",
         [] {
             return QList<StreamingClass_DBC_Signal*>{dbcSignalOf("P", 0x2B0, 16, 16),
                                                      dbcSignalOf("X1", 0x2B0, 8, 16, DBC_MUX_MULTIPLEXED, 1),
                                                      dbcSignalOf("X2", 0x2B0, 8, 16, DBC_MUX_MULTIPLEXED, 2),
                                                      dbcSignalOf("M", 0x2B0, 0, 16, DBC_MUX_SWITCH)};
         },
         {{0, 0x2B0, 8, 20, 1}, {0, 0x2B0, 16, 4, 1}, {0, 0x2B0, 12, 10, 1}, {0, 0x2B0, 16, 2, 2}},
         {QStringLiteral("CAN-DBC message CAN-0 msgID:2b0 has 16 data bytes: 30 frames with its identifier have 8 "
                         "or 12 and were not converted.")},
         {{QStringLiteral("P"), 6}, {QStringLiteral("X1"), 4}, {QStringLiteral("X2"), 2}}},
        {"an identifier of two messages",
         [] {
             return QList<StreamingClass_DBC_Signal*>{dbcSignalOf("S8", 0x300, 0, 8), dbcSignalOf("S32", 0x300, 0, 32)};
         },
         {{0, 0x300, 8, 10, 1}, {0, 0x300, 32, 10, 1}, {0, 0x300, 12, 4, 1}},
         {QStringLiteral("CAN-DBC message CAN-0 msgID:300 has 8 data bytes: 4 frames with its identifier have 12 and "
                         "were not converted."),
          QStringLiteral("CAN-DBC message CAN-0 msgID:300 has 32 data bytes: 4 frames with its identifier have 12 "
                         "and were not converted.")},
         {{QStringLiteral("S8"), 10}, {QStringLiteral("S32"), 10}}},
        {"every frame of its length",
         [] { return QList<StreamingClass_DBC_Signal*>{dbcSignalOf("A", 0x1A0, 8, 32)}; },
         {{0, 0x1A0, 32, 9, 1}, {0, 0x1A1, 8, 9, 1}},
         {},
         {{QStringLiteral("A"), 9}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TerminalStruct cfg(QStringLiteral("t"));
        cfg.cfg_can[0].dbc_signals = c.dbcSignals();
        const QString name = QString::fromLatin1(c.what).replace(QLatin1Char(' '), QLatin1Char('_'));
        const WorkerRun run =
            runWorker(writeFile(name + QStringLiteral(".rld"), logHead(&cfg) + framesOf(c.frames)), name);
        ASSERT_TRUE(run.completed()) << run.all().toStdString();
        EXPECT_EQ(run.warnings.filter(QStringLiteral("CAN-DBC message")), c.said) << run.all().toStdString();
        EXPECT_TRUE(run.errors.isEmpty()) << run.all().toStdString();
        const Converted file = readConverted(run.output);
        for (const auto& r : c.records)
            EXPECT_EQ(MultiplexedLog::records(file, r.first), r.second) << r.first.toStdString();
    }
}

// A log of a head alone converts to a file without groups, and says that the log held no entries.
TEST(Worker, ALogWithoutEntriesSaysSo)
{
    const TwoChannelLog log;
    const WorkerRun run = runWorker(writeFile(QStringLiteral("head_only.rld"), log.head), QStringLiteral("head_only"));
    EXPECT_TRUE(run.completed()) << run.all().toStdString();
    EXPECT_TRUE(run.warnings.contains(QStringLiteral("The log holds no entries."))) << run.all().toStdString();
}

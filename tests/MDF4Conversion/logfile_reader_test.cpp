/*
 * Checks how raw logs are read back: the length-prefixed configuration at the front, the run of AA
 * 55 entries behind it, and the fields of a single entry. Logs are built in memory, written to the
 * output folder and read through LogFileProcessing, which refills one StdLogEntry per call until
 * it reports the end; the entry tests hand bytes straight to rebuild. Case tables pair a label
 * with input and expected values, and one test body runs for each row. Because the entry object is
 * reused, several checks concern what an earlier read leaves behind in it.
 */
#include "conversion_test_util.h"
#include "logfileprocessing.h"

#include <QtGlobal>

#include <functional>
#include <random>
#include <sstream>
#include <tuple>

using namespace convtest;

namespace {

// ---- the head -------------------------------------------------------------------------------------------------

TEST(RawLogHead, ConfigurationIsReadFromTheHead)
{
    TerminalStruct cfg(QStringLiteral("source"));
    cfg.cfg_event_measurement.event_measurement_name = QStringLiteral("Drive_12");
    cfg.cfg_gps.enabled = 1;
    const QByteArray head = TerminalStruct::raw_log_head(cfg);
    const QString path = writeFile(QStringLiteral("head.rld"), head + canEntry(0, 1, 0x100, QByteArray(8, 0)));

    // The head is a 4-byte length followed by that many bytes of configuration. The header read
    // returns the block without its length, and nothing of the entry written behind it may come
    // along.
    EXPECT_EQ(readLogConfigHeader(path), head.mid(4));
    const std::unique_ptr<TerminalStruct> read = extractTerminalStruct(path);
    ASSERT_TRUE(read);
    // The name does not survive the round trip: the configuration was built as "source", but an
    // extracted one carries this fixed name instead.
    EXPECT_EQ(read->name, QStringLiteral("Extracted From File"));
    EXPECT_EQ(read->cfg_event_measurement.event_measurement_name, QStringLiteral("Drive_12"));
    EXPECT_EQ(read->cfg_gps.enabled, 1);
    EXPECT_EQ(read->version, 6u);
}

// The function is handed a valid head and returns the content of the whole file, so a row can
// damage the head, replace it or append to it.
struct HeadCase {
    const char* what;
    std::function<QByteArray(const QByteArray& head)> file;
    bool valid;
};

void PrintTo(const HeadCase& c, std::ostream* os)
{
    *os << c.what;
}

class RawLogHeadTable : public ::testing::TestWithParam<HeadCase> {};

TEST_P(RawLogHeadTable, ReaderIsValidOnlyWithAUsableConfiguration)
{
    const HeadCase& c = GetParam();
    const QString path = writeFile(QStringLiteral("head.rld"), c.file(logHead()));
    LogFileProcessing reader(path);
    EXPECT_EQ(reader.isValid(), c.valid) << c.what;
    EXPECT_EQ(reader.configuration() != nullptr, c.valid) << c.what;
    StdLogEntry entry;
    // 77 is a marker value. With an unusable head the read must report the end at once and leave
    // the entry alone; with a usable head the outcome of this read is not checked.
    entry.type = 77;
    bool eof = false;
    reader.readNextLogEntry(entry, eof);
    if (!c.valid) {
        EXPECT_TRUE(eof) << c.what;
        EXPECT_EQ(entry.type, 77) << c.what; // untouched
    }
}

// Overwrites the four length bytes, lowest byte first, so that 0x0102 is stored as 02 01 00 00.
// The bytes behind it stay as they are, which lets the length disagree with them.
QByteArray withLength(const QByteArray& head, quint32 length)
{
    QByteArray out = head;
    for (int i = 0; i < 4; ++i)
        out[i] = char(length >> (8 * i));
    return out;
}

// The length a correct head carries: its full size less the four bytes that hold the length.
quint32 lengthOf(const QByteArray& head)
{
    return quint32(head.size() - 4);
}

// A usable head needs 4 + L bytes in the file. The first row has exactly that many; the last
// appends 3 bytes but raises L by 4, so one byte is missing. A length that fits is not enough by
// itself: the row with four FF bytes is complete, yet holds no configuration.
INSTANTIATE_TEST_SUITE_P(
    Cases, RawLogHeadTable,
    ::testing::Values(
        HeadCase{"exactly 4 + L bytes", [](const QByteArray& h) -> QByteArray { return h; }, true},
        HeadCase{"L one byte too large",
                 [](const QByteArray& h) -> QByteArray { return withLength(h, lengthOf(h) + 1); }, false},
        HeadCase{
            "L 0",
            [](const QByteArray& h) -> QByteArray { return withLength(h, 0) + canEntry(0, 1, 1, QByteArray(8, 0)); },
            false},
        HeadCase{"shorter than 4 bytes", [](const QByteArray&) -> QByteArray { return QByteArray("\x01\x00", 2); },
                 false},
        HeadCase{"empty file", [](const QByteArray&) -> QByteArray { return QByteArray(); }, false},
        HeadCase{"block without a configuration",
                 [](const QByteArray&) -> QByteArray { return QByteArray("\x04\x00\x00\x00\xff\xff\xff\xff", 8); },
                 false},
        HeadCase{"L past the end of a longer file",
                 [](const QByteArray& h) -> QByteArray { return withLength(h + QByteArray(3, 0), lengthOf(h) + 4); },
                 false}),
    caseName<HeadCase>);

TEST(RawLogHead, MissingFileGivesNoConfiguration)
{
    // No file is written under this name, so all three ways in must cope with a file that cannot
    // be opened: an empty block, a null configuration and an invalid reader.
    const QString path = vkdtest::outputPath(QStringLiteral("missing.rld"));
    EXPECT_TRUE(readLogConfigHeader(path).isEmpty());
    EXPECT_FALSE(extractTerminalStruct(path));
    EXPECT_FALSE(LogFileProcessing(path).isValid());
}

// ---- entries through the reader -------------------------------------------------------------------------------

struct Read {
    // When this is set, the rest of the row is not compared, which is why the closing rows hold
    // zeros.
    bool eof;
    bool valid;
    uint8_t type;
    uint64_t skipped;
    int64_t skipAt; // relative to the first entry byte; only checked when skipped
};

// The reads are listed in call order and share one reader and one entry, so a value expected in
// one row can stem from the call before.
struct ReaderCase {
    const char* what;
    QByteArray entries;
    std::vector<Read> reads;
};

void PrintTo(const ReaderCase& c, std::ostream* os)
{
    *os << c.what;
}

class RawLogReaderTable : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(RawLogReaderTable, EntriesSkipsAndEnd)
{
    const ReaderCase& c = GetParam();
    const QByteArray head = logHead();
    const QString path = writeFile(QStringLiteral("entries.rld"), head + c.entries);
    LogFileProcessing reader(path);
    ASSERT_TRUE(reader.isValid());
    // Entries start directly behind the head. Its size depends on the configuration, so the table
    // gives skip offsets relative to this point.
    EXPECT_EQ(reader.dataOffset(), uint32_t(head.size()));
    StdLogEntry entry;
    for (size_t i = 0; i < c.reads.size(); ++i) {
        const Read& r = c.reads[i];
        bool eof = false;
        reader.readNextLogEntry(entry, eof);
        EXPECT_EQ(eof, r.eof) << c.what << " read " << i;
        if (r.eof)
            continue;
        EXPECT_EQ(entry.valid, r.valid) << c.what << " read " << i;
        EXPECT_EQ(entry.type, r.type) << c.what << " read " << i;
        EXPECT_EQ(reader.skippedBytes(), r.skipped) << c.what << " read " << i;
        if (r.skipped) {
            EXPECT_EQ(reader.skipStart(), head.size() + r.skipAt) << c.what << " read " << i;
        }
    }
}

// The 24 bytes are marker 2, length 2, four header bytes, timestamp 4, identifier 4 and payload 8.
// kAgm has no identifier, hence 12 + 24 = 36. The skip offset 24 used in the table below is the
// size of kCan, so changing its payload means changing those rows.
const QByteArray kCan = canEntry(2, 1000, 0x123, QByteArray("\x01\x02\x03\x04\x05\x06\x07\x08", 8)); // 24 bytes
const QByteArray kAgm = timedEntry(2, 0, 2000, QByteArray(24, 1));                                   // 36 bytes

// In the rows with AA 55 40 00 the length is 64, so the entry would need 68 bytes. With 6 + 24 =
// 30 left, the reader gives up that header and finds the whole entry 6 bytes further on; with
// nothing behind it, the same bytes are simply the end. In the row with N 2 the 2 + 4 bytes are
// taken as one unit: the entry is invalid, its type is still 1 from the entry before, and no skip
// is counted.
INSTANTIATE_TEST_SUITE_P(
    Cases, RawLogReaderTable,
    ::testing::Values(
        ReaderCase{"two entries", kCan + kAgm, {{false, true, 1, 0, 0}, {false, true, 2, 0, 0}, {true, 0, 0, 0, 0}}},
        ReaderCase{"garbage between entries, reported once with its count and offset",
                   kCan + QByteArray("\x01\x02\xAA\x03\x55", 5) + kAgm,
                   {{false, true, 1, 0, 0}, {false, true, 2, 5, 24}, {true, 0, 0, 0, 0}}},
        ReaderCase{"garbage before the first entry",
                   QByteArray("\x55\xAA", 2) + kCan,
                   {{false, true, 1, 2, 0}, {true, 0, 0, 0, 0}}},
        ReaderCase{"AA 55 whose length runs past the end, a whole entry follows",
                   kCan + QByteArray("\xAA\x55\x40\x00\x01\x02", 6) + kCan,
                   {{false, true, 1, 0, 0}, {false, true, 1, 6, 24}, {true, 0, 0, 0, 0}}},
        ReaderCase{"AA 55 whose length runs past the end, nothing follows",
                   kCan + QByteArray("\xAA\x55\x40\x00\x01\x02\x03\x04", 8),
                   {{false, true, 1, 0, 0}, {true, 0, 0, 0, 0}}},
        ReaderCase{"N below 4 is consumed, invalid and not counted",
                   kCan + QByteArray("\xAA\x55\x02\x00\x09\x09", 6) + kAgm,
                   {{false, true, 1, 0, 0}, {false, false, 1, 0, 0}, {false, true, 2, 0, 0}, {true, 0, 0, 0, 0}}},
        ReaderCase{"last 1 to 4 bytes are ignored",
                   kCan + QByteArray("\x01\x02\x03\x04", 4),
                   {{false, true, 1, 0, 0}, {true, 0, 0, 0, 0}}},
        ReaderCase{"no entries at all", QByteArray(), {{true, 0, 0, 0, 0}}}),
    caseName<ReaderCase>);

TEST(RawLogReader, EndOfFileLeavesTheEntryUntouchedAndStaysAtTheEnd)
{
    const QString path = writeFile(QStringLiteral("end.rld"), logHead() + kCan);
    LogFileProcessing reader(path);
    StdLogEntry entry;
    bool eof = false;
    reader.readNextLogEntry(entry, eof);
    ASSERT_FALSE(eof);
    const uint32_t ts = entry.timestamp;
    // The end must be a lasting state: more calls neither wrap round nor touch the entry, which
    // keeps the timestamp and type of the last one read.
    for (int i = 0; i < 3; ++i) {
        reader.readNextLogEntry(entry, eof);
        EXPECT_TRUE(eof);
    }
    EXPECT_EQ(entry.timestamp, ts);
    EXPECT_EQ(entry.type, 1);
}

// Entries of several sizes, one of them (and the longest possible) across the boundary of the first refill.
TEST(RawLogReader, EntriesAcrossRefillsArriveWhole)
{
    const QByteArray head = logHead();
    QByteArray entries;
    int count = 0;
    // Entries of 1000 bytes never line up with the chunk size, so one of them lies across its boundary.
    while (entries.size() < LogFileProcessing::kChunkSize - 40000) {
        // Twelve bytes stand before the payload, 8 of marker, length and header and 4 of
        // timestamp, which makes each entry exactly 1000 bytes long.
        QByteArray payload(1000 - 12, char(count & 0x7F));
        payload[0] = char(count);
        payload[1] = char(count >> 8);
        entries += timedEntry(4, 0, uint32_t(count), payload);
        ++count;
    }
    // Then the longest entry (N = 65535) straddling the boundary.
    entries += timedEntry(5, 1, uint32_t(count++), QByteArray(65535 - 8, char(0x5A)));
    // Counted from the first entry, the longest one begins between 39000 and 40000 bytes before
    // kChunkSize and takes 65535 + 4 bytes, so it reaches well past that point. Its payload is 8
    // less than N because N also counts four header bytes and the timestamp. The entries added
    // here carry the log beyond a second chunk, so one refill is not enough.
    while (entries.size() < 2 * LogFileProcessing::kChunkSize + 5000)
        entries += timedEntry(4, 0, uint32_t(count++), QByteArray(988, char(0x11)));
    const QString path = writeFile(QStringLiteral("refill.rld"), head + entries);

    LogFileProcessing reader(path);
    ASSERT_TRUE(reader.isValid());
    StdLogEntry entry;
    bool eof = false;
    int read = 0;
    int64_t lastPosition = reader.filePosition();
    for (;;) {
        reader.readNextLogEntry(entry, eof);
        if (eof)
            break;
        ASSERT_TRUE(entry.valid) << read;
        ASSERT_EQ(reader.skippedBytes(), 0u) << read;
        // Timestamps were handed out as running numbers, so this shows that no entry is lost,
        // repeated or out of order.
        ASSERT_EQ(entry.timestamp, uint32_t(read));
        if (entry.type == 5)
            ASSERT_EQ(entry.payload.size(), 65535u - 8);
        else
            ASSERT_EQ(entry.payload.size(), 988u);
        // The length leaves out the marker and the length field itself: an entry of 1000 bytes has
        // length 996 and moves the position by 996 + 4.
        ASSERT_EQ(reader.filePosition(), lastPosition + int64_t(entry.length) + 4);
        lastPosition = reader.filePosition();
        ++read;
    }
    EXPECT_EQ(read, count);
    EXPECT_EQ(reader.filePosition(), head.size() + entries.size());
    // The factor turns a byte position into a percentage, so the end of the log has to come out as
    // 100.
    EXPECT_NEAR(reader.filePosition() * reader.progressFactor(), 100.0, 1e-9);
    EXPECT_FALSE(reader.hasReadError());
}

// What a reader gives for a whole log, call by call: the entries (their bytes), skips, positions and the end.
std::string readingOf(const QString& path, bool readAhead)
{
    LogFileProcessing reader(path);
    // Switched on before the first read, so the whole log passes through it.
    if (readAhead)
        reader.setReadAhead();
    std::ostringstream out;
    StdLogEntry entry;
    // The call that meets the end gets a line as well, but without entry fields.
    for (bool eof = false; !eof;) {
        reader.readNextLogEntry(entry, eof);
        out << eof << ' ' << reader.skippedBytes() << ' ' << reader.skipStart() << ' ' << reader.filePosition();
        if (!eof) {
            // Hex keeps a newline byte in the payload from splitting the line; the comparison
            // below counts on one line per call.
            out << ' ' << entry.valid << ' ' << int(entry.type) << ' ' << entry.timestamp << ' ' << entry.length << ' '
                << QByteArray(reinterpret_cast<const char*>(entry.payload.data()), int(entry.payload.size()))
                       .toHex()
                       .constData();
        }
        out << '\n';
    }
    out << reader.trailingBytes() << ' ' << reader.trailingStart() << ' ' << reader.trailingIsCutEntry() << ' '
        << reader.hasReadError();
    return out.str();
}

// Read ahead (as a conversion with compressing threads reads), a log gives what the plain reading gives, whatever
// its shape: logs of several windows of entries of any length (the longest too, across window boundaries),
// stretches of garbage and of entry headers whose length runs on, entries too short to be one, and an end that
// cuts an entry short or not. A failing shape names its seed.
TEST(RawLogReader, ReadAheadGivesWhatThePlainReadingGives)
{
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        std::mt19937 rng(seed);
        QByteArray entries;
        // One to three chunks plus up to 199999 bytes, so the end of the log falls at varying
        // places within a chunk.
        const int target = int(LogFileProcessing::kChunkSize) * int(1 + rng() % 3) + int(rng() % 200000);
        uint32_t t = 0;
        while (entries.size() < target) {
            // Out of a hundred pieces about 80 are short entries and 5 each are entries of any
            // length up to the longest, garbage, headers that run on, and entries with N below 4.
            const uint32_t kind = rng() % 100;
            if (kind < 80) {
                entries += timedEntry(4, 0, t++, QByteArray(int(rng() % 64), char(rng())));
            } else if (kind < 85) {
                entries += timedEntry(5, 1, t++, QByteArray(int(rng() % (65535 - 8 + 1)), char(rng())));
            } else if (kind < 90) {
                QByteArray garbage(int(1 + rng() % 3000), '\0');
                // About a quarter of the garbage is forced to AA, the first marker byte, so the
                // search for the next entry meets many false starts.
                for (char& c : garbage)
                    c = char(rng() % 4 == 0 ? 0xAA : rng());
                entries += garbage;
            } else if (kind < 95) {
                // The length says 100 to 65099 bytes but at most 39 follow, so it reaches into the
                // pieces behind it or past the end of the log. Both ways of reading must settle on
                // the same entries there.
                QByteArray runsOn("\xAA\x55", 2);
                putLe(runsOn, 100 + rng() % 65000, 2);
                entries += runsOn + QByteArray(int(rng() % 40), char(rng()));
            } else {
                entries += QByteArray("\xAA\x55\x02\x00\x09\x09", 6); // N below 4
            }
        }
        // The whole entry would be 1012 bytes and at most 900 are kept, so it is cut in every
        // case, sometimes inside its header.
        if (rng() % 2)
            entries += timedEntry(5, 1, t, QByteArray(1000, 'c')).left(int(1 + rng() % 900)); // cut short
        const QString path = writeFile(QStringLiteral("ahead_%1.rld").arg(seed), logHead() + entries);
        const std::string plain = readingOf(path, false);
        const std::string ahead = readingOf(path, true);
        // Guards against a comparison of two nearly empty readings, which would agree without
        // showing anything.
        ASSERT_GT(std::count(plain.begin(), plain.end(), '\n'), 100) << "seed " << seed;
        // A reading can run to megabytes, so only the first differing line is reported, shortened
        // to 120 characters. The counter holds the number of equal lines before it, which is the
        // zero-based number of the call.
        if (plain != ahead) {
            std::istringstream a(plain), b(ahead);
            std::string la, lb;
            int line = 0;
            while (std::getline(a, la) && std::getline(b, lb) && la == lb)
                ++line;
            ADD_FAILURE() << "seed " << seed << ", call " << line << ": plain " << la.substr(0, 120) << " / ahead "
                          << lb.substr(0, 120);
        }
    }
}

// ---- one entry --------------------------------------------------------------------------------------------------

struct EntryCase {
    const char* what;
    QByteArray bytes;
    uint8_t type;
    uint32_t timestamp;  // the entry's, or the previous one (42) where the type carries none
    uint32_t identifier; // likewise (7)
    QByteArray payload;
};

void PrintTo(const EntryCase& c, std::ostream* os)
{
    *os << c.what;
}

class StdLogEntryTable : public ::testing::TestWithParam<EntryCase> {};

TEST_P(StdLogEntryTable, BodyByType)
{
    const EntryCase& c = GetParam();
    StdLogEntry e;
    // The entry is filled with recognizable leftovers first, so each row shows which fields its
    // type overwrites and which it keeps. The payload must be replaced in every case: no EE byte
    // may remain.
    e.timestamp = 42;
    e.identifier = 7;
    e.payload.assign(100, 0xEE);
    e.rebuild(reinterpret_cast<const uint8_t*>(c.bytes.constData()), size_t(c.bytes.size()));
    ASSERT_TRUE(e.valid) << c.what;
    EXPECT_EQ(e.marker, StdLogEntry::kMarker);
    EXPECT_EQ(e.length, c.bytes.size() - 4) << c.what;
    EXPECT_EQ(e.type, c.type) << c.what;
    EXPECT_EQ(e.timestamp, c.timestamp) << c.what;
    EXPECT_EQ(e.identifier, c.identifier) << c.what;
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(e.payload.data()), int(e.payload.size())), c.payload) << c.what;
}

QByteArray le32(uint32_t v)
{
    QByteArray b;
    putLe(b, v, 4);
    return b;
}

// A field that is too short for its type is cleared, while one the type does not have is kept.
// Type 1 with N 8 ends after the timestamp, so the identifier becomes 0, and type 2 with N 4 gets
// timestamp 0; but type 2 has no identifier and keeps the 7. For type 239 the word at offset 8 is
// passed over and not taken as a timestamp, so 42 stays.
INSTANTIATE_TEST_SUITE_P(
    Cases, StdLogEntryTable,
    ::testing::Values(
        EntryCase{"type 1", canEntry(3, 0x11223344, 0x40000123, "ab"), 1, 0x11223344, 0x40000123, "ab"},
        EntryCase{"type 1 with N 12 has no payload", canEntry(3, 5, 0x123, QByteArray()), 1, 5, 0x123, QByteArray()},
        EntryCase{"type 1 with N 8 has no identifier", rawEntry(1, 0, 0, 0, le32(9)), 1, 9, 0, QByteArray()},
        EntryCase{"type 2 with N 4 has no timestamp", rawEntry(2, 0, 0, 0, QByteArray()), 2, 0, 7, QByteArray()},
        EntryCase{"type 11", timedEntry(11, 1, 77, QByteArray()), 11, 77, 7, QByteArray()},
        EntryCase{"type 12", timedEntry(12, 0, 78, "xyz", 1), 12, 78, 7, "xyz"},
        EntryCase{"type 239 keeps the previous timestamp, payload at 12",
                  rawEntry(239, 0, 0, 0, le32(0xDEADBEEF) + "12345678"), 239, 42, 7, "12345678"},
        EntryCase{"type 248 payload at 8", rawEntry(248, 0, 0, 0, "abcdef"), 248, 42, 7, "abcdef"},
        EntryCase{"type 13 payload at 8", rawEntry(13, 0, 0, 0, "q"), 13, 42, 7, "q"},
        EntryCase{"type 251 payload at 8", rawEntry(251, 0, 0, 3, "TED"), 251, 42, 7, "TED"}),
    caseName<EntryCase>);

// Qt takes a plain function as message handler, which cannot carry state of its own, so the
// recorder works on these globals.
QtMessageHandler g_previousHandler = nullptr;
QStringList g_criticals;

void recordCritical(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtCriticalMsg)
        g_criticals << text;
}

TEST(StdLogEntry, UnlistedTypeIsLoggedAndHandedOnWithItsPayloadAtEight)
{
    g_criticals.clear();
    g_previousHandler = qInstallMessageHandler(recordCritical);
    const StdLogEntry e = entryOf(rawEntry(7, 1, 2, 3, "payload!"));
    // Put back before the checks, so that nothing they do runs under the recording handler, which
    // swallows other messages.
    qInstallMessageHandler(g_previousHandler);
    EXPECT_TRUE(e.valid);
    EXPECT_EQ(e.type, 7);
    EXPECT_EQ(e.headerByte1, 2);
    EXPECT_EQ(e.headerByte2, 3);
    EXPECT_EQ(e.payload, Bytes({'p', 'a', 'y', 'l', 'o', 'a', 'd', '!'}));
    ASSERT_EQ(g_criticals.size(), 1);
    EXPECT_TRUE(g_criticals.first().contains(QStringLiteral("Landed in Default...")));
}

TEST(StdLogEntry, RebuildNeverReadsPastMaxLen)
{
    const QByteArray whole = canEntry(0, 1, 2, QByteArray(8, 3));
    // Cuts of 0 to 23 bytes end inside each field in turn; a frame that lacks even its last
    // payload byte must be refused.
    for (int cut = 0; cut < whole.size(); ++cut) {
        // A copy of exactly cut bytes, so that a read past it is a heap overflow under the sanitizers.
        std::vector<uint8_t> bytes(whole.constData(), whole.constData() + cut);
        StdLogEntry e;
        e.rebuild(bytes.data(), bytes.size());
        EXPECT_FALSE(e.valid) << cut;
    }
    // The two marker bytes are swapped here while the length is right, so only the marker can be
    // the reason for refusal.
    StdLogEntry wrong = entryOf(QByteArray("\x55\xAA\x04\x00\x02\x00\x00\x00", 8));
    EXPECT_FALSE(wrong.valid);
}

// One entry object serves a whole log: a CAN frame reads the same whatever entry it follows (one of its own size,
// which reuses the payload's storage as it is, or any other), and a cut frame is refused after one that was whole.
TEST(StdLogEntry, FrameReadsTheSameAfterAnyEntry)
{
    std::mt19937 rng(11);
    const auto frame = [&rng](int bytes) {
        QByteArray data(bytes, '\0');
        for (char& c : data)
            c = char(rng());
        // Half of the frames get an 11-bit identifier, the others a 29-bit one with the extended
        // flag.
        const uint32_t identifier = rng() % 2 ? rng() & 0x7FF : (rng() & 0x1FFFFFFF) | StdLogEntry::kExtendedIdFlag;
        QByteArray e = canEntry(uint8_t(rng() % 4), rng(), identifier, data);
        // Bytes 6 and 7 are the last two before the timestamp; random values there show that they
        // are replaced on each rebuild.
        e[6] = char(rng());
        e[7] = char(rng());
        return e;
    };
    const auto fields = [](const StdLogEntry& e) {
        return std::make_tuple(e.valid, e.marker, e.length, e.type, e.interfaceIndex, e.headerByte1, e.headerByte2,
                               e.timed, e.timestamp, e.identifier, e.payload);
    };
    StdLogEntry reused;
    for (int n = 0; n < 4000; ++n) {
        // Every third entry is of type 2 with a varying payload, and half of the frames carry 8
        // bytes, so frames follow both entries of their own size and entries of other sizes.
        const QByteArray bytes = n % 3 == 0 ? timedEntry(2, 0, rng(), QByteArray(int(rng() % 30), 'a'))
                                            : frame(int(rng() % 2 ? 8 : rng() % 21));
        // About one entry in eight is cut to between 0 bytes and one less than its size, so it is
        // valid exactly when cut equals the full size.
        const int cut = rng() % 8 == 0 ? int(rng() % uint32_t(bytes.size())) : bytes.size();
        std::vector<uint8_t> exact(bytes.constData(), bytes.constData() + cut);
        reused.rebuild(exact.data(), exact.size());
        StdLogEntry fresh;
        fresh.rebuild(exact.data(), exact.size());
        ASSERT_EQ(reused.valid, cut == bytes.size()) << n;
        // (Other types keep the identifier of the entry before.)
        if (reused.valid && reused.type == StdLogEntry::kTypeCan) {
            ASSERT_EQ(fields(reused), fields(fresh)) << n;
        }
    }
}

TEST(StdLogEntry, CopyKeepsTheIdentifierValueOnly)
{
    // With bit 30 set the copy keeps the low 29 bits, otherwise the low 11: 0x5FFFFFFF becomes
    // 0x1FFFFFFF, and 0x923 becomes 0x123. A copy therefore no longer tells an extended identifier
    // from a standard one of equal value; code that needs the flag has to look at the entry that
    // was rebuilt.
    struct Case {
        uint32_t identifier;
        uint32_t copied;
    } cases[] = {{0x40000123, 0x123}, {0x923, 0x123}, {0x5FFFFFFF, 0x1FFFFFFF}, {0x7FF, 0x7FF}};
    for (const Case& c : cases) {
        const StdLogEntry original = entryOf(canEntry(4, 10, c.identifier, "data"));
        const StdLogEntry copy(original);
        EXPECT_EQ(copy.identifier, c.copied) << std::hex << c.identifier;
        EXPECT_EQ(copy.payload, original.payload);
        EXPECT_EQ(copy.timestamp, 10u);
        EXPECT_EQ(copy.interfaceIndex, 4);
        StdLogEntry assigned;
        assigned = original;
        EXPECT_EQ(assigned.identifier, c.copied);
    }
}

} // namespace

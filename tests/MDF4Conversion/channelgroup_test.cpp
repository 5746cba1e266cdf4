/*
 * Exercises the way raw-log entries become fixed-size records and how these records pass through a
 * write buffer, a temporary file or compressed blocks, up to a finished MDF4 file. Entries are
 * built as bytes and handed to a group's processLogEntry, or records go straight to a temporary
 * file, and the stored bytes are read back and compared. A Conversion supplies the context and
 * collects the messages, which is where failures show. Buffer limits are set on the context before
 * the group or file that uses them is created. Some tests change process-wide state, such as
 * resource limits or staging thresholds, and put it back.
 */
#include "conversion_test_util.h"
#include "interface_metadata_debuginfos.h"
#include "mdf4_blockstore.h"
#include "mdf4_filewriter.h"
#include "mdf4_stream.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <random>

#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace convtest;

namespace {

// Counts the calls of extractData; takes entries of its type and appends one byte.
struct CountingChannel : TestChannel {
    CountingChannel(uint8_t type) : TestChannel(QStringLiteral("counting"), type, 1) {}
    bool extractData(const StdLogEntry* entry, std::vector<uint8_t>& out) override
    {
        // Counted before the type check in the base class, so the number covers entries offered to
        // the channel, including those it refuses.
        ++calls;
        return TestChannel::extractData(entry, out);
    }
    int calls = 0;
};

TEST(ChannelGroup, FilterDecidesWhichEntriesReachTheChannels)
{
    Conversion c;
    // A filter of 0 lets entries of different types through to the channels, while the 2 given to
    // the second group admits only type 2.
    TestGroup all(&c.context, QStringLiteral("all"), 0);
    auto* a = all.add(std::make_unique<CountingChannel>(2));
    TestGroup agm(&c.context, QStringLiteral("agm"), 2);
    auto* b = agm.add(std::make_unique<CountingChannel>(2));
    const StdLogEntry can = entryOf(canEntry(0, 5, 1, "x"));
    const StdLogEntry sample = entryOf(timedEntry(2, 0, 6, "y"));
    // Both groups return false for the CAN entry (type 1), but for different reasons: in the first
    // the channel is asked and refuses, in the second the filter stops the entry before the
    // channel sees it. Only the call counts tell the two apart.
    EXPECT_FALSE(all.processLogEntry(&can));
    EXPECT_FALSE(agm.processLogEntry(&can));
    EXPECT_EQ(a->calls, 1);
    EXPECT_EQ(b->calls, 0);
    EXPECT_TRUE(all.processLogEntry(&sample));
    EXPECT_TRUE(agm.processLogEntry(&sample));
    EXPECT_EQ(b->calls, 1);
    // One sample although two entries were offered: an entry that no channel takes adds no record.
    EXPECT_EQ(all.getSampleCount(), 1u);
    EXPECT_EQ(all.getTimestamp(), 6u);
}

TEST(ChannelGroup, WithoutChannelsNothingIsTakenAndNoFileMade)
{
    Conversion c;
    TestGroup empty(&c.context, QStringLiteral("empty"));
    const StdLogEntry sample = entryOf(timedEntry(2, 0, 6, "y"));
    EXPECT_FALSE(empty.processLogEntry(&sample));
    // The file gets its name with the first record, so a group that never takes an entry leaves
    // nothing on disk.
    EXPECT_FALSE(empty.tmpFile->hasName());
    EXPECT_EQ(empty.getTimestamp(), 0u);
    EXPECT_EQ(empty.getSampleCount(), 0u);
    // The timestamp alone takes 8 bytes; each channel adds its byteSize to that.
    EXPECT_EQ(empty.recordSize(), 8u);
}

TEST(ChannelGroup, RecordIsTheFirstChannelsTimestampAndTheChannelsBytes)
{
    Conversion c;
    TestGroup g(&c.context, QStringLiteral("g"));
    g.addChannel(QStringLiteral("a"), 2, 2);
    g.addChannel(QStringLiteral("b"), 2, 1);
    // Both channels copy from the start of the payload, so a takes 11 22 and b takes 11 again, and
    // the third byte is used by neither. In the second entry the payload has one byte, so a is
    // filled up to 44 00.
    const StdLogEntry e1 = entryOf(timedEntry(2, 0, 0x0102, "\x11\x22\x33"));
    const StdLogEntry e2 = entryOf(timedEntry(2, 0, 0x0203, "\x44"));
    ASSERT_TRUE(g.processLogEntry(&e1));
    ASSERT_TRUE(g.processLogEntry(&e2));
    // 8 bytes of timestamp, 2 for a and 1 for b.
    EXPECT_EQ(g.recordSize(), 11u);
    EXPECT_EQ(tmpFileBytes(*g.tmpFile).toHex(), QByteArray("0201000000000000"
                                                       "112211"
                                                       "0302000000000000"
                                                       "440044"));
    EXPECT_EQ(g.tmpFile->readFirstTimestamp(), 0x0102u);
}

TEST(ChannelGroup, RecordTimestampIsTheFirstChannelsAlsoWhenOnlyALaterOneTookTheEntry)
{
    Conversion c;
    TestGroup g(&c.context, QStringLiteral("g"));
    // A first channel that contributes no bytes keeps the records whole whichever channel takes an entry.
    g.add(std::make_unique<TestChannel>(QStringLiteral("marker"), 3, 0));
    g.addChannel(QStringLiteral("value"), 2, 1);
    // The marker channel wants type 3 and never sees a timestamp, so its time is still 0. The
    // record therefore starts with eight zero bytes, not with 500, followed by the 7f of the
    // second channel.
    const StdLogEntry e = entryOf(timedEntry(2, 0, 500, "\x7F"));
    ASSERT_TRUE(g.processLogEntry(&e));
    EXPECT_EQ(tmpFileBytes(*g.tmpFile).toHex(), QByteArray("00000000000000007f"));
}

TEST(ChannelGroup, RecordOfTheWrongSizeEndsTheConversion)
{
    Conversion c;
    TestGroup g(&c.context, QStringLiteral("g"));
    // The two channels want different types, so a type 2 entry yields only the byte of b. The
    // record would have 9 bytes where the group's size is 10.
    g.addChannel(QStringLiteral("a"), 3, 1);
    g.addChannel(QStringLiteral("b"), 2, 1);
    const StdLogEntry e = entryOf(timedEntry(2, 0, 500, "\x7F"));
    // The return value still says that a channel took the entry; the failure has to be read from
    // the context.
    EXPECT_TRUE(g.processLogEntry(&e));
    EXPECT_TRUE(c.context.hasFailed());
    ASSERT_EQ(c.messages.errors.size(), 1u);
    EXPECT_NE(c.messages.errors[0].find("Extracted data-size have to match a channel-grp record-sample in size."),
              std::string::npos);
    // The short record is not stored, since one record of another length would shift all that
    // follow it.
    EXPECT_EQ(g.tmpFile->size(), 0u);
}

TEST(TmpFile, NamedInTheTemporaryFolderAndRemovedWithItsGroup)
{
    Conversion c;
    QString path;
    {
        TestGroup g(&c.context, QStringLiteral("g"));
        g.addChannel(QStringLiteral("a"), 2, 1);
        // The name holds the address of the temporary file object in hexadecimal, so the expected
        // path must be built while the group is alive.
        const QString expected =
            vkdtest::outputDir() + QStringLiteral("/_%1.bin").arg(reinterpret_cast<quintptr>(g.tmpFile.get()), 0, 16);
        const StdLogEntry e = entryOf(timedEntry(2, 0, 1, "z"));
        ASSERT_TRUE(g.processLogEntry(&e));
        path = g.tmpFile->fileName();
        EXPECT_EQ(path, expected);
        EXPECT_TRUE(QFileInfo::exists(path));
    }
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST(TmpFile, TakenNameGetsTheNumberedForm)
{
    Conversion c;
    TestGroup g(&c.context, QStringLiteral("g"));
    g.addChannel(QStringLiteral("a"), 2, 1);
    // The name can be worked out and occupied in advance because the file is only created when the
    // first record is written.
    const QString base = QStringLiteral("_%1").arg(reinterpret_cast<quintptr>(g.tmpFile.get()), 0, 16);
    const QString taken = writeFile(base + QStringLiteral(".bin"), "leftover");
    const StdLogEntry e = entryOf(timedEntry(2, 0, 1, "z"));
    ASSERT_TRUE(g.processLogEntry(&e));
    EXPECT_EQ(g.tmpFile->fileName(), vkdtest::outputDir() + QLatin1Char('/') + base + QStringLiteral("_nr_2.bin"));
    // 8 bytes of timestamp and 1 of data: the record went into a new file and was not appended to
    // the one already there.
    EXPECT_EQ(tmpFileBytes(*g.tmpFile).size(), 9);
    // The file that held the name belongs to someone else and must keep its content.
    QFile leftover(taken);
    ASSERT_TRUE(leftover.open(QIODevice::ReadOnly));
    EXPECT_EQ(leftover.readAll(), QByteArray("leftover"));
}

TEST(TmpFile, ClearDropsTheRecordsWrittenSoFar)
{
    Conversion c;
    c.context.tmpFileLimits().minBufferSize = 16;
    c.context.tmpFileLimits().maxBufferSize = 16; // every other record reaches the file
    MDF4_TmpFile tmp(&c.context, QString());
    const uint8_t record[9] = {1, 0, 0, 0, 0, 0, 0, 0, 0xAB};
    // Two records of 9 bytes do not fit in 16, so at the time of the clear some records are in the
    // file and the last is still in the buffer. Both places have to be emptied.
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(tmp.writeRecord(record, sizeof record));
    tmp.clear();
    EXPECT_EQ(tmp.size(), 0u);
    const uint8_t later[9] = {9, 0, 0, 0, 0, 0, 0, 0, 0xCD};
    ASSERT_TRUE(tmp.writeRecord(later, sizeof later));
    // The timestamp of the new record, 9 and not 1, shows that writing began again at the start of
    // the file.
    EXPECT_EQ(tmp.readFirstTimestamp(), 9u);
    EXPECT_EQ(tmpFileBytes(tmp).toHex(), QByteArray("0900000000000000cd"));
}

// The pages among n bytes at p that are not resident (page faults still to come).
size_t absentPages(const uint8_t* p, size_t n)
{
    const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    // The start is rounded up and the end down, so only pages lying wholly inside the range are
    // counted. With pages of 4096 bytes, p at 4100 and n of 10000, the range runs from 8192 to
    // 12288, which is one page.
    const uintptr_t from = (reinterpret_cast<uintptr_t>(p) + page - 1) / page * page;
    const uintptr_t to = (reinterpret_cast<uintptr_t>(p) + n) / page * page;
    std::vector<unsigned char> resident((to - from) / page);
    // When mincore fails the result is SIZE_MAX, so a measurement that did not work cannot pass
    // for "no page is absent".
    if (to <= from || mincore(reinterpret_cast<void*>(from), to - from, resident.data()) != 0)
        return SIZE_MAX;
    return size_t(std::count_if(resident.begin(), resident.end(), [](unsigned char r) { return (r & 1) == 0; }));
}

// A write buffer fills record by record before it is written out: its pages are there from its first record on,
// instead of each costing a page fault (about 20 µs on a virtual machine) while records are put together.
TEST(TmpFile, WriteBufferIsPresentFromItsFirstRecord)
{
    Conversion c;
    // Equal limits fix the buffer at 1 MiB, so the size of the range checked below is known.
    c.context.tmpFileLimits().minBufferSize = 1u << 20;
    c.context.tmpFileLimits().maxBufferSize = 1u << 20;
    MDF4_TmpFile tmp(&c.context, QString());
    const uint8_t record[9] = {1, 0, 0, 0, 0, 0, 0, 0, 0xAB};
    ASSERT_TRUE(tmp.writeRecord(record, sizeof record));
    // Gives the place where the next record would go, which leads the test to the untouched part
    // of the buffer. Nothing is written there, and the read at the end shows that asking for a
    // slot adds no record.
    const uint8_t* next = tmp.recordSlot(sizeof record);
    ASSERT_NE(next, nullptr);
    // The slot lies 9 bytes into the buffer, so a length of 1 MiB less 18 ends 9 bytes before the
    // buffer does and no foreign page is looked at.
    EXPECT_EQ(absentPages(next, (1u << 20) - 2 * sizeof record), 0u);
    EXPECT_EQ(tmpFileBytes(tmp).toHex(), QByteArray("0100000000000000ab"));
}

// The store compresses a block back into the block's own buffer where it fits, else into room of its own:
// records that hardly compress among records that do, alone and with compressing threads, kept in memory or
// spilled. Every block comes back as its records, transposed.
TEST(BlockStore, BlocksThatHardlyCompressComeBackWhole)
{
    constexpr uint32_t kRecord = 16;
    const uint64_t n = MDF4_BlockStore::kBlockSize;
    std::mt19937_64 rng(73);
    for (const int threads : {1, 4}) {
        for (const uint64_t budget : {uint64_t(0), uint64_t(64) << 20}) {
            // The thresholds are static, so they are set before the store is made and reset after
            // each combination. Only the budget varies: 0 or 64 MiB.
            MDF4_BlockStore::setStagingThresholds(0, 1, 1, budget);
            MDF4_BlockStore store(nullptr, threads);
            std::vector<Bytes> records;
            std::vector<size_t> blocks;
            // Alternating the two kinds lets a block that hardly shrinks both follow and precede
            // one that shrinks well.
            for (const bool random : {false, true, false, true, false}) {
                uint8_t* buffer = store.takeBuffer();
                ASSERT_NE(buffer, nullptr);
                for (uint64_t r = 0; r < n / kRecord; ++r) {
                    // The regular records count up in steps of 10 beside a value from 0 to 6,
                    // which packs well once the bytes are sorted by column.
                    const uint64_t words[2] = {1000 + 10 * r, random ? rng() : r % 7};
                    std::memcpy(buffer + r * kRecord, words, kRecord);
                    // Replaces the counter with the random word too, so that no half of the record
                    // has a regular column left.
                    if (random)
                        std::memcpy(buffer + r * kRecord, &words[1], 8);
                }
                // The copy has to be made before submit, because the store may compress the block
                // into this very buffer.
                records.emplace_back(buffer, buffer + n);
                // The returned number is the handle by which packed finds the block later.
                blocks.push_back(store.submit(buffer, kRecord));
            }
            // Has to come before the blocks are fetched, since other threads may still be
            // compressing them.
            ASSERT_TRUE(store.finish());
            MDF4_SpillBuffer spare;
            for (size_t b = 0; b < blocks.size(); ++b) {
                const std::string how = std::to_string(threads) + " threads, budget " + std::to_string(budget)
                                        + ", block " + std::to_string(b);
                uint64_t size = 0;
                const uint8_t* packed = store.packed(blocks[b], size, spare);
                ASSERT_NE(packed, nullptr) << how;
                Bytes columns(n), back(n);
                ASSERT_EQ(m4Inflate(columns.data(), n, packed, size), M4_Z_STREAM_END) << how;
                // Inflating gives the bytes by column: byte j of record r stands at j * (n / 16) +
                // r. This puts them back in record order for the comparison.
                m4UntransposeRange(back.data(), columns.data(), n, kRecord, 0, n);
                EXPECT_TRUE(back == records[b]) << how;
            }
            MDF4_BlockStore::resetStagingThresholds();
        }
    }
}

// A group is staged after it wrote records: those in its buffer, in its file as well, or more than a block of them,
// come back as written, before the records that follow the staging (one whose timestamp is not above the one
// before among them), with the store's start offset known at the staging or fixed later.
TEST(TmpFile, StagingTakesTheRecordsWrittenBeforeIt)
{
    const uint64_t blockRecords = MDF4_BlockStore::kBlockSize / 16;
    // At 16 bytes a record, 100 records (1600 bytes) stay in the 64 KiB buffer, while 50000
    // (800000 bytes) exceed it and partly reach the file. The last count exceeds one block by 7000
    // records.
    for (const uint64_t before : {uint64_t(100), uint64_t(50000), blockRecords + 7000}) {
        for (bool offsetFirst : {true, false}) {
            SCOPED_TRACE(std::to_string(before) + (offsetFirst ? " records, offset known" : " records, offset later"));
            Conversion c;
            c.context.tmpFileLimits().maxBufferSize = 64u << 10;
            MDF4_BlockStore store(&c.context, 1);
            if (offsetFirst)
                store.setStartOffset(1000);
            MDF4_TmpFile tmp(&c.context, QStringLiteral("staged"));
            QByteArray written;
            const auto write = [&](uint64_t n) {
                QByteArray record;
                // The sixth record after the staging steps back in time. With 100 records before,
                // record 105 gets 2030 instead of 2050, although record 104 already had 2040.
                putLe(record, n == before + 5 ? 1000 + 10 * n - 20 : 1000 + 10 * n, 8);
                putLe(record, n * 7919, 8);
                written += record;
                ASSERT_TRUE(tmp.writeRecord(reinterpret_cast<const uint8_t*>(record.constData()), 16));
            };
            for (uint64_t n = 0; n < before; ++n)
                write(n);
            // The same writeRecord calls go on after this, so the caller need not know whether a
            // file is staged.
            ASSERT_TRUE(tmp.startStaging(&store, 16));
            for (uint64_t n = before; n < before + 3000; ++n)
                write(n);
            // Fixed only after every record is written, so the store must cope with blocks filled
            // while the offset was still unknown. The value is the timestamp of the first record.
            if (!offsetFirst)
                store.setStartOffset(1000);
            EXPECT_EQ(tmp.size(), uint64_t(written.size()));
            // Reads give the full timestamp, not one relative to the start offset.
            EXPECT_EQ(tmp.readFirstTimestamp(), 1000u);
            // Compared inside EXPECT_TRUE, so that a mismatch does not print both buffers in full.
            EXPECT_TRUE(tmpFileBytes(tmp) == written);
            EXPECT_FALSE(c.context.hasFailed());
        }
    }
}

// The last record can be taken back while it and the records asked about are still where they were written (the
// write buffer, or a staged file's block before it is counted and rebased): the timestamps given are theirs as
// written, and the file reads back without the records taken back. Elsewhere (written out, counted) nothing is.
TEST(TmpFile, TheLastRecordIsTakenBackOnlyWhereItWasWritten)
{
    for (const bool staged : {false, true}) {
        SCOPED_TRACE(staged ? "staged" : "buffered");
        Conversion c;
        c.context.tmpFileLimits().maxBufferSize = 64u << 10;
        MDF4_BlockStore store(&c.context, 1);
        store.setStartOffset(1000);
        MDF4_TmpFile tmp(&c.context, QStringLiteral("back"));
        std::vector<uint64_t> kept; // timestamps of the records in the file
        QByteArray written;
        int takenBack = 0;
        int refused = 0;
        // Runs 9000 records past a full block, so that the staged case also crosses from one block
        // into the next.
        for (uint64_t n = 0; n < MDF4_BlockStore::kBlockSize / 16 + 9000; ++n) {
            if (staged && n == 100) {
                ASSERT_TRUE(tmp.startStaging(&store, 16));
            }
            QByteArray record;
            putLe(record, 1000 + 10 * n, 8);
            putLe(record, n * 7919, 8);
            ASSERT_TRUE(tmp.writeRecord(reinterpret_cast<const uint8_t*>(record.constData()), 16));
            kept.push_back(1000 + 10 * n);
            written += record;
            uint64_t before[2] = {0, 0};
            // Asks whether the last three records are still where they were written and, if so,
            // gets the timestamps of the two before the last, the nearer one first. It must
            // succeed before takeBackLast may be called.
            if (kept.size() < 3 || !tmp.lastInBuffer(16, 3, before)) {
                ++refused;
                continue;
            }
            // Compared with the kept list and not with n, because records taken back leave gaps.
            // Once record 97 is gone, record 98 has 96 (timestamp 1960) and 95 (1950) before it.
            ASSERT_EQ(before[0], kept[kept.size() - 2]) << n;
            ASSERT_EQ(before[1], kept[kept.size() - 3]) << n;
            if (n % 97 != 0)
                continue;
            tmp.takeBackLast(16);
            // The two expected copies lose the record as well, so the next round and the final
            // comparison match the file.
            kept.pop_back();
            written.chop(16);
            ++takenBack;
        }
        // With at most one record in 97 taken back, the 101st comes at n = 97 * 101 = 9797 at the
        // earliest.
        EXPECT_GT(takenBack, 100);
        EXPECT_GT(refused, 0);
        EXPECT_EQ(tmp.size(), uint64_t(written.size()));
        EXPECT_TRUE(tmpFileBytes(tmp) == written);
        EXPECT_FALSE(c.context.hasFailed());
    }
}

TEST(TmpFile, FirstTimestampOfAMissingOrEmptyFileIsABrokenInvariant)
{
    Conversion c;
    MDF4_TmpFile none(&c.context, QStringLiteral("x"));
    // Nothing was ever written, so there is no file to read; the caller gets 0 together with a
    // reported error.
    EXPECT_EQ(none.readFirstTimestamp(), 0u);
    ASSERT_EQ(c.messages.errors.size(), 1u);
    EXPECT_NE(c.messages.errors[0].find("\"file is not open!\""), std::string::npos);

    MDF4_TmpFile emptied(&c.context, QStringLiteral("y"));
    const uint8_t record[8] = {};
    emptied.writeRecord(record, 8);
    // After a clear the complaint is about missing data and no longer about a file that is not
    // open, so the two states stay distinguishable.
    emptied.clear();
    EXPECT_EQ(emptied.readFirstTimestamp(), 0u);
    ASSERT_EQ(c.messages.errors.size(), 2u);
    EXPECT_NE(c.messages.errors[1].find("zero size mdf4 datablock, extracting timestamp not possible"),
              std::string::npos);
    EXPECT_TRUE(c.context.hasFailed());
}

// Caps what temporary files may write for as long as the object lives, to imitate a full disk. The
// limit is static, and the destructor sets it to UINT64_MAX whatever it was before.
struct TmpWriteLimit {
    explicit TmpWriteLimit(uint64_t limit) { MDF4_TmpFile::setDefaultWriteLimit(limit); }
    ~TmpWriteLimit() { MDF4_TmpFile::setDefaultWriteLimit(UINT64_MAX); }
};

TEST(TmpFile, FailedWriteEndsTheConversionWithAnErrorLine)
{
    // Declared first and so destroyed last, which keeps the limit in force for the whole life of
    // the group. Two records of 9 bytes fill the buffer: writes of 18 bytes reach 18 and 36, and
    // the third would pass 40.
    TmpWriteLimit full(40);
    Conversion c;
    c.context.tmpFileLimits().minBufferSize = 18;
    c.context.tmpFileLimits().maxBufferSize = 18;
    TestGroup g(&c.context, QStringLiteral("g"));
    g.addChannel(QStringLiteral("a"), 2, 1);
    for (uint32_t t = 1; t <= 10; ++t) {
        const StdLogEntry e = entryOf(timedEntry(2, 0, t, "z"));
        g.processLogEntry(&e);
    }
    EXPECT_TRUE(c.context.hasFailed());
    // Records keep coming after the failure, yet it is reported once.
    ASSERT_EQ(c.messages.errors.size(), 1u);
    EXPECT_EQ(c.messages.errors[0], "Writing the temporary file " + toUtf8(g.tmpFile->fileName())
                                        + " failed: " + std::strerror(ENOSPC) + ".");
    // A file that has failed refuses further records instead of storing them after a gap.
    EXPECT_FALSE(g.tmpFile->writeRecord(reinterpret_cast<const uint8_t*>("123456789"), 9));
}

// A write the disk takes only in part has no error of its own; the reason comes with the next one. Here the file
// size limit of the process stands in for a full disk: the kernel cuts the write short, then refuses the rest.
TEST(TmpFile, AWriteCutShortReportsTheSystemsReason)
{
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // Puts back the limit and the signal handler even when an ASSERT leaves the test early.
    // SIGXFSZ is ignored meanwhile, because by default it would end the process before write could
    // return EFBIG.
    struct Restore {
        rlimit r;
        void (*handler)(int);
        ~Restore()
        {
            setrlimit(RLIMIT_FSIZE, &r);
            std::signal(SIGXFSZ, handler);
        }
    } restore{old, std::signal(SIGXFSZ, SIG_IGN)};
    Conversion c;
    c.context.tmpFileLimits().minBufferSize = 64;
    c.context.tmpFileLimits().maxBufferSize = 64;
    TestGroup g(&c.context, QStringLiteral("g"));
    // 8 bytes of data make a record of 16, so four records fill the buffer of 64.
    g.addChannel(QStringLiteral("a"), 2, 8);
    rlimit limited = old;
    // Of the second buffer 36 bytes still fit. Only the soft limit is lowered, so the process may
    // raise it again.
    limited.rlim_cur = 100; // the first buffer of 64 bytes fits, the second in part
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    for (uint32_t t = 1; t <= 20 && !c.context.hasFailed(); ++t) {
        const StdLogEntry e = entryOf(timedEntry(2, 0, t, QByteArray(8, 'z')));
        g.processLogEntry(&e);
    }
    // Lifted before the checks, because the limit holds for every file of the process, including a
    // test log that output is redirected to.
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_TRUE(c.context.hasFailed());
    ASSERT_EQ(c.messages.errors.size(), 1u);
    EXPECT_EQ(c.messages.errors[0], "Writing the temporary file " + toUtf8(g.tmpFile->fileName())
                                        + " failed: " + std::strerror(EFBIG) + ".");
}

// A configuration with thousands of groups must neither run out of file handles nor of memory.
TEST(TmpFile, ThreeThousandGroupsUnderALimitOf1024OpenFiles)
{
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &old), 0);
    rlimit limited = old;
    // The soft limit cannot be set above the hard one, so a system that allows fewer than 1024
    // uses its own maximum.
    limited.rlim_cur = std::min<rlim_t>(1024, old.rlim_max);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limited), 0);
    struct Restore {
        rlimit r;
        ~Restore() { setrlimit(RLIMIT_NOFILE, &r); }
    } restore{old};

    Conversion c;
    GroupList groups;
    constexpr int kGroups = 3000;
    constexpr uint32_t kRounds = 40;
    for (int i = 0; i < kGroups; ++i) {
        auto g = std::make_unique<TestGroup>(&c.context, QStringLiteral("G%1").arg(i));
        g->addChannel(QStringLiteral("v"), 4, 2);
        groups.push_back(std::move(g));
    }
    for (uint32_t r = 1; r <= kRounds; ++r) {
        for (int i = 0; i < kGroups; ++i) {
            QByteArray payload;
            // Each group stores its own index, so a record that landed in another group's file
            // would be noticed. 2999 is 0x0BB7, stored as b7 0b.
            putLe(payload, uint64_t(i), 2);
            // Time rises by 10 a round within a group, while neighbouring groups differ by up to
            // 6. Across groups the order is mixed: in round 1, group 6 has 16 and group 7 has 10.
            const StdLogEntry e = entryOf(timedEntry(4, 0, r * 10 + uint32_t(i % 7), payload));
            ASSERT_TRUE(groups[size_t(i)]->processLogEntry(&e));
        }
    }
    EXPECT_FALSE(c.context.hasFailed());
    EXPECT_LE(c.context.tmpFileLimits().openFiles, c.context.tmpFileLimits().maxOpenFiles);
    // Counts the handles the process really holds, independently of the context's own counter.
    // Fewer than 200 for 3000 groups means that files are closed and opened again between writes.
    EXPECT_LT(QDir(QStringLiteral("/proc/self/fd")).count(), 200u);

    MDF4_FileWriter writer(&c.context);
    std::atomic<bool> abort{false};
    const QString out = vkdtest::outputPath(QStringLiteral("groups3000.mf4"));
    ASSERT_TRUE(writer.writeChannelGroupsToMDF4(out, groups, abort))
        << (c.messages.errors.empty() ? std::string() : c.messages.errors.front());
    const QJsonObject summary = checkConversionFile(out);
    ASSERT_EQ(groupsOf(summary).size(), kGroups);
    const QJsonObject last = cgOf(summary, kGroups - 1);
    EXPECT_EQ(last.value(QStringLiteral("cycle_count")).toInt(), int(kRounds));
    // Group 2999 wrote its number in every record.
    EXPECT_EQ(last.value(QStringLiteral("records_head")).toArray().at(0).toString().right(4), QStringLiteral("b70b"));
    // Destroying the groups removes their temporary files, so this must come before the folder is
    // searched.
    groups.clear();
    EXPECT_EQ(QDir(vkdtest::outputDir()).entryList({QStringLiteral("*.bin")}, QDir::Files).size(), 0);
}

// ---- the metadata group -----------------------------------------------------------------------------------------

TEST(MetaDataAndDebugInfos, CollectsCountersTemperaturesAndTheStartTime)
{
    Conversion c;
    Interface_MetaDataAndDebugInfos meta(&c.context);
    EXPECT_EQ(meta.name, QStringLiteral("Meta_and_Debug_Infos"));
    auto feed = [&](const QByteArray& bytes) {
        const StdLogEntry e = entryOf(bytes);
        // The group reads what it needs from an entry but returns false, so it never claims one as
        // a record.
        EXPECT_FALSE(meta.processLogEntry(&e));
    };
    QByteArray counters1, counters2, start;
    // Counters are 4 bytes for overflow protection and 2 for restarts. The two sets are crossed, 5
    // and 2 against 3 and 7, so that the expected 5 and 7 come out only if the highest value of
    // each is kept, not the first or last set.
    putLe(counters1, 5, 4);
    putLe(counters1, 2, 2);
    putLe(counters2, 3, 4);
    putLe(counters2, 7, 2);
    putLe(start, 1700000000123456ull, 8);
    // The temperature travels in the second header byte and is signed: 0x19 is 25, 0xF6 is 246 -
    // 256 = -10 and 0x1E is 30.
    for (uint8_t t : {0x19, 0xF6, 0x1E})
        feed(timedEntry(2, 0, 1, QByteArray(24, 0), 0, t));
    feed(rawEntry(248, 0, 0, 0, counters1));
    feed(rawEntry(248, 0, 0, 0, counters2));
    // Interface 3 sends counters but no temperature, so its entry exists while its temperatures
    // stay without a value.
    feed(rawEntry(248, 3, 0, 0, counters1));
    EXPECT_FALSE(meta.hasStartTime());
    QByteArray body;
    // Four bytes come before the 8-byte start time in this entry type.
    putLe(body, 0, 4);
    feed(rawEntry(239, 0, 0, 0, body + start));
    feed(canEntry(0, 1, 2, "x"));

    ASSERT_EQ(meta.debugInfos().size(), 2u);
    const auto& zero = meta.debugInfos().at(0);
    EXPECT_EQ(zero.overflowProtectionCounter, 5u);
    EXPECT_EQ(zero.restartCounter, 7u);
    EXPECT_EQ(*zero.lowestTemperature, -10);
    EXPECT_EQ(*zero.highestTemperature, 30);
    const auto& three = meta.debugInfos().at(3);
    EXPECT_FALSE(three.lowestTemperature.has_value());
    EXPECT_TRUE(meta.hasStartTime());
    EXPECT_EQ(meta.startTimeUs(), 1700000000123456ull);
    // What was collected is held in memory; no record was written, so no temporary file came into
    // being.
    EXPECT_FALSE(meta.tmpFile->hasName());
}

} // namespace

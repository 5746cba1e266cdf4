/*
 * Exercises writing measurement data as compressed MDF4 blocks, from the byte transposition at the
 * bottom to whole files on a full disk. The transposition kernels are compared with
 * referenceTranspose, a plain double loop, so a fault shared by the fast forward and inverse
 * routines cannot cancel out. The stream tests write records through a DZ stream into a GroupFile,
 * end the stream and close the file, then examine the result through the checker's JSON summary,
 * by reading the records back and by raw offsets into the file's bytes. Where a stream is ended by
 * hand, close or release comes first, then its destruction, and the file is closed last. Random
 * input comes from fixed seeds, so a failing case repeats.
 */
#include "mdf4_test_util.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QJsonArray>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <random>
#include <vector>

#include <unistd.h>

using namespace mdf4test;

namespace {

constexpr uint32_t k4MiB = 4194304;

// Transposition by its definition, for comparison.
QByteArray referenceTranspose(const QByteArray& in, uint32_t z)
{
    // Starting from a copy settles two cases at once: a block with fewer than two whole records is
    // returned unchanged, and the bytes of a cut last record keep their place. With n = 35 and z =
    // 13, k is 2, so 26 bytes are transposed and the last 9 stay.
    QByteArray out = in;
    const int n = in.size();
    // k is the number of whole records; the test on z keeps a record size of 0 from dividing by
    // zero.
    const int k = z ? n / static_cast<int>(z) : 0;
    if (z <= 1 || k <= 1)
        return out;
    // Byte j of record i goes to column j, row i. With 2 records of 13 bytes, in[13] (record 1,
    // byte 0) lands at out[1] and in[1] (record 0, byte 1) at out[2].
    for (int i = 0; i < k; ++i)
        for (int j = 0; j < static_cast<int>(z); ++j)
            out[j * k + i] = in[i * static_cast<int>(z) + j];
    return out;
}

// The uncompressed bytes of the DZ block at position in bytes, before un-transposition.
QByteArray inflateDZ(const QByteArray& b, qint64 position)
{
    // rec gives the start of the block's data section. The uncompressed length is read 8 bytes
    // into it, the compressed length at 16, and the compressed bytes begin at 24.
    const qint64 r = rec(b, position);
    const uint64_t org = u64(b, r + 8), packed = u64(b, r + 16);
    QByteArray out(static_cast<int>(org), '\0');
    const int rc = m4Inflate(reinterpret_cast<uint8_t*>(out.data()), org,
                             reinterpret_cast<const uint8_t*>(b.constData() + r + 24), packed);
    // An EXPECT, because gtest's ASSERT macros return without a value and cannot be used in a
    // function that returns one. After a failure the buffer is still returned, so the caller's
    // comparison reports as well.
    EXPECT_EQ(rc, M4_Z_STREAM_END);
    return out;
}

TEST(M4Transpose, MatchesTheDefinitionAndInverts)
{
    // The first cases sit on the edges of the rule: no bytes, less than one record, exactly one
    // record (still unchanged), and two records, the first size at which bytes move. Record sizes
    // 1 and 0 must leave the bytes as they are.
    const struct {
        int n;
        uint32_t z;
    } cases[] = {{0, 13},   {3, 13},  {13, 13},         {26, 13},       {30, 13},    {35, 13},
                 {1000, 1}, {100, 0}, {9 * 500 + 4, 9}, {100000, 1000}, {70000, 32}, {64 * 13 + 12, 13},
                 // whole and partial squares of eight rows and eight record bytes, within a tile and across tiles
                 {8 * 8, 8}, {16 * 9, 16}, {17 * 7, 17}, {23 * 130 + 5, 23}, {64 * 200, 64}, {24 * 63, 24}};
    std::mt19937 rng(12345);
    for (const auto& c : cases) {
        QByteArray in(c.n, '\0');
        for (char& ch : in)
            ch = static_cast<char>(rng());
        QByteArray out(c.n, '\0'), back(c.n, '\0');
        m4Transpose(reinterpret_cast<uint8_t*>(out.data()), reinterpret_cast<const uint8_t*>(in.constData()),
                    static_cast<uint64_t>(c.n), c.z);
        // Checked against the definition before inverting: a round trip alone would also pass if
        // both directions used the same wrong layout.
        EXPECT_EQ(out, referenceTranspose(in, c.z)) << "n " << c.n << " z " << c.z;
        m4Untranspose(reinterpret_cast<uint8_t*>(back.data()), reinterpret_cast<const uint8_t*>(out.constData()),
                      static_cast<uint64_t>(c.n), c.z);
        EXPECT_EQ(back, in) << "n " << c.n << " z " << c.z;
    }
}

TEST(M4Transpose, EveryUntransposeKernelGivesTheRecordsBack)
{
    // Record sizes below, at and above the 16 bytes of the wide squares, not multiples of 16, and row counts
    // around whole tiles of 64 rows; a cut record at the end; columns a multiple of 4 KiB apart.
    const struct {
        uint32_t z;
        int rows;
        // Bytes of an incomplete record after the whole rows. It is smaller than z in each case,
        // so the row count the kernel derives from n and z equals rows: {17, 130, 16} gives 2226
        // bytes, and 2226 / 17 is 130 with 16 left over.
        int cut;
    } cases[] = {{16, 64, 0},   {16, 65, 0},  {16, 127, 5}, {16, 4096, 0}, {17, 64, 3},  {17, 130, 16},
                 {24, 192, 0},  {31, 63, 0},  {32, 128, 0}, {33, 200, 7},  {15, 128, 0}, {8, 64, 1},
                 {48, 64, 47},  {100, 70, 0}, {255, 64, 9}, {2, 1000, 1},  {16, 1, 9},   {16, 8192, 15}};
    const m4TransposeKernel kernels[] = {m4TransposeKernel::Portable, m4TransposeKernel::Avx2,
                                         m4TransposeKernel::Avx512};
    std::mt19937 rng(777);
    for (const auto& c : cases) {
        const int n = c.rows * static_cast<int>(c.z) + c.cut;
        QByteArray in(n, '\0');
        for (char& ch : in)
            ch = static_cast<char>(rng());
        // The columns come from the reference and not from m4Transpose, so this test judges the
        // inverse alone.
        const QByteArray columns = referenceTranspose(in, c.z);
        // Each kernel gets its own zeroed target, so bytes restored by one kernel cannot hide
        // bytes another one left out.
        for (const m4TransposeKernel kernel : kernels) {
            // A kernel the processor lacks falls back to the portable one, which must hold all the same.
            QByteArray back(n, '\0');
            m4UntransposeWith(kernel, reinterpret_cast<uint8_t*>(back.data()),
                              reinterpret_cast<const uint8_t*>(columns.constData()), static_cast<uint64_t>(n), c.z);
            EXPECT_EQ(back, in) << "z " << c.z << " rows " << c.rows << " cut " << c.cut << " kernel "
                                << static_cast<int>(kernel)
                                << (m4TransposeKernelAvailable(kernel) ? "" : " (not on this processor)");
        }
    }
}

TEST(M4Transpose, AnyPieceOfABlockUntransposesInPlace)
{
    // Blocks with whole tiles and a rest, a record cut by the block's end; pieces that begin and end inside
    // records, span tiles, hold only the cut record's bytes, or nothing.
    const struct {
        uint32_t z;
        int rows;
        int cut;
    } blocks[] = {{16, 200, 0}, {17, 300, 9}, {3, 100, 2}, {40, 130, 39}, {8, 64, 0}};
    std::mt19937 rng(99);
    for (const auto& b : blocks) {
        const int n = b.rows * static_cast<int>(b.z) + b.cut;
        QByteArray in(n, '\0');
        for (char& ch : in)
            ch = static_cast<char>(rng());
        const QByteArray columns = referenceTranspose(in, b.z);
        // whole is the offset at which the transposed part ends; from there to n the bytes lie in
        // the columns buffer in record order.
        const int z = static_cast<int>(b.z), whole = b.rows * z;
        // Offsets count in record order, not in the transposed buffer. {z - 1, 2} takes the last
        // byte of record 0 and the first of record 1, which lie far apart in the columns; {whole -
        // 1, ...} crosses from the transposed part into the cut record; {n, 0} asks for nothing at
        // the very end.
        const struct {
            int from;
            int count;
        } ranges[] = {{0, n}, {1, n - 1}, {z - 1, 2}, {5, 64 * z + 3}, {z * 7 + 1, z * 130}, {whole - 1, n - whole + 1},
                      {whole, n - whole}, {n, 0}, {n / 2, n - n / 2}, {0, 1}};
        for (const auto& range : ranges) {
            // The ranges are shared by blocks of different sizes, and some do not fit the small
            // ones. For z = 3 with 100 rows and a cut of 2, n is 302, while {z * 7 + 1, z * 130}
            // would end at 412.
            if (range.from + range.count > n || range.count < 0)
                continue;
            // Sized to the piece alone, so the range's first byte has to arrive at offset 0 and
            // not at its offset within the block.
            QByteArray piece(range.count, '\0');
            m4UntransposeRange(reinterpret_cast<uint8_t*>(piece.data()),
                               reinterpret_cast<const uint8_t*>(columns.constData()), static_cast<uint64_t>(n), b.z,
                               static_cast<uint64_t>(range.from), static_cast<uint64_t>(range.count));
            EXPECT_EQ(piece, in.mid(range.from, range.count))
                << "z " << b.z << " rows " << b.rows << " cut " << b.cut << " from " << range.from << " count "
                << range.count;
        }
    }
}

// The process's resident memory in bytes (0 where it cannot be read).
uint64_t residentBytes()
{
    // The first two numbers in statm are the total and the resident size, both in pages, hence the
    // multiplication by the page size. If the file cannot be opened, both stay 0.
    std::ifstream statm("/proc/self/statm");
    uint64_t size = 0, resident = 0;
    statm >> size >> resident;
    return resident * uint64_t(sysconf(_SC_PAGESIZE));
}

// The buffers of a conversion, given back, leave the process: the worker converts log after log, and a buffer
// the allocator kept would stay resident beside the next conversion's (in the conversion bench, one thread's
// peak memory grew by 20-30 MB with every conversion). Sizes as a conversion takes them: blocks, the log's
// window, a larger transposition buffer.
TEST(M4Bytes, BuffersGivenBackLeaveTheProcess)
{
    const uint64_t before = residentBytes();
    // Without a real reading the test would prove nothing: later readings of 0 would pass the
    // limit below however much memory was kept.
    ASSERT_GT(before, 0u);
    for (int round = 0; round < 4; ++round) {
        std::vector<m4Bytes> buffers;
        for (const uint64_t n : {uint64_t(k4MiB), uint64_t(k4MiB), uint64_t(k4MiB), uint64_t(3209217),
                                 uint64_t(8) << 20, uint64_t(k4MiB) + 1}) {
            buffers.push_back(m4AllocateBytes(n));
            ASSERT_TRUE(buffers.back());
            // Touching each buffer makes its pages resident. Memory that is only reserved would
            // hardly show in the reading, and the check after the release would pass even if the
            // buffers were kept.
            std::memset(buffers.back().get(), 1, n);
        }
        buffers.clear();
        // The six buffers of a round come to about 27 MiB, so a margin of 4 MiB allows for small
        // unrelated growth but not for a round's buffers staying behind. The baseline is taken
        // once, before the first round, so growth that adds up over the rounds counts too.
        EXPECT_LT(residentBytes(), before + (4u << 20)) << "round " << round;
    }
}

TEST(M4Inflate, ExpectsTheExactLength)
{
    const QByteArray z = QByteArray::fromHex("789c4b4c4a0600024d0127"); // zlib of "abc"
    // Larger than the 3 bytes the stream holds, so that asking for 4 below tests the length check
    // without running past the array.
    uint8_t out[8];
    EXPECT_EQ(m4Inflate(out, 3, reinterpret_cast<const uint8_t*>(z.constData()), static_cast<uint64_t>(z.size())),
              M4_Z_STREAM_END);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 3), "abc");
    // The data itself is intact; only the expected length is one too many, and that alone must
    // keep the call from reporting a complete stream.
    EXPECT_NE(m4Inflate(out, 4, reinterpret_cast<const uint8_t*>(z.constData()), static_cast<uint64_t>(z.size())),
              M4_Z_STREAM_END);
}

TEST(M4DZStream, ListHeadsAsWritten)
{
    GroupFile g;
    g.create(QStringLiteral("heads.mf4"), 16, 4);
    // Four records of 16 bytes fill the block size of 64 exactly, which gives the smallest
    // complete chain: one HL, one DL and one DZ.
    auto s = g.dg->createDZStreamEx(64, 16, 5);
    ASSERT_TRUE(s->isValid());
    EXPECT_TRUE(s->write(0, nullptr)) << "writing 0 bytes changes nothing";
    // The group's data link already leads to the HL before any record is written. It is kept here
    // to find the list in the finished file's bytes.
    const uint64_t hl = g.dg->getLink(DG_DATA);
    ASSERT_TRUE(GroupFile::writeAll(*s, makeRecords(4, 16), 16));
    ASSERT_TRUE(g.finish(s, 4));
    expectReadsBack(g.path, 0, makeRecords(4, 16));
    const QByteArray b = readAll(g.path);
    const qint64 h = static_cast<qint64>(hl);
    EXPECT_EQ(tag(b, h), "HL");
    // 24 bytes of block header, one link of 8 bytes and 8 bytes of data make 40.
    EXPECT_EQ(hdrLen(b, h), 40u);
    EXPECT_EQ(u16(b, rec(b, h)), 1u);
    EXPECT_EQ(u8(b, rec(b, h) + 2), 1u);
    const qint64 dl = static_cast<qint64>(link(b, h, 0));
    EXPECT_EQ(tag(b, dl), "DL");
    // 24 bytes of header, two links (next list and one block) and 16 bytes of data make 56: the
    // length covers the one slot in use, although the stream was created with five.
    EXPECT_EQ(hdrLen(b, dl), 56u);
    EXPECT_EQ(u8(b, rec(b, dl)), 1u);
    EXPECT_EQ(u32(b, rec(b, dl) + 4), 1u);
    EXPECT_EQ(u64(b, rec(b, dl) + 8), 64u);
    const qint64 dz = static_cast<qint64>(link(b, dl, 1));
    EXPECT_EQ(tag(b, dz), "DZ");
    EXPECT_EQ(b.mid(static_cast<int>(rec(b, dz)), 2), "DT");
    EXPECT_EQ(u8(b, rec(b, dz) + 2), 1u);
    // The transposition parameter is the record size; a reader needs it to put the columns back
    // into records.
    EXPECT_EQ(u32(b, rec(b, dz) + 4), 16u);
    EXPECT_EQ(u64(b, rec(b, dz) + 8), 64u) << "records totalling the block size make one block, written by close";
    // The DZ has no links: 24 bytes of header and 24 bytes of fixed fields come before the
    // compressed bytes.
    EXPECT_EQ(hdrLen(b, dz), 48u + u64(b, rec(b, dz) + 16));
    expectValidFile(g.path);
}

TEST(M4DZStream, TwoAndAHalfBlocks)
{
    GroupFile g;
    const uint32_t r = 20, n = 250;
    g.create(QStringLiteral("two_and_half.mf4"), r, n);
    // 250 records of 20 bytes are 5000 bytes: two blocks of 2000 and a rest of 1000 that goes out
    // when the stream is finished.
    auto s = g.dg->createDZStreamEx(2000, r, 5);
    const QByteArray data = makeRecords(n, r);
    ASSERT_TRUE(GroupFile::writeAll(*s, data, r));
    EXPECT_EQ(s->getBlocksWritten(), 2u) << "full blocks are written as more bytes arrive";
    ASSERT_TRUE(g.finish(s, n));
    const QJsonObject summary = expectValidFile(g.path);
    EXPECT_EQ(groupOf(summary, 0).value(QStringLiteral("data_sha256")).toString(), sha256(data));
    expectReadsBack(g.path, 0, data);
    const QJsonArray blocks = blocksOf(summary);
    ASSERT_EQ(blocks.size(), 3);
    EXPECT_EQ(blocks.at(2).toObject().value(QStringLiteral("org_length")).toInt(), 1000);
    // The list states one length for its blocks, and a shorter last block does not change it.
    EXPECT_EQ(blocks.at(2).toObject().value(QStringLiteral("equal_length")).toInt(), 2000);
}

TEST(M4DZStream, SixthBlockChainsASecondDataList)
{
    GroupFile g;
    const uint32_t r = 10, n = 60;
    g.create(QStringLiteral("six_blocks.mf4"), r, n);
    // 600 bytes in blocks of 100 make six blocks, one more than the first list can hold.
    auto s = g.dg->createDZStreamEx(100, r, 2); // fewer than 5 slots give 5
    const QByteArray data = makeRecords(n, r);
    ASSERT_TRUE(GroupFile::writeAll(*s, data, r));
    ASSERT_TRUE(g.finish(s, n));
    const QJsonObject summary = expectValidFile(g.path);
    EXPECT_EQ(groupOf(summary, 0).value(QStringLiteral("data_sha256")).toString(), sha256(data));
    expectReadsBack(g.path, 0, data);
    const QJsonArray blocks = blocksOf(summary);
    ASSERT_EQ(blocks.size(), 6);

    const QByteArray b = readAll(g.path);
    // JSON numbers are read as doubles, which hold file positions exactly up to 2^53.
    const qint64 dl1 = static_cast<qint64>(blocks.at(0).toObject().value(QStringLiteral("dl")).toDouble());
    const qint64 dl2 = static_cast<qint64>(blocks.at(5).toObject().value(QStringLiteral("dl")).toDouble());
    EXPECT_EQ(u32(b, rec(b, dl1) + 4), 5u);
    // Link 0 of a DL names the next list; 0 there, as in the second one, ends the chain.
    EXPECT_EQ(link(b, dl1, 0), static_cast<uint64_t>(dl2));
    EXPECT_EQ(u32(b, rec(b, dl2) + 4), 1u);
    EXPECT_EQ(link(b, dl2, 0), 0u);
    const qint64 dz6 = static_cast<qint64>(blocks.at(5).toObject().value(QStringLiteral("position")).toDouble());
    // 88 is 24 bytes of header, six links of 8 bytes and 16 bytes of data: the space for all five
    // slots is taken up front, even though this list ends with a single block.
    EXPECT_EQ(dz6, dl2 + 88) << "the new DL lies immediately before the sixth block";
}

// Records of 13 bytes in blocks of 4 MiB: each full block holds 322638 rows and 10 untransposed bytes, and the
// next block begins with the rest of the cut record. 322639 records leave a last block of 3 bytes, shorter
// than one record: compressed untransposed, still with zip type 1.
TEST(M4DZStream, BlockSizeNotAMultipleOfTheRecordSize)
{
    GroupFile g;
    const uint32_t r = 13, n = 322639;
    g.create(QStringLiteral("odd_records.mf4"), r, n);
    auto s = g.dg->createDZStreamEx(k4MiB, r, 5);
    const QByteArray data = makeRecords(n, r);
    ASSERT_TRUE(GroupFile::writeAll(*s, data, r));
    ASSERT_TRUE(g.finish(s, n));
    const QJsonObject summary = expectValidFile(g.path);
    EXPECT_EQ(groupOf(summary, 0).value(QStringLiteral("data_sha256")).toString(), sha256(data));
    // Compared inside EXPECT_TRUE so that a mismatch does not print two arrays of 4 MiB.
    EXPECT_TRUE(readBack(g.path, 0) == data) << "13-byte records across 4 MiB blocks read back";
    const QJsonArray blocks = blocksOf(summary);
    ASSERT_EQ(blocks.size(), 2);

    const QByteArray b = readAll(g.path);
    const QByteArray first =
        inflateDZ(b, static_cast<qint64>(blocks.at(0).toObject().value(QStringLiteral("position")).toDouble()));
    ASSERT_EQ(first.size(), static_cast<int>(k4MiB));
    EXPECT_EQ(first.right(10), data.mid(322638 * 13, 10)) << "the cut record's first bytes stay untransposed";
    EXPECT_EQ(first, referenceTranspose(data.left(static_cast<int>(k4MiB)), r));
    const QJsonObject last = blocks.at(1).toObject();
    EXPECT_EQ(last.value(QStringLiteral("zip_type")).toInt(), 1);
    EXPECT_EQ(last.value(QStringLiteral("org_length")).toInt(), 3);
    EXPECT_EQ(inflateDZ(b, static_cast<qint64>(last.value(QStringLiteral("position")).toDouble())), data.right(3));
}

// Blocks of 35 bytes with 13-byte records: the last block of 30 bytes holds 2 transposed rows and 4 bytes.
TEST(M4DZStream, LastBlockWithACutRecord)
{
    GroupFile g;
    const uint32_t r = 13, n = 5;
    g.create(QStringLiteral("cut_last.mf4"), r, n);
    auto s = g.dg->createDZStreamEx(35, r, 5);
    const QByteArray data = makeRecords(n, r);
    ASSERT_TRUE(GroupFile::writeAll(*s, data, r));
    ASSERT_TRUE(g.finish(s, n));
    const QJsonArray blocks = blocksOf(expectValidFile(g.path));
    expectReadsBack(g.path, 0, data);
    ASSERT_EQ(blocks.size(), 2);
    const QByteArray b = readAll(g.path);
    const QByteArray last =
        inflateDZ(b, static_cast<qint64>(blocks.at(1).toObject().value(QStringLiteral("position")).toDouble()));
    // The first block ends 9 bytes into record 2, so rows in the last block count from the block's
    // start and not from a record's start: its row 0 begins at data[35], its row 1 at data[48].
    const QByteArray expected = data.mid(35);
    ASSERT_EQ(last.size(), 30);
    EXPECT_EQ(last.right(4), expected.right(4));
    EXPECT_EQ(last.at(0), expected.at(0));
    EXPECT_EQ(last.at(1), expected.at(13)) << "row 1 byte 0 follows row 0 byte 0";
    EXPECT_EQ(last, referenceTranspose(expected, r));
}

TEST(M4DZStream, CloseReleaseAndDestructionWriteTheLastBlockOnce)
{
    GroupFile g;
    const uint32_t r = 16, n = 10;
    // The group is created with a count of 0, so the 10 found at the end can only come from
    // addCycles.
    g.create(QStringLiteral("close_release.mf4"), r, 0);
    // The ten records fill the block exactly, and a full block waits for more bytes, so nothing is
    // written until close.
    auto s = g.dg->createDZStreamEx(r * n, r, 5);
    ASSERT_TRUE(GroupFile::writeAll(*s, makeRecords(n, r), r));
    s->addCycles(n, 1);
    EXPECT_TRUE(s->close(true));
    EXPECT_EQ(s->getBlocksWritten(), 1u);
    EXPECT_TRUE(s->close(true)) << "a second close only writes the counters again";
    s->release();
    EXPECT_EQ(s->getBlocksWritten(), 1u);
    s.reset();
    g.file.getHD().write(true, true);
    ASSERT_EQ(g.file.close(), 0);
    const QJsonObject summary = expectValidFile(g.path);
    expectReadsBack(g.path, 0, makeRecords(n, r));
    EXPECT_EQ(cycleCountOf(summary), 10);
}

TEST(M4DZStream, CancelledStreamStillWritesItsPartialBlock)
{
    GroupFile g;
    const uint32_t r = 16, n = 7;
    g.create(QStringLiteral("cancelled.mf4"), r, n);
    // 7 records are 112 of the block's 160 bytes, so release has a partial block to write. With no
    // addCycles call, the count of 7 given to create has to survive in the file.
    auto s = g.dg->createDZStreamEx(r * 10, r, 5);
    ASSERT_TRUE(GroupFile::writeAll(*s, makeRecords(n, r), r));
    s->release(); // no addCycles, no close: the cancel path
    EXPECT_EQ(s->getBlocksWritten(), 1u);
    s.reset();
    g.file.getHD().write(true, true);
    ASSERT_EQ(g.file.close(), 0);
    const QJsonObject summary = expectValidFile(g.path);
    expectReadsBack(g.path, 0, makeRecords(n, r));
    EXPECT_EQ(cycleCountOf(summary), 7) << "the count written with the CG stays";
}

TEST(M4DZStream, EmptyStreamLeavesAWrittenEmptyList)
{
    GroupFile g;
    g.create(QStringLiteral("empty_stream.mf4"), 16, 0);
    auto s = g.dg->createDZStreamEx(1600, 16, 5);
    ASSERT_TRUE(g.finish(s, 0));
    EXPECT_EQ(blocksOf(expectValidFile(g.path)).size(), 0);
    expectReadsBack(g.path, 0, QByteArray());
}

TEST(M4DZStream, InjectedDiskFullFailsTheStreamAndTheFile)
{
    GroupFile g;
    const uint32_t r = 32, n = 100000;
    g.create(QStringLiteral("disk_full.mf4"), r, n);
    // The limit is set relative to the current end of the file, so the file's head fits and the
    // space runs out among the data blocks, well before the 3.2 MB of records are through.
    g.file.setWriteLimit(g.file.getEnd() + 300000);
    auto s = g.dg->createDZStreamEx(64 * 1024, r, 5);
    const QByteArray data = makeRecords(n, r);
    int failedAt = -1;
    for (uint32_t i = 0; i < n && failedAt < 0; ++i)
        if (!s->write(r, data.constData() + i * r))
            failedAt = static_cast<int>(i);
    // Rules out both -1, where no write failed, and 0, where the very first record was refused
    // before any data went out.
    ASSERT_GT(failedAt, 0) << "the disk filled up";
    EXPECT_FALSE(s->write(r, data.constData())) << "the failure is sticky";
    EXPECT_TRUE(s->hasFailed());
    EXPECT_TRUE(g.file.hasFailed());
    EXPECT_EQ(g.file.lastError(), ENOSPC);
    // Everything after this point, from the counters to the file's header, must leave the file at
    // this size.
    const uint64_t sizeAtFailure = g.file.size();
    s->addCycles(n, 1);
    EXPECT_FALSE(s->close(true));
    s->release();
    s.reset();
    EXPECT_FALSE(g.file.getHD().write(true, true));
    EXPECT_EQ(g.file.close(), -1) << "a file that lost data is never reported as complete";
    EXPECT_EQ(QFileInfo(g.path).size(), static_cast<qint64>(sizeAtFailure)) << "nothing written after the failure";
    EXPECT_NE(vkdtest::runMdf4Check(g.path, false).exitCode, 0) << "the checker sees the missing data";
}

// Compression that fails on a chosen call and records what it was given.
class FailingDeflateStream : public m4DZStream {
public:
    FailingDeflateStream(M4DGBlock* dg, uint32_t blockSize, uint32_t r, int failOnCall)
        : m4DZStream(dg, blockSize, r, 5), m_failOnCall(failOnCall)
    {
    }
    int calls = 0;
    QByteArray lastInput;

protected:
    int m4Deflate(uint8_t* dest, uint64_t& destLen, const uint8_t* src, uint64_t srcLen) override
    {
        ++calls;
        // A deep copy, so the test can still look at the input after the stream has gone on using
        // or has freed its buffer.
        lastInput = QByteArray(reinterpret_cast<const char*>(src), static_cast<int>(srcLen));
        // Returns before the base class runs, so the failing call compresses nothing. Calls are
        // counted from 1.
        if (calls == m_failOnCall)
            return M4_Z_BUF_ERROR;
        return m4DZStream::m4Deflate(dest, destLen, src, srcLen);
    }

private:
    int m_failOnCall;
};

TEST(M4DZStream, FailedCompressionFailsTheWriteAndNeverTransposesTwice)
{
    GroupFile g;
    const uint32_t r = 16, n = 40;
    g.create(QStringLiteral("deflate_fails.mf4"), r, n);
    // Declared after g, so it is destroyed before the file and the group it writes to. Blocks of
    // 160 bytes hold ten records, and the second block is the one that fails.
    FailingDeflateStream s(g.dg, 160, r, 2);
    const QByteArray data = makeRecords(n, r);
    int failures = 0;
    for (uint32_t i = 0; i < n; ++i)
        failures += s.write(r, data.constData() + i * r) ? 0 : 1;
    EXPECT_EQ(s.calls, 2) << "no block is compressed again after the failure";
    EXPECT_EQ(s.lastInput, referenceTranspose(data.mid(160, 160), r)) << "transposed exactly once";
    // Record 10 pushes out the first block and record 20 the second, whose compression fails. That
    // write and the 19 after it are refused: records 20 to 39.
    EXPECT_EQ(failures, 20);
    EXPECT_FALSE(s.close(true));
    EXPECT_EQ(s.calls, 2);
    s.release();
    EXPECT_TRUE(g.file.hasFailed());
    EXPECT_EQ(g.file.close(), -1);
}

TEST(M4DZStream, StreamsThatCannotWrite)
{
    // Has to be in place before nullGroup is constructed, since it collects the assertion which
    // that constructor raises.
    AssertRecorder asserts;
    GroupFile g;
    g.create(QStringLiteral("cannot.mf4"), 16, 1);
    m4DZStreamEx nullGroup(nullptr, 64, 16, 5);
    EXPECT_FALSE(nullGroup.isValid());
    ASSERT_EQ(AssertRecorder::failures().size(), 1u);
    EXPECT_EQ(AssertRecorder::failures()[0].expression, "dg != NULL");

    auto zeroBlock = g.dg->createDZStreamEx(0, 16, 5);
    EXPECT_FALSE(zeroBlock->write(16, makeRecords(1, 16).constData())) << "no buffer: refused, no endless loop";
    zeroBlock->release();

    // Read before addDG, because g.dg points to a deleted object afterwards and must not be used
    // again in this test.
    const uint64_t existingList = g.dg->getLink(DG_DATA);
    M4DGBlock* second = g.file.getHD().addDG(std::make_unique<M4DGBlock>()); // deletes the first DG object
    second->setLinkValue(DG_DATA, existingList);
    // A group that already carries a data link is not continued: the stream is invalid and its
    // writes are refused.
    m4DZStreamEx continuing(second, 64, 16, 5);
    EXPECT_FALSE(continuing.isValid());
    EXPECT_FALSE(continuing.write(16, makeRecords(1, 16).constData()));
}

} // namespace

// Blocks compressed beside the writing thread reach the file in order: the file is byte for byte the one a single
// thread writes, across a second data list and a last partial block.
TEST(M4DZStreamThreads, SameFileWhateverTheThreads)
{
    const uint32_t r = 24, n = 5000;
    const QByteArray data = makeRecords(n, r);
    QByteArray single;
    // 1 has to come first, since its file is checked in full and then serves as the reference for
    // the other thread counts.
    for (int threads : {1, 2, 4, 16}) {
        SCOPED_TRACE(threads);
        GroupFile g;
        g.create(QStringLiteral("threads_%1.mf4").arg(threads), r, n);
        g.file.getStreamWorkspace().setThreads(threads);
        // 120000 bytes in blocks of 16805 give seven full blocks and a last one of 2365 bytes. The
        // 5 extra bytes shift the block ends against the records, so each full block has a cut
        // record at its end.
        auto s = g.dg->createDZStreamEx(r * 700 + 5, r, 5); // 8 blocks, records cut at block ends, 2 DLs
        ASSERT_TRUE(GroupFile::writeAll(*s, data, r));
        ASSERT_TRUE(g.finish(s, n));
        const QByteArray bytes = readAll(g.path);
        if (threads == 1) {
            const QJsonObject summary = expectValidFile(g.path);
            EXPECT_EQ(blocksOf(summary).size(), 8);
            expectReadsBack(g.path, 0, data);
            single = bytes;
        } else {
            // Equality of the whole file also covers positions and links, so a block that finished
            // early and was written out of order would show.
            EXPECT_TRUE(bytes == single);
        }
    }
}

// A full disk while blocks are still being compressed elsewhere: the stream fails once, waits for them, and
// writes nothing after the failure.
TEST(M4DZStreamThreads, DiskFullWithBlocksInFlight)
{
    GroupFile g;
    const uint32_t r = 32, n = 100000;
    g.create(QStringLiteral("disk_full_threads.mf4"), r, n);
    g.file.getStreamWorkspace().setThreads(4);
    g.file.setWriteLimit(g.file.getEnd() + 300000);
    // The same sizes and limit as in the test without extra threads, but here several blocks can
    // be under compression when the disk fills up.
    auto s = g.dg->createDZStreamEx(64 * 1024, r, 5);
    const QByteArray data = makeRecords(n, r);
    bool failed = false;
    for (uint32_t i = 0; i < n && !failed; ++i)
        failed = !s->write(r, data.constData() + i * r);
    ASSERT_TRUE(failed) << "the disk filled up";
    EXPECT_EQ(g.file.lastError(), ENOSPC);
    // Taken straight after the failed write: if a block still in flight were written later, the
    // file's final size would no longer match.
    const uint64_t sizeAtFailure = g.file.size();
    s->addCycles(n, 1);
    EXPECT_FALSE(s->close(true));
    s->release();
    s.reset();
    EXPECT_EQ(g.file.close(), -1);
    EXPECT_EQ(QFileInfo(g.path).size(), static_cast<qint64>(sizeAtFailure));
}

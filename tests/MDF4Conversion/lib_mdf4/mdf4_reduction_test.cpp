/*
 * These tests check the per-channel statistics and the sample reductions that the MDF4 library
 * adds to a finished channel group. A fixture writes a small file with one time master and three
 * signals whose values follow from the record index, so expected ranges, means and extremes can be
 * worked out by hand. A test then calls updateChannelStatistics or addSampleReduction on the still
 * open group. Where results are read back, the fixture is closed first, and the file is examined
 * through a JSON summary and by decoding the raw reduction records. The refusal tests instead
 * compare the file end before and after the calls.
 */
#include "mdf4_test_util.h"

#include <QFileInfo>
#include <QJsonArray>

#include <cmath>

using namespace mdf4test;

namespace {

// A group as a logger writes it: master u64 in microseconds (linear 1e-6) at byte 0, "a" u16 at 8, "b" i32 at
// 10, "c" u8 at 14 that is invalid in every record (invalidation bit 0 of the one invalidation byte).
constexpr uint32_t kDataBytes = 15, kRecord = 16, kReduction = 3 * kDataBytes + 1;

// Holds one open file and its only channel group. Call create() first, since it sets the pointers
// that addChannel and the tests use, and close() before reading the path again. The block pointers
// do not own anything: ownership went to the parent block with the moved unique_ptr.
struct ReductionGroup {
    QString path;
    MDF4File file;
    M4DGBlock* dg = nullptr;
    M4CGBlock* cg = nullptr;

    // Appends one channel to cg, so the channel order in the summary is the order of the calls.
    // Only a master gets a conversion and time synchronisation; other types stay raw and
    // unsynchronised.
    void addChannel(const char* name, uint8_t type, uint8_t dataType, uint32_t byteOffset, uint32_t bits,
                    uint32_t flags = 0)
    {
        M4CNBlock* cn = cg->addCN(std::make_unique<M4CNBlock>());
        cg->write(true, true);
        M4TXBlock tx(name);
        cn->setTX(tx, CN_TX_NAME);
        if (type == CN_TYPE_MASTER) {
            // Factor 0.000001 turns the stored microseconds into seconds, so a raw 20000 is 0.02
            // s. Intervals and rasters in the tests are in seconds, while ranges and decoded
            // records stay raw.
            M4CCLinear cc(0.0, 0.000001);
            cn->setLink(cc, CN_CC_CONVERSION);
        }
        cn->cn_type = type;
        cn->cn_sync_type = type == CN_TYPE_MASTER ? CN_SYNC_TIME : CN_SYNC_NONE;
        cn->cn_data_type = dataType;
        cn->cn_byte_offset = byteOffset;
        cn->cn_bit_count = bits;
        cn->cn_flags = flags;
        // The cn_ fields are plain members, so this write has to come after the assignments above.
        cn->write(true, true);
    }

    // Records at the given times; "a" = 3 x index, "b" = -index.
    void create(const QString& name, const std::vector<uint64_t>& timesUs, int version = 410)
    {
        path = vkdtest::outputPath(name);
        createWithHistory(file, path, version);
        dg = file.getHD().addDG(std::make_unique<M4DGBlock>());
        file.getHD().write(true, true);
        auto group = std::make_unique<M4CGBlock>();
        group->cg_record_id = 1;
        // 15 data bytes plus 1 invalidation byte make the 16 bytes of kRecord; the channel offsets
        // below must stay inside the first 15.
        group->setDataBytes(kDataBytes, 1);
        cg = dg->addCG(std::move(group));
        dg->write(true, true);
        addChannel("Timestamp", CN_TYPE_MASTER, CN_DT_UINT_LE, 0, 64);
        addChannel("a", CN_TYPE_FIXED, CN_DT_UINT_LE, 8, 16);
        addChannel("b", CN_TYPE_FIXED, CN_DT_SINT_LE, 10, 32);
        addChannel("c", CN_TYPE_FIXED, CN_DT_UINT_LE, 14, 8, CN_FL_INVALBIT_USED);
        file.registerCycleCounter(cg, 1);
        // The count is set from the input here, before the records themselves are written, and
        // must equal the number of loop passes below.
        cg->cg_cycle_count = timesUs.size();
        cg->write(true, true);
        auto s = dg->createDZStreamEx(64 * kRecord, kRecord, 5);
        for (size_t i = 0; i < timesUs.size(); ++i) {
            uint8_t r[kRecord] = {};
            // Fits 16 bits up to index 21845; the largest index used here is 999, which gives
            // 2997.
            const uint16_t a = static_cast<uint16_t>(3 * i);
            const int32_t b = -static_cast<int32_t>(i);
            std::memcpy(r, &timesUs[i], 8);
            std::memcpy(r + 8, &a, 2);
            // Copied bytewise because offset 10 is not aligned for a 32-bit integer.
            std::memcpy(r + 10, &b, 4);
            // A non-zero value under a set invalidation bit: if it ever counted as valid, 42 would
            // show up in the range or the reductions of "c".
            r[14] = 42;
            r[15] = 1;
            ASSERT_TRUE(s->write(kRecord, r));
        }
        ASSERT_TRUE(s->close(true));
        s->release();
    }
    // Writes the header block once more before closing, and reports success only if the library's
    // close returns 0.
    bool close()
    {
        file.getHD().write(true, true);
        return file.close() == 0;
    }
};

// Times start at 0, so n records end at (n - 1) * stepUs: 1000 records at 1000 us end at 999000.
std::vector<uint64_t> evenTimes(int n, uint64_t stepUs)
{
    std::vector<uint64_t> t;
    for (int i = 0; i < n; ++i)
        t.push_back(static_cast<uint64_t>(i) * stepUs);
    return t;
}

// Looks only at the first channel group of data group 0. A missing key or index yields an empty
// array in Qt, so a malformed summary fails the comparisons instead of crashing.
QJsonArray channelsOf(const QJsonObject& summary)
{
    return groupOf(summary, 0)
        .value(QStringLiteral("channel_groups"))
        .toArray()
        .at(0)
        .toObject()
        .value(QStringLiteral("channels"))
        .toArray();
}

QJsonArray reductionsOf(const QJsonObject& summary)
{
    return groupOf(summary, 0)
        .value(QStringLiteral("channel_groups"))
        .toArray()
        .at(0)
        .toObject()
        .value(QStringLiteral("reductions"))
        .toArray();
}

// One reduction record, decoded: the three images of each channel and the invalidation byte.
struct Reduced {
    // Index 0 is the mean, 1 the minimum and 2 the maximum. For the time the images differ: 0 is
    // the start of the interval, 1 and 2 are the smallest and largest step between records.
    uint64_t t[3];
    uint16_t a[3];
    int32_t b[3];
    uint8_t c[3];
    uint8_t inval;
};

// The reduction records of reduction number sr of group 0, read back through the library.
std::vector<Reduced> reductionRecords(const QString& path, int sr)
{
    std::vector<Reduced> out;
    MDF4File f;
    // An unreadable file gives an empty result, which the callers catch by asserting the record
    // count.
    if (!f.open(path, false))
        return out;
    std::unique_ptr<M4DGBlock> dg = loadDataGroup(f, 0);
    std::unique_ptr<M4CGBlock> cg = f.loadLinkedAs<M4CGBlock>(*dg, DG_CG_FIRST);
    uint64_t data = 0;
    int index = 0;
    // Counts along the chain of reductions and keeps the data link of the one at position sr; the
    // callback returns false once that link is found.
    f.walkChain(cg->getLink(CG_SR_FIRST), M4ID_SR, [&](std::unique_ptr<m4Block>& b) {
        if (index++ == sr)
            data = b->getLink(SR_DATA);
        return data == 0;
    });
    m4DataStream s(&f, data);
    // EXPECT rather than ASSERT, because gtest's fatal assertions cannot be used in a function
    // that returns a value.
    EXPECT_TRUE(s.isValid());
    uint8_t raw[kReduction];
    // Each record is 46 bytes: three 15-byte images laid out like the data bytes of a normal
    // record, then one invalidation byte shared by all three. A short read ends the loop.
    while (s.read(kReduction, raw) == kReduction) {
        Reduced r;
        for (int k = 0; k < 3; ++k) {
            std::memcpy(&r.t[k], raw + k * kDataBytes, 8);
            std::memcpy(&r.a[k], raw + k * kDataBytes + 8, 2);
            std::memcpy(&r.b[k], raw + k * kDataBytes + 10, 4);
            r.c[k] = raw[k * kDataBytes + 14];
        }
        r.inval = raw[3 * kDataBytes];
        out.push_back(r);
    }
    return out;
}

// 1000 records at exactly 1 ms: a strictly increasing axis with raster 0.001; in a 4.10 file the monotony is a
// flag of the channel, not a word of the comment.
TEST(MDF4Statistics, EvenRasterInA410File)
{
    ReductionGroup g;
    g.create(QStringLiteral("stats_even.mf4"), evenTimes(1000, 1000));
    ASSERT_TRUE(g.file.updateChannelStatistics(*g.dg, *g.cg, 0.0, 0.0));
    ASSERT_TRUE(g.close());
    const QJsonArray channels = channelsOf(expectValidFile(g.path));
    const QJsonObject master = channels.at(0).toObject(), a = channels.at(1).toObject(), b = channels.at(2).toObject(),
                      c = channels.at(3).toObject();
    EXPECT_EQ(master.value(QStringLiteral("comment")).toString(),
              QStringLiteral("<CNcomment><TX>Time Channel</TX><raster min=\"0.001\" max=\"0.001\">0</raster>"
                             "</CNcomment>"));
    EXPECT_EQ(master.value(QStringLiteral("flags")).toInt(), CN_FL_MONOTONOUS | CN_FL_VALRANGE_OK);
    // Ranges are raw values: the last time is 999 * 1000 us, not 0.999 s.
    EXPECT_EQ(master.value(QStringLiteral("range")).toArray(), QJsonArray({0.0, 999000.0}));
    EXPECT_EQ(a.value(QStringLiteral("flags")).toInt(), CN_FL_VALRANGE_OK);
    EXPECT_EQ(a.value(QStringLiteral("range")).toArray(), QJsonArray({0.0, 2997.0}));
    EXPECT_EQ(b.value(QStringLiteral("range")).toArray(), QJsonArray({-999.0, 0.0}));
    EXPECT_EQ(c.value(QStringLiteral("flags")).toInt(), CN_FL_INVALBIT_USED | CN_FL_ALL_INVALID)
        << "invalid in every record";
    EXPECT_EQ(c.value(QStringLiteral("range")).toArray(), QJsonArray({0.0, 0.0})) << "keeps its range fields";
    expectReadsBack(g.path, 0, readBack(g.path, 0));
}

// The monotony words of files older than 4.10, and uneven steps.
TEST(MDF4Statistics, MonotonyOfTheTimeAxis)
{
    // The pass for index 0 shifts the whole axis by 30 us, so the steps are unaffected by it. From
    // index 6 to 7 the step becomes 1030 us, hence the raster maximum of 0.00103.
    std::vector<uint64_t> uneven = evenTimes(200, 1000);
    for (size_t i = 0; i < uneven.size(); i += 7)
        for (size_t j = i; j < uneven.size(); ++j)
            uneven[j] += 30; // every seventh step is 3 % longer
    const struct {
        int version;
        std::vector<uint64_t> times;
        const char* comment;
        int flags;
    } cases[] = {
        {400, evenTimes(200, 1000),
         "<CNcomment><TX>Time Channel</TX><raster min=\"0.001\" max=\"0.001\">0.5</raster>"
         "<axis_monotony>STRICT_INCREASE</axis_monotony></CNcomment>",
         CN_FL_VALRANGE_OK},
        {400, uneven,
         "<CNcomment><TX>Time Channel</TX><raster min=\"0.001\" max=\"0.00103\">0.5</raster>"
         "<axis_monotony>MON_INCREASE</axis_monotony></CNcomment>",
         CN_FL_VALRANGE_OK},
        {410, uneven, "<CNcomment><TX>Time Channel</TX><raster min=\"0.001\" max=\"0.00103\">0.5</raster></CNcomment>",
         CN_FL_VALRANGE_OK},
    };
    for (const auto& c : cases) {
        ReductionGroup g;
        g.create(QStringLiteral("monotony.mf4"), c.times, c.version);
        // The 0.5 passed here reappears as the text of the raster element in the expected
        // comments.
        ASSERT_TRUE(g.file.updateChannelStatistics(*g.dg, *g.cg, 0.5, 0.0));
        ASSERT_TRUE(g.close());
        const QJsonObject master = channelsOf(expectValidFile(g.path)).at(0).toObject();
        EXPECT_EQ(master.value(QStringLiteral("comment")).toString().toStdString(), std::string(c.comment));
        EXPECT_EQ(master.value(QStringLiteral("flags")).toInt(), c.flags);
    }
}

TEST(MDF4Statistics, MasterWithAnotherConversionWritesNothing)
{
    ReductionGroup g;
    g.create(QStringLiteral("stats_refused.mf4"), evenTimes(10, 1000));
    // A second master channel with a rational conversion takes over the time axis.
    M4CNBlock* cn = g.cg->addCN(std::make_unique<M4CNBlock>());
    g.cg->write(true, true);
    M4CCRational rational;
    cn->setLink(rational, CN_CC_CONVERSION);
    cn->cn_type = CN_TYPE_MASTER;
    cn->cn_sync_type = CN_SYNC_TIME;
    cn->cn_bit_count = 64;
    cn->write(true, true);
    // Taken after the extra channel has been written, so any growth could only come from the two
    // refused calls.
    const uint64_t end = g.file.getEnd();
    EXPECT_FALSE(g.file.updateChannelStatistics(*g.dg, *g.cg, 0.0, 0.0));
    EXPECT_EQ(g.file.addSampleReduction(*g.dg, *g.cg, 0.1, 1.0, 0.0, 0.0, 1 << 20, false), nullptr);
    EXPECT_EQ(g.file.getEnd(), end);
}

// 50 records at 20 ms: a reduction of 0.1 s over 1 s gives 10 reduction records, uncompressed (fewer than 100
// records); one of 0.2 s is computed from it, one of 0.15 s from the records.
TEST(MDF4SampleReduction, FromTheRecordsAndFromAnEarlierReduction)
{
    ReductionGroup g;
    g.create(QStringLiteral("reduction.mf4"), evenTimes(50, 20000));
    std::unique_ptr<M4SRBlock> tenth = g.file.addSampleReduction(*g.dg, *g.cg, 0.1, 1.0, 0.0, 0.0, 1 << 20, false);
    ASSERT_TRUE(tenth);
    EXPECT_EQ(tenth->sr_cycle_count, 10u);
    EXPECT_EQ(tenth->sr_sync_type, CN_SYNC_TIME);
    EXPECT_EQ(tenth->sr_flags, SR_FL_INVALIDATION_BYTES);
    // Mark the second reduction record so that a reduction computed from it shows: "a" maximum 7777.
    const uint64_t rd = tenth->getLink(SR_DATA);
    m4BlockHeader h{};
    ASSERT_TRUE(g.file.readBlockHeader(rd, h));
    ASSERT_EQ(h.hdr_id, M4ID_RD) << "a single uncompressed block";
    const uint16_t marker = 7777;
    // Skips the 24-byte block header, the first reduction record (46), the mean and minimum images
    // of the second (30) and the time (8), which lands on the maximum of "a".
    ASSERT_TRUE(g.file.write(rd + 24 + kReduction + 2 * kDataBytes + 8, 2, &marker));

    std::unique_ptr<M4SRBlock> fifth = g.file.addSampleReduction(*g.dg, *g.cg, 0.2, 1.0, 0.0, 0.0, 1 << 20, false);
    ASSERT_TRUE(fifth);
    EXPECT_EQ(fifth->sr_cycle_count, 5u);
    std::unique_ptr<M4SRBlock> odd = g.file.addSampleReduction(*g.dg, *g.cg, 0.15, 1.0, 0.0, 0.0, 1 << 20, false);
    ASSERT_TRUE(odd);
    // 0.15 s is no multiple of 0.1 s. Seven intervals start at 0 to 0.9 s, and the last one holds
    // only the records from 0.9 to 0.98 s.
    EXPECT_EQ(odd->sr_cycle_count, 7u);
    ASSERT_TRUE(g.close());

    const QJsonArray reductions = reductionsOf(expectValidFile(g.path));
    ASSERT_EQ(reductions.size(), 3);
    EXPECT_EQ(reductions.at(0).toObject().value(QStringLiteral("interval")).toDouble(), 0.1);

    const std::vector<Reduced> r10 = reductionRecords(g.path, 0), r5 = reductionRecords(g.path, 1),
                               r7 = reductionRecords(g.path, 2);
    ASSERT_EQ(r10.size(), 10u);
    for (int k = 0; k < 10; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(r10[k].t[0], 100000u * k) << "the interval's start";
        EXPECT_EQ(r10[k].t[1], 20000u) << "smallest step";
        EXPECT_EQ(r10[k].t[2], 20000u) << "largest step";
        // Interval k holds records 5k to 5k + 4, so the mean of "a" is 3 * (5k + 2), the minimum 3
        // * 5k and the maximum 3 * (5k + 4). "b" is negative, so its minimum comes from the last
        // record.
        EXPECT_EQ(r10[k].a[0], 15 * k + 6);
        EXPECT_EQ(r10[k].a[1], 15 * k);
        EXPECT_EQ(r10[k].a[2], k == 1 ? 7777 : 15 * k + 12);
        EXPECT_EQ(r10[k].b[0], -(5 * k + 2));
        EXPECT_EQ(r10[k].b[1], -(5 * k + 4));
        EXPECT_EQ(r10[k].inval, 1) << "c was invalid throughout";
        EXPECT_EQ(r10[k].c[0], 0);
    }
    ASSERT_EQ(r5.size(), 5u);
    EXPECT_EQ(r5[0].t[0], 0u);
    EXPECT_EQ(r5[1].t[0], 200000u);
    EXPECT_EQ(r5[0].a[2], 7777) << "computed from the 0.1 s reduction";
    // The mean 13.5 loses its fraction in the 16-bit integer.
    EXPECT_EQ(r5[0].a[0], 13) << "mean of the means 6 and 21";
    EXPECT_EQ(r5[4].a[2], 147);
    ASSERT_EQ(r7.size(), 7u);
    // Records 0 to 7 give 3 * 7 = 21; the marker 7777 would appear here if the 0.1 s reduction had
    // been used.
    EXPECT_EQ(r7[0].a[2], 21) << "computed from the records: 0 to 0.14 s";
    EXPECT_EQ(r7[6].t[0], 900000u);
    EXPECT_EQ(r7[6].a[1], 135);
    EXPECT_EQ(r7[6].a[2], 147);
}

// A group of 100 records or more gets DZ blocks; a gap in the records gives one longer interval.
TEST(MDF4SampleReduction, CompressedBlocksAndGaps)
{
    std::vector<uint64_t> times = evenTimes(1000, 1000);
    for (size_t i = 100; i < times.size(); ++i)
        times[i] += 400000; // nothing between 0.1 s and 0.5 s
    ReductionGroup g;
    g.create(QStringLiteral("reduction_dz.mf4"), times);
    // The size limit of 138 bytes holds exactly three reduction records.
    std::unique_ptr<M4SRBlock> sr = g.file.addSampleReduction(*g.dg, *g.cg, 0.1, 1.4, 0.0, 0.0, 3 * kReduction, true);
    ASSERT_TRUE(sr);
    ASSERT_TRUE(g.close());
    const QJsonObject summary = expectValidFile(g.path);
    const QJsonObject reduction = reductionsOf(summary).at(0).toObject();
    const QJsonArray blocks = reduction.value(QStringLiteral("data_blocks")).toArray();
    ASSERT_GE(blocks.size(), 1);
    EXPECT_EQ(blocks.at(0).toObject().value(QStringLiteral("type")).toString(), QStringLiteral("DZ"));
    const std::vector<Reduced> r = reductionRecords(g.path, 0);
    // Starts are 0, 0.1 and then 0.6 to 1.3 s. Record 100 now lies at 0.5 s, so the second
    // interval runs from 0.1 to 0.6 s and its minimum of "a" is 3 * 100.
    ASSERT_EQ(r.size(), 10u);
    EXPECT_EQ(r[0].t[0], 0u);
    EXPECT_EQ(r[1].t[0], 100000u) << "the interval after the gap starts where the last one ended";
    EXPECT_EQ(r[1].a[1], 300) << "and holds the first records after the gap";
    EXPECT_EQ(r[2].t[0], 600000u);
    EXPECT_EQ(r[9].t[0], 1300000u);
    // With statistics the channel ranges are written as well.
    const QJsonArray channels = channelsOf(summary);
    EXPECT_EQ(channels.at(1).toObject().value(QStringLiteral("range")).toArray(), QJsonArray({0.0, 2997.0}));
    EXPECT_NE(channels.at(0).toObject().value(QStringLiteral("comment")).toString(), QString());
}

TEST(MDF4SampleReduction, NothingForIntervalsThatAreNotPositiveAndFinite)
{
    ReductionGroup g;
    g.create(QStringLiteral("reduction_refused.mf4"), evenTimes(50, 20000));
    const uint64_t end = g.file.getEnd();
    // Each value is tried both as the interval and as the total duration, with the other argument
    // valid. NaN needs its own case because every ordered comparison with it is false.
    const double bad[] = {0.0, -0.1, std::nan(""), INFINITY};
    for (double v : bad) {
        EXPECT_EQ(g.file.addSampleReduction(*g.dg, *g.cg, v, 1.0, 0.0, 0.0, 1 << 20, false), nullptr) << v;
        EXPECT_EQ(g.file.addSampleReduction(*g.dg, *g.cg, 0.1, v, 0.0, 0.0, 1 << 20, false), nullptr) << v;
    }
    EXPECT_EQ(g.file.addSampleReduction(*g.dg, *g.cg, 0.1, 1.0, 0.0, 0.0, kReduction - 1, false), nullptr)
        << "no room for one reduction record";
    EXPECT_EQ(g.file.getEnd(), end) << "nothing written";
    // No reduction may be linked to the group either, and the file must still close and validate
    // after the refusals.
    EXPECT_EQ(g.cg->getLink(CG_SR_FIRST), 0u);
    ASSERT_TRUE(g.close());
    expectValidFile(g.path);
}

} // namespace

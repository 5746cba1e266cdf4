#include "mdf4_test_util.h"

#include <QJsonArray>

#include <functional>

using namespace mdf4test;

namespace {

int intOf(const QJsonArray& blocks, int i, const char* key)
{
    return static_cast<int>(blocks.at(i).toObject().value(QLatin1String(key)).toDouble());
}

// How many data blocks each DL of the list holds, in order.
std::vector<int> blocksPerDL(const QJsonArray& blocks)
{
    std::vector<int> perDL;
    for (int i = 0; i < blocks.size(); ++i) {
        if (i == 0 || intOf(blocks, i, "dl") != intOf(blocks, i - 1, "dl"))
            perDL.push_back(1);
        else
            ++perDL.back();
    }
    return perDL;
}

// Closes a writing stream as the conversion does and the file.
bool finishStream(MDF4File& file, std::unique_ptr<m4DataStream> s, uint64_t cycles, bool finish = true)
{
    s->addCycles(cycles, 1);
    const bool closed = s->close(finish);
    s->release();
    s.reset();
    file.getHD().write(true, true);
    return file.close() == 0 && closed;
}

TEST(M4DataStream, EqualLengthListOfDataBlocks)
{
    GroupFile g;
    const uint32_t r = 20, n = 250;
    g.create(QStringLiteral("dt_list.mf4"), r, n);
    std::unique_ptr<m4DataStream> s = g.dg->createDataStream(1000, 2);
    ASSERT_TRUE(s->isValid());
    const QByteArray data = makeRecords(n, r);
    ASSERT_TRUE(GroupFile::writeAll(*s, data, r));
    ASSERT_TRUE(finishStream(g.file, std::move(s), n));
    const QJsonObject summary = expectValidFile(g.path);
    expectReadsBack(g.path, 0, data);
    const QJsonArray blocks = blocksOf(summary);
    ASSERT_EQ(blocks.size(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(blocks.at(i).toObject().value(QStringLiteral("type")).toString(), QStringLiteral("DT"));
        EXPECT_EQ(intOf(blocks, i, "org_length"), 1000);
        EXPECT_EQ(intOf(blocks, i, "equal_length"), 1000);
    }
    EXPECT_EQ(intOf(blocks, 0, "dl"), intOf(blocks, 1, "dl"));
    EXPECT_NE(intOf(blocks, 1, "dl"), intOf(blocks, 2, "dl")) << "two data links per DL, not raised to 5";
}

TEST(M4DataStream, SingleBlockTakesItsCapacityAndRefusesTheRest)
{
    GroupFile g;
    const uint32_t r = 16;
    g.create(QStringLiteral("single_full.mf4"), r, 0);
    std::unique_ptr<m4DataStream> s = g.dg->createDataStream(100, 0);
    const QByteArray data = makeRecords(8, r);
    int refused = 0;
    for (int i = 0; i < 8; ++i)
        refused += s->write(r, data.constData() + i * r) ? 0 : 1;
    EXPECT_EQ(refused, 2) << "the seventh record fits in part, the eighth not at all";
    EXPECT_FALSE(s->hasFailed()) << "a full single block is no failure of the file";
    ASSERT_TRUE(finishStream(g.file, std::move(s), 0));
    EXPECT_TRUE(readBack(g.path, 0) == data.left(100));
    const QByteArray b = readAll(g.path);
    const qint64 block = static_cast<qint64>(link(b, static_cast<qint64>(g.dg->getPosition()), DG_DATA));
    EXPECT_EQ(tag(b, block), "DT") << "a single block straight under the DG";
}

TEST(M4DataStream, CloseWithoutFinishCutsTheUnusedTailOfTheLastBlock)
{
    GroupFile g;
    const uint32_t r = 16, n = 10;
    g.create(QStringLiteral("cut_tail.mf4"), r, n);
    std::unique_ptr<m4DataStream> s = g.dg->createDataStream(1000, 0);
    const QByteArray data = makeRecords(n, r);
    ASSERT_TRUE(GroupFile::writeAll(*s, data, r));
    const uint64_t block = g.dg->getLink(DG_DATA);
    EXPECT_TRUE(s->close(false));
    EXPECT_EQ(g.file.size(), block + 24 + 160) << "the file ends right after the block's data";
    ASSERT_TRUE(finishStream(g.file, std::move(s), n, false));
    expectValidFile(g.path);
    expectReadsBack(g.path, 0, data);
}

TEST(M4DataStream, CloseWithFinishKeepsTheReservedSpace)
{
    GroupFile g;
    const uint32_t r = 16, n = 10;
    g.create(QStringLiteral("finish.mf4"), r, n);
    std::unique_ptr<m4DataStream> s = g.dg->createDataStream(1000, 5);
    const QByteArray data = makeRecords(n, r);
    ASSERT_TRUE(GroupFile::writeAll(*s, data, r));
    ASSERT_TRUE(finishStream(g.file, std::move(s), n, true));
    const QJsonObject summary = expectValidFile(g.path);
    expectReadsBack(g.path, 0, data);
    const qint64 block = intOf(blocksOf(summary), 0, "position");
    const QByteArray b = readAll(g.path);
    EXPECT_EQ(hdrLen(b, block), 24u + 160u) << "the header states the bytes held";
    EXPECT_GE(b.size(), block + 24 + 1000) << "the whole reserved space stays";
}

// Opens the file for writing and continues data group 0's list with a further stream.
struct Continuation {
    MDF4File file;
    std::unique_ptr<M4DGBlock> dg;
    std::unique_ptr<M4CGBlock> cg;

    bool open(const QString& path)
    {
        if (!file.open(path, true))
            return false;
        dg = loadDataGroup(file, 0);
        cg = dg ? file.loadLinkedAs<M4CGBlock>(*dg, DG_CG_FIRST) : nullptr;
        if (!cg)
            return false;
        file.registerCycleCounter(cg.get(), 1);
        return true;
    }
};

using StreamOn = std::function<std::unique_ptr<m4DataStream>(M4DGBlock&)>;

// The data blocks of a list before and after it was continued, and the checker's summary after.
struct Continued {
    QJsonArray before, after;
    QJsonObject summary;
};

// Writes first through the stream start makes, closes the file, opens it again for writing and writes second
// through the stream proceed makes on the data group loaded from the file. The result must pass the checker and
// read back as first + second.
Continued writeThenContinue(GroupFile& g, uint32_t r, const QByteArray& first, const QByteArray& second,
                            const StreamOn& start, const StreamOn& proceed, bool finishFirst = true)
{
    Continued result;
    std::unique_ptr<m4DataStream> s = start(*g.dg);
    EXPECT_TRUE(GroupFile::writeAll(*s, first, r));
    EXPECT_TRUE(finishStream(g.file, std::move(s), static_cast<uint64_t>(first.size()) / r, finishFirst));
    result.before = blocksOf(expectValidFile(g.path));
    Continuation c;
    EXPECT_TRUE(c.open(g.path));
    if (!c.dg)
        return result;
    std::unique_ptr<m4DataStream> more = proceed(*c.dg);
    EXPECT_TRUE(more->isValid());
    EXPECT_TRUE(GroupFile::writeAll(*more, second, r));
    EXPECT_TRUE(finishStream(c.file, std::move(more), static_cast<uint64_t>(second.size()) / r));
    result.summary = expectValidFile(g.path);
    expectReadsBack(g.path, 0, first + second);
    result.after = blocksOf(result.summary);
    return result;
}

// The data written by existing cannot be continued by the stream proceed makes: it is refused and the file
// stays as it was.
void expectRefused(const char* name, const StreamOn& existing, const StreamOn& proceed)
{
    GroupFile g;
    g.create(QStringLiteral("refused.mf4"), 20, 0);
    std::unique_ptr<m4DataStream> s = existing(*g.dg);
    ASSERT_TRUE(GroupFile::writeAll(*s, makeRecords(10, 20), 20));
    ASSERT_TRUE(finishStream(g.file, std::move(s), 10));
    const QByteArray before = readAll(g.path);
    Continuation c;
    ASSERT_TRUE(c.open(g.path));
    std::unique_ptr<m4DataStream> more = proceed(*c.dg);
    EXPECT_FALSE(more->isValid()) << name;
    EXPECT_FALSE(more->write(20, makeRecords(1, 20).constData())) << name;
    more->release();
    more.reset();
    EXPECT_EQ(c.file.close(), 0);
    EXPECT_TRUE(readAll(g.path) == before) << name << ": nothing written";
}

StreamOn plain(uint32_t blockSize, uint32_t dlSlots)
{
    return [=](M4DGBlock& dg) { return dg.createDataStream(blockSize, dlSlots); };
}
StreamOn plainEx(uint32_t blockSize, uint32_t dlSlots)
{
    return [=](M4DGBlock& dg) { return std::unique_ptr<m4DataStream>(dg.createDataStreamEx(blockSize, dlSlots)); };
}
StreamOn compressed(uint32_t blockSize, uint32_t r, uint32_t dlSlots)
{
    return [=](M4DGBlock& dg) { return std::unique_ptr<m4DataStream>(dg.createDZStreamEx(blockSize, r, dlSlots)); };
}

// A list continued after the file was closed and opened again: the last block, shorter than the block size,
// takes the new data in place (it ends the file, or exactly its reserved rest follows), then new blocks follow.
TEST(M4DataStreamEx, ContinuesTheLastBlockInPlace)
{
    for (bool finishFirst : {false, true}) {
        GroupFile g;
        const uint32_t r = 20;
        g.create(QStringLiteral("continue_dt.mf4"), r, 0);
        const Continued c = writeThenContinue(g, r, makeRecords(75, r), makeRecords(35, r), plain(1000, 5),
                                              plainEx(1000, 5), finishFirst);
        ASSERT_EQ(c.before.size(), 2);
        ASSERT_EQ(c.after.size(), 3);
        EXPECT_EQ(intOf(c.after, 1, "position"), intOf(c.before, 1, "position")) << "grown where it lies";
        EXPECT_EQ(intOf(c.after, 1, "org_length"), 1000);
        EXPECT_EQ(intOf(c.after, 2, "org_length"), 200);
        EXPECT_EQ(cycleCountOf(c.summary), 110);
    }
}

// A last block that something else follows moves, with its data, into a new block at the end of the file.
TEST(M4DataStreamEx, MovesALastBlockThatCannotGrow)
{
    GroupFile g;
    const uint32_t r = 20;
    g.create(QStringLiteral("continue_moved.mf4"), r, 0);
    const QByteArray first = makeRecords(30, r), second = makeRecords(40, r);
    std::unique_ptr<m4DataStream> s = g.dg->createDataStream(1000, 5);
    ASSERT_TRUE(GroupFile::writeAll(*s, first, r));
    s->addCycles(30, 1);
    ASSERT_TRUE(s->close(false));
    s->release();
    M4TXBlock behind("placed behind the data");
    g.file.getHD().setTXorMD(behind, HD_MD_COMMENT);
    g.file.getHD().write(true, true);
    std::unique_ptr<m4DataStream> more = g.dg->createDataStreamEx(1000, 5);
    ASSERT_TRUE(more->isValid());
    ASSERT_TRUE(GroupFile::writeAll(*more, second, r));
    ASSERT_TRUE(finishStream(g.file, std::move(more), 40));
    const QJsonArray blocks = blocksOf(expectValidFile(g.path));
    expectReadsBack(g.path, 0, first + second);
    ASSERT_EQ(blocks.size(), 2);
    EXPECT_GT(intOf(blocks, 0, "position"), static_cast<int>(behind.getPosition()));
}

TEST(M4DataStreamEx, KeepsTheSlotCountItIsGiven)
{
    GroupFile g;
    const uint32_t r = 10;
    g.create(QStringLiteral("continue_slots.mf4"), r, 0);
    const Continued c =
        writeThenContinue(g, r, makeRecords(30, r), makeRecords(50, r), plain(100, 5), plainEx(100, 4), false);
    ASSERT_EQ(c.after.size(), 8);
    EXPECT_EQ(blocksPerDL(c.after), (std::vector<int>{4, 4}))
        << "the first DL grows in its own room to 4 slots, the new one gets 4 (not raised to 5)";
}

// What a plain stream cannot take over without losing data it refuses, writing nothing.
TEST(M4DataStreamEx, RefusesListsItCannotContinue)
{
    expectRefused("one single block over existing data", plain(1000, 5), plainEx(1000, 0));
    expectRefused("a single data block", plain(1000, 0), plainEx(1000, 5));
    expectRefused("blocks of another length", plain(1000, 5), plainEx(500, 5));
    expectRefused("a compressed list", compressed(1000, 20, 5), plainEx(1000, 5));
}

// A compressed list continued: the last block, not full, is read back, cut off the file and written again as
// the beginning of the next block.
TEST(M4DZStreamEx, ContinuesACompressedList)
{
    GroupFile g;
    const uint32_t r = 20;
    g.create(QStringLiteral("continue_dz.mf4"), r, 0);
    const Continued c = writeThenContinue(g, r, makeRecords(250, r), makeRecords(75, r), compressed(2000, r, 5),
                                          compressed(2000, r, 5));
    ASSERT_EQ(c.before.size(), 3);
    ASSERT_EQ(c.after.size(), 4);
    EXPECT_EQ(intOf(c.after, 2, "position"), intOf(c.before, 2, "position")) << "written again where it was cut";
    EXPECT_EQ(intOf(c.after, 2, "org_length"), 2000);
    EXPECT_EQ(intOf(c.after, 3, "org_length"), 500);
    EXPECT_EQ(cycleCountOf(c.summary), 325);
}

// A full last block stays listed; the slot count given is kept (a new list would get at least 5).
TEST(M4DZStreamEx, KeepsAFullLastBlockAndTheSlotCount)
{
    GroupFile g;
    const uint32_t r = 10;
    g.create(QStringLiteral("continue_dz_full.mf4"), r, 0);
    const Continued c =
        writeThenContinue(g, r, makeRecords(60, r), makeRecords(35, r), compressed(100, r, 5), compressed(100, r, 2));
    ASSERT_EQ(c.after.size(), 10);
    EXPECT_EQ(blocksPerDL(c.after), (std::vector<int>{5, 2, 2, 1}))
        << "the full sixth block stays listed; its DL and the new ones take 2 data links each";
}

TEST(M4DZStreamEx, RefusesDataItCannotContinue)
{
    expectRefused("a single data block", plain(1000, 0), compressed(1000, 20, 5));
    expectRefused("a plain list", plain(1000, 5), compressed(1000, 20, 5));
    expectRefused("a last block larger than the new block size", compressed(1000, 20, 5), compressed(500, 20, 5));
}

} // namespace

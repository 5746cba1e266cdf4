#include "mdf4_test_util.h"

#include <QFileInfo>
#include <QJsonArray>

using namespace mdf4test;

namespace {

QJsonArray blocksOf(const QJsonObject& summary)
{
    return groupOf(summary, 0).value(QStringLiteral("data_blocks")).toArray();
}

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
    bool finish(std::unique_ptr<m4DataStream> s, uint64_t cycles, bool finishBlock)
    {
        return finishStream(file, std::move(s), cycles, finishBlock);
    }
};

// A list continued after the file was closed and opened again: the last block, shorter than the block size,
// takes the new data in place (it ends the file, or exactly its reserved rest follows), then new blocks follow.
TEST(M4DataStreamEx, ContinuesTheLastBlockInPlace)
{
    for (bool finishFirst : {false, true}) {
        GroupFile g;
        const uint32_t r = 20;
        g.create(QStringLiteral("continue_dt.mf4"), r, 0);
        const QByteArray first = makeRecords(75, r), second = makeRecords(35, r);
        std::unique_ptr<m4DataStream> s = g.dg->createDataStream(1000, 5);
        ASSERT_TRUE(GroupFile::writeAll(*s, first, r));
        ASSERT_TRUE(finishStream(g.file, std::move(s), 75, finishFirst));
        const QJsonArray before = blocksOf(expectValidFile(g.path));
        ASSERT_EQ(before.size(), 2);

        Continuation c;
        ASSERT_TRUE(c.open(g.path));
        std::unique_ptr<m4DataStream> more = std::make_unique<m4DataStreamEx>(c.dg.get(), 1000, 5, M4ID_DT);
        ASSERT_TRUE(more->isValid()) << finishFirst;
        ASSERT_TRUE(GroupFile::writeAll(*more, second, r));
        ASSERT_TRUE(c.finish(std::move(more), 35, false));

        const QJsonObject summary = expectValidFile(g.path);
        expectReadsBack(g.path, 0, first + second);
        const QJsonArray after = blocksOf(summary);
        ASSERT_EQ(after.size(), 3);
        EXPECT_EQ(intOf(after, 1, "position"), intOf(before, 1, "position")) << "grown where it lies";
        EXPECT_EQ(intOf(after, 1, "org_length"), 1000);
        EXPECT_EQ(intOf(after, 2, "org_length"), 200);
        EXPECT_EQ(groupOf(summary, 0).value(QStringLiteral("channel_groups")).toArray().at(0).toObject()
                      .value(QStringLiteral("cycle_count")).toInt(), 110);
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
    const QByteArray first = makeRecords(30, r), second = makeRecords(50, r);
    std::unique_ptr<m4DataStream> s = g.dg->createDataStream(100, 5);
    ASSERT_TRUE(GroupFile::writeAll(*s, first, r));
    ASSERT_TRUE(finishStream(g.file, std::move(s), 30, false));

    Continuation c;
    ASSERT_TRUE(c.open(g.path));
    std::unique_ptr<m4DataStream> more = c.dg->createDataStreamEx(100, 4);
    ASSERT_TRUE(GroupFile::writeAll(*more, second, r));
    ASSERT_TRUE(c.finish(std::move(more), 50, true));
    const QJsonArray blocks = blocksOf(expectValidFile(g.path));
    expectReadsBack(g.path, 0, first + second);
    ASSERT_EQ(blocks.size(), 8);
    EXPECT_EQ(blocksPerDL(blocks), (std::vector<int>{4, 4}))
        << "the first DL grows in its own room to 4 slots, the new one gets 4 (not raised to 5)";
}

// What a plain stream cannot take over without losing data it refuses, writing nothing.
TEST(M4DataStreamEx, RefusesListsItCannotContinue)
{
    const struct {
        const char* name;
        bool compressed;  // the existing data is a DZ list
        uint32_t dlSlots; // of the existing data; 0: one single block
        uint32_t newBlockSize;
        uint32_t newSlots;
    } cases[] = {
        {"one single block over existing data", false, 5, 1000, 0},
        {"a single data block", false, 0, 1000, 5},
        {"blocks of another length", false, 5, 500, 5},
        {"a compressed list", true, 5, 1000, 5},
    };
    for (const auto& c : cases) {
        GroupFile g;
        g.create(QStringLiteral("refused.mf4"), 20, 0);
        std::unique_ptr<m4DataStream> s;
        if (c.compressed)
            s = g.dg->createDZStreamEx(1000, 20, c.dlSlots);
        else
            s = g.dg->createDataStream(1000, c.dlSlots);
        ASSERT_TRUE(GroupFile::writeAll(*s, makeRecords(10, 20), 20));
        ASSERT_TRUE(finishStream(g.file, std::move(s), 10));
        const QByteArray before = readAll(g.path);
        Continuation cont;
        ASSERT_TRUE(cont.open(g.path));
        auto more = std::make_unique<m4DataStreamEx>(cont.dg.get(), c.newBlockSize, c.newSlots, M4ID_DT);
        EXPECT_FALSE(more->isValid()) << c.name;
        EXPECT_FALSE(more->write(20, makeRecords(1, 20).constData())) << c.name;
        more->release();
        more.reset();
        EXPECT_EQ(cont.file.close(), 0);
        EXPECT_TRUE(readAll(g.path) == before) << c.name << ": nothing written";
    }
}

// A compressed list continued: the last block, not full, is read back, cut off the file and written again as
// the beginning of the next block.
TEST(M4DZStreamEx, ContinuesACompressedList)
{
    GroupFile g;
    const uint32_t r = 20;
    g.create(QStringLiteral("continue_dz.mf4"), r, 0);
    const QByteArray first = makeRecords(250, r), second = makeRecords(75, r);
    std::unique_ptr<m4DataStream> s = g.dg->createDZStreamEx(2000, r, 5);
    ASSERT_TRUE(GroupFile::writeAll(*s, first, r));
    ASSERT_TRUE(finishStream(g.file, std::move(s), 250));
    const QJsonArray before = blocksOf(expectValidFile(g.path));
    ASSERT_EQ(before.size(), 3);
    const qint64 sizeBefore = QFileInfo(g.path).size();

    Continuation c;
    ASSERT_TRUE(c.open(g.path));
    std::unique_ptr<m4DataStream> more = c.dg->createDZStreamEx(2000, r, 5);
    ASSERT_TRUE(more->isValid());
    EXPECT_LT(c.file.size(), static_cast<uint64_t>(sizeBefore)) << "the short last block is cut off the file";
    ASSERT_TRUE(GroupFile::writeAll(*more, second, r));
    ASSERT_TRUE(c.finish(std::move(more), 75, true));

    const QJsonObject summary = expectValidFile(g.path);
    expectReadsBack(g.path, 0, first + second);
    const QJsonArray after = blocksOf(summary);
    ASSERT_EQ(after.size(), 4);
    EXPECT_EQ(intOf(after, 2, "position"), intOf(before, 2, "position")) << "written again where it was cut";
    EXPECT_EQ(intOf(after, 2, "org_length"), 2000);
    EXPECT_EQ(intOf(after, 3, "org_length"), 500);
    EXPECT_EQ(groupOf(summary, 0).value(QStringLiteral("channel_groups")).toArray().at(0).toObject()
                  .value(QStringLiteral("cycle_count")).toInt(), 325);
}

// A full last block stays listed; the slot count given is kept (a new list would get at least 5).
TEST(M4DZStreamEx, KeepsAFullLastBlockAndTheSlotCount)
{
    GroupFile g;
    const uint32_t r = 10;
    g.create(QStringLiteral("continue_dz_full.mf4"), r, 0);
    const QByteArray first = makeRecords(60, r), second = makeRecords(35, r);
    std::unique_ptr<m4DataStream> s = g.dg->createDZStreamEx(100, r, 5);
    ASSERT_TRUE(GroupFile::writeAll(*s, first, r));
    ASSERT_TRUE(finishStream(g.file, std::move(s), 60));

    Continuation c;
    ASSERT_TRUE(c.open(g.path));
    std::unique_ptr<m4DataStream> more = c.dg->createDZStreamEx(100, r, 2);
    ASSERT_TRUE(GroupFile::writeAll(*more, second, r));
    ASSERT_TRUE(c.finish(std::move(more), 35, true));
    const QJsonArray blocks = blocksOf(expectValidFile(g.path));
    expectReadsBack(g.path, 0, first + second);
    ASSERT_EQ(blocks.size(), 10);
    EXPECT_EQ(blocksPerDL(blocks), (std::vector<int>{5, 2, 2, 1}))
        << "the full sixth block stays listed; its DL and the new ones take 2 data links each";
}

TEST(M4DZStreamEx, RefusesDataItCannotContinue)
{
    const struct {
        const char* name;
        bool plain;
        uint32_t dlSlots;
        uint32_t newBlockSize;
    } cases[] = {
        {"a single data block", true, 0, 1000},
        {"a plain list", true, 5, 1000},
        {"a last block larger than the new block size", false, 5, 500},
    };
    for (const auto& c : cases) {
        GroupFile g;
        g.create(QStringLiteral("dz_refused.mf4"), 20, 0);
        std::unique_ptr<m4DataStream> s;
        if (c.plain)
            s = g.dg->createDataStream(1000, c.dlSlots);
        else
            s = g.dg->createDZStreamEx(1000, 20, c.dlSlots);
        ASSERT_TRUE(GroupFile::writeAll(*s, makeRecords(10, 20), 20));
        ASSERT_TRUE(finishStream(g.file, std::move(s), 10));
        const QByteArray before = readAll(g.path);
        Continuation cont;
        ASSERT_TRUE(cont.open(g.path));
        std::unique_ptr<m4DataStream> more = cont.dg->createDZStreamEx(c.newBlockSize, 20, 5);
        EXPECT_FALSE(more->isValid()) << c.name;
        EXPECT_FALSE(more->write(20, makeRecords(1, 20).constData())) << c.name;
        more->release();
        more.reset();
        EXPECT_EQ(cont.file.close(), 0);
        EXPECT_TRUE(readAll(g.path) == before) << c.name << ": nothing written";
    }
}

} // namespace

/*
 * Exercises writing of MDF4 files from create to close and checks the raw bytes that readAll
 * returns, so a mistake shared by the library's writer and reader can still show. A test typically
 * hangs blocks under getHD() with addDG, addCG and addChannel, writes the parent again after its
 * child was placed, closes the file and follows the links by position. Blocks are handed over as
 * unique_ptr and the plain pointers that come back belong to their parent, so positions are noted
 * as numbers. The default write limit also holds for files created later, so it is put back right
 * after its use.
 */
#include "mdf4_test_util.h"

#include <QFileInfo>

using namespace mdf4test;

namespace {

TEST(MDF4File, CreateWritesIdentificationAndHeaderBlock)
{
    const QString path = vkdtest::outputPath(QStringLiteral("created.mf4"));
    MDF4File file;
    ASSERT_TRUE(file.create(path, "WrtrEx", 410));
    ASSERT_EQ(file.close(), 0);
    const QByteArray b = readAll(path);
    // The identification block is 64 bytes: 24 of text, 4 zero bytes, the version as a
    // little-endian 16-bit number (0x019A is 410) and 34 more zeros. The last four of these hold
    // the marks of an unfinished file, so the comparison also shows that close() cleared them.
    QByteArray id("MDF     4.10    WrtrEx  ");
    id += QByteArray(4, '\0');
    id += QByteArray("\x9A\x01", 2);
    id += QByteArray(34, '\0');
    EXPECT_EQ(b.left(64).toHex(), id.toHex());
    EXPECT_EQ(b.mid(64, 4), "##HD");
    // 104 is 24 bytes of block header, 6 links of 8 bytes and a 32-byte record. With the 64 bytes
    // in front of it the file ends at 168, so nothing else was written.
    EXPECT_EQ(hdrLen(b, 64), 104u);
    EXPECT_EQ(hdrLinks(b, 64), 6u);
    EXPECT_EQ(b.size(), 168);
}

TEST(MDF4File, ProgramIdentifierAndVersionText)
{
    // The program name takes exactly eight characters: a shorter one is filled with spaces, a
    // longer one is cut (ABCDEFGHIJ becomes ABCDEFGH), and a null pointer gives mdflib.
    const struct {
        const char* prog;
        int version;
        const char* expected;
    } cases[] = {
        {"WrtrEx", 410, "4.10    WrtrEx  "},
        {"ABCDEFGHIJ", 410, "4.10    ABCDEFGH"},
        {nullptr, 411, "4.11    mdflib  "},
    };
    for (const auto& c : cases) {
        const QString path = vkdtest::outputPath(QStringLiteral("prog.mf4"));
        MDF4File file;
        ASSERT_TRUE(file.create(path, c.prog, c.version));
        file.close();
        EXPECT_EQ(readAll(path).mid(8, 16), QByteArray(c.expected)) << (c.prog ? c.prog : "null");
    }
}

namespace {
// A file of 5000 bytes 'x' at path, as someone else's.
void writeOtherFile(const QString& path)
{
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    ASSERT_EQ(old.write(QByteArray(5000, 'x')), 5000);
}
} // namespace

TEST(MDF4File, CreateReplacesAnExistingFile)
{
    const QString path = vkdtest::outputPath(QStringLiteral("replaced.mf4"));
    writeOtherFile(path);
    MDF4File file;
    ASSERT_TRUE(file.create(path, "WrtrEx", 410));
    file.close();
    EXPECT_EQ(QFileInfo(path).size(), 168);
}

// Exclusive: an existing file is neither replaced nor removed, whatever else fails.
TEST(MDF4File, ExclusiveCreateLeavesAnExistingFileAlone)
{
    const QString path = vkdtest::outputPath(QStringLiteral("theirs.mf4"));
    writeOtherFile(path);
    MDF4File file;
    EXPECT_FALSE(file.create(path, "WrtrEx", 410, true));
    EXPECT_EQ(file.lastError(), EEXIST);
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(readAll(path), QByteArray(5000, 'x'));

    const QString fresh = vkdtest::outputPath(QStringLiteral("fresh.mf4"));
    // A file left by an earlier run would make the exclusive create fail. The same MDF4File object
    // is used again, so a refused create must leave it ready for another one.
    QFile::remove(fresh);
    ASSERT_TRUE(file.create(fresh, "WrtrEx", 410, true));
    EXPECT_EQ(file.close(), 0);
    EXPECT_EQ(QFileInfo(fresh).size(), 168);
}

TEST(MDF4File, FailedCreateLeavesNoFile)
{
    MDF4File file;
    EXPECT_FALSE(file.create(vkdtest::outputPath(QStringLiteral("no/such/dir/x.mf4")), "WrtrEx", 410));
    EXPECT_FALSE(file.isOpen());

    const QString path = vkdtest::outputPath(QStringLiteral("full.mf4"));
    mDirectFile::setDefaultWriteLimit(100); // room for the identification block, not for the header block
    const bool created = file.create(path, "WrtrEx", 410);
    // Put back before the first check, so that a failure cannot leave the limit on for the
    // following tests; the result waits in created meanwhile.
    mDirectFile::setDefaultWriteLimit(UINT64_MAX);
    EXPECT_FALSE(created);
    EXPECT_FALSE(QFile::exists(path));
}

TEST(MDF4File, OpenChecksIdentification)
{
    const QString path = vkdtest::outputPath(QStringLiteral("open.mf4"));
    {
        // There is no close() here: the reader below accepts only a finished file, so it relies on
        // the destructor to finish this one.
        MDF4File file;
        ASSERT_TRUE(file.create(path, "WrtrEx", 410));
        file.getHD().hd_start_time_ns = 42;
        file.getHD().write(true, true);
    }
    MDF4File reader;
    ASSERT_TRUE(reader.open(path, false));
    EXPECT_EQ(reader.getID().id_ver, 410);
    EXPECT_EQ(reader.getHD().hd_start_time_ns, 42u);
    reader.close();

    // Each entry spoils one thing that open checks: offset 3 is the first blank after MDF in the
    // signature, offset 28 the version number, set to 0x018F, which is 399, and offset 66 the
    // letters of the header block's tag. The damage goes into a new copy each time, so the entries
    // do not add up.
    const struct {
        int offset;
        QByteArray bytes;
    } damages[] = {{3, QByteArray("X")}, {28, QByteArray("\x8F\x01", 2)}, {66, QByteArray("DG")}};
    for (const auto& d : damages) {
        QByteArray b = readAll(path);
        b.replace(d.offset, d.bytes.size(), d.bytes);
        const QString damaged = vkdtest::outputPath(QStringLiteral("damaged.mf4"));
        QFile f(damaged);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(b);
        f.close();
        MDF4File other;
        EXPECT_FALSE(other.open(damaged, false)) << "damage at " << d.offset;
        EXPECT_FALSE(other.isOpen());
    }
}

TEST(MDF4File, DataGroupChainKeepsOnlyTheLastGroup)
{
    const QString path = vkdtest::outputPath(QStringLiteral("chain.mf4"));
    MDF4File file;
    createWithHistory(file, path);
    uint64_t pos[3];
    for (uint64_t& p : pos) {
        M4DGBlock* dg = file.getHD().addDG(std::make_unique<M4DGBlock>());
        ASSERT_NE(dg, nullptr);
        p = dg->getPosition();
        file.getHD().write(true, true);
        M4CGBlock* cg = dg->addCG(std::make_unique<M4CGBlock>());
        dg->write(true, true);
        addChannel(cg, "Value", 8);
    }
    EXPECT_EQ(file.getHD().getLastDG()->getPosition(), pos[2]);
    ASSERT_EQ(file.close(), 0);
    const QByteArray b = readAll(path);
    EXPECT_EQ(link(b, 64, HD_DG_FIRST), pos[0]);
    // Checked on the bytes, since the next link has to be put into a group that was already
    // written when its successor arrives.
    EXPECT_EQ(link(b, static_cast<qint64>(pos[0]), DG_DG_NEXT), pos[1]);
    EXPECT_EQ(link(b, static_cast<qint64>(pos[1]), DG_DG_NEXT), pos[2]);
    EXPECT_EQ(link(b, static_cast<qint64>(pos[2]), DG_DG_NEXT), 0u);
    expectValidFile(path);
}

// Data groups without a channel group are left out of the chain when the file is closed, wherever they lie:
// first, in the middle, last (still in memory), or all of them.
TEST(MDF4File, DataGroupsWithoutChannelGroupLeaveTheChain)
{
    // kept lists the indexes of the groups that must remain. For ECEC these are 1 and 3: the
    // header has to point at the second group, that one at the fourth, and the fourth at nothing.
    // For EEE the header's link has to become zero.
    const struct {
        const char* shape; // one letter per data group: C with a channel group, E without
        std::vector<int> kept;
    } cases[] = {{"ECEC", {1, 3}}, {"CEEC", {0, 3}}, {"CCE", {0, 1}}, {"EEE", {}}, {"C", {0}}};
    for (const auto& c : cases) {
        const QString path = vkdtest::outputPath(QStringLiteral("empty_groups.mf4"));
        MDF4File file;
        createWithHistory(file, path);
        std::vector<uint64_t> pos;
        for (const char* k = c.shape; *k; ++k) {
            M4DGBlock* dg = file.getHD().addDG(std::make_unique<M4DGBlock>());
            pos.push_back(dg->getPosition());
            file.getHD().write(true, true);
            if (*k == 'C') {
                M4CGBlock* cg = dg->addCG(std::make_unique<M4CGBlock>());
                // k[1] is the terminating zero at the last letter. Leaving the write out there
                // means that close() itself has to notice a channel group the file does not show
                // yet.
                if (k[1]) // the last group's channel group is only in memory
                    dg->write(true, true);
                addChannel(cg, "Value", 8);
            }
        }
        ASSERT_EQ(file.close(), 0) << c.shape;
        const QByteArray b = readAll(path);
        std::vector<uint64_t> chain;
        // Follows link 0 of a data group, which is its next link. The bound of 10 ends the walk if
        // a wrong link makes a circle; the longest shape has four groups.
        for (uint64_t at = link(b, 64, HD_DG_FIRST); at && chain.size() < 10; at = link(b, static_cast<qint64>(at), 0))
            chain.push_back(at);
        std::vector<uint64_t> expected;
        for (int i : c.kept)
            expected.push_back(pos[static_cast<size_t>(i)]);
        EXPECT_EQ(chain, expected) << c.shape;
        expectValidFile(path);
        // Every data group left has its channel group, and its channel is read back by name.
        MDF4File reader;
        ASSERT_TRUE(reader.open(path, false)) << c.shape;
        for (size_t i = 0; i < c.kept.size(); ++i) {
            std::unique_ptr<M4DGBlock> dg = loadDataGroup(reader, static_cast<int>(i));
            ASSERT_NE(dg, nullptr) << c.shape;
            std::unique_ptr<M4CGBlock> cg = reader.loadLinkedAs<M4CGBlock>(*dg, DG_CG_FIRST);
            ASSERT_NE(cg, nullptr) << c.shape << " group " << i;
            EXPECT_EQ(channelNames(reader, *cg), QStringList{QStringLiteral("Value")}) << c.shape << " group " << i;
        }
    }
}

// Readers refuse nameless channels and channel groups without channels. On close, a nameless channel (or one
// whose name is empty) is named after its position in its group, the last one too (still in memory); a channel group
// without channels leaves its data group (which then leaves the file when it has no other group), unless it has records
// among other groups' records.
TEST(MDF4File, NamelessChannelsAreNamedAndGroupsWithoutChannelsLeave)
{
    const QString path = vkdtest::outputPath(QStringLiteral("repaired.mf4"));
    MDF4File file;
    createWithHistory(file, path);
    auto addDataGroup = [&](uint8_t recIdSize) {
        M4DGBlock* dg = file.getHD().addDG(std::make_unique<M4DGBlock>());
        dg->dg_rec_id_size = recIdSize;
        file.getHD().write(true, true);
        return dg;
    };
    auto addGroup = [](M4DGBlock* dg, uint64_t recordId, uint64_t cycles) {
        auto block = std::make_unique<M4CGBlock>();
        block->cg_record_id = recordId;
        block->cg_cycle_count = cycles;
        M4CGBlock* cg = dg->addCG(std::move(block));
        dg->write(true, true);
        return cg;
    };
    auto namelessChannel = [](M4CGBlock* cg) {
        // addChannel makes a named channel, so the name is taken off again by zeroing its link and
        // writing the channel once more. The text block stays behind with no channel pointing at
        // it.
        M4CNBlock* cn = addChannel(cg, "x", 8);
        cn->setLinkValue(CN_TX_NAME, 0);
        cn->write(true, true);
    };
    // 0: a master, two nameless channels and one whose name is empty.
    M4CGBlock* named = addGroup(addDataGroup(0), 0, 0);
    // The master takes position 0, so the three channels behind it are expected as channel_1,
    // channel_2 and channel_3.
    addChannel(named, "Timestamp", 64, CN_TYPE_MASTER);
    namelessChannel(named);
    namelessChannel(named);
    addChannel(named, "", 8);
    // 1: its only channel group has no channel: the data group goes.
    addGroup(addDataGroup(0), 0, 0);
    // 2: an empty group without records goes, one with records stays, the group with a channel stays.
    M4DGBlock* mixed = addDataGroup(1);
    // Three groups share this data: id 1 has neither channels nor records, id 2 has no channels
    // but states 3 records, id 3 has a channel and no records.
    addGroup(mixed, 1, 0);
    addGroup(mixed, 2, 3);
    addChannel(addGroup(mixed, 3, 0), "Value", 8);
    std::unique_ptr<m4DataStream> records = mixed->createDataStream(100, 0);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(records->write(1, "\x02")); // group 2's records: their record id alone
    ASSERT_TRUE(records->close(true));
    records->release();
    records.reset();
    mixed->write(true, true);
    ASSERT_EQ(file.close(), 0);

    const QJsonObject summary = expectValidFile(path);
    const QJsonArray groups = summary.value(QStringLiteral("groups")).toArray();
    ASSERT_EQ(groups.size(), 2);
    QStringList names;
    for (const auto& cn : groupOf(summary, 0)
                              .value(QStringLiteral("channel_groups"))
                              .toArray()
                              .at(0)
                              .toObject()
                              .value(QStringLiteral("channels"))
                              .toArray())
        names << cn.toObject().value(QStringLiteral("name")).toString();
    EXPECT_EQ(names, (QStringList{QStringLiteral("Timestamp"), QStringLiteral("channel_1"), QStringLiteral("channel_2"),
                                  QStringLiteral("channel_3")}));
    QList<int> recordIds;
    for (const auto& cg : groupOf(summary, 1).value(QStringLiteral("channel_groups")).toArray())
        recordIds << cg.toObject().value(QStringLiteral("record_id")).toInt();
    // Group 2 has no channel but has to stay: its id stands in the shared data, and a reader that
    // does not know the id could not step over those records.
    EXPECT_EQ(recordIds, (QList<int>{2, 3}));
}

// A file opened for writing keeps its chains: a new data group goes behind the last one in the file.
TEST(MDF4File, ChainsOfAnOpenedFileGrowAtTheirEnd)
{
    const QString path = vkdtest::outputPath(QStringLiteral("appended.mf4"));
    std::vector<uint64_t> pos;
    auto addGroup = [&](MDF4File& file) {
        M4DGBlock* dg = file.getHD().addDG(std::make_unique<M4DGBlock>());
        ASSERT_NE(dg, nullptr);
        pos.push_back(dg->getPosition());
        file.getHD().write(true, true);
        M4CGBlock* cg = dg->addCG(std::make_unique<M4CGBlock>());
        dg->write(true, true);
        addChannel(cg, "Value", 8);
    };
    {
        MDF4File file;
        createWithHistory(file, path);
        addGroup(file);
        addGroup(file);
        ASSERT_EQ(file.close(), 0);
    }
    MDF4File file;
    // The new object knows the chain only from the file. The last group there ends it with a zero
    // link, which must become the position of the third group, while the header's first link stays
    // as it is.
    ASSERT_TRUE(file.open(path, true));
    addGroup(file);
    ASSERT_EQ(file.close(), 0);
    const QByteArray b = readAll(path);
    ASSERT_EQ(pos.size(), 3u);
    EXPECT_EQ(link(b, 64, HD_DG_FIRST), pos[0]);
    EXPECT_EQ(link(b, static_cast<qint64>(pos[0]), DG_DG_NEXT), pos[1]);
    EXPECT_EQ(link(b, static_cast<qint64>(pos[1]), DG_DG_NEXT), pos[2]);
    expectValidFile(path);
}

// From create until a close that succeeded the file says it is unfinished, and what is left to do.
TEST(MDF4File, UnfinishedUntilClosedSuccessfully)
{
    const QString path = vkdtest::outputPath(QStringLiteral("unfinished.mf4"));
    MDF4File file;
    ASSERT_TRUE(file.create(path, "WrtrEx", 410));
    QByteArray b = readAll(path);
    EXPECT_EQ(b.left(8), QByteArray("UnFinMF "));
    // The flags at offset 60 name what is still open: the cycle counters, the length of the last
    // data block and the data lists. The 16 bits at 62 are for a writer's own flags and stay zero.
    EXPECT_EQ(u16(b, 60), M4_UNFIN_CG_CYCLES | M4_UNFIN_DT_LENGTH | M4_UNFIN_DL);
    EXPECT_EQ(u16(b, 62), 0u);
    ASSERT_EQ(file.close(), 0);
    b = readAll(path);
    EXPECT_EQ(b.left(8), QByteArray("MDF     "));
    EXPECT_EQ(u16(b, 60), 0u);

    // Opened for writing it is unfinished again until closed.
    ASSERT_TRUE(file.open(path, true));
    EXPECT_EQ(readAll(path).left(8), QByteArray("UnFinMF "));
    ASSERT_EQ(file.close(), 0);
    EXPECT_EQ(readAll(path).left(8), QByteArray("MDF     "));
    ASSERT_TRUE(file.open(path, false));
    ASSERT_EQ(file.close(), 0);
    EXPECT_EQ(readAll(path).left(8), QByteArray("MDF     ")) << "reading writes nothing";

    // A write that failed leaves the file unfinished.
    MDF4File failing;
    ASSERT_TRUE(failing.create(path, "WrtrEx", 410));
    // 170 leaves two bytes behind the 168 of identification and header block, so the text block is
    // the first write that fails, and close() has to remember it.
    failing.setWriteLimit(170);
    M4TXBlock tx("too long for the disk");
    tx.save(&failing, M4_SAVE_ALL);
    EXPECT_TRUE(failing.hasFailed());
    EXPECT_EQ(failing.close(), -1);
    b = readAll(path);
    EXPECT_EQ(b.left(8), QByteArray("UnFinMF "));
    MDF4File reader;
    EXPECT_FALSE(reader.open(path, false)) << "an unfinished file is not opened as complete";
}

// An HD block too short for its own fixed record (length 72 with 6 links) fails the open: writing its time
// fields would otherwise overrun it.
TEST(MDF4File, OpenRefusesAHeaderBlockShorterThanItsRecord)
{
    const QString path = vkdtest::outputPath(QStringLiteral("short_hd.mf4"));
    {
        MDF4File file;
        createWithHistory(file, path);
        ASSERT_EQ(file.close(), 0);
    }
    QByteArray b = readAll(path);
    // 72 is 24 bytes of header and 6 links of 8 bytes, which leaves none of the 32 record bytes.
    // The length stands 8 bytes into the block, behind the four letters of the tag and four
    // reserved bytes.
    const uint64_t shortLength = 72;
    b.replace(64 + 8, 8, QByteArray(reinterpret_cast<const char*>(&shortLength), 8));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(b);
    f.close();
    MDF4File file;
    // Opened for writing on purpose: a successful open would mark the file unfinished, so
    // unchanged bytes show that the block is checked before anything is written.
    EXPECT_FALSE(file.open(path, true));
    EXPECT_FALSE(file.setStartTime(m4FileTime{M4_FILETIME_1970}));
    EXPECT_EQ(readAll(path), b) << "nothing written";
}

TEST(MDF4File, AddCNWithKeepHandsThePreviousChannelBack)
{
    MDF4File file;
    createWithHistory(file, vkdtest::outputPath(QStringLiteral("keep.mf4")));
    M4DGBlock* dg = file.getHD().addDG(std::make_unique<M4DGBlock>());
    M4CGBlock* cg = dg->addCG(std::make_unique<M4CGBlock>());
    M4CNBlock* first = cg->addCN(std::make_unique<M4CNBlock>());
    std::unique_ptr<M4CNBlock> kept;
    // kept takes over the ownership of the first channel, so first may still be used below once
    // the check has shown that both are the same object.
    M4CNBlock* second = cg->addCN(std::make_unique<M4CNBlock>(), &kept);
    ASSERT_EQ(kept.get(), first);
    EXPECT_EQ(kept->getLink(CN_CN_NEXT), second->getPosition());
    EXPECT_EQ(cg->getLink(CG_CN_FIRST), first->getPosition());
    EXPECT_EQ(cg->getLastCN(), second);
}

TEST(MDF4File, AddCGWithNullRewritesTheDataGroup)
{
    const QString path = vkdtest::outputPath(QStringLiteral("nullcg.mf4"));
    MDF4File file;
    ASSERT_TRUE(file.create(path, "WrtrEx", 410));
    M4DGBlock* dg = file.getHD().addDG(std::make_unique<M4DGBlock>());
    const uint64_t p = dg->getPosition();
    dg->dg_rec_id_size = 1;
    EXPECT_EQ(dg->addCG(nullptr), nullptr);
    file.close();
    // 24 bytes of header and 4 links of 8 bytes lie before the record, whose first byte is the id
    // size. Without a channel group the data group has left the chain by now, but its block still
    // lies at p.
    EXPECT_EQ(u8(readAll(path), static_cast<qint64>(p) + 24 + 32), 1);
}

TEST(MDF4File, CycleCountersAreKeyedByRecordIdAndZeroIsNotWritten)
{
    const QString path = vkdtest::outputPath(QStringLiteral("counters.mf4"));
    MDF4File file;
    ASSERT_TRUE(file.create(path, "WrtrEx", 410));
    M4DGBlock* dg = file.getHD().addDG(std::make_unique<M4DGBlock>());
    M4CGBlock* a = dg->addCG(std::make_unique<M4CGBlock>());
    const uint64_t posA = a->getPosition();
    a->cg_cycle_count = 5;
    a->write(true, true);
    // Registers a under record id 1. Registering b under the same id further down replaces the
    // entry, so the 7 cycles go to b and a keeps the 5 it was written with.
    file.registerCycleCounter(a, 1);
    M4CGBlock* b = dg->addCG(std::make_unique<M4CGBlock>());
    const uint64_t posB = b->getPosition();
    file.registerCycleCounter(b, 1);
    file.addCycles(7, 1);
    file.addCycles(3, 2); // no such record id: nothing
    M4CGBlock* c = dg->addCG(std::make_unique<M4CGBlock>());
    c->cg_cycle_count = 0;
    c->write(true, true);
    file.registerCycleCounter(c, 3);
    EXPECT_TRUE(file.writeCycleCounters());
    file.close();
    const QByteArray bytes = readAll(path);
    // The cycle count is the second 8-byte field of the record, behind the record id. These groups
    // have no channels and leave the chain on close, so they are read by the positions noted
    // above.
    EXPECT_EQ(u64(bytes, rec(bytes, static_cast<qint64>(posA)) + 8), 5u) << "replaced entry is not written";
    EXPECT_EQ(u64(bytes, rec(bytes, static_cast<qint64>(posB)) + 8), 7u);
    EXPECT_EQ(file.getCycleCount(3), 0u);
}

TEST(MDF4File, StartTimeFromFileTime)
{
    const QString path = vkdtest::outputPath(QStringLiteral("start.mf4"));
    MDF4File file;
    ASSERT_TRUE(file.create(path, "WrtrEx", 410));
    // A file time counts steps of 100 ns, so 10,000,000 of them are one second, stored as
    // 1,000,000,000 ns since 1970.
    ASSERT_TRUE(file.setStartTime(m4FileTime{M4_FILETIME_1970 + 10000000ull}));
    file.close();
    EXPECT_EQ(u64(readAll(path), 64 + 24 + 48), 1000000000u);
}

} // namespace

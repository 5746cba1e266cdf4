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
    QByteArray id("MDF     4.10    WrtrEx  ");
    id += QByteArray(4, '\0');
    id += QByteArray("\x9A\x01", 2);
    id += QByteArray(34, '\0');
    EXPECT_EQ(b.left(64).toHex(), id.toHex());
    EXPECT_EQ(b.mid(64, 4), "##HD");
    EXPECT_EQ(hdrLen(b, 64), 104u);
    EXPECT_EQ(hdrLinks(b, 64), 6u);
    EXPECT_EQ(b.size(), 168);
}

TEST(MDF4File, ProgramIdentifierAndVersionText)
{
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

TEST(MDF4File, CreateReplacesAnExistingFile)
{
    const QString path = vkdtest::outputPath(QStringLiteral("replaced.mf4"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(5000, 'x'));
    }
    MDF4File file;
    ASSERT_TRUE(file.create(path, "WrtrEx", 410));
    file.close();
    EXPECT_EQ(QFileInfo(path).size(), 168);
}

TEST(MDF4File, FailedCreateLeavesNoFile)
{
    MDF4File file;
    EXPECT_FALSE(file.create(vkdtest::outputPath(QStringLiteral("no/such/dir/x.mf4")), "WrtrEx", 410));
    EXPECT_FALSE(file.isOpen());

    const QString path = vkdtest::outputPath(QStringLiteral("full.mf4"));
    mDirectFile::setDefaultWriteLimit(100); // room for the identification block, not for the header block
    const bool created = file.create(path, "WrtrEx", 410);
    mDirectFile::setDefaultWriteLimit(UINT64_MAX);
    EXPECT_FALSE(created);
    EXPECT_FALSE(QFile::exists(path));
}

TEST(MDF4File, OpenChecksIdentification)
{
    const QString path = vkdtest::outputPath(QStringLiteral("open.mf4"));
    {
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
    }
    EXPECT_EQ(file.getHD().getLastDG()->getPosition(), pos[2]);
    ASSERT_EQ(file.close(), 0);
    const QByteArray b = readAll(path);
    EXPECT_EQ(link(b, 64, HD_DG_FIRST), pos[0]);
    EXPECT_EQ(link(b, static_cast<qint64>(pos[0]), DG_DG_NEXT), pos[1]);
    EXPECT_EQ(link(b, static_cast<qint64>(pos[1]), DG_DG_NEXT), pos[2]);
    EXPECT_EQ(link(b, static_cast<qint64>(pos[2]), DG_DG_NEXT), 0u);
    expectValidFile(path);
}

TEST(MDF4File, AddCNWithKeepHandsThePreviousChannelBack)
{
    MDF4File file;
    createWithHistory(file, vkdtest::outputPath(QStringLiteral("keep.mf4")));
    M4DGBlock* dg = file.getHD().addDG(std::make_unique<M4DGBlock>());
    M4CGBlock* cg = dg->addCG(std::make_unique<M4CGBlock>());
    M4CNBlock* first = cg->addCN(std::make_unique<M4CNBlock>());
    std::unique_ptr<M4CNBlock> kept;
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
    EXPECT_EQ(u64(bytes, rec(bytes, static_cast<qint64>(posA)) + 8), 5u) << "replaced entry is not written";
    EXPECT_EQ(u64(bytes, rec(bytes, static_cast<qint64>(posB)) + 8), 7u);
    EXPECT_EQ(file.getCycleCount(3), 0u);
}

TEST(MDF4File, StartTimeFromFileTime)
{
    const QString path = vkdtest::outputPath(QStringLiteral("start.mf4"));
    MDF4File file;
    ASSERT_TRUE(file.create(path, "WrtrEx", 410));
    ASSERT_TRUE(file.setStartTime(m4FileTime{M4_FILETIME_1970 + 10000000ull}));
    file.close();
    EXPECT_EQ(u64(readAll(path), 64 + 24 + 48), 1000000000u);
}

} // namespace

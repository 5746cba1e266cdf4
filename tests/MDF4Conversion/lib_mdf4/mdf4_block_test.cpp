/*
 * Checks where MDF4 blocks land in the file, how links, writes and loads treat them, and how a
 * growing array fills itself. The BlockTest cases start from a newly created file whose header
 * block occupies bytes 64 to 168, so the first block a case saves lands at 168 and offsets can be
 * stated as plain numbers. Results are checked on the objects, through the sizes the file reports,
 * or in the raw bytes once close() has run. Cases that break an invariant on purpose declare an
 * AssertRecorder first and then compare its list of failures.
 */
#include "mdf4_test_util.h"

using namespace mdf4test;

namespace {

// A block with nothing but its header.
class EmptyBlock : public m4Block {
public:
    // Zero links and no variable data leave just the 24 byte header, which is why this block spans
    // 200 to 224 in the placement test.
    EmptyBlock() : m4Block(0) {}
    uint64_t getVarSize() const override { return 0; }
    const void* getVarData(uint32_t, uint64_t&) override { return nullptr; }
    bool readVarData(uint64_t, uint64_t) override { return true; }
};

class BlockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = vkdtest::outputPath(QStringLiteral("blocks.mf4"));
        ASSERT_TRUE(file.create(path, "WrtrEx", 410));
    }
    MDF4File file;
    QString path;
};

TEST_F(BlockTest, PlacementFollowsTheHeaderBlockAtEightByteSteps)
{
    EXPECT_EQ(file.getHD().getPosition(), 64u);
    M4TXBlock tx("ab");
    // The text takes 24 + 3 = 27 bytes with its terminating zero and ends at 195, so the next
    // block starts at 200, the next multiple of eight.
    EXPECT_EQ(tx.save(&file, M4_SAVE_ALL), 168u);
    EmptyBlock empty;
    EXPECT_EQ(empty.save(&file, M4_SAVE_ALL), 200u);
    ASSERT_EQ(file.close(), 0);
    const QByteArray b = readAll(path);
    EXPECT_EQ(hdrLen(b, 64), 104u);
    EXPECT_EQ(tag(b, 168), "TX");
    EXPECT_EQ(hdrLen(b, 168), 27u);
    EXPECT_EQ(b.mid(192, 3), QByteArray("ab\0", 3));
    EXPECT_EQ(hdrLen(b, 200), 24u);
    EXPECT_EQ(hdrLinks(b, 200), 0u);
    EXPECT_EQ(b.size(), 224);
}

TEST_F(BlockTest, SecondSaveDoesNotMoveAndPlacingWritesNothing)
{
    M4CNBlock cn;
    const uint64_t p = cn.save(&file, M4_SAVE_PLACE);
    EXPECT_EQ(p, 168u);
    EXPECT_EQ(file.size(), 168u) << "placing writes nothing";
    // The end already counts the 160 bytes of the CN although the file is still 168 bytes long;
    // the later save fills that space at the same position.
    EXPECT_EQ(file.getEnd(), 168u + 160u);
    EXPECT_EQ(cn.save(&file, M4_SAVE_ALL), p);
    EXPECT_EQ(file.size(), 328u);
}

TEST_F(BlockTest, SetLinkStoresOnlyIntoAnEmptySlotAndGrowsTheTable)
{
    M4DGBlock dg;
    dg.save(&file, M4_SAVE_ALL);
    M4TXBlock first("first"), second("second");
    EXPECT_TRUE(dg.setLink(first, DG_MD_COMMENT));
    EXPECT_FALSE(dg.setLink(second, DG_MD_COMMENT));
    EXPECT_EQ(dg.getLink(DG_MD_COMMENT), first.getPosition());
    EXPECT_EQ(second.getPosition(), 0u) << "a refused link saves nothing";
    M4TXBlock third("third");
    // Slot 6 lies past the end of the table, so the table grows to 7 links and the skipped slots
    // read as 0.
    EXPECT_TRUE(dg.setLink(third, 6));
    EXPECT_EQ(dg.getLinkCount(), 7u);
    EXPECT_EQ(dg.getLink(6), third.getPosition());
    EXPECT_EQ(dg.getLink(5), 0u);
}

TEST_F(BlockTest, WritingAnUnplacedBlockFails)
{
    M4TXBlock tx("x");
    EXPECT_FALSE(tx.write(true, false));
    EXPECT_EQ(tx.writeHeader(), 0u);
    EmptyBlock unbound;
    EXPECT_EQ(unbound.save(nullptr, M4_SAVE_ALL), 0u);
}

// A block read from a file must hold its type's links and fixed record: writing one that does not would overrun
// the space it owns.
TEST_F(BlockTest, LoadRefusesABlockShorterThanItsType)
{
    const struct {
        uint64_t links;
        uint64_t recordBytes;
        bool loads;
    } cases[] = {{6, 32, true}, {6, 16, false}, {6, 0, false}, {5, 40, false}, {7, 32, true}};
    // The {5, 40} case has the same 104 bytes as {6, 32}, so the total length alone cannot decide;
    // the link count has to be checked as well. An extra link, as in {7, 32}, is accepted and
    // kept.
    for (const auto& c : cases) {
        QByteArray raw(static_cast<int>(24 + 8 * c.links + c.recordBytes), '\0');
        const uint64_t len = static_cast<uint64_t>(raw.size()), id = 7;
        std::memcpy(raw.data(), "##CG", 4);
        std::memcpy(raw.data() + 8, &len, 8);
        std::memcpy(raw.data() + 16, &c.links, 8);
        // The id is the first field of the record; without this test the case with no record bytes
        // would copy past the end of raw.
        if (c.recordBytes >= 8)
            std::memcpy(raw.data() + 24 + 8 * c.links, &id, 8);
        const uint64_t p = file.reserve(len, false);
        ASSERT_TRUE(file.write(p, len, raw.constData()));
        m4BlockHeader h{};
        ASSERT_TRUE(file.readBlockHeader(p, h));
        M4CGBlock cg;
        EXPECT_EQ(cg.load(&file, p, h), c.loads) << c.links << " links, " << c.recordBytes << " record bytes";
        if (c.loads) {
            EXPECT_EQ(cg.cg_record_id, 7u);
            EXPECT_EQ(cg.getLinkCount(), c.links);
        }
    }
}

TEST_F(BlockTest, LoadRefusesCountsTheFileCannotHold)
{
    char raw[32] = {};
    std::memcpy(raw, "##CG", 4);
    // 2^37 links of 8 bytes would need 2^40 bytes, while the file ends at 200. Reading the header
    // still succeeds, so it is load() that must refuse.
    const uint64_t len = 1ull << 40, links = 1ull << 37;
    std::memcpy(raw + 8, &len, 8);
    std::memcpy(raw + 16, &links, 8);
    const uint64_t p = file.reserve(32, false);
    ASSERT_TRUE(file.write(p, 32, raw));
    m4BlockHeader h{};
    ASSERT_TRUE(file.readBlockHeader(p, h));
    M4CGBlock cg;
    EXPECT_FALSE(cg.load(&file, p, h));
}

TEST_F(BlockTest, ABlockMayGrowOnlyWhileItIsTheLastBlock)
{
    AssertRecorder asserts;
    M4DGBlock dg;
    const uint64_t p = dg.save(&file, M4_SAVE_ALL);
    // Setting slot 6 makes 7 links, and the block grows to 24 + 56 + 8 = 88 bytes.
    dg.setLinkValue(6, 1234);
    EXPECT_TRUE(dg.write(true, true)) << "the last block claims the space behind it";
    M4TXBlock next("n");
    EXPECT_EQ(next.save(&file, M4_SAVE_ALL), p + 88) << "placed behind the grown block";
    // Ten links need 24 + 80 + 8 = 112 bytes, 24 more than the block owns, which would overwrite
    // the header of the TX.
    dg.setLinkValue(9, 1);
    EXPECT_FALSE(dg.write(true, true)) << "growing into the next block is refused";
    ASSERT_EQ(AssertRecorder::failures().size(), 1u);
    EXPECT_EQ(AssertRecorder::failures()[0].expression, "fitsOwnedSpaceOrIsLastBlock");
    ASSERT_EQ(file.close(), 0);
    EXPECT_EQ(tag(readAll(path), static_cast<qint64>(p + 88)), "TX");
}

TEST_F(BlockTest, InvariantChecksNameExpressionAndSource)
{
    AssertRecorder asserts;
    M4CNBlock cn;
    cn.save(&file, M4_SAVE_ALL);
    M4MDBlock md("<x/>");
    EXPECT_TRUE(cn.setTX(md, CN_TX_NAME)) << "after a failed check the operation goes on";
    // A second file object, never opened, is enough to break the rule that a block stays with the
    // file it was first saved to.
    MDF4File other;
    cn.save(&other, M4_SAVE_ALL);
    M4TXBlock tx("t");
    EmptyBlock unbound;
    unbound.setLink(tx, 0);
    ASSERT_EQ(AssertRecorder::failures().size(), 3u);
    EXPECT_EQ(AssertRecorder::failures()[0].expression, "TX.hdrID() == M4ID_TX");
    EXPECT_EQ(AssertRecorder::failures()[0].source, "MDF4Conversion/lib_mdf4/mdf4_block.cpp");
    EXPECT_EQ(AssertRecorder::failures()[1].expression, "m_File == NULL || m_File == f");
    EXPECT_EQ(AssertRecorder::failures()[2].expression, "m_File");
}

TEST(M4Array, GrowAppendsZeros)
{
    m4Array<double> a;
    EXPECT_EQ(a.grow(0), nullptr);
    double* first = a.grow(3);
    ASSERT_NE(first, nullptr);
    first[1] = 2.5;
    // The old value is checked through the array and not through the first pointer, so the test
    // holds even if growing moves the storage.
    double* more = a.grow(2);
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(a.getCount(), 5u);
    EXPECT_EQ(a.getBytes(), 40u);
    EXPECT_EQ(a[1], 2.5);
    EXPECT_EQ(a[4], 0.0);
}

} // namespace

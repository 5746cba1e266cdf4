/*
 * Builds MDF4 files, partly by hand from raw blocks and partly through the library, and checks
 * what the reading side makes of them, also after damage. In the stream tests HandMade or
 * GroupFile writes a data group, the file is closed, and another MDF4File reads it through
 * openDataStream; a section that breaks a rule is to be refused or to end early, not to return
 * wrong bytes. Further tests follow links and chains, describe how channels lie in a record and
 * run the value codec against a slow reference. Numbers are copied as they lie in memory, so a
 * little-endian machine is assumed.
 */
#include "mdf4_test_util.h"

#include <QFile>

#include <random>

using namespace mdf4test;

namespace {

// ---- hand-made blocks

QByteArray le64(uint64_t v)
{
    return QByteArray(reinterpret_cast<const char*>(&v), 8);
}

// Appends a block at the end of the file and returns its position.
uint64_t putBlock(MDF4File& f, const char* tag, const std::vector<uint64_t>& links, const QByteArray& body,
                  uint64_t lengthOverride = 0)
{
    // The 24 bytes of header are the tag, four reserved bytes, the length and the number of links.
    // lengthOverride changes only the length stated in the block; the space reserved and written
    // keeps the true one.
    QByteArray b("##");
    b += QByteArray(tag, 2);
    b += QByteArray(4, '\0');
    const uint64_t len = 24 + 8 * links.size() + static_cast<uint64_t>(body.size());
    b += le64(lengthOverride ? lengthOverride : len);
    b += le64(links.size());
    for (uint64_t l : links)
        b += le64(l);
    b += body;
    const uint64_t p = f.reserve(len, false);
    EXPECT_TRUE(f.write(p, len, b.constData()));
    return p;
}

QByteArray dlRecord(bool equal, uint32_t count, const std::vector<uint64_t>& tail)
{
    // count is written as given and not derived from tail or from the links, so a case can state a
    // wrong one. tail holds the one common length when equal is set, otherwise the offset at which
    // each block's data begins.
    QByteArray r(1, equal ? '\1' : '\0');
    r += QByteArray(3, '\0');
    r += QByteArray(reinterpret_cast<const char*>(&count), 4);
    for (uint64_t t : tail)
        r += le64(t);
    return r;
}

QByteArray zlib(const QByteArray& data)
{
    return qCompress(data).mid(4); // qCompress puts the length in front of a zlib stream
}

QByteArray dzBody(const QByteArray& data, uint64_t statedLength = UINT64_MAX)
{
    // The 24-byte record holds the kind of the packed block, the method, a parameter for
    // transposition, the inflated length and the packed length. UINT64_MAX as statedLength stands
    // for the true size of data; another value makes the block state a wrong one.
    const QByteArray packed = zlib(data);
    QByteArray r("DT");
    r += QByteArray(1, '\0'); // deflate without transposition
    r += QByteArray(1, '\0');
    r += QByteArray(4, '\0');
    r += le64(statedLength == UINT64_MAX ? static_cast<uint64_t>(data.size()) : statedLength);
    r += le64(static_cast<uint64_t>(packed.size()));
    return r + packed;
}

QByteArray bytes(int n, char seed)
{
    // Consecutive letters: 10 from a, 10 from k and 4 from u give a to x without a repeat, so
    // blocks read twice or in the wrong order show up.
    QByteArray b(n, '\0');
    for (int i = 0; i < n; ++i)
        b[i] = static_cast<char>(seed + i);
    return b;
}

// A file with one data group and channel group whose data link the case builds by hand.
struct HandMade {
    QString path;
    MDF4File file;
    M4DGBlock* dg = nullptr;

    explicit HandMade(const QString& name)
    {
        path = vkdtest::outputPath(name);
        createWithHistory(file, path);
        dg = file.getHD().addDG(std::make_unique<M4DGBlock>());
        file.getHD().write(true, true);
        auto cg = std::make_unique<M4CGBlock>();
        cg->setDataBytes(1);
        M4CGBlock* placed = dg->addCG(std::move(cg));
        dg->write(true, true);
        // Close drops a channel group without channels and then its data group; the channel keeps
        // both in the file.
        addChannel(placed, "Value", 8);
    }
    void link(uint64_t data)
    {
        // To be called once, after the case has placed its blocks: it puts their position into the
        // data group and closes the file, which has to be finished before a reader opens it.
        dg->setLinkValue(DG_DATA, data);
        dg->write(true, true);
        ASSERT_EQ(file.close(), 0);
    }
};

TEST(M4ReadingStream, NoDataLinkIsAnEmptySection)
{
    HandMade h(QStringLiteral("no_data.mf4"));
    h.link(0);
    MDF4File f;
    ASSERT_TRUE(f.open(h.path, false));
    // The loaded data group is a temporary that is gone after this statement, so the stream used
    // below must not depend on it.
    std::unique_ptr<m4DataStream> s = loadDataGroup(f, 0)->openDataStream();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->getSize(), 0u);
    char c;
    EXPECT_EQ(s->read(1, &c), 0u);
}

// The shapes of data lists: what opens, and what it reads.
TEST(M4ReadingStream, ListRules)
{
    const QByteArray a = bytes(10, 'a'), b = bytes(10, 'k'), c = bytes(4, 'u');
    struct Case {
        const char* name;
        std::function<uint64_t(MDF4File&)> build;
        QByteArray expected; // "<invalid>" when the open must fail
    };
    // Link 0 of a DL is the next DL, the data blocks follow. With an equal length of 10 only the
    // last block may hold less: 10, 10, 4 opens, 10, 4, 10 does not. A DT may follow a DZ but not
    // the other way round. Offsets count data bytes, so behind a 4-byte block 4 is right and 5 is
    // refused.
    const std::vector<Case> cases = {
        {"short last block",
         [&](MDF4File& f) {
             const uint64_t d1 = putBlock(f, "DT", {}, a), d2 = putBlock(f, "DT", {}, b), d3 = putBlock(f, "DT", {}, c);
             return putBlock(f, "DL", {0, d1, d2, d3}, dlRecord(true, 3, {10}));
         },
         a + b + c},
        {"short block in the middle",
         [&](MDF4File& f) {
             const uint64_t d1 = putBlock(f, "DT", {}, a), d2 = putBlock(f, "DT", {}, c), d3 = putBlock(f, "DT", {}, b);
             return putBlock(f, "DL", {0, d1, d2, d3}, dlRecord(true, 3, {10}));
         },
         "<invalid>"},
        {"block longer than the equal length",
         [&](MDF4File& f) {
             return putBlock(f, "DL", {0, putBlock(f, "DT", {}, a + c)}, dlRecord(true, 1, {10}));
         },
         "<invalid>"},
        {"DT after DZ",
         [&](MDF4File& f) {
             const uint64_t d1 = putBlock(f, "DZ", {}, dzBody(a)), d2 = putBlock(f, "DT", {}, b);
             return putBlock(f, "DL", {0, d1, d2}, dlRecord(true, 2, {10}));
         },
         a + b},
        {"DZ after DT",
         [&](MDF4File& f) {
             const uint64_t d1 = putBlock(f, "DT", {}, a), d2 = putBlock(f, "DZ", {}, dzBody(b));
             return putBlock(f, "DL", {0, d1, d2}, dlRecord(true, 2, {10}));
         },
         "<invalid>"},
        {"offsets",
         [&](MDF4File& f) {
             const uint64_t d1 = putBlock(f, "DT", {}, c), d2 = putBlock(f, "DT", {}, a);
             return putBlock(f, "DL", {0, d1, d2}, dlRecord(false, 2, {0, 4}));
         },
         c + a},
        {"offsets that disagree",
         [&](MDF4File& f) {
             const uint64_t d1 = putBlock(f, "DT", {}, c), d2 = putBlock(f, "DT", {}, a);
             return putBlock(f, "DL", {0, d1, d2}, dlRecord(false, 2, {0, 5}));
         },
         "<invalid>"},
        {"two DLs behind an HL",
         [&](MDF4File& f) {
             // Built from the back, because a block can only link to a position that is already
             // known.
             const uint64_t d2 = putBlock(f, "DT", {}, b);
             const uint64_t dl2 = putBlock(f, "DL", {0, d2}, dlRecord(true, 1, {10}));
             const uint64_t dl1 = putBlock(f, "DL", {dl2, putBlock(f, "DT", {}, a)}, dlRecord(true, 1, {10}));
             QByteArray hl(8, '\0');
             hl[0] = 1;
             return putBlock(f, "HL", {dl1}, hl);
         },
         a + b},
        {"a DL linking to itself",
         [&](MDF4File& f) {
             const uint64_t d1 = putBlock(f, "DT", {}, a);
             // Reserving nothing gives the end of the file without moving it, so the block put
             // next lies at this very position and its next link points to itself.
             const uint64_t at = f.reserve(0, false);
             return putBlock(f, "DL", {at, d1}, dlRecord(true, 1, {10}));
         },
         "<invalid>"},
        {"a DL listing a channel",
         [&](MDF4File& f) {
             M4CNBlock cn;
             return putBlock(f, "DL", {0, cn.save(&f, M4_SAVE_ALL)}, dlRecord(true, 1, {10}));
         },
         "<invalid>"},
        {"dl_count beyond the links",
         [&](MDF4File& f) {
             return putBlock(f, "DL", {0, putBlock(f, "DT", {}, a)}, dlRecord(true, 2, {10}));
         },
         "<invalid>"},
        {"a block longer than the file",
         [&](MDF4File& f) {
             return putBlock(f, "DL", {0, putBlock(f, "DT", {}, a, 5000)}, dlRecord(true, 1, {5000}));
         },
         "<invalid>"},
        {"a single data block", [&](MDF4File& f) { return putBlock(f, "DT", {}, a); }, a},
        {"a single DZ block", [&](MDF4File& f) { return putBlock(f, "DZ", {}, dzBody(b)); }, b},
        {"a DZ block claiming more than deflate makes of it",
         [&](MDF4File& f) { return putBlock(f, "DZ", {}, dzBody(a, 1ull << 27)); }, "<invalid>"},
        {"a data link to a text",
         [&](MDF4File& f) {
             M4TXBlock tx("x");
             return tx.save(&f, M4_SAVE_ALL);
         },
         "<invalid>"},
    };
    for (const Case& c : cases) {
        HandMade h(QStringLiteral("list.mf4"));
        // The argument is evaluated first, so the blocks are in the file before link() writes the
        // data group and closes. readBack returns a marker text when the section does not open, so
        // refused and readable lists are compared in the same way.
        h.link(c.build(h.file));
        EXPECT_TRUE(readBack(h.path, 0) == c.expected) << c.name << ": " << readBack(h.path, 0).toStdString();
    }
}

// A DZ block that inflates to another length than it states gives no data: the read ends early.
TEST(M4ReadingStream, BlockThatInflatesToAnotherLengthEndsTheRead)
{
    HandMade h(QStringLiteral("wrong_length.mf4"));
    const QByteArray a = bytes(10, 'a');
    // The second block states 9 bytes but inflates to 10. The list accepts it, as a last block may
    // be shorter, so the size is 10 + 9 = 19; only inflating the block during the read shows the
    // mismatch.
    const uint64_t d1 = putBlock(h.file, "DZ", {}, dzBody(a)), d2 = putBlock(h.file, "DZ", {}, dzBody(a, 9));
    h.link(putBlock(h.file, "DL", {0, d1, d2}, dlRecord(true, 2, {10})));
    MDF4File f;
    ASSERT_TRUE(f.open(h.path, false));
    std::unique_ptr<m4DataStream> s = loadDataGroup(f, 0)->openDataStream();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->getSize(), 19u);
    char buf[32];
    EXPECT_EQ(s->read(19, buf), 10u);
    EXPECT_EQ(QByteArray(buf, 10), a);
    EXPECT_EQ(s->read(9, buf), 0u);
}

TEST(M4ReadingStream, SeekAndSecondCursor)
{
    GroupFile g;
    // 400 records of 13 bytes are 5200 bytes, which makes five blocks of 1000 and one of 200.
    const uint32_t r = 13, n = 400;
    g.create(QStringLiteral("seek.mf4"), r, n);
    auto s = g.dg->createDZStreamEx(1000, r, 5);
    const QByteArray data = makeRecords(n, r);
    ASSERT_TRUE(GroupFile::writeAll(*s, data, r));
    ASSERT_TRUE(g.finish(s, n));

    MDF4File f;
    ASSERT_TRUE(f.open(g.path, false));
    std::unique_ptr<m4DataStream> stream = loadDataGroup(f, 0)->openDataStream();
    ASSERT_TRUE(stream);
    EXPECT_EQ(stream->getBlockType(), M4ID_DZ);
    EXPECT_EQ(stream->getEntries().size(), 6u);
    // 999 and 1000 lie on either side of a block border, 5199 is the last byte, so a single byte
    // comes back, and 4000 and 13 jump backwards.
    for (uint64_t at : {0ull, 999ull, 1000ull, 1001ull, 2500ull, 5199ull, 4000ull, 13ull}) {
        EXPECT_EQ(stream->seek(at), at);
        char buf[50] = {};
        const uint32_t got = stream->read(50, buf);
        EXPECT_EQ(QByteArray(buf, static_cast<int>(got)), data.mid(static_cast<int>(at), 50)) << "at " << at;
    }
    m4DataStream cursor(*stream, 2001);
    char buf[10];
    ASSERT_EQ(cursor.read(10, buf), 10u);
    EXPECT_EQ(QByteArray(buf, 10), data.mid(2001, 10));
    EXPECT_EQ(stream->seek(1ull << 40), data.size()) << "a seek beyond the end stands at the end";
    EXPECT_EQ(stream->read(10, buf), 0u);
}

// Pieces that begin and end anywhere in a block (inside a record, across the end of a block, in the last short
// block) are untransposed straight into the caller's buffer and must be exactly the records written.
TEST(M4ReadingStream, PiecesOfBlocksAreExactlyTheRecords)
{
    const uint32_t blockSize = 40000; // not a multiple of any record size below: records cross blocks
    const uint32_t recordSizes[] = {3, 16, 17, 40, 100};
    // From single bytes up to 120007, which takes more than three blocks' worth in one read; 39999
    // and 40001 make the border between pieces wander by one byte from block to block.
    const uint32_t pieces[] = {1, 15, 4097, blockSize - 1, blockSize + 1, 3 * blockSize + 7};
    std::mt19937 rng(4242);
    for (const uint32_t r : recordSizes) {
        const uint32_t n = (5 * blockSize + 12345) / r; // five blocks and a short one
        GroupFile g;
        g.create(QStringLiteral("pieces_%1.mf4").arg(r), r, n);
        auto s = g.dg->createDZStreamEx(blockSize, r, 5);
        QByteArray data(static_cast<int>(n * r), '\0');
        for (char& c : data)
            c = static_cast<char>(rng());
        ASSERT_TRUE(GroupFile::writeAll(*s, data, r));
        ASSERT_TRUE(g.finish(s, n));
        for (const uint32_t piece : pieces)
            EXPECT_TRUE(readBack(g.path, 0, piece) == data) << "records of " << r << " in pieces of " << piece;
    }
}

// A file cut at any point either does not open its data, or reads the data as written as far as it reads.
TEST(M4ReadingStream, FileCutAnywhereNeverReadsWrongData)
{
    GroupFile g;
    const uint32_t r = 16, n = 60;
    g.create(QStringLiteral("whole.mf4"), r, n);
    auto s = g.dg->createDZStreamEx(320, r, 2);
    const QByteArray data = makeRecords(n, r);
    ASSERT_TRUE(GroupFile::writeAll(*s, data, r));
    ASSERT_TRUE(g.finish(s, n));
    const QByteArray whole = readAll(g.path);
    const QString cutPath = vkdtest::outputPath(QStringLiteral("cut.mf4"));
    int opened = 0;
    // Starts at 168, the size of identification and header block alone. The steps of 3 shrink to 1
    // near the end, so the uncut length is reached too.
    for (int size = 168; size <= whole.size(); size += size + 3 < whole.size() ? 3 : 1) {
        QFile out(cutPath);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(whole.left(size));
        out.close();
        MDF4File f;
        // Refusing the file or its data section is a good outcome, so the loop goes on; opened
        // makes sure that the comparison below ran at least once.
        if (!f.open(cutPath, false))
            continue;
        std::unique_ptr<M4DGBlock> dg = loadDataGroup(f, 0);
        std::unique_ptr<m4DataStream> stream = dg ? dg->openDataStream() : nullptr;
        if (!stream)
            continue;
        ++opened;
        QByteArray got(static_cast<int>(stream->getSize()), '\0');
        // This n is the number of bytes read, not the record count outside. The stream may state
        // more than it delivers, so only the part it claims to have read is compared.
        const uint32_t n = stream->read(static_cast<uint32_t>(got.size()), got.data());
        EXPECT_EQ(got.left(static_cast<int>(n)), data.left(static_cast<int>(n))) << "cut at " << size;
    }
    EXPECT_GT(opened, 0);
}

TEST(MDF4FileReading, LoadBlockAndLoadLinked)
{
    const QString path = vkdtest::outputPath(QStringLiteral("load.mf4"));
    {
        MDF4File file;
        createWithHistory(file, path);
        M4TXBlock unknown("x");
        // A text block is saved as usual and then the two letters of its tag are overwritten,
        // which gives a well-formed block of an unknown kind.
        const uint64_t p = unknown.save(&file, M4_SAVE_ALL);
        file.write(p + 2, 2, "QQ"); // a block kind the library does not know
        M4DGBlock* dg = file.getHD().addDG(std::make_unique<M4DGBlock>());
        file.getHD().write(true, true);
        addChannel(dg->addCG(std::make_unique<M4CGBlock>()), "Value", 8);
        dg->setLinkValue(DG_MD_COMMENT, p);
        dg->write(true, true);
        ASSERT_EQ(file.close(), 0);
    }
    MDF4File f;
    ASSERT_TRUE(f.open(path, false));
    // A refused load gives a null pointer whatever the reason: no link, the file's own header,
    // another kind than asked for, an index beyond the links, or an unknown kind.
    EXPECT_EQ(f.loadBlock(0), nullptr);
    EXPECT_EQ(f.loadBlock(M4_HD_POSITION), nullptr) << "the HD is the file's own, not a loadable block";
    std::unique_ptr<m4Block> fh = f.loadLinked(f.getHD(), HD_FH_FIRST);
    ASSERT_NE(fh, nullptr);
    EXPECT_EQ(fh->hdrID(), M4ID_FH);
    EXPECT_EQ(f.loadLinked(f.getHD(), HD_FH_FIRST, M4ID_DG), nullptr) << "another kind than expected";
    EXPECT_EQ(f.loadLinked(f.getHD(), HD_CH_FIRST), nullptr) << "a zero link";
    EXPECT_EQ(f.loadLinked(f.getHD(), 40), nullptr) << "beyond the links";
    std::unique_ptr<M4MDBlock> comment = f.loadLinkedAs<M4MDBlock>(*fh, FH_MD_COMMENT);
    ASSERT_NE(comment, nullptr);
    EXPECT_TRUE(comment->getText().startsWith(QStringLiteral("<FHcomment>")));
    std::unique_ptr<M4DGBlock> dg = loadDataGroup(f, 0);
    ASSERT_NE(dg, nullptr);
    EXPECT_EQ(f.loadLinked(*dg, DG_MD_COMMENT), nullptr) << "unknown kind";
}

// A link of a damaged file may point anywhere, up to the end of the 64-bit range, where a position plus a length
// wraps to a small number: such a block is beyond the file like any other. It does not load, a chain through it
// ends with a failure, a data section through it is not valid, and nothing is read from a wild address.
TEST(MDF4FileReading, LinksNearTheEndOfTheRangeLoadNothing)
{
    const QString path = vkdtest::outputPath(QStringLiteral("far_links.mf4"));
    uint64_t dgAt = 0, cgAt = 0, cnAt = 0, hlAt = 0;
    {
        GroupFile g;
        g.create(QStringLiteral("far_links.mf4"), 8, 0);
        dgAt = g.dg->getPosition();
        cgAt = g.cg->getPosition();
        cnAt = g.cg->getLastCN()->getPosition();
        std::unique_ptr<m4DZStreamEx> stream = g.dg->createDZStreamEx(64, 8, 5);
        ASSERT_TRUE(GroupFile::writeAll(*stream, makeRecords(20, 8), 8));
        hlAt = g.dg->getLink(DG_DATA);
        ASSERT_TRUE(g.finish(stream, 20));
    }
    const QByteArray original = readAll(path);
    const uint64_t dlAt = link(original, static_cast<qint64>(hlAt), HL_DL_FIRST);
    // An entry names one link by the block that holds it and its index there. Together they follow
    // the way from the header down to a channel's name and to a data block, whose link has index 1
    // because index 0 is the next DL.
    const struct {
        const char* what;
        uint64_t block;
        uint32_t index;
    } links[] = {
        {"first data group", M4_HD_POSITION, HD_DG_FIRST},
        {"first channel group", dgAt, DG_CG_FIRST},
        {"data section", dgAt, DG_DATA},
        {"first channel", cgAt, CG_CN_FIRST},
        {"channel name", cnAt, CN_TX_NAME},
        {"first data list", hlAt, HL_DL_FIRST},
        {"first data block", dlAt, 1},
        {"next data group", dgAt, DG_DG_NEXT},
    };
    // Adding the 24 bytes of a block header to UINT64_MAX - 23 gives exactly 0, which a plain
    // comparison with the file size would let pass. The last value does not wrap that way, but it
    // is negative when taken as a signed offset.
    for (const uint64_t far :
         std::initializer_list<uint64_t>{UINT64_MAX, UINT64_MAX - 7, UINT64_MAX - 23, UINT64_MAX - 4095, 1ull << 63}) {
        for (const auto& l : links) {
            SCOPED_TRACE(std::string(l.what) + " at " + std::to_string(far));
            QByteArray damaged = original;
            // Link i of a block lies 24 + 8 * i bytes behind its start: the header's link to the
            // first data group is at 64 + 24 = 88. Eight bytes are replaced by eight, so nothing
            // else moves.
            const qint64 at = static_cast<qint64>(l.block) + 24 + 8 * static_cast<qint64>(l.index);
            damaged.replace(static_cast<int>(at), 8, le64(far));
            const QString damagedPath = vkdtest::outputPath(QStringLiteral("far_links_damaged.mf4"));
            QFile out(damagedPath);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(out.write(damaged), damaged.size());
            out.close();

            MDF4File f;
            // The open must succeed even when the header's own link is damaged; the failure shows
            // only where the link is followed.
            ASSERT_TRUE(f.open(damagedPath, false));
            m4BlockHeader h{};
            EXPECT_FALSE(f.readBlockHeader(far, h));
            EXPECT_EQ(f.loadBlock(far), nullptr);
            EXPECT_FALSE(m4DataStream(&f, far).isValid());
            // Everything the header leads to, read as far as it goes.
            int dataGroups = 0;
            // Returning true from the callback asks for the next block, so false from walkChain
            // means here that the chain broke. With the next link damaged, one group is visited
            // before that happens.
            const bool chain = f.walkChain(f.getHD().getLink(HD_DG_FIRST), M4ID_DG, [&](std::unique_ptr<m4Block>& b) {
                auto& dg = static_cast<M4DGBlock&>(*b);
                ++dataGroups;
                std::unique_ptr<m4DataStream> data = dg.openDataStream();
                if (data) {
                    std::vector<uint8_t> records(static_cast<size_t>(data->getSize()));
                    EXPECT_EQ(data->read(static_cast<uint32_t>(records.size()), records.data()), records.size());
                }
                std::unique_ptr<M4CGBlock> cg = f.loadLinkedAs<M4CGBlock>(dg, DG_CG_FIRST);
                if (cg)
                    channelNames(f, *cg);
                return true;
            });
            const std::string what = l.what;
            if (what == "first data group" || what == "next data group") {
                EXPECT_FALSE(chain);
            }
            if (what == "first data group") {
                EXPECT_EQ(dataGroups, 0);
            }
            if (what == "data section" || what == "first data list" || what == "first data block") {
                std::unique_ptr<M4DGBlock> dg = loadDataGroup(f, 0);
                ASSERT_NE(dg, nullptr);
                EXPECT_EQ(dg->openDataStream(), nullptr);
            }
            if (what == "channel name") {
                std::unique_ptr<M4DGBlock> dg = loadDataGroup(f, 0);
                ASSERT_NE(dg, nullptr);
                std::unique_ptr<M4CGBlock> cg = f.loadLinkedAs<M4CGBlock>(*dg, DG_CG_FIRST);
                ASSERT_NE(cg, nullptr);
                EXPECT_EQ(channelNames(f, *cg), QStringList{QStringLiteral("<no name>")});
            }
        }
    }
}

// Writes a group with the given channels (type, data type, bit offset in the record, bits) after a master.
struct TestChannel {
    uint8_t type;
    uint8_t dataType;
    uint32_t bitPosition;
    uint32_t bits;
    uint32_t flags;
    uint32_t invalBit;
};

void writeChannels(M4CGBlock* cg, const std::vector<TestChannel>& channels)
{
    for (const TestChannel& c : channels) {
        M4CNBlock* cn = cg->addCN(std::make_unique<M4CNBlock>());
        cg->write(true, true);
        // The same name serves for the whole group; it has to be there, or close() would name the
        // channels itself.
        M4TXBlock name("c");
        cn->setTX(name, CN_TX_NAME);
        cn->cn_type = c.type;
        cn->cn_sync_type = c.type == CN_TYPE_MASTER || c.type == CN_TYPE_VIRTUAL_MASTER ? CN_SYNC_TIME : 0;
        cn->cn_data_type = c.dataType;
        // The position in bits is split into whole bytes and the rest: 67 becomes byte 8, bit 3.
        cn->cn_byte_offset = c.bitPosition / 8;
        cn->cn_bit_offset = static_cast<uint8_t>(c.bitPosition % 8);
        cn->cn_bit_count = c.bits;
        cn->cn_flags = c.flags;
        cn->cn_inval_bit_pos = c.invalBit;
        cn->write(true, true);
    }
}

TEST(MDF4FileReading, ChannelWalkersAndLayout)
{
    const QString path = vkdtest::outputPath(QStringLiteral("layout.mf4"));
    {
        MDF4File file;
        createWithHistory(file, path);
        M4DGBlock* dg = file.getHD().addDG(std::make_unique<M4DGBlock>());
        file.getHD().write(true, true);
        auto cg = std::make_unique<M4CGBlock>();
        // 20 data bytes and one invalidation byte: a value may end at bit 160 and an invalidation
        // bit is 0 to 7. The channel at 150 with 16 bits would end at 166.
        cg->setDataBytes(20, 1);
        M4CGBlock* group = dg->addCG(std::move(cg));
        dg->write(true, true);
        writeChannels(group, {
                                 {CN_TYPE_MASTER, CN_DT_UINT_LE, 0, 64, 0, 0},
                                 {CN_TYPE_FIXED, CN_DT_SINT_BE, 67, 12, CN_FL_INVALBIT_USED, 5},
                                 {CN_TYPE_FIXED, CN_DT_FLOAT_LE, 96, 32, 0, 0},
                                 {CN_TYPE_FIXED, 7, 128, 16, 0, 0},              // a string: not described
                                 {CN_TYPE_FIXED, CN_DT_UINT_LE, 150, 16, 0, 0},  // beyond the 20 data bytes
                                 {CN_TYPE_FIXED, CN_DT_FLOAT_LE, 136, 24, 0, 0}, // a float of 24 bits
                                 {CN_TYPE_FIXED, CN_DT_UINT_LE, 128, 8, CN_FL_INVALBIT_USED, 8}, // bit 8 of 1 byte
                             });
        ASSERT_EQ(file.close(), 0);
    }
    {
        // A second group without channels, as a file of another writer may hold it (the library's own files
        // leave such groups out when they are closed).
        MDF4File file;
        ASSERT_TRUE(file.open(path, true));
        std::unique_ptr<M4DGBlock> dg = loadDataGroup(file, 0);
        ASSERT_TRUE(dg);
        // Added to a data group loaded from the file, not to one that addDG returned. The new
        // group has to outlast close(), because the checks further down load it through
        // CG_CG_NEXT.
        dg->addCG(std::make_unique<M4CGBlock>());
        ASSERT_EQ(file.close(), 0);
    }
    MDF4File f;
    ASSERT_TRUE(f.open(path, false));
    std::unique_ptr<M4DGBlock> dg = loadDataGroup(f, 0);
    std::unique_ptr<M4CGBlock> cg = f.loadLinkedAs<M4CGBlock>(*dg, DG_CG_FIRST);
    ASSERT_TRUE(cg);
    EXPECT_EQ(f.countChannels(*cg), 7u);
    // 99 is neither of the expected counts, so the call has to set it; a group without channels
    // sets it to 0 and gives no master.
    uint32_t count = 99;
    std::unique_ptr<M4CNBlock> master = f.findMasterChannel(*cg, count);
    ASSERT_TRUE(master);
    EXPECT_EQ(count, 7u);
    EXPECT_EQ(master->cn_bit_count, 64u);
    std::unique_ptr<M4CGBlock> second = f.loadLinkedAs<M4CGBlock>(*cg, CG_CG_NEXT);
    ASSERT_TRUE(second);
    EXPECT_EQ(f.findMasterChannel(*second, count), nullptr);
    EXPECT_EQ(count, 0u);

    std::vector<m4ChannelLayout> layout;
    ASSERT_TRUE(f.readChannelLayout(*dg, *cg, layout));
    ASSERT_EQ(layout.size(), 7u);
    EXPECT_TRUE(layout[0].described && layout[0].master && layout[0].integer && !layout[0].signedOrFloat);
    EXPECT_EQ(layout[0].sum, M4_STAT_HUGE);
    EXPECT_TRUE(layout[1].described && layout[1].bigEndian && layout[1].signedOrFloat && layout[1].integer);
    EXPECT_EQ(layout[1].bitPosition, 67u);
    EXPECT_EQ(layout[1].bitCount, 12u);
    EXPECT_EQ(layout[1].byteCount, 2u);
    EXPECT_EQ(layout[1].invalBitPosition, 5u);
    EXPECT_EQ(layout[1].sum, 0.0);
    // Minimum and maximum start at the opposite ends, so the first value seen replaces both.
    EXPECT_EQ(layout[1].min, M4_STAT_HUGE);
    EXPECT_EQ(layout[1].max, -M4_STAT_HUGE);
    EXPECT_TRUE(layout[2].described && !layout[2].integer && layout[2].signedOrFloat);
    EXPECT_EQ(layout[2].invalBitPosition, UINT32_MAX);
    // Channels that cannot be described keep their place in the layout, so an index there stays
    // the index of the channel in its group.
    for (size_t i : {3u, 4u, 5u, 6u})
        EXPECT_FALSE(layout[i].described) << "channel " << i;
}

// The value codec against a slow bit-by-bit reference, on random positions, widths, byte orders and types.
TEST(M4ChannelValues, EncodeAndDecodeMatchABitByBitReference)
{
    // A new seed in each run; the trace prints it with a failure, so that the same run can be
    // repeated.
    const unsigned seed = std::random_device{}();
    std::mt19937_64 rng(seed);
    SCOPED_TRACE("seed " + std::to_string(seed));
    for (int round = 0; round < 4000; ++round) {
        m4ChannelLayout e;
        e.described = true;
        e.integer = true;
        e.bigEndian = rng() & 1;
        e.signedOrFloat = rng() & 1;
        e.bitCount = static_cast<uint8_t>(1 + rng() % 64);
        e.byteCount = static_cast<uint8_t>((e.bitCount + 7) / 8);
        // The value ends at bit 39 + 64 = 103 at the latest, well inside the 24 bytes; the random
        // bytes behind it show a write that goes too far.
        e.bitPosition = rng() % 40;
        uint8_t record[24];
        for (uint8_t& b : record)
            b = static_cast<uint8_t>(rng());
        const uint64_t raw = rng() & (e.bitCount == 64 ? ~0ull : (1ull << e.bitCount) - 1);
        // Reference: the value's bits in order from least significant; little-endian counts bit positions
        // from byte 0 bit 0 upwards, big-endian counts bytes from the last byte of the value's span.
        const uint32_t first = static_cast<uint32_t>(e.bitPosition / 8);
        const uint32_t span = static_cast<uint32_t>((e.bitPosition % 8 + e.bitCount + 7) / 8);
        auto bitAt = [&](uint32_t k) { // k-th bit of the value's span, counted as a number from its LSB
            // With a position of 3 and 12 bits the span is 2 bytes and k runs from 3 to 14.
            // Little-endian puts k = 8 into the second byte, big-endian into the first.
            const uint32_t byte = e.bigEndian ? first + span - 1 - k / 8 : first + k / 8;
            return std::make_pair(byte, k % 8);
        };
        for (uint32_t k = 0; k < e.bitCount; ++k) {
            const auto pos = bitAt(static_cast<uint32_t>(e.bitPosition % 8) + k);
            record[pos.first] =
                static_cast<uint8_t>((record[pos.first] & ~(1u << pos.second)) | (((raw >> k) & 1) << pos.second));
        }
        uint8_t before[24];
        std::memcpy(before, record, sizeof record);
        double expected = static_cast<double>(raw);
        // Extends the sign: 4 bits holding 1000 have the top bit set, so the bits above are filled
        // with ones and the value is -8. At 64 bits the cast alone is enough, and the shift by 64
        // would be undefined.
        if (e.signedOrFloat && e.bitCount < 64 && ((raw >> (e.bitCount - 1)) & 1))
            expected = static_cast<double>(static_cast<int64_t>(raw | ~((1ull << e.bitCount) - 1)));
        else if (e.signedOrFloat)
            expected = static_cast<double>(static_cast<int64_t>(raw));
        ASSERT_EQ(m4DecodeValue(record, e), expected) << "round " << round;
        // Encoding the decoded value writes the same bits and nothing else (exact for up to 53 bits).
        if (e.bitCount <= 53) {
            // Clears the value's span and puts back the bits below and above it from the copy. The
            // record then differs from the copy in the value's own bits alone, so the last
            // comparison shows missing bits as well as harm done to a neighbour.
            std::memset(record + first, 0, span);
            for (uint32_t k = 0; k < e.bitPosition % 8; ++k) {
                const auto pos = bitAt(k);
                record[pos.first] |= static_cast<uint8_t>(before[pos.first] & (1u << pos.second));
            }
            for (uint32_t k = static_cast<uint32_t>(e.bitPosition % 8) + e.bitCount; k < 8 * span; ++k) {
                const auto pos = bitAt(k);
                record[pos.first] |= static_cast<uint8_t>(before[pos.first] & (1u << pos.second));
            }
            m4EncodeValue(record, e, expected);
            ASSERT_EQ(std::memcmp(record, before, sizeof record), 0) << "round " << round;
        }
    }
}

// A CANopen time (6 bytes: milliseconds since midnight in 28 bits, days since 1984-01-01 in the last two bytes),
// as the conversion writes GPS_DATE_TIME, is a value of the record: milliseconds since 1984-01-01 00:00, decoded
// and encoded without touching its 4 reserved bits. One that does not start on a byte, or is not 48 bits long,
// is not described.
TEST(M4ChannelValues, CanopenTimeIsMillisecondsSince1984)
{
    const QString path = vkdtest::outputPath(QStringLiteral("canopen_time.mf4"));
    {
        MDF4File file;
        createWithHistory(file, path);
        M4DGBlock* dg = file.getHD().addDG(std::make_unique<M4DGBlock>());
        file.getHD().write(true, true);
        auto cg = std::make_unique<M4CGBlock>();
        // The two refused channels end at bits 163 and 208, inside the 224 bits of the record, so
        // they are refused for their form and not for lack of room.
        cg->setDataBytes(28);
        M4CGBlock* group = dg->addCG(std::move(cg));
        dg->write(true, true);
        writeChannels(group, {
                                 {CN_TYPE_MASTER, CN_DT_UINT_LE, 0, 64, 0, 0},
                                 {CN_TYPE_FIXED, CN_DT_CANOPEN_TIME, 64, 48, 0, 0},
                                 {CN_TYPE_FIXED, CN_DT_CANOPEN_TIME, 115, 48, 0, 0}, // not on a byte
                                 {CN_TYPE_FIXED, CN_DT_CANOPEN_TIME, 168, 40, 0, 0}, // too short
                             });
        ASSERT_EQ(file.close(), 0);
    }
    MDF4File f;
    ASSERT_TRUE(f.open(path, false));
    std::unique_ptr<M4DGBlock> dg = loadDataGroup(f, 0);
    ASSERT_TRUE(dg);
    std::unique_ptr<M4CGBlock> cg = f.loadLinkedAs<M4CGBlock>(*dg, DG_CG_FIRST);
    ASSERT_TRUE(cg);
    std::vector<m4ChannelLayout> layout;
    ASSERT_TRUE(f.readChannelLayout(*dg, *cg, layout));
    ASSERT_EQ(layout.size(), 4u);
    const m4ChannelLayout& e = layout[1];
    ASSERT_TRUE(e.described);
    EXPECT_EQ(e.bitPosition, 64u);
    EXPECT_EQ(e.byteCount, 6u);
    EXPECT_FALSE(layout[2].described);
    EXPECT_FALSE(layout[3].described);

    // 2024-05-06 12:34:56.789: day 14736, 45,296,789 ms; the reserved bits (28 to 31) set.
    uint8_t record[28] = {};
    // 12:34:56.789 is 43,200,000 + 2,040,000 + 56,789 ms. The top four bits of the word are
    // reserved: decoding has to ignore them, and encoding has to leave them as they are.
    const uint32_t msOfDay = 45296789u | 0xF0000000u;
    std::memcpy(record + 8, &msOfDay, 4);
    const uint16_t days = 14736;
    std::memcpy(record + 12, &days, 2);
    EXPECT_EQ(m4DecodeValue(record, e), 14736.0 * 86400000.0 + 45296789.0);
    m4EncodeValue(record, e, 14737.0 * 86400000.0 + 1000.0); // the next day, 00:00:01
    uint32_t storedMs = 0;
    uint16_t storedDays = 0;
    std::memcpy(&storedMs, record + 8, 4);
    std::memcpy(&storedDays, record + 12, 2);
    EXPECT_EQ(storedMs, 1000u | 0xF0000000u);
    EXPECT_EQ(storedDays, 14737u);
    EXPECT_EQ(m4DecodeValue(record, e), 14737.0 * 86400000.0 + 1000.0);
    // Days take 16 bits, so the last time is day 65535 at 86,399,999 ms, one less than 65536 *
    // 86,400,000. A value outside has to land on an end of the range; the check accepts either
    // end.
    for (const double outside : {-5.0, 65536.0 * 86400000.0}) {
        m4EncodeValue(record, e, outside);
        const double back = m4DecodeValue(record, e);
        EXPECT_TRUE(back == 0.0 || back == 65536.0 * 86400000.0 - 1.0) << outside << " stored as " << back;
    }
}

TEST(M4ChannelValues, EncodingKeepsIntegersWithinTheirBits)
{
    // Fractions are cut towards zero (-3.9 gives -3) and values held within the range of their
    // bits: 8 signed bits take 200 as 127, 8 unsigned ones take -5 as 0. The largest 64-bit number
    // is not exact as a double, but the literal and the decoded value round alike.
    const struct {
        uint8_t bits;
        bool isSigned;
        double value;
        double stored;
    } cases[] = {{8, false, 300.7, 255},
                 {8, false, -5, 0},
                 {8, true, 200, 127},
                 {8, true, -200, -128},
                 {12, true, -3.9, -3},
                 {16, false, 1234.99, 1234},
                 {64, false, 1e30, 18446744073709551615.0},
                 {64, true, -1e30, -9223372036854775808.0}};
    for (const auto& c : cases) {
        m4ChannelLayout e;
        e.described = e.integer = true;
        e.signedOrFloat = c.isSigned;
        e.bitCount = c.bits;
        e.byteCount = static_cast<uint8_t>((c.bits + 7) / 8);
        uint8_t record[8] = {};
        m4EncodeValue(record, e, c.value);
        EXPECT_EQ(m4DecodeValue(record, e), c.stored) << int(c.bits) << " bits, " << c.value;
    }
    // A float is described by leaving integer at its default. As a 32-bit float 1.5 is 0x3FC00000,
    // so in big-endian order 0x3F has to come first.
    m4ChannelLayout f;
    f.described = true;
    f.signedOrFloat = f.bigEndian = true;
    f.bitCount = 32;
    f.byteCount = 4;
    uint8_t record[4];
    m4EncodeValue(record, f, 1.5);
    EXPECT_EQ(record[0], 0x3F);
    EXPECT_EQ(m4DecodeValue(record, f), 1.5);
}

} // namespace

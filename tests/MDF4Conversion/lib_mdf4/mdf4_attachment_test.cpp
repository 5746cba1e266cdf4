/*
 * Writes MDF4 files with attachments, then has each finished file checked by expectValidFile and
 * compares the JSON summary it returns. An M4ATBlock is first placed in the file by embedding or
 * referencing a source, then moved into the header block with addAT; writing the header and
 * closing the file come last. Embedding piece by piece works only while the attachment is still
 * the last block, which the final test checks by placing another one behind it.
 */
#include "mdf4_test_util.h"

#include <QDir>
#include <QJsonArray>

#include <random>

using namespace mdf4test;

namespace {

// The length is also the seed, so the same n gives the same bytes in every run.
QByteArray randomBytes(int n)
{
    std::mt19937 rng(static_cast<unsigned>(n));
    QByteArray b(n, '\0');
    for (char& c : b)
        c = static_cast<char>(rng());
    return b;
}

// The file is closed when f goes out of scope, so its contents are written out before the caller
// uses the returned path.
QString writeSource(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    return path;
}

// The expected digest is computed by Qt from the source bytes, independently of the code under
// test.
QString md5Hex(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

QJsonArray attachmentsOf(const QJsonObject& summary)
{
    return summary.value(QStringLiteral("attachments")).toArray();
}

TEST(M4ATBlock, EmbedsAFileWithItsChecksum)
{
    const QString path = vkdtest::outputPath(QStringLiteral("embedded.mf4"));
    const QByteArray content = randomBytes(10000);
    const QString source = writeSource(vkdtest::outputPath(QStringLiteral("source.bin")), content);
    MDF4File file;
    createWithHistory(file, path);
    auto whole = std::make_unique<M4ATBlock>(&file, 0);
    ASSERT_TRUE(whole->embedFile(source, true));
    EXPECT_EQ(whole->at_original_size, 10000u);
    EXPECT_EQ(whole->at_embedded_size, 10000u);
    // The 96 bytes before the data are a 24-byte block header, four 8-byte links and 40 bytes of
    // fields.
    EXPECT_EQ(whole->getBlockLength(), 10096u);
    // The block is moved into the header and whole is null afterwards, so its fields are checked
    // before this.
    ASSERT_TRUE(file.getHD().addAT(std::move(whole)));
    // The same bytes piece by piece.
    auto pieces = std::make_unique<M4ATBlock>(&file, 3);
    ASSERT_TRUE(pieces->beginEmbed(false));
    // The pieces have 4096, 4096 and 1808 bytes. Nothing else may be placed in the file between
    // beginEmbed and endEmbed, since the data grows at the block's end.
    for (int off : {0, 4096, 8192})
        ASSERT_TRUE(
            pieces->writeEmbedded(content.constData() + off, static_cast<uint32_t>(std::min(4096, 10000 - off))));
    ASSERT_TRUE(pieces->endEmbed());
    ASSERT_TRUE(file.getHD().addAT(std::move(pieces)));
    // Written after both attachments have been added, so that the header block can refer to them.
    file.getHD().write(true, true);
    ASSERT_EQ(file.close(), 0);

    const QJsonArray at = attachmentsOf(expectValidFile(path));
    ASSERT_EQ(at.size(), 2);
    const QJsonObject first = at.at(0).toObject(), second = at.at(1).toObject();
    EXPECT_EQ(first.value(QStringLiteral("flags")).toInt(), AT_FL_EMBEDDED | AT_FL_MD5_VALID);
    EXPECT_EQ(first.value(QStringLiteral("md5")).toString(), md5Hex(content));
    EXPECT_EQ(first.value(QStringLiteral("embedded_size")).toInt(), 10000);
    // Embedded without a checksum, the block lacks the MD5 flag. The content is still compared,
    // through the digest in data_md5.
    EXPECT_EQ(second.value(QStringLiteral("flags")).toInt(), AT_FL_EMBEDDED);
    EXPECT_EQ(second.value(QStringLiteral("creator_index")).toInt(), 3);
    EXPECT_EQ(second.value(QStringLiteral("data_md5")).toString(), md5Hex(content));
    const QByteArray b = readAll(path);
    // JSON numbers are doubles, which hold a file position exactly up to 2^53.
    const qint64 p = static_cast<qint64>(first.value(QStringLiteral("position")).toDouble());
    EXPECT_EQ(hdrLen(b, p), 10096u);
    EXPECT_EQ(b.mid(static_cast<int>(p) + 96, 10000), content);
}

TEST(M4ATBlock, EmbedsAnEmptyFile)
{
    const QString path = vkdtest::outputPath(QStringLiteral("empty_attachment.mf4"));
    const QString source = writeSource(vkdtest::outputPath(QStringLiteral("empty.bin")), QByteArray());
    MDF4File file;
    createWithHistory(file, path);
    auto at = std::make_unique<M4ATBlock>(&file, 0);
    ASSERT_TRUE(at->embedFile(source, true));
    // With no bytes to show for it, the flag is what tells an embedded empty file from a
    // reference, whose embedded size is also 0. A checksum is stored all the same, the MD5 of
    // empty input.
    EXPECT_EQ(at->at_flags & AT_FL_EMBEDDED, AT_FL_EMBEDDED);
    EXPECT_EQ(at->at_embedded_size, 0u);
    file.getHD().addAT(std::move(at));
    file.getHD().write(true, true);
    ASSERT_EQ(file.close(), 0);
    const QJsonObject at0 = attachmentsOf(expectValidFile(path)).at(0).toObject();
    EXPECT_EQ(at0.value(QStringLiteral("md5")).toString(), md5Hex(QByteArray()));
}

// The name stored for a referenced file: after the last backslash or slash, or, when there is none, after the
// last colon; with keep path the whole path.
TEST(M4ATBlock, ReferencesAFileByName)
{
    const QString dir = vkdtest::outputDir();
    const QByteArray content = randomBytes(5000);
    writeSource(dir + QStringLiteral("/data.bin"), content);
    // Where backslash and colon are ordinary characters, as on Linux, these are single files in
    // dir and not paths. The lengths 10, 20 and 5000 show later which file was really opened.
    writeSource(dir + QStringLiteral("/a\\b\\c.bin"), content.left(10));
    writeSource(dir + QStringLiteral("/x:y.bin"), content.left(20));
    const QString previous = QDir::currentPath();
    // The relative paths in the cases are opened from the current directory, so it is changed here
    // and set back once the file is closed.
    ASSERT_TRUE(QDir::setCurrent(dir));
    const struct {
        QString path;
        bool keepPath;
        QString stored;
        int size;
    } cases[] = {
        {dir + QStringLiteral("/data.bin"), false, QStringLiteral("data.bin"), 5000},
        {QStringLiteral("a\\b\\c.bin"), false, QStringLiteral("c.bin"), 10},
        {QStringLiteral("x:y.bin"), false, QStringLiteral("y.bin"), 20},
        {dir + QStringLiteral("/data.bin"), true, dir + QStringLiteral("/data.bin"), 5000},
    };
    const QString path = dir + QStringLiteral("/referenced.mf4");
    MDF4File file;
    createWithHistory(file, path);
    for (const auto& c : cases) {
        auto at = std::make_unique<M4ATBlock>(&file, 0);
        ASSERT_TRUE(at->referenceFile(c.path, c.keepPath, true)) << c.path.toStdString();
        file.getHD().addAT(std::move(at));
    }
    auto noChecksum = std::make_unique<M4ATBlock>(&file, 0);
    ASSERT_TRUE(noChecksum->referenceFile(QStringLiteral("data.bin"), false, false));
    file.getHD().addAT(std::move(noChecksum));
    // A source that cannot be opened must fail before any space is taken, so the end of the file
    // may not move.
    const uint64_t end = file.getEnd();
    M4ATBlock missing(&file, 0);
    EXPECT_FALSE(missing.referenceFile(QStringLiteral("no such file.bin"), false, true));
    EXPECT_EQ(file.getEnd(), end) << "nothing placed";
    file.getHD().write(true, true);
    ASSERT_EQ(file.close(), 0);
    QDir::setCurrent(previous);

    const QJsonArray at = attachmentsOf(expectValidFile(path));
    ASSERT_EQ(at.size(), 5);
    // The loop covers the four cases with a checksum; the fifth attachment, made without one, is
    // checked at the end and has no flag set.
    for (int i = 0; i < 4; ++i) {
        const QJsonObject a = at.at(i).toObject();
        EXPECT_EQ(a.value(QStringLiteral("file_name")).toString(), cases[i].stored);
        EXPECT_EQ(a.value(QStringLiteral("flags")).toInt(), AT_FL_MD5_VALID);
        EXPECT_EQ(a.value(QStringLiteral("original_size")).toInt(), cases[i].size);
        EXPECT_EQ(a.value(QStringLiteral("embedded_size")).toInt(), 0);
    }
    EXPECT_EQ(at.at(0).toObject().value(QStringLiteral("md5")).toString(), md5Hex(content));
    // The bare name in entry 0 is found although the current directory has been set back by now:
    // data.bin lies beside the MF4 file. Entry 3 carries the full path.
    EXPECT_TRUE(at.at(0).toObject().value(QStringLiteral("found")).toBool()) << "checked against the checker's own";
    EXPECT_TRUE(at.at(3).toObject().value(QStringLiteral("found")).toBool());
    EXPECT_EQ(at.at(4).toObject().value(QStringLiteral("flags")).toInt(), 0);
}

TEST(M4ATBlock, EmbeddingStopsWhenAnotherBlockWasPlacedBehind)
{
    // Collects failed assertions of the library, so the refusal below can be examined and does not
    // end the run.
    AssertRecorder asserts;
    MDF4File file;
    createWithHistory(file, vkdtest::outputPath(QStringLiteral("embed_interrupted.mf4")));
    M4ATBlock at(&file, 0);
    ASSERT_TRUE(at.beginEmbed(true));
    ASSERT_TRUE(at.writeEmbedded("abc", 3));
    M4TXBlock behind("behind");
    // Saving places this block directly after the three bytes embedded so far, and the attachment
    // is no longer the last block.
    behind.save(&file, M4_SAVE_ALL);
    EXPECT_FALSE(at.writeEmbedded("def", 3)) << "would overwrite the block behind";
    ASSERT_EQ(AssertRecorder::failures().size(), 1u);
    EXPECT_EQ(AssertRecorder::failures()[0].expression, "stillLastBlock");
    // The refused piece is not counted, so the size still describes just the bytes that were
    // written.
    EXPECT_EQ(at.at_embedded_size, 3u);
}

} // namespace

#include "mdf4_test_util.h"

#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <random>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

using namespace mdf4test;

namespace {

// A plain file with the direct file's operations open to the test.
class TestFile : public mDirectFile {
public:
    bool create(const QString& path) { return openFile(path, true, true); }
    bool openExisting(const QString& path, bool writable) { return openFile(path, false, writable); }
};

TEST(MDirectFile, ClosedFileRefusesEverything)
{
    TestFile f;
    char buf[4] = {};
    EXPECT_FALSE(f.read(0, 4, buf));
    EXPECT_FALSE(f.write(0, 4, buf));
    EXPECT_EQ(f.reserve(10, false), 0u);
    EXPECT_FALSE(f.truncate(0));
    EXPECT_EQ(f.close(), -1);
    EXPECT_EQ(f.getPosition(), UINT64_MAX);
    EXPECT_EQ(f.getEnd(), 0u);
}

TEST(MDirectFile, WriteMovesEndAndReadBackIsExact)
{
    TestFile f;
    ASSERT_TRUE(f.create(vkdtest::outputPath(QStringLiteral("rw.bin"))));
    ASSERT_TRUE(f.write(10, 5, "hello"));
    EXPECT_EQ(f.getPosition(), 15u);
    EXPECT_EQ(f.getEnd(), 15u);
    ASSERT_TRUE(f.write(0, 2, "ab"));
    EXPECT_EQ(f.getEnd(), 15u) << "a write inside the file leaves the end";
    char buf[5] = {};
    ASSERT_TRUE(f.read(10, 5, buf));
    EXPECT_EQ(std::string(buf, 5), "hello");
    EXPECT_FALSE(f.read(12, 5, buf)) << "a short read is a failure";
    EXPECT_FALSE(f.hasFailed()) << "a failed read does not fail the file";
    EXPECT_EQ(f.close(), 0);
}

TEST(MDirectFile, ReserveAlignsAndExtendsOnlyWhenAsked)
{
    TestFile f;
    ASSERT_TRUE(f.create(vkdtest::outputPath(QStringLiteral("reserve.bin"))));
    ASSERT_TRUE(f.write(0, 64, QByteArray(64, 'x').constData()));
    EXPECT_EQ(f.reserve(27, false), 64u);
    EXPECT_EQ(f.getEnd(), 91u);
    EXPECT_EQ(f.size(), 64u) << "placement without extension costs no I/O";
    EXPECT_EQ(f.reserve(10, true), 96u);
    EXPECT_EQ(f.getEnd(), 106u);
    EXPECT_EQ(f.size(), 106u);
    EXPECT_EQ(f.getPosition(), 106u);
    ASSERT_TRUE(f.truncate(-6));
    EXPECT_EQ(f.size(), 100u);
    EXPECT_EQ(f.getEnd(), 100u);
    EXPECT_EQ(f.getPosition(), 100u);
}

TEST(MDirectFile, InjectedDiskFullFailsAndStaysFailed)
{
    const QString path = vkdtest::outputPath(QStringLiteral("full.bin"));
    TestFile f;
    ASSERT_TRUE(f.create(path));
    f.setWriteLimit(100);
    const QByteArray block(80, 'a');
    ASSERT_TRUE(f.write(0, 80, block.constData()));
    EXPECT_FALSE(f.write(80, 80, block.constData()));
    EXPECT_TRUE(f.hasFailed());
    EXPECT_EQ(f.lastError(), ENOSPC);
    EXPECT_FALSE(f.lastErrorText().isEmpty());
    EXPECT_EQ(f.size(), 100u) << "the bytes below the limit were written, as a short write does";
    EXPECT_FALSE(f.write(0, 4, "more")) << "nothing is written after a failure";
    EXPECT_EQ(f.reserve(8, true), 0u);
    EXPECT_EQ(f.close(), 0);
    EXPECT_TRUE(f.hasFailed()) << "the failure outlives the close";
    ASSERT_TRUE(f.openExisting(path, true));
    EXPECT_FALSE(f.hasFailed()) << "a new open starts clean";
    EXPECT_EQ(f.getEnd(), 100u);
}

TEST(MDirectFile, DefaultWriteLimitReachesFilesCreatedLater)
{
    mDirectFile::setDefaultWriteLimit(10);
    TestFile f;
    const bool created = f.create(vkdtest::outputPath(QStringLiteral("limit.bin")));
    mDirectFile::setDefaultWriteLimit(UINT64_MAX);
    ASSERT_TRUE(created);
    EXPECT_FALSE(f.write(0, 11, "0123456789A"));
    EXPECT_TRUE(f.hasFailed());
}

// The name is given only when it is free; the file under it, and the one to be renamed, stay as they were.
TEST(MDirectFile, RenameNeverReplacesAFile)
{
    const QString from = vkdtest::outputPath(QStringLiteral("from.bin"));
    const QString taken = vkdtest::outputPath(QStringLiteral("taken.bin"));
    const QString free = vkdtest::outputPath(QStringLiteral("free.bin"));
    QFile::remove(free);
    for (const auto& [path, text] : {std::make_pair(from, "mine"), std::make_pair(taken, "theirs")}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    EXPECT_EQ(mDirectFile::renameNoReplace(from, taken), EEXIST);
    EXPECT_EQ(readAll(taken), QByteArray("theirs"));
    EXPECT_EQ(readAll(from), QByteArray("mine"));
    EXPECT_EQ(mDirectFile::renameNoReplace(from, free), 0);
    EXPECT_EQ(readAll(free), QByteArray("mine"));
    EXPECT_FALSE(QFileInfo::exists(from));
    EXPECT_EQ(mDirectFile::renameNoReplace(from, free), ENOENT);
}

// Small writes are buffered and small reads served from a window of the file: whatever mix of appends,
// overwrites, links set in earlier bytes, gaps, large writes, truncations and reads, the file reads back as if every
// write had reached it at once, while open and after the close.
TEST(MDirectFile, BufferedWritesReadBackAsWritten)
{
    TestFile f;
    const QString path = vkdtest::outputPath(QStringLiteral("buffered.bin"));
    ASSERT_TRUE(f.create(path));
    QByteArray model;
    std::mt19937 rng(7);
    const auto put = [&](uint64_t at, const QByteArray& bytes) {
        ASSERT_TRUE(f.write(at, uint64_t(bytes.size()), bytes.constData()));
        if (model.size() < int(at) + bytes.size())
            model.append(QByteArray(int(at) + bytes.size() - model.size(), '\0'));
        model.replace(int(at), bytes.size(), bytes);
        EXPECT_EQ(f.size(), uint64_t(model.size()));
    };
    int step = 0;
    const auto expectRead = [&](uint32_t at, uint32_t n) {
        QByteArray got(int(n), '\0');
        ASSERT_TRUE(f.read(at, n, got.data())) << "step " << step;
        ASSERT_EQ(got, model.mid(int(at), int(n))) << "step " << step;
    };
    for (; step < 3000; ++step) {
        const uint32_t end = uint32_t(model.size());
        const char fill = char('a' + step % 26);
        switch (rng() % 9) {
        case 0: // a large write at the end
            put(end, QByteArray(int(20000 + rng() % 50000), fill));
            break;
        case 1: // an overwrite somewhere before, read back with what is around it
            if (end > 8) {
                const uint32_t at = rng() % (end - 8);
                put(at, QByteArray(8, fill));
                const uint32_t from = at - std::min<uint32_t>(at, 100);
                expectRead(from, std::min<uint32_t>(end - from, 300));
            }
            break;
        case 2: { // a gap, then bytes, then a read of the gap
            const uint32_t gap = 1 + rng() % 100;
            put(end + gap, QByteArray(int(1 + rng() % 200), fill));
            expectRead(end, gap);
            break;
        }
        case 3: // a read of any stretch
            if (end > 0) {
                const uint32_t at = rng() % end;
                expectRead(at, 1 + rng() % std::min<uint32_t>(end - at, 5000));
            }
            break;
        case 5: { // blocks placed first and written later, the second first (around bytes already there)
            const uint32_t at = end > 400 && rng() % 2 ? end - 400 : end;
            put(at + 300 + rng() % 64, QByteArray(int(1 + rng() % 100), fill));
            put(at, QByteArray(int(1 + rng() % 250), char(fill + 1)));
            break;
        }
        case 4: // the file cut back a little
            if (end > 100 && rng() % 20 == 0) {
                expectRead(end - 100, 100);
                ASSERT_TRUE(f.truncate(-50));
                model.chop(50);
                char byte = 0;
                EXPECT_FALSE(f.read(end - 10, 1, &byte)) << "step " << step << ": a byte cut off is gone";
            }
            break;
        default: // small appends, as block headers and links come
            put(end, QByteArray(int(1 + rng() % 300), fill));
            break;
        }
    }
    ASSERT_EQ(f.close(), 0);
    EXPECT_EQ(readAll(path), model);
}

// Offsets come from the links of files that may be damaged: one near the end of the 64-bit range, where offset
// plus count wraps to a small number, is beyond the file like any other, with a window read and with bytes still
// buffered, and nothing is copied.
TEST(MDirectFile, ReadsAtOffsetsNearTheEndOfTheRangeFail)
{
    TestFile f;
    ASSERT_TRUE(f.create(vkdtest::outputPath(QStringLiteral("far.bin"))));
    ASSERT_TRUE(f.write(0, 100, QByteArray(100, 'x').constData()));
    for (const bool buffered : {false, true}) {
        SCOPED_TRACE(buffered ? "bytes buffered" : "a window read");
        char first = 0;
        if (buffered)
            ASSERT_TRUE(f.write(100, 4, "more"));
        else
            ASSERT_TRUE(f.read(0, 1, &first)) << "fills the window";
        for (const uint64_t offset :
             std::initializer_list<uint64_t>{UINT64_MAX, UINT64_MAX - 7, UINT64_MAX - 23, UINT64_MAX - 4095, 1ull << 63,
                                             (1ull << 63) - 8, 1ull << 62}) {
            for (const uint64_t count : {1u, 8u, 24u, 4096u, 8000u}) {
                std::vector<char> buffer(count, 'u');
                EXPECT_FALSE(f.read(offset, count, buffer.data())) << offset << " " << count;
                EXPECT_EQ(std::count(buffer.begin(), buffer.end(), 'u'), int64_t(count)) << offset << " " << count;
            }
        }
        EXPECT_FALSE(f.hasFailed()) << "a failed read does not fail the file";
    }
    char back[4] = {};
    ASSERT_TRUE(f.read(100, 4, back));
    EXPECT_EQ(std::string(back, 4), "more");
}

// Bytes copied from another open file land as a write of them would: among buffered bytes and over bytes the
// read window holds, from a file on the same file system (which the system copies itself) and from one in memory
// (copied the plain way). A source shorter than asked for, or a disk that fills, fails the file.
TEST(MDirectFile, CopiedBytesReadBackAsWritten)
{
    std::string payload(3u << 20, '\0');
    std::mt19937 rng(11);
    for (char& c : payload)
        c = char(rng());
    const auto sameFileSystem = [&] {
        const QString path = vkdtest::outputPath(QStringLiteral("copy_source.bin"));
        QFile source(path);
        if (!source.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || source.write(payload.data(), qint64(payload.size())) != qint64(payload.size()))
            return -1;
        source.close();
        return ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    };
    const auto inMemory = [&] {
        const int fd = ::memfd_create("copy_source", MFD_CLOEXEC);
        if (fd >= 0 && ::pwrite(fd, payload.data(), payload.size(), 0) != ssize_t(payload.size())) {
            ::close(fd);
            return -1;
        }
        return fd;
    };
    const std::vector<std::pair<const char*, std::function<int()>>> sources = {{"same file system", sameFileSystem},
                                                                              {"in memory", inMemory}};
    for (const auto& [name, open] : sources) {
        SCOPED_TRACE(name);
        const int fd = open();
        ASSERT_GE(fd, 0);
        TestFile f;
        const QString path = vkdtest::outputPath(QStringLiteral("copy_target.bin"));
        QFile::remove(path);
        ASSERT_TRUE(f.create(path));
        ASSERT_TRUE(f.write(0, 4000, QByteArray(4000, 'h').constData()));
        char first = 0;
        ASSERT_TRUE(f.read(0, 1, &first)) << "fills the window";
        ASSERT_TRUE(f.write(4000, 8, "buffered"));
        const uint64_t from = 12345;
        const uint64_t count = payload.size() - from - 100;
        ASSERT_TRUE(f.copyFrom(fd, from, 1000, count));
        EXPECT_EQ(f.getPosition(), 1000 + count);
        EXPECT_EQ(f.getEnd(), 1000 + count);
        ASSERT_TRUE(f.write(1000 + count, 4, "tail"));
        QByteArray model = QByteArray(1000, 'h') + QByteArray(payload.data() + from, int(count)) + "tail";
        QByteArray back(64, '\0');
        ASSERT_TRUE(f.read(990, 64, back.data()));
        EXPECT_EQ(back, model.mid(990, 64)) << "the window holds the copied bytes";
        ASSERT_EQ(f.close(), 0);
        EXPECT_EQ(readAll(path), model);

        const QString shortCopy = vkdtest::outputPath(QStringLiteral("copy_short.bin"));
        QFile::remove(shortCopy);
        ASSERT_TRUE(f.create(shortCopy));
        EXPECT_FALSE(f.copyFrom(fd, payload.size() - 10, 0, 20)) << "the source holds 10 of the 20 bytes";
        EXPECT_TRUE(f.hasFailed());
        f.close();

        const QString full = vkdtest::outputPath(QStringLiteral("copy_full.bin"));
        QFile::remove(full);
        ASSERT_TRUE(f.create(full));
        f.setWriteLimit(5000);
        EXPECT_FALSE(f.copyFrom(fd, 0, 0, 8000));
        EXPECT_EQ(f.lastError(), ENOSPC);
        f.close();
        EXPECT_EQ(readAll(full), QByteArray(payload.data(), 5000)) << "the bytes below the limit were written";
        ::close(fd);
    }
}

TEST(MDirectFile, OpenOfMissingFileFailsWithErrno)
{
    TestFile f;
    EXPECT_FALSE(f.openExisting(vkdtest::outputPath(QStringLiteral("missing.bin")), false));
    EXPECT_EQ(f.lastError(), ENOENT);
    EXPECT_FALSE(f.isOpen());
}

} // namespace

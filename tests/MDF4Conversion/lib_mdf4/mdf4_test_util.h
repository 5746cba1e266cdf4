#pragma once
// Helpers of the MDF4 library tests: reading back bytes of written files, recording invariant checks, and
// running the independent checker.
#include "mdf4.h"
#include "mdf4_check.h"
#include "test_output.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QStringList>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace mdf4test {

inline QByteArray readAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

template <typename T>
T at(const QByteArray& bytes, qint64 offset)
{
    T value{};
    if (offset >= 0 && offset + static_cast<qint64>(sizeof(T)) <= bytes.size())
        std::memcpy(&value, bytes.constData() + offset, sizeof(T));
    return value;
}

inline uint64_t u64(const QByteArray& b, qint64 o)
{
    return at<uint64_t>(b, o);
}
inline uint32_t u32(const QByteArray& b, qint64 o)
{
    return at<uint32_t>(b, o);
}
inline uint16_t u16(const QByteArray& b, qint64 o)
{
    return at<uint16_t>(b, o);
}
inline uint8_t u8(const QByteArray& b, qint64 o)
{
    return at<uint8_t>(b, o);
}
inline QByteArray tag(const QByteArray& b, qint64 o)
{
    return b.mid(static_cast<int>(o) + 2, 2);
}
inline uint64_t hdrLen(const QByteArray& b, qint64 o)
{
    return u64(b, o + 8);
}
inline uint64_t hdrLinks(const QByteArray& b, qint64 o)
{
    return u64(b, o + 16);
}
inline uint64_t link(const QByteArray& b, qint64 o, int i)
{
    return u64(b, o + 24 + 8 * i);
}
// Offset of the fixed record of the block at o.
inline qint64 rec(const QByteArray& b, qint64 o)
{
    return o + 24 + 8 * static_cast<qint64>(hdrLinks(b, o));
}

// Records failed invariant checks instead of ending the program, while it lives.
class AssertRecorder {
public:
    struct Failure {
        std::string expression;
        std::string source;
    };
    AssertRecorder()
    {
        m_previous = m4SetAssertHandler(&record);
        failures().clear();
    }
    ~AssertRecorder() { m4SetAssertHandler(m_previous); }
    static std::vector<Failure>& failures()
    {
        static std::vector<Failure> list;
        return list;
    }

private:
    static void record(const char* expression, const char* source, int) { failures().push_back({expression, source}); }
    m4AssertHandler m_previous;
};

// Runs the checker on path; the test fails when it does not pass. Returns what the checker read.
inline QJsonObject expectValidFile(const QString& path)
{
    const vkdtest::Mdf4CheckResult r = vkdtest::runMdf4Check(path);
    EXPECT_EQ(r.exitCode, 0) << r.errors.toStdString();
    return r.summary;
}

// The first channel group of data group dg in a checker summary.
inline QJsonObject groupOf(const QJsonObject& summary, int dg)
{
    return summary.value(QStringLiteral("groups")).toArray().at(dg).toObject();
}

// The data blocks of the first data group in a checker summary.
inline QJsonArray blocksOf(const QJsonObject& summary)
{
    return groupOf(summary, 0).value(QStringLiteral("data_blocks")).toArray();
}

// The cycle count of the first channel group of the first data group in a checker summary.
inline int cycleCountOf(const QJsonObject& summary)
{
    return groupOf(summary, 0)
        .value(QStringLiteral("channel_groups"))
        .toArray()
        .at(0)
        .toObject()
        .value(QStringLiteral("cycle_count"))
        .toInt();
}

// The data group number dg of an open file, loaded; null when there is none.
inline std::unique_ptr<M4DGBlock> loadDataGroup(MDF4File& file, int dg)
{
    std::unique_ptr<M4DGBlock> found;
    int index = 0;
    file.walkChain(file.getHD().getLink(HD_DG_FIRST), M4ID_DG, [&](std::unique_ptr<m4Block>& b) {
        if (index++ == dg)
            found.reset(static_cast<M4DGBlock*>(b.release()));
        return !found;
    });
    return found;
}

// The names of the channels of cg in an open file, in chain order ("<no name>" for a channel without a name text).
inline QStringList channelNames(MDF4File& file, const M4CGBlock& cg)
{
    QStringList names;
    file.walkChain(cg.getLink(CG_CN_FIRST), M4ID_CN, [&](std::unique_ptr<m4Block>& cn) {
        std::unique_ptr<M4TXBlock> name = file.loadLinkedAs<M4TXBlock>(*cn, CN_TX_NAME);
        names << (name ? name->getText() : QStringLiteral("<no name>"));
        return true;
    });
    return names;
}

// The data section of data group dg of the file at path, read back through the library's reading stream in
// pieces of chunk bytes; "<invalid>" when the stream does not open.
inline QByteArray readBack(const QString& path, int dg, uint32_t chunk = 65536)
{
    MDF4File file;
    if (!file.open(path, false))
        return QByteArrayLiteral("<not opened>");
    std::unique_ptr<M4DGBlock> group = loadDataGroup(file, dg);
    std::unique_ptr<m4DataStream> stream = group ? group->openDataStream() : nullptr;
    if (!stream)
        return QByteArrayLiteral("<invalid>");
    QByteArray out(static_cast<int>(stream->getSize()), '\0');
    int done = 0;
    while (done < out.size()) {
        const uint32_t n =
            stream->read(std::min<uint32_t>(chunk, static_cast<uint32_t>(out.size() - done)), out.data() + done);
        if (n == 0)
            return QByteArrayLiteral("<short read>");
        done += static_cast<int>(n);
    }
    char extra;
    if (stream->read(1, &extra) != 0)
        return QByteArrayLiteral("<reads past the end>");
    return out;
}

// Every file written gets read back record for record: data is what data group dg must hold.
inline void expectReadsBack(const QString& path, int dg, const QByteArray& data)
{
    EXPECT_TRUE(readBack(path, dg) == data) << "data group " << dg << " of " << path.toStdString();
    EXPECT_TRUE(readBack(path, dg, 7) == data) << "in pieces of 7 bytes";
    // Whole blocks are inflated into the caller's buffer, parts of blocks through the stream's cache.
    EXPECT_TRUE(readBack(path, dg, UINT32_MAX) == data) << "in one piece";
    EXPECT_TRUE(readBack(path, dg, 1500001) == data) << "in pieces of 1,500,001 bytes";
}

// A file with its FH, ready for data groups.
inline void createWithHistory(MDF4File& file, const QString& path, int version = 410)
{
    ASSERT_TRUE(file.create(path, "WrtrEx", version));
    auto fh = std::make_unique<M4FHBlock>();
    fh->save(&file, M4_SAVE_PLACE);
    M4MDBlock comment("<FHcomment>\r\n<TX>created</TX>\r\n<tool_id>test</tool_id>\r\n</FHcomment>\r\n");
    ASSERT_TRUE(fh->setComment(comment));
    ASSERT_NE(file.getHD().addFH(std::move(fh)), nullptr);
    ASSERT_TRUE(file.getHD().write(true, true));
}

// Records of size r: an 8-byte counter, then bytes that change slowly, as measured signals do.
inline QByteArray makeRecords(uint32_t count, uint32_t r)
{
    QByteArray data(static_cast<int>(count * r), '\0');
    char* p = data.data();
    for (uint32_t i = 0; i < count; ++i, p += r) {
        const uint64_t t = 1000ull * i;
        std::memcpy(p, &t, std::min<uint32_t>(8, r));
        for (uint32_t j = 8; j < r; ++j)
            p[j] = static_cast<char>((i / (j + 1) + j * 31) & 0xFF);
    }
    return data;
}

inline QString sha256(const QByteArray& data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
}

// A channel named name of bits bits at byte 0 of cg's records, linked and written (readers, and the library's
// close, take a channel group only with a channel).
inline M4CNBlock* addChannel(M4CGBlock* cg, const char* name, uint32_t bits, uint8_t type = CN_TYPE_FIXED)
{
    if (cg->cg_data_bytes * 8 < bits)
        cg->setDataBytes((bits + 7) / 8);
    M4CNBlock* cn = cg->addCN(std::make_unique<M4CNBlock>());
    cg->write(true, true);
    M4TXBlock tx(name);
    cn->setTX(tx, CN_TX_NAME);
    cn->cn_type = type;
    cn->cn_sync_type = type == CN_TYPE_MASTER ? CN_SYNC_TIME : CN_SYNC_NONE;
    cn->cn_bit_count = bits;
    cn->write(true, true);
    return cn;
}

// One file with one data group and channel group of record size r, as the conversion writes it.
struct GroupFile {
    MDF4File file;
    M4DGBlock* dg = nullptr;
    M4CGBlock* cg = nullptr;
    QString path;

    void create(const QString& name, uint32_t r, uint64_t cycles, int version = 410)
    {
        path = vkdtest::outputPath(name);
        createWithHistory(file, path, version);
        dg = file.getHD().addDG(std::make_unique<M4DGBlock>());
        file.getHD().write(true, true);
        auto newCg = std::make_unique<M4CGBlock>();
        newCg->cg_record_id = 1;
        newCg->setDataBytes(r);
        cg = dg->addCG(std::move(newCg));
        dg->write(true, true);
        if (r >= 8)
            addChannel(cg, "Timestamp", 64, CN_TYPE_MASTER);
        else if (r > 0)
            addChannel(cg, "Value", 8 * r);
        file.registerCycleCounter(cg, 1);
        cg->cg_cycle_count = cycles;
        cg->write(true, true);
    }

    // Closes the stream the way the conversion does and the file; true when everything succeeded.
    bool finish(std::unique_ptr<m4DZStreamEx>& stream, uint64_t cycles)
    {
        stream->addCycles(cycles, 1);
        const bool closed = stream->close(true);
        stream->release();
        stream.reset();
        file.getHD().write(true, true);
        return file.close() == 0 && closed;
    }

    static bool writeAll(m4DataStream& s, const QByteArray& data, uint32_t r)
    {
        for (int off = 0; off < data.size(); off += static_cast<int>(r))
            if (!s.write(r, data.constData() + off))
                return false;
        return true;
    }
};

} // namespace mdf4test

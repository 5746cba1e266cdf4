#pragma once
// Helpers of the MDF4 library tests: reading back bytes of written files, recording invariant checks, and
// running the independent checker.
#include "mdf4.h"
#include "mdf4_check.h"
#include "test_output.h"

#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <gtest/gtest.h>

#include <cstring>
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

inline uint64_t u64(const QByteArray& b, qint64 o) { return at<uint64_t>(b, o); }
inline uint32_t u32(const QByteArray& b, qint64 o) { return at<uint32_t>(b, o); }
inline uint16_t u16(const QByteArray& b, qint64 o) { return at<uint16_t>(b, o); }
inline uint8_t u8(const QByteArray& b, qint64 o) { return at<uint8_t>(b, o); }
inline QByteArray tag(const QByteArray& b, qint64 o) { return b.mid(static_cast<int>(o) + 2, 2); }
inline uint64_t hdrLen(const QByteArray& b, qint64 o) { return u64(b, o + 8); }
inline uint64_t hdrLinks(const QByteArray& b, qint64 o) { return u64(b, o + 16); }
inline uint64_t link(const QByteArray& b, qint64 o, int i) { return u64(b, o + 24 + 8 * i); }
// Offset of the fixed record of the block at o.
inline qint64 rec(const QByteArray& b, qint64 o) { return o + 24 + 8 * static_cast<qint64>(hdrLinks(b, o)); }

// Records failed invariant checks instead of ending the program, while it lives.
class AssertRecorder {
public:
    struct Failure {
        std::string expression;
        std::string source;
    };
    AssertRecorder() { m_previous = m4SetAssertHandler(&record); failures().clear(); }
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

// A file with its FH, ready for data groups.
inline void createWithHistory(MDF4File& file, const QString& path)
{
    ASSERT_TRUE(file.create(path, "WrtrEx", 410));
    auto fh = std::make_unique<M4FHBlock>();
    fh->save(&file, M4_SAVE_PLACE);
    M4MDBlock comment("<FHcomment>\r\n<TX>created</TX>\r\n<tool_id>test</tool_id>\r\n</FHcomment>\r\n");
    ASSERT_TRUE(fh->setComment(comment));
    ASSERT_NE(file.getHD().addFH(std::move(fh)), nullptr);
    ASSERT_TRUE(file.getHD().write(true, true));
}

} // namespace mdf4test

#pragma once
// Helpers of the conversion tests: raw-log bytes, a message interface that records every line, and small test
// channels and groups standing in for the interface groups.
#include "mdf4_channelgroup.h"
#include "mdf4_check.h"
#include "mdf4_conversion_context.h"
#include "mdf4_cpu_timestamps.h"
#include "stdlogentry.h"
#include "terminalstruct.h"
#include "test_output.h"

#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace convtest {

using Bytes = std::vector<uint8_t>;

inline void putLe(QByteArray& out, uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(static_cast<char>(value >> (8 * i)));
}

// The low `bytes` bytes of value, little-endian (a negative value in two's complement).
inline QByteArray le(uint64_t value, int bytes)
{
    QByteArray b;
    putLe(b, value, bytes);
    return b;
}

// A test name from a case's description: letters and digits, the rest dropped.
template <class Case>
std::string caseName(const ::testing::TestParamInfo<Case>& info)
{
    std::string name;
    bool upper = true;
    for (const char* p = info.param.what; *p; ++p) {
        const char ch = *p;
        if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9')) {
            name += upper && ch >= 'a' && ch <= 'z' ? char(ch - 'a' + 'A') : ch;
            upper = false;
        } else {
            upper = true;
        }
    }
    return name;
}

// One framed entry: AA 55, N, type, interface index, header bytes, then body (timestamp etc. as the type has).
inline QByteArray rawEntry(uint8_t type, uint8_t iface, uint8_t hb1, uint8_t hb2, const QByteArray& body)
{
    QByteArray e;
    e.append(char(0xAA)).append(char(0x55));
    putLe(e, uint64_t(body.size() + 4), 2);
    e.append(char(type)).append(char(iface)).append(char(hb1)).append(char(hb2));
    return e + body;
}

// An entry with a timestamp and a payload (types 2, 4, 5, 8 to 12).
inline QByteArray timedEntry(uint8_t type, uint8_t iface, uint32_t timestamp, const QByteArray& payload,
                             uint8_t hb1 = 0, uint8_t hb2 = 0)
{
    QByteArray body;
    putLe(body, timestamp, 4);
    return rawEntry(type, iface, hb1, hb2, body + payload);
}

inline QByteArray canEntry(uint8_t channel, uint32_t timestamp, uint32_t identifier, const QByteArray& data)
{
    QByteArray body;
    putLe(body, timestamp, 4);
    putLe(body, identifier, 4);
    return rawEntry(1, channel, 0, uint8_t(data.size()), body + data);
}

// The head of a raw log with a default configuration (or the given one).
inline QByteArray logHead(const TerminalStruct* cfg = nullptr)
{
    if (cfg)
        return TerminalStruct::raw_log_head(*cfg);
    TerminalStruct fresh(QStringLiteral("test"));
    return TerminalStruct::raw_log_head(fresh);
}

inline QString writeFile(const QString& name, const QByteArray& bytes)
{
    const QString path = vkdtest::outputPath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    EXPECT_EQ(f.write(bytes), bytes.size());
    return path;
}

// Every byte written to a group's temporary file so far.
inline QByteArray tmpFileBytes(MDF4_TmpFile& tmp)
{
    QByteArray bytes(int(tmp.size()), '\0');
    EXPECT_TRUE(tmp.startReading());
    EXPECT_EQ(tmp.readBlock(reinterpret_cast<uint8_t*>(bytes.data()), tmp.size()), int64_t(tmp.size()));
    tmp.finishReading();
    return bytes;
}

inline StdLogEntry entryOf(const QByteArray& bytes)
{
    StdLogEntry e;
    e.rebuild(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
    return e;
}

// Records every report of a conversion.
class RecordingMessages : public MDF4_Conversion_Msg_Interface {
public:
    void reportStatus(const std::string& text) override { status.push_back(text); }
    void reportWarning(const std::string& text) override { warnings.push_back(text); }
    void reportError(const std::string& text) override { errors.push_back(text); }
    void reportProgress(int a, int b) override { progress.push_back((a + b) / 2); }

    bool hasStatus(const std::string& text) const { return contains(status, text); }
    static bool contains(const std::vector<std::string>& lines, const std::string& text)
    {
        for (const auto& l : lines) {
            if (l == text)
                return true;
        }
        return false;
    }
    // Lines that begin with prefix.
    static int countPrefix(const std::vector<std::string>& lines, const std::string& prefix)
    {
        int n = 0;
        for (const auto& l : lines)
            n += l.compare(0, prefix.size(), prefix) == 0 ? 1 : 0;
        return n;
    }

    std::vector<std::string> status;
    std::vector<std::string> warnings;
    std::vector<std::string> errors;
    std::vector<int> progress;
};

// A conversion's shared objects: the CPU-timestamp group, the recording interface and the context, with the
// temporary folder in the test's output folder.
struct Conversion {
    Conversion()
        : context(vkdtest::outputPath(QStringLiteral("in.rld")), vkdtest::outputPath(QStringLiteral("out.mf4")),
                  vkdtest::outputDir(), &messages, &cpu)
    {
        cpu.setConversionContext(&context);
    }
    Interface_MDF4_CPU_Timestamps cpu;
    RecordingMessages messages;
    MDF4_Conversion_Context context;
};

// A linear test channel: takes entries of its type (and interface index, when selective), checks the timestamp
// and appends the payload's first byteSize bytes (zeros where the payload is shorter).
class TestChannel : public MDF4_DataChannel_Linear {
public:
    TestChannel(const QString& name, uint8_t type, uint32_t byteSize, double factor = 1.0, double offset = 0.0,
                double rangeMin = 0.0, double rangeMax = 0.0, uint8_t dataType = 0, const QString& unit = QString())
        : MDF4_DataChannel_Linear(name, dataType, byteSize, unit, factor, offset, rangeMin, rangeMax)
    {
        reqType = type;
    }
    bool extractData(const StdLogEntry* entry, std::vector<uint8_t>& out) override
    {
        if (entry->type != reqType || (selective && entry->interfaceIndex != reqNr))
            return false;
        if (checkTimestamp(entry->timestamp))
            reportTimestampOverflow(name);
        for (uint32_t i = 0; i < byteSize; ++i)
            out.push_back(i < entry->payload.size() ? entry->payload[i] : 0);
        return true;
    }
    bool selective = false;
};

// A leaf of any conversion class that behaves like TestChannel: Leaf<MDF4_DataChannel_Formula>(type, name,
// dataType, byteSize, unit, formula, rangeMin, rangeMax).
template <class Base>
class Leaf : public Base {
public:
    template <class... Args>
    explicit Leaf(uint8_t type, Args&&... args) : Base(std::forward<Args>(args)...)
    {
        this->reqType = type;
    }
    bool extractData(const StdLogEntry* entry, std::vector<uint8_t>& out) override
    {
        if (entry->type != this->reqType)
            return false;
        if (this->checkTimestamp(entry->timestamp))
            this->reportTimestampOverflow(this->name);
        for (uint32_t i = 0; i < this->byteSize; ++i)
            out.push_back(i < entry->payload.size() ? entry->payload[i] : 0);
        return true;
    }
};

// A group with the standard processing and the given channels; every channel gets the context.
class TestGroup : public MDF4_ChannelGroup {
public:
    TestGroup(MDF4_Conversion_Context* context, const QString& groupName, uint8_t filter = 0)
        : MDF4_ChannelGroup(context)
    {
        name = groupName;
        recordTypeFilter = filter;
    }
    template <class Channel>
    Channel* add(std::unique_ptr<Channel> channel)
    {
        channel->context = context;
        Channel* raw = channel.get();
        dataChannels.push_back(std::move(channel));
        return raw;
    }
    TestChannel* addChannel(const QString& channelName, uint8_t type, uint32_t byteSize)
    {
        return add(std::make_unique<TestChannel>(channelName, type, byteSize));
    }
};

using GroupList = std::vector<std::unique_ptr<MDF4_ChannelGroup>>;

// Runs the independent checker with the conversion profile; the test fails when it does not pass.
inline QJsonObject checkConversionFile(const QString& path)
{
    const vkdtest::Mdf4CheckResult r = vkdtest::runMdf4Check(path, true, {QStringLiteral("--vkd-conversion")});
    EXPECT_EQ(r.exitCode, 0) << r.errors.toStdString();
    return r.summary;
}

inline QJsonArray groupsOf(const QJsonObject& summary)
{
    return summary.value(QStringLiteral("groups")).toArray();
}

inline QJsonObject cgOf(const QJsonObject& summary, int dg)
{
    return groupsOf(summary).at(dg).toObject().value(QStringLiteral("channel_groups")).toArray().at(0).toObject();
}

inline QJsonObject channelOf(const QJsonObject& summary, int dg, int cn)
{
    return cgOf(summary, dg).value(QStringLiteral("channels")).toArray().at(cn).toObject();
}

} // namespace convtest

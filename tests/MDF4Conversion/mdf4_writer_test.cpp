/*
 * Checks the MDF4 files that a conversion writes. Log entries are fed to channel groups, a writer
 * puts the groups into a file, and checkConversionFile gives back a JSON description of it whose
 * blocks, values and comments are compared. Messages recorded by the Conversion object show what
 * was reported on the way. Further tests make writing fail or stop halfway and look at what is
 * left on disk, and the last ones run the worker's writeMDF4File to check the header texts. Write
 * limits and environment variables belong to the whole process, so each test that changes them
 * puts them back.
 */
#include "conversion_test_util.h"
#include "interface_metadata_debuginfos.h"
#include "mdf4_directfile.h"
#include "mdf4_filewriter.h"
#include "workerconvertmdf4.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

using namespace convtest;

namespace {

using Linear = Leaf<MDF4_DataChannel_Linear>;
using Identity = Leaf<MDF4_DataChannel_Identity>;
using Rational = Leaf<MDF4_DataChannel_Rational>;
using Formula = Leaf<MDF4_DataChannel_Formula>;
using Interpolated = Leaf<MDF4_DataChannel_Val2Val_Table_Interpolated>;
using NotInterpolated = Leaf<MDF4_DataChannel_Val2Val_Table_nonInterpolated>;
using ValueText = Leaf<MDF4_DataChannel_Val2Txt_Table>;

// Feeds one entry of type with each timestamp to the group.
void feed(MDF4_ChannelGroup& group, uint8_t type, std::initializer_list<uint32_t> stamps,
          const QByteArray& payload = QByteArray(16, '\x01'))
{
    // Stamps are in microseconds and are passed on in the order given, without sorting, so a
    // caller can also feed repeated ones.
    for (uint32_t t : stamps) {
        const StdLogEntry e = entryOf(timedEntry(type, 0, t, payload));
        group.processLogEntry(&e);
    }
}

QString pathFor(const char* name)
{
    return vkdtest::outputPath(QString::fromUtf8(name));
}

// Writes groups with a fresh writer to path (the file of an earlier run removed first: the writer never
// replaces a file, it would take another name); returns the result.
bool write(Conversion& c, const GroupList& groups, const QString& path, const std::atomic<bool>* abort = nullptr)
{
    // The writer takes the flag by reference, so a caller without one gets this shared flag, which
    // stays false.
    static const std::atomic<bool> clear{false};
    QFile::remove(path);
    MDF4_FileWriter writer(&c.context);
    return writer.writeChannelGroupsToMDF4(path, groups, abort ? *abort : clear);
}

// The numbers are stored as doubles, the form in which the expected conversion values and limits
// are compared.
QJsonArray array(std::initializer_list<double> values)
{
    QJsonArray a;
    for (double v : values)
        a.append(v);
    return a;
}

// ---- channel and conversion blocks --------------------------------------------------------------------------

TEST(ChannelBlocks, ByteOffsetsFollowTheChannelsAndLimitsNeedANonZeroValue)
{
    // Declared before the groups, which are given a pointer to its context, so that it is
    // destroyed after them.
    Conversion c;
    GroupList groups;
    auto g = std::make_unique<TestGroup>(&c.context, QStringLiteral("layout"));
    g->add(std::make_unique<Linear>(4, QStringLiteral("one"), 0, 1, QStringLiteral("V"), 1.0, 0.0, 0.0, 0.0));
    g->add(std::make_unique<Linear>(4, QStringLiteral("two"), 2, 2, QStringLiteral(""), 1.0, 0.0, -0.0, 0.0));
    g->add(std::make_unique<Linear>(4, QStringLiteral("eight"), 4, 8, QStringLiteral("km/h"), 1.0, 0.0, 0.0, 5.0));
    feed(*g, 4, {10, 20, 30});
    groups.push_back(std::move(g));
    const QString path = pathFor("layout.mf4");
    ASSERT_TRUE(write(c, groups, path));

    const QJsonObject s = checkConversionFile(path);
    const QJsonObject cg = cgOf(s, 0);
    // The record is an 8-byte timestamp followed by the channels without gaps: 8 + 1 + 2 + 8 = 19.
    // The offsets below are the running sums 0, 8, 9 and 11.
    EXPECT_EQ(cg.value(QStringLiteral("data_bytes")).toInt(), 19);
    EXPECT_EQ(cg.value(QStringLiteral("record_id")).toInt(), 1);
    EXPECT_EQ(cg.value(QStringLiteral("cycle_count")).toInt(), 3);
    // Three channels were added but four are written: the timestamp comes first as a channel of
    // its own, so index 0 is the timestamp and added channels start at 1.
    const QJsonArray channels = cg.value(QStringLiteral("channels")).toArray();
    ASSERT_EQ(channels.size(), 4);
    const int offsets[] = {0, 8, 9, 11};
    const int bits[] = {64, 8, 16, 64};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(channels[i].toObject().value(QStringLiteral("byte_offset")).toInt(), offsets[i]);
        EXPECT_EQ(channels[i].toObject().value(QStringLiteral("bit_count")).toInt(), bits[i]);
    }
    EXPECT_EQ(channels[0].toObject().value(QStringLiteral("name")).toString(), QStringLiteral("Timestamp"));
    EXPECT_EQ(channels[1].toObject().value(QStringLiteral("flags")).toInt(), 0);
    EXPECT_EQ(channels[2].toObject().value(QStringLiteral("flags")).toInt(), 0); // -0.0 and 0.0: no limits
    EXPECT_EQ(channels[2].toObject().value(QStringLiteral("data_type")).toInt(), 2);
    EXPECT_EQ(channels[2].toObject().value(QStringLiteral("unit")).toString(), QStringLiteral(""));
    // Flag 0x10 marks the limits as present. One value other than zero is enough, so 0 to 5 is
    // written, while the pair 0 and 0 stands for no limits.
    EXPECT_EQ(channels[3].toObject().value(QStringLiteral("flags")).toInt(), 0x10);
    EXPECT_EQ(channels[3].toObject().value(QStringLiteral("limit")).toArray(), array({0.0, 5.0}));
    EXPECT_EQ(channels[3].toObject().value(QStringLiteral("range")).toArray(), array({0.0, 0.0}));
    EXPECT_EQ(channels[3].toObject().value(QStringLiteral("unit")).toString(), QStringLiteral("km/h"));
}

TEST(ChannelBlocks, ConversionOfEveryKind)
{
    Conversion c;
    GroupList groups;
    auto g = std::make_unique<TestGroup>(&c.context, QStringLiteral("kinds"));
    // NaN compares unequal to zero, so as a limit it passes the test for a value other than zero.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    g->add(std::make_unique<Linear>(4, QStringLiteral("lin"), 0, 1, QStringLiteral("degC"), 0.1, -40.0, 0.0, 0.0));
    g->add(std::make_unique<ValueText>(
        4, QStringLiteral("state"), 0, 4, QStringLiteral("unit ignored"),
        ValueTextTable{{1, QStringLiteral("ON")}, {0, QStringLiteral("OFF")}, {4294967295u, QStringLiteral("MAX")}},
        0.0, 0.0));
    g->add(std::make_unique<Interpolated>(4, QStringLiteral("interp"), 0, 1, QStringLiteral("bar"),
                                          ValueTable{{0, 10}, {100, 20}}, 0.0, 0.0));
    g->add(std::make_unique<NotInterpolated>(4, QStringLiteral("steps"), 0, 1, QStringLiteral("bar"),
                                             ValueTable{{0, 10}, {100, 20}}, 0.0, 0.0));
    g->add(std::make_unique<Formula>(4, QStringLiteral("formula"), 0, 1, QStringLiteral("rpm"), QStringLiteral("X*2+1"),
                                     0.0, 0.0));
    g->add(std::make_unique<Rational>(4, QStringLiteral("rational"), 0, 1, QStringLiteral(""),
                                      std::vector<double>{0, 1, 0, 0, 0, 1}, nan, 0.0));
    g->add(std::make_unique<Identity>(4, QString(), 0, 1, QStringLiteral("raw"), 0.0, 0.0));
    feed(*g, 4, {1, 2});
    groups.push_back(std::move(g));
    const QString path = pathFor("kinds.mf4");
    ASSERT_TRUE(write(c, groups, path));
    EXPECT_TRUE(c.messages.warnings.empty());

    const QJsonObject s = checkConversionFile(path);
    auto conversion = [&](int cn) { return channelOf(s, 0, cn).value(QStringLiteral("conversion")).toObject(); };
    // The timestamp channel is stored in microseconds and has the factor 0.000001, so a reader
    // gets seconds.
    EXPECT_EQ(conversion(0).value(QStringLiteral("values")).toArray(), array({0.0, 0.000001}));
    EXPECT_EQ(conversion(1).value(QStringLiteral("type")).toInt(), 1);
    // A linear conversion is written with the offset first, although the channel is built with the
    // factor first. A raw 250 means -40 + 0.1 * 250 = -15 degC.
    EXPECT_EQ(conversion(1).value(QStringLiteral("values")).toArray(), array({-40.0, 0.1}));

    EXPECT_EQ(conversion(2).value(QStringLiteral("type")).toInt(), 7);
    // The keys stay in the order of the table and are not sorted. There is one text more than
    // there are keys: the last one, TBD, is the default for values that match no key. The largest
    // key shows that 32-bit values are not taken as signed.
    EXPECT_EQ(conversion(2).value(QStringLiteral("values")).toArray(), array({1.0, 0.0, 4294967295.0}));
    EXPECT_EQ(conversion(2).value(QStringLiteral("refs")).toArray(),
              QJsonArray({QStringLiteral("ON"), QStringLiteral("OFF"), QStringLiteral("MAX"), QStringLiteral("TBD")}));
    // A value that is turned into text has no unit, so the one passed to the channel is dropped.
    EXPECT_TRUE(channelOf(s, 0, 2).value(QStringLiteral("unit")).isNull());

    EXPECT_EQ(conversion(3).value(QStringLiteral("type")).toInt(), 4);
    // Pairs are written one after the other as key, value, key, value. Both kinds of table store
    // the same numbers and differ in the type alone: a raw 50 gives 15 with type 4, which
    // interpolates, while type 5 picks one of the table's values.
    EXPECT_EQ(conversion(3).value(QStringLiteral("values")).toArray(), array({0, 10, 100, 20}));
    EXPECT_EQ(conversion(4).value(QStringLiteral("type")).toInt(), 5);
    EXPECT_EQ(conversion(4).value(QStringLiteral("values")).toArray(), array({0, 10, 100, 20}));

    EXPECT_EQ(conversion(5).value(QStringLiteral("type")).toInt(), 3);
    // A formula has no numbers; its text is the single reference.
    EXPECT_TRUE(conversion(5).value(QStringLiteral("values")).toArray().isEmpty());
    EXPECT_EQ(conversion(5).value(QStringLiteral("refs")).toArray(), QJsonArray({QStringLiteral("X*2+1")}));

    EXPECT_EQ(conversion(6).value(QStringLiteral("type")).toInt(), 2);
    // The six coefficients are those of (P1 x² + P2 x + P3) / (P4 x² + P5 x + P6), written in the
    // order given. The ones used here yield x / 1, that is x itself.
    EXPECT_EQ(conversion(6).value(QStringLiteral("values")).toArray(), array({0, 1, 0, 0, 0, 1}));
    EXPECT_EQ(channelOf(s, 0, 6).value(QStringLiteral("flags")).toInt(), 0x10); // NaN counts as a limit

    EXPECT_EQ(conversion(7).value(QStringLiteral("type")).toInt(), 0);
    // A channel without a name is named after its place in the group: readers refuse an empty name.
    EXPECT_EQ(channelOf(s, 0, 7).value(QStringLiteral("name")).toString(), QStringLiteral("channel_7"));
}

TEST(ChannelBlocks, EmptyTablesAndFormulasAreWrittenAsNoConversion)
{
    Conversion c;
    GroupList groups;
    auto g = std::make_unique<TestGroup>(&c.context, QStringLiteral("empty"));
    g->add(std::make_unique<ValueText>(4, QStringLiteral("noTexts"), 0, 1, QString(), ValueTextTable{}, 0.0, 0.0));
    g->add(std::make_unique<Interpolated>(4, QStringLiteral("noPairs"), 0, 1, QString(), ValueTable{}, 0.0, 0.0));
    g->add(std::make_unique<Formula>(4, QStringLiteral("noFormula"), 0, 1, QString(), QString(), 0.0, 0.0));
    feed(*g, 4, {1});
    groups.push_back(std::move(g));
    const QString path = pathFor("empty.mf4");
    ASSERT_TRUE(write(c, groups, path));
    const QJsonObject s = checkConversionFile(path);
    // Starts at 1 because channel 0 is the timestamp, which keeps its conversion.
    for (int cn = 1; cn <= 3; ++cn)
        EXPECT_TRUE(channelOf(s, 0, cn).value(QStringLiteral("conversion")).isNull()) << cn;
    // One warning per channel, in channel order. The rfind with position 0 used here is a test for
    // a prefix, since it can match at the start only.
    ASSERT_EQ(c.messages.warnings.size(), 3u);
    EXPECT_EQ(c.messages.warnings[0].rfind("Signal:noTexts has no usable conversion", 0), 0u);
}

// ---- the file ---------------------------------------------------------------------------------------------------

TEST(FileWriter, StartOffsetIsTheSmallestFirstTimestamp)
{
    Conversion c;
    GroupList groups;
    auto a = std::make_unique<TestGroup>(&c.context, QStringLiteral("a"));
    a->addChannel(QStringLiteral("x"), 4, 1);
    feed(*a, 4, {5000000, 5000100});
    auto b = std::make_unique<TestGroup>(&c.context, QStringLiteral("b"));
    b->addChannel(QStringLiteral("y"), 5, 1);
    feed(*b, 5, {4200000, 4300000});
    groups.push_back(std::move(a));
    groups.push_back(std::move(b));
    const QString path = pathFor("offset.mf4");
    ASSERT_TRUE(write(c, groups, path));
    // The smaller of the two first timestamps counts for the whole file, not one per group. Group
    // a then runs from 5000000 - 4200000 = 800000 to 800100 and group b from 0 to 100000, so the
    // two keep their distance in time.
    EXPECT_TRUE(c.messages.hasStatus("smallest timestamp value will be used for start-offset compensation. 4200000 "
                                     "[uSec] will be Subtracted from all Records."));
    // The count of 2 includes the timestamp channel.
    EXPECT_TRUE(c.messages.hasStatus("Writing: channel-group:a signal-count:2"));
    const QJsonObject s = checkConversionFile(path);
    const QJsonObject ma = cgOf(s, 0).value(QStringLiteral("master")).toObject();
    const QJsonObject mb = cgOf(s, 1).value(QStringLiteral("master")).toObject();
    EXPECT_EQ(ma.value(QStringLiteral("first")).toInt(), 800000);
    EXPECT_EQ(ma.value(QStringLiteral("last")).toInt(), 800100);
    EXPECT_EQ(mb.value(QStringLiteral("first")).toInt(), 0);
    EXPECT_EQ(mb.value(QStringLiteral("last")).toInt(), 100000);
    EXPECT_TRUE(mb.value(QStringLiteral("rising")).toBool());
}

TEST(FileWriter, NoGroupWithSamplesGivesAFileWithoutDataGroups)
{
    Conversion c;
    GroupList groups;
    auto a = std::make_unique<TestGroup>(&c.context, QStringLiteral("silent"));
    a->addChannel(QStringLiteral("x"), 4, 1);
    groups.push_back(std::move(a));
    // Covers both ways for a group to have nothing to write: a channel that never got a sample,
    // and no channel at all. The file is still written and is valid, with a header comment and no
    // groups.
    groups.push_back(std::make_unique<TestGroup>(&c.context, QStringLiteral("no channels")));
    const QString path = pathFor("nodata.mf4");
    ASSERT_TRUE(write(c, groups, path));
    for (const std::string& line : c.messages.status)
        EXPECT_EQ(line.find("will be Subtracted"), std::string::npos) << "no start offset without records: " << line;
    const QJsonObject s = checkConversionFile(path);
    EXPECT_TRUE(groupsOf(s).isEmpty());
    EXPECT_FALSE(s.value(QStringLiteral("hd")).toObject().value(QStringLiteral("comment")).toString().isEmpty());
}

TEST(FileWriter, GroupWhoseFirstChannelHasNoSamplesIsLeftOut)
{
    Conversion c;
    GroupList groups;
    auto a = std::make_unique<TestGroup>(&c.context, QStringLiteral("late"));
    // The first channel listens to type 9, which is never fed, while the second gets three
    // samples. The first channel decides, so the whole group is dropped together with the samples
    // of the second.
    a->add(std::make_unique<TestChannel>(QStringLiteral("never"), 9, 0));
    a->addChannel(QStringLiteral("often"), 4, 1);
    feed(*a, 4, {1, 2, 3});
    auto b = std::make_unique<TestGroup>(&c.context, QStringLiteral("kept"));
    b->addChannel(QStringLiteral("z"), 4, 1);
    feed(*b, 4, {7});
    groups.push_back(std::move(a));
    groups.push_back(std::move(b));
    const QString path = pathFor("leftout.mf4");
    ASSERT_TRUE(write(c, groups, path));
    const QJsonObject s = checkConversionFile(path);
    ASSERT_EQ(groupsOf(s).size(), 1);
    EXPECT_EQ(channelOf(s, 0, 1).value(QStringLiteral("name")).toString(), QStringLiteral("z"));
    // The offset is 7, not 1: timestamps of a group that is left out do not count towards the
    // start of the file.
    EXPECT_TRUE(c.messages.hasStatus("smallest timestamp value will be used for start-offset compensation. 7 "
                                     "[uSec] will be Subtracted from all Records."));
}

// The channel bytes leave out the 8 bytes of the timestamp that stand in front of each record.
struct BlockCase {
    uint32_t channelBytes;
    uint32_t records;
    int blockSize;
    int blocks;
};

void PrintTo(const BlockCase& c, std::ostream* os)
{
    *os << c.records << " records of " << c.channelBytes + 8 << " bytes";
}

class FileWriterBlocks : public ::testing::TestWithParam<BlockCase> {};

// A data block holds records times record size, but no more than 4 MiB = 4194304 bytes. 1000
// records of 20 bytes fit into one block of 20000. 100000 records of 100 bytes make 10000000
// bytes: two full blocks and one of 1611392. As 4194304 is no multiple of 100, records lie across
// block boundaries there.
TEST_P(FileWriterBlocks, BlockSizeIsRecordsTimesSizeUpTo4MiB)
{
    const BlockCase& p = GetParam();
    Conversion c;
    GroupList groups;
    auto g = std::make_unique<TestGroup>(&c.context, QStringLiteral("blocks"));
    // Channels of at most 4 bytes each, as integers go.
    const uint32_t width = p.channelBytes % 4 == 0 ? 4 : p.channelBytes;
    // 12 bytes become three channels of 4 and 92 become twenty-three, while a size that is no
    // multiple of 4 becomes a single channel. A new row of that kind should therefore have fewer
    // than 4 bytes.
    for (uint32_t i = 0; i < p.channelBytes / width; ++i)
        g->addChannel(QStringLiteral("v%1").arg(i), 4, width);
    QByteArray payload(int(width), '\0');
    for (uint32_t i = 0; i < p.records; ++i) {
        payload[0] = char(i);
        const StdLogEntry e = entryOf(timedEntry(4, 0, 1000 + i, payload));
        g->processLogEntry(&e);
    }
    groups.push_back(std::move(g));
    const QString path = pathFor("blocks.mf4");
    ASSERT_TRUE(write(c, groups, path));
    const QJsonObject s = checkConversionFile(path);
    const QJsonObject dg = groupsOf(s).at(0).toObject();
    const QJsonArray blocks = dg.value(QStringLiteral("data_blocks")).toArray();
    ASSERT_EQ(blocks.size(), p.blocks);
    EXPECT_EQ(blocks.at(0).toObject().value(QStringLiteral("equal_length")).toInt(), p.blockSize);
    EXPECT_EQ(dg.value(QStringLiteral("data_bytes")).toDouble(), double(p.records) * (8 + p.channelBytes));
    // The stamps start at 1000 and rise by 1; with the start offset taken away the last is the
    // number of records less one.
    EXPECT_EQ(cgOf(s, 0).value(QStringLiteral("master")).toObject().value(QStringLiteral("last")).toInt(),
              int(p.records) - 1);
}

INSTANTIATE_TEST_SUITE_P(Sizes, FileWriterBlocks,
                         ::testing::Values(BlockCase{12, 1000, 20000, 1}, BlockCase{92, 100000, 4194304, 3},
                                           BlockCase{1, 1, 9, 1}),
                         [](const ::testing::TestParamInfo<BlockCase>& info) {
                             // GoogleTest allows only letters, digits and underscores in a test
                             // name, so the text from PrintTo, which has spaces, would not do. The
                             // first row is named Record20x1000.
                             return "Record" + std::to_string(info.param.channelBytes + 8) + "x"
                                    + std::to_string(info.param.records);
                         });

TEST(FileWriter, NonRisingTimestampsAreReportedAndWrittenAllTheSame)
{
    Conversion c;
    GroupList groups;
    auto g = std::make_unique<TestGroup>(&c.context, QStringLiteral("ts"));
    g->addChannel(QStringLiteral("x"), 4, 1);
    // A first record at 0 µs is no error; a repeated timestamp is, and both records are kept.
    feed(*g, 4, {0, 5, 5, 9});
    groups.push_back(std::move(g));
    const QString path = pathFor("rising.mf4");
    ASSERT_TRUE(write(c, groups, path));
    // Of the three steps only 5 to 5 fails to rise, so there is exactly one error. It does not
    // make the write fail: all four records are in the file, and the checker then finds the
    // timestamps not rising.
    ASSERT_EQ(c.messages.errors.size(), 1u);
    EXPECT_EQ(c.messages.errors[0], "Timestamp-error, current-ts smaller or equal than last-ts (ChannelGroup:ts) "
                                    "(currentTS 5 lastTS 5");
    const QJsonObject s = checkConversionFile(path);
    EXPECT_EQ(cgOf(s, 0).value(QStringLiteral("cycle_count")).toInt(), 4);
    EXPECT_FALSE(cgOf(s, 0).value(QStringLiteral("master")).toObject().value(QStringLiteral("rising")).toBool());
}

TEST(FileWriter, IntervalLinesAndProgress)
{
    Conversion c;
    GroupList groups;
    auto g = std::make_unique<TestGroup>(&c.context, QStringLiteral("g"));
    g->addChannel(QStringLiteral("three"), 4, 1);
    g->addChannel(QStringLiteral("again"), 4, 1);
    feed(*g, 4, {1000, 1010, 1020});
    auto one = std::make_unique<TestGroup>(&c.context, QStringLiteral("h"));
    one->addChannel(QStringLiteral("single"), 5, 1);
    feed(*one, 5, {2000});
    groups.push_back(std::move(g));
    groups.push_back(std::move(one));
    ASSERT_TRUE(write(c, groups, pathFor("intervals.mf4")));
    // Both steps are 10, so minimum, average and maximum agree. The line of the last channel in a
    // group ends with an extra newline, which is why "again" has one and "three" does not.
    EXPECT_TRUE(c.messages.hasStatus("Signal:three Intervall min:10 avg:10.00 max:10 [uSec]"));
    EXPECT_TRUE(c.messages.hasStatus("Signal:again Intervall min:10 avg:10.00 max:10 [uSec]\n"));
    // One sample has no interval. The minimum then still shows its start value, the largest 64-bit
    // number, and average and maximum are 0.
    EXPECT_TRUE(c.messages.hasStatus("Signal:single Intervall min:18446744073709551615 avg:0.00 max:0 [uSec]\n"));
    // 39 bytes of records: a progress step of 1 byte, one report per record.
    EXPECT_EQ(c.messages.progress.size(), 4u);
    // The 39 bytes are 3 records of 8 + 1 + 1 and one of 8 + 1, which gives the four progress
    // reports expected above.
    checkConversionFile(pathFor("intervals.mf4"));
}

// Cancels the conversion at the first progress report, that is in the middle of writing a group.
struct CancellingMessages : RecordingMessages {
    void reportProgress(int a, int b) override
    {
        // The report is recorded first and the flag set afterwards. The writer sees the change
        // because the test hands it this very flag.
        RecordingMessages::reportProgress(a, b);
        abort = true;
    }
    // Atomic because the writer takes its abort flag in that form.
    std::atomic<bool> abort{false};
};

TEST(FileWriter, AbortLeavesNoFile)
{
    CancellingMessages messages;
    Interface_MDF4_CPU_Timestamps cpu;
    // Built by hand instead of through Conversion, since the context must point to the cancelling
    // messages.
    MDF4_Conversion_Context context(QString(), QString(), vkdtest::outputDir(), &messages, &cpu);
    GroupList groups;
    for (int i = 0; i < 2; ++i) {
        auto g = std::make_unique<TestGroup>(&context, QStringLiteral("g%1").arg(i));
        g->addChannel(QStringLiteral("x"), 4, 4);
        for (uint32_t t = 1; t <= 1000; ++t) {
            const StdLogEntry e = entryOf(timedEntry(4, 0, t, "abcd"));
            g->processLogEntry(&e);
        }
        groups.push_back(std::move(g));
    }
    const QString path = pathFor("aborted.mf4");
    MDF4_FileWriter writer(&context);
    EXPECT_FALSE(writer.writeChannelGroupsToMDF4(path, groups, messages.abort));
    EXPECT_FALSE(QFileInfo::exists(path));
    // An abort returns false like a failure, but it is no error: nothing is reported as one. The
    // single "Writing" line shows that the second group was not started any more.
    EXPECT_TRUE(messages.errors.empty());
    EXPECT_EQ(RecordingMessages::countPrefix(messages.status, "Writing: channel-group:"), 1);
}

// Limits how much each output file may take while the object lives, to imitate a full disk. The
// destructor lifts the limit again even when a check ends the test early, so later tests can
// write.
struct OutputWriteLimit {
    explicit OutputWriteLimit(uint64_t limit) { mDirectFile::setDefaultWriteLimit(limit); }
    ~OutputWriteLimit() { mDirectFile::setDefaultWriteLimit(UINT64_MAX); }
};

TEST(FileWriter, DiskFullLeavesNoFileAndSaysWhy)
{
    Conversion c;
    GroupList groups;
    auto g = std::make_unique<TestGroup>(&c.context, QStringLiteral("big"));
    g->addChannel(QStringLiteral("x"), 4, 8);
    // Random payloads matter here: they alone are 20000 * 8 = 160000 bytes that do not shrink, so
    // the output passes 64 KiB even when the blocks are compressed.
    std::mt19937_64 random(14);
    for (uint32_t t = 1; t <= 20000; ++t) {
        QByteArray payload;
        putLe(payload, random(), 8); // nothing to compress
        const StdLogEntry e = entryOf(timedEntry(4, 0, t, payload));
        g->processLogEntry(&e);
    }
    groups.push_back(std::move(g));
    const QString path = pathFor("full.mf4");
    {
        // The limit is a default, so it has to be in force before the writer opens its file; the
        // inner scope ends it before the checks.
        OutputWriteLimit full(64 * 1024);
        EXPECT_FALSE(write(c, groups, path));
    }
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(QDir(QFileInfo(path).path()).entryList({QStringLiteral("*.part")}, QDir::Files).isEmpty())
        << "the file written so far went too";
    ASSERT_EQ(c.messages.errors.size(), 1u);
    // The message names the final path, not the name used during writing, and the reason given by
    // the system.
    EXPECT_EQ(c.messages.errors[0],
              "Writing the MDF4 file " + toUtf8(path) + " failed: " + std::strerror(ENOSPC) + ".");
}

TEST(FileWriter, TemporaryFileThatCannotBeWrittenLeavesNoFile)
{
    Conversion c;
    GroupList groups;
    auto g = std::make_unique<TestGroup>(&c.context, QStringLiteral("g"));
    g->addChannel(QStringLiteral("x"), 4, 1);
    feed(*g, 4, {1, 2, 3}); // still in the temporary file's buffer
    groups.push_back(std::move(g));
    const QString path = pathFor("tmpfull.mf4");
    // Three records of 8 + 1 bytes are 27 bytes, more than the 10 allowed, so the failure comes
    // when the buffer is written out. The limit is lifted before the first check, so that no
    // result can leave it in place for later tests.
    MDF4_TmpFile::setDefaultWriteLimit(10);
    const bool written = write(c, groups, path);
    MDF4_TmpFile::setDefaultWriteLimit(UINT64_MAX);
    EXPECT_FALSE(written);
    EXPECT_FALSE(QFileInfo::exists(path));
    ASSERT_EQ(c.messages.errors.size(), 1u);
    EXPECT_EQ(c.messages.errors[0].rfind("Writing the temporary file ", 0), 0u);
}

// The names of the file while it is written and of a numbered output name.
TEST(FileWriter, PartialAndNumberedNames)
{
    // While it is written, a file is called after its final name, then the last part of the
    // temporary folder, a number from 2 on, and the ending .part.
    EXPECT_EQ(MDF4_FileWriter::partialPath(QStringLiteral("/o/LOG.mf4"), QStringLiteral("/o/tmp_3"), 1),
              QStringLiteral("/o/LOG.mf4.tmp_3.part"));
    EXPECT_EQ(MDF4_FileWriter::partialPath(QStringLiteral("/o/LOG.mf4"), QStringLiteral("/o/tmp_3"), 2),
              QStringLiteral("/o/LOG.mf4.tmp_3-2.part"));
    EXPECT_EQ(MDF4_FileWriter::partialPath(QStringLiteral("/o/LOG.mf4"), QString(), 1), QStringLiteral("/o/LOG.mf4.part"));
    for (const char* name : {"LOG.mf4.tmp_3.part", "a.b.mf4.tmp_3-12.part"})
        EXPECT_TRUE(MDF4_FileWriter::isPartialOf(QLatin1String(name), QStringLiteral("/o/tmp_3"))) << name;
    // The folder name has to match as a whole and stand between a file name and the ending: tmp_31
    // does not belong to tmp_3, and neither does a name that begins with it. With an empty folder
    // nothing matches, so a plain .part file is not claimed by anyone.
    for (const char* name : {"LOG.mf4.tmp_31.part", "LOG.mf4.tmp_3.part.x", "tmp_3.part", "LOG.mf4", "LOG.mf4.part"})
        EXPECT_FALSE(MDF4_FileWriter::isPartialOf(QLatin1String(name), QStringLiteral("/o/tmp_3"))) << name;
    EXPECT_FALSE(MDF4_FileWriter::isPartialOf(QStringLiteral("LOG.mf4.part"), QString()));
    // The number goes before the last ending, and a name that already ends in a number gets a
    // second one. A dot in a folder name is not taken for the start of an ending, as /o.d/LOG
    // shows.
    EXPECT_EQ(MDF4_FileWriter::numberedPath(QStringLiteral("/o/LOG.mf4"), 1), QStringLiteral("/o/LOG_1.mf4"));
    EXPECT_EQ(MDF4_FileWriter::numberedPath(QStringLiteral("/o.d/LOG_1.mf4"), 2), QStringLiteral("/o.d/LOG_1_2.mf4"));
    EXPECT_EQ(MDF4_FileWriter::numberedPath(QStringLiteral("/o.d/LOG"), 3), QStringLiteral("/o.d/LOG_3"));
}

TEST(FileWriter, PathsThatCannotBeWritten)
{
    Conversion c;
    GroupList groups;
    // An empty path fails without a message, so the one error counted below comes from the missing
    // folder, which the writer does not create.
    EXPECT_FALSE(write(c, groups, QString()));
    EXPECT_TRUE(c.messages.errors.empty());
    const QString missing = pathFor("no/such/folder/x.mf4");
    EXPECT_FALSE(write(c, groups, missing));
    ASSERT_EQ(c.messages.errors.size(), 1u);
    EXPECT_EQ(c.messages.errors[0].rfind("Unable to create MDF4-File " + toUtf8(missing) + ": ", 0), 0u);
}

// ---- the header metadata ------------------------------------------------------------------------------------

struct Environment {
    // Sets the two variables from which the author is taken, for as long as the object lives; a
    // null pointer removes the variable. The old values are read in the initializer list, before
    // the body overwrites them, and whether a variable was set is kept separately, because qgetenv
    // returns an empty array both for an empty and for an unset one.
    Environment(const char* user, const char* username)
        : m_user(qgetenv("USER")), m_username(qgetenv("USERNAME")), m_hadUser(qEnvironmentVariableIsSet("USER")),
          m_hadUsername(qEnvironmentVariableIsSet("USERNAME"))
    {
        set("USER", user);
        set("USERNAME", username);
    }
    ~Environment()
    {
        set("USER", m_hadUser ? m_user.constData() : nullptr);
        set("USERNAME", m_hadUsername ? m_username.constData() : nullptr);
    }
    static void set(const char* name, const char* value)
    {
        if (value)
            qputenv(name, QByteArray(value));
        else
            qunsetenv(name);
    }
    QByteArray m_user, m_username;
    bool m_hadUser, m_hadUsername;
};

TEST(WriteMDF4File, HeaderCommentsNameToolUserProjectAndA2lFiles)
{
    // USER is empty, so the author has to come from USERNAME. Its special characters also test the
    // escaping.
    Environment env("", "tester & <co>");
    Conversion c;
    TerminalStruct cfg(QStringLiteral("cfg"));
    cfg.cfg_can[0].a2l_module.a2l_file_name = QStringLiteral("abc"); // three characters: left out
    cfg.cfg_can[5].a2l_module.a2l_file_name = QStringLiteral("engine.a2l");
    cfg.cfg_ethernet.get_a2l_module().a2l_file_name = QStringLiteral("eth.a2l");
    Interface_MetaDataAndDebugInfos meta(&c.context);
    // The start time entry carries a 4-byte word and then the time in microseconds as 8 bytes,
    // lowest first.
    QByteArray start;
    putLe(start, 0, 4);
    putLe(start, 1700000000123456ull, 8);
    const StdLogEntry e = entryOf(rawEntry(239, 0, 0, 0, start));
    meta.processLogEntry(&e);
    GroupList groups;

    const QString path = pathFor("header.mf4");
    WorkerConvertMDF4 worker(nullptr, QString(), path, vkdtest::outputDir());
    const QString project = QStringLiteral("Drive <1> & \"fast\" ü");
    ASSERT_TRUE(worker.writeMDF4File(&c.context, project, groups, meta, *worker.abortFlag, cfg));

    const QJsonObject s = checkConversionFile(path);
    const QJsonObject hd = s.value(QStringLiteral("hd")).toObject();
    // Microseconds times 1000 give nanoseconds. At this size neighbouring doubles are 256 apart,
    // so the comparison proves the microseconds but not every last digit.
    EXPECT_EQ(hd.value(QStringLiteral("start_time_ns")).toDouble(), 1700000000123456000.0);
    EXPECT_EQ(hd.value(QStringLiteral("time_flags")).toInt(), 2);
    const QString host = QSysInfo::machineHostName();
    // The text is compared as a whole, since line ends, order and escaping all matter. CAN5
    // follows from the index 5 in the configuration, and each A2L entry is followed by a space,
    // also the last one.
    EXPECT_EQ(hd.value(QStringLiteral("comment")).toString(),
              QStringLiteral("<HDcomment><TX>[CAN5 | engine.a2l] [ETH0 | eth.a2l] </TX>\r\n"
                             "<time_source>local PC reference timer</time_source>\r\n"
                             "<common_properties>\r\n"
                             "<e name=\"author\">tester &amp; &lt;co&gt;</e>\r\n"
                             "<e name=\"department\">")
                  + host.toHtmlEscaped()
                  + QStringLiteral("</e>\r\n"
                                   "<e name=\"project\">Drive &lt;1&gt; &amp; &quot;fast&quot; ü</e>\r\n"
                                   "<e name=\"subject\">---</e>\r\n"
                                   "</common_properties>\r\n"
                                   "</HDcomment>\r\n"));
    // Parsed as XML, the fields must give back the unescaped originals, which shows that nothing
    // was escaped twice.
    const QJsonObject fields = s.value(QStringLiteral("hd_fields")).toObject();
    EXPECT_EQ(fields.value(QStringLiteral("e:project")).toString(), project);
    EXPECT_EQ(fields.value(QStringLiteral("e:author")).toString(), QStringLiteral("tester & <co>"));

    const QJsonObject fh = s.value(QStringLiteral("fh")).toArray().at(0).toObject();
    EXPECT_EQ(fh.value(QStringLiteral("comment")).toString(),
              QStringLiteral("<FHcomment>\r\n<TX>created</TX>\r\n<tool_id>Talvo-VKD</tool_id>\r\n"
                             "<tool_vendor>Talvomatik</tool_vendor>\r\n<tool_version>2.19</tool_version>\r\n"
                             "</FHcomment>\r\n"));
    // The file history entry carries the start time of the log, not the time at which the file was
    // written.
    EXPECT_EQ(fh.value(QStringLiteral("time_ns")).toDouble(), 1700000000123456000.0);
}

TEST(WriteMDF4File, WithoutA2lFilesOrStartTime)
{
    // With both variables set, USER wins over USERNAME.
    Environment env("driver", "other");
    Conversion c;
    TerminalStruct cfg(QStringLiteral("cfg"));
    Interface_MetaDataAndDebugInfos meta(&c.context);
    GroupList groups;
    const QString path = pathFor("plain.mf4");
    WorkerConvertMDF4 worker(nullptr, QString(), path, vkdtest::outputDir());
    ASSERT_TRUE(worker.writeMDF4File(&c.context, QStringLiteral("p"), groups, meta, *worker.abortFlag, cfg));
    const QJsonObject s = checkConversionFile(path);
    // Without a start time entry the header gets 0 rather than the current time.
    EXPECT_EQ(s.value(QStringLiteral("hd")).toObject().value(QStringLiteral("start_time_ns")).toInt(), 0);
    const QJsonObject fields = s.value(QStringLiteral("hd_fields")).toObject();
    EXPECT_EQ(fields.value(QStringLiteral("TX")).toString(), QStringLiteral("no loaded a2l files"));
    EXPECT_EQ(fields.value(QStringLiteral("e:author")).toString(), QStringLiteral("driver"));
    EXPECT_EQ(fields.value(QStringLiteral("e:subject")).toString(), QStringLiteral("---"));
}

TEST(WriteMDF4File, XmlCannotHoldControlCharacters)
{
    // The literal is split because a hex escape takes in all hex digits that follow: written in
    // one piece, \x01b would be the single character 1B. In "x\x02y" below the y is no hex digit,
    // so no split is needed.
    Environment env("a\x01"
                    "b",
                    nullptr);
    Conversion c;
    TerminalStruct cfg(QStringLiteral("cfg"));
    Interface_MetaDataAndDebugInfos meta(&c.context);
    GroupList groups;
    const QString path = pathFor("control.mf4");
    WorkerConvertMDF4 worker(nullptr, QString(), path, vkdtest::outputDir());
    ASSERT_TRUE(worker.writeMDF4File(&c.context, QStringLiteral("x\x02y"), groups, meta, *worker.abortFlag, cfg));
    const QJsonObject fields = checkConversionFile(path).value(QStringLiteral("hd_fields")).toObject();
    // XML 1.0 has no way to hold these characters, not even escaped, so each is replaced by
    // U+FFFD. The letters around it must stay, and the file must still parse.
    EXPECT_EQ(fields.value(QStringLiteral("e:author")).toString(), QStringLiteral("a\uFFFDb"));
    EXPECT_EQ(fields.value(QStringLiteral("e:project")).toString(), QStringLiteral("x\uFFFDy"));
}

} // namespace

/*
 * Writes through DebugLog into real files and checks the lines, the file names and what happens
 * when opening or disk space fails. A channel hands its text with prefix, level and output id to
 * the log, which queues it for a writer thread, so each test that reads a file calls stop() first.
 * Console and free-space query are replaced, which makes messages searchable and the results
 * independent of the real disk. The queries must be set before init(), which starts the writer.
 */
#include "debuglog.h"
#include "shared_console.h"
#include "test_output.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <future>

namespace {

std::string dirOf(const QString& path)
{
    // The absolute path lets the tests build expected file names by appending "/" and a name,
    // whatever the working directory is.
    return QDir(path).absolutePath().toStdString();
}

QStringList linesOf(const std::string& path)
{
    QFile f(QString::fromStdString(path));
    // A missing file gives no lines, so the size checks of the callers fail rather than this
    // helper.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    // The line break at the end of the file leaves one empty piece after the split. Only that one
    // is removed, so a line really left empty would still be counted.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The id must equal the output's place in the list given to init(). With the extension set here
// the file becomes directory/name.txt.
DebugLogOutputCfg output(uint32_t id, const std::string& name, const std::string& dir, int32_t level,
                         uint32_t flags = 0)
{
    DebugLogOutputCfg cfg;
    cfg.id = id;
    cfg.name = name;
    cfg.directory = dir;
    cfg.level = level;
    cfg.extension = "txt";
    cfg.flags = flags;
    return cfg;
}

// Everything after the time stamp "YYYY-MM-DD HH:MM:SS.mmm |".
QString afterStamp(const QString& line)
{
    static const QRegularExpression stamp(QStringLiteral(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} \|)"));
    const auto m = stamp.match(line);
    EXPECT_TRUE(m.hasMatch()) << line.toStdString();
    // Without a stamp the captured length is 0, so the whole line is returned and shows up in the
    // caller's failed comparison.
    return line.mid(m.capturedLength());
}

class DebugLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = dirOf(vkdtest::outputDir());
        QDir d(QString::fromStdString(dir));
        // The log appends to existing files, so leftovers of an earlier run would spoil the line
        // counts. Subdirectories are not touched.
        for (const QString& f : d.entryList(QDir::Files))
            d.remove(f);
        log.setConsole(&console);
        log.setFreeSpaceQuery([](uint64_t& bytes) {
            bytes = uint64_t(1) << 40;
            return true;
        });
    }
    std::string path(const std::string& name) const { return dir + "/" + name; }

    std::string dir;
    vkdtest::SharedConsole console; // the log's writer thread echoes into it while the test reads it
    // Declared last and so destroyed first, while the console its writer thread uses still exists.
    DebugLog log;
};

TEST_F(DebugLogTest, WritesStampedTaggedLinesAndStartMessage)
{
    // None is the highest level, 6, so as an output's limit it lets every level through.
    ASSERT_TRUE(log.init({output(0, "log", dir, None, LogFlagEchoToConsole)}));
    DebugLogChannel channel("Test_Prefix->", Info, 0, &log);
    channel.write("hello");
    channel.print("value %d", 42);
    DebugLogChannel silent("S", Silent, 0, &log);
    silent.write("no tag");
    log.stop();

    const QStringList lines = linesOf(path("log.txt"));
    // The start message and three writes. The message at level Silent is written too: 0 lies below
    // the limit of the output.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(afterStamp(lines[0]),
              QStringLiteral(" Info   | DebugLog::startThread - ID:%1").arg(log.writerThreadId()));
    EXPECT_NE(log.writerThreadId(), 0u);
    EXPECT_EQ(afterStamp(lines[1]), QStringLiteral(" Info   | Test_Prefix-> hello"));
    EXPECT_EQ(afterStamp(lines[2]), QStringLiteral(" Info   | Test_Prefix-> value 42"));
    // Level 0 has no tag: the stamp's bar is followed by the prefix.
    EXPECT_EQ(afterStamp(lines[3]), QStringLiteral("S no tag"));
    EXPECT_NE(console.str().find("Starting Log File: " + path("log.txt")), std::string::npos);
    EXPECT_NE(console.str().find("Test_Prefix-> hello"), std::string::npos);
}

TEST_F(DebugLogTest, LevelsPrefixesAndEmptyTexts)
{
    ASSERT_TRUE(log.init({output(0, "log", dir, Info)}));
    DebugLogChannel tooVerbose("V", Debug, 0, &log);
    tooVerbose.write("dropped");
    // There is no output 7. Writing to it is dropped without an error.
    DebugLogChannel nowhere("N", Error, 7, &log);
    nowhere.write("dropped");
    DebugLogChannel channel("P", Info, 0, &log);
    // Empty text, a null pointer and a format that yields nothing make no line. Of these four
    // calls only the stream below does.
    channel.write("");
    channel.write(static_cast<const char*>(nullptr));
    channel.print("%s", "");
    std::ostringstream empty;
    channel.write(empty); // an empty stream still makes a line
    channel.setPrefix("");
    // The space between prefix and text is stored as part of the prefix, so an empty one set here
    // still leaves a space. That is why the last line has two after the bar, one from the tag and
    // one from the prefix.
    EXPECT_EQ(channel.getPrefix(), " ");
    channel.write("after");
    channel.print(Debug, "above the output's level");
    log.stop();

    const QStringList lines = linesOf(path("log.txt"));
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(afterStamp(lines[1]), QStringLiteral(" Info   | P "));
    EXPECT_EQ(afterStamp(lines[2]), QStringLiteral(" Info   |  after"));
}

TEST_F(DebugLogTest, InitRefusesSecondCallAndIdsOutOfOrder)
{
    DebugLog other;
    other.setConsole(&console);
    // The second output has id 5 at place 1. One wrong id refuses the whole list: the valid first
    // output is not kept either.
    EXPECT_FALSE(other.init({output(0, "a", dir, None), output(5, "b", dir, None)}));
    EXPECT_NE(console.str().find("DebugLog -> output id: 5 instead of 1. Init failed!"), std::string::npos);
    EXPECT_EQ(other.outputCount(), 0u);
    EXPECT_FALSE(other.isInitialized());

    ASSERT_TRUE(log.init({output(0, "log", dir, None)}));
    EXPECT_FALSE(log.init());
    EXPECT_NE(console.str().find("DebugLog -> You can init only once!"), std::string::npos);
    // A refused second init() leaves the outputs of the first in place.
    EXPECT_EQ(log.outputCount(), 1u);
}

TEST_F(DebugLogTest, LevelOutsideTableIsRefusedWithoutChangingTheQueue)
{
    ASSERT_TRUE(log.init({output(0, "log", dir, None)}));
    // The valid levels are 0 to 6, so these are the nearest values outside on both sides. They
    // throw before anything is queued, which the count of two lines below confirms.
    EXPECT_THROW(log.enqueue("x", 7, 0), std::out_of_range);
    EXPECT_THROW(log.enqueue("x", -1, 0), std::out_of_range);
    log.enqueue("still works", Warn, 0); // no lock was left taken
    log.stop();
    const QStringList lines = linesOf(path("log.txt"));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(afterStamp(lines[1]), QStringLiteral(" Warn   | still works"));
}

TEST_F(DebugLogTest, TimestampedNameAndNewFileRequest)
{
    ASSERT_TRUE(log.init({output(0, "log", dir, None), output(1, "log1", dir, None),
                          output(2, "plain", dir, None, LogFlagEchoToConsole),
                          output(3, "log3", dir, None, LogFlagEchoToConsole | LogFlagTimestampedName)}));
    DebugLogChannel stamped("T", Info, 3, &log);
    DebugLogChannel plain("P", Info, 2, &log);
    stamped.write("first");
    plain.write("one");
    log.requestNewFile(2);
    plain.write("two");
    log.stop();

    // The time in the name cannot be foretold, so the path is asked from the log and only its
    // shape is checked: eight digits, six digits, then the name.
    const QString name = QFileInfo(QString::fromStdString(log.currentPath(3))).fileName();
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^\d{8}_\d{6}_log3\.txt$)")).match(name).hasMatch())
        << name.toStdString();
    // The start message goes to output 0 alone, so this file holds just its own line.
    EXPECT_EQ(linesOf(log.currentPath(3)).size(), 1);
    // Reopened, not truncated: both lines in the same file.
    const QStringList plainLines = linesOf(path("plain.txt"));
    ASSERT_EQ(plainLines.size(), 2);
    EXPECT_TRUE(plainLines[0].endsWith(QStringLiteral("P one")));
    EXPECT_TRUE(plainLines[1].endsWith(QStringLiteral("P two")));
}

TEST_F(DebugLogTest, QueueKeepsTheNewestLinesWhenTheWriterStalls)
{
    // The writer's first step is the free-space query: holding it there stalls every drain.
    std::promise<void> release;
    // The query is stored as a copyable function, and a plain future cannot be copied. A shared
    // one can.
    std::shared_future<void> released = release.get_future().share();
    log.setFreeSpaceQuery([released](uint64_t& bytes) {
        released.wait();
        bytes = uint64_t(1) << 40;
        return true;
    });
    ASSERT_TRUE(log.init({output(0, "log", dir, None)}));
    // An empty prefix given to the constructor adds no space, unlike setPrefix(""), so the text
    // follows the tag directly.
    DebugLogChannel channel("", Info, 0, &log);
    const int total = 10005;
    for (int i = 0; i < total; ++i)
        channel.write(("L" + std::to_string(i)).c_str());
    // This must come before stop(), which would otherwise wait for a writer that is still held in
    // the query.
    release.set_value();
    log.stop();

    // start message + 10005 lines, of which the newest 10001 remain.
    const QStringList lines = linesOf(path("log.txt"));
    // 10006 lines were queued and 10001 remain, so the five oldest are gone: the start message and
    // L0 to L3. The first line left is L4.
    ASSERT_EQ(lines.size(), 10001);
    EXPECT_EQ(afterStamp(lines.first()), QStringLiteral(" Info   | L4"));
    EXPECT_EQ(afterStamp(lines.last()), QStringLiteral(" Info   | L10004"));
}

TEST_F(DebugLogTest, LowSpaceClosesEveryFileAndStopsTheLog)
{
    struct Case {
        bool queryOk;
        uint64_t freeBytes;
        const char* text;
    };
    // Too little space, by a single byte, and a query that fails are told apart by their text but
    // end the log in the same way.
    const Case cases[] = {
        {true, DebugLog::kMinFreeBytes - 1, "Storage space run out! Closing Logfile!"},
        {false, 0, "Can't check free storage space! Closing Logfile!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string sub = dir + (c.queryOk ? "/low" : "/unknown");
        QDir().mkpath(QString::fromStdString(sub));
        // SetUp() clears only the directory above, so a file from an earlier run has to be removed
        // here.
        QFile::remove(QString::fromStdString(sub + "/log.txt"));
        std::ostringstream out;
        DebugLog small;
        small.setConsole(&out);
        // Without an interval the writer asks again at once, so the short answer arrives within
        // the test.
        small.setSpaceRecheckInterval(std::chrono::milliseconds(0));
        int calls = 0;
        // Enough space at first, so the file opens and takes a line; short on the next check.
        small.setFreeSpaceQuery([&calls, c](uint64_t& bytes) {
            if (calls++ == 0) {
                bytes = uint64_t(1) << 40;
                return true;
            }
            bytes = c.freeBytes;
            return c.queryOk;
        });
        ASSERT_TRUE(small.init({output(0, "log", sub, None)}));
        DebugLogChannel channel("C", Info, 0, &small);
        channel.write("before");
        // Waits at most 400 times 10 ms, about four seconds. The ticks keep giving the writer
        // something to handle, and so a reason to check the space.
        for (int i = 0; i < 400 && small.isRunning(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            channel.write("tick");
        }
        ASSERT_FALSE(small.isRunning());
        EXPECT_TRUE(small.isStoppedForSpace());
        // Writing to a stopped log is allowed and leaves nothing in the file, whose last line
        // remains the reason for the stop.
        channel.write("after the stop");
        small.stop();
        const QStringList lines = linesOf(sub + "/log.txt");
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_EQ(afterStamp(lines.last()), QStringLiteral(" Error  | ") + QLatin1String(c.text));
        for (const QString& l : lines)
            EXPECT_FALSE(l.contains(QStringLiteral("after the stop")));
    }
}

TEST_F(DebugLogTest, OutputThatCannotOpenFailsAloneAndIsReportedOnce)
{
    ASSERT_TRUE(log.init({output(0, "log", dir, None), output(1, "broken", dir + "/missing/dir", None)}));
    DebugLogChannel broken("B", Info, 1, &log);
    DebugLogChannel good("G", Info, 0, &log);
    broken.write("lost");
    good.write("kept");
    // Each request makes the log try the broken output again. Neither the error line nor the
    // console text may be repeated for it.
    for (int i = 0; i < 3; ++i) {
        log.requestNewFile(1);
        broken.write("more");
    }
    log.stop();

    const std::string missing = dir + "/missing/dir/broken.txt";
    EXPECT_FALSE(QFile::exists(QString::fromStdString(missing)));
    const QStringList lines = linesOf(path("log.txt"));
    int reports = 0;
    // The failure of output 1 is reported in the file of output 0, which goes on working.
    for (const QString& l : lines) {
        if (l.contains(QStringLiteral(" Error  | System -> DebugLog-> Failed to open file ")
                       + QString::fromStdString(missing) + QLatin1Char('!')))
            ++reports;
    }
    EXPECT_EQ(reports, 1);
    EXPECT_TRUE(lines.filter(QStringLiteral("G kept")).size() == 1);
    size_t pos = 0, count = 0;
    while ((pos = console.str().find("File was not open..", pos)) != std::string::npos) {
        ++count;
        // Steps past the start of the match, or the search would find the same place again.
        ++pos;
    }
    EXPECT_EQ(count, 1u);
}

TEST(DebugLogNames, LevelNamesAndTags)
{
    const char* names[] = {"Silent", "Error", "Warn", "Info", "Debug", "Debug !Test!", "None"};
    for (int level = 0; level <= 6; ++level) {
        EXPECT_EQ(debugLogLevelNames.at(level), names[level]);
        // Tags of level 1 and above are ten characters wide, even the blank one of None, so that
        // prefixes line up. Level 0 has no tag at all.
        if (level > 0) {
            EXPECT_EQ(debugLogLevelPrefixes.at(level).size(), 10u);
        }
    }
    EXPECT_EQ(debugLogLevelPrefixes.at(0), "");
    EXPECT_EQ(debugLogLevelPrefixes.at(6), "        | ");
    EXPECT_EQ(debugLogLevelPrefixes.at(5), " DebugT | ");
}

} // namespace

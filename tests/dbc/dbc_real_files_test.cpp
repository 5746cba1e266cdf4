// What real DBC files write beyond the plain statements: float value types, extended multiplexing,
// statements whose ";" is missing, comments with quotes, semicolons and keywords inside; numbers that are
// none; and paths that are not a readable file.
#include "dbc_file_parser.h"
#include "dbc_test_util.h"
#include "test_output.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <future>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace dbctest;

// Resolves a bare file name to its place in the dbc folder of the test fixtures.
QString fixture(const char* name)
{
    return vkdtest::fixturePath(QStringLiteral("dbc/") + QLatin1String(name));
}

// A file as database editors write it, with every section of the format: read as before, without a warning.
TEST(DbcRealFiles, AnEditorsFileLoadsWithoutWarnings)
{
    DBC_File_Parser parser;
    ASSERT_TRUE(parser.load_dbc_file(fixture("editor_written.dbc"))) << qPrintable(parser.last_error);
    // No statement in the file may be reported, including those that leave no trace in the records
    // compared below.
    EXPECT_TRUE(parser.warnings.isEmpty()) << qPrintable(printable(parser.warnings));
    // The fields are joined by blanks, so a signal without a description ends in a blank, as in
    // "MuxSel 0 ".
    QStringList records;
    for (const StreamingClass_DBC_Signal* s : parser.dbc_signals)
        records << QStringLiteral("%1 %2 %3").arg(s->name).arg(s->valueType).arg(s->description);
    // The records stand in the order in which the reader lists them. A description that runs over
    // a line break in the file is kept as one text with \r\n at the break, as ThrottlePos shows.
    const QStringList expected = {
        "EngineSpeed 0 Crankshaft speed",
        "ThrottlePos 0 Pedal position\r\nas seen by the engine",
        "CoolantTemp 1 ",
        "OilPressure 0 ",
        "GearSelected 0 ",
        "TorqueRequest 1 Torque the gearbox asks for",
        "MuxSel 0 ",
        "WheelFL 0 Front left",
        "WheelFR 0 ",
        "WheelRL 0 ",
        "WheelRR 0 ",
    };
    EXPECT_EQ(records, expected) << qPrintable(printable(records));
}

// In these records value type 0 is an unsigned integer, 1 a signed one, 2 a float and 3 a double.
// The signal line gives 0 or 1, and a SIG_VALTYPE_ line that fits the signal's length raises it to
// 2 or 3.
TEST(DbcRealFiles, SignalValueTypesMakeFloatAndDoubleSignals)
{
    DBC_File_Parser parser;
    ASSERT_TRUE(parser.load_dbc_file(fixture("float_signals.dbc"))) << qPrintable(parser.last_error);
    struct Expected {
        const char* name;
        quint8 valueType;
    };
    // Type 0, a signal that does not exist and the lines that do not fit leave the integer of the signal line.
    const Expected expected[] = {{"Temperature", 2}, {"Pressure", 2}, {"Position", 3},
                                 {"Short", 1},       {"Wide", 1},     {"Counter", 0}};
    ASSERT_EQ(parser.dbc_signals.size(), 6);
    for (const Expected& e : expected) {
        const StreamingClass_DBC_Signal* s = byName(parser, e.name);
        // Ends the test before a null result is dereferenced, and names the signal that was not
        // found.
        ASSERT_NE(s, nullptr) << e.name;
        EXPECT_EQ(s->valueType, e.valueType) << e.name;
    }
    // Nothing else of a float signal changes; the extended message is found by its identifier with bit 31.
    const StreamingClass_DBC_Signal& position = *byName(parser, "Position");
    // The flag and the number are held apart: bit 31 of the written identifier becomes isExtended,
    // and msgId keeps the bare 0x400. Byte order 0 is big-endian.
    EXPECT_EQ(position.isExtended, 1);
    EXPECT_EQ(position.msgId, 0x400u);
    EXPECT_EQ(position.byteOrder, 0);
    EXPECT_EQ(byName(parser, "Temperature")->description, QStringLiteral("Outside air"));
    EXPECT_DOUBLE_EQ(byName(parser, "Pressure")->offset, 10.0);

    // The numbers are positions in float_signals.dbc, so a line added or removed above these
    // statements in the fixture has to be carried over here. As the whole list is compared, it
    // also shows that type 0 and the unknown signal pass without a warning.
    const QStringList expectedWarnings = {
        aboutLine("A float signal must be 32 bits long, the line is passed over", 21,
                  QStringLiteral("SIG_VALTYPE_ 1025 Short : 1;")),
        aboutLine("A double signal must be 64 bits long, the line is passed over", 22,
                  QStringLiteral("SIG_VALTYPE_ 1025 Wide : 2;")),
        aboutLine("Unable to parse signal value-type, the line is passed over", 25,
                  QStringLiteral("SIG_VALTYPE_ 1025 Counter : 4;")),
    };
    EXPECT_EQ(parser.warnings, expectedWarnings) << qPrintable(printable(parser.warnings));
}

TEST(DbcRealFiles, ValueTypeLinesThatCannotBeRead)
{
    // This takes three lines, the last of them blank, so the statement under test is always the
    // fourth. F is 32 bits long, which a float type would fit, so only the form of the statement
    // can cause the refusal.
    const QByteArray signal = "BO_ 1 M: 8 E\n SG_ F : 0|32@1- (1,0) [0|0] \"\" E\n\n";
    // The rows leave out the type, give one other than 0, 1 or 2, write an identifier that is no
    // number, leave out the signal name or give two. In the row with 11 the first digit alone
    // would be a valid type, so the whole number must be read.
    const char* const lines[] = {
        "SIG_VALTYPE_ 1 F : ;",  "SIG_VALTYPE_ 1 F : 3;", "SIG_VALTYPE_ 1 F : 11;",
        "SIG_VALTYPE_ x F : 1;", "SIG_VALTYPE_ 1 : 1;",   "SIG_VALTYPE_ 1 F G : 1;",
    };
    for (const char* line : lines) {
        DBC_File_Parser parser;
        ASSERT_TRUE(parser.load_dbc_text(signal + line + '\n')) << line;
        // The signal line's signed integer must survive; a 2 here would mean that a malformed
        // statement had taken effect.
        EXPECT_EQ(parser.dbc_signals[0]->valueType, 1) << line;
        EXPECT_EQ(parser.warnings, QStringList(aboutLine("Unable to parse signal value-type, the line is passed over",
                                                         4, QLatin1String(line))))
            << line;
    }
    // Written without blanks, and the type of a signal found again after the comments.
    DBC_File_Parser parser;
    ASSERT_TRUE(parser.load_dbc_text(signal + "CM_ SG_ 1 F \"x\";\nSIG_VALTYPE_ 1 F:1;\n"));
    EXPECT_EQ(parser.dbc_signals[0]->valueType, 2);
    EXPECT_TRUE(parser.warnings.isEmpty()) << qPrintable(printable(parser.warnings));
}

TEST(DbcRealFiles, ShapesOnceRefusedLoadWithAWarning)
{
    struct Case {
        const char* file;
        QStringList records; // name, mux type and value, description
        QStringList warnings;
    };
    // The indicator m16M marks a signal that is multiplexed and a switch at once. The record keeps
    // the first half, type 1 with value 16, and Level and Seed are left out because their switches
    // are not the message's multiplexor Service. In the other two files the last statement is
    // never closed: a comment keeps its text, even over two lines, and the warning quotes the line
    // on which the statement begins.
    const Case cases[] = {
        {"extended_mux.dbc",
         {"Service 2 0 ", "Subfunction 1 16 ", "Session 1 17 "},
         {aboutLine("Extended multiplexing is read as simple multiplexing", 7,
                    QStringLiteral(" SG_ Subfunction m16M : 8|8@1+ (1,0) [0|255] \"\" Ecu")),
          aboutLine("Extended multiplexing is read as simple multiplexing", 8,
                    QStringLiteral(" SG_ Session m17M : 8|8@1+ (1,0) [0|255] \"\" Ecu")),
          aboutLine("Level of message 1536 is multiplexed by Subfunction, not by the message's multiplexor Service; "
                    "it is left out",
                    14, QStringLiteral("SG_MUL_VAL_ 1536 Level Subfunction 1-1;")),
          aboutLine("Seed of message 1536 is multiplexed by Session, not by the message's multiplexor Service; it "
                    "is left out",
                    15, QStringLiteral("SG_MUL_VAL_ 1536 Seed Session 1-3;"))}},
        {"open_comment_at_end.dbc",
         {"Mode 0 0 Climate control\r\nmode", "Temp 0 0 "},
         {aboutLine("Comment without its closing ';'", 8, QStringLiteral("CM_ SG_ 100 Mode \"Climate control"))}},
        {"open_value_table_at_end.dbc",
         {"Mode 0 0 ", "Temp 0 0 Cabin temperature"},
         {aboutLine("Value table without its closing ';' at the end of the file", 8,
                    QStringLiteral("VAL_ 100 Mode 0 \"Off\" 1 \"Heat\""))}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        DBC_File_Parser parser;
        // Each of these shapes costs a warning, not the file, so the load has to succeed.
        ASSERT_TRUE(parser.load_dbc_file(fixture(c.file))) << qPrintable(parser.last_error);
        QStringList records;
        for (const StreamingClass_DBC_Signal* s : parser.dbc_signals)
            records << QStringLiteral("%1 %2 %3 %4").arg(s->name).arg(s->muxType).arg(s->muxValue).arg(s->description);
        EXPECT_EQ(records, c.records) << qPrintable(printable(records));
        EXPECT_EQ(parser.warnings, c.warnings) << qPrintable(printable(parser.warnings));
    }
}

TEST(DbcRealFiles, CommentsEndAtTheirClosingQuoteAndSemicolon)
{
    DBC_File_Parser parser;
    ASSERT_TRUE(parser.load_dbc_file(fixture("comments.dbc"))) << qPrintable(parser.last_error);
    struct Expected {
        const char* name;
        const char* description;
    };
    // Inner has a semicolon at the end of a line and Keyword a line that starts with BO_, and
    // neither may end the text. The quotes around "raw" stay in the description, and NoSemicolon
    // keeps its text although its statement is not closed.
    const Expected expected[] = {
        {"Inner", "Counts up;\r\nresets at 255"},
        {"Keyword", "Sent with\r\nBO_ 512 on the body bus"},
        {"NoSemicolon", "Read at start-up"},
        {"Quoted", "The \"raw\" value"},
        {"Blank", "Filtered to make it a bit smoother"},
        {"After", "Still read"},
    };
    // The comment's line that begins like a message makes no message of its own.
    ASSERT_EQ(parser.dbc_signals.size(), 6);
    for (const Expected& e : expected) {
        const StreamingClass_DBC_Signal* s = byName(parser, e.name);
        ASSERT_NE(s, nullptr) << e.name;
        EXPECT_EQ(s->description, QLatin1String(e.description)) << e.name;
    }
    // Only the comment without its semicolon is reported; the semicolons, quotes and keywords
    // inside the other texts must raise nothing.
    EXPECT_EQ(parser.warnings, QStringList(aboutLine("Comment without its closing ';'", 17,
                                                     QStringLiteral("CM_ SG_ 256 NoSemicolon \"Read at start-up\""))))
        << qPrintable(printable(parser.warnings));
}

TEST(DbcRealFiles, CommentShapes)
{
    struct Case {
        const char* title;
        QByteArray statements;
        const char* a; // the descriptions of A and B
        const char* b;
        QStringList warnings;
    };
    // A quote inside the text ends it only where the statement ends too: 5" wide stays whole, and
    // "two" at a line's end runs on to three. The closing semicolon may stand on the next line.
    // Without one, the next statement ends the comment, and its text counts only if its quote was
    // closed. A semicolon before the text ends the statement early, so A stays empty, and a second
    // CM_ on the same line is not read; neither case warns. Backslashes before quotes are removed.
    const Case cases[] = {
        {"quote inside the text", "CM_ SG_ 1 A \"5\" wide\";\nCM_ SG_ 1 B \"b\";\n", "5\" wide", "b", {}},
        {"quote at a line's end inside the text",
         "CM_ SG_ 1 A \"one \"two\"\nthree\";\n",
         "one \"two\"\r\nthree",
         "",
         {}},
        {"semicolon on the next line", "CM_ SG_ 1 A \"a\"\n;\nCM_ SG_ 1 B \"b\";\n", "a", "b", {}},
        {"semicolon before the text", "CM_ SG_ 1 A ;\"a\";\nCM_ SG_ 1 B \"b\";\n", "", "b", {}},
        {"two statements on a line", "CM_ SG_ 1 A \"a\"; CM_ SG_ 1 B \"b\";\n", "a", "", {}},
        {"missing semicolon, blank line between",
         "CM_ SG_ 1 A \"a\"\n\nBA_ \"x\" 1;\nCM_ SG_ 1 B \"b\";\n",
         "a",
         "b",
         {aboutLine("Comment without its closing ';'", 4, QStringLiteral("CM_ SG_ 1 A \"a\""))}},
        {"missing closing quote",
         "CM_ SG_ 1 A \"a;\nCM_ SG_ 1 B \"b\";\n",
         "",
         "b",
         {aboutLine("Comment without its closing quote, its text is passed over", 4,
                    QStringLiteral("CM_ SG_ 1 A \"a;"))}},
        {"no text, no semicolon",
         "CM_ SG_ 1 A\nCM_ SG_ 1 B \"b\";\n",
         "",
         "b",
         {aboutLine("Comment without its closing ';'", 4, QStringLiteral("CM_ SG_ 1 A"))}},
        {"escaped quote before the end", "CM_ SG_ 1 A \"say \\\"hi\\\"\";\n", "say \"hi\"", "", {}},
        {"comments on other things", "CM_ BU_ E \"node\";\nCM_ \"file\";\nCM_ BO_ 1 \"msg\"\n;\n", "", "", {}},
    };
    // These are three lines, so the statements of each case begin on the fourth, the position the
    // warnings name. Two signals are needed: where a comment for B follows, its description shows
    // whether reading resumed after the comment on A.
    const QByteArray head = "BO_ 1 M: 8 E\n SG_ A : 0|8@1+ (1,0) [0|1] \"\" E\n SG_ B : 8|8@1+ (1,0) [0|1] \"\" E\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        DBC_File_Parser parser;
        ASSERT_TRUE(parser.load_dbc_text(head + c.statements)) << qPrintable(parser.last_error);
        ASSERT_EQ(parser.dbc_signals.size(), 2);
        EXPECT_EQ(parser.dbc_signals[0]->description, QLatin1String(c.a));
        // B stays empty where no comment reaches it. In the last case the comments on a node, the
        // file and a message must not end up on either signal.
        EXPECT_EQ(parser.dbc_signals[1]->description, QLatin1String(c.b));
        EXPECT_EQ(parser.warnings, c.warnings) << qPrintable(printable(parser.warnings));
    }
}

TEST(DbcRealFiles, NumbersThatAreNotFiniteAreRefused)
{
    DBC_File_Parser parser;
    // A number that is not finite refuses the whole file, unlike an impossible layout, which costs
    // only its signal or message and a warning.
    EXPECT_FALSE(parser.load_dbc_file(fixture("not_a_number.dbc")));
    EXPECT_EQ(parser.last_error, aboutLine("Unable to parse value -minimum & -maximum", 5,
                                           QStringLiteral(" SG_ Fan : 16|8@1+ (1,0) [nan|100] \"%\" Gateway")));

    const char* const factors = "Unable to parse factor & offset";
    const char* const range = "Unable to parse value -minimum & -maximum";
    struct Case {
        const char* numbers; // factor and range items
        const char* error;
    };
    // Common number parsers accept nan, inf and infinity in any letter case, with a sign, and the
    // form nan(1), so each spelling is tried. 1e999 looks like a plain number but exceeds the
    // largest double, about 1.8e308, and would turn into infinity. Which of the two messages
    // appears depends on the bracket that holds the value.
    const Case cases[] = {
        {"(nan,0) [0|1]", factors},       {"(1,inf) [0|1]", factors}, {"(INF,0) [0|1]", factors},
        {"(1,-infinity) [0|1]", factors}, {"(1,0) [-inf|1]", range},  {"(1,0) [0|+Infinity]", range},
        {"(1,0) [0|NaN]", range},         {"(1,0) [0|1e999]", range}, {"(1,0) [0|nan(1)]", range},
    };
    for (const Case& c : cases) {
        const QString line = QStringLiteral(" SG_ S : 0|8@1+ %1 \"\" E").arg(QLatin1String(c.numbers));
        // One parser serves all the rows, so each failed load must replace the error text of the
        // one before.
        EXPECT_FALSE(parser.load_dbc_text("BO_ 1 M: 8 E\n" + line.toUtf8() + '\n')) << c.numbers;
        EXPECT_EQ(parser.last_error, aboutLine(c.error, 2, line)) << c.numbers;
    }
    // Exponents and the largest doubles stay numbers.
    ASSERT_TRUE(parser.load_dbc_text("BO_ 1 M: 8 E\n SG_ S : 0|8@1+ (1E-3,-2.5e+2) [-1.7976931348623157E308|1e308] "
                                     "\"\" E\n"))
        << qPrintable(parser.last_error);
    EXPECT_DOUBLE_EQ(parser.dbc_signals[0]->factor, 0.001);
    // This minimum is the lowest finite double, so the check for finite values must not reject the
    // end of the range itself.
    EXPECT_DOUBLE_EQ(parser.dbc_signals[0]->minimum, -1.7976931348623157e308);
}

TEST(DbcFileReading, PathsThatAreNoReadableFile)
{
    // Both paths end in .dbc, so the ending cannot be what gets them refused. A file left under
    // the first name by an earlier run is removed, or it would be opened.
    const QString missing = vkdtest::outputPath(QStringLiteral("missing.dbc"));
    const QString folder = vkdtest::outputPath(QStringLiteral("folder.dbc"));
    QFile::remove(missing);
    ASSERT_TRUE(QDir().mkpath(folder));
    // Large files without writing them: the sizes are holes.
    const qint64 limit = qint64(256) << 20;
    struct Case {
        QString path;
        qint64 sparseSize; // -1: the path is used as it is
        QString error;
    };
    const QString tooLarge = QStringLiteral("DBC-File: %1 is too large (%2 MiB; at most 256 MiB).");
    const QString above = vkdtest::outputPath(QStringLiteral("above_limit.dbc"));
    const QString huge = vkdtest::outputPath(QStringLiteral("huge.dbc"));
    // One byte above the limit must be reported as 257 MiB: the size is rounded up, since rounding
    // down would print "256 MiB; at most 256 MiB". The empty path leaves two blanks in its
    // message, where the name would stand.
    const Case cases[] = {
        {missing, -1, QStringLiteral("DBC-File: Unable to open %1 \r\n( No such file or directory )").arg(missing)},
        {QString(), -1, QStringLiteral("DBC-File: Unable to open  \r\n( No such file or directory )")},
        {folder, -1, QStringLiteral("DBC-File: Unable to open %1 \r\n( Is a directory )").arg(folder)},
        {above, limit + 1, tooLarge.arg(above, QStringLiteral("257"))},
        {huge, qint64(3) << 30, tooLarge.arg(huge, QStringLiteral("3072"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // The file exists only for this case. It is closed at the end of the block, before the
        // parser opens it by its path.
        if (c.sparseSize >= 0) {
            QFile file(c.path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_TRUE(file.resize(c.sparseSize));
        }
        DBC_File_Parser parser;
        // Gives the parser one signal first, so that the empty list after the refused load proves
        // that old records are dropped and not kept beside the new error.
        ASSERT_TRUE(parser.load_dbc_text("BO_ 1 M: 8 E\n SG_ S : 0|8@1+ (1,0) [0|1] \"\" E\n"));
        EXPECT_FALSE(parser.load_dbc_file(c.path));
        EXPECT_TRUE(parser.dbc_signals.isEmpty());
        EXPECT_EQ(parser.last_error, c.error);
        if (c.sparseSize >= 0)
            QFile::remove(c.path); // nothing to look at in a hole
    }
}

// Opening a FIFO for reading normally blocks until some process opens it for writing. The load
// therefore runs on its own thread, and the test watches whether it returns by itself.
TEST(DbcFileReading, AFifoIsRefusedWithoutWaitingForAWriter)
{
    const QString path = vkdtest::outputPath(QStringLiteral("x.dbc"));
    const QByteArray name = QFile::encodeName(path);
    QFile::remove(path);
    // mkfifo() fails when the name already exists, which is why a leftover of an earlier run is
    // removed just before.
    ASSERT_EQ(::mkfifo(name.constData(), 0600), 0) << std::strerror(errno);
    DBC_File_Parser parser;
    // The thread uses parser and path by reference, so both must outlive it. The future of
    // std::async also waits in its destructor, so a load that stays blocked would hang the test
    // even on an early return.
    std::future<bool> load = std::async(std::launch::async, [&] { return parser.load_dbc_file(path); });
    if (load.wait_for(std::chrono::seconds(20)) == std::future_status::timeout) {
        // A writer that comes and goes lets a reader that waits in open go on, so the test ends.
        const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
        // Records the failure without leaving the test, so the thread is still joined through
        // get() and the FIFO is removed.
        ADD_FAILURE() << "the load waited for a writer of the FIFO";
    }
    // Waits for the load to finish, so last_error is read only after the other thread has stopped
    // writing to the parser.
    EXPECT_FALSE(load.get());
    EXPECT_EQ(parser.last_error, QStringLiteral("DBC-File: Unable to open %1 \r\n( Not a regular file )").arg(path));
    QFile::remove(path);
}

} // namespace

/*
 * Loads DBC text into a DBC_File_Parser, from fixture files and from text built here, and checks
 * the records in dbc_signals and the message in last_error. A refused load is expected to leave no
 * records and to name the line at fault. Error tests build both the input and the expected message
 * from one list of lines, through text and lineError. The order of lines in the inputs matters,
 * since a signal line counts or is passed over depending on the lines before it.
 */
#include "dbc_file_parser.h"
#include "dbc_test_util.h"
#include "test_output.h"

#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Ends the last line with a line feed too, so the number of lines in the list is also the line
// number of its last entry.
QByteArray text(const QStringList& lines)
{
    return lines.join(QLatin1Char('\n')).toUtf8() + '\n';
}

// Builds the message in full, with its CR LF before the bracket. For a wrong DLC on the first line
// it reads "DBC-File: Unable to parse DLC, line number 1", then "( BO_ 100 Msg: 8x Ecu )" on the
// next line.
QString lineError(const QString& what, int line, const QString& quoted)
{
    return QStringLiteral("DBC-File: ") + what + QStringLiteral(", line number ") + QString::number(line)
           + QStringLiteral(" \r\n( ") + quoted + QStringLiteral(" )");
}

// A valid message line to put before a signal line; without an open message the signal line would
// be passed over and give no error.
const QString kMessage = QStringLiteral("BO_ 100 Msg: 8 Ecu");

TEST(DbcFileParser, ReadsTheSampleFile)
{
    DBC_File_Parser parser;
    ASSERT_TRUE(parser.load_dbc_file(vkdtest::fixturePath(QStringLiteral("dbc/sample.dbc"))))
        << qPrintable(parser.last_error);
    EXPECT_TRUE(parser.last_error.isEmpty());
    // Has to be an ASSERT, since the loop below indexes six records.
    ASSERT_EQ(parser.dbc_signals.size(), 6);

    // One row for each record, in the order of dbc_signals, as the loop pairs them by index.
    struct Expected {
        const char* name;
        const char* unit;
        const char* description;
        quint8 muxType;
        qint32 muxValue;
        int startBit, bitLength;
        quint8 byteOrder, valueType;
        double factor, offset, minimum, maximum;
        quint8 dlc;
        quint32 msgId;
        quint8 isExtended;
    };
    // A muxValue of 0 says little alone: EngineSpeed, Mode and ModeA all have it and differ in
    // muxType, which is 0, 2 and 1. The description of EngineTemp runs over three lines, with CR
    // LF between them in the stored text.
    const Expected expected[] = {
        {"EngineSpeed", "rpm", "Crankshaft speed", 0, 0, 0, 16, 1, 0, 0.125, 0, 0, 8031.875, 8, 419, 0},
        {"EngineTemp", "degC", "Coolant\r\ntemperature,\r\nmeasured at the outlet", 0, 0, 16, 8, 1, 1, 1, -40, -40, 215,
         8, 419, 0},
        {"Speed", "km / h", "", 0, 0, 24, 16, 0, 0, 0.01, 0, 0, 655.35, 8, 419, 0},
        {"Mode", "", "", 2, 0, 0, 4, 1, 0, 1, 0, 0, 15, 8, 0x0CF004FE, 1},
        {"ModeA", "h:min", "Mode A value", 1, 0, 8, 16, 1, 0, 0.5, 0, 0, 1000, 8, 0x0CF004FE, 1},
        {"ModeB", " ", "", 1, 1, 8, 8, 1, 1, 0.001, 0, -1, 1, 8, 0x0CF004FE, 1},
    };
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(expected[i].name);
        const StreamingClass_DBC_Signal& s = *parser.dbc_signals[i];
        const Expected& e = expected[i];
        EXPECT_EQ(s.name, QLatin1String(e.name));
        EXPECT_EQ(s.unit, QLatin1String(e.unit));
        EXPECT_EQ(s.description, QLatin1String(e.description));
        EXPECT_EQ(s.muxType, e.muxType);
        EXPECT_EQ(s.muxValue, e.muxValue);
        EXPECT_EQ(s.startBit, e.startBit);
        EXPECT_EQ(s.bitLength, e.bitLength);
        EXPECT_EQ(s.byteOrder, e.byteOrder);
        EXPECT_EQ(s.valueType, e.valueType);
        // Allows a difference of a few units in the last place, as factors such as 0.01 have no
        // exact binary form.
        EXPECT_DOUBLE_EQ(s.factor, e.factor);
        EXPECT_DOUBLE_EQ(s.offset, e.offset);
        EXPECT_DOUBLE_EQ(s.minimum, e.minimum);
        EXPECT_DOUBLE_EQ(s.maximum, e.maximum);
        EXPECT_EQ(s.dlc, e.dlc);
        EXPECT_EQ(s.msgId, e.msgId);
        EXPECT_EQ(s.isExtended, e.isExtended);
        // Neither field has a column in the table: both are 0 for all six records.
        EXPECT_EQ(s.flags, 0);
        EXPECT_EQ(s.value, 0.0);
    }
}

// title just labels a failure; what is the part of the message between "DBC-File: " and the line
// number.
struct ErrorCase {
    const char* title;
    QStringList lines; // the last one is the line in error
    const char* what;
};

TEST(DbcFileParser, EveryErrorNamesTheLineAndQuotesIt)
{
    // The valid start of a signal line. A case adds the rest with one thing wrong in it, so the
    // expected message belongs to that one piece.
    const QString sg = QStringLiteral(" SG_ Sig : ");
    // The messages show how a position is taken apart. In "8@1|0+" the text before the bar is
    // "8@1", so the start bit is blamed. After the at sign a missing sign or an extra character
    // counts as a wrong byte order, while "1*" passes that step and fails on the value type. The
    // id 4294967296 is 2 to the power of 32, one more than 32 bits hold.
    const ErrorCase cases[] = {
        {"message with four items", {QStringLiteral("BO_ 100 Msg: 8")}, "Invalid Message-Structure"},
        {"message id not a number", {QStringLiteral("BO_ 0x100 Msg: 8 Ecu")}, "Unable to parse Message-ID"},
        {"message id beyond 32 bits", {QStringLiteral("BO_ 4294967296 Msg: 8 Ecu")}, "Unable to parse Message-ID"},
        {"negative message id", {QStringLiteral("BO_ -1 Msg: 8 Ecu")}, "Unable to parse Message-ID"},
        {"dlc not a number", {QStringLiteral("BO_ 100 Msg: 8x Ecu")}, "Unable to parse DLC"},
        {"signal without position", {kMessage, QStringLiteral(" SG_ Sig :")}, "Invalid line-structure"},
        {"signal with nothing after its position", {kMessage, sg + QStringLiteral("0|8@1+")}, "Invalid line-structure"},
        {"mM",
         {kMessage, QStringLiteral(" SG_ Sig mM : 0|8@1+ (1,0) [0|255] \"\" Ecu")},
         "Unable to parse multiplexor-value"},
        {"no bar", {kMessage, sg + QStringLiteral("08@1+ (1,0) [0|255] \"\" Ecu")}, "Invalid Signal-Structure"},
        {"no at sign", {kMessage, sg + QStringLiteral("0|81+ (1,0) [0|255] \"\" Ecu")}, "Invalid Signal-Structure"},
        {"bar first",
         {kMessage, sg + QStringLiteral("|8@1+ (1,0) [0|255] \"\" Ecu")},
         "Invalid Signal-Structure (start-bit)"},
        {"start not a number",
         {kMessage, sg + QStringLiteral("a|8@1+ (1,0) [0|255] \"\" Ecu")},
         "Unable to parse start-bit"},
        {"at sign before the bar",
         {kMessage, sg + QStringLiteral("8@1|0+ (1,0) [0|255] \"\" Ecu")},
         "Unable to parse start-bit"},
        {"length not a number",
         {kMessage, sg + QStringLiteral("0|x@1+ (1,0) [0|255] \"\" Ecu")},
         "Unable to parse bit-length"},
        {"text after the sign",
         {kMessage, sg + QStringLiteral("0|8@1+x (1,0) [0|255] \"\" Ecu")},
         "Unable to parse endianess"},
        {"order digit 2",
         {kMessage, sg + QStringLiteral("0|8@2+ (1,0) [0|255] \"\" Ecu")},
         "Unable to parse endianess"},
        {"sign missing", {kMessage, sg + QStringLiteral("0|8@1 (1,0) [0|255] \"\" Ecu")}, "Unable to parse endianess"},
        {"sign not + or -",
         {kMessage, sg + QStringLiteral("0|8@1* (1,0) [0|255] \"\" Ecu")},
         "Unable to parse value-type"},
        {"factor with a semicolon",
         {kMessage, sg + QStringLiteral("0|8@1+ (1;0) [0|255] \"\" Ecu")},
         "Unable to parse factor & offset"},
        {"three factors",
         {kMessage, sg + QStringLiteral("0|8@1+ (1,0,2) [0|255] \"\" Ecu")},
         "Unable to parse factor & offset"},
        {"decimal comma",
         {kMessage, sg + QStringLiteral("0|8@1+ (1,0) [0|2,5] \"\" Ecu")},
         "Unable to parse value -minimum & -maximum"},
        {"range without bracket",
         {kMessage, sg + QStringLiteral("0|8@1+ (1,0) [0|255 \"\" Ecu")},
         "Unable to parse value -minimum & -maximum"},
        {"unit without closing quote",
         {kMessage, sg + QStringLiteral("0|8@1+ (1,0) [0|255] \"km Ecu")},
         "Unable to parse value-unit"},
        {"unit without quotes",
         {kMessage, sg + QStringLiteral("0|8@1+ (1,0) [0|255] km Ecu")},
         "Unable to parse value-unit"},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.title);
        // A new parser for each case, so that no message or record of the case before can make
        // this one pass.
        DBC_File_Parser parser;
        EXPECT_FALSE(parser.load_dbc_text(text(c.lines)));
        EXPECT_TRUE(parser.dbc_signals.isEmpty());
        // The line in error is the last one, so the size of the list is its number counted from 1:
        // 1 for a message line alone, 2 for a signal line after kMessage.
        EXPECT_EQ(parser.last_error, lineError(QLatin1String(c.what), c.lines.size(), c.lines.last()));
    }
}

TEST(DbcFileParser, AnErrorOnLineTwelveQuotesItAsWrittenAndDropsTheGoodRecords)
{
    QStringList lines;
    // Three lines, the empty one included. With the eight signals below that makes 11, so the bad
    // line is number 12 and has index 11 in the list.
    lines << QStringLiteral("VERSION \"\"") << QString() << kMessage;
    // Signals S0 to S7 start at bits 0, 8 and so on to 56 and fill the 8 bytes of the message. All
    // of them are valid, so an empty list afterwards means they were dropped.
    for (int i = 0; i < 8; ++i)
        lines << QStringLiteral(" SG_ S%1 : %2|8@1+ (1,0) [0|255] \"\" Ecu").arg(i).arg(i * 8);
    // The tab and the double spaces must come back in the message, so the quote has to be the line
    // as it stood and not its pieces joined again. The error is the unit's missing closing quote.
    lines << QStringLiteral("\t SG_  Bad  :  0|8@1+   (1,0) [0|255] \"km  ECU");
    // With CR LF endings a line must still count once, and the CR must not get into the quoted
    // text.
    const QString path = dbctest::writeFile(QStringLiteral("line12.dbc"), text(lines).replace("\n", "\r\n"));
    DBC_File_Parser parser;
    EXPECT_FALSE(parser.load_dbc_file(path));
    EXPECT_TRUE(parser.dbc_signals.isEmpty());
    EXPECT_EQ(parser.last_error, lineError(QStringLiteral("Unable to parse value-unit"), 12, lines[11]));
}

TEST(DbcFileParser, CommentWithAnIdThatIsNoNumber)
{
    DBC_File_Parser parser;
    EXPECT_FALSE(parser.load_dbc_text("CM_ SG_ x1 S \"a\nb\";\n"));
    // Written out in full because the layout differs from what lineError builds: the line break
    // stands before "line number" and not after it.
    EXPECT_EQ(parser.last_error, QStringLiteral("DBC-File: Invalid Signal-Description MessageNr, \r\nline number 2 "
                                                "( CM_ SG_ x1 S \"ab\"; )"));
    // Too few pieces, or a comment on something else: passed over.
    EXPECT_TRUE(parser.load_dbc_text("CM_ SG_ x1 \"a\";\nCM_ BO_ x1 \"a\";\nCM_ \"general\";\n"));
}

TEST(DbcFileParser, AnEmptyFileHasNoRecords)
{
    DBC_File_Parser parser;
    // A file of zero bytes is no error: the load succeeds with an empty list and no message.
    EXPECT_TRUE(parser.load_dbc_file(dbctest::writeFile(QStringLiteral("empty.dbc"), QByteArray())));
    EXPECT_TRUE(parser.dbc_signals.isEmpty());
    EXPECT_TRUE(parser.last_error.isEmpty());
}

TEST(DbcFileParser, MessageStateDecidesWhichSignalLinesCount)
{
    // Signals count while a message is open. None is open before First, the
    // VECTOR__INDEPENDENT_SIG_MSG lines open none, and the BA_ line ends Second, so the signals
    // after these are passed over without an error. The keyword BO_SG_ is not taken for BO_ and
    // ends Wide in the same way.
    const QByteArray dbc = "VERSION \"\"\n"
                           " SG_ BeforeAnyMessage : 0|8@1+ (1,0) [0|1] \"\" E\n"
                           "BO_ 1 First: 8 E\n"
                           " SG_ A : 0|8@1+ (1,0) [0|1] \"\" E\n"
                           "BO_ 3221225472 VECTOR__INDEPENDENT_SIG_MSG: 0 Vector__XXX\n"
                           " SG_ AfterPseudoMessage : 8|8@1+ (1,0) [0|1] \"\" E\n"
                           "BO_ 2 Second: 4 E\n"
                           " SG_ B : 0|8@1+ (1,0) [0|1] \"\" E\n"
                           "BA_ \"x\" BO_ 2 1;\n"
                           " SG_ AfterOtherLine : 0|8@1+ (1,0) [0|1] \"\" E\n"
                           "BO_ 3 Empty: 8 E\n"
                           "\n"
                           "BO_ 3221225472 VECTOR__INDEPENDENT_SIG_MSG: 0 Vector__XXX\n"
                           " SG_ Independent : 0|8@1+ (1,0) [0|1] \"\" E\n"
                           "BO_ 2147483904 Ext: 8 E\n"
                           " SG_ C : 0|8@1+ (1,0) [0|1] \"\" E\n"
                           "BO_ 4096 Wide: 8 E\n"
                           " SG_ D : 0|8@1+ (1,0) [0|1] \"\" E\n"
                           "BO_SG_ 5 x: 1 E\n"
                           " SG_ AfterBadKeyword : 0|8@1+ (1,0) [0|1] \"\" E\n";
    DBC_File_Parser parser;
    ASSERT_TRUE(parser.load_dbc_text(dbc)) << qPrintable(parser.last_error);
    // Joining the names lets one comparison show missing, extra and reordered signals together.
    QStringList names;
    for (const StreamingClass_DBC_Signal* s : parser.dbc_signals)
        names << s->name;
    EXPECT_EQ(names.join(QLatin1Char(',')), QStringLiteral("A,B,C,D"));
    // B has the DLC of Second, not the 8 of First or the 0 of the pseudo message between them.
    EXPECT_EQ(parser.dbc_signals[1]->dlc, 4);
    // Bit 31 marks an extended identifier; an identifier beyond 11 bits is one too.
    EXPECT_EQ(parser.dbc_signals[2]->msgId, 0x100u);
    // 2147483904 is 0x80000100. Bit 31 goes into isExtended and is taken out of msgId, which
    // leaves 0x100, a number that would also fit in 11 bits.
    EXPECT_EQ(parser.dbc_signals[2]->isExtended, 1);
    EXPECT_EQ(parser.dbc_signals[3]->msgId, 4096u);
    // 4096 is above 2047, the largest 11-bit identifier, so it counts as extended without bit 31,
    // and its number stays as written.
    EXPECT_EQ(parser.dbc_signals[3]->isExtended, 1);
}

TEST(DbcFileParser, SignalLinesWithoutReceivers)
{
    DBC_File_Parser parser;
    // Both lines end after the unit. A missing receiver list is accepted, while a line that ends
    // after the position is an error. The marker m3 gives a multiplexed signal with value 3.
    ASSERT_TRUE(
        parser.load_dbc_text("BO_ 1 M: 8 E\n SG_ S m3 : 0|8@1+ (1,0) [0|1] \"\"\n SG_ T M : 0|8@1+ (1,0) [0|1] \"\"\n"))
        << qPrintable(parser.last_error);
    ASSERT_EQ(parser.dbc_signals.size(), 2);
    EXPECT_EQ(parser.dbc_signals[0]->muxType, DBC_MUX_MULTIPLEXED);
    EXPECT_EQ(parser.dbc_signals[0]->muxValue, 3);
    EXPECT_EQ(parser.dbc_signals[1]->muxType, DBC_MUX_SWITCH);
    // The marker M carries no number, so the value stays 0.
    EXPECT_EQ(parser.dbc_signals[1]->muxValue, 0);
}

TEST(DbcFileParser, CommentsReachEveryRecordOfTheirMessageAndName)
{
    // 2147483748 is 100 with bit 31 set, so messages A and B share the number 100 and differ in
    // being extended. S and s differ in case alone. A comment for an unknown signal and one
    // without a closing quote are both passed over, and the load still succeeds.
    const QByteArray dbc = "BO_ 2147483748 A: 8 E\n SG_ S : 0|8@1+ (1,0) [0|1] \"\" E\n\n"
                           "BO_ 100 B: 8 E\n SG_ S : 8|8@1+ (1,0) [0|1] \"\" E\n SG_ s : 16|8@1+ (1,0) [0|1] \"\" E\n\n"
                           "CM_ SG_ 100 S \"shared\";\n"
                           "CM_ SG_ 100 Nobody \"lost\";\n"
                           "CM_ SG_ 100 s \"no quote pair;\n";
    DBC_File_Parser parser;
    ASSERT_TRUE(parser.load_dbc_text(dbc)) << qPrintable(parser.last_error);
    ASSERT_EQ(parser.dbc_signals.size(), 3);
    // The comment names the standard message: the extended one of the same number is another message.
    EXPECT_EQ(parser.dbc_signals[0]->description, QString());
    // The last comment must not replace or extend this one, as it names s and not S.
    EXPECT_EQ(parser.dbc_signals[1]->description, QStringLiteral("shared"));
    EXPECT_EQ(parser.dbc_signals[2]->description, QString());
}

TEST(DbcFileParser, WindowsCodePageAndUtf8GiveTheSameText)
{
    // Two parsers, because a second load replaces the records and both results are needed side by
    // side.
    DBC_File_Parser latin;
    DBC_File_Parser utf8;
    ASSERT_TRUE(latin.load_dbc_file(vkdtest::fixturePath(QStringLiteral("dbc/climate_cp1252.dbc"))));
    ASSERT_TRUE(utf8.load_dbc_file(vkdtest::fixturePath(QStringLiteral("dbc/climate_utf8.dbc"))));
    ASSERT_EQ(latin.dbc_signals.size(), 1);
    ASSERT_EQ(utf8.dbc_signals.size(), 1);
    // Built from the code point, so the expected text does not depend on the encoding of this
    // source file.
    const QString degreesC = QString(QChar(0xB0)) + QLatin1Char('C');
    EXPECT_EQ(latin.dbc_signals[0]->unit, degreesC);
    EXPECT_EQ(utf8.dbc_signals[0]->unit, degreesC);
    EXPECT_EQ(latin.dbc_signals[0]->description, QStringLiteral("Cabin temperature in ") + degreesC);
    EXPECT_EQ(utf8.dbc_signals[0]->description, latin.dbc_signals[0]->description);

    // Windows-1252 beyond Latin-1, and a byte-order mark.
    DBC_File_Parser other;
    // A lone byte 0x80 is not valid UTF-8. In Windows-1252 it is the euro sign, U+20AC, while
    // Latin-1 would make a control character of it.
    ASSERT_TRUE(other.load_dbc_text("BO_ 1 M: 8 E\n SG_ S : 0|8@1+ (1,0) [0|1] \"\x80\" E\n"));
    EXPECT_EQ(other.dbc_signals[0]->unit, QString(QChar(0x20AC)));
    // The literal is split after the mark because a hex escape takes in as many hex digits as
    // follow, and the B of BO_ is one.
    ASSERT_TRUE(other.load_dbc_text("\xEF\xBB\xBF"
                                    "BO_ 1 M: 8 E\n SG_ S : 0|8@1+ (1,0) [0|1] \"\xC2\xB5s\" E\n"));
    // If the mark stayed in the text, the first line would not start with BO_, no message would be
    // open and the signal would be passed over.
    ASSERT_EQ(other.dbc_signals.size(), 1);
    EXPECT_EQ(other.dbc_signals[0]->unit, QString(QChar(0xB5)) + QLatin1Char('s'));
}

TEST(DbcFileParser, ASecondLoadReplacesTheRecords)
{
    DBC_File_Parser parser;
    ASSERT_TRUE(parser.load_dbc_file(vkdtest::fixturePath(QStringLiteral("dbc/sample.dbc"))));
    ASSERT_TRUE(parser.load_dbc_text("BO_ 1 M: 8 E\n SG_ Only : 0|8@1+ (1,0) [0|1] \"\" E\n"));
    // The six records of the sample are gone: a load replaces the list and does not add to it.
    ASSERT_EQ(parser.dbc_signals.size(), 1);
    EXPECT_EQ(parser.dbc_signals[0]->name, QStringLiteral("Only"));
    // The line has four items where five are needed. The failed load also clears the record of the
    // load before it.
    EXPECT_FALSE(parser.load_dbc_text("BO_ 1 M: 8\n"));
    EXPECT_TRUE(parser.dbc_signals.isEmpty());
    EXPECT_TRUE(parser.load_dbc_text(QByteArray()));
    // The message of the failed load must not outlive the next good one.
    EXPECT_TRUE(parser.last_error.isEmpty());
}

} // namespace

// Shapes of DBC files that editors, public files and hand edits write and that the reader once read silently
// wrong or refused: lines between a message's signal lines, value tables without their ";", the pseudo
// message's identifier, identifiers beyond 29 bits, CR line ends, statements whose text starts on the next
// line, keywords inside texts, rounded limits, items without blanks between them; and warnings short enough
// for a box.
#include "dbc_file_parser.h"
#include "dbc_test_util.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <limits>

namespace dbcshapes {

using namespace dbctest;

// A signal line of eight bits from bit start, with factor 1, offset 0, range 0 to 255 and no unit.
// It begins with a blank, and a warning that quotes the line holds that blank too, so the cases
// build both their text and the expected quote with this function.
QString sg(const char* name, int start, const char* receivers = "E")
{
    return QStringLiteral(" SG_ %1 : %2|8@1+ (1,0) [0|255] \"\" %3")
        .arg(QLatin1String(name))
        .arg(start)
        .arg(QLatin1String(receivers));
}

// One DBC text and what loading it must give. Both lists are compared whole, so their order counts
// and a warning nobody expected fails the case as well.
struct Case {
    const char* title;
    QByteArray text;
    QStringList records;
    QStringList warnings;
};

// Loads one case with a parser of its own, so nothing carries over from the case before. When a
// load is refused, the ASSERT leaves just this function and the caller's loop goes on with the
// next case.
void expectLoads(const Case& c)
{
    SCOPED_TRACE(c.title);
    DBC_File_Parser parser;
    ASSERT_TRUE(parser.load_dbc_text(c.text)) << qPrintable(parser.last_error);
    EXPECT_EQ(records(parser), c.records) << qPrintable(printable(records(parser)));
    EXPECT_EQ(parser.warnings, c.warnings) << qPrintable(printable(parser.warnings));
}

const QString kMsg = QStringLiteral("BO_ 100 M: 8 E");

// A message stays open for signal lines across notes, blank lines and continued receivers. Another
// statement, a message line turned into a note or an unknown keyword closes it. A signal line
// after that must be left out with a warning, as it would otherwise land in the wrong message.
TEST(DbcWrittenShapes, LinesBetweenSignalLines)
{
    // The warning for a signal line standing alone; several in a run share one warning with other
    // words.
    const QString outside = QStringLiteral("Signal line outside a message, it is left out");
    const Case cases[] = {
        {"a // note",
         lines({kMsg, sg("A", 0), QStringLiteral("// the next one is new"), sg("B", 8)}),
         {"A@100", "B@100"},
         {}},
        {"an indented // note and a blank line",
         lines({kMsg, sg("A", 0), QStringLiteral("\t// note"), QString(), sg("B", 8)}),
         {"A@100", "B@100"},
         {}},
        {"receivers continued on the next line",
         lines({kMsg, sg("A", 0, "ECU1,ECU2,"), QStringLiteral("   ECU3"), sg("B", 8, "ECU1,"),
                QStringLiteral("  ECU2,"), QStringLiteral("  ECU3"), sg("C", 16)}),
         {"A@100", "B@100", "C@100"},
         {}},
        {"a message line made a note: its signal lines belong to no message",
         lines({kMsg, sg("A", 0), QStringLiteral("// BO_ 101 N: 8 E"), sg("B", 8)}),
         {"A@100"},
         {aboutLine(outside, 4, sg("B", 8))}},
        {"a byte-order mark before a message line (two files joined)",
         lines({kMsg, sg("A", 0), QString(QChar(0xFEFF)) + QStringLiteral("BO_ 101 N: 8 E"), sg("B", 0)}),
         {"A@100", "B@101"},
         {}},
        {"a byte-order mark before a signal line",
         lines({kMsg, sg("A", 0), QString(QChar(0xFEFF)) + sg("B", 8)}),
         {"A@100", "B@100"},
         {}},
        {"a statement closes the message: the signal line after it is said",
         lines({kMsg, sg("A", 0), QStringLiteral("BA_ \"x\" BO_ 100 1;"), sg("B", 8), QStringLiteral("BO_ 101 N: 8 E"),
                sg("C", 0)}),
         {"A@100", "C@101"},
         {aboutLine(outside, 4, sg("B", 8))}},
        {"signal lines before the first message, in a run",
         lines({sg("A", 0), QString(), sg("B", 8), sg("C", 16), kMsg, sg("D", 0)}),
         {"D@100"},
         {aboutLine(QStringLiteral("3 signal lines outside a message are left out, from this line to line 4"), 1,
                    sg("A", 0))}},
        {"a line that begins no statement and continues nothing",
         lines({kMsg, sg("A", 0), QStringLiteral("BO_SG_ 5 x: 1 E"), sg("B", 8)}),
         {"A@100"},
         {aboutLine(outside, 4, sg("B", 8))}},
        {"the pseudo message's signals are left out with it",
         lines({kMsg, sg("A", 0), QStringLiteral("BO_ 3221225472 VECTOR__INDEPENDENT_SIG_MSG: 0 Vector__XXX"),
                sg("B", 0), QString(), sg("C", 8)}),
         {"A@100"},
         {}},
    };
    for (const Case& c : cases)
        expectLoads(c);
}

TEST(DbcWrittenShapes, AValueTableWithoutItsSemicolonEndsAtTheNextStatement)
{
    struct Expected {
        const char* title;
        QStringList statements; // after a message 910 with the float F and the integer I
        quint8 fType;           // value type of F: 2 float, 1 signed integer
        const char* iComment;
        QStringList warnings;
    };
    const QString val = QStringLiteral("VAL_ 910 I 0 \"off\" 1 \"on\"");
    // The 1 written here stands for a 32-bit float and is stored as valueType 2. The '-' on F's
    // signal line alone would give 1.
    const QString type = QStringLiteral("SIG_VALTYPE_ 910 F : 1;");
    const QString comment = QStringLiteral("CM_ SG_ 910 I \"Mode\";");
    const Expected cases[] = {
        {"before a value type and a comment",
         {val, type, comment},
         2,
         "Mode",
         {aboutLine(QStringLiteral("Value table without its closing ';'"), 5, val)}},
        {"before a blank line and a comment",
         {val, QString(), comment, type},
         2,
         "Mode",
         {aboutLine(QStringLiteral("Value table without its closing ';'"), 5, val)}},
        {"over two lines, closed", {val, QStringLiteral(" 2 \"error\";"), type, comment}, 2, "Mode", {}},
        {"a description over two lines that holds a keyword",
         {QStringLiteral("VAL_ 910 I 0 \"off, see"), QStringLiteral("CM_ in the manual\" 1 \"on\";"), type, comment},
         2,
         "Mode",
         {}},
        {"at the end of the file",
         {type, comment, val},
         2,
         "Mode",
         {aboutLine(QStringLiteral("Value table without its closing ';' at the end of the file"), 7, val)}},
    };
    for (const Expected& c : cases) {
        SCOPED_TRACE(c.title);
        const QByteArray text =
            lines(QStringList{QStringLiteral("BO_ 910 M: 8 E"), QStringLiteral(" SG_ F : 0|32@1- (1,0) [0|0] \"\" E"),
                              QStringLiteral(" SG_ I : 32|8@1+ (1,0) [0|1] \"\" E"), QString()}
                  + c.statements);
        DBC_File_Parser parser;
        ASSERT_TRUE(parser.load_dbc_text(text)) << qPrintable(parser.last_error);
        // Must come before the lines below: byName returns null for a name that was not loaded,
        // and its result is dereferenced unchecked.
        ASSERT_EQ(parser.dbc_signals.size(), 2);
        EXPECT_EQ(byName(parser, "F")->valueType, c.fType);
        EXPECT_EQ(byName(parser, "I")->description, QLatin1String(c.iComment));
        EXPECT_EQ(parser.warnings, c.warnings) << qPrintable(printable(parser.warnings));
    }
}

// A statement goes on to its ";" over as many lines as its writer took: a BA_ whose object stands on the next line
// is no message line, and a value type or a multiplexor's values over two lines are read as one line.
TEST(DbcWrittenShapes, StatementsOverSeveralLines)
{
    // S is the multiplexor, and F is carried when S is 1. F's own line says signed integer, so a
    // float in the result shows that the split SIG_VALTYPE_ was read.
    const QStringList message = {QStringLiteral("BO_ 910 M: 8 E"),
                                 QStringLiteral(" SG_ S M : 0|8@1+ (1,0) [0|9] \"\" E"),
                                 QStringLiteral(" SG_ F m1 : 8|32@1- (1,0) [0|0] \"\" E"), QString()};
    // The second piece looks like the start of a message line. That message_count stays 1 and no
    // warning appears shows it was taken as the rest of the BA_ before it.
    const QStringList statements = {QStringLiteral("BA_ \"GenMsgCycleTime\""),
                                    QStringLiteral("BO_ 910 50;"),
                                    QStringLiteral("BA_ \"GenMsgSendType\" BO_"),
                                    QStringLiteral("910"),
                                    QStringLiteral("1;"),
                                    QStringLiteral("SIG_VALTYPE_ 910 F"),
                                    QStringLiteral(": 1;"),
                                    QStringLiteral("SG_MUL_VAL_ 910 F S"),
                                    QStringLiteral("  1-1;")};
    DBC_File_Parser parser;
    ASSERT_TRUE(parser.load_dbc_text(lines(message + statements))) << qPrintable(parser.last_error);
    EXPECT_TRUE(parser.warnings.isEmpty()) << qPrintable(printable(parser.warnings));
    EXPECT_EQ(parser.message_count, 1);
    ASSERT_EQ(parser.dbc_signals.size(), 2);
    EXPECT_EQ(byName(parser, "F")->valueType, 2); // float
    // The m1 on the signal line and the range 1-1 name the same value, so 1 is right whichever is
    // applied last.
    EXPECT_EQ(byName(parser, "F")->muxValue, 1);

    // A message line that does not read still ends the statement before it, and refuses the file.
    EXPECT_FALSE(parser.load_dbc_text(lines({QStringLiteral("BA_ \"X\""), QStringLiteral("BO_ 1 M: x E")})));
    EXPECT_EQ(parser.last_error, aboutLine(QStringLiteral("Unable to parse DLC"), 2, QStringLiteral("BO_ 1 M: x E")));
}

// The messages longer than a classic CAN frame that carry signals are named for a classic channel, in line order.
TEST(DbcWrittenShapes, MessagesLongerThanAClassicFrame)
{
    DBC_File_Parser parser;
    ASSERT_TRUE(parser.load_dbc_text(
        lines({QStringLiteral("BO_ 1 Classic: 8 E"), sg("A", 0), QString(), QStringLiteral("BO_ 2 Fd: 12 E"),
               sg("B", 0), QString(), QStringLiteral("BO_ 3 Empty: 64 E"), QString(),
               QStringLiteral("BO_ 2147483652 Ext : 64 E"), sg("C", 8)})))
        << qPrintable(parser.last_error);
    // A long message is no fault of the file, so it is not among the warnings of the load; a
    // caller that uses a classic channel has to ask classic_can_warnings() for it.
    EXPECT_TRUE(parser.warnings.isEmpty());
    const QString rest = QStringLiteral("a classic CAN channel never receives it, nor records its signals");
    EXPECT_EQ(
        parser.classic_can_warnings(),
        QStringList({aboutLine(QStringLiteral("Message Fd is 12 bytes long, more than a classic CAN frame carries "
                                              "(8): ")
                                   + rest,
                               4, QStringLiteral("BO_ 2 Fd: 12 E")),
                     aboutLine(QStringLiteral("Message Ext is 64 bytes long, more than a classic CAN frame "
                                              "carries (8): ")
                                   + rest,
                               9, QStringLiteral("BO_ 2147483652 Ext : 64 E"))}));
    // Loads into the same parser again: the long messages of the text before must not be reported
    // for this one.
    ASSERT_TRUE(parser.load_dbc_text(lines({QStringLiteral("BO_ 1 Classic: 8 E"), sg("A", 0)})));
    EXPECT_TRUE(parser.classic_can_warnings().isEmpty());
}

// Identifiers with bit 29 or 30 set beside the extended flag name no frame: the pseudo message of signals
// without a message (3221225472) is one of them.
TEST(DbcWrittenShapes, StatementsAboutIdentifiersBeyond29BitsReachNoMessage)
{
    // In hexadecimal these are 0xC0000000, 0xFFFFFFFF, 0xA0000000 and 0xDFFFFFFF. Cut to their low
    // 29 bits they would be 0, 0x1FFFFFFF, 0 and 0x1FFFFFFF, which are the identifiers of the
    // messages Zero and Top below. Merely masking the upper bits would therefore attach the
    // statements to real messages.
    const char* const written[] = {"3221225472", "4294967295", "2684354560", "3758096383"};
    for (const char* id : written) {
        SCOPED_TRACE(id);
        const QString w = QLatin1String(id);
        // Each of the last three statements would leave a trace if it reached a message: a
        // description on A, value type 2 on A, and mux value 2 in place of 1 on P. Zero's
        // 2147483648 is the extended flag alone, so identifier 0; Top's 2684354559 is 0x9FFFFFFF,
        // the largest 29-bit identifier with the flag.
        const QStringList text = {
            QStringLiteral("BO_ 2147483648 Zero: 8 E"),
            QStringLiteral(" SG_ A : 0|32@1- (1,0) [0|0] \"\" E"),
            QStringLiteral(" SG_ Sw M : 32|8@1+ (1,0) [0|0] \"\" E"),
            QStringLiteral(" SG_ P m1 : 40|8@1+ (1,0) [0|0] \"\" E"),
            QStringLiteral("BO_ 2684354559 Top: 8 E"),
            QStringLiteral(" SG_ A : 0|32@1- (1,0) [0|0] \"\" E"),
            QString(),
            QStringLiteral("BO_ 3221225472 VECTOR__INDEPENDENT_SIG_MSG: 0 Vector__XXX"),
            QStringLiteral(" SG_ A : 0|32@1- (1,0) [0|0] \"\" E"),
            QString(),
            QStringLiteral("CM_ SG_ %1 A \"foreign\";").arg(w),
            QStringLiteral("SIG_VALTYPE_ %1 A : 1;").arg(w),
            QStringLiteral("SG_MUL_VAL_ %1 P Other 2-2;").arg(w),
        };
        DBC_File_Parser parser;
        ASSERT_TRUE(parser.load_dbc_text(lines(text))) << qPrintable(parser.last_error);
        // The pseudo message's own A is absent. The order is asserted too, because P is reached as
        // dbc_signals[2] below.
        ASSERT_EQ(records(parser), QStringList({"A@0x", "Sw@0x", "P@0x", "A@536870911x"}));
        for (const StreamingClass_DBC_Signal* s : parser.dbc_signals) {
            EXPECT_EQ(s->description, QString()) << qPrintable(s->name);
            EXPECT_NE(s->valueType, 2) << qPrintable(s->name);
        }
        EXPECT_EQ(parser.dbc_signals[2]->muxValue, 1);
        EXPECT_TRUE(parser.warnings.isEmpty()) << qPrintable(printable(parser.warnings));
    }
}

// With the extended flag set aside, an identifier has to fit in 29 bits. If bit 29 or 30 is set,
// the message and its signals are left out with one warning, while the load itself succeeds.
TEST(DbcWrittenShapes, IdentifiersBeyond29BitsAreLeftOutWithOrWithoutTheExtendedFlag)
{
    struct Expected {
        const char* id;
        const char* record; // empty: left out with a warning
    };
    // 3221225477, 2684354565 and 1073741829 are 0xC0000005, 0xA0000005 and 0x40000005: all hold 5
    // in their low bits and must not turn into S@5. 536870912 is 0x20000000, the first value
    // beyond 29 bits, and 536870911 the last one within them. 2147483653 is 0x80000005, the
    // extended identifier 5.
    const Expected cases[] = {
        {"4294967295", ""},     {"3221225477", ""},
        {"2684354565", ""},     {"1073741829", ""},
        {"536870912", ""},      {"2684354559", "S@536870911x"},
        {"2147483653", "S@5x"}, {"536870911", "S@536870911x"},
        {"5", "S@5"},
    };
    for (const Expected& c : cases) {
        SCOPED_TRACE(c.id);
        const QString message = QStringLiteral("BO_ %1 M: 8 E").arg(QLatin1String(c.id));
        DBC_File_Parser parser;
        ASSERT_TRUE(parser.load_dbc_text(lines({message, sg("S", 0)}))) << qPrintable(parser.last_error);
        const bool kept = *c.record != '\0';
        EXPECT_EQ(records(parser), kept ? QStringList(QLatin1String(c.record)) : QStringList());
        // At most one warning is expected for an identifier. The signal line under a message that
        // is left out is not reported as standing outside a message. 536870911 is kept, but as it
        // exceeds 11 bits without carrying the flag, it is read as extended and said.
        QStringList warnings;
        if (!kept)
            warnings << aboutLine(QStringLiteral("Message identifier %1 is beyond 29 bits, the message is left out")
                                      .arg(QLatin1String(c.id)),
                                  1, message);
        else if (QByteArray(c.id) == "536870911")
            warnings << aboutLine(QStringLiteral("1 message identifier above 0x7FF is written without the extended "
                                                 "flag (bit 31) and is read as a 29-bit identifier"),
                                  1, message);
        EXPECT_EQ(parser.warnings, warnings) << qPrintable(printable(parser.warnings));
    }
}

// LF, CR LF and a lone CR each end a line, also when mixed in one text, and the quoted text of a
// comment may begin one or more lines after its keyword. A line break inside a description comes
// out as CR LF whatever the file used: in the last case the lone CR between "two" and "lines"
// becomes CR LF.
TEST(DbcWrittenShapes, LineEndsAndCommentsWhoseTextStartsOnTheNextLine)
{
    // Ends its lines with LF. Cases with other line ends replace them in a new QByteArray made of
    // body and comment, so body serves the next case unchanged.
    const QByteArray body = "BO_ 1740 M: 8 E\n SG_ A : 0|8@1+ (1,0) [0|1] \"\" E\n SG_ B : 8|8@1+ (1,0) [0|1] \"\" E\n";
    struct Expected {
        const char* title;
        QByteArray text;
        const char* a; // descriptions of A and B
        const char* b;
    };
    const Expected cases[] = {
        {"CR line ends", QByteArray(body + "CM_ SG_ 1740 A \"a\";\n").replace('\n', '\r'), "a", ""},
        {"CR LF line ends", QByteArray(body + "CM_ SG_ 1740 A \"a\";\n").replace("\n", "\r\n"), "a", ""},
        {"mixed line ends",
         "BO_ 1740 M: 8 E\r SG_ A : 0|8@1+ (1,0) [0|1] \"\" E\r\n SG_ B : 8|8@1+ (1,0) [0|1] \"\" E\n"
         "CM_ SG_ 1740 A \"a\r\nb\";\rCM_ SG_ 1740 B \"b\";",
         "a\r\nb", "b"},
        {"the text on the next line", body + "CM_ SG_ 1740 A\n\"text\";\nCM_ SG_ 1740 B \"b\";\n", "text", "b"},
        {"the name and text on the next line", body + "CM_ SG_ 1740\nA \"text\";\n", "text", ""},
        {"the text two lines on, CR only", QByteArray(body + "CM_ SG_ 1740 B\n\n\"two\nlines\";\n").replace('\n', '\r'),
         "", "two\r\nlines"},
    };
    for (const Expected& c : cases) {
        SCOPED_TRACE(c.title);
        DBC_File_Parser parser;
        ASSERT_TRUE(parser.load_dbc_text(c.text)) << qPrintable(parser.last_error);
        ASSERT_EQ(records(parser), QStringList({"A@1740", "B@1740"}));
        EXPECT_EQ(parser.dbc_signals[0]->description, QLatin1String(c.a));
        EXPECT_EQ(parser.dbc_signals[1]->description, QLatin1String(c.b));
        EXPECT_TRUE(parser.warnings.isEmpty()) << qPrintable(printable(parser.warnings));
    }
    // Line numbers count CR line ends as an editor does.
    DBC_File_Parser parser;
    EXPECT_FALSE(parser.load_dbc_text("VERSION \"\"\r\rBO_ 1 M: x E\r"));
    EXPECT_EQ(parser.last_error, aboutLine(QStringLiteral("Unable to parse DLC"), 3, QStringLiteral("BO_ 1 M: x E")));
}

// Inside an open quote neither a ';' at the end of a line nor a keyword at the start of the next
// one ends a statement.
TEST(DbcWrittenShapes, KeywordsInsideTextsAndRoundedLimits)
{
    // If a quoted line were read as a statement, the first case would gain a message 711 or be
    // refused, and the second a further A@100. The first case also comments on a signal B that
    // message 100 does not have, which passes without a warning.
    const Case cases[] = {
        {"a comment line ending in ';' before a line that begins like a message",
         lines({kMsg, sg("A", 0), QString(), QStringLiteral("CM_ SG_ 100 A \"Set by the brake unit;"),
                QStringLiteral("BO_ 711 is the id of the brake message."), QStringLiteral(" SG_ lines follow it\";"),
                QStringLiteral("CM_ SG_ 100 B \"b\";")}),
         {"A@100"},
         {}},
        {"a BA_ string over several lines holding message and signal lines",
         lines({kMsg, sg("A", 0), QString(), QStringLiteral("BA_ \"Note\" BO_ 100 \"copied from"),
                QStringLiteral("BO_ 100 M: 8 E"), QStringLiteral(" SG_ A : 0|8@1+ (1,0) [0|255] \\\"km\\\" E"),
                QStringLiteral("end\";"), QStringLiteral("BA_DEF_ \"Text\" STRING ;")}),
         {"A@100"},
         {}},
    };
    for (const Case& c : cases)
        expectLoads(c);
    DBC_File_Parser parser;
    ASSERT_TRUE(parser.load_dbc_text(lines({kMsg, sg("A", 0), QString(), QStringLiteral("CM_ SG_ 100 A \"Set;"),
                                            QStringLiteral("BO_ 711 is the id\";")})));
    // The ';' and the BO_ stay in the description as plain text, and the LF between them is stored
    // as CR LF.
    EXPECT_EQ(parser.dbc_signals[0]->description, QStringLiteral("Set;\r\nBO_ 711 is the id"));

    // The largest double as writers of 15 (or fewer) digits round it up: the largest double.
    struct Limit {
        const char* range;
        double minimum, maximum;
    };
    // About 1.7976931348623157e308. Rounded up to fewer digits, such a limit lies above what a
    // double can hold and would overflow when converted.
    constexpr double kMax = std::numeric_limits<double>::max();
    // 1.79769313486232E+308 and 1.8E308 both exceed kMax, yet are accepted and set to exactly
    // kMax, with the sign kept for a minimum.
    const Limit limits[] = {
        {"[-1.79769313486232E+308|1.79769313486232E+308]", -kMax, kMax},
        {"[-1.7976931348623157e308|1.797693134862316e+308]", -kMax, kMax},
        {"[0|1.8E308]", 0, kMax},
        {"[0|179769313486232 and 294 zeros]", 0, kMax},
    };
    for (const Limit& l : limits) {
        SCOPED_TRACE(l.range);
        // Expands the placeholder of the last case: 15 digits and 294 zeros make 309 digits, the
        // same value as 1.79769313486232E+308. The other ranges do not hold the placeholder and
        // stay as they are.
        QByteArray range(l.range);
        range.replace(" and 294 zeros", QByteArray(294, '0')); // 309 digits before the point
        ASSERT_TRUE(parser.load_dbc_text(QByteArray("BO_ 1 M: 8 E\n SG_ S : 0|8@1+ (1,0) ") + range + " \"\" E\n"))
            << qPrintable(parser.last_error);
        // Compared exactly, without a tolerance: the limit has to be the largest double itself,
        // and infinity would fail.
        EXPECT_EQ(parser.dbc_signals[0]->minimum, l.minimum);
        EXPECT_EQ(parser.dbc_signals[0]->maximum, l.maximum);
    }
    // Beyond what rounding explains, a number is no number of the file.
    for (const char* range : {"[0|1.81E308]", "[0|2e308]", "[0|1e309]"}) {
        // 1.8E308 above still passes while 1.81E308 does not, so the accepted rounding ends
        // between the two. Such a limit refuses the whole file and not just the signal.
        SCOPED_TRACE(range);
        EXPECT_FALSE(parser.load_dbc_text(QByteArray("BO_ 1 M: 8 E\n SG_ S : 0|8@1+ (1,0) ") + range + " \"\" E\n"));
    }
}

// The punctuation alone has to separate the items of a line. The unit's closing quote may be
// followed directly by a receiver, or by nothing at all.
TEST(DbcWrittenShapes, ItemsWithoutBlanksBetweenThem)
{
    struct Expected {
        const char* line;   // after "BO_ 1730 Msg: 8 ECU1", unless it is a message line itself
        // An order of 1 stands for @1 and 0 for @0; a sign of 1 is signed and 0 unsigned. An empty
        // unit leaves two blanks in a row after the name.
        const char* record; // name unit start length order sign factor offset min max
    };
    // In the fourth line, 8|16@0- gives start 8, length 16, order 0 and sign 1, then (0.5,-3) the
    // factor and offset and [-3|100] the limits: "A V 8 16 0 1 0.5 -3 -3 100".
    const Expected cases[] = {
        {" SG_ A : 0|8@1+(2,1) [0|255] \"km\" E", "A km 0 8 1 0 2 1 0 255"},
        {" SG_ A:0|8@1+ (1,0) [0|255] \"\" E", "A  0 8 1 0 1 0 0 255"},
        {" SG_ A : 0|8@1+ (1,0)[0|255]\"km\" E", "A km 0 8 1 0 1 0 0 255"},
        {" SG_ A:8|16@0-(0.5,-3)[-3|100]\"V\"E1,E2", "A V 8 16 0 1 0.5 -3 -3 100"},
        {" SG_ A m2:0|8@1+(1,0)[0|1]\"\"", "A  0 8 1 0 1 0 0 1"},
        {" SG_ A : 0|8@1+ (1,0) [0|255] \"km\"", "A km 0 8 1 0 1 0 0 255"},
        {" SG_ A : 0|8@1+ (1,0) [0|255] \"\"", "A  0 8 1 0 1 0 0 255"},
        {"BO_ 1730 Msg:8 ECU1\n SG_ A : 0|8@1+ (1,0) [0|255] \"\" E", "A  0 8 1 0 1 0 0 255"},
        {"BO_ 1730 Msg :8 ECU1\n SG_ A : 0|8@1+ (1,0) [0|255] \"\" E", "A  0 8 1 0 1 0 0 255"},
    };
    for (const Expected& c : cases) {
        SCOPED_TRACE(c.line);
        const QByteArray line(c.line);
        // A case that begins with BO_ brings its own message line; the others are put under a
        // standard one. Both kinds use identifier 1730 and 8 bytes, so the checks of msgId and dlc
        // below hold for all of them.
        const QByteArray text =
            line.startsWith("BO_") ? QByteArray(line + '\n') : QByteArray("BO_ 1730 Msg: 8 ECU1\n" + line + '\n');
        DBC_File_Parser parser;
        ASSERT_TRUE(parser.load_dbc_text(text)) << qPrintable(parser.last_error);
        ASSERT_EQ(parser.dbc_signals.size(), 1);
        const StreamingClass_DBC_Signal& s = *parser.dbc_signals[0];
        // Name and unit go in through one call, which fills both markers at once; each later call
        // fills the lowest marker left, so the order of the calls is the order of the record.
        EXPECT_EQ(QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9 %10")
                      .arg(s.name, s.unit)
                      .arg(s.startBit)
                      .arg(s.bitLength)
                      .arg(s.byteOrder)
                      .arg(s.valueType)
                      .arg(s.factor)
                      .arg(s.offset)
                      .arg(s.minimum)
                      .arg(s.maximum),
                  QLatin1String(c.record));
        EXPECT_EQ(s.msgId, 1730u);
        EXPECT_EQ(s.dlc, 8);
        EXPECT_TRUE(parser.warnings.isEmpty()) << qPrintable(printable(parser.warnings));
    }
}

// A warning or error quotes at most the first 120 characters of its line, followed by "... (<n> characters)".
TEST(DbcWrittenShapes, WarningsAndErrorsQuoteAShortPieceOfTheirLine)
{
    // 1048576 characters, so a message that quoted its line whole would be over a megabyte long.
    const QString longText = QString(1 << 20, QLatin1Char('w'));
    const QString unclosed = QStringLiteral("CM_ SG_ 1 A \"") + longText;
    // The 13 characters before the text and 107 of the w's make up the 120 that are quoted. The
    // number that follows is the size of the whole line, 1048589, and not of the part cut off.
    const QString cut = unclosed.left(120) + QStringLiteral("... (%1 characters)").arg(unclosed.size());
    DBC_File_Parser parser;
    // A comment that is never closed costs only its text: the load succeeds and says so in a
    // warning.
    ASSERT_TRUE(parser.load_dbc_text(lines({QStringLiteral("BO_ 1 M: 8 E"), sg("A", 0), unclosed})));
    EXPECT_EQ(
        parser.warnings,
        QStringList(aboutLine(QStringLiteral("Comment without its closing quote, its text is passed over"), 3, cut)));

    // The unit km has no quotes, which refuses the file; the error is cut by the same rule as a
    // warning.
    const QString badSignal = QStringLiteral(" SG_ ") + longText + QStringLiteral(" : 0|8@1+ (1,0) [0|255] km E");
    EXPECT_FALSE(parser.load_dbc_text(lines({QStringLiteral("BO_ 1 M: 8 E"), badSignal})));
    EXPECT_EQ(parser.last_error,
              aboutLine(QStringLiteral("Unable to parse value-unit"), 2,
                        badSignal.left(120) + QStringLiteral("... (%1 characters)").arg(badSignal.size())));

    // Names in the text of a warning are cut too.
    const QString name = QString(5000, QLatin1Char('n'));
    // A second signal marked M in the same message gives a warning but does not refuse the file.
    // With a name of 5000 characters, cutting the quoted line alone would not keep that warning
    // short if it also held the name.
    const QString sw = QStringLiteral(" SG_ %1 M : 0|8@1+ (1,0) [0|255] \"\" E").arg(name);
    ASSERT_TRUE(parser.load_dbc_text(
        lines({QStringLiteral("BO_ 1 M: 8 E"), QStringLiteral(" SG_ Sw M : 8|8@1+ (1,0) [0|1] \"\" E"), sw})))
        << qPrintable(parser.last_error);
    ASSERT_EQ(parser.warnings.size(), 1);
    // The text shown on failure is cut as well, so that an overlong warning does not flood the
    // test log.
    EXPECT_LT(parser.warnings[0].size(), 400) << qPrintable(parser.warnings[0].left(400));
    // Lines up to 120 characters are quoted whole.
    const QString full =
        QStringLiteral(" SG_ ") + QString(87, QLatin1Char('x')) + QStringLiteral(" : 0|8@1+ (1,0) [0|255] km E");
    // 5 characters before the name, 87 of the name and 28 after it make exactly 120, the longest
    // line that is quoted without a cut.
    ASSERT_LE(full.size(), 120);
    EXPECT_FALSE(parser.load_dbc_text(lines({QStringLiteral("BO_ 1 M: 8 E"), full})));
    EXPECT_EQ(parser.last_error, aboutLine(QStringLiteral("Unable to parse value-unit"), 2, full));
}

} // namespace dbcshapes

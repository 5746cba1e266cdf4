// What real DBC files write about their messages and signals that the reader once read silently wrong or
// refused: blank lines inside a message, units with blanks and colons, extended multiplexing, identifiers
// written in either format, impossible layouts and numbers written with blanks.
#include "dbc_file_parser.h"
#include "dbc_test_util.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace dbclayout {

using namespace dbctest;

// Builds one signal line of the DBC text: eight unsigned little-endian bits from the given start
// bit, with factor 1, offset 0 and receiver E. The text in more lands directly before the colon,
// so a caller ends it with a blank: name A, start 8 and "m0 " give SG_ A m0 : 8|8@1+. Tests that
// expect a warning about such a line call this again with the same arguments, so the quoted text
// follows any change made here.
QString sg(const char* name, int start, const char* more = "")
{
    // The first arg() fills %1 and %2 in one pass, which leaves %3 as the lowest place for the
    // second call to put the start bit in.
    return QStringLiteral(" SG_ %1 %2: %3|8@1+ (1,0) [0|255] \"\" E").arg(QLatin1String(name), QLatin1String(more)).arg(start);
}

// An empty line and one of only a blank and a tab stand between the signals of message 100, and A,
// B and C must still all be recorded under it. The BA_ statement then closes the message, so the
// signal line behind it makes no record.
TEST(DbcMessageLayout, BlankLinesInsideAMessageKeepItOpen)
{
    // Each list entry is one line of the DBC text. The stray signal is the eighth entry, which is
    // the number its warning is expected to name, so an entry added before it shifts that number.
    const QByteArray dbc = lines({QStringLiteral("BO_ 100 M: 8 E"), sg("A", 0), QString(), sg("B", 8), QStringLiteral(" \t "),
                                  sg("C", 16), QStringLiteral("BA_ \"x\" BO_ 100 1;"), sg("AfterOtherStatement", 24)});
    DBC_File_Parser parser;
    ASSERT_TRUE(parser.load_dbc_text(dbc)) << qPrintable(parser.last_error);
    // A record reads as name@identifier, with an x behind the identifier of an extended message.
    // The whole list is compared, so a wrong order or an extra record fails as well as an absent
    // one.
    EXPECT_EQ(records(parser), QStringList({"A@100", "B@100", "C@100"}));
    // Another statement ends the message: the signal line after it belongs to none, and is said so.
    EXPECT_EQ(parser.warnings, QStringList(aboutLine(QStringLiteral("Signal line outside a message, it is left out"), 8,
                                                     sg("AfterOtherStatement", 24))))
        << qPrintable(printable(parser.warnings));
}

// Identifier 3221225472 is 0xC0000000, the entry under which DBC files keep signals that no
// message carries. Its signals must neither make records of their own nor be added to message 100,
// the last real message opened before it, and the blank line between the two orphans must not
// change that.
TEST(DbcMessageLayout, SignalsWithoutAMessageNeverJoinTheMessageBefore)
{
    const QByteArray dbc = lines({QStringLiteral("BO_ 100 Real: 8 E"), sg("Real", 0),
                                  QStringLiteral("BO_ 3221225472 VECTOR__INDEPENDENT_SIG_MSG: 0 Vector__XXX"),
                                  sg("Orphan", 0), QString(), sg("AlsoOrphan", 8), QStringLiteral("BO_ 101 Next: 8 E"),
                                  sg("Next", 0)});
    DBC_File_Parser parser;
    ASSERT_TRUE(parser.load_dbc_text(dbc)) << qPrintable(parser.last_error);
    // Next@101 shows that reading resumes with the following message. Only the records are
    // compared; this test says nothing about warnings.
    EXPECT_EQ(records(parser), QStringList({"Real@100", "Next@101"}));
}

// The unit is compared with the exact text between the quotes: a double blank, a lone blank and an
// empty unit stay as written. A colon inside the unit, as in h:min, must not be taken for the
// colon that ends the signal's name part.
TEST(DbcMessageLayout, TheUnitIsTheTextBetweenItsQuotesAsWritten)
{
    struct Case {
        const char* written; // the unit item and what follows it
        const char* unit;
    };
    // What follows the unit varies too: one receiver, two receivers joined by a comma, and in the
    // last row none, which must load as well.
    const Case cases[] = {
        {"\"km / h\" E", "km / h"},   {"\"h:min\" E", "h:min"},       {"\"Degrees C\" E", "Degrees C"},
        {"\" \" E", " "},             {"\"\" E", ""},                 {"\"km/h\" E,F", "km/h"},
        {"\"a  b:c\" E", "a  b:c"},   {"\"1/min\"", "1/min"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        DBC_File_Parser parser;
        // The signal carries the indicator m1 although its message has no multiplexor. It must
        // still be recorded, since the size check expects one signal.
        const QByteArray dbc = QByteArray("BO_ 1 M: 8 E\n SG_ S m1 : 0|8@1+ (1,0) [0|1] ") + c.written + '\n';
        ASSERT_TRUE(parser.load_dbc_text(dbc)) << qPrintable(parser.last_error);
        ASSERT_EQ(parser.dbc_signals.size(), 1);
        EXPECT_EQ(parser.dbc_signals[0]->unit, QString::fromUtf8(c.unit));
    }
}

// Blanks may stand beside each bracket, comma or bar. The four numbers are compared one by one, so
// a value taken from the wrong place shows, and the unit V shows that the items behind the
// brackets are still found.
TEST(DbcMessageLayout, NumbersWrittenWithBlanksInsideTheirBrackets)
{
    struct Case {
        const char* numbers;
        double factor, offset, minimum, maximum;
    };
    // The ranges fit eight unsigned bits: with factor 0.5 the largest raw value gives 255 * 0.5 =
    // 127.5, and with factor 2 and offset -1 raw 0 gives -1 and raw 255 gives 509.
    const Case cases[] = {
        {"(0.5, 0) [0 | 127.5]", 0.5, 0, 0, 127.5},
        {"( 2 , -1 ) [ -1 |509 ]", 2, -1, -1, 509},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.numbers);
        DBC_File_Parser parser;
        const QByteArray dbc = QByteArray("BO_ 1 M: 8 E\n SG_ S : 0|8@1+ ") + c.numbers + " \"V\" E\n";
        ASSERT_TRUE(parser.load_dbc_text(dbc)) << qPrintable(parser.last_error);
        // Ends the test when the count is wrong, because the next line dereferences the first
        // entry.
        ASSERT_EQ(parser.dbc_signals.size(), 1);
        const StreamingClass_DBC_Signal& s = *parser.dbc_signals[0];
        EXPECT_DOUBLE_EQ(s.factor, c.factor);
        EXPECT_DOUBLE_EQ(s.offset, c.offset);
        EXPECT_DOUBLE_EQ(s.minimum, c.minimum);
        EXPECT_DOUBLE_EQ(s.maximum, c.maximum);
        EXPECT_EQ(s.unit, QStringLiteral("V"));
    }
}

// A comment or value type names its message as the file writes it: the standard and the extended message of
// one number are two messages.
TEST(DbcMessageLayout, CommentsAndValueTypesMatchTheIdentifierAsWritten)
{
    // 2147483748 is 2147483648 + 100, the number 100 with the extended flag in bit 31. Both
    // messages name their signal S, so only the identifier tells them apart. The CM_ lines come in
    // the opposite order to the messages, so pairing them by position would swap the two
    // descriptions.
    const QByteArray dbc = "BO_ 100 Std: 8 E\n SG_ S : 0|32@1- (1,0) [0|0] \"\" E\n\n"
                           "BO_ 2147483748 Ext: 8 E\n SG_ S : 0|32@1- (1,0) [0|0] \"\" E\n\n"
                           "CM_ SG_ 2147483748 S \"extended\";\n"
                           "CM_ SG_ 100 S \"standard\";\n"
                           "SIG_VALTYPE_ 2147483748 S : 1;\n";
    DBC_File_Parser parser;
    ASSERT_TRUE(parser.load_dbc_text(dbc)) << qPrintable(parser.last_error);
    ASSERT_EQ(records(parser), QStringList({"S@100", "S@100x"}));
    EXPECT_EQ(parser.dbc_signals[0]->description, QStringLiteral("standard"));
    // Value type 1 is the signed integer that "@1-" gives, and 2 is a float. SIG_VALTYPE_ names
    // only the extended message, so the standard signal has to keep its 1.
    EXPECT_EQ(parser.dbc_signals[0]->valueType, 1);
    EXPECT_EQ(parser.dbc_signals[1]->description, QStringLiteral("extended"));
    EXPECT_EQ(parser.dbc_signals[1]->valueType, 2);
}

// Tests both sides of the 11-bit limit: 2047 (0x7FF) is the largest standard identifier and stays
// one, while 4096 and 536870911 (0x1FFFFFFF, the largest 29-bit number) become extended although
// bit 31 is not set in the file.
TEST(DbcMessageLayout, StandardIdentifiersBeyond0x7FFAreRead29Bit)
{
    // The CM_ and SIG_VALTYPE_ lines repeat the identifiers without the flag, so they must be
    // converted in the same way as the message lines, or the description and the type would find
    // no signal. Max is written out instead of built with sg() because a float needs 32 bits and
    // sg() gives eight.
    const QStringList text = {QStringLiteral("BO_ 2047 Top: 8 E"),  sg("Top", 0),
                              QStringLiteral("BO_ 4096 Wide: 8 E"), sg("Wide", 0),
                              QStringLiteral("BO_ 536870911 Max: 8 E"),
                              QStringLiteral(" SG_ Max : 0|32@1- (1,0) [0|0] \"\" E"),
                              QStringLiteral("CM_ SG_ 4096 Wide \"found\";"),
                              QStringLiteral("SIG_VALTYPE_ 536870911 Max : 1;")};
    DBC_File_Parser parser;
    ASSERT_TRUE(parser.load_dbc_text(lines(text))) << qPrintable(parser.last_error);
    EXPECT_EQ(records(parser), QStringList({"Top@2047", "Wide@4096x", "Max@536870911x"}));
    EXPECT_EQ(byName(parser, QStringLiteral("Wide"))->description, QStringLiteral("found"));
    EXPECT_EQ(byName(parser, QStringLiteral("Max"))->valueType, 2);
    // One warning for the file, at the first such message.
    EXPECT_EQ(parser.warnings,
              QStringList(aboutLine(QStringLiteral("2 message identifiers above 0x7FF are written without the extended "
                                                   "flag (bit 31) and are read as 29-bit identifiers"),
                                    3, text[2])))
        << qPrintable(printable(parser.warnings));
}

// Layouts no frame can carry are left out with a warning that names the line; the rest of the file loads.
TEST(DbcMessageLayout, ImpossibleLayoutsAreLeftOutWithAWarning)
{
    struct Case {
        const char* line; // a message line, or a signal line of message 1
        const char* warning;
    };
    // Several rows sit just past a limit: 536870912 is 2^29, one more than the largest 29-bit
    // identifier, and 65 bits is one too many. Start bit 511 is the last bit of a 64-byte frame,
    // 64 * 8 - 1. Multiplexor value 2147483648 is 2^31, one more than a signed 32-bit integer
    // holds, and 99999999999 does not fit 32 bits at all; the warning must show it in full, not
    // wrapped.
    const Case cases[] = {
        {"BO_ 2 Big: 300 E", "DLC 300 is out of range (0 to 64), the message is left out"},
        {"BO_ 2 Negative: -1 E", "DLC -1 is out of range (0 to 64), the message is left out"},
        {"BO_ 536870912 Wide: 8 E",
         "Message identifier 536870912 is beyond 29 bits, the message is left out"},
        {" SG_ X : 70000|8@1+ (1,0) [0|1] \"\" E", "Start bit 70000 is out of range (0 to 511), the signal is left out"},
        {" SG_ X : -1|8@1+ (1,0) [0|1] \"\" E", "Start bit -1 is out of range (0 to 511), the signal is left out"},
        {" SG_ X : 0|0@1+ (1,0) [0|1] \"\" E", "Bit length 0 is out of range (1 to 64), the signal is left out"},
        {" SG_ X : 0|65@1+ (1,0) [0|1] \"\" E", "Bit length 65 is out of range (1 to 64), the signal is left out"},
        {" SG_ X m2147483648 : 8|8@1+ (1,0) [0|1] \"\" E",
         "Multiplexor value 2147483648 is out of range, the signal is left out"},
        {" SG_ X m99999999999 : 8|8@1+ (1,0) [0|1] \"\" E",
         "Multiplexor value 99999999999 is out of range, the signal is left out"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const QString line = QLatin1String(c.line);
        // The tested line is the third of the text. A well-formed signal X follows it, so in the
        // signal cases the record X@1 can only come from that second X.
        const QStringList text = {QStringLiteral("BO_ 1 M: 8 E"), sg("Before", 0), line, sg("X", 8),
                                  QStringLiteral("BO_ 3 After: 8 E"), sg("After", 0)};
        DBC_File_Parser parser;
        ASSERT_TRUE(parser.load_dbc_text(lines(text))) << qPrintable(parser.last_error);
        // The signal line after a refused message belongs to no message.
        const bool messageRefused = line.startsWith(QLatin1String("BO_"));
        // A refused message still ends message 1. Otherwise the X behind it would be recorded as
        // X@1, a signal in a message that never had it.
        EXPECT_EQ(records(parser), messageRefused ? QStringList({"Before@1", "After@3"})
                                                  : QStringList({"Before@1", "X@1", "After@3"}));
        // Exactly one warning is expected in both cases: the X behind a refused message is dropped
        // without the "outside a message" warning that a stray signal line gets after another
        // statement.
        EXPECT_EQ(parser.warnings, QStringList(aboutLine(QLatin1String(c.warning), 3, line)))
            << qPrintable(printable(parser.warnings));
    }
}

// A multiplexor that no frame can carry is left out, and the signals it multiplexes go with it, named in its
// warning: no selection offers a signal that is never decoded. The message's other signals stay, and so does
// every other message's multiplexing.
TEST(DbcMessageLayout, TheSignalsOfAMultiplexorLeftOutGoWithIt)
{
    struct Case {
        const char* what;
        QString multiplexor;
        QStringList multiplexed; // of message 1, beside the plain signal Plain
        QString warning;
    };
    QStringList twelve;
    // Makes S00 to S11 with the indicators m0 to m11. The pointer from qPrintable() stays valid
    // until the end of the whole statement, by which time sg() has copied the text into its own
    // string.
    for (int i = 0; i < 12; ++i)
        twelve << sg(qPrintable(QStringLiteral("S%1").arg(i, 2, 10, QLatin1Char('0'))), 8,
                     qPrintable(QStringLiteral("m%1 ").arg(i)));
    // The warning counts the lost signals and names them in file order. Of twelve it lists the
    // first ten, S00 to S09, and sums up the rest as "and 2 more"; a single signal takes the
    // singular "1 signal".
    const Case cases[] = {
        {"a multiplexor of no bits", QStringLiteral(" SG_ Sel M : 0|0@1+ (1,0) [0|1] \"\" E"),
         {sg("A", 8, "m0 "), sg("B", 8, "m1 ")},
         QStringLiteral("Bit length 0 is out of range (1 to 64), the signal is left out, and with it the 2 signals "
                        "it multiplexes: A, B")},
        {"a multiplexor beyond the frame", QStringLiteral(" SG_ Far M : 600|8@1+ (1,0) [0|1] \"\" E"),
         {sg("A", 8, "m0 ")},
         QStringLiteral("Start bit 600 is out of range (0 to 511), the signal is left out, and with it the 1 signal "
                        "it multiplexes: A")},
        {"many multiplexed signals", QStringLiteral(" SG_ Sel M : 0|0@1+ (1,0) [0|1] \"\" E"), twelve,
         QStringLiteral("Bit length 0 is out of range (1 to 64), the signal is left out, and with it the 12 signals "
                        "it multiplexes: S00, S01, S02, S03, S04, S05, S06, S07, S08, S09 and 2 more")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The multiplexor stands before its signals, so the warning can be completed only after
        // later lines are read, yet it must name the multiplexor's own line, the second. Message 3
        // has a switch of its own and a signal with m1, the same value as B in message 1, so
        // dropping signals by value alone would lose Kept too.
        const QStringList text = QStringList{QStringLiteral("BO_ 1 M: 8 E"), c.multiplexor} + c.multiplexed
                                 + QStringList{sg("Plain", 16), QStringLiteral("BO_ 3 After: 8 E"),
                                               sg("Sw", 0, "M "), sg("Kept", 8, "m1 ")};
        DBC_File_Parser parser;
        ASSERT_TRUE(parser.load_dbc_text(lines(text))) << qPrintable(parser.last_error);
        EXPECT_EQ(records(parser), QStringList({"Plain@1", "Sw@3", "Kept@3"}));
        EXPECT_EQ(parser.warnings, QStringList(aboutLine(c.warning, 2, c.multiplexor)))
            << qPrintable(printable(parser.warnings));
    }
}

// An m without a number leaves no value to compare a switch with, so the signal is kept without
// multiplexing and its line is reported.
TEST(DbcMessageLayout, AnIndicatorWithoutAValueIsReadAsAPlainSignal)
{
    const QString line = QStringLiteral(" SG_ S m : 0|8@1+ (1,0) [0|255] \"\" E");
    DBC_File_Parser parser;
    ASSERT_TRUE(parser.load_dbc_text(lines({QStringLiteral("BO_ 1 M: 8 E"), line}))) << qPrintable(parser.last_error);
    ASSERT_EQ(parser.dbc_signals.size(), 1);
    EXPECT_EQ(parser.dbc_signals[0]->muxType, DBC_MUX_NONE);
    // Shows that the lone m has not disturbed the reading of the layout behind the colon.
    EXPECT_EQ(parser.dbc_signals[0]->startBit, 0);
    EXPECT_EQ(parser.warnings,
              QStringList(aboutLine(QStringLiteral("Multiplexed signal without a multiplexor value, read as a plain signal"),
                                    2, line)));
}

// SG_MUL_VAL_ names the switch and the values of a multiplexed signal. The record holds one value of the
// message's one switch: what it cannot hold is said, and no signal is decoded by a switch the file does not
// give it.
TEST(DbcMessageLayout, ExtendedMultiplexing)
{
    struct Case {
        const char* title;
        QStringList text;
        // The mux type is 0 for a plain signal, 1 for a multiplexed one and 2 for the multiplexor:
        // "P 1 2" is P, present when the switch is 2, and "Sw 2 0" is the switch itself.
        QStringList records; // name, mux type and value
        QStringList warnings;
    };
    const QString head = QStringLiteral("BO_ 301 M: 8 E");
    // A readable statement outranks the indicator: Q is written m3 but ranged 7-7, so it gets 7.
    // Of 2-5 only 2 is kept, and of 1-1, 4-4 only 1, each with a warning. An unreadable statement
    // leaves P its m2. Of two switches the first, SwA, is the message's multiplexor; a signal tied
    // to another one, or to none when there are two, is left out. 2147483949 is 301 with bit 31
    // set, a different message, so its line neither changes P nor warns.
    const Case cases[] = {
        {"a range of values",
         {head, sg("Sw", 0, "M "), sg("P", 8, "m2 "), QStringLiteral("SG_MUL_VAL_ 301 P Sw 2-5;")},
         {"Sw 2 0", "P 1 2"},
         {aboutLine(QStringLiteral("P of message 301 is multiplexed by Sw for the values 2-5; it is decoded only "
                                   "when Sw is 2"),
                    4, QStringLiteral("SG_MUL_VAL_ 301 P Sw 2-5;"))}},
        {"one value per range, as written",
         {head, sg("Sw", 0, "M "), sg("P", 8, "m2 "), sg("Q", 8, "m3 "), QStringLiteral("SG_MUL_VAL_ 301 P Sw 2-2;"),
          QStringLiteral("SG_MUL_VAL_ 301 Q Sw 7-7 ;")},
         {"Sw 2 0", "P 1 2", "Q 1 7"},
         {}},
        {"several ranges",
         {head, sg("Sw", 0, "M "), sg("P", 8, "m1 "), QStringLiteral("SG_MUL_VAL_ 301 P Sw 1-1, 4-4;")},
         {"Sw 2 0", "P 1 1"},
         {aboutLine(QStringLiteral("P of message 301 is multiplexed by Sw for the values 1-1, 4-4; it is decoded "
                                   "only when Sw is 1"),
                    4, QStringLiteral("SG_MUL_VAL_ 301 P Sw 1-1, 4-4;"))}},
        {"two switches",
         {head, sg("SwA", 0, "M "), sg("SwB", 8, "M "), sg("A", 16, "m1 "), sg("B", 24, "m1 "),
          QStringLiteral("SG_MUL_VAL_ 301 A SwA 1-1;"), QStringLiteral("SG_MUL_VAL_ 301 B SwB 1-1;")},
         {"SwA 2 0", "SwB 0 0", "A 1 1"},
         {aboutLine(QStringLiteral("SwB is a second multiplexor of message 301, read as a plain signal"), 3,
                    sg("SwB", 8, "M ")),
          aboutLine(QStringLiteral("B of message 301 is multiplexed by SwB, not by the message's multiplexor SwA; "
                                   "it is left out"),
                    7, QStringLiteral("SG_MUL_VAL_ 301 B SwB 1-1;"))}},
        {"two switches and no word which one",
         {head, sg("SwA", 0, "M "), sg("SwB", 8, "M "), sg("A", 16, "m1 ")},
         {"SwA 2 0", "SwB 0 0"},
         {aboutLine(QStringLiteral("SwB is a second multiplexor of message 301, read as a plain signal"), 3,
                    sg("SwB", 8, "M ")),
          aboutLine(QStringLiteral("A of message 301 is multiplexed, but no SG_MUL_VAL_ names which of its 2 "
                                   "multiplexors switches it; it is left out"),
                    4, sg("A", 16, "m1 "))}},
        {"a switch of no signal",
         {head, sg("Sw", 0, "M "), sg("P", 8, "m2 "), QStringLiteral("SG_MUL_VAL_ 301 P Nobody 2-2;")},
         {"Sw 2 0"},
         {aboutLine(QStringLiteral("P of message 301 is multiplexed by Nobody, not by the message's multiplexor Sw; "
                                   "it is left out"),
                    4, QStringLiteral("SG_MUL_VAL_ 301 P Nobody 2-2;"))}},
        {"a statement that cannot be read",
         {head, sg("Sw", 0, "M "), sg("P", 8, "m2 "), QStringLiteral("SG_MUL_VAL_ 301 P Sw two;")},
         {"Sw 2 0", "P 1 2"},
         {aboutLine(QStringLiteral("Unable to parse SG_MUL_VAL_, the line is passed over"), 4,
                    QStringLiteral("SG_MUL_VAL_ 301 P Sw two;"))}},
        {"the other message of the number",
         {head, sg("Sw", 0, "M "), sg("P", 8, "m2 "), QStringLiteral("SG_MUL_VAL_ 2147483949 P Sw 2-5;")},
         {"Sw 2 0", "P 1 2"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        DBC_File_Parser parser;
        ASSERT_TRUE(parser.load_dbc_text(lines(c.text))) << qPrintable(parser.last_error);
        QStringList got;
        for (const StreamingClass_DBC_Signal* s : parser.dbc_signals)
            got << QStringLiteral("%1 %2 %3").arg(s->name).arg(s->muxType).arg(s->muxValue);
        // Compares names, mux data, order and number of the records at once, so a signal that
        // should have been left out also fails here.
        EXPECT_EQ(got, c.records) << qPrintable(printable(got));
        EXPECT_EQ(parser.warnings, c.warnings) << qPrintable(printable(parser.warnings));
    }
}

} // namespace dbclayout

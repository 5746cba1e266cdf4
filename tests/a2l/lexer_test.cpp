/*
 * Feeds short A2L texts to A2lLexer and checks the kind, the lexeme and the line number of what
 * comes back. Most of the rules sit in tables: each LexCase is read to its end through lexAll and
 * compared token by token, and each StepBackCase is read, given back and read again. The single
 * tests drive a lexer call by call, because they check state that lives between calls: the end of
 * the input, the reason for a bad token, the progress signal and stored lexemes. Lines count from
 * 1 throughout.
 */
#include "a2l_test_util.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace A2lToken;
using a2ltest::lexAll;
using a2ltest::Token;

namespace {

struct Expected {
    TokenKind kind;
    const char* lexeme;
    int line;
};

struct LexCase {
    const char* name;
    QByteArray input;
    std::vector<Expected> tokens; // up to, not including, the closing Eof
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// LexCase. Without it a failing case would be printed as raw bytes instead of its name.
void PrintTo(const LexCase& c, std::ostream* os)
{
    *os << c.name;
}

class LexerTable : public ::testing::TestWithParam<LexCase> {};

// Runs once for each LexCase of the four tables below. The case name is streamed into the messages
// because the instantiations pass no name generator, so the test names themselves carry just an
// index.
TEST_P(LexerTable, TokensLexemesAndLines)
{
    const LexCase& c = GetParam();
    const std::vector<Token> got = lexAll(c.input);
    // The extra one is the closing Eof, which the tables leave out. This must be an ASSERT: with
    // fewer tokens than expected, the loop below would index past the end of got.
    ASSERT_EQ(got.size(), c.tokens.size() + 1) << c.name;
    for (size_t i = 0; i < c.tokens.size(); ++i) {
        // The names make a mismatch readable, but they are not enough: BadInput is named
        // "Unknown", as is every value without a name of its own. The numeric comparison after it
        // tells those apart.
        EXPECT_EQ(A2lLexer::kindName(got[i].kind), A2lLexer::kindName(c.tokens[i].kind)) << c.name << " #" << i;
        EXPECT_EQ(got[i].kind, c.tokens[i].kind) << c.name << " #" << i;
        // The expected text is a C string and ends at its first NUL, so a lexeme that holds a NUL
        // byte cannot be written in these tables.
        EXPECT_EQ(got[i].lexeme, std::string(c.tokens[i].lexeme)) << c.name << " #" << i;
        EXPECT_EQ(got[i].line, c.tokens[i].line) << c.name << " #" << i;
    }
    EXPECT_EQ(got.back().kind, Eof);
    EXPECT_EQ(got.back().lexeme, "");
}

// The length is needed: built from the literal alone, the array would stop at the NUL and be
// empty. Inputs with a NUL are joined from pieces for the same reason.
const QByteArray nul("\0", 1);

// Table words match whole and in exact case: VALUE is a Type, but VALUE[2] and ECU.x are names. A
// space ends a name even inside a bracket, so "a[1 x]." gives "a[1" and "x].". A comma, quote or
// slash directly behind a name is drawn into it and spoils it ("name," is one BadInput), unless
// the slash opens a comment. Bytes outside the accepted letters show up as "?". The literal
// "ab\xE9" is split before "c" because a hex escape would otherwise swallow the c as another
// digit.
INSTANTIATE_TEST_SUITE_P(
    Words, LexerTable,
    ::testing::Values(
        LexCase{"keyword_case",
                "MEASUREMENT measurement Measurement",
                {{Keyword, "MEASUREMENT", 1}, {Identifier, "measurement", 1}, {Identifier, "Measurement", 1}}},
        LexCase{"user_name_equal_to_table_word",
                "LENGTH ECU VALUE DATA",
                {{Keyword, "LENGTH", 1}, {Keyword, "ECU", 1}, {Type, "VALUE", 1}, {PrgType, "DATA", 1}}},
        LexCase{"groups",
                "UBYTE BYTE PBYTE MSB_LAST INDEX_INCR COLUMN_DIR RAT_FUNC STD_AXIS ABSOLUTE REFERENCE "
                "CODE RAM INTERN DERIVED EXTENDED_SI",
                {{DataType, "UBYTE", 1},
                 {Datasize, "BYTE", 1},
                 {Addrtype, "PBYTE", 1},
                 {Byteorder, "MSB_LAST", 1},
                 {Indexorder, "INDEX_INCR", 1},
                 {Indexmode, "COLUMN_DIR", 1},
                 {ConversionType, "RAT_FUNC", 1},
                 {Attribute, "STD_AXIS", 1},
                 {Mode, "ABSOLUTE", 1},
                 {Mode, "REFERENCE", 1},
                 {PrgType, "CODE", 1},
                 {MemoryType, "RAM", 1},
                 {MemAttribute, "INTERN", 1},
                 {UnitType, "DERIVED", 1},
                 {UnitType, "EXTENDED_SI", 1}}},
        LexCase{"blocks_outside_the_table",
                "CHARACTERISTIC GROUP MOD_PAR",
                {{Identifier, "CHARACTERISTIC", 1}, {Identifier, "GROUP", 1}, {Identifier, "MOD_PAR", 1}}},
        LexCase{"dotted_and_bracketed",
                "a[3].b x.[2] ECU.x VALUE[2] _u",
                {{Identifier, "a[3].b", 1},
                 {Identifier, "x.[2]", 1},
                 {Identifier, "ECU.x", 1},
                 {Identifier, "VALUE[2]", 1},
                 {Identifier, "_u", 1}}},
        LexCase{"brackets_and_points_in_any_order",
                "FFG_EGO[0][0] s.a[2].b a[1 x]. _[.]",
                {{Identifier, "FFG_EGO[0][0]", 1},
                 {Identifier, "s.a[2].b", 1},
                 {Identifier, "a[1", 1},
                 {Identifier, "x].", 1},
                 {Identifier, "_[.]", 1}}},
        LexCase{"no_name_begins_with_a_point_or_bracket",
                ".a [b",
                {{BadInput, ".", 1}, {Identifier, "a", 1}, {BadInput, "[", 1}, {Identifier, "b", 1}}},
        LexCase{"dash_inside_a_name",
                "DPU-2XX a- -b",
                {{Identifier, "DPU-2XX", 1}, {Identifier, "a-", 1}, {Integer, "-", 1}, {Identifier, "b", 1}}},
        LexCase{"comment_right_after_a_name",
                "TAB_INTP/* x */a//y\nb",
                {{ConversionType, "TAB_INTP", 1},
                 {Comment, "/* x */", 1},
                 {Identifier, "a", 1},
                 {Comment, "//y", 1},
                 {Identifier, "b", 2}}},
        LexCase{"name_then_comma_quote_slash",
                "name,x b\"s\" c/d",
                {{BadInput, "name,", 1},
                 {Identifier, "x", 1},
                 {BadInput, "b\"", 1},
                 {BadInput, "s\"", 1},
                 {BadInput, "c/", 1},
                 {Identifier, "d", 1}}},
        LexCase{"latin1_letters",
                "\xC4\xB5\xB0x \xE4\xF6\xFC\xDC\xD6\xDF",
                {{Identifier, "\xC4\xB5\xB0x", 1}, {Identifier, "\xE4\xF6\xFC\xDC\xD6\xDF", 1}}},
        LexCase{"other_high_byte_reads_as_question_mark",
                "ab\xE9"
                "c \xE9",
                {{BadInput, "ab?", 1}, {Identifier, "c", 1}, {BadInput, "?", 1}}},
        LexCase{"nul_ends_a_name", QByteArray("a") + nul + "b", {{Identifier, "a", 1}, {Identifier, "b", 1}}}));

// A hex lexeme is normalised, not copied: digits before the x and a plus sign are dropped and X
// becomes x, so 12x1F reads as 0x1F and +0x10 as 0x10, while a minus stays. Floats keep their
// text, sign included. A number ends where it can no longer go on, so "1.5x" gives 1.5 and x, and
// ".5.5" gives .5 twice. Unlike a name, a number does not take in a following comma: "12,3" is 12,
// a bad "," and 3. A lone sign counts as an Integer.
INSTANTIATE_TEST_SUITE_P(
    Numbers, LexerTable,
    ::testing::Values(
        LexCase{"hex",
                "0x1F 12x1F -0x10 +0x10 0xabc",
                {{Hex, "0x1F", 1}, {Hex, "0x1F", 1}, {Hex, "-0x10", 1}, {Hex, "0x10", 1}, {Hex, "0xabc", 1}}},
        LexCase{"upper_case_X_is_hex_too", "0X1F 0X1000", {{Hex, "0x1F", 1}, {Hex, "0x1000", 1}}},
        LexCase{"floats",
                "1.5 1. 1E5 1e+5 -.5 +2.5e-3",
                {{Float, "1.5", 1},
                 {Float, "1.", 1},
                 {Float, "1E5", 1},
                 {Float, "1e+5", 1},
                 {Float, "-.5", 1},
                 {Float, "+2.5e-3", 1}}},
        // A point followed by a digit starts a number as well.
        LexCase{"leading_point",
                ".5 .25e1 .5.5 . .x",
                {{Float, ".5", 1},
                 {Float, ".25e1", 1},
                 {Float, ".5", 1},
                 {Float, ".5", 1},
                 {BadInput, ".", 1},
                 {BadInput, ".", 1},
                 {Identifier, "x", 1}}},
        LexCase{"exponent_without_digits", "1E x", {{BadInput, "1E", 1}, {Identifier, "x", 1}}},
        LexCase{"number_then_letters",
                "1.5x 123abc",
                {{Float, "1.5", 1}, {Identifier, "x", 1}, {Integer, "123", 1}, {Identifier, "abc", 1}}},
        LexCase{"lone_signs", "- +", {{Integer, "-", 1}, {Integer, "+", 1}}},
        LexCase{
            "number_then_comma",
            "12,3 \"s\",",
            {{Integer, "12", 1}, {BadInput, ",", 1}, {Integer, "3", 1}, {String, "\"s\"", 1}, {BadInput, ",", 1}}}));

INSTANTIATE_TEST_SUITE_P(
    Strings, LexerTable,
    ::testing::Values(
        LexCase{"formats",
                "\"%8.3\" \"%.2\" \"%8.\" \"%.\"",
                {{StringFormat, "\"%8.3\"", 1},
                 {StringFormat, "\"%.2\"", 1},
                 {StringFormat, "\"%8.\"", 1},
                 {StringFormat, "\"%.\"", 1}}},
        LexCase{"formats_that_are_strings",
                "\"%8\" \"%d\" \"%8.3x\" \"%8.3f\" \"x%8.3\" \"% 8.3\"",
                {{String, "\"%8\"", 1},
                 {String, "\"%d\"", 1},
                 {String, "\"%8.3x\"", 1},
                 {String, "\"%8.3f\"", 1},
                 {String, "\"x%8.3\"", 1},
                 {String, "\"% 8.3\"", 1}}},
        LexCase{"format_ends_at_its_quote", "\"%8.3\"\"\"", {{StringFormat, "\"%8.3\"", 1}, {String, "\"\"", 1}}},
        LexCase{"doubled_quote_and_backslash",
                "\"a\"\"b\" \"c\\\"d\" \"\"",
                {{String, "\"a\"\"b\"", 1}, {String, "\"c\\\"d\"", 1}, {String, "\"\"", 1}}},
        LexCase{"line_feed_before_the_closing_quote", "\"abc\nx", {{BadInput, "\"abc", 1}, {Identifier, "x", 2}}},
        LexCase{"string_over_two_lines",
                "\"speed of\r\nthe engine\" x",
                {{String, "\"speed of\r\nthe engine\"", 2}, {Identifier, "x", 2}}},
        LexCase{"next_line_whose_quotes_pair_up",
                "\"abc\n\"def\" x",
                {{BadInput, "\"abc", 1}, {String, "\"def\"", 2}, {Identifier, "x", 2}}},
        LexCase{"string_over_three_lines",
                "\"a\nb\nc\"",
                {{BadInput, "\"a", 1}, {Identifier, "b", 2}, {BadInput, "c\"", 3}}},
        // A lone carriage return ends a line, as a line feed does: the string goes on over it as over one.
        LexCase{"carriage_return_inside", "\"a\rb\"", {{String, "\"a\rb\"", 2}}},
        LexCase{"carriage_return_before_the_closing_quote", "\"abc\rx", {{BadInput, "\"abc", 1}, {Identifier, "x", 2}}},
        // Every byte of a string passes the filter alike, the first one and runs of them included.
        LexCase{"filtered_bytes_in_strings",
                "\"\x96\x96\x96\x96\x96\x96\" \"\xE9"
                "abcd\" \"a\xE9\xE9\xC4\x96\"",
                {{String, "\"??????\"", 1}, {String, "\"?abcd\"", 1}, {String, "\"a??\xC4?\"", 1}}},
        LexCase{"escaped_line_feed_counts", "\"a\\\nb\" x", {{String, "\"a\\\nb\"", 2}, {Identifier, "x", 2}}},
        LexCase{"backslash_at_the_end", "\"abc\\", {{BadInput, "\"abc\\", 1}}},
        LexCase{"end_inside", "\"abc", {{BadInput, "\"abc", 1}}},
        LexCase{"nul_inside", QByteArray("\"ab") + nul + "c\"", {{BadInput, "\"ab", 1}, {BadInput, "c\"", 1}}}));

INSTANTIATE_TEST_SUITE_P(
    CommentsMarksAndLines, LexerTable,
    ::testing::Values(
        LexCase{"line_comment_crlf", "// note\r\nX", {{Comment, "// note", 1}, {Identifier, "X", 2}}},
        LexCase{"block_comment",
                "/* a\n b */ X /**/ /* ** */",
                {{Comment, "/* a\n b */", 2}, {Identifier, "X", 2}, {Comment, "/**/", 2}, {Comment, "/* ** */", 2}}},
        LexCase{"unclosed_block_comment", "/* a\nb", {{Comment, "/* a\nb", 2}}},
        LexCase{"block_marks",
                "/begin /end /BEGIN /beginx /x",
                {{BlockBegin, "/begin", 1},
                 {BlockEnd, "/end", 1},
                 {BadInput, "/BEGIN", 1},
                 {BadInput, "/beginx", 1},
                 {BadInput, "/x", 1}}},
        LexCase{"slash_then_other",
                "/1 /\nx /",
                {{BadInput, "/1", 1}, {BadInput, "/\n", 2}, {Identifier, "x", 2}, {BadInput, "/", 2}}},
        LexCase{"lines",
                "a\n\nb\r\nc\td",
                {{Identifier, "a", 1}, {Identifier, "b", 3}, {Identifier, "c", 4}, {Identifier, "d", 4}}},
        // A carriage return not followed by a line feed ends a line (files with CR-only line ends).
        LexCase{"lone_carriage_returns",
                "a\rb\r\rc\r\nd\r",
                {{Identifier, "a", 1}, {Identifier, "b", 2}, {Identifier, "c", 4}, {Identifier, "d", 5}}},
        LexCase{"lone_carriage_returns_in_comments",
                "// x\ra /* b\rc\r\nd */ e\r/\rf",
                {{Comment, "// x", 1},
                 {Identifier, "a", 2},
                 {Comment, "/* b\rc\r\nd */", 4},
                 {Identifier, "e", 4},
                 {BadInput, "/\r", 6},
                 {Identifier, "f", 6}}},
        // Form feed and vertical tab are white space, between tokens and after names, numbers and marks alike.
        LexCase{"form_feed_and_vertical_tab",
                "ECU_ADDRESS\f0x1000\vname\f12\v1.5\f/end\vMEASUREMENT \"a\fb\"\f\n\vx",
                {{Keyword, "ECU_ADDRESS", 1},
                 {Hex, "0x1000", 1},
                 {Identifier, "name", 1},
                 {Integer, "12", 1},
                 {Float, "1.5", 1},
                 {BlockEnd, "/end", 1},
                 {Keyword, "MEASUREMENT", 1},
                 {String, "\"a\fb\"", 1},
                 {Identifier, "x", 2}}},
        LexCase{"bad_characters", "; ? %", {{BadInput, ";", 1}, {BadInput, "?", 1}, {BadInput, "%", 1}}}));

// A NUL yields an Eof of its own and is consumed, so reading goes on behind it. A caller that
// stopped at the first Eof would miss the x; the real end is told by Eof together with atEnd().
TEST(Lexer, NulWhereATokenStartsIsOneEof)
{
    A2lLexer lexer(QByteArray(" ") + nul + "x");
    EXPECT_EQ(lexer.getNextToken(), Eof);
    EXPECT_EQ(lexer.getNextToken(), Identifier);
    EXPECT_EQ(lexer.currentLexeme(), "x");
    EXPECT_EQ(lexer.getNextToken(), Eof);
    EXPECT_TRUE(lexer.atEnd());
}

TEST(Lexer, EndOfInputIsSticky)
{
    A2lLexer lexer("a");
    EXPECT_EQ(lexer.getNextToken(), Identifier);
    // Repeated, since one Eof alone would not show that the end holds. The lexeme and word id are
    // checked too, so that nothing of the earlier "a" lingers.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(lexer.getNextToken(), Eof);
        EXPECT_EQ(lexer.currentLexeme(), "");
        EXPECT_EQ(lexer.wordId(), -1);
    }
}

// A step back after the end of the input stays at the end: the readers that give a token back for the next
// reader must not be handed the token before it again (an endless loop on a file ending in "/include").
TEST(Lexer, StepBackAtTheEndStaysAtTheEnd)
{
    // The three texts end right at the token, with a blank behind it and with a line feed behind
    // it, so the last token lies at different distances from the end.
    for (const QByteArray& text : {QByteArray("a"), QByteArray("a "), QByteArray("\"s\"\n")}) {
        A2lLexer lexer(text);
        ASSERT_NE(lexer.getNextToken(), Eof);
        ASSERT_EQ(lexer.getNextToken(), Eof);
        // What is given back here is the Eof, not the token before it, so the next read has to
        // return Eof again.
        lexer.stepBack();
        EXPECT_EQ(lexer.getNextToken(), Eof) << text.toStdString();
        EXPECT_EQ(lexer.currentLexeme(), "");
    }
}

// Without an error list (the include errors dropped), "/include" without a file name still ends: at the end of
// the input, before a NUL byte, and at the end of a file it includes.
TEST(Lexer, IncludeWithoutAFileNameEnds)
{
    // The last text has a second /include, this time with a name, behind the NUL, so reading must
    // get past the first one and still come to an end.
    const QByteArray texts[] = {"/include", "x /include", QByteArray("/include") + nul,
                                QByteArray("/include") + nul + "/include y"};
    for (const QByteArray& text : texts) {
        a2ltest::endsSoon("the lexer", [&] {
            A2lLexer lexer(text);
            int tokens = 0;
            // Eof alone is not enough to stop, as a NUL gives one in mid-text. The bound of 10
            // stops a lexer that keeps handing out tokens, but it cannot interrupt a single call
            // that never returns; the loop runs inside endsSoon for that.
            while (!(lexer.getNextToken() == Eof && lexer.atEnd()) && tokens < 10)
                ++tokens;
            // The loop can also leave through its bound, so the end is checked separately.
            EXPECT_TRUE(lexer.atEnd());
        });
    }
}

// Why a token could not be read the reader's way: a bad token's reason with its text (a NUL byte names its
// line), and at the end of the input a comment that ran into it, with the line where it opens.
TEST(Lexer, TokenReasons)
{
    struct Case {
        QByteArray text;
        int tokens; // read before the one asked about
        QString reason;
    };
    const Case cases[] = {
        {"\"abc\nx", 0, "a string that is not closed before the end of its line: \"abc"},
        {"x\n\"ab" + nul + "c\"", 1, "a NUL byte inside a string at line 2: \"ab"},
        {"\"a\\" + nul, 0, "a NUL byte inside a string at line 1: \"a\\"},
        {"\"abc", 0, "a string that is not closed before the end of its line: \"abc"},
        {"x\n/* a\nb", 2, "the comment /* at line 2 is not closed before the end of the file"},
        {"x /* a */", 2, ""},
        {"x", 1, ""},
    };
    for (const Case& c : cases) {
        A2lLexer lexer(c.text);
        for (int i = 0; i < c.tokens; ++i)
            lexer.getNextToken();
        // The reason belongs to the token read last, so the token in question is read here, after
        // the ones before it have been skipped.
        lexer.getNextToken();
        EXPECT_EQ(lexer.tokenReason().toStdString(), c.reason.toStdString()) << c.text.toStdString();
    }
}

// A giant word is quoted in part: its first 60 characters and its length.
TEST(Lexer, ReasonsQuoteAGiantWordInPart)
{
    A2lLexer lexer("\"" + QByteArray(100000, 'w'));
    ASSERT_EQ(lexer.getNextToken(), BadInput);
    // The opening quote counts as a character of the word: 1 + 59 makes the 60 that are quoted,
    // and 1 + 100000 the length given.
    EXPECT_EQ(lexer.tokenReason(), "a string that is not closed before the end of its line: \"" + QString(59, 'w')
                                       + "... (100001 characters)");
}

TEST(Lexer, KindNames)
{
    // Kinds can be ORed together, but a name exists for a single kind only, so a combination reads
    // "Unknown" just as 0 does.
    EXPECT_EQ(A2lLexer::kindName(Integer | Hex), "Unknown");
    EXPECT_EQ(A2lLexer::kindName(UnitType), "UnitType");
    EXPECT_EQ(A2lLexer::kindName(BadInput), "Unknown");
    EXPECT_EQ(A2lLexer::kindName(0), "Unknown");
    EXPECT_EQ(A2lLexer::kindName(0x400), "Unknown");
    // These two are named by their sign, not by the name of the constant.
    EXPECT_EQ(A2lLexer::kindName(Plus), "+");
    EXPECT_EQ(A2lLexer::kindName(Minus), "-");
    EXPECT_EQ(A2lLexer::kindName(Identifier | Keyword), "Unknown");
}

// wordId() is an index into the lexer's own keywords() table. It is -1 for a word that is not in
// there, and the name after the keyword shows that the earlier index is not kept.
TEST(Lexer, WordIdNamesTheTableWord)
{
    A2lLexer lexer("ECU_ADDRESS foo");
    ASSERT_EQ(lexer.getNextToken(), Keyword);
    EXPECT_STREQ(lexer.keywords().word(lexer.wordId()), "ECU_ADDRESS");
    ASSERT_EQ(lexer.getNextToken(), Identifier);
    EXPECT_EQ(lexer.wordId(), -1);
}

struct StepBackCase {
    const char* name;
    QByteArray input;
    TokenKind kind;
    const char* lexeme;
    int lineAfter; // of the token read after the stepped-back one
};

void PrintTo(const StepBackCase& c, std::ostream* os)
{
    *os << c.name;
}

class StepBack : public ::testing::TestWithParam<StepBackCase> {};

// The token comes back whole, with its own line, and the lines after it count once.
TEST_P(StepBack, ReturnsTheSameTokenAndCountsLinesOnce)
{
    const StepBackCase& c = GetParam();
    // The closing line feed also ends the line comment, which would otherwise swallow "next".
    A2lLexer lexer("\n" + c.input + "\nnext");
    lexer.resetLine();
    ASSERT_EQ(lexer.getNextToken(), c.kind);
    EXPECT_EQ(lexer.currentLexeme(), c.lexeme);
    const int line = lexer.getLine();
    // The length passed is that of the lexeme, which need not be the width in the input: 12x1F
    // takes five characters there, but its lexeme 0x1F has four.
    lexer.stepBack(int(lexer.currentLexeme().size()));
    ASSERT_EQ(lexer.getNextToken(), c.kind);
    EXPECT_EQ(lexer.currentLexeme(), c.lexeme);
    EXPECT_EQ(lexer.getLine(), line);
    ASSERT_EQ(lexer.getNextToken(), Identifier);
    EXPECT_EQ(lexer.currentLexeme(), "next");
    EXPECT_EQ(lexer.getLine(), c.lineAfter);
}

// The cases cover tokens whose lexeme differs from the input, that hold line feeds or that come
// from the word table, since each of these could come back altered.
INSTANTIATE_TEST_SUITE_P(Tokens, StepBack,
                         ::testing::Values(StepBackCase{"hex_with_digits_before_x", "12x1F", Hex, "0x1F", 3},
                                           StepBackCase{"name_at_line_end", "abc", Identifier, "abc", 3},
                                           StepBackCase{"keyword", "FORMAT", Keyword, "FORMAT", 3},
                                           StepBackCase{"block_comment_with_line_feeds", "/* a\n\n b */", Comment,
                                                        "/* a\n\n b */", 5},
                                           StepBackCase{"string_format", "\"%8.3\"", StringFormat, "\"%8.3\"", 3},
                                           StepBackCase{"line_comment", "// x", Comment, "// x", 3},
                                           StepBackCase{"block_begin", "/begin", BlockBegin, "/begin", 3}));

// Progress over a file of 100000 bytes: an emission with the first token that ends more than 40000 bytes past
// the previous one, then one with every call once the input is used up; the deltas add up to the file size.
TEST(Lexer, ProgressEveryFortyThousandBytesAndAtTheEnd)
{
    // Nine bytes a word do not divide 100000, so the cut leaves a single "a" as the last token and
    // the text ends without a blank.
    QByteArray text;
    while (text.size() < 100000)
        text += "abcdefgh ";
    text.truncate(100000);
    A2lLexer lexer(text);
    QList<int> emitted;
    // The lambda is called directly within the emitting call, so emitted is up to date as soon as
    // getNextToken() returns. The signal carries the bytes since the last emission, not a
    // position.
    QObject::connect(&lexer, &A2lLexer::returnedToken, [&](int d) { emitted.append(d); });
    int before = 0;
    int last = 0;
    int tokens = 0;
    while (lexer.getNextToken() != Eof) {
        ++tokens;
        const int after = lexer.position();
        // Mirrors the lexer's threshold. Words end at 9k + 8, so the first end past 40000 is
        // 40004, and the next one more than 40000 further on is 80009. The end of the text is left
        // out because emissions there follow the other rule.
        if (after - last > 40000 && after < text.size()) {
            ASSERT_LE(before - last, 40000);
            ASSERT_FALSE(emitted.isEmpty());
            EXPECT_EQ(emitted.last(), after - last);
            last = after;
        }
        before = after;
    }
    // Two emissions come from the threshold and at least one from the end, which brings the bytes
    // left over. This has to be an ASSERT, as the next lines index into the list.
    ASSERT_GE(emitted.size(), 3);
    EXPECT_GT(emitted[0], 40000);
    EXPECT_GT(emitted[1], 40000);
    int sum = 0;
    for (int d : emitted)
        sum += d;
    // A receiver can add up the deltas against the file size; a lost or doubled stretch would show
    // here.
    EXPECT_EQ(sum, 100000);
    const int count = emitted.size();
    // One more read at the end still emits, but with 0, so the sum stays at the file size.
    EXPECT_EQ(lexer.getNextToken(), Eof);
    ASSERT_EQ(emitted.size(), count + 1);
    EXPECT_EQ(emitted.last(), 0);
}

TEST(Lexer, ReleasedInputReadsAsEnd)
{
    A2lLexer lexer("a b c");
    EXPECT_EQ(lexer.getNextToken(), Identifier);
    // Drops the text while "b c" is still unread; from then on the lexer behaves as at the end of
    // its input.
    lexer.releaseInput();
    EXPECT_EQ(lexer.getNextToken(), Eof);
    EXPECT_TRUE(lexer.atEnd());
}

TEST(Lexer, StoredLexemesOutliveLaterTokens)
{
    A2lLexer lexer("\"first\" second");
    lexer.getNextToken();
    const char* first = lexer.storeLexeme();
    lexer.getNextToken();
    const char* second = lexer.storeLexeme();
    // Both pointers are compared only after the second token has been read. If storeLexeme()
    // handed out the buffer of the current lexeme, the first would no longer hold its text by now.
    EXPECT_STREQ(first, "\"first\"");
    EXPECT_STREQ(second, "second");
}

} // namespace

// The conversion tables: their entries, lookups and parameter maps, and the reports of malformed tables.
#include "a2l_tables.h"
#include "a2l_test_util.h"

#include <gtest/gtest.h>

using namespace A2lToken;
using a2ltest::joined;
using a2ltest::messages;
using a2ltest::Parse;

namespace {

// Reads "/begin KEYWORD" as the module's loop does, then builds the table on the root.
template <class X>
X* readTable(Parse& p)
{
    // The table's constructor reads on from behind the keyword, so these two tokens must be gone
    // before it runs. It parses the whole table, and the pointer returned is already filled.
    EXPECT_EQ(p.root.nextToken(), BlockBegin);
    EXPECT_EQ(p.root.nextToken(), Keyword);
    auto* table = new X(&p.root);
    p.root.addChildNode(table);
    return table;
}

TEST(CompuTab, PairsLookupsAndMap)
{
    // Five pairs, unsorted, with two traps: 1 and 1.0 are the same input, and -0 equals 0.
    Parse p("/begin COMPU_TAB t \"\" TAB_NOINTP 5 3 30 1 10 2 2.50 1.0 11 -0 7 DEFAULT_VALUE \"x\" "
            "DEFAULT_VALUE_NUMERIC 0.0 /end COMPU_TAB");
    COMPU_TAB* t = readTable<COMPU_TAB>(p);
    EXPECT_TRUE(p.errors.isEmpty()) << joined(p.errors);
    EXPECT_STREQ(t->name, "t");
    // The inputs come sorted and without duplicates, so five pairs give four values. The texts
    // below keep all five outputs in file order.
    EXPECT_EQ(t->getValueMap(), (QList<float>{0.f, 1.f, 2.f, 3.f}));
    EXPECT_EQ(t->getTexts(), (QStringList{"30", "10", "2.50", "11", "7"}));
    // The first pair of an input answers; the map holds the last.
    EXPECT_EQ(t->getValue(1.f), "10");
    // The output is returned as the file writes it, "2.50" and not 2.5.
    EXPECT_EQ(t->getValue(2.f), "2.50");
    EXPECT_EQ(t->getValue(0.f), "7");
    // An input without a pair answers "ERROR" and does not interpolate. In the other direction, a
    // text that no pair has answers -1.
    EXPECT_EQ(t->getValue(4.f), "ERROR");
    EXPECT_EQ(t->getInValue(QStringLiteral("30")), 3);
    EXPECT_EQ(t->getInValue(QStringLiteral("31")), -1);
    // Inputs appear as integer keys beside the named parameters. Key 1 holds 11, from the later
    // pair 1.0 11, while getValue(1) gives 10.
    EXPECT_EQ(t->parameterMap(), (A2lParameterMap{{"Name", "t"},
                                                  {"LongIdentifier", "\"\""},
                                                  {"ConversionType", "TAB_NOINTP"},
                                                  {"NumberValuePairs", "5"},
                                                  {"0", "7"},
                                                  {"1", "11"},
                                                  {"2", "2.50"},
                                                  {"3", "30"}}));
    EXPECT_EQ(t->getParameter(QStringLiteral("NumberValuePairs")), "5");
    EXPECT_EQ(t->optionalItems().size(), 2);
}

TEST(CompuVtab, PairsLookupsAndMap)
{
    // The count is hexadecimal, 0x7, and seven pairs follow. The inputs mix decimal, negative,
    // hexadecimal and fractional numbers, and the doubled quotation marks in "IN""VALID" disappear
    // from the text.
    Parse p("/begin COMPU_VTAB v \"\" TAB_VERB 0x7 0 \"OFF\" 1 \"ON\" -1 \"IN\"\"VALID\" 0x0A \"ten\" 0xFFFFFFFF "
            "\"big\" 2.5 \"a\" -2.5 \"b\" /end COMPU_VTAB");
    COMPU_VTAB* v = readTable<COMPU_VTAB>(p);
    EXPECT_TRUE(p.errors.isEmpty()) << joined(p.errors);
    // Values beyond 32 bits are kept whole.
    const QMap<qint64, std::string> expected{{-2, "b"}, {-1, "INVALID"}, {0, "OFF"},         {1, "ON"},
                                             {3, "a"},  {10, "ten"},     {4294967295, "big"}};
    EXPECT_EQ(v->getValueMap(), expected);
    EXPECT_EQ(v->getValue(0), "OFF");
    // A value without a pair answers "UNDEFINED", whereas COMPU_TAB answers "ERROR".
    EXPECT_EQ(v->getValue(2), "UNDEFINED");
    EXPECT_EQ(v->getInValue(QStringLiteral("ten")), 10);
    // Keys are decimal texts and the values have no quotation marks. The count, in contrast, stays
    // as written, 0x7.
    EXPECT_EQ(v->parameterMap().value("-1"), "INVALID");
    EXPECT_EQ(v->parameterMap().value("NumberValuePairs"), "0x7");
}

TEST(CompuVtab, LatinOneTextsStayLatinOne)
{
    // The literal is split because a hexadecimal escape takes all hex digits that follow, and C is
    // one: unsplit, it would be read as \xB0C.
    Parse p("/begin COMPU_VTAB v \"\" TAB_VERB 1 0 \"\xB0"
            "C\" /end COMPU_VTAB");
    COMPU_VTAB* v = readTable<COMPU_VTAB>(p);
    EXPECT_TRUE(p.errors.isEmpty()) << joined(p.errors);
    // The stored byte B0 becomes the character U+00B0 in the QString, which is C2 B0 in UTF-8. The
    // lookup by text converts back, and getValueMap() shows the single byte unchanged.
    EXPECT_EQ(v->getValue(0), QString::fromUtf8("\xC2\xB0"
                                                "C"));
    EXPECT_EQ(v->getInValue(QString::fromUtf8("\xC2\xB0"
                                              "C")),
              0);
    EXPECT_EQ(v->getValueMap().value(0), "\xB0"
                                         "C");
}

TEST(CompuVtabRange, RangesAnswerAsIfExpanded)
{
    // Bounds between integers cover the integers between them (0.4 2.6: 1 and 2); hexadecimal bounds read as
    // their values.
    Parse p("/begin COMPU_VTAB_RANGE r \"\" 5 0 5 \"A\" 3 8 \"B\" 20 12 \"C\" 0.4 2.6 \"D\" 0x20 0x21 \"E\" "
            "/end COMPU_VTAB_RANGE");
    COMPU_VTAB_RANGE* r = readTable<COMPU_VTAB_RANGE>(p);
    EXPECT_TRUE(p.errors.isEmpty()) << joined(p.errors);
    EXPECT_EQ(r->getTexts(), (QStringList{"A", "B", "C", "D", "E"}));
    // 4 lies in both A (0 to 5) and B (3 to 8), and the range written first answers. 8 lies in B
    // alone.
    EXPECT_EQ(r->getValue(4), "A");
    EXPECT_EQ(r->getValue(8), "B");
    // The bounds 20 and 12 are in falling order. Such a range answers for its first bound only, so
    // 12 finds nothing.
    EXPECT_EQ(r->getValue(20), "C");
    EXPECT_EQ(r->getValue(12), "ERROR");
    EXPECT_EQ(r->getValue(33), "E");
    // The reverse lookup gives the lowest integer of the range. For D that is 1, the first integer
    // above 0.4.
    EXPECT_EQ(r->getInValue(QStringLiteral("B")), 3);
    EXPECT_EQ(r->getInValue(QStringLiteral("D")), 1);
    A2lParameterMap expected{
        {"Name", "r"}, {"LongIdentifier", "\"\""}, {"NumberValuePairs", "5"}, {"0", "A"}, {"20", "C"}, {"32", "E"},
        {"33", "E"}};
    // In the map the last range written wins, unlike in getValue(). A first fills 0 to 5, B takes
    // over from 3, and D takes 1 and 2, which leaves A only key 0.
    for (int i = 1; i <= 8; ++i)
        expected[std::to_string(i)] = i <= 2 ? "D" : "B";
    EXPECT_EQ(r->parameterMap(), expected);
}

TEST(CompuVtabRange, TouchingRangesGiveTheSharedBoundToTheLaterRange)
{
    // The triples are inserted into a table by the loop below, and each value is paired with the
    // text it must give.
    struct Case {
        const char* what;
        QByteArray triples;
        std::vector<std::pair<int, const char*>> values;
    };
    // With the bounds 0 0.5, 0.5 1.5 and 1.5 2.5, each range holds one integer: 0, 1 and 2. Where
    // ranges meet at an integer, as 0 2 and 2 4 do, 2 goes to the range with the higher values,
    // whatever the order in the file. The range 5 5 would be left empty by that rule, so it keeps
    // 5. Ranges that share more than a bound follow the ordinary rule that the first one answers.
    const Case cases[] = {
        {"bounds between integers",
         "3 0 0.5 \"zero\" 0.5 1.5 \"one\" 1.5 2.5 \"two\"",
         {{0, "zero"}, {1, "one"}, {2, "two"}, {3, "ERROR"}}},
        {"integer bounds", "2 0 2 \"low\" 2 4 \"high\"", {{1, "low"}, {2, "high"}, {4, "high"}}},
        {"the later range written first", "2 2 4 \"high\" 0 2 \"low\"", {{1, "low"}, {2, "high"}}},
        {"a one-value range keeps its value", "2 5 5 \"five\" 5 6 \"on\"", {{5, "five"}, {6, "on"}}},
        {"ranges that overlap: the first answers", "2 0 4 \"wide\" 2 3 \"narrow\"", {{2, "wide"}, {4, "wide"}}},
        {"values above 2^31-1", "1 2147483648 4294967295 \"top\"", {{0, "ERROR"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Parse p("/begin COMPU_VTAB_RANGE r \"\" " + c.triples + " /end COMPU_VTAB_RANGE");
        COMPU_VTAB_RANGE* r = readTable<COMPU_VTAB_RANGE>(p);
        EXPECT_TRUE(p.errors.isEmpty()) << joined(p.errors);
        // The input is added to the failure text, since the trace names only the case and not
        // which of its values failed.
        for (const auto& v : c.values)
            EXPECT_EQ(r->getValue(v.first), v.second) << v.first;
    }
    // Checked apart from the cases because their inputs are of type int, which cannot hold these
    // values. Both bounds and the reverse lookup must come through without being cut to 32 bits.
    Parse wide("/begin COMPU_VTAB_RANGE r \"\" 1 2147483648 4294967295 \"top\" /end COMPU_VTAB_RANGE");
    COMPU_VTAB_RANGE* r = readTable<COMPU_VTAB_RANGE>(wide);
    EXPECT_EQ(r->getValue(4294967295LL), "top");
    EXPECT_EQ(r->getValue(2147483648LL), "top");
    EXPECT_EQ(r->getInValue(QStringLiteral("top")), 2147483648LL);
}

TEST(CompuVtabRange, AHugeRangeIsKeptAsARange)
{
    // More than two thousand million values lie in the first range, so the lookups must work on
    // its bounds and not on an expanded list.
    Parse p("/begin COMPU_VTAB_RANGE r \"\" 2 0 2147483647 \"ALL\" -5 -5 \"NEG\" /end COMPU_VTAB_RANGE");
    COMPU_VTAB_RANGE* r = readTable<COMPU_VTAB_RANGE>(p);
    EXPECT_TRUE(p.errors.isEmpty()) << joined(p.errors);
    EXPECT_EQ(r->getValue(2147483647), "ALL");
    EXPECT_EQ(r->getValue(-5), "NEG");
    const A2lParameterMap map = r->parameterMap();
    // The three extra entries are Name, LongIdentifier and NumberValuePairs. The limit applies to
    // the values of all ranges together, taken in ascending order: -5 has a place although its
    // range is written last, and 0 to 65534 use up the rest. Key 65535 is the first to be left
    // out.
    EXPECT_EQ(map.size(), 3 + COMPU_VTAB_RANGE::maxMappedValues);
    EXPECT_EQ(map.value("-5"), "NEG");
    EXPECT_EQ(map.value("65534"), "ALL");
    EXPECT_EQ(map.count("65535"), 0);
}

// One malformed table and its expected messages. The keyword in the text decides which class reads
// it.
struct MalformedTable {
    const char* name;
    QByteArray text;
    QStringList messages;
};

// Found by GoogleTest through argument-dependent lookup, so failures and test listings show the
// case's name and not the bytes of the struct.
void PrintTo(const MalformedTable& c, std::ostream* os)
{
    *os << c.name;
}

class MalformedTables : public ::testing::TestWithParam<MalformedTable> {};

TEST_P(MalformedTables, Report)
{
    Parse p(GetParam().text);
    EXPECT_EQ(p.root.nextToken(), BlockBegin);
    EXPECT_EQ(p.root.nextToken(), Keyword);
    // Copied before a table is built, because the constructor reads on and the lexer's current
    // lexeme changes.
    const std::string keyword = p.lexer.currentLexeme();
    // The casts give the branches a common type, as the conditional operator cannot combine
    // pointers to three different classes by itself. A keyword other than the first two falls to
    // COMPU_VTAB_RANGE.
    Node* table = keyword == "COMPU_TAB"    ? static_cast<Node*>(new COMPU_TAB(&p.root))
                  : keyword == "COMPU_VTAB" ? static_cast<Node*>(new COMPU_VTAB(&p.root))
                                            : static_cast<Node*>(new COMPU_VTAB_RANGE(&p.root));
    p.root.addChildNode(table);
    // Both lists are joined into one text, so a difference in number, order or wording shows in a
    // single comparison.
    EXPECT_EQ(joined(messages(p.errors)), joined(GetParam().messages));
}

// A refused token ends its entry and uses up one of the count. In hex_bounds the three entries are
// 0x1 0 0, then "a", then 1 0x2 "b": two refusals, after which the end matches. With
// count_3_with_two_pairs the third entry swallows /end, so COMPU_TAB is read as an unknown keyword
// and the end is missed. A refused count, as 3.0 in float_count, means that no pairs are read, and
// the first number stands where the end is expected.
INSTANTIATE_TEST_SUITE_P(
    Tables, MalformedTables,
    ::testing::Values(
        MalformedTable{"count_3_with_two_pairs",
                       "/begin COMPU_TAB t \"\" TAB_INTP 3 1 10 2 20 /end COMPU_TAB",
                       {"expected token : Integer or Float \nfind token : BlockEnd", "unknown Keyword : COMPU_TAB",
                        "expected end COMPU_TAB\nfind : Keyword COMPU_TAB"}},
        MalformedTable{"refused_output_value",
                       "/begin COMPU_TAB t \"\" TAB_INTP 3 1 10 2 \"x\" 3 30 /end COMPU_TAB",
                       {"expected token : Integer or Float \nfind token : String"}},
        MalformedTable{"more_pairs_than_counted",
                       "/begin COMPU_TAB t \"\" TAB_INTP 1 1 10 2.0 20 /end COMPU_TAB",
                       {"expected end COMPU_TAB\nfind : Float 2.0"}},
        MalformedTable{"second_default_value",
                       "/begin COMPU_VTAB v \"\" TAB_VERB 0 DEFAULT_VALUE \"a\" DEFAULT_VALUE \"b\" /end COMPU_VTAB",
                       {" Keyword : DEFAULT_VALUE can only be once declared",
                        "expected end COMPU_VTAB\nfind : Keyword DEFAULT_VALUE"}},
        MalformedTable{
            "number_where_the_text_stands",
            "/begin COMPU_VTAB v \"\" TAB_VERB 2 0 1 \"x\" /end COMPU_VTAB",
            {"expected token : String \nfind token : Integer", "expected token : Integer \nfind token : String"}},
        MalformedTable{"format_as_text",
                       "/begin COMPU_VTAB v \"\" TAB_VERB 1 0 \"%1.1\" /end COMPU_VTAB",
                       {"expected token : String \nfind token : StringFormat"}},
        MalformedTable{
            "float_count",
            "/begin COMPU_VTAB v \"\" TAB_VERB 3.0 0 \"a\" /end COMPU_VTAB",
            {"expected token : Integer or Hex\nfind token : Float", "expected end COMPU_VTAB\nfind : Integer 0"}},
        MalformedTable{"default_value_numeric_in_vtab",
                       "/begin COMPU_VTAB v \"\" TAB_VERB 0 DEFAULT_VALUE_NUMERIC 1.0 /end COMPU_VTAB",
                       {"unknown Keyword : DEFAULT_VALUE_NUMERIC",
                        "expected end COMPU_VTAB\nfind : Keyword DEFAULT_VALUE_NUMERIC"}},
        // Hexadecimal bounds are read: what is refused are the tokens in the text's place.
        MalformedTable{
            "hex_bounds",
            "/begin COMPU_VTAB_RANGE r \"\" 3 0x1 0 0 \"a\" 1 0x2 \"b\" /end COMPU_VTAB_RANGE",
            {"expected token : String \nfound token : Integer", "expected token : Integer \nfound token : String"}},
        MalformedTable{"range_text_refused",
                       "/begin COMPU_VTAB_RANGE r \"\" 1 0 1 x /end COMPU_VTAB_RANGE",
                       {"expected token : String \nfound token : Identifier"}},
        // A count far beyond the input stops at the end of the input instead of running on.
        MalformedTable{"huge_count_then_eof",
                       "/begin COMPU_TAB t \"\" TAB_INTP 2000000000 1 10",
                       {"expected token : Integer or Float \nfind token : Eof", "expected end COMPU_TAB\nfind : Eof "}},
        MalformedTable{"huge_vtab_count_then_eof",
                       "/begin COMPU_VTAB v \"\" TAB_VERB 2000000000 1 \"a\"",
                       {"expected token : Integer \nfind token : Eof", "expected end COMPU_VTAB\nfind : Eof "}},
        MalformedTable{
            "huge_range_count_then_eof",
            "/begin COMPU_VTAB_RANGE r \"\" 2000000000 1 2 \"a\"",
            {"expected token : Integer \nfound token : Eof", "expected end COMPU_VTAB_RANGE\nfind : Eof "}}));

} // namespace

// The block keyword protocol, on classes made here from real grammar entries as a block class is made.
#include "a2l_items.h"
#include "a2l_test_util.h"
#include "block.h"

#include <gtest/gtest.h>

using namespace A2lToken;
using a2ltest::messages;
using a2ltest::Parse;

namespace {

// The block has no identifier of its own, only a comment string, so Literal naming gives every
// node of this class the fixed name HEADER. The arguments left out take their defaults.
const BlockClass kHeader{"HEADER", "HEADER", A2lBlockEntry::kHEADER, BlockClass::Naming::Literal, "HEADER"};

// Keeps the result of parseBlock() in complete, so a test can tell a block read to its end from
// one that stopped early. The initializer runs before the constructor body, so it cannot overwrite
// that result.
class TestHeader final : public Block {
public:
    explicit TestHeader(Node* parent) : Block(parent, kHeader) { complete = parseBlock(); }
    bool complete = false;
};

// With no occurrence table given and the factory-first form, a repeated keyword is still refused.
// DeclaredOnce changes only the wording: "can only be declared once" here, "can only be once
// declared" under OnceDeclared.
const BlockClass kModCommon{"MOD_COMMON",
                            "MOD_COMMON",
                            A2lBlockEntry::kMOD_COMMON,
                            BlockClass::Naming::Literal,
                            "MOD_COMMON",
                            nullptr,
                            BlockClass::Form::FactoryFirst,
                            A2lRule::ExactKind,
                            BlockClass::Repeat::DeclaredOnce};

class TestModCommon final : public Block {
public:
    explicit TestModCommon(Node* parent) : Block(parent, kModCommon)
    {
        // Items are sorted only when the block was read to its end. After a failure they stay in
        // the order in which they were read.
        if (parseBlock())
            sortOptionalItems();
    }
};

// The table-first form with a table of its own, and String taken for StringFormat.
const A2lOccurrenceTable kCompuMethodTable{
    {"FORMULA", Occurrence::AtMostOnce},       {"COEFFS", Occurrence::AtMostOnce},
    {"COEFFS_LINEAR", Occurrence::AtMostOnce}, {"COMPU_TAB_REF", Occurrence::AtMostOnce},
    {"REF_UNIT", Occurrence::AtMostOnce},      {"STATUS_STRING_REF", Occurrence::AtMostOnce}};
// Naming::FirstParameter takes the node's name from the first stored value, so the block "cm" is
// found under cm. The substitution lets a String token pass where the grammar asks for
// StringFormat; under ExactKind the format "%6.2f" would be refused. The last argument is the icon
// that iconPath() returns.
const BlockClass kCompuMethod{"COMPU_METHOD",
                              "COMPU_METHOD",
                              A2lBlockEntry::kCOMPU_METHOD,
                              BlockClass::Naming::FirstParameter,
                              "compu_method",
                              &kCompuMethodTable,
                              BlockClass::Form::TableFirst,
                              A2lRule::substitute(String, StringFormat),
                              BlockClass::Repeat::OnceDeclared,
                              ":/icones/CHAR.bmp"};

// The result of parseBlock() is dropped because the tests of this class judge it by the reports
// and the stored values.
class TestCompuMethod final : public Block {
public:
    explicit TestCompuMethod(Node* parent) : Block(parent, kCompuMethod) { parseBlock(); }
};

// A class whose parameter map is Node's although it reads a fixed parameter.
const BlockClass kUnmapped{"UNMAPPED",
                           "UNIT",
                           A2lBlockEntry::kUNIT,
                           BlockClass::Naming::FirstParameter,
                           "unit",
                           nullptr,
                           BlockClass::Form::FactoryFirst,
                           A2lRule::ExactKind,
                           BlockClass::Repeat::OnceDeclared,
                           "",
                           false};

// Differs from the other classes by the final false in its descriptor, which leaves getParameter()
// and parameterMap() without entries although the parameters themselves are stored.
class TestUnmapped final : public Block {
public:
    explicit TestUnmapped(Node* parent) : Block(parent, kUnmapped) { parseBlock(); }
};

// Reads "/begin KEYWORD" as the enclosing loop does, then builds the block on the root.
template <class X>
X* readBlock(Parse& p)
{
    // These two reads must come first: a block's constructor expects the lexer to stand just
    // behind the keyword, and it reads on from there. When the constructor returns, the next token
    // is whatever follows the point where the block ended or gave up.
    EXPECT_EQ(p.root.nextToken(), BlockBegin);
    EXPECT_EQ(p.root.nextToken(), Keyword);
    auto* block = new X(&p.root);
    p.root.addChildNode(block);
    return block;
}

// Covers the whole path of a good block: fixed parameter, optional items, end keyword, and the
// position of the lexer afterwards.
TEST(BlockProtocol, AWellFormedBlock)
{
    Parse p("/begin HEADER \"comment\"\n  VERSION \"V1\" // note\n  PROJECT_NO P1\n/end HEADER rest");
    TestHeader* header = readBlock<TestHeader>(p);
    EXPECT_TRUE(p.errors.isEmpty()) << p.errors.join('|').toStdString();
    EXPECT_TRUE(header->complete);
    EXPECT_STREQ(header->name, "HEADER");
    // The block spans three lines, and its line is the one where it begins, not the one of /end.
    EXPECT_EQ(header->line, 1);
    // String values keep their quotation marks, both in the single lookup and in the map.
    EXPECT_EQ(header->getParameter(QStringLiteral("Comment")), "\"comment\"");
    EXPECT_EQ(header->parameterMap(), (A2lParameterMap{{"Comment", "\"comment\""}}));
    ASSERT_EQ(header->optionalItems().size(), 2);
    // Items stay in file order because this class does not sort. The comment "// note" between
    // them leaves no trace, and PROJECT_NO is named after its value P1.
    EXPECT_STREQ(header->optionalItems()[0]->className(), "VERSION");
    EXPECT_STREQ(header->optionalItems()[1]->name, "P1");
    EXPECT_EQ(header->optionalItems()[0]->parent, header);
    // Reading the word behind "/end HEADER" shows that the block consumed its own end and not one
    // token more.
    EXPECT_EQ(p.root.nextToken(), Identifier);
    EXPECT_EQ(p.lexer.currentLexeme(), "rest");
}

// A repeated keyword is reported, and then the block finds that same keyword where its end should
// stand. That is why one mistake gives two reports.
TEST(BlockProtocol, ASecondOnceKeywordEndsTheBlock)
{
    Parse p("/begin HEADER \"c\"\nVERSION \"1\"\nVERSION \"2\"\n/end HEADER");
    TestHeader* header = readBlock<TestHeader>(p);
    EXPECT_FALSE(header->complete);
    EXPECT_EQ(
        p.errors,
        (QStringList{"HEADER parser detected an error at line 3", " Keyword : VERSION can only be once declared",
                     "HEADER parser detected an error at line 3", "expected end HEADER\nfind : Keyword VERSION"}));
    // The first VERSION is kept and the refused one adds no item. Its value "2" was not consumed,
    // so the next token is a String.
    EXPECT_EQ(header->optionalItems().size(), 1);
    // What follows is the enclosing block's.
    EXPECT_EQ(p.root.nextToken(), String);
}

// One malformed HEADER and the messages expected from it, without the headers that carry line
// numbers.
struct Refusal {
    const char* name;
    const char* text;
    QStringList messages;
};

// GoogleTest finds this function by argument-dependent lookup and prints the case's name in place
// of the raw bytes of the struct. It must therefore stay in the namespace of Refusal.
void PrintTo(const Refusal& c, std::ostream* os)
{
    *os << c.name;
}

class HeaderRefusals : public ::testing::TestWithParam<Refusal> {};

// The returned block is ignored, since only the messages and their order count here.
TEST_P(HeaderRefusals, Report)
{
    Parse p(GetParam().text);
    readBlock<TestHeader>(p);
    EXPECT_EQ(messages(p.errors), GetParam().messages);
}

// A refused parameter still consumes its token. In comment_without_quotes the word "comment" is
// used up, "/end HEADER" then closes the block, and one message is enough. In comment_missing the
// token used up is /end itself, so HEADER is next read as an optional keyword, is unknown, and
// also stands where the end was expected: three messages. Behind /begin only block keywords count,
// so PROJECT_NO is unknown there although it is a valid item without /begin.
INSTANTIATE_TEST_SUITE_P(
    Header, HeaderRefusals,
    ::testing::Values(
        Refusal{"unknown_item",
                "/begin HEADER \"c\" ECU_ADDRESS 0x1 /end HEADER",
                {"unknown Keyword : ECU_ADDRESS", "expected end HEADER\nfind : Keyword ECU_ADDRESS"}},
        Refusal{"item_written_as_a_block",
                "/begin HEADER \"c\" /begin PROJECT_NO x /end PROJECT_NO /end HEADER",
                {"unknown Keyword : PROJECT_NO", "expected end HEADER\nfind : Keyword PROJECT_NO"}},
        Refusal{"begin_then_a_name",
                "/begin HEADER \"c\" /begin foo /end foo /end HEADER",
                {"expected token : BlockBegin or Keyword\nfind token : Identifier",
                 "expected end HEADER\nfind : Identifier foo"}},
        Refusal{"lower_case_keyword",
                "/begin HEADER \"c\" version \"1\" /end HEADER",
                {"expected end HEADER\nfind : Identifier version"}},
        Refusal{"other_end",
                "/begin HEADER \"c\" /end PROJECT",
                {"expected token : BlockEnd HEADER\nfind token : Keyword PROJECT"}},
        Refusal{
            "end_without_keyword", "/begin HEADER \"c\" /end", {"expected token : BlockEnd HEADER\nfind token : Eof"}},
        Refusal{"end_of_input", "/begin HEADER \"c\" VERSION \"1\"", {"expected end HEADER\nfind : Eof "}},
        Refusal{"comment_without_quotes",
                "/begin HEADER comment /end HEADER",
                {"expected token : String\nfind token : Identifier"}},
        Refusal{"comment_missing",
                "/begin HEADER /end HEADER",
                {"expected token : String\nfind token : BlockEnd\nthe parameter Comment is missing where /end stands",
                 "unknown Keyword : HEADER", "expected end HEADER\nfind : Keyword HEADER"}}));

// The two lookups answer a missing value differently: parameterByName() with a null pointer,
// getParameter() with an empty string. The name survives because Literal naming does not depend on
// a stored value.
TEST(BlockProtocol, ARefusedParameterStoresNothing)
{
    Parse p("/begin HEADER comment /end HEADER");
    TestHeader* header = readBlock<TestHeader>(p);
    EXPECT_EQ(header->parameterCount(), 0);
    EXPECT_EQ(header->parameterByName("Comment"), nullptr);
    EXPECT_EQ(header->getParameter(QStringLiteral("Comment")), "");
    EXPECT_TRUE(header->parameterMap().isEmpty());
    EXPECT_STREQ(header->name, "HEADER");
}

TEST(BlockProtocol, DeclaredOnceWordingAndSortedItems)
{
    // Both blocks stand in one input and are read in turn by the same lexer, so the second
    // readBlock() starts right behind the first "/end MOD_COMMON".
    Parse p("/begin MOD_COMMON \"\" ALIGNMENT_WORD 2 BYTE_ORDER MSB_LAST ALIGNMENT_FLOAT64_IEEE 8 DATA_SIZE 16\n"
            "  ALIGNMENT_INT64 8 DEPOSIT ABSOLUTE S_REC_LAYOUT RL /end MOD_COMMON\n"
            "/begin MOD_COMMON \"\" ALIGNMENT_BYTE 1 ALIGNMENT_BYTE 1 /end MOD_COMMON");
    TestModCommon* sorted = readBlock<TestModCommon>(p);
    // Both blocks report into the same list, so it has to be empty here for the comparison after
    // the second block to hold only that block's messages.
    ASSERT_TRUE(p.errors.isEmpty()) << p.errors.join('|').toStdString();
    std::vector<std::string> names;
    for (const Item* item : sorted->optionalItems())
        names.push_back(item->name);
    // The order is that of the bytes in the names: digits, then capitals, then small letters. Some
    // items are named after their value, as DATA_SIZE 16 is "16" and DEPOSIT is "ABSOLUTE", so
    // they do not sort by keyword. The lower-case "alignment_word" comes last although it was
    // written first.
    EXPECT_EQ(names, (std::vector<std::string>{"16", "ABSOLUTE", "ALIGNMENT_FLOAT64_IEEE", "ALIGNMENT_INT64",
                                               "BYTE_ORDER", "RL", "alignment_word"}));
    TestModCommon* repeated = readBlock<TestModCommon>(p);
    EXPECT_EQ(messages(p.errors), (QStringList{" Keyword : ALIGNMENT_BYTE can only be declared once",
                                               "expected end MOD_COMMON\nfind : Keyword ALIGNMENT_BYTE"}));
    EXPECT_EQ(repeated->optionalItems().size(), 1);
}

TEST(BlockProtocol, TableFirstForm)
{
    // REF_UNIT after /begin passes the table and finds no block factory; the format is a plain string.
    Parse p("/begin COMPU_METHOD cm \"speed\" RAT_FUNC \"%6.2f\" \"km/h\" COEFFS 0 1 0 0 0 1\n"
            "/begin REF_UNIT /end COMPU_METHOD");
    TestCompuMethod* method = readBlock<TestCompuMethod>(p);
    // REF_UNIT is listed in the table, yet the table permits only the keyword. Behind /begin a
    // block factory is needed too, and without one the keyword counts as unknown.
    EXPECT_EQ(messages(p.errors),
              (QStringList{"unknown Keyword : REF_UNIT", "expected end COMPU_METHOD\nfind : Keyword REF_UNIT"}));
    EXPECT_STREQ(method->name, "cm");
    EXPECT_EQ(method->getParameter(QStringLiteral("Format")), "\"%6.2f\"");
    EXPECT_EQ(method->getParameter(QStringLiteral("Unit")), "\"km/h\"");
    EXPECT_EQ(method->iconPath(), ":/icones/CHAR.bmp");
    // The item is found by the capital and by the small spelling of its keyword. float6 is the
    // last of the six coefficients 0 1 0 0 0 1.
    ASSERT_NE(method->getItem(QStringLiteral("COEFFS")), nullptr);
    EXPECT_STREQ(method->getItem(QStringLiteral("coeffs"))->parameterByName("float6"), "1");
}

// A table shorter than the factory maps: the factory-first form calls a mapped keyword that the table lacks a
// second declaration, the table-first form an unknown keyword.
const A2lOccurrenceTable kVersionOnly{{"VERSION", Occurrence::AtMostOnce}};
// Apart from the form, this descriptor and the next hold the same values, so a difference in the
// reports can come only from the order in which table and factory maps are asked.
const BlockClass kFactoryFirst{"HEADER", "HEADER",      A2lBlockEntry::kHEADER,        BlockClass::Naming::Literal,
                               "HEADER", &kVersionOnly, BlockClass::Form::FactoryFirst};
const BlockClass kTableFirst{"HEADER", "HEADER",      A2lBlockEntry::kHEADER,      BlockClass::Naming::Literal,
                             "HEADER", &kVersionOnly, BlockClass::Form::TableFirst};

// Taking the descriptor as a reference parameter gives a separate class for each one without
// repeating the body. The argument must be an object with static storage duration, as the
// constants above are.
template <const BlockClass& C>
class FormHeader final : public Block {
public:
    explicit FormHeader(Node* parent) : Block(parent, C) { parseBlock(); }
};

TEST(BlockProtocol, FormsDifferOnAKeywordTheTableLacks)
{
    // The same block is written twice, once for each form.
    Parse p("/begin HEADER \"\" PROJECT_NO p /end HEADER /begin HEADER \"\" PROJECT_NO p /end HEADER");
    readBlock<FormHeader<kFactoryFirst>>(p);
    EXPECT_EQ(messages(p.errors).first(), " Keyword : PROJECT_NO can only be once declared");
    // Cleared so that first() below is a message of the second block.
    p.errors.clear();
    // The first block gave up behind PROJECT_NO. The loop passes over "p" up to /end, and the read
    // after it takes the word HEADER, so that readBlock() meets the second /begin. The loop stops
    // at BlockEnd only, so the input must contain one.
    while (p.root.nextToken() != BlockEnd) {
    }
    p.root.nextToken();
    readBlock<FormHeader<kTableFirst>>(p);
    EXPECT_EQ(messages(p.errors).first(), "unknown Keyword : PROJECT_NO");
}

TEST(BlockProtocol, AShiftedParameterListAndTheFirstStoredName)
{
    // The name is refused: every later value answers to the name before its own, the last name to nothing.
    Parse p("/begin COMPU_METHOD \"x\" \"speed\" IDENTICAL \"%4.1\" \"rpm\" /end COMPU_METHOD");
    // The refused "x" is consumed but not stored, and reading continues with the next parameter.
    // Four values remain for five names: "speed", IDENTICAL, "%4.1" and "rpm" move up one place
    // each.
    TestCompuMethod* method = readBlock<TestCompuMethod>(p);
    EXPECT_EQ(messages(p.errors), QStringList{"expected token : Identifier\nfind token : String"});
    // FirstParameter naming uses the first value that was stored, not the first that was written,
    // so the name is the long text with its quotation marks.
    EXPECT_STREQ(method->name, "\"speed\"");
    EXPECT_STREQ(method->parameterByName("Name"), "\"speed\"");
    EXPECT_STREQ(method->parameterByName("LongIdentifier"), "IDENTICAL");
    EXPECT_EQ(method->parameterByName("Unit"), nullptr);
    // The map has entries only for names that have a value, hence four and not five.
    EXPECT_EQ(method->parameterMap().size(), 4);
}

// The stored parameters and the parameter map are separate views: parameterByName() finds the
// value here, while getParameter() depends on the map and answers with an empty string.
TEST(BlockProtocol, AnUnmappedClassAnswersNoParameter)
{
    Parse p("/begin UNIT kmh \"\" \"km/h\" DERIVED /end UNIT");
    TestUnmapped* unit = readBlock<TestUnmapped>(p);
    ASSERT_TRUE(p.errors.isEmpty()) << p.errors.join('|').toStdString();
    EXPECT_STREQ(unit->name, "kmh");
    EXPECT_STREQ(unit->parameterByName("Name"), "kmh");
    EXPECT_EQ(unit->getParameter(QStringLiteral("Name")), "");
    EXPECT_TRUE(unit->parameterMap().isEmpty());
}

// Stops at the naming and the type name, so the table, form, token rule and repeat wording are the
// defaults.
const BlockClass kRecordLayout{"RECORD_LAYOUT", "RECORD_LAYOUT", A2lBlockEntry::kRECORD_LAYOUT,
                               BlockClass::Naming::FirstParameter, "record_layout"};

class TestRecordLayout final : public Block {
public:
    explicit TestRecordLayout(Node* parent) : Block(parent, kRecordLayout) { parseBlock(); }
};

TEST(BlockProtocol, AFlagReadsNothingAndTheLoopGoesOn)
{
    // RECORD_LAYOUT is no keyword of the lexer, so the block is built directly behind its word.
    Parse p("RL STATIC_RECORD_LAYOUT FNC_VALUES 1 UBYTE COLUMN_DIR DIRECT /end RECORD_LAYOUT");
    // Built on the stack and declared after the Parse, so it is destroyed before the root and the
    // lexer it refers to.
    TestRecordLayout layout(&p.root);
    // The end is refused although the word is right: the check wants a keyword token, and this
    // lexer gives RECORD_LAYOUT as an identifier.
    EXPECT_EQ(messages(p.errors),
              (QStringList{"expected token : BlockEnd RECORD_LAYOUT\nfind token : Identifier RECORD_LAYOUT"}));
    EXPECT_STREQ(layout.name, "RL");
    // The flag counts as an item but has an empty name because it has no value. FNC_VALUES behind
    // it is read in full, which shows that the flag took no token from it. The parameter name
    // "Addesstype" must be written exactly so.
    ASSERT_EQ(layout.optionalItems().size(), 2);
    EXPECT_STREQ(layout.optionalItems()[0]->name, "");
    EXPECT_STREQ(layout.optionalItems()[1]->parameterByName("Addesstype"), "DIRECT");
}

// A container keeps its blocks of one keyword under a grouping node named after the keyword.
class TestContainer final : public Block {
public:
    // Does not parse, so the tokens are left for the blocks that addToGroup() builds. The
    // using-declaration makes that member callable from the test.
    explicit TestContainer(Node* parent) : Block(parent, kHeader) {}
    using Block::addToGroup;
};

TEST(BlockProtocol, GroupingNodes)
{
    // The input begins behind "/begin HEADER", where a block's constructor expects the lexer. The
    // second block follows without /begin because no loop is there to read it.
    Parse p("\"one\" /end HEADER \"two\" /end HEADER");
    TestContainer container(&p.root);
    container.name = "container";
    const A2lOptional<Node> row{"HEADER", p.lexer.keywords().find("HEADER"), Occurrence::AnyNumber,
                                &Factory<Node, TestHeader>::instance};
    // The first call creates the grouping node and the second finds it again, so the container has
    // one child and the group has two.
    container.addToGroup(row);
    container.addToGroup(row);
    ASSERT_EQ(container.childCount(), 1);
    Node* group = container.getNode(QStringLiteral("HEADER"));
    ASSERT_NE(group, nullptr);
    EXPECT_STREQ(group->className(), "Node");
    EXPECT_EQ(group->parent, &container);
    EXPECT_EQ(group->lexer, &p.lexer);
    ASSERT_EQ(group->childCount(), 2);
    // The blocks have the group as parent, not the container, and they keep the order in which
    // they were read.
    EXPECT_EQ(group->child(1)->parent, group);
    EXPECT_EQ(group->child(1)->getParameter(QStringLiteral("Comment")), "\"two\"");
    EXPECT_TRUE(p.errors.isEmpty()) << p.errors.join('|').toStdString();
}

} // namespace

namespace {

// Opens the skipping members to the tests. It does not parse on construction, so the test decides
// where the skip begins.
class Skipping final : public Block {
public:
    explicit Skipping(Node* parent) : Block(parent, kHeader) {}
    using Block::Skip;
    using Block::skipTo;
};

TEST(BlockProtocol, SkipToTheEndOfANamedBlock)
{
    // The name is taken from the lexeme, which the next token replaces.
    Parse p("CHARACTERISTIC c \"\" /begin AXIS_DESCR /end AXIS_DESCR /end MEASUREMENT /end CHARACTERISTIC after");
    Skipping skipping(&p.root);
    ASSERT_EQ(p.root.nextToken(), Identifier);
    // Neither the nested AXIS_DESCR pair nor the stray "/end MEASUREMENT" ends the skip; only
    // "/end CHARACTERISTIC" does, and it is consumed. The name passed in has to outlive the lexeme
    // it came from.
    EXPECT_EQ(skipping.skipTo(p.lexer.lexeme()), Skipping::Skip::Closed);
    EXPECT_EQ(p.root.nextToken(), Identifier);
    EXPECT_EQ(p.lexer.currentLexeme(), "after");
    // Only "after" had been left, so no matching end can be found. Running out of input is told by
    // the result alone and adds no report.
    EXPECT_EQ(skipping.skipTo("CHARACTERISTIC"), Skipping::Skip::EndOfInput);
    EXPECT_TRUE(p.errors.isEmpty());
}

TEST(BlockProtocol, ASkipEndsWhereItsBlockCannotGoOn)
{
    struct Case {
        const char* what;
        QByteArray text;
        bool stopAtBadToken;
        Skipping::Skip result;
        TokenKind next; // the token read after the skip
        const char* nextLexeme;
    };
    // When a module block stops the skip, its /begin is given back: the next token is /begin
    // again, so the enclosing loop can read that block normally. In the VENDOR case the inner pair
    // raises and lowers the depth, and only the second /end closes. The unterminated string is a
    // bad token; the skip stops behind it when asked to, and otherwise runs on to the end.
    const Case cases[] = {
        {"a block that stands only in a module", "x /begin MEASUREMENT m", false, Skipping::Skip::ModuleBlock,
         BlockBegin, "/begin"},
        {"a second block of the skipped name", "x /begin CHARACTERISTIC c", false, Skipping::Skip::ModuleBlock,
         BlockBegin, "/begin"},
        {"a vendor block of the skipped name counts", "/begin VENDOR /end VENDOR /end VENDOR x", false,
         Skipping::Skip::Closed, Identifier, "x"},
        {"a bad token, where asked for", "0x10 \"open\n/end VENDOR", true, Skipping::Skip::BadToken, BlockEnd, "/end"},
        {"a bad token, where not asked for", "0x10 \"open\n/end VENDOR x", false, Skipping::Skip::Closed, Identifier,
         "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Parse p(c.text);
        Skipping skipping(&p.root);
        // The name is derived from the input. The first case has no CHARACTERISTIC in it and so
        // skips VENDOR, which shows that a module block ends the skip of a different block too.
        const std::string name = c.text.contains("CHARACTERISTIC") ? "CHARACTERISTIC" : "VENDOR";
        EXPECT_EQ(skipping.skipTo(name, c.stopAtBadToken), c.result);
        // The token must be read before the lexeme is compared, since currentLexeme() belongs to
        // the token read last.
        EXPECT_EQ(p.root.nextToken(), c.next);
        EXPECT_EQ(p.lexer.currentLexeme(), c.nextLexeme);
    }
}

} // namespace

// The block keyword classes on whole files: the tree a file leaves, and the error lists of malformed snippets.
#include "a2l_blocks.h"
#include "a2l_items.h"
#include "a2l_lexer.h"
#include "a2l_test_util.h"
#include "test_output.h"
#include "work_project.h"

#include <QFileInfo>
#include <gtest/gtest.h>

#include <memory>

using namespace A2lToken;
using a2ltest::childNames;
using a2ltest::itemNames;
using a2ltest::Names;

namespace {

// Parses text as a whole file: the root owns the lexer and the error list.
struct FileParse {
    // Building the root does the parsing. No test makes a further parse call, so once this
    // constructor returns the tree, the errors and the lexer's warnings are all there to check.
    // The two raw objects come first because the root needs both.
    explicit FileParse(const QByteArray& text) : errors(new QStringList), lexer(new A2lLexer(text))
    {
        // Must stay ahead of the next line: the parse runs inside the A2LFILE constructor, and its
        // reports carry line numbers that the tests compare exactly.
        lexer->resetLine();
        // The text reaches the parser through the lexer, so no file test.a2l has to exist on disk.
        root = std::make_unique<A2LFILE>(nullptr, lexer, errors, QStringLiteral("test.a2l"));
    }
    // Both raw pointers are borrowed once root exists. They stay valid as long as root lives, so a
    // test must not read them after resetting root, and deleting them here would free them twice.
    QStringList* errors;
    A2lLexer* lexer;
    std::unique_ptr<A2LFILE> root;
};

// Takes the longer way through WorkProject, so the reading of a real file and the output text are
// checked along with the tree. The tests further down parse text held in memory through FileParse.
TEST(A2lFile, TheEngineFixtureLeavesTheTreeTheImportReads)
{
    WorkProject project(vkdtest::fixturePath(QStringLiteral("a2l/engine.a2l")), QString());
    project.parse();
    // Stops the test if the parse failed, printing the output text as the reason. The checks below
    // follow pointers into the tree and would have nothing to stand on.
    ASSERT_TRUE(project.isOk()) << project.outputText().join('\n').toStdString();
    EXPECT_EQ(project.outputText().size(), 2);
    EXPECT_EQ(project.outputText().first(), "file parsed with success ...");

    // The cast is unchecked. It relies on the assertion above that the project was parsed, and on
    // WorkProject using an A2LFILE as its root.
    auto* root = static_cast<A2LFILE*>(project.root());
    // The root carries the bare file name without the directory: a2l/engine.a2l becomes
    // engine.a2l.
    EXPECT_STREQ(root->name, "engine.a2l");
    // A version is kept as text, its two integers joined by one blank, so ASAP2_VERSION 1 61 is
    // compared with "1 61" and not with a number.
    EXPECT_EQ(root->versions().at("ASAP2_VERSION"), "1 61");
    EXPECT_EQ(root->versions().at("A2ML_VERSION"), "1 31");
    PROJECT* p = root->getProject();
    ASSERT_NE(p, nullptr);
    // childNames gives the whole list, so an unexpected additional child fails the check just as a
    // missing one does.
    EXPECT_EQ(childNames(root), Names{"ENGINE"});
    // The outer parentheses are needed when a braced list has a comma: the preprocessor does not
    // treat braces as grouping and would split the list into extra macro arguments. A list of one
    // name, as in the line above, does without them.
    EXPECT_EQ(childNames(p), (Names{"HEADER", "MODULE"}));
    EXPECT_EQ(p->iconPath(), ":/icones/MacHD.png");
    // A string keeps its quotation marks in the tree while a bare word such as P4711 has none, so
    // the expected text needs the escaped quotes.
    EXPECT_EQ(itemNames(p->getChild(QStringLiteral("HEADER"), true)), (Names{"\"V1.0\"", "P4711"}));

    const QList<Node*> modules = p->getModules();
    // The size is asserted, not just expected, because the next line takes element 0 and an index
    // beyond the end of a QList is not a recoverable error.
    ASSERT_EQ(modules.size(), 1);
    const Node* module = modules[0];
    EXPECT_STREQ(module->name, "ENGINE_ECU");
    EXPECT_EQ(module->getParameter(QStringLiteral("LongIdentifier")), "\"engine ECU\"");
    // CHARACTERISTIC, AXIS_PTS, FUNCTION, GROUP, MOD_PAR and RECORD_LAYOUT arrive as names, not keywords: passed
    // over. The rest in name order, each grouping node's blocks too.
    EXPECT_EQ(childNames(module), (Names{"A2ML", "COMPU_METHOD", "IF_DATA", "MEASUREMENT", "MOD_COMMON", "UNIT"}));
    EXPECT_EQ(childNames(module->getNode(QStringLiteral("MEASUREMENT"))), (Names{"B_ON", "N_ENG", "T_OIL"}));
    EXPECT_EQ(childNames(module->getNode(QStringLiteral("COMPU_METHOD"))), (Names{"CM_IDENT", "CM_RPM", "CM_TEMP"}));
    EXPECT_EQ(childNames(module->getNode(QStringLiteral("IF_DATA"))), Names{"VENDOR_X"});
    // The vendor's interface data leaves a node with its name but no children below it.
    EXPECT_TRUE(module->getNode(QStringLiteral("IF_DATA"))->child(0)->children().isEmpty());

    // A measurement: parameters, items in file order, children sorted (BIT_OPERATION before XCP).
    const Node* speed = module->getNode(QStringLiteral("MEASUREMENT"))->getChild(QStringLiteral("N_ENG"), true);
    ASSERT_NE(speed, nullptr);
    EXPECT_EQ(speed->getParameter(QStringLiteral("DataType")), "UWORD");
    // Parameters are held as the text that stood in the file. The limit is the string "8000", and
    // turning it into a number is left to the reader of the tree.
    EXPECT_EQ(speed->getParameter(QStringLiteral("UpperLimit")), "8000");
    EXPECT_EQ(itemNames(speed), (Names{"ecu_address", "BYTE_ORDER"}));
    EXPECT_EQ(childNames(speed), (Names{"BIT_OPERATION", "XCP"}));
    // The item is listed above as ecu_address but is found here as ECU_ADDRESS, so the lookup does
    // not depend on case. The std::string on the right makes the comparison one of characters; two
    // plain char pointers would be compared by address.
    EXPECT_EQ(speed->getItem(QStringLiteral("ECU_ADDRESS"))->parameterByName("Address"), std::string("0x1234"));
    const Node* bits = speed->getNode(QStringLiteral("BIT_OPERATION"));
    ASSERT_NE(bits, nullptr);
    EXPECT_STREQ(bits->getItem(QStringLiteral("bit_operation_shift_right"))->parameterByName("ShiftRight"), "4");
    EXPECT_NE(bits->getItem(QStringLiteral("bit_operation_sign_extend")), nullptr);
    // An optional item that the file does not give is reported as a null pointer, so callers have
    // to test the result before they ask for a parameter.
    EXPECT_EQ(bits->getItem(QStringLiteral("bit_operation_shift_left")), nullptr);
    // A path with a slash goes through the grouping node in one call: first MEASUREMENT, then the
    // block T_OIL below it.
    const Node* oil = module->getNode(QStringLiteral("MEASUREMENT/T_OIL"));
    ASSERT_NE(oil, nullptr);
    // The literal is cut in two after \xB0 because a hex escape takes in all the hex digits that
    // follow, and C is one of them. Written together, it would be read as the single escape \xB0C.
    // The byte B0 is the degree sign in Latin-1, so the unit is expected in the file's own
    // one-byte form, not as UTF-8.
    EXPECT_STREQ(oil->getItem(QStringLiteral("phys_unit"))->parameterByName("phys_unit"), "\"\xB0"
                                                                                          "C\"");

    // Module-wide settings sorted by item name; conversion methods with their formula.
    const Node* common = module->getNode(QStringLiteral("MOD_COMMON"));
    // The order is by character code, in which capitals come before small letters. That is why
    // alignment_byte stands last, although it would come second in a dictionary order.
    EXPECT_EQ(itemNames(common), (Names{"ABSOLUTE", "BYTE_ORDER", "alignment_byte"}));
    const Node* temp = module->getNode(QStringLiteral("COMPU_METHOD/CM_TEMP"));
    ASSERT_NE(temp, nullptr);
    EXPECT_EQ(temp->getParameter(QStringLiteral("ConversionType")), "FORM");
    const Node* formula = temp->getChild(QStringLiteral("formula"), false);
    ASSERT_NE(formula, nullptr);
    EXPECT_EQ(formula->getParameter(QStringLiteral("formula")), "\"X1*0.1-40\"");
    // The inverse formula is an item whose name is the formula text itself, quotes included. The
    // two belong together: 400 gives 400*0.1-40 = 0, and (0+40)*10 leads back to 400.
    EXPECT_EQ(itemNames(formula), Names{"\"(X1+40)*10\""});
    const Node* rpm = module->getNode(QStringLiteral("UNIT/U_RPM"));
    ASSERT_NE(rpm, nullptr);
    EXPECT_EQ(rpm->getParameter(QStringLiteral("Type")), "DERIVED");
    EXPECT_EQ(itemNames(rpm), (Names{"U_HZ", "UNIT_CONVERSION"}));
}

// A chunked file: the module begins with CHUNKstart and ends with CHUNKend, which ends the project as well and is
// then read by the root; the tree is that of the usual form.
TEST(A2lFile, ChunkMarkersCloseTheModuleAndTheProject)
{
    // The text has neither /end MODULE nor /end PROJECT, so CHUNKend has to close both. The
    // measurements are written b before a to show that sorting takes place here too.
    FileParse f("ASAP2_VERSION 1 61\n/begin PROJECT p \"\"\n/begin MODULE CHUNKstart m \"\"\n"
                "/begin MEASUREMENT b \"\" UBYTE c 1 0 0 1 /end MEASUREMENT\n"
                "/begin MEASUREMENT a \"\" UBYTE c 1 0 0 1 /end MEASUREMENT\nCHUNKend\n");
    EXPECT_TRUE(f.errors->isEmpty()) << f.errors->join('\n').toStdString();
    // The module's name is the identifier after the marker. If CHUNKstart were taken for the name,
    // the check on "m" below would fail.
    const QList<Node*> modules = f.root->getProject()->getModules();
    ASSERT_EQ(modules.size(), 1);
    EXPECT_STREQ(modules[0]->name, "m");
    EXPECT_EQ(childNames(modules[0]->getNode(QStringLiteral("MEASUREMENT"))), (Names{"a", "b"}));
    // Asks the lexer for one more token after the parse. Eof shows that CHUNKend was used up and
    // nothing was left unread.
    EXPECT_EQ(f.lexer->getNextToken(), Eof);
}

// Modules differ from the blocks inside them, which come out sorted by name. The names z, a, m are
// in neither rising nor falling order, so a sort in either direction would be noticed.
TEST(A2lFile, ModulesInFileOrderUnderOneGroup)
{
    FileParse f("ASAP2_VERSION 1 61 /begin PROJECT p \"\" /begin MODULE z \"\" /end MODULE "
                "/begin MODULE a \"\" /end MODULE /begin MODULE m \"\" /end MODULE /end PROJECT");
    EXPECT_TRUE(f.errors->isEmpty()) << f.errors->join('\n').toStdString();
    Names names;
    for (const Node* module : f.root->getProject()->getModules())
        names.push_back(module->name);
    EXPECT_EQ(names, (Names{"z", "a", "m"}));
    EXPECT_TRUE(f.root->hasModules());
}

// Looks just at the tree and leaves the error list unchecked. The module still has to be there,
// and its name has to be an empty string: EXPECT_STREQ treats a null pointer as different from "".
TEST(A2lFile, ANamelessModuleIsNamedEmpty)
{
    FileParse f("ASAP2_VERSION 1 61 /begin PROJECT p \"\" /begin MODULE /end MODULE /end PROJECT");
    const QList<Node*> modules = f.root->getProject()->getModules();
    ASSERT_EQ(modules.size(), 1);
    EXPECT_STREQ(modules[0]->name, "");
}

// One case of the table tests. The text is a QByteArray because a case may hold a NUL byte, at
// which a plain C string would end.
struct MalformedFile {
    const char* name;
    QByteArray text;
    // Entries come in pairs, a header and then its message, in the order of the reports. Two
    // reports therefore make four entries.
    QStringList errors; // the whole list: header and message for each report
};

// GoogleTest finds this function through the namespace of its argument, so it has to stay beside
// MalformedFile. The suites pass no name generator and their tests are merely numbered; the name
// printed here tells which case failed. It also keeps inputs of a megabyte out of the test output.
void PrintTo(const MalformedFile& c, std::ostream* os)
{
    *os << c.name;
}

// Adds nothing to its base. One fixture class lets all the suites below share the single test
// body, and the first argument of each suite tells them apart.
class MalformedFiles : public ::testing::TestWithParam<MalformedFile> {};

TEST_P(MalformedFiles, ReportExactly)
{
    FileParse f(GetParam().text);
    // Joining the list makes one comparison cover the number, order and wording of the reports. An
    // additional report caused by an earlier one fails the case too, so a change in how a reader
    // recovers shows up here.
    EXPECT_EQ(f.errors->join(QLatin1Char('|')).toStdString(), GetParam().errors.join(QLatin1Char('|')).toStdString());
}

// Lines 1 to 3 open a project and a module; the snippet starts on line 4.
QByteArray inModule(const QByteArray& snippet)
{
    return "ASAP2_VERSION 1 61\n/begin PROJECT p \"\"\n/begin MODULE m \"\"\n" + snippet
           + "\n/end MODULE\n/end PROJECT\n";
}

// The number is the line the lexer had reached when the report was made, not the line where the
// block began. An error noticed on reading the next token thus names that token's line.
QString header(const char* cls, int line)
{
    return QString::fromLatin1(cls) + QLatin1String(" parser detected an error at line ") + QString::number(line);
}

INSTANTIATE_TEST_SUITE_P(
    Root, MalformedFiles,
    ::testing::Values(
        MalformedFile{"empty_file", "", {header("A2LFILE", 1), "ASAP2 parser : the file is empty"}},
        MalformedFile{"blanks_and_comments_only",
                      "\n  // nothing\n/* here */\n",
                      {header("A2LFILE", 4), "ASAP2 parser : the file holds no A2L text"}},
        MalformedFile{"random_bytes",
                      QByteArray("@\n").repeated(200),
                      {header("A2LFILE", 130),
                       "ASAP2 parser : wrong ASAP2 file format at line 130\nexpected token : BlockBegin or Keyword\n"
                       "find token : Unknown\n(a character that starts no A2L token: @)"}},
        MalformedFile{"a_keyword_before_the_project",
                      "MODULE /begin PROJECT p \"\" /end PROJECT",
                      {header("A2LFILE", 1), "ASAP2 parser : wrong ASAP2 file format at line 1\nexpected token : "
                                             "Keyword (ASAP2_VERSION or A2ML_VERSION)\nfind token : Keyword (MODULE)"}},
        MalformedFile{"version_twice",
                      "ASAP2_VERSION 1 61\nASAP2_VERSION 1 70\nA2ML_VERSION 1 31\n/begin PROJECT p \"\""
                      "\n/end PROJECT",
                      {header("A2LFILE", 2), "ASAP2 parser ASAP2_VERSION already defined"}},
        MalformedFile{"version_without_second_integer",
                      "ASAP2_VERSION 1\n/begin PROJECT p \"\" /end PROJECT",
                      {header("A2LFILE", 2),
                       "ASAP2 parser : getAsap2Version - did not find an Integer where one "
                       "            should be...",
                       header("A2LFILE", 2),
                       "ASAP2 parser : wrong ASAP2 file format at line 2\nexpected token : "
                       "Keyword (ASAP2_VERSION or A2ML_VERSION)\nfind token : Keyword (PROJECT)"}},
        MalformedFile{
            "a2ml_version_without_integer",
            "A2ML_VERSION x\n/begin PROJECT p \"\" /end PROJECT",
            {header("A2LFILE", 1), "ASAP2 parser : getA2mlVersion() - No Integer found where one should be.."}},
        MalformedFile{"something_else_after_begin",
                      "ASAP2_VERSION 1 61 /begin MODULE m \"\" /end MODULE",
                      {header("A2LFILE", 1), "ASAP2 parser : wrong ASAP2 file format at line 1\nexpected token : "
                                             "Identifier (PROJECT)\nfind token : Keyword (MODULE)"}}));

// Shows the two forms of the closing message. "expected end X" means that some token other than
// /end was met; "expected token : BlockEnd X" means that /end was met but closes another block. A
// block that gives up leaves the rest to its parent, which reports in its turn: in
// item_directly_in_module the module stops at ECU_ADDRESS and the project then meets the value
// 0x10.
INSTANTIATE_TEST_SUITE_P(
    ProjectAndModule, MalformedFiles,
    ::testing::Values(MalformedFile{"second_header",
                                    "ASAP2_VERSION 1 61\n/begin PROJECT p \"\"\n/begin HEADER \"\" /end HEADER\n"
                                    "/begin HEADER \"\" /end HEADER\n/end PROJECT",
                                    {header("PROJECT", 4), " Keyword : HEADER can only be once declared",
                                     header("PROJECT", 4), "expected end PROJECT\nfind : Keyword HEADER"}},
                      MalformedFile{
                          "project_closed_by_another_keyword",
                          "ASAP2_VERSION 1 61\n/begin PROJECT p \"\"\n/end MODULE",
                          {header("PROJECT", 3), "expected token : BlockEnd PROJECT\nfind token : Keyword MODULE"}},
                      MalformedFile{"unclosed_vendor_block",
                                    "ASAP2_VERSION 1 61\n/begin PROJECT p \"\"\n/begin VENDOR 1 2\n",
                                    {header("PROJECT", 3),
                                     "the block VENDOR that begins at line 3 is not closed: /end VENDOR is missing "
                                     "before the end of the file",
                                     header("PROJECT", 4), "expected end PROJECT\nfind : Eof "}},
                      MalformedFile{"second_mod_common",
                                    inModule("/begin MOD_COMMON \"\" /end MOD_COMMON\n"
                                             "/begin MOD_COMMON \"\" /end MOD_COMMON"),
                                    {header("MODULE", 5), " Keyword : MOD_COMMON can only be once declared",
                                     header("MODULE", 5), "expected end MODULE\nfind : Keyword MOD_COMMON",
                                     header("PROJECT", 5), "expected end PROJECT\nfind : String \"\""}},
                      MalformedFile{"item_directly_in_module",
                                    inModule("ECU_ADDRESS 0x10"),
                                    {header("MODULE", 4), "unknown Keyword : ECU_ADDRESS", header("MODULE", 4),
                                     "expected end MODULE\nfind : Keyword ECU_ADDRESS", header("PROJECT", 4),
                                     "expected end PROJECT\nfind : Hex 0x10"}}));

INSTANTIATE_TEST_SUITE_P(
    Measurement, MalformedFiles,
    ::testing::Values(
        MalformedFile{"resolution_as_float",
                      inModule("/begin MEASUREMENT n \"\" UWORD c 0.1 1 0 10 /end MEASUREMENT"),
                      {header("MEASUREMENT", 4), "expected token : Integer\nfind token : Float"}},
        MalformedFile{"error_mask_without_value",
                      inModule("/begin MEASUREMENT n \"\" UWORD c 1 1 0 1\nERROR_MASK\n/end MEASUREMENT"),
                      {header("MEASUREMENT", 6), "unknown Keyword : MEASUREMENT", header("MEASUREMENT", 6),
                       "expected end MEASUREMENT\nfind : Keyword MEASUREMENT"}},
        MalformedFile{"second_ecu_address_and_formula",
                      inModule("/begin MEASUREMENT n \"\" UWORD c 1 1 0 1 ECU_ADDRESS 0x1 ECU_ADDRESS 0x2\n"
                               "/end MEASUREMENT"),
                      {header("MEASUREMENT", 4), " Keyword : ECU_ADDRESS can only be once declared",
                       header("MEASUREMENT", 4), "expected end MEASUREMENT\nfind : Keyword ECU_ADDRESS",
                       header("MODULE", 4), "expected end MODULE\nfind : Hex 0x2", header("PROJECT", 5),
                       "expected token : BlockEnd PROJECT\nfind token : Keyword MEASUREMENT"}},
        MalformedFile{"formula_in_measurement",
                      inModule("/begin MEASUREMENT n \"\" UWORD c 1 1 0 1 FORMULA /end MEASUREMENT"),
                      {header("MEASUREMENT", 4), "unknown Keyword : FORMULA", header("MEASUREMENT", 4),
                       "expected end MEASUREMENT\nfind : Keyword FORMULA", header("MODULE", 4),
                       "expected token : BlockEnd MODULE\nfind token : Keyword MEASUREMENT", header("PROJECT", 5),
                       "expected token : BlockEnd PROJECT\nfind token : Keyword MODULE"}},
        MalformedFile{"second_left_shift",
                      inModule("/begin MEASUREMENT n \"\" UWORD c 1 1 0 1\n/begin BIT_OPERATION LEFT_SHIFT 1 "
                               "LEFT_SHIFT 2 /end BIT_OPERATION /end MEASUREMENT"),
                      {header("BIT_OPERATION", 5), " Keyword : LEFT_SHIFT can only be once declared",
                       header("BIT_OPERATION", 5), "expected end BIT_OPERATION\nfind : Keyword LEFT_SHIFT",
                       header("MEASUREMENT", 5), "expected end MEASUREMENT\nfind : Integer 2", header("MODULE", 5),
                       "expected token : BlockEnd MODULE\nfind token : Keyword BIT_OPERATION", header("PROJECT", 5),
                       "expected token : BlockEnd PROJECT\nfind token : Keyword MEASUREMENT"}}));

// The outer blocks take one token each after a failure: in second_coeffs the module finds the 0
// and the project the 1. A misspelt word is an Identifier and gives no "unknown Keyword" report,
// unlike a real keyword in the wrong place, such as SOURCE. A string that starts with a percent
// sign arrives as StringFormat, so it cannot serve as a formula. Repeated items are worded
// "declared once" for BYTE_ORDER in MOD_COMMON but "once declared" elsewhere, and the comparison
// is exact.
INSTANTIATE_TEST_SUITE_P(
    ConversionAndCommon, MalformedFiles,
    ::testing::Values(
        MalformedFile{"second_coeffs",
                      inModule("/begin COMPU_METHOD cm \"\" RAT_FUNC \"%4.1\" \"\" COEFFS 0 1 0 0 0 1\n"
                               "COEFFS 0 1 0 0 0 1 /end COMPU_METHOD"),
                      {header("COMPU_METHOD", 5), " Keyword : COEFFS can only be once declared",
                       header("COMPU_METHOD", 5), "expected end COMPU_METHOD\nfind : Keyword COEFFS",
                       header("MODULE", 5), "expected end MODULE\nfind : Integer 0", header("PROJECT", 5),
                       "expected end PROJECT\nfind : Integer 1"}},
        MalformedFile{"misspelt_coeffs",
                      inModule("/begin COMPU_METHOD cm \"\" RAT_FUNC \"%4.1\" \"\" COEFS 0 1 0 0 0 1 "
                               "/end COMPU_METHOD"),
                      {header("COMPU_METHOD", 4), "expected end COMPU_METHOD\nfind : Identifier COEFS",
                       header("MODULE", 4), "expected end MODULE\nfind : Integer 0", header("PROJECT", 4),
                       "expected end PROJECT\nfind : Integer 1"}},
        MalformedFile{"formula_starting_with_percent",
                      inModule("/begin COMPU_METHOD cm \"\" FORM \"%4.1\" \"\"\n/begin FORMULA \"%1.2\" /end FORMULA\n"
                               "/end COMPU_METHOD"),
                      {header("FORMULA", 5), "expected token : String\nfind token : StringFormat"}},
        MalformedFile{"byte_order_twice",
                      inModule("/begin MOD_COMMON \"\" BYTE_ORDER MSB_LAST BYTE_ORDER MSB_FIRST /end MOD_COMMON"),
                      {header("MOD_COMMON", 4), " Keyword : BYTE_ORDER can only be declared once",
                       header("MOD_COMMON", 4), "expected end MOD_COMMON\nfind : Keyword BYTE_ORDER",
                       header("MODULE", 4), "expected end MODULE\nfind : Byteorder MSB_FIRST", header("PROJECT", 4),
                       "expected token : BlockEnd PROJECT\nfind token : Keyword MOD_COMMON"}},
        MalformedFile{"byte_order_as_block_after_item",
                      inModule("/begin MOD_COMMON \"\" BYTE_ORDER MSB_LAST /begin BYTE_ORDER /end MOD_COMMON"),
                      {header("MOD_COMMON", 4), " Keyword : BYTE_ORDER can only be once declared",
                       header("MOD_COMMON", 4), "expected end MOD_COMMON\nfind : Keyword BYTE_ORDER",
                       header("MODULE", 4), "expected token : BlockEnd MODULE\nfind token : Keyword MOD_COMMON",
                       header("PROJECT", 5), "expected token : BlockEnd PROJECT\nfind token : Keyword MODULE"}},
        MalformedFile{"unit_type_in_lower_case",
                      inModule("/begin UNIT u \"\" \"\" derived /end UNIT"),
                      {header("UNIT", 4), "expected token : UnitType\nfind token : Identifier"}},
        MalformedFile{"interface_data_without_name",
                      inModule("/begin IF_DATA /end IF_DATA\n/begin IF_DATA VENDOR /end IF_DATA"),
                      {header("IF_DATA", 4),
                       "expected token : Identifier\nfind token : BlockEnd\nthe parameter Name is missing where /end "
                       "stands"}},
        MalformedFile{"foreign_keyword_in_xcp",
                      inModule("/begin IF_DATA XCP /begin SOURCE /end IF_DATA"),
                      {header("IF_DATA", 4), "unknown Keyword : SOURCE", header("IF_DATA", 4),
                       "expected end IF_DATA\nfind : Keyword SOURCE", header("MODULE", 4),
                       "expected token : BlockEnd MODULE\nfind token : Keyword IF_DATA", header("PROJECT", 5),
                       "expected token : BlockEnd PROJECT\nfind token : Keyword MODULE"}}));

// Messages that tell what is wrong and where: a NUL byte in a string, a comment that swallows the rest of the
// file, CR-only line ends, and giant words (quoted in part).
INSTANTIATE_TEST_SUITE_P(
    Messages, MalformedFiles,
    ::testing::Values(
        MalformedFile{"nul_byte_in_a_string",
                      inModule(QByteArray("/begin UNIT u \"\" \"a") + QByteArray(1, '\0') + "b\" DERIVED /end UNIT"),
                      {header("UNIT", 4),
                       "expected token : String\nfind token : Unknown\n(a NUL byte inside a string "
                       "at line 4: \"a)",
                       header("UNIT", 4),
                       "expected token : UnitType\nfind token : Unknown\n(a name followed by a "
                       "character that cannot follow a name: b\")",
                       header("UNIT", 4), "expected end UNIT\nfind : UnitType DERIVED", header("MODULE", 4),
                       "expected token : BlockEnd MODULE\nfind token : Keyword UNIT", header("PROJECT", 5),
                       "expected token : BlockEnd PROJECT\nfind token : Keyword MODULE"}},
        MalformedFile{"unclosed_comment",
                      inModule("/begin UNIT u \"\" \"m\" DERIVED /end UNIT\n/* a comment not closed\n"
                               "/begin UNIT v \"\" \"s\" DERIVED /end UNIT"),
                      {header("MODULE", 9),
                       "expected end MODULE\nfind : Eof \n(the comment /* at line 5 is not closed before the end of "
                       "the file)",
                       header("PROJECT", 9),
                       "expected end PROJECT\nfind : Eof \n(the comment /* at line 5 is not closed before the end of "
                       "the file)"}},
        MalformedFile{"cr_only_line_ends",
                      "ASAP2_VERSION 1 61\r/begin PROJECT p \"\"\r/begin MODULE m \"\"\r\r"
                      "/begin UNIT u \"\" \"\" derived /end UNIT\r/end MODULE\r/end PROJECT\r",
                      {header("UNIT", 5), "expected token : UnitType\nfind token : Identifier"}},
        MalformedFile{"giant_word_where_a_keyword_belongs",
                      inModule(QByteArray(1 << 20, 'w')),
                      {header("MODULE", 4),
                       "expected end MODULE\nfind : Identifier " + QString(60, 'w') + "... (1048576 characters)",
                       header("PROJECT", 5), "expected token : BlockEnd PROJECT\nfind token : Keyword MODULE"}},
        MalformedFile{"giant_bad_word",
                      inModule(QByteArray(1 << 20, 'w') + ","),
                      {header("MODULE", 4),
                       "expected end MODULE\nfind : Unknown " + QString(60, 'w') + "... (1048577 characters)\n"
                           + "(a name followed by a character that cannot follow a name: " + QString(60, 'w')
                           + "... (1048577 characters))",
                       header("PROJECT", 5), "expected token : BlockEnd PROJECT\nfind token : Keyword MODULE"}}));

// Readers that give a token back to the next reader (the optional dimensions of MATRIX_DIM, the marker before
// a module's name) give back nothing at the end of the input: the token before is not read again.
INSTANTIATE_TEST_SUITE_P(
    EndOfInput, MalformedFiles,
    ::testing::Values(MalformedFile{"after_matrix_dim",
                                    "ASAP2_VERSION 1 61\n/begin PROJECT p \"\"\n/begin MODULE m \"\"\n"
                                    "/begin MEASUREMENT n \"\" UWORD c 1 1 0 1 MATRIX_DIM 2",
                                    {header("MEASUREMENT", 4), "expected end MEASUREMENT\nfind : Eof ",
                                     header("MODULE", 4), "expected end MODULE\nfind : Eof ", header("PROJECT", 4),
                                     "expected end PROJECT\nfind : Eof "}},
                      MalformedFile{"after_begin_module",
                                    "ASAP2_VERSION 1 61\n/begin PROJECT p \"\"\n/begin MODULE",
                                    {header("MODULE", 3),
                                     "expected token : Identifier\nfind token : Eof\nthe parameter name is missing "
                                     "at the end of the file",
                                     header("MODULE", 3),
                                     "expected token : String\nfind token : Eof\nthe parameter LongIdentifier is "
                                     "missing at the end of the file",
                                     header("MODULE", 3), "expected end MODULE\nfind : Eof ", header("PROJECT", 3),
                                     "expected end PROJECT\nfind : Eof "}}));

// Numbers as tools write them: a leading point, limits in hex.
TEST(A2lBlocks, LimitsWithALeadingPointOrInHex)
{
    // The last four values of a measurement are resolution, accuracy, lower limit and upper limit.
    // For a, the 1 is the resolution, .5 the accuracy, and -.5 and .25 are the limits.
    FileParse f(inModule("/begin MEASUREMENT a \"\" UWORD c 1 .5 -.5 .25 /end MEASUREMENT\n"
                         "/begin MEASUREMENT b \"\" UWORD c 1 0 0x0 0xFF /end MEASUREMENT"));
    EXPECT_TRUE(f.errors->isEmpty()) << f.errors->join('|').toStdString();
    const Node* module = f.root->getProject()->getModules()[0];
    const Node* a = module->getNode(QStringLiteral("MEASUREMENT/a"));
    const Node* b = module->getNode(QStringLiteral("MEASUREMENT/b"));
    // Both nodes are checked before use because getNode gives a null pointer for a path it cannot
    // find.
    ASSERT_TRUE(a && b);
    // The spelling is kept: no zero is put before the point, the sign stays with the number, and
    // 0xFF is not turned into 255.
    EXPECT_EQ(a->getParameter(QStringLiteral("Accuracy")), ".5");
    EXPECT_EQ(a->getParameter(QStringLiteral("LowerLimit")), "-.5");
    EXPECT_EQ(a->getParameter(QStringLiteral("UpperLimit")), ".25");
    EXPECT_EQ(b->getParameter(QStringLiteral("LowerLimit")), "0x0");
    EXPECT_EQ(b->getParameter(QStringLiteral("UpperLimit")), "0xFF");
}

// A block passed over (a vendor block, a block of the newer standard) may hold blocks of its own name: the
// skip counts them and ends at the "/end" of the block it began with.
TEST(A2lBlocks, PassedOverBlocksNestingTheirOwnName)
{
    // For V the depth goes 1, 2, 1, 0. If the skip stopped at the first /end V, the measurement
    // would meet the second one and report an error. The same nesting is tried at three more
    // places: directly in the module, in the XCP data and inside XCP_ON_CAN.
    FileParse f(
        inModule("/begin MEASUREMENT n \"\" UWORD c 1 1 0 1\n/begin V /begin V /end V /end V\n"
                 "ECU_ADDRESS 0x10 /end MEASUREMENT\n"
                 "/begin VENDOR_TYPE s \"\" 4 /begin VENDOR_TYPE t \"\" 2 /end VENDOR_TYPE\n"
                 "/end VENDOR_TYPE\n/begin UNIT u \"\" \"m\" DERIVED /end UNIT\n"
                 "/begin IF_DATA XCP\n"
                 "  /begin VENDOR 1 /begin VENDOR 2 /end VENDOR 3 /end VENDOR\n"
                 "  /begin XCP_ON_CAN 0x0100 /begin T /begin T /end T /end T CAN_ID_MASTER 0x601 /end XCP_ON_CAN\n"
                 "/end IF_DATA"));
    EXPECT_TRUE(f.errors->isEmpty()) << f.errors->join('|').toStdString();
    const Node* module = f.root->getProject()->getModules()[0];
    const Node* n = module->getNode(QStringLiteral("MEASUREMENT/n"));
    ASSERT_NE(n, nullptr);
    // ECU_ADDRESS stands behind the skipped block, so finding it shows that reading went on at the
    // right token. UNIT and CAN_ID_MASTER serve the same purpose for the other skips.
    EXPECT_NE(n->getItem(QStringLiteral("ecu_address")), nullptr);
    EXPECT_NE(module->getNode(QStringLiteral("UNIT/u")), nullptr);
    const Node* can = module->getNode(QStringLiteral("IF_DATA/XCP/XCP_ON_CAN"));
    ASSERT_NE(can, nullptr);
    EXPECT_NE(can->getItem(QStringLiteral("can_id_master")), nullptr);
    EXPECT_EQ(f.lexer->warnings(),
              QStringList({"line 7: MODULE holds the block VENDOR_TYPE, which is no ASAP2 keyword (the names of blocks "
                           "are written in capitals): passed over",
                           "line 12: XCP_ON_CAN holds the block T, which this program does not know (the interface "
                           "data may be extended): passed over"}));
}

// The blocks of ASAP2 1.7 that the program does not read are passed over; the module counts its INSTANCE blocks,
// whose measurements the import then names as left out.
TEST(A2lBlocks, ModuleCountsItsInstances)
{
    // The two instances differ on purpose: i2 holds an IF_DATA XCP block, which the module would
    // read if it stood outside. Inside an instance it has to be skipped with the rest, up to /end
    // INSTANCE.
    FileParse f(inModule("/begin TYPEDEF_MEASUREMENT tm \"\" UWORD c 1 0 0 100 /end TYPEDEF_MEASUREMENT\n"
                         "/begin TYPEDEF_STRUCTURE ts \"\" 4\n"
                         "  /begin STRUCTURE_COMPONENT c1 tm 0 /end STRUCTURE_COMPONENT\n"
                         "/end TYPEDEF_STRUCTURE\n"
                         "/begin INSTANCE i1 \"\" ts 0x1000 /end INSTANCE\n"
                         "/begin TRANSFORMER tr \"1\" \"a.dll\" \"b.dll\" \"f\" 10 ON_CHANGE NO_INVERSE_TRANSFORMER\n"
                         "/end TRANSFORMER\n"
                         "/begin BLOB bl \"\" 0x2000 16 /end BLOB\n"
                         "/begin INSTANCE i2 \"\" ts 0x1100 /begin IF_DATA XCP /end IF_DATA /end INSTANCE\n"
                         "/begin UNIT u \"\" \"m\" DERIVED /end UNIT"));
    EXPECT_TRUE(f.errors->isEmpty()) << f.errors->join('|').toStdString();
    // The list gives Node pointers, while the instance count belongs to MODULE. The checked cast
    // yields null for another type, which the assertion below catches.
    const auto* module = dynamic_cast<const MODULE*>(f.root->getProject()->getModules()[0]);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->instanceCount(), 2);
    EXPECT_EQ(module->firstInstanceLine(), "8");
    // The unit is the last block of the module, so its presence shows that none of the skips ran
    // too far.
    EXPECT_NE(module->getNode(QStringLiteral("UNIT/u")), nullptr);
}

TEST(A2lBlocks, InterfaceNamesAnyCaseAndForeignBlocksPassedOver)
{
    FileParse f(inModule("/begin IF_DATA xcp /begin SEGMENT /begin X /end X 1 /end SEGMENT /end IF_DATA"));
    EXPECT_TRUE(f.errors->isEmpty()) << f.errors->join('|').toStdString();
    const Node* data = f.root->getProject()->getModules()[0]->getNode(QStringLiteral("IF_DATA"))->child(0);
    // The name keeps the small letters of the file, although the block is accepted as interface
    // data in that form.
    EXPECT_STREQ(data->name, "xcp");
    // The 1 inside SEGMENT belongs to the skipped block and must not turn up as a parameter of the
    // interface data.
    EXPECT_TRUE(data->parameterMap().empty());
}

// Each keyword has to take exactly its own values: one for LAYOUT, two for MAX_REFRESH, a string
// and a number for SYMBOL_LINK. One too few would leave a stray token that ends the measurement
// with an error. ANNOTATION appears twice because, unlike ECU_ADDRESS, it may be repeated.
TEST(A2lBlocks, VendorKeywordsOfAMeasurementAreReadOver)
{
    FileParse f(inModule("/begin MEASUREMENT n \"\" UWORD c 1 1 0 1 READ_WRITE ERROR_MASK 0xFF LAYOUT ROW_DIR "
                         "MODEL_LINK \"x\" REF_MEMORY_SEGMENT seg MAX_REFRESH 1 10 SYMBOL_LINK \"n\" 0 "
                         "/begin ANNOTATION /end ANNOTATION /begin ANNOTATION /end ANNOTATION /end MEASUREMENT"));
    EXPECT_TRUE(f.errors->isEmpty()) << f.errors->join('|').toStdString();
    const Node* n = f.root->getProject()->getModules()[0]->getNode(QStringLiteral("MEASUREMENT/n"));
    ASSERT_NE(n, nullptr);
    // Reading over leaves no trace in the tree: the keywords make no items and the annotations no
    // children, so code that walks the tree does not meet them.
    EXPECT_TRUE(n->optionalItems().isEmpty());
    EXPECT_TRUE(n->children().isEmpty());
}

TEST(A2lBlocks, ABareA2mlWordEndsTheSkipEarly)
{
    // The quoted "A2ML" does not end it; the bare word inside does, and the module reads the rest.
    FileParse f(inModule("/begin A2ML \"A2ML\" x A2ML y /end A2ML"));
    // Index 0 is the header, so 1 is the first message. value() gives an empty string when the
    // list is too short, so a parse without errors fails the comparison and does not crash the
    // test.
    EXPECT_EQ(f.errors->value(1), "expected end MODULE\nfind : Identifier y");
}

} // namespace

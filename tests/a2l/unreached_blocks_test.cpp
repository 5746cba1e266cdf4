// The block keyword classes that a file does not reach (their keywords arrive as names, and the module passes
// their blocks over), each built by its factory on a lexer that stands behind "/begin KEYWORD", as a loop that
// met the keyword as a Keyword would build it.
#include "a2l_blocks.h"
#include "a2l_characteristics.h"
#include "a2l_lists.h"
#include "a2l_test_util.h"

#include <gtest/gtest.h>

using namespace A2lToken;
using a2ltest::childNames;
using a2ltest::joined;
using a2ltest::messages;
using a2ltest::Names;
using a2ltest::Parse;

namespace {

// Builds X on the root with the lexer standing at the start of text (behind an imagined "/begin X").
template <class X>
X* build(Parse& p)
{
    // The constructor and addChildNode are the only calls made, so when this returns the block has
    // taken its text from the lexer and left its messages in p.errors. The block receives its
    // parent before it is attached, and the tests leave the pointer in the tree without deleting
    // it.
    auto* block = new X(&p.root);
    p.root.addChildNode(block);
    return block;
}

TEST(UnreachedBlocks, CharacteristicGroupsItsAxesAndSortsItsChildren)
{
    // The closing word CHARACTERISTIC is a name for the lexer, so the end check reports it.
    Parse p("K \"map\" MAP 0x1000 RL 0 CM 0 100\n"
            "/begin IF_DATA XCP /end IF_DATA\n"
            "/begin AXIS_DESCR STD_AXIS N CM 8 0 6000 FORMAT \"%4.0\" /end AXIS_DESCR\n"
            "FORMAT \"%5.2\" BIT_MASK 0xFF\n"
            "/begin AXIS_DESCR FIX_AXIS M CM 4 0 10 FIX_AXIS_PAR 0 4 17 /end AXIS_DESCR\n"
            "/end CHARACTERISTIC");
    auto* k = build<CHARACTERISTIC>(p);
    // The wrong closing word is the only message, so what was read before it stays usable and the
    // checks below can look at the items and children.
    EXPECT_EQ(joined(messages(p.errors)),
              "expected token : BlockEnd CHARACTERISTIC\nfind token : Identifier CHARACTERISTIC");
    EXPECT_STREQ(k->name, "K");
    EXPECT_EQ(k->getParameter(QStringLiteral("LowerLimit")), "0");
    // Both AXIS_DESCR blocks are gathered under one node of that name. It comes before XCP
    // although the IF_DATA block stands first in the text, since the children are sorted by name.
    EXPECT_EQ(childNames(k), (Names{"AXIS_DESCR", "XCP"}));
    const Node* axes = k->getNode(QStringLiteral("AXIS_DESCR"));
    // The sorting stops at the characteristic's own children. Inside the group the axes keep the
    // order of the text, where sorted names would put FIX_AXIS first.
    EXPECT_EQ(childNames(axes), (Names{"STD_AXIS", "FIX_AXIS"}));
    // An axis moved into the group must point to the group as its parent, or a walk upwards from
    // it would skip that level.
    EXPECT_EQ(axes->child(0)->parent, axes);
    // The FORMAT "%4.0" inside the first axis belongs to that axis and must not show up here.
    // String values keep their quotes.
    EXPECT_EQ(k->optionalItemsParameterMap(), (QMap<QString, QString>{{"FormatString", "\"%5.2\""}, {"Mask", "0xFF"}}));
    EXPECT_EQ(k->getFunctionName(), "");
    // After the sorting child(1) is XCP. Until a function is set its name is empty, and afterwards
    // it is the name of the given node.
    k->setFunction(k->child(1));
    EXPECT_EQ(k->getFunctionName(), "XCP");
}

TEST(UnreachedBlocks, CharacteristicRepeatWordings)
{
    Parse p("K \"\" VALUE 0x1 RL 0 CM 0 1 FORMAT \"%1.0\" FORMAT \"%1.0\"");
    build<CHARACTERISTIC>(p);
    // The two wordings differ in word order: "declared once" for a bare keyword, "once declared"
    // after "/begin". Only the first message is compared, because the text breaks off without a
    // closing word and may cause more of them.
    EXPECT_EQ(messages(p.errors).first(), " Keyword : FORMAT can only be declared once");
    // A keyword met before as a one-line keyword keeps the usual wording after "/begin".
    Parse q("K \"\" VALUE 0x1 RL 0 CM 0 1 FORMAT \"%1.0\" /begin FORMAT");
    build<CHARACTERISTIC>(q);
    EXPECT_EQ(messages(q.errors).first(), " Keyword : FORMAT can only be once declared");
}

TEST(UnreachedBlocks, AxisPointsAndTheirLink)
{
    Parse p("AX \"\" 0x2000 N RL 0 CM 16 0 255 DEPOSIT ABSOLUTE DEPOSIT ABSOLUTE /begin IF_DATA X /end IF_DATA "
            "/end AXIS_PTS");
    auto* ax = build<AXIS_PTS>(p);
    EXPECT_EQ(joined(messages(p.errors)), "expected token : BlockEnd AXIS_PTS\nfind token : Identifier AXIS_PTS");
    // DEPOSIT may be repeated here, unlike FORMAT in a CHARACTERISTIC: both are stored and no
    // message is left for the second.
    EXPECT_EQ(ax->optionalItems().size(), 2);
    EXPECT_EQ(ax->getParameter(QStringLiteral("UpperLimit")), "255");
    EXPECT_EQ(childNames(ax), Names{"X"});
}

TEST(UnreachedBlocks, CalibrationMethodWithHandles)
{
    Parse p("\"InCircuit\" 2\n"
            "/begin CALIBRATION_HANDLE 0x10000 /* page */ 0x200 16 CALIBRATION_HANDLE_TEXT \"p1\" "
            "/end CALIBRATION_HANDLE\n"
            "/begin CALIBRATION_HANDLE /end CALIBRATION_HANDLE\n"
            "/begin CALIBRATION_HANDLE 1 1.5 /end CALIBRATION_HANDLE\n"
            "/end CALIBRATION_METHOD");
    auto* method = build<CALIBRATION_METHOD>(p);
    // The third handle takes 1, refuses 1.5 and leaves its own "/end CALIBRATION_HANDLE" unread.
    // The method then takes that "/end" for its own closing and finds the wrong keyword behind it,
    // so one bad number gives two messages.
    EXPECT_EQ(joined(messages(p.errors)),
              "expected end CALIBRATION_HANDLE\nfind : Float 1.5|"
              "expected token : BlockEnd CALIBRATION_METHOD\nfind token : Keyword CALIBRATION_HANDLE");
    EXPECT_STREQ(method->name, "\"InCircuit\"");
    // The handle that failed is still attached, so all three blocks count.
    ASSERT_EQ(method->childCount(), 3);
    auto* first = static_cast<CALIBRATION_HANDLE*>(method->child(0));
    EXPECT_STREQ(first->name, "calibration_handle");
    // The right side is built from the vector's own first three pointers, so this comparison
    // really fixes the count at three: the comment between the numbers is not a handle, and
    // neither is the text after them.
    EXPECT_EQ(first->handles(),
              (std::vector<const char*>{first->handles()[0], first->handles()[1], first->handles()[2]}));
    EXPECT_STREQ(first->handles()[1], "0x200");
    // Only the first of the three numbers is offered as a parameter. The others are reached
    // through handles().
    EXPECT_EQ(first->parameterMap(), (A2lParameterMap{{"Handle", "0x10000"}}));
    EXPECT_EQ(first->optionalItems().size(), 1);
    EXPECT_TRUE(static_cast<CALIBRATION_HANDLE*>(method->child(1))->parameterMap().isEmpty());
    // An empty handle is valid and has no parameters, and asking it for one gives an empty string.
    EXPECT_EQ(method->child(1)->getParameter(QStringLiteral("Handle")), "");
}

TEST(UnreachedBlocks, IdentifierListsSortAfterAGoodEnd)
{
    // One text feeds three lists in turn. Each build goes on where the one before stopped, so the
    // order of the builds must follow the text.
    Parse p("Zeta alpha /* between */ Alpha beta_1 beta /end REF_CHARACTERISTIC  b a /end REF_MEASUREMENT  a \"b\"");
    auto* sorted = build<REF_CHARACTERISTIC>(p);
    // The order is by character code: capitals come before small letters, and "beta" comes before
    // the longer "beta_1".
    EXPECT_EQ(sorted->getIdentifiers(), (QStringList{"Alpha", "Zeta", "alpha", "beta", "beta_1"}));
    EXPECT_TRUE(p.errors.isEmpty());
    // This list meets "/end REF_MEASUREMENT" where its own keyword is expected. The sorting is
    // tied to a good end, so "b" stays before "a".
    auto* unsorted = build<REF_CHARACTERISTIC>(p);
    EXPECT_EQ(unsorted->getIdentifiers(), (QStringList{"b", "a"}));
    auto* cut = build<IN_MEASUREMENT>(p);
    // The string "b" is no identifier and ends the list early, but the name read before it is
    // kept.
    EXPECT_EQ(cut->getIdentifiers(), QStringList{"a"});
    EXPECT_EQ(joined(messages(p.errors)), "expected token : BlockEnd REF_CHARACTERISTIC\nfind token : Keyword|"
                                          "expected end IN_MEASUREMENT\nfind : String \"b\"");
    EXPECT_TRUE(cut->parameterMap().isEmpty());
    EXPECT_EQ(cut->iconPath(), ":/icones/CHAR.bmp");
}

TEST(UnreachedBlocks, FunctionSortsItsListsAndWordsItsRefusals)
{
    Parse p("F \"\" /begin SUB_FUNCTION s /end SUB_FUNCTION /begin DEF_CHARACTERISTIC k2 k1 /end DEF_CHARACTERISTIC "
            "FUNCTION_VERSION \"1\" /begin VENDOR");
    auto* f = build<FUNCTION>(p);
    // SUB_FUNCTION is first in the text and last here: the function sorts its child blocks by
    // name, while the list inside DEF_CHARACTERISTIC sorts its own identifiers.
    EXPECT_EQ(childNames(f), (Names{"DEF_CHARACTERISTIC", "SUB_FUNCTION"}));
    EXPECT_EQ(static_cast<IdentifierList*>(f->getNode(QStringLiteral("DEF_CHARACTERISTIC")))->getIdentifiers(),
              (QStringList{"k1", "k2"}));
    // VENDOR is no keyword at all, so it is reported as unknown and then once more by the end
    // check, which finds it in place of the closing word.
    EXPECT_EQ(joined(messages(p.errors)),
              "unknown keyword in grammar VENDOR|expected end FUNCTION\nfind : Identifier VENDOR");
    Parse q("F \"\" /begin MEASUREMENT");
    build<FUNCTION>(q);
    // MEASUREMENT is a known keyword that a function does not take, which has a wording of its
    // own. The space at the end belongs to the message.
    EXPECT_EQ(messages(q.errors).first(), "MEASUREMENT is not a keyword accepted in FUNCTION block ");
}

TEST(UnreachedBlocks, ModuleParametersAndTheirMemory)
{
    Parse p("\"comment\" VERSION \"1\" SUPPLIER \"a\" SUPPLIER \"b\" ADDR_EPK 0x1 ADDR_EPK 0x2\n"
            "/begin MEMORY_SEGMENT Data \"\" DATA FLASH INTERN 0x8000 0x100 -1 -1 -1 -1 -1 /end MEMORY_SEGMENT\n"
            "/begin MEMORY_LAYOUT PRG_DATA 0x0 0x8000 -1 -1 -1 -1 -1 /begin IF_DATA A /end IF_DATA "
            "/begin IF_DATA B /end IF_DATA /end MEMORY_LAYOUT\n"
            "/end MOD_PAR");
    auto* par = build<MOD_PAR>(p);
    EXPECT_EQ(joined(messages(p.errors)), "expected token : BlockEnd MOD_PAR\nfind token : Identifier MOD_PAR");
    // The text gives no name, only a comment string, so the block is named after its keyword.
    EXPECT_STREQ(par->name, "MOD_PAR");
    // One VERSION, two SUPPLIER and two ADDR_EPK make five: repeats are kept here and not
    // reported.
    EXPECT_EQ(par->optionalItems().size(), 5);
    EXPECT_EQ(childNames(par), (Names{"Data", "PRG_DATA"}));
    // Two IF_DATA blocks in one layout each become a child of it, and the second does not replace
    // the first.
    EXPECT_EQ(par->child(1)->childCount(), 2);
    EXPECT_EQ(par->child(0)->getParameter(QStringLiteral("Offset5")), "-1");

    Parse q("\"\" /begin VERSION \"1\"");
    build<MOD_PAR>(q);
    // VERSION is accepted as a bare keyword above but refused behind "/begin", with another
    // wording than for a word that is no keyword.
    EXPECT_EQ(messages(q.errors).first(), "Keyword  VERSION not in MOD_PAR grammar");
    Parse r("\"\" /begin NOT_A_KEYWORD");
    build<MOD_PAR>(r);
    EXPECT_EQ(messages(r.errors).first(), "unknown Keyword : NOT_A_KEYWORD");
}

TEST(UnreachedBlocks, RecordLayoutAndGroup)
{
    Parse p("RL FNC_VALUES 1 UWORD COLUMN_DIR DIRECT SRC_ADDR_Y 2 UWORD SRC_ADDR_Y 3 UWORD");
    auto* layout = build<RECORD_LAYOUT>(p);
    // FNC_VALUES and the first SRC_ADDR_Y are stored. The repeated one is reported and not added.
    EXPECT_EQ(layout->optionalItems().size(), 2);
    EXPECT_EQ(messages(p.errors).first(), " Keyword : SRC_ADDR_Y can only be declared once");
    Parse q("G \"group\" ROOT /begin SUB_GROUP b a /end SUB_GROUP /begin REF_MEASUREMENT m /end REF_MEASUREMENT "
            "/end GROUP");
    auto* group = build<GGROUP>(q);
    // The class is called GGROUP, but messages and closing word use the keyword GROUP.
    EXPECT_EQ(joined(messages(q.errors)), "expected token : BlockEnd GROUP\nfind token : Identifier GROUP");
    EXPECT_EQ(childNames(group), (Names{"REF_MEASUREMENT", "SUB_GROUP"}));
    // ROOT is the one optional item. The two lists are child nodes and do not count here.
    EXPECT_EQ(group->optionalItems().size(), 1);
}

TEST(UnreachedBlocks, AnnotationWithItsText)
{
    Parse p("ANNOTATION_LABEL \"l\" /begin ANNOTATION_TEXT \"a\" \"b\" /end ANNOTATION_TEXT /end ANNOTATION");
    auto* note = build<ANNOTATION>(p);
    EXPECT_EQ(joined(messages(p.errors)), "expected token : BlockEnd ANNOTATION\nfind token : Identifier ANNOTATION");
    ASSERT_EQ(note->childCount(), 1);
    // The strings of the text block are joined with their quotes and without a separator, so "a"
    // and "b" remain distinguishable.
    EXPECT_EQ(note->child(0)->getParameter(QStringLiteral("Annotation_text")), "\"a\"\"b\"");
    EXPECT_EQ(note->optionalItems().size(), 1);
}

} // namespace

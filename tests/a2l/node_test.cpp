// The queries of Node and the tree upkeep the A2L import relies on.
#include "a2l_items.h"
#include "a2l_test_util.h"

#include <gtest/gtest.h>

using a2ltest::Parse;

namespace {

// A plain node named name under parent, kept by parent.
Node* addNamed(Node& parent, const char* name)
{
    auto* node = new Node(&parent, parent.lexer, parent.errorList);
    // The callers pass string literals, which last for the whole run, so the name stays valid even
    // if the node keeps only the pointer.
    node->name = name;
    parent.addChildNode(node);
    return node;
}

TEST(NodeQueries, ChildByIndex)
{
    Parse p("");
    EXPECT_EQ(p.root.child(0), nullptr);
    EXPECT_EQ(p.root.child(-1), nullptr);
    Node* a = addNamed(p.root, "A");
    EXPECT_EQ(p.root.childCount(), 1);
    EXPECT_EQ(p.root.child(0), a);
    EXPECT_EQ(p.root.child(1), nullptr);
    EXPECT_EQ(p.root.child(-1), nullptr);
}

TEST(NodeQueries, PathsFindNodesStepByStep)
{
    Parse p("");
    Node* module = addNamed(p.root, "MODULE");
    Node* group = addNamed(*module, "MEASUREMENT");
    Node* m = addNamed(*group, "speed");
    EXPECT_EQ(p.root.getNode(QStringLiteral("MODULE")), module);
    EXPECT_EQ(p.root.getNode(QStringLiteral("MODULE/MEASUREMENT/speed")), m);
    EXPECT_EQ(module->getNode(QStringLiteral("MEASUREMENT")), group);
    // The path starts below the node and never names it.
    EXPECT_EQ(module->getNode(QStringLiteral("MODULE")), nullptr);
    // A null string still counts as one empty part: the root is asked for a child with an empty
    // name and has none yet.
    EXPECT_EQ(p.root.getNode(QString()), nullptr);
    // Empty parts are not dropped. The trailing slash asks MODULE for a nameless child, the
    // doubled one does so halfway, and the leading one asks the root.
    EXPECT_EQ(p.root.getNode(QStringLiteral("MODULE/")), nullptr);
    EXPECT_EQ(p.root.getNode(QStringLiteral("MODULE//speed")), nullptr);
    EXPECT_EQ(p.root.getNode(QStringLiteral("/MODULE")), nullptr);
    EXPECT_EQ(p.root.getNode(QStringLiteral("module")), nullptr);
    // An empty part finds a child with an empty name.
    Node* unnamed = addNamed(p.root, "");
    EXPECT_EQ(p.root.getNode(QString()), unnamed);
}

TEST(NodeQueries, SortedAndUnsortedLookups)
{
    Parse p("");
    for (const char* name : {"d", "b", "a", "c"})
        addNamed(p.root, name);
    // The children still stand as added, d, b, a, c, so a lookup that asks for sorted order has to
    // be right before sortChildren() has run too.
    EXPECT_EQ(p.root.getChild(QStringLiteral("c"), true)->name, std::string("c"));
    p.root.sortChildren();
    std::string order;
    for (const Node* child : p.root.children())
        order += child->name;
    EXPECT_EQ(order, "abcd");
    // Appended after the sort and out of order: found by either lookup all the same.
    Node* late = addNamed(p.root, "B");
    // The children are now a, b, c, d, B. Since B (0x42) sorts before a (0x61), a plain binary
    // search would end at the front and miss it.
    EXPECT_EQ(p.root.getChild(QStringLiteral("B"), true), late);
    EXPECT_EQ(p.root.getChild(QStringLiteral("B"), false), late);
    EXPECT_EQ(p.root.getNode(QStringLiteral("B")), late);
    EXPECT_EQ(p.root.getChild(QStringLiteral("b"), true)->name, std::string("b"));
    EXPECT_EQ(p.root.getChild(QStringLiteral("e"), true), nullptr);
    EXPECT_TRUE(p.root.isChild("B"));
    EXPECT_FALSE(p.root.isChild("e"));
}

TEST(NodeQueries, SortIsStableAndByteOrdered)
{
    Parse p("");
    Node* first = addNamed(p.root, "x");
    // Where char is signed, 0xE4 is negative and would sort first; comparing unsigned bytes puts
    // it last, after x (0x78).
    addNamed(p.root, "\xE4");
    addNamed(p.root, "Z");
    Node* second = addNamed(p.root, "x");
    addNamed(p.root, "a");
    p.root.sortChildren();
    std::vector<std::string> names;
    for (const Node* child : p.root.children())
        names.push_back(child->name);
    EXPECT_EQ(names, (std::vector<std::string>{"Z", "a", "x", "x", "\xE4"}));
    // The two x nodes were added at positions 0 and 3 and must keep that order at 2 and 3.
    EXPECT_EQ(p.root.child(2), first);
    EXPECT_EQ(p.root.child(3), second);
    // Sorted lookups find the first of equal names, and Latin-1 names by their Latin-1 query.
    EXPECT_EQ(p.root.getChild(QStringLiteral("x"), true), first);
    EXPECT_EQ(p.root.getChild(QString::fromLatin1("\xE4"), true), p.root.child(4));
    // U+20AC has no Latin-1 form, so the query must fail rather than match through a substitute
    // character.
    EXPECT_EQ(p.root.getChild(QString(QChar(0x20AC)), true), nullptr);
}

TEST(NodeQueries, ItemsByNameIgnoringCase)
{
    Parse p("ECU_ADDRESS 0x10 DEPOSIT ABSOLUTE");
    for (const FactoryPlant<Item>* f : {static_cast<const FactoryPlant<Item>*>(&Factory<Item, ECU_ADDRESS>::instance),
                                        static_cast<const FactoryPlant<Item>*>(&Factory<Item, DEPOSIT>::instance)}) {
        // This takes the keyword itself; createInstance() then reads the parameter after it. The
        // factories therefore have to stand in the order of the text.
        p.root.nextToken();
        p.root.addOptionalItem(f->createInstance(&p.root));
    }
    ASSERT_TRUE(p.errors.isEmpty());
    EXPECT_NE(p.root.getItem(QStringLiteral("ecu_address")), nullptr);
    EXPECT_NE(p.root.getItem(QStringLiteral("ECU_ADDRESS")), nullptr);
    // The DEPOSIT item answers to its value ABSOLUTE and not to its keyword, unlike ECU_ADDRESS
    // above.
    EXPECT_NE(p.root.getItem(QStringLiteral("absolute")), nullptr);
    EXPECT_EQ(p.root.getItem(QStringLiteral("DEPOSIT")), nullptr);
    EXPECT_EQ(p.root.getItem(QStringLiteral("ecu_addres")), nullptr);
}

TEST(NodeQueries, LatinOneItemNames)
{
    Parse p("REF_UNIT \xB5s");
    p.root.nextToken();
    p.root.addOptionalItem(Factory<Item, REF_UNIT>::instance.createInstance(&p.root));
    ASSERT_TRUE(p.errors.isEmpty());
    // The item is found by its unit text. That text holds the micro sign as the single byte 0xB5
    // while the query is decoded from UTF-8, so the comparison has to bridge the encodings as well
    // as the case.
    EXPECT_NE(p.root.getItem(QString::fromUtf8("µS")), nullptr);
    EXPECT_NE(p.root.getItem(QString::fromUtf8("µs")), nullptr);
}

// A node answering for one fixed parameter, as a keyword class does.
class Answering final : public Node {
public:
    // Only the pointer is stored, so the value must outlive the object.
    explicit Answering(const char* value) : Node("answering"), value_(value) {}
    const char* parameterValue(std::string_view name) const override { return name == "Flag" ? value_ : nullptr; }

private:
    const char* value_;
};

TEST(NodeQueries, IsSetAndGetParameter)
{
    EXPECT_TRUE(Answering("IS_SET").isSet(QStringLiteral("Flag")));
    // Only the exact text IS_SET counts as set: another case or a trailing blank gives false.
    EXPECT_FALSE(Answering("is_set").isSet(QStringLiteral("Flag")));
    EXPECT_FALSE(Answering("IS_SET ").isSet(QStringLiteral("Flag")));
    EXPECT_FALSE(Answering("IS_SET").isSet(QStringLiteral("flag")));
    EXPECT_EQ(Answering("v").getParameter(QStringLiteral("Flag")), "v");
    EXPECT_EQ(Answering("").getParameter(QStringLiteral("Flag")), "");
    // An unknown parameter gives the same empty result as the empty value above; only
    // parameterValue() tells them apart, by returning null.
    EXPECT_EQ(Answering("v").getParameter(QStringLiteral("Other")), "");
    // The base has no parameters.
    Node plain("plain");
    EXPECT_EQ(plain.getParameter(QStringLiteral("Name")), "");
    EXPECT_FALSE(plain.isSet(QStringLiteral("Name")));
    EXPECT_TRUE(plain.parameterMap().isEmpty());
    EXPECT_TRUE(plain.optionalItemsParameterMap().isEmpty());
    EXPECT_EQ(plain.fileName(), QString());
    EXPECT_EQ(plain.iconPath(), "");
}

TEST(NodeReading, NextTokenSkipsComments)
{
    Parse p("// a\n/* b */ x /* c */");
    EXPECT_EQ(p.root.nextToken(), A2lToken::Identifier);
    EXPECT_EQ(p.root.nextToken(), A2lToken::Eof);
}

TEST(NodeReading, ShowErrorNamesTheClassAndTheLexersLine)
{
    Parse p(QByteArray(56, '\n') + "x");
    Node annotation(&p.root, &p.lexer, &p.errors, "ANNOTATION");
    annotation.nextToken();
    annotation.showError(QStringLiteral("message"));
    // One call adds two entries, the place and then the message. The assertion stops the test
    // before the indexing below could run past the list.
    ASSERT_EQ(p.errors.size(), 2);
    EXPECT_EQ(p.errors[0], "ANNOTATION parser detected an error at line 57");
    EXPECT_EQ(p.errors[1], "message");
    p.root.showError(QStringLiteral("m2"));
    // The second report starts at index 2, and its line is unchanged because no token was read in
    // between.
    EXPECT_EQ(p.errors[2], "Node parser detected an error at line 57");
}

TEST(NodeReading, NodesWithoutALexerReadNothingAndReportNothing)
{
    Node named("n");
    EXPECT_EQ(named.nextToken(), A2lToken::Eof);
    // With no error list to write to, the check is that the call returns and leaves the node
    // intact.
    named.showError(QStringLiteral("ignored"));
    EXPECT_STREQ(named.name, "n");
}

} // namespace

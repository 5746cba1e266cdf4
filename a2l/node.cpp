/*
 * Implements the tree of A2L blocks: a node owns its children and optional items, reads tokens for
 * its parser, reports errors and answers lookups by name. Lookups depend on childrenOrdered_:
 * addChildNode clears it when a child arrives out of order, sortChildren sets it, and findChild
 * uses binary search only while it holds. QString queries first pass through Latin1Key, so a name
 * beyond Latin-1 finds nothing.
 */
#include "node.h"

#include "a2l_lexer.h"
#include "latin1_key.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// A null name becomes an empty view, because a string_view must not be built from a null pointer.
std::string_view nameOf(const Node* node)
{
    return node->name ? std::string_view(node->name) : std::string_view();
}

} // namespace

QString withVisibleControls(const QString& text)
{
    auto control = [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; };
    // Text without control characters, the usual case, is returned as it is without building a new
    // string.
    if (std::none_of(text.begin(), text.end(), control))
        return text;
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar c : text) {
        if (!control(c)) {
            out += c;
            continue;
        }
        switch (c.unicode()) {
        case '\t':
            out += QLatin1String("\\t");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        case '\f':
            out += QLatin1String("\\f");
            break;
        case '\v':
            out += QLatin1String("\\v");
            break;
        default:
            // Two hex digits, padded with zero: character 1 becomes \x01 and 0x7F becomes \x7f.
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        }
    }
    return out;
}

bool nodeNameLessThan(const Node* a, const Node* b)
{
    // strcmp compares bytes as unsigned, as string_view does in findChild, so the sort and the
    // binary search agree on names with characters above 0x7F.
    return std::strcmp(a->name ? a->name : "", b->name ? b->name : "") < 0;
}

Node::Node(Node* parent, A2lLexer* lexer, QStringList* errorList, const char* className)
    : lexer(lexer), errorList(errorList), parent(parent), className_(className)
{
}

Node::Node(const char* name) : lexer(nullptr), name(name), errorList(nullptr), parent(nullptr), className_("Node") {}

// Deletes the whole subtree, so anything added must come from new and belong to one node only.
Node::~Node()
{
    for (Node* child : qAsConst(children_))
        delete child;
    children_.clear();
    for (Item* item : qAsConst(optionalItems_))
        delete item;
    optionalItems_.clear();
}

QString Node::fileName() const
{
    return QString();
}

std::string Node::iconPath() const
{
    return icon ? std::string(icon) : std::string();
}

A2lParameterMap Node::parameterMap() const
{
    return A2lParameterMap();
}

QMap<QString, QString> Node::optionalItemsParameterMap() const
{
    return QMap<QString, QString>();
}

const char* Node::parameterValue(std::string_view) const
{
    return nullptr;
}

TokenKind Node::nextToken()
{
    // A node without a lexer answers end of file instead of dereferencing null.
    if (!lexer)
        return A2lToken::Eof;
    TokenKind t;
    do
        t = lexer->getNextToken();
    while (t == A2lToken::Comment);
    return t;
}

void Node::showError(const QString& message)
{
    showErrorAt(lexer ? lexer->location() : QStringLiteral("0"), message);
}

// Takes the location as an argument, so an error can be reported for a place other than the
// lexer's current one.
void Node::showErrorAt(const QString& location, const QString& message)
{
    if (!errorList)
        return;
    errorList->append(QLatin1String(className_) + QLatin1String(" parser detected an error at line ") + location);
    errorList->append(withTokenReason(lexer, message));
}

QString withTokenReason(const A2lLexer* lexer, const QString& message)
{
    // The lexer's reason goes on a second line in parentheses; with no lexer or no reason the
    // message stays unchanged.
    const QString reason = lexer ? lexer->tokenReason() : QString();
    return reason.isEmpty() ? message : message + QLatin1String("\n(") + reason + QLatin1Char(')');
}

QString Node::location() const
{
    QString text = QString::number(line);
    if (source && *source)
        text += QLatin1String(" of ") + QString::fromLatin1(source);
    return text;
}

QString Node::where() const
{
    return QLatin1String("line ") + location();
}

void Node::addChildNode(Node* child)
{
    // Compared before the append, while last() is still the previous child. A, C, B clears the
    // flag at B; equal names leave it alone.
    if (childrenOrdered_ && !children_.isEmpty() && child && nodeNameLessThan(child, children_.last()))
        childrenOrdered_ = false;
    children_.append(child);
}

void Node::addOptionalItem(Item* item)
{
    optionalItems_.append(item);
}

void Node::sortChildren()
{
    // Stable, so children with equal names keep the order they were added in and the first one
    // added is found by either search.
    std::stable_sort(children_.begin(), children_.end(), nodeNameLessThan);
    childrenOrdered_ = true;
}

void Node::sortOptionalItems()
{
    // Needs no flag, since getItem scans the items one after another.
    std::stable_sort(optionalItems_.begin(), optionalItems_.end(), itemNameLessThan);
}

bool Node::isChild(std::string_view name) const
{
    return findChild(name, false) != nullptr;
}

Node* Node::findChild(std::string_view name, bool sorted) const
{
    if (sorted && childrenOrdered_) {
        // lower_bound gives the first child not less than the name, which may be a different one,
        // hence the equality test after it.
        auto it = std::lower_bound(children_.begin(), children_.end(), name,
                                   [](const Node* child, std::string_view key) { return nameOf(child) < key; });
        return it != children_.end() && nameOf(*it) == name ? *it : nullptr;
    }
    for (Node* child : children_)
        if (child && nameOf(child) == name)
            return child;
    return nullptr;
}

Node* Node::getChild(const QString& name, bool sorted) const
{
    // The key needs a variable of its own because view() points into it.
    const Latin1Key key(name);
    return key.valid() ? findChild(key.view(), sorted) : nullptr;
}

// Walks one level per segment: "A/B" looks for A below this node, then B below A, and the first
// miss ends with null. An empty segment is looked up as an empty name, so a leading slash is not
// skipped.
Node* Node::getNode(const QString& path) const
{
    const QStringView all(path);
    const Node* node = this;
    qsizetype start = 0;
    for (;;) {
        const qsizetype slash = all.indexOf(QLatin1Char('/'), start);
        const Latin1Key key(all.mid(start, slash < 0 ? all.size() - start : slash - start));
        node = key.valid() ? node->findChild(key.view(), true) : nullptr;
        if (!node)
            return nullptr;
        if (slash < 0)
            return const_cast<Node*>(node);
        start = slash + 1;
    }
}

namespace {
// The lower-case form of a Latin-1 character: A to Z, and À to Þ but for the multiplication sign.
constexpr std::array<unsigned char, 256> kLatin1Lower = [] {
    std::array<unsigned char, 256> lower{};
    // Adding 0x20 turns 0xC4 into 0xE4, for example; 0xD7 and everything from 0xDF up map to
    // themselves.
    for (int c = 0; c < 256; ++c)
        lower[size_t(c)] = (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) ? c + 0x20 : c;
    return lower;
}();

// The test for the terminator stops the loop when b is shorter, and the last line refuses a longer
// b. The unsigned casts keep bytes above 0x7F from becoming negative indexes.
bool equalIgnoringCase(std::string_view a, const char* b)
{
    for (const char c : a) {
        if (*b == 0 || kLatin1Lower[static_cast<unsigned char>(c)] != kLatin1Lower[static_cast<unsigned char>(*b)])
            return false;
        ++b;
    }
    return *b == 0;
}
} // namespace

Item* Node::getItem(const QString& name) const
{
    // Item names are Latin-1 bytes: a name beyond Latin-1 is none of them.
    const Latin1Key key(name);
    if (!key.valid())
        return nullptr;
    for (Item* item : optionalItems_)
        if (item && equalIgnoringCase(key.view(), item->name ? item->name : ""))
            return item;
    return nullptr;
}

bool Node::isSet(const QString& name) const
{
    const Latin1Key key(name);
    const char* value = key.valid() ? parameterValue(key.view()) : nullptr;
    // The value must match exactly, case included; a null value counts as not set.
    return value && std::strcmp(value, "IS_SET") == 0;
}

std::string Node::getParameter(const QString& name) const
{
    const Latin1Key key(name);
    const char* value = key.valid() ? parameterValue(key.view()) : nullptr;
    // A missing parameter and an empty one both come back as an empty string.
    return value ? std::string(value) : std::string();
}

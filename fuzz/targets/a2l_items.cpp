// The A2L readers over any text: every one-line keyword is read by its class wherever it stands, and every
// "/begin" of a grammar block is read by the common block protocol on that block's entry; then the finished
// tree is queried as the import queries it.
#include "a2l_lexer.h"
#include "block.h"
#include "fuzz_target.h"
#include "node.h"

#include <QStringList>

#include <cstring>
#include <vector>

namespace {

class FuzzBlock final : public Block {
public:
    // Parsing runs inside the constructor, so the block has read its content from the parent's
    // token stream before the caller adds it to the tree.
    FuzzBlock(Node* parent, const BlockClass& cls) : Block(parent, cls) { parseBlock(); }
};

const std::vector<BlockClass>& blockClasses()
{
    // Built once, with position i holding grammar entry i; the target relies on that when it
    // indexes this list. The form alternates so that both are exercised: entry 0 gets
    // FactoryFirst, entry 1 TableFirst.
    static const std::vector<BlockClass> classes = [] {
        std::vector<BlockClass> all;
        const A2lSyntaxTable& grammar = A2lSyntaxTable::instance();
        for (int i = 0; i < A2lSyntaxTable::blockCount(); ++i) {
            const char* keyword = grammar.block(A2lBlockEntry(i)).keyword;
            all.push_back(BlockClass{keyword, keyword, A2lBlockEntry(i), BlockClass::Naming::FirstParameter, "block",
                                     nullptr, i % 2 ? BlockClass::Form::TableFirst : BlockClass::Form::FactoryFirst});
        }
        return all;
    }();
    return classes;
}

const FactoryPlant<Item>* itemFactory(int wordId)
{
    const A2lSyntaxTable& grammar = A2lSyntaxTable::instance();
    // Blocks are searched in table order and the first one that knows the word supplies the
    // factory, whichever block the keyword stands in. Null means that no block takes it as an
    // optional item.
    for (int i = 0; i < A2lSyntaxTable::blockCount(); ++i)
        if (const FactoryPlant<Item>* f = grammar.block(A2lBlockEntry(i)).optionalItemFactories.find(wordId))
            return f;
    return nullptr;
}

void query(const Node& node)
{
    for (const Item* item : node.optionalItems()) {
        const A2lParameterMap map = item->parameterMap();
        // Each name the map lists must also be found by name, with the same text; a null result or
        // a difference aborts, which the fuzzer reports as a crash.
        for (auto it = map.begin(); it != map.end(); ++it)
            if (!item->parameterByName(it.key()) || std::strcmp(item->parameterByName(it.key()), it.value().c_str()))
                std::abort();
        node.getItem(QString::fromLatin1(item->name));
    }
    for (const std::string& name : {std::string("Name"), std::string("Address"), std::string("x")})
        node.getParameter(QString::fromStdString(name));
    node.getNode(QStringLiteral("a/b"));
    for (const Node* child : node.children())
        query(*child);
}

} // namespace

VKD_FUZZ_TARGET(a2l_items)
{
    vkdfuzz::quietMessages();
    auto* lexer = new A2lLexer(QByteArray(reinterpret_cast<const char*>(data), int(size)));
    // Declared before root, which is given its address, so it is destroyed after root.
    QStringList errors;
    Node root(nullptr, lexer, &errors);
    lexer->resetLine();
    const A2lSyntaxTable& grammar = A2lSyntaxTable::instance();
    for (;;) {
        TokenKind t = root.nextToken();
        // An Eof token alone does not end the loop; the lexer must also be at the end of its
        // input.
        if (t == A2lToken::Eof && lexer->atEnd())
            break;
        if (t == A2lToken::Keyword) {
            if (const FactoryPlant<Item>* f = itemFactory(lexer->wordId()))
                root.addOptionalItem(f->createInstance(&root));
        } else if (t == A2lToken::BlockBegin) {
            // The token after the block begin is compared by its text. If no grammar block has
            // that name, nothing is added and the loop carries on with the token that follows.
            t = root.nextToken();
            for (int i = 0; i < A2lSyntaxTable::blockCount(); ++i)
                if (lexer->lexeme() == grammar.block(A2lBlockEntry(i)).keyword) {
                    root.addChildNode(new FuzzBlock(&root, blockClasses()[size_t(i)]));
                    break;
                }
        }
    }
    root.sortChildren();
    root.sortOptionalItems();
    query(root);
    // The lexer goes while root still exists, so no token may be read through root from here on.
    lexer->releaseInput();
    delete lexer;
    return 0;
}

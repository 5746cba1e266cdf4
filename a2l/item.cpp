#include "item.h"

#include "a2l_lexer.h"
#include "node.h"

#include <cstring>

bool itemNameLessThan(const Item* a, const Item* b)
{
    return std::strcmp(a->name ? a->name : "", b->name ? b->name : "") < 0;
}

Item::Item(Node* parent, const char* className) : parent(parent), className_(className) {}

Item::Item(Node* parent, const ItemClass& cls) : parent(parent), className_(cls.className)
{
    const A2lItemSyntax& entry = parent->lexer->grammar().item(cls.entry);
    syntax_ = &entry;
    if (cls.naming == ItemNaming::Flag) {
        name = "";
        return;
    }
    readFixedParameters(entry, cls.rule);
    name = cls.naming == ItemNaming::FirstParameter && parameterCount_ > 0 ? parameters_[0] : cls.literal;
}

Item::~Item() = default;

TokenKind Item::nextToken()
{
    return parent->nextToken();
}

void Item::showError(const QString& message)
{
    if (!parent->errorList)
        return;
    const int line = parent->lexer ? parent->lexer->getLine() : 0;
    parent->errorList->append(QString::number(int(std::strlen(className_))) + QLatin1String(className_)
                              + QLatin1String(" parser : wrong ASAP2 file format at line ")
                              + QString::number(line) + QLatin1String(" :"));
    parent->errorList->append(message);
}

void Item::readFixedParameters(const A2lItemSyntax& entry, const TokenRule& rule)
{
    syntax_ = &entry;
    const size_t count = entry.fixedParameterKinds.size();
    if (count == 0)
        return;
    A2lLexer* lexer = parent->lexer;
    parameters_ = lexer->arena().allocate<const char*>(count);
    parameterCount_ = 0;
    for (size_t i = 0; i < count; ++i) {
        const TokenKind mask = entry.fixedParameterKinds[i];
        const TokenKind token = nextToken();
        if (rule.accepts(token, mask)) {
            parameters_[parameterCount_++] = lexer->storeLexeme();
        } else {
            showError(QLatin1String("expected token : ") + QLatin1String(A2lToken::name(mask))
                      + QLatin1String("\nfind token : ") + QLatin1String(A2lToken::name(token)));
        }
    }
}

const char* Item::parameterByName(std::string_view name) const
{
    if (!syntax_)
        return nullptr;
    const int i = syntax_->indexOf(name);
    return i >= 0 && i < parameterCount_ ? parameters_[i] : nullptr;
}

A2lParameterMap Item::parameterMap() const
{
    A2lParameterMap map;
    if (!syntax_)
        return map;
    const int n = std::min(int(syntax_->fixedParameterNames.size()), parameterCount_);
    for (int i = 0; i < n; ++i)
        map.insert(syntax_->fixedParameterNames[size_t(i)], std::string(parameters_[i]));
    return map;
}

/*
 * Builds a one-line keyword object during construction: look up its grammar entry, read its
 * parameters through the parent block, then choose its name. Tokens and the error list both come
 * from the parent.
 */
#include "item.h"

#include "a2l_lexer.h"
#include "node.h"

#include <cstring>

bool itemNameLessThan(const Item* a, const Item* b)
{
    // A null name compares as "", since strcmp must not be given null.
    return std::strcmp(a->name ? a->name : "", b->name ? b->name : "") < 0;
}

Item::Item(Node* parent, const char* className) : parent(parent), className_(className) {}

Item::Item(Node* parent, const ItemClass& cls) : parent(parent), className_(cls.className)
{
    // Parent and its lexer must both be non-null here.
    const A2lItemSyntax& entry = parent->lexer->grammar().item(cls.entry);
    if (cls.naming == ItemNaming::Flag) {
        // Only the syntax is recorded; no token is consumed.
        parameters_.setSyntax(entry);
        name = "";
        return;
    }
    readFixedParameters(entry, cls.rule, cls.required);
    // Must follow the reading, because the name may be the first stored text.
    name = cls.naming == ItemNaming::FirstParameter && parameters_.count() > 0 ? parameters_.at(0) : cls.literal;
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
    // Each report adds two list entries, header first.
    parent->errorList->append(QLatin1String(className_) + QLatin1String(" parser : wrong ASAP2 file format at line ")
                              + (parent->lexer ? parent->lexer->location() : QStringLiteral("0"))
                              + QLatin1String(" :"));
    parent->errorList->append(withTokenReason(parent->lexer, message));
}

void Item::readFixedParameters(const A2lItemSyntax& entry, const TokenRule& rule, int required)
{
    parameters_.read(
        *parent, entry, rule, [this](const QString& message) { showError(message); }, required);
}

const char* Item::parameterByName(std::string_view name) const
{
    return parameters_.byName(name);
}

A2lParameterMap Item::parameterMap() const
{
    return parameters_.map();
}

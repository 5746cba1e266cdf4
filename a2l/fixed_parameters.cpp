#include "fixed_parameters.h"

#include "a2l_lexer.h"
#include "node.h"

namespace {

bool isOneOf(std::string_view word, const char* const* words)
{
    for (; *words; ++words)
        if (word == *words)
            return true;
    return false;
}

} // namespace

QString refusalMessage(TokenKind expected, TokenKind found)
{
    return QLatin1String("expected token : ") + QLatin1String(A2lToken::name(expected))
           + QLatin1String("\nfind token : ") + QLatin1String(A2lToken::name(found));
}

void FixedParameters::readAll(Node& reader, const A2lItemSyntax& syntax, const TokenRule& rule,
                              void (*refuse)(void*, TokenKind, TokenKind), void* context, int required)
{
    syntax_ = &syntax;
    const size_t n = syntax.fixedParameterKinds.size();
    if (n == 0)
        return;
    A2lLexer* lexer = reader.lexer;
    values_ = lexer->arena().allocate<const char*>(n);
    count_ = 0;
    for (size_t i = 0; i < n; ++i) {
        const TokenKind mask = syntax.fixedParameterKinds[i];
        const TokenKind token = reader.nextToken();
        if (rule.accepts(token, mask)) {
            values_[count_++] = lexer->storeLexeme();
        } else if (required >= 0 && count_ >= required) {
            lexer->stepBack();
            return;
        } else if (!rule.lenient()) {
            refuse(context, mask, token);
        } else if (token != A2lToken::Keyword) {
            values_[count_++] = "";
        } else if (isOneOf(lexer->lexeme(), rule.keywordValues)) {
            values_[count_++] = lexer->storeLexeme();
        } else {
            refuse(context, mask, token);
        }
    }
}

const char* FixedParameters::byName(std::string_view name) const
{
    if (!syntax_)
        return nullptr;
    return at(syntax_->indexOf(name));
}

A2lParameterMap FixedParameters::map() const
{
    A2lParameterMap result;
    if (!syntax_)
        return result;
    const int n = std::min(int(syntax_->fixedParameterNames.size()), count_);
    for (int i = 0; i < n; ++i)
        result.insert(syntax_->fixedParameterNames[size_t(i)], std::string(values_[i]));
    return result;
}

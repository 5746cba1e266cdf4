/*
 * Reads the fixed parameters of a keyword from the token stream and answers them by place, by name
 * or as a map. The reading loop takes one token per expected kind and either keeps its text in the
 * lexer's arena, puts an empty text in its place, gives it back and stops, or hands a message to
 * the caller's callback. The lookups then pair the grammar entry's names with the kept texts by
 * position.
 */
#include "fixed_parameters.h"

#include "a2l_lexer.h"
#include "latin1_key.h"
#include "node.h"

namespace {

bool isOneOf(std::string_view word, const char* const* words)
{
    for (; *words; ++words)
        if (word == *words)
            return true;
    return false;
}

// The kinds a mask admits: "Integer or Hex".
QString maskName(TokenKind mask)
{
    QString text;
    // The test for zero ends the loop when the shift pushes the bit out of the type, which a mask
    // with its top bit set would otherwise never reach.
    for (TokenKind bit = 1; bit && bit <= mask; bit <<= 1) {
        if (!(mask & bit))
            continue;
        if (!text.isEmpty())
            text += QLatin1String(" or ");
        text += QLatin1String(A2lToken::name(bit));
    }
    return text;
}

// The kinds of the expected and the found token; where the found one is no value at all (a one-line keyword, a
// block mark, the end of the file), the parameter is missing, and the message says which one.
QString refusalMessage(TokenKind expected, TokenKind found, const std::string& parameter, std::string_view lexeme)
{
    using namespace A2lToken;
    QString message = QLatin1String("expected token : ") + maskName(expected) + QLatin1String("\nfind token : ")
                      + QLatin1String(name(found));
    if (found & (Keyword | BlockBegin | BlockEnd | Eof)) {
        message += QLatin1String("\nthe parameter ") + QLatin1String(parameter.c_str()) + QLatin1String(" is missing");
        message += found == Eof ? QStringLiteral(" at the end of the file")
                                : QLatin1String(" where ") + quotedText(lexeme) + QLatin1String(" stands");
    }
    return message;
}

} // namespace

void FixedParameters::readAll(Node& reader, const A2lItemSyntax& syntax, const TokenRule& rule,
                              void (*refuse)(void*, const QString&), void* context, int required)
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
            // The count moves only when a text is kept, so it never exceeds the n places
            // allocated.
            values_[count_++] = lexer->storeLexeme();
        } else if (required >= 0 && count_ >= required) {
            // Tested before the lenient cases, so a missing optional parameter gets neither an
            // empty text nor a message. With required 2 and two texts kept, an unfitting third
            // token goes back to the lexer.
            lexer->stepBack();
            return;
        } else if (rule.lenient() && token == A2lToken::Keyword && isOneOf(lexer->lexeme(), rule.keywordValues)) {
            values_[count_++] = lexer->storeLexeme();
        } else if (rule.lenient() && token != A2lToken::Keyword && token != A2lToken::BadInput) {
            values_[count_++] = "";
        } else {
            refuse(context, refusalMessage(mask, token, syntax.fixedParameterNames[i], lexer->lexeme()));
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
    // Fewer texts than names remain after a refusal or an early stop: with three names and two
    // texts, the third name gets no entry.
    const int n = std::min(int(syntax_->fixedParameterNames.size()), count_);
    for (int i = 0; i < n; ++i)
        result.insert(syntax_->fixedParameterNames[size_t(i)], std::string(values_[i]));
    return result;
}

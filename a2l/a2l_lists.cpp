/*
 * Reads a name-list block entirely in the constructor. Names go into the lexer's arena one by one
 * until another kind of token arrives, then the closing keyword is checked. Either mismatch is
 * reported through showError, and the names read so far stay in the list.
 */
#include "a2l_lists.h"

#include "a2l_lexer.h"
#include "latin1_key.h"

#include <algorithm>
#include <cstring>

IdentifierList::IdentifierList(Node* parent, const char* keyword)
    : Node(parent, parent->lexer, parent->errorList, keyword)
{
    line = lexer->getLine();
    name = keyword;
    TokenKind t = nextToken();
    // The lexeme must be stored before the next token is read, because the lexer's text view ends
    // there.
    for (; t == A2lToken::Identifier; t = nextToken())
        identifiers_.push_back(lexer->storeLexeme());
    if (t != A2lToken::BlockEnd) {
        showError(QLatin1String("expected end ") + QLatin1String(keyword) + QLatin1String("\nfind : ")
                  + QLatin1String(A2lToken::name(t)) + QLatin1Char(' ') + quotedText(lexer->lexeme()));
        return;
    }
    const TokenKind u = nextToken();
    if (u == A2lToken::Keyword && lexer->lexeme() == keyword) {
        // Without strcmp the sort would order the pointers by address, not the names.
        std::sort(identifiers_.begin(), identifiers_.end(),
                  [](const char* a, const char* b) { return std::strcmp(a, b) < 0; });
        return;
    }
    showError(QLatin1String("expected token : BlockEnd ") + QLatin1String(keyword) + QLatin1String("\nfind token : ")
              + QLatin1String(A2lToken::name(u)));
}

QStringList IdentifierList::getIdentifiers() const
{
    QStringList out;
    out.reserve(int(identifiers_.size()));
    for (const char* identifier : identifiers_)
        out.append(QString::fromLatin1(identifier));
    return out;
}

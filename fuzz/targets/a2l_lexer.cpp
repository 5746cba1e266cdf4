// The A2L lexer over any bytes: every token, a step back now and then (the token must come back unchanged),
// every lexeme stored in the parse's arena.
#include "a2l_lexer.h"
#include "fuzz_target.h"

#include <cstdlib>
#include <string>

VKD_FUZZ_TARGET(a2l_lexer)
{
    A2lLexer lexer(QByteArray(reinterpret_cast<const char*>(data), int(size)));
    lexer.resetLine();
    int count = 0;
    for (;;) {
        const TokenKind kind = lexer.getNextToken();
        if (kind == A2lToken::Eof && lexer.atEnd())
            break;
        lexer.storeLexeme();
        if (++count % 3 == 0) {
            const std::string lexeme = lexer.currentLexeme();
            const int line = lexer.getLine();
            lexer.stepBack();
            if (lexer.getNextToken() != kind || lexer.currentLexeme() != lexeme || lexer.getLine() != line)
                std::abort();
        }
    }
    return 0;
}

#pragma once
#include "a2l_keyword_table.h"
#include "a2l_text_arena.h"
#include "token_kind.h"

#include <QByteArray>
#include <QObject>

#include <string>
#include <string_view>

class A2lSyntaxTable;

// Turns the bytes of one A2L file (ASAM MCD-2 MC) into typed tokens for the readers of the keyword classes.
//
// The file is read as ISO 8859-1, one byte per character, straight from its bytes: a position is a byte
// offset. Bytes 1 to 127 pass unchanged; of 128 to 255 only Ä Ö Ü ä ö ü ° µ ß pass and every other one reads
// as '?'; a NUL where a token would start is a single Eof, and the lexer reads on behind it.
//
// Tokens: names (a word of letters, digits and '_', optional [..] parts, parts joined by '.'; a word of the
// keyword table comes back with its group's kind, anything else as Identifier), numbers (Integer, Float, Hex:
// the lexeme of a hex number is "0x" and its digits, whatever stood before the x), quoted strings (kept with
// their quotes; a quoted %<digits>.<digits> is a StringFormat), comments, "/begin" and "/end". Malformed input
// is a BadInput token whose lexeme shows the text; the lexer never reports and never stops.
//
// Besides the tokens the lexer keeps the line number for messages, reports progress through returnedToken,
// and owns the arena in which the keyword objects keep their parameter texts (storeLexeme), so the lexer must
// outlive every use of the tree it fed.
//
// Calling order: resetLine, then getNextToken repeatedly, each optionally followed by lexeme, getLine or
// kindName, and at most one stepBack between two calls of getNextToken. One thread.
class A2lLexer : public QObject {
    Q_OBJECT
public:
    // Reads input (shared, not copied).
    explicit A2lLexer(const QByteArray& input, QObject* parent = nullptr);
    ~A2lLexer() override;

    // Reads the next token and returns its kind; Eof, with an empty lexeme, at the end and on every call after.
    TokenKind getNextToken();
    // The name of a single kind ("Hex", "Eof", ...); "Unknown" for BadInput, 0, masks and unassigned bits.
    static std::string kindName(TokenKind kind) { return A2lToken::name(kind); }
    // A copy of the last token's text.
    std::string currentLexeme() const { return lexeme_; }
    // The last token's text, valid until the next getNextToken.
    std::string_view lexeme() const { return lexeme_; }
    // The keyword-table id of the last token when it was a table word, else -1.
    int wordId() const { return wordId_; }
    int getLine() const { return line_; }
    void resetLine() { line_ = 1; }
    // Makes the next getNextToken return the last token again: back to its first character and to the line
    // count it had there, so line feeds inside it or after it count once. The argument is not used.
    void stepBack(int = 0);

    // The grammar every keyword class reads (immutable, shared by all lexers).
    const A2lSyntaxTable& grammar() const { return *grammar_; }
    const A2lKeywordTable& keywords() const { return keywords_; }

    // A NUL-terminated copy of the current lexeme in this parse's arena; lives as long as the lexer.
    const char* storeLexeme() { return arena_.store(lexeme_); }
    A2lTextArena& arena() { return arena_; }

    // The input position: the number of bytes read so far.
    int position() const { return pos_; }
    // Whether every byte has been read and nothing is held back: getNextToken then returns Eof for good.
    bool atEnd() const { return pos_ >= size_ && !present_; }
    // Drops the input once the parse is over; every later getNextToken returns Eof.
    void releaseInput();

signals:
    // Progress: the number of input bytes read since the previous emission; emitted once more than 40000 bytes
    // were read since then, and on every call once the input is used up.
    void returnedToken(int progress);

private:
    void fill();
    unsigned char take();
    void consume();
    void advance();
    void consumeWhile(uint8_t mask);
    TokenKind readName(unsigned char first);
    TokenKind readNumber(unsigned char first);
    TokenKind readExponent();
    TokenKind readString();
    TokenKind readSlash();

    const A2lSyntaxTable* grammar_;
    A2lKeywordTable keywords_;
    A2lTextArena arena_;
    QByteArray input_;
    const unsigned char* data_ = nullptr;
    int size_ = 0;
    int pos_ = 0;
    // The one-character pushback: ch_ is 0 whenever nothing is held.
    bool present_ = false;
    unsigned char ch_ = 0;
    int line_ = 1;
    int tokenStart_ = 0;
    int tokenLine_ = 1;
    int lastProgressPosition_ = 0;
    int wordId_ = -1;
    std::string lexeme_;
};

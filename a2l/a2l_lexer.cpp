#include "a2l_lexer.h"

#include "a2l_syntax_table.h"

#include <array>

using namespace A2lToken;

namespace {

enum : uint8_t { Letter = 1, Digit = 2, HexDigit = 4, Underscore = 8, Space = 16 };

// The input filter and the character classes. The classes hold for raw and filtered bytes alike: the bytes
// above 127 that the filter turns into '?' belong to no class, like '?' itself.
struct CharTables {
    std::array<unsigned char, 256> filter{};
    std::array<uint8_t, 256> cls{};

    constexpr CharTables()
    {
        constexpr unsigned char passing[] = {0xC4, 0xD6, 0xDC, 0xE4, 0xF6, 0xFC, 0xB0, 0xB5, 0xDF};
        for (int c = 1; c < 128; ++c)
            filter[c] = static_cast<unsigned char>(c);
        for (int c = 128; c < 256; ++c)
            filter[c] = '?';
        for (unsigned char c : passing) {
            filter[c] = c;
            cls[c] = Letter;
        }
        for (int c = 'A'; c <= 'Z'; ++c)
            cls[c] = Letter;
        for (int c = 'a'; c <= 'z'; ++c)
            cls[c] = Letter;
        for (int c = '0'; c <= '9'; ++c)
            cls[c] = Digit | HexDigit;
        for (int c = 'A'; c <= 'F'; ++c)
            cls[c] |= HexDigit;
        for (int c = 'a'; c <= 'f'; ++c)
            cls[c] |= HexDigit;
        cls['_'] = Underscore;
        cls['\t'] = Space;
        cls['\n'] = Space;
        cls['\r'] = Space;
        cls[' '] = Space;
    }
};
constexpr CharTables kTables;

inline bool isWordChar(unsigned char c)
{
    return kTables.cls[c] & (Letter | Digit | Underscore);
}
inline bool isDigit(unsigned char c)
{
    return kTables.cls[c] & Digit;
}
// Tab, space and 0 (the end of input, or a NUL).
inline bool isBlank(unsigned char c)
{
    return c == ' ' || c == '\t' || c == 0;
}
inline bool endsName(unsigned char c)
{
    return isBlank(c) || c == '\n' || c == '\r';
}

constexpr int kProgressStep = 40000;

} // namespace

const char* A2lToken::name(TokenKind kind)
{
    switch (kind) {
    case Identifier:
        return "Identifier";
    case String:
        return "String";
    case StringFormat:
        return "StringFormat";
    case Float:
        return "Float";
    case Integer:
        return "Integer";
    case Comment:
        return "Comment";
    case Hex:
        return "Hex";
    case Plus:
        return "+";
    case Minus:
        return "-";
    case BlockBegin:
        return "BlockBegin";
    case BlockEnd:
        return "BlockEnd";
    case Eof:
        return "Eof";
    case Keyword:
        return "Keyword";
    case DataType:
        return "DataType";
    case Datasize:
        return "Datasize";
    case Addrtype:
        return "Addrtype";
    case Byteorder:
        return "Byteorder";
    case Indexorder:
        return "Indexorder";
    case ConversionType:
        return "ConversionType";
    case Type:
        return "Type";
    case Attribute:
        return "Attribute";
    case Mode:
        return "Mode";
    case PrgType:
        return "PrgType";
    case MemoryType:
        return "MemoryType";
    case MemAttribute:
        return "MemAttribute";
    case Indexmode:
        return "Indexmode";
    case UnitType:
        return "UnitType";
    default:
        return "Unknown";
    }
}

A2lLexer::A2lLexer(const QByteArray& input, QObject* parent)
    : QObject(parent), grammar_(&A2lSyntaxTable::instance()), keywords_(A2lKeywordTable::build()), input_(input),
      data_(reinterpret_cast<const unsigned char*>(input_.constData())), size_(input_.size())
{
    lexeme_.reserve(256);
}

A2lLexer::~A2lLexer() = default;

void A2lLexer::releaseInput()
{
    input_ = QByteArray();
    data_ = nullptr;
    size_ = 0;
    pos_ = 0;
    present_ = false;
    ch_ = 0;
}

// Reads one byte through the filter into the pushback; the end of input and a NUL leave it empty.
inline void A2lLexer::fill()
{
    if (pos_ >= size_) {
        present_ = false;
        ch_ = 0;
        return;
    }
    ch_ = kTables.filter[data_[pos_++]];
    present_ = ch_ != 0;
}

inline unsigned char A2lLexer::take()
{
    const unsigned char c = ch_;
    present_ = false;
    ch_ = 0;
    return c;
}

// Takes the held character into the lexeme.
inline void A2lLexer::consume()
{
    lexeme_ += static_cast<char>(take());
}

// Takes the held character into the lexeme and reads the next one.
inline void A2lLexer::advance()
{
    consume();
    fill();
}

// While the held character is of class mask: consumes it and reads on; the first other character stays held.
// The characters of the classes scanned this way pass the filter unchanged, so they are taken from the input
// in one run; the held character is always the byte before pos_.
inline void A2lLexer::consumeWhile(uint8_t mask)
{
    if (!(kTables.cls[ch_] & mask))
        return;
    const unsigned char* start = data_ + pos_ - 1;
    const unsigned char* p = data_ + pos_;
    const unsigned char* end = data_ + size_;
    while (p < end && (kTables.cls[*p] & mask))
        ++p;
    lexeme_.append(reinterpret_cast<const char*>(start), size_t(p - start));
    pos_ = int(p - data_);
    fill();
}

TokenKind A2lLexer::getNextToken()
{
    lexeme_.clear();
    wordId_ = -1;
    TokenKind kind = Eof;
    unsigned char c = 0;
    bool atStart = true;
    if (present_) {
        c = take();
    } else if (pos_ >= size_) {
        atStart = false;
    } else {
        fill();
        c = take();
    }
    if (atStart) {
        if (kTables.cls[c] & Space) {
            // Blanks and line ends are plain bytes: skip them in the input itself.
            if (c == '\n')
                ++line_;
            const unsigned char* p = data_ + pos_;
            const unsigned char* end = data_ + size_;
            while (p < end && (kTables.cls[*p] & Space)) {
                if (*p == '\n')
                    ++line_;
                ++p;
            }
            pos_ = int(p - data_);
            fill();
            c = take();
        }
        tokenStart_ = pos_ - 1;
        tokenLine_ = line_;
        if (c == 0)
            kind = Eof;
        else if (kTables.cls[c] & (Letter | Underscore))
            kind = readName(c);
        else if (isDigit(c) || c == '+' || c == '-')
            kind = readNumber(c);
        else if (c == '"')
            kind = readString();
        else if (c == '/')
            kind = readSlash();
        else {
            lexeme_ += static_cast<char>(c);
            kind = BadInput;
        }
    }
    const int d = pos_ - lastProgressPosition_;
    if (d > kProgressStep || pos_ >= size_) {
        lastProgressPosition_ = pos_;
        emit returnedToken(d);
    }
    return kind;
}

TokenKind A2lLexer::readName(unsigned char first)
{
    lexeme_ += static_cast<char>(first);
    for (;;) {
        fill();
        consumeWhile(Letter | Digit | Underscore);
        if (ch_ == '[') {
            advance();
            while (isWordChar(ch_) || ch_ == '.')
                advance();
            if (ch_ != ']')
                return BadInput;
            advance();
        } else if (ch_ != '.' && !endsName(ch_)) {
            consume();
            return BadInput;
        }
        if (ch_ == '.') {
            consume();
            continue;
        }
        if (endsName(ch_))
            break;
        consume();
        return BadInput;
    }
    wordId_ = keywords_.find(lexeme_);
    return wordId_ < 0 ? Identifier : keywords_.kind(wordId_);
}

TokenKind A2lLexer::readNumber(unsigned char first)
{
    lexeme_ += static_cast<char>(first);
    fill();
    consumeWhile(Digit);
    if (ch_ == '.') {
        advance();
        consumeWhile(Digit);
        return ch_ == 'E' || ch_ == 'e' ? readExponent() : Float;
    }
    if (ch_ == 'E' || ch_ == 'e')
        return readExponent();
    if (ch_ == 'x') {
        // The sign and the digits before the x are dropped.
        lexeme_.assign("0x");
        take();
        fill();
        consumeWhile(HexDigit);
        return Hex;
    }
    return Integer;
}

TokenKind A2lLexer::readExponent()
{
    advance();
    if (ch_ != '+' && ch_ != '-' && !isDigit(ch_))
        return BadInput;
    advance();
    consumeWhile(Digit);
    return Float;
}

TokenKind A2lLexer::readString()
{
    lexeme_ += '"';
    fill();
    if (ch_ == '%') {
        advance();
        consumeWhile(Digit);
        if (ch_ == '.') {
            advance();
            consumeWhile(Digit);
            if (ch_ == '"') {
                consume();
                return StringFormat;
            }
        }
        // Anything else: a plain string that goes on at the current character.
    }
    for (;;) {
        const unsigned char c = ch_;
        if (c == '"') {
            advance();
            if (ch_ != '"')
                return String;
            advance();
        } else if (c == '\\') {
            advance();
            // The character after a backslash is kept whatever it is; the end of input or a NUL ends the
            // string as bad input below.
            if (!present_)
                continue;
            if (ch_ == '\n')
                ++line_;
            advance();
        } else if (c == '\n' || c == 0) {
            return BadInput;
        } else {
            advance();
        }
    }
}

TokenKind A2lLexer::readSlash()
{
    lexeme_ += '/';
    // The character after the slash is read raw, past the pushback and the filter.
    const unsigned char c = pos_ < size_ ? data_[pos_++] : 0;
    if (c == '/') {
        lexeme_ += '/';
        fill();
        while (ch_ != '\n' && ch_ != '\r' && ch_ != 0)
            advance();
        return Comment;
    }
    if (c == '*') {
        lexeme_ += '*';
        bool star = false;
        for (;;) {
            fill();
            if (!present_) {
                if (pos_ >= size_)
                    break; // an unclosed comment ends with the input
                star = false;
                continue; // a NUL inside the comment
            }
            const unsigned char k = take();
            lexeme_ += static_cast<char>(k);
            if (k == '\n')
                ++line_;
            if (star && k == '/')
                break;
            star = k == '*';
        }
        return Comment;
    }
    if (kTables.cls[c] & Letter) {
        lexeme_ += static_cast<char>(c);
        fill();
        consumeWhile(Letter | Digit | Underscore);
        if (lexeme_ == "/begin")
            return BlockBegin;
        if (lexeme_ == "/end")
            return BlockEnd;
        return BadInput;
    }
    if (c == '\n')
        ++line_;
    if (c != 0)
        lexeme_ += static_cast<char>(c);
    return BadInput;
}

void A2lLexer::stepBack(int)
{
    pos_ = tokenStart_;
    line_ = tokenLine_;
    present_ = false;
    ch_ = 0;
}

#include "a2l_lexer.h"

#include "a2l_syntax_table.h"
#include "latin1_key.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextCodec>

#include <array>
#include <cstring>

using namespace A2lToken;

namespace {

// NamePart: the characters a name may hold after its first one besides letters, digits and '_'. StringPart:
// the characters a string takes as they are (every one that passes the filter unchanged but the quote, the
// backslash and the two line ends).
enum : uint8_t { Letter = 1, Digit = 2, HexDigit = 4, Underscore = 8, Space = 16, NamePart = 32, StringPart = 64 };

} // namespace

// The input filter and the character classes. The bytes above 127 that the filter turns into '?' belong to no
// class, so that a run of raw bytes of a class never holds one (the '?' they read as is a StringPart). In a file
// in UTF-8 every byte above 127 passes and is a letter and a part of a string, so that its characters stay whole.
struct A2lCharTables {
    std::array<unsigned char, 256> filter{};
    std::array<uint8_t, 256> cls{};

    constexpr explicit A2lCharTables(bool utf8)
    {
        constexpr unsigned char passing[] = {0xC4, 0xD6, 0xDC, 0xE4, 0xF6, 0xFC, 0xB0, 0xB5, 0xDF};
        for (int c = 1; c < 128; ++c) {
            filter[c] = static_cast<unsigned char>(c);
            if (c != '"' && c != '\\' && c != '\n' && c != '\r')
                cls[c] |= StringPart;
        }
        for (int c = 128; c < 256; ++c) {
            filter[c] = utf8 ? static_cast<unsigned char>(c) : '?';
            cls[c] = utf8 ? Letter | StringPart : 0;
        }
        for (unsigned char c : passing) {
            filter[c] = c;
            cls[c] = Letter | StringPart;
        }
        for (int c = 'A'; c <= 'Z'; ++c)
            cls[c] |= Letter;
        for (int c = 'a'; c <= 'z'; ++c)
            cls[c] |= Letter;
        for (int c = '0'; c <= '9'; ++c)
            cls[c] |= Digit | HexDigit;
        for (int c = 'A'; c <= 'F'; ++c)
            cls[c] |= HexDigit;
        for (int c = 'a'; c <= 'f'; ++c)
            cls[c] |= HexDigit;
        cls['_'] |= Underscore;
        cls['['] |= NamePart;
        cls[']'] |= NamePart;
        cls['.'] |= NamePart;
        // ASAP2 counts form feed and vertical tab as white space too.
        for (const unsigned char c : {'\t', '\n', '\v', '\f', '\r', ' '})
            cls[c] |= Space;
    }
};

namespace {

constexpr A2lCharTables kTables(false);
constexpr A2lCharTables kUtf8Tables(true);

inline bool isDigit(unsigned char c)
{
    return kTables.cls[c] & Digit;
}
// White space and 0 (the end of input, or a NUL).
inline bool endsName(unsigned char c)
{
    return c == 0 || (kTables.cls[c] & Space);
}

// Whether a line ends at p: a line feed, or a carriage return that no line feed follows (files with CR-only line
// ends); a CR LF pair counts once, at its line feed.
inline bool endsLine(const unsigned char* p, const unsigned char* end)
{
    return *p == '\n' || (*p == '\r' && (p + 1 == end || p[1] != '\n'));
}

constexpr int kProgressStep = 40000;

constexpr char kUtf8Mark[] = "\xEF\xBB\xBF";

// Whether the bytes hold a character beyond ASCII and are valid UTF-8 throughout: text in UTF-8 without a
// byte-order mark. Plain ASCII is read as Latin-1 anyway, and Latin-1 text beyond ASCII is almost never valid
// UTF-8.
bool isUtf8Text(const unsigned char* p, const unsigned char* end)
{
    // ASCII runs four words at a time: most files hold nothing else.
    constexpr quint64 kHighBits = 0x8080808080808080ULL;
    bool beyondAscii = false;
    while (p < end) {
        if (end - p >= 32) {
            quint64 words[4];
            std::memcpy(words, p, 32);
            if (!((words[0] | words[1] | words[2] | words[3]) & kHighBits)) {
                p += 32;
                continue;
            }
        }
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        beyondAscii = true;
        // The length of the sequence and the range of its second byte (which rules out overlong forms,
        // surrogates and code points beyond U+10FFFF).
        int length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            low = c == 0xE0 ? 0xA0 : 0x80;
            high = c == 0xED ? 0x9F : 0xBF;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            low = c == 0xF0 ? 0x90 : 0x80;
            high = c == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        if (end - p < length || p[1] < low || p[1] > high)
            return false;
        for (int k = 2; k < length; ++k)
            if ((p[k] & 0xC0) != 0x80)
                return false;
        p += length;
    }
    return beyondAscii;
}

// Never returned: "/include", which getNextToken handles itself.
constexpr TokenKind IncludeMark = 0x4000;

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
    : QObject(parent), grammar_(&A2lSyntaxTable::instance()), tables_(&kTables), keywords_(A2lKeywordTable::build()),
      input_(input), data_(reinterpret_cast<const unsigned char*>(input_.constData())), size_(input_.size()),
      totalBytes_(input_.size())
{
    lexeme_.reserve(256);
    if (input_.startsWith(kUtf8Mark)) {
        utf8_ = true;
        pos_ = 3;
    } else {
        utf8_ = isUtf8Text(data_, data_ + size_);
    }
    if (utf8_)
        tables_ = &kUtf8Tables;
}

A2lLexer::~A2lLexer() = default;

void A2lLexer::releaseInput()
{
    includes_.clear();
    input_ = QByteArray();
    data_ = nullptr;
    size_ = 0;
    pos_ = 0;
    positionOffset_ = 0;
    present_ = false;
    ch_ = 0;
    // The last token's text may point into the input.
    lexeme_.clear();
    text_ = std::string_view();
    textInInput_ = false;
}

void A2lLexer::setSourcePath(const QString& path)
{
    path_ = path;
    label_ = QFileInfo(path).fileName();
}

QString A2lLexer::location() const
{
    return locationOf(line_);
}

QString A2lLexer::Place::text() const
{
    QString text = QString::number(line);
    if (source && *source)
        text += QLatin1String(" of ") + QLatin1String(source);
    return text;
}

QString A2lLexer::locationOf(int line) const
{
    QString text = QString::number(line);
    if (!includes_.empty())
        text += QLatin1String(" of ") + label_;
    return text;
}

const char* A2lLexer::sourceLabel() const
{
    return labelText_;
}

void A2lLexer::warn(const QString& text)
{
    if (quiet_ == 0)
        record(text);
}

void A2lLexer::record(const QString& text)
{
    ++warningCount_;
    if (warnings_.size() < kMaxWarnings)
        warnings_.append(QLatin1String("line ") + location() + QLatin1String(": ") + text);
}

QString A2lLexer::tokenReason() const
{
    if (lastKind_ == A2lToken::BadInput && badReason_) {
        QString reason = QLatin1String(badReason_);
        if (badLine_ > 0)
            reason += QLatin1String(" at line ") + locationOf(badLine_);
        return reason + QLatin1String(": ") + quotedText(text_);
    }
    if (lastKind_ == A2lToken::Eof && !unclosedComment_.isEmpty() && atEnd())
        return QLatin1String("the comment /* at line ") + unclosedComment_
               + QLatin1String(" is not closed before the end of the file");
    return QString();
}

// Reads one byte through the filter into the pushback; the end of input and a NUL leave it empty.
inline void A2lLexer::fill()
{
    if (pos_ >= size_) {
        present_ = false;
        ch_ = 0;
        return;
    }
    ch_ = tables_->filter[data_[pos_++]];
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
// The raw bytes of the classes pass the filter unchanged, so the bytes after the held one are taken from the
// input in one run. The held character is the byte before pos_ after the filter, which may have changed it.
inline void A2lLexer::consumeWhile(uint8_t mask)
{
    if (!(tables_->cls[ch_] & mask))
        return;
    const unsigned char* start = data_ + pos_ - 1;
    if (Q_UNLIKELY(*start != ch_)) {
        lexeme_ += static_cast<char>(ch_);
        ++start;
    }
    const unsigned char* p = data_ + pos_;
    const unsigned char* end = data_ + size_;
    while (p < end && (tables_->cls[*p] & mask))
        ++p;
    lexeme_.append(reinterpret_cast<const char*>(start), size_t(p - start));
    pos_ = int(p - data_);
    fill();
}

TokenKind A2lLexer::bad(const char* reason)
{
    badReason_ = reason;
    badLine_ = 0;
    return A2lToken::BadInput;
}

bool A2lLexer::heldEndsLine() const
{
    return ch_ == '\n' || (ch_ == '\r' && (pos_ >= size_ || data_[pos_] != '\n'));
}

TokenKind A2lLexer::getNextToken()
{
    TokenKind kind = readToken();
    if (Q_UNLIKELY(kind == IncludeMark || (kind == Eof && !includes_.empty())))
        kind = acrossFiles(kind);
    if (!textInInput_)
        text_ = lexeme_;
    lastKind_ = kind;
    const int position = this->position();
    const int d = position - lastProgressPosition_;
    if (d > kProgressStep || (pos_ >= size_ && includes_.empty())) {
        lastProgressPosition_ = position;
        emit returnedToken(d);
    }
    return kind;
}

// The token after an /include mark or at the end of an included file.
TokenKind A2lLexer::acrossFiles(TokenKind kind)
{
    for (;;) {
        if (kind == IncludeMark) {
            include();
        } else if (kind == Eof && !includes_.empty() && pos_ >= size_ && !present_) {
            // The end of an included file: its includer goes on where it stood.
            leaveSource();
        } else {
            return kind;
        }
        kind = readToken();
    }
}

Q_ALWAYS_INLINE TokenKind A2lLexer::readToken()
{
    lexeme_.clear();
    textInInput_ = false;
    wordId_ = -1;
    badReason_ = nullptr;
    unsigned char c = 0;
    if (present_) {
        c = take();
    } else if (pos_ >= size_) {
        // A step back from here stays here.
        tokenStart_ = pos_;
        tokenLine_ = line_;
        return Eof;
    } else {
        fill();
        c = take();
    }
    if (kTables.cls[c] & Space) {
        // Blanks and line ends are plain bytes: skip them in the input itself.
        const unsigned char* p = data_ + pos_;
        const unsigned char* end = data_ + size_;
        if (endsLine(p - 1, end))
            ++line_;
        while (p < end && (kTables.cls[*p] & Space)) {
            if (endsLine(p, end))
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
        return Eof;
    if (tables_->cls[c] & (Letter | Underscore))
        return readName(c);
    if (isDigit(c) || c == '+' || c == '-')
        return readNumber(c);
    if (c == '"')
        return readString();
    if (c == '/')
        return readSlash();
    if (c == '.' && pos_ < size_ && isDigit(data_[pos_]))
        return readNumber(c);
    lexeme_ += static_cast<char>(c);
    return bad("a character that starts no A2L token");
}

// Whether the held character, a slash, opens a comment.
bool A2lLexer::commentFollows() const
{
    return ch_ == '/' && pos_ < size_ && (data_[pos_] == '*' || data_[pos_] == '/');
}

// The token's text is the input from its first byte up to p, the byte now to be held: nothing is copied.
inline void A2lLexer::endInInput(const unsigned char* p)
{
    text_ = std::string_view(reinterpret_cast<const char*>(data_) + tokenStart_, size_t(p - data_ - tokenStart_));
    textInInput_ = true;
    pos_ = int(p - data_);
    fill();
}

// The bytes of a name pass the filter unchanged (every byte of a class does), so the name is read from the input
// in place.
TokenKind A2lLexer::readName(unsigned char)
{
    const unsigned char* p = data_ + pos_;
    const unsigned char* end = data_ + size_;
    bool dash = false;
    for (; p < end; ++p) {
        if (tables_->cls[*p] & (Letter | Digit | Underscore | NamePart))
            continue;
        if (*p != '-')
            break;
        dash = true;
    }
    endInInput(p);
    if (!endsName(ch_) && !commentFollows()) {
        lexeme_.assign(text_);
        textInInput_ = false;
        consume();
        return bad("a name followed by a character that cannot follow a name");
    }
    wordId_ = keywords_.find(text_);
    if (dash)
        warn(QLatin1String("the name ") + quotedText(text_)
             + QLatin1String(" holds a '-', which the A2L standard does not allow in names: read as one name"));
    return wordId_ < 0 ? Identifier : keywords_.kind(wordId_);
}

// A decimal number is read from the input in place; a hexadecimal one is written "0x" (after its minus sign)
// and its digits.
TokenKind A2lLexer::readNumber(unsigned char first)
{
    const unsigned char* p = data_ + pos_;
    const unsigned char* end = data_ + size_;
    const auto skipDigits = [&] {
        while (p < end && isDigit(*p))
            ++p;
    };
    skipDigits();
    TokenKind kind = Integer;
    if (first == '.') {
        kind = Float;
    } else if (p < end && *p == '.') {
        ++p;
        skipDigits();
        kind = Float;
    } else if (p < end && (*p == 'x' || *p == 'X')) {
        // The digits before the x are dropped; a minus sign stays, so that -0x10 reads as -16.
        lexeme_.assign(first == '-' ? "-0x" : "0x");
        const unsigned char* digits = ++p;
        while (p < end && (kTables.cls[*p] & HexDigit))
            ++p;
        lexeme_.append(reinterpret_cast<const char*>(digits), size_t(p - digits));
        pos_ = int(p - data_);
        fill();
        return Hex;
    }
    if (p < end && (*p == 'E' || *p == 'e')) {
        ++p;
        if (p == end || (*p != '+' && *p != '-' && !isDigit(*p))) {
            endInInput(p);
            return bad("a number whose exponent has no digits");
        }
        ++p;
        skipDigits();
        kind = Float;
    }
    endInInput(p);
    return kind;
}

// Whether the line after the held line end closes a string that runs over it: it holds an odd number of double
// quotes (a quote after a backslash not counted), so that the quotes after it still pair up.
bool A2lLexer::nextLineClosesString() const
{
    int quotes = 0;
    for (int p = pos_; p < size_ && data_[p] != '\n' && data_[p] != '\r'; ++p) {
        if (data_[p] == '\\')
            ++p;
        else if (data_[p] == '"')
            ++quotes;
    }
    return quotes % 2 == 1;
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
    bool overLineEnd = false;
    for (;;) {
        consumeWhile(StringPart);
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
            if (heldEndsLine())
                ++line_;
            advance();
        } else if (c == '\n' || (c == '\r' && heldEndsLine())) {
            if (overLineEnd || !nextLineClosesString())
                return bad("a string that is not closed before the end of its line");
            // A text written over two lines, as tools write long descriptions.
            overLineEnd = true;
            ++line_;
            advance();
        } else if (c == 0) {
            // The end of the input, or a NUL byte (the byte just read).
            if (pos_ == 0 || data_[pos_ - 1] != 0)
                return bad("a string that is not closed before the end of its line");
            bad("a NUL byte inside a string");
            badLine_ = line_;
            return BadInput;
        } else {
            // The CR of a CR LF pair (the line ends at its LF), or a byte the filter turned into '?'.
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
                if (pos_ >= size_) {
                    // The comment runs to the end of the input: the reports at the end name where it opens.
                    unclosedComment_ = locationOf(tokenLine_);
                    break;
                }
                star = false;
                continue; // a NUL inside the comment
            }
            if (heldEndsLine())
                ++line_;
            const unsigned char k = take();
            lexeme_ += static_cast<char>(k);
            if (star && k == '/')
                break;
            star = k == '*';
        }
        return Comment;
    }
    if (tables_->cls[c] & Letter) {
        // A mark: its bytes are read from the input in place.
        const unsigned char* p = data_ + pos_;
        const unsigned char* end = data_ + size_;
        while (p < end && (tables_->cls[*p] & (Letter | Digit | Underscore)))
            ++p;
        endInInput(p);
        if (text_ == std::string_view("/begin"))
            return BlockBegin;
        if (text_ == std::string_view("/end"))
            return BlockEnd;
        if (text_ == std::string_view("/include"))
            return IncludeMark;
        return bad("a mark other than /begin, /end and /include");
    }
    if (c != 0 && endsLine(data_ + pos_ - 1, data_ + size_))
        ++line_;
    if (c != 0)
        lexeme_ += static_cast<char>(c);
    return bad("a slash that starts no comment and no mark");
}

bool A2lLexer::rewind(const Mark& mark)
{
    if (mark.source != sourceSerial_)
        return false;
    pos_ = mark.pos;
    line_ = mark.line;
    tokenStart_ = mark.pos;
    tokenLine_ = mark.line;
    present_ = false;
    ch_ = 0;
    return true;
}

void A2lLexer::stepBack(int)
{
    pos_ = tokenStart_;
    line_ = tokenLine_;
    present_ = false;
    ch_ = 0;
}

// --- /include -----------------------------------------------------------------------------------------------

void A2lLexer::includeError(int line, const QString& message)
{
    if (!errors_)
        return;
    errors_->append(QLatin1String("/include at line ") + locationOf(line));
    errors_->append(message);
}

// "/include" has just been read: reads the file name and starts reading the file.
void A2lLexer::include()
{
    const int line = tokenLine_;
    TokenKind t;
    ++quiet_; // a file name is no name of the A2L text
    do
        t = readToken();
    while (t == Comment);
    --quiet_;
    // A name is quoted, or written without quotes up to the next white space (n01_parts/part.a2l, a Windows path
    // with its backslashes), whatever tokens its characters would make.
    const bool unquoted = t != String && t != Eof && t != BlockBegin && t != BlockEnd && data_[tokenStart_] != '"';
    if (t != String && !unquoted) {
        includeError(line, QStringLiteral("/include without a file name"));
        // What stands there is read as the next token; at the end of the input there is nothing to give back.
        if (t != Eof)
            stepBack();
        return;
    }
    // The name as its bytes stand in the file (the filter would turn the bytes of a UTF-8 name into '?'): UTF-8
    // when they are valid UTF-8, else Latin-1; a Windows path's backslashes are folder separators.
    int end = present_ ? pos_ - 1 : pos_;
    if (unquoted) {
        end = tokenStart_;
        while (end < size_ && data_[end] != 0 && !(kTables.cls[data_[end]] & Space))
            ++end;
        // The reading goes on behind the name, on its line.
        pos_ = end;
        line_ = tokenLine_;
        present_ = false;
        ch_ = 0;
    }
    std::string_view text(reinterpret_cast<const char*>(data_) + tokenStart_, size_t(std::max(0, end - tokenStart_)));
    if (t == String && text.size() >= 2 && text.back() == '"')
        text = text.substr(1, text.size() - 2);
    QString name = QString::fromLatin1(text.data(), int(text.size()));
    QTextCodec::ConverterState state;
    const QString utf8 = QTextCodec::codecForName("UTF-8")->toUnicode(text.data(), int(text.size()), &state);
    if (state.invalidChars == 0)
        name = utf8;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString base = path_.isEmpty() ? QDir::currentPath() : QFileInfo(path_).absolutePath();
    const QString path = QDir::cleanPath(QDir(base).absoluteFilePath(name));
    const QFileInfo info(path);
    // What the messages show of them: a giant name is quoted in part, and so is the path made of it.
    const QString shownName = quotedText(name);
    const QString shownPath = name.size() > kQuotedLength ? quotedText(path) : path;
    if (inA2ml_) {
        // The format description is not read: its file need only be there.
        if (!info.exists())
            record(QLatin1String("the file ") + shownName
                   + QLatin1String(" that /include names inside A2ML is missing (") + shownPath
                   + QLatin1String("); A2ML is not read, so nothing is lost"));
        return;
    }
    const QString canonical = info.canonicalFilePath();
    auto cycle = [&](const QString& p) {
        return !canonical.isEmpty() && QFileInfo(p).canonicalFilePath() == canonical;
    };
    bool inCycle = cycle(path_);
    for (const Source& outer : includes_)
        inCycle = inCycle || cycle(outer.path);
    if (inCycle) {
        includeError(line, QLatin1String("the file ") + shownName
                               + QLatin1String(" includes itself through /include (a cycle): refused"));
        return;
    }
    if (int(includes_.size()) >= kMaxIncludeDepth) {
        includeError(line, QLatin1String("/include of ") + shownName + QLatin1String(" goes deeper than ")
                               + QString::number(kMaxIncludeDepth) + QLatin1String(" levels: refused"));
        return;
    }
    QFile file(path);
    if (!info.exists() || !info.isFile() || !file.open(QIODevice::ReadOnly)) {
        const QString reason = !info.exists()   ? QStringLiteral("there is no such file")
                               : !info.isFile() ? QStringLiteral("it is not a file")
                                                : file.errorString();
        includeError(line, QLatin1String("cannot read the file ") + shownName + QLatin1String(" that /include names (")
                               + shownPath + QLatin1String("): ") + reason);
        return;
    }
    const qint64 size = file.size();
    if (totalBytes_ + size > kMaxTotalBytes) {
        includeError(line, QLatin1String("the file ") + shownName
                               + QLatin1String(" that /include names makes the text longer than ")
                               + QString::number(kMaxTotalBytes) + QLatin1String(" bytes: refused"));
        return;
    }
    Source source;
    source.bytes = file.read(size);
    // A byte-order mark that editors put at the start of a file in UTF-8 is no text of the part.
    if (source.bytes.startsWith(kUtf8Mark))
        source.pos = 3;
    if (source.bytes.size() != size) {
        includeError(line, QLatin1String("cannot read the file ") + shownName + QLatin1String(" that /include names (")
                               + shownPath + QLatin1String("): ") + file.errorString());
        return;
    }
    totalBytes_ += size;
    source.path = path;
    source.label = info.fileName();
    enterSource(std::move(source));
}

void A2lLexer::enterSource(Source&& source)
{
    ++sourceSerial_;
    // What was read of the includer counts on in position(); the included file starts at 0.
    positionOffset_ += pos_;
    // The includer is parked with the state it stands in; the included file takes its place.
    Source outer;
    outer.bytes = input_;
    outer.path = path_;
    outer.label = label_;
    outer.pos = pos_;
    outer.line = line_;
    outer.present = present_;
    outer.ch = ch_;
    includes_.push_back(std::move(outer));
    input_ = source.bytes;
    path_ = source.path;
    label_ = source.label;
    labelText_ = arena_.store(label_.toLatin1().toStdString());
    data_ = reinterpret_cast<const unsigned char*>(input_.constData());
    size_ = input_.size();
    pos_ = source.pos;
    line_ = 1;
    present_ = false;
    ch_ = 0;
}

void A2lLexer::leaveSource()
{
    ++sourceSerial_;
    Source& outer = includes_.back();
    // The included file was read whole; the includer goes on from where it stood.
    positionOffset_ += pos_ - outer.pos;
    input_ = outer.bytes;
    path_ = outer.path;
    label_ = outer.label;
    data_ = reinterpret_cast<const unsigned char*>(input_.constData());
    size_ = input_.size();
    pos_ = outer.pos;
    line_ = outer.line;
    present_ = outer.present;
    ch_ = outer.ch;
    includes_.pop_back();
    labelText_ = includes_.empty() ? "" : arena_.store(label_.toLatin1().toStdString());
}

#pragma once
#include "a2l_keyword_table.h"
#include "a2l_text_arena.h"
#include "token_kind.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <string>
#include <string_view>
#include <vector>

class A2lSyntaxTable;
struct A2lCharTables;

// Turns the bytes of one A2L file (ASAM MCD-2 MC) into typed tokens for the readers of the keyword classes.
//
// The file is read as ISO 8859-1, one byte per character, straight from its bytes: a position is a byte
// offset. Bytes 1 to 127 pass unchanged; of 128 to 255 only Ä Ö Ü ä ö ü ° µ ß pass and every other one reads
// as '?'; a NUL where a token would start is a single Eof, and the lexer reads on behind it. Input that begins
// with a UTF-8 byte-order mark, or whose bytes are valid UTF-8 and not plain ASCII, is UTF-8 text (isUtf8()): a
// mark is passed over, every byte above 127 passes and counts as a letter, so that names and texts keep their
// characters, and the reader of the tree decodes them as UTF-8.
//
// Tokens: names (a letter or '_', then letters, digits, '_', '[', ']' and '.' in any order; a '-' inside a
// name is kept with a warning, since tools write it although the standard does not allow it; a word of the
// keyword table comes back with its group's kind, anything else as Identifier), numbers (Integer, Float, Hex:
// the lexeme of a hex number is "0x" and its digits, whatever digits stood before the x or X, after a minus sign
// when one leads; a float may begin with
// its point, as in .5 and -.5), quoted strings (every byte through the filter above; kept
// with their quotes; a quoted %<digits>.<digits> is a StringFormat; a string may go on over one line end when
// the next line closes it), comments, "/begin" and "/end". Malformed input is a BadInput token whose lexeme
// shows the text and whose reason tokenReason() tells; the lexer never stops. White space is blank, tab, line
// feed, carriage return, form feed and vertical tab. A line ends at a line feed, or at a carriage return that no
// line feed follows.
//
// "/include" and a file name (quoted, or unquoted up to the next white space) read the named file (relative to the
// folder of the file that names it) as if its text stood there: its tokens come next, with their own line numbers, and
// then the rest of the including file. At most 8 levels; a file that includes itself, directly or not, is refused; a
// problem is an error of the parse (the error list given with setErrorList), except a missing file inside A2ML, which
// is not read there anyway and only gets a warning.
//
// Besides the tokens the lexer keeps the line number for messages, the warnings of the parse (what was read
// although the standard does not allow it, or passed over), reports progress through returnedToken, and owns
// the arena in which the keyword objects keep their parameter texts (storeLexeme), so the lexer must outlive
// every use of the tree it fed.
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
    std::string currentLexeme() const { return std::string(text_); }
    // The last token's text, valid until the next getNextToken.
    std::string_view lexeme() const { return text_; }
    // The kind of the last token.
    TokenKind lastKind() const { return lastKind_; }
    // Whether the input is UTF-8 text (a UTF-8 byte-order mark, or valid UTF-8 beyond ASCII).
    bool isUtf8() const { return utf8_; }
    // Why the last token could not be read the reader's way: for a BadInput its reason and its text (quoted in
    // part when long), for the Eof at the end of the input a block comment that ran into it, with the line where
    // it opens; empty otherwise.
    QString tokenReason() const;
    // The keyword-table id of the last token when it was a table word, else -1.
    int wordId() const { return wordId_; }
    int getLine() const { return line_; }
    // The line for a message: the number, followed by " of <file name>" inside an included file.
    QString location() const;
    // The same kept cheaply, for a message that may never be written.
    struct Place {
        int line = 0;
        const char* source = "";
        QString text() const;
    };
    Place place() const { return Place{line_, labelText_}; }
    // The included file being read ("" in the file the parse began with), for a node to remember where it
    // stands; lives as long as the lexer.
    const char* sourceLabel() const;
    void resetLine() { line_ = 1; }
    // Makes the next getNextToken return the last token again: back to its first character and to the line
    // count it had there, so line feeds inside it or after it count once. The argument is not used.
    void stepBack(int = 0);

    // Where the last token begins, to read it again later with rewind: valid while the lexer reads the same
    // file it read then (an /include entered or left in between makes rewind refuse).
    struct Mark {
        int pos = 0;
        int line = 1;
        quint64 source = 0;
    };
    Mark markLastToken() const { return Mark{tokenStart_, tokenLine_, sourceSerial_}; }
    // Makes the next getNextToken read from the mark on, with the line count it had there; false (and nothing
    // changed) when the file read since is another one.
    bool rewind(const Mark& mark);

    // The file the input came from: /include names files relative to its folder (the working folder when not
    // set), and the messages name it. Also where the include errors go; none given, they are dropped.
    void setSourcePath(const QString& path);
    void setErrorList(QStringList* errors) { errors_ = errors; }
    // Inside A2ML (the format description, which is not read) an /include only checks that its file is there.
    void setInA2ml(bool inside) { inA2ml_ = inside; }

    // The warnings of the parse, each "line <n>: <text>" (" of <file>" after the number inside an included
    // file); the first kMaxWarnings are kept, warningCount() counts all. Quiet while a reader passes text over
    // unread (QuietScope): what is not read raises no warning.
    static constexpr int kMaxWarnings = 1000;
    void warn(const QString& text);
    const QStringList& warnings() const { return warnings_; }
    int warningCount() const { return warningCount_; }
    class QuietScope {
    public:
        explicit QuietScope(A2lLexer* lexer) : lexer_(lexer) { ++lexer_->quiet_; }
        ~QuietScope() { --lexer_->quiet_; }
        QuietScope(const QuietScope&) = delete;
        QuietScope& operator=(const QuietScope&) = delete;

    private:
        A2lLexer* lexer_;
    };

    // The grammar every keyword class reads (immutable, shared by all lexers).
    const A2lSyntaxTable& grammar() const { return *grammar_; }
    const A2lKeywordTable& keywords() const { return keywords_; }

    // A NUL-terminated copy of the current lexeme in this parse's arena; lives as long as the lexer.
    const char* storeLexeme() { return arena_.store(text_); }
    A2lTextArena& arena() { return arena_; }

    // The input position: the number of bytes read so far, over every file read.
    int position() const { return pos_ + positionOffset_; }
    // Whether every byte has been read and nothing is held back: getNextToken then returns Eof for good.
    bool atEnd() const { return pos_ >= size_ && !present_ && includes_.empty(); }
    // Drops the input once the parse is over; every later getNextToken returns Eof.
    void releaseInput();

    // The most levels of /include, and the most bytes that the files of one parse may hold together.
    static constexpr int kMaxIncludeDepth = 8;
    static constexpr qint64 kMaxTotalBytes = 1024LL * 1024 * 1024;

signals:
    // Progress: the number of input bytes read since the previous emission; emitted once more than 40000 bytes
    // were read since then, and on every call once the input is used up.
    void returnedToken(int progress);

private:
    // One file being read: its bytes and where the reading stands in it.
    struct Source {
        QByteArray bytes;
        QString path;  // as opened, for the cycle check and the folder of its own includes
        QString label; // its name for messages
        int pos = 0;
        int line = 1;
        bool present = false;
        unsigned char ch = 0;
    };

    TokenKind readToken();
    TokenKind acrossFiles(TokenKind kind);
    void fill();
    unsigned char take();
    void consume();
    void advance();
    void consumeWhile(uint8_t mask);
    bool commentFollows() const;
    bool nextLineClosesString() const;
    TokenKind readName(unsigned char first);
    TokenKind readNumber(unsigned char first);
    void endInInput(const unsigned char* p);
    TokenKind readString();
    TokenKind readSlash();
    TokenKind bad(const char* reason);
    // Whether the held character ends a line.
    bool heldEndsLine() const;
    // Adds a warning, quiet or not.
    void record(const QString& text);

    void include();
    void includeError(int line, const QString& message);
    QString locationOf(int line) const;
    void enterSource(Source&& source);
    void leaveSource();

    const A2lSyntaxTable* grammar_;
    // The filter and character classes of the input's encoding.
    const A2lCharTables* tables_;
    bool utf8_ = false;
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
    TokenKind lastKind_ = A2lToken::Eof;
    const char* badReason_ = nullptr;
    // The line a BadInput's reason names (0: none).
    int badLine_ = 0;
    // Where the block comment that ran into the end of the input opens ("" when none did).
    QString unclosedComment_;
    // The text of the token being read, where it differs from the input (strings, comments, marks, hexadecimal
    // numbers); names and decimal numbers are their bytes of the input, so text_ points there and nothing is
    // copied.
    std::string lexeme_;
    std::string_view text_;
    bool textInInput_ = false;

    // The files of /include: the current one's outer files, innermost last, each with where it stood.
    std::vector<Source> includes_;
    QString path_;
    QString label_;
    const char* labelText_ = "";
    qint64 totalBytes_ = 0;
    // position() minus pos_: the bytes read in other files, less pos_ when the current file was last entered.
    int positionOffset_ = 0;
    bool inA2ml_ = false;
    // Counts the files entered and left, so that a mark of one file is never applied to another.
    quint64 sourceSerial_ = 0;
    QStringList* errors_ = nullptr;

    QStringList warnings_;
    int warningCount_ = 0;
    int quiet_ = 0;
};

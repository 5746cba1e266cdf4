#pragma once
// Text handling shared by the two passes of the DBC reader: decoding the file's bytes, walking its lines
// and cutting a line into the blank-separated items the format is made of. Nothing here allocates per
// line: views point into the decoded text, and the items' list is reused for every line.
// The small helpers are inline on purpose: a 1 MB file has some 40,000 lines and 100,000 items.
#include "quoted_text.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <cstring>
#include <vector>

namespace dbctext {

// The identifier bits of an extended (29-bit) CAN identifier, and the bit that marks one in a file.
constexpr quint32 kId29Mask = 0x1FFFFFFFu;
constexpr quint32 kExtendedBit = 0x80000000u;
// The largest standard (11-bit) identifier.
constexpr quint32 kMaxStandardId = 0x7FFu;

// A message as the statements about it name it: the identifier, with bit 31 for an extended one.
inline quint32 messageKey(quint32 id, bool extended)
{
    return extended ? (id & kId29Mask) | kExtendedBit : id;
}

// The message that a statement names by the identifier as written. An identifier beyond 11 bits without
// bit 31 names the extended message its message line made of it. One beyond 29 bits (bit 29 or 30 set, with
// or without bit 31) names no message: such message lines are left out, and the pseudo message of signals
// without a message (3221225472) is one of them.
inline quint32 messageKey(quint32 written)
{
    if (written > kMaxStandardId && written <= kId29Mask)
        return messageKey(written, true);
    return written; // with bit 31 and nothing beyond 29 bits, that is messageKey(written & kId29Mask, true)
}

// How a warning or an error quotes a line of the file: whole up to 120 characters, which most lines are.
inline QString quotedLine(QStringView line)
{
    return quotedText(line, 120);
}

// The file's text: a Unicode byte-order mark selects its encoding; otherwise the bytes are read as UTF-8
// when they are valid UTF-8, else as Windows-1252 (which extends Latin-1).
QString decode(const QByteArray& bytes);

// The white space that simplifying a line folds into one blank (QChar::isSpace).
inline bool isSpace(QChar c)
{
    const ushort u = c.unicode();
    if (u > ' ' && u < 0x80)
        return false;
    if (u < 0x80)
        return u == ' ' || (u >= '\t' && u <= '\r');
    return c.isSpace();
}

// s without the white space at its ends; most items of a file have none.
inline QStringView trimmed(QStringView s)
{
    const QChar* begin = s.data();
    const QChar* end = begin + s.size();
    while (begin < end && isSpace(*begin))
        ++begin;
    while (end > begin && isSpace(end[-1]))
        --end;
    return QStringView(begin, end);
}

inline bool equals(QStringView a, QStringView b)
{
    return a.size() == b.size()
           && (a.isEmpty() || std::memcmp(a.data(), b.data(), size_t(a.size()) * sizeof(QChar)) == 0);
}

// a equals the ASCII text s.
template <size_t N>
bool equals(QStringView a, const char (&s)[N])
{
    if (a.size() != qsizetype(N - 1))
        return false;
    for (size_t i = 0; i + 1 < N; ++i) {
        if (a[qsizetype(i)].unicode() != ushort(s[i]))
            return false;
    }
    return true;
}

template <size_t N>
bool startsWith(QStringView a, const char (&s)[N])
{
    return a.size() >= qsizetype(N - 1) && equals(a.left(qsizetype(N - 1)), s);
}

// Position of c in s at or after from, -1 when there is none. For the short items of a line.
inline qsizetype find(QStringView s, char c, qsizetype from = 0)
{
    for (qsizetype i = from; i < s.size(); ++i) {
        if (s[i].unicode() == ushort(c))
            return i;
    }
    return -1;
}

// The lines of a text. A line ends at a line feed, at a carriage return and line feed, or at a carriage
// return alone (as old Macintosh editors end lines), as text editors count them; the end is not part of the
// line. A text that ends with a line end has no empty line after it. A byte-order mark at the start of a
// line (where two files were joined) is not part of it either. The line ends are found once, when the reader
// is made, so that a walk may come back to lines seen before (rewind(), restore()).
class LineReader {
public:
    explicit LineReader(QStringView text);
    // The next line and true, or false at the end of the text.
    bool next(QStringView& line)
    {
        if (m_line == m_ends.size())
            return false;
        const qsizetype end = m_ends[m_line++]; // the line end's last character, or the text's end
        qsizetype lineEnd = end;
        if (end < m_text.size() && m_text[end] == QLatin1Char('\n') && end > m_pos
            && m_text[end - 1] == QLatin1Char('\r'))
            --lineEnd;
        line = m_text.mid(m_pos, lineEnd - m_pos);
        m_pos = end + 1;
        if (!line.isEmpty() && line.front().unicode() >= 0xEF)
            line = withoutByteOrderMark(line);
        return true;
    }
    void rewind() { restore(Mark()); }

    // A place between two lines, to come back to.
    struct Mark {
        qsizetype pos = 0;
        size_t line = 0;
    };
    Mark mark() const { return {m_pos, m_line}; }
    void restore(Mark m)
    {
        m_pos = m.pos;
        m_line = m.line;
    }

private:
    // line without the byte-order mark it begins with: U+FEFF, or its UTF-8 bytes read as Windows-1252.
    static QStringView withoutByteOrderMark(QStringView line);

    QStringView m_text;
    qsizetype m_pos = 0;
    size_t m_line = 0;
    std::vector<qsizetype> m_ends; // position of each line end's last character, or the text's end
};

// The first run of characters that are not white space; empty for a blank line. Unlike Tokens, colons
// stay in it.
QStringView firstItem(QStringView line);

// Whether simplifying would leave the line as it is: no white space but single blanks between items.
bool isSimplified(QStringView line);

// The items of one line as the format sees them: separated by white space or by ":" (which some writers put
// right after a name, "BO_ 1730 Msg:8 ECU1"), empty pieces dropped.
class Tokens {
public:
    void split(QStringView line);
    int size() const { return int(m_tokens.size()); }
    // Item i, counted from 0.
    QStringView at(int i) const { return m_tokens[size_t(i)]; }

private:
    std::vector<QStringView> m_tokens;
};

// The line simplified as QString::simplified does, appended to out.
void appendSimplified(QStringView line, QString& out);

// Strict decimal numbers of the format: an optional sign ("+" or "-"; unsigned ones take "+" only) and at
// least one digit, nothing else, within the type's range.
bool parseUInt32(QStringView s, quint32& value);
bool parseInt32(QStringView s, qint32& value);
// A finite decimal floating-point number with a point as separator (an exponent is allowed); "nan" and
// "inf" are no numbers of the format. The largest double as writers of fewer digits print it, rounded up
// beyond the range (1.79769313486232E+308 from 15 digits, up to 1.8E308), is the largest double.
bool parseDouble(QStringView s, double& value);

} // namespace dbctext

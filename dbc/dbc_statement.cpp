#include "dbc_statement.h"

#include <cstring>

namespace dbctext {

bool isStatementKeyword(QStringView item)
{
    // The keywords of the format, each between blanks.
    static const char kKeywords[] = " VERSION NS_ NS_DESC_ BS_ BU_ BO_ BO_TX_BU_ SG_ SG_MUL_VAL_ SGTYPE_ SGTYPE_VAL_"
                                    " SIGTYPE_VALTYPE_ SIG_VALTYPE_ SIG_GROUP_ SIG_TYPE_REF_ EV_ EV_DATA_ ENVVAR_DATA_"
                                    " CM_ BA_DEF_ BA_DEF_DEF_ BA_DEF_SGTYPE_ BA_DEF_REL_ BA_DEF_DEF_REL_ BA_ BA_SGTYPE_"
                                    " BA_REL_ BU_SG_REL_ BU_EV_REL_ BU_BO_REL_ VAL_ VAL_TABLE_ CAT_DEF_ CAT_ FILTER ";
    const qsizetype colon = find(item, ':');
    if (colon >= 0)
        item = item.left(colon);
    char blanked[20];
    if (item.size() < 3 || item.size() > qsizetype(sizeof blanked) - 3)
        return false;
    qsizetype n = 0;
    blanked[n++] = ' ';
    for (const QChar c : item) {
        if (c.unicode() <= ' ' || c.unicode() >= 0x80)
            return false;
        blanked[n++] = char(c.unicode());
    }
    blanked[n++] = ' ';
    blanked[n] = '\0';
    return std::strstr(kKeywords, blanked) != nullptr;
}

bool beginsStatement(QStringView line, QStringView first)
{
    if (!isStatementKeyword(first))
        return false;
    const qsizetype colon = find(first, ':');
    const QStringView keyword = colon < 0 ? first : first.left(colon);
    if (equals(keyword, "BO_")) {
        Tokens t;
        t.split(line);
        quint32 id = 0;
        qint32 dlc = 0;
        return t.size() >= 5 && parseUInt32(t.at(1), id) && parseInt32(t.at(3), dlc);
    }
    if (equals(keyword, "SG_"))
        return find(line, '|') >= 0 && find(line, '@') >= 0;
    return true;
}

namespace {

// Whether the last character of line that is not white space is c.
bool endsWith(QStringView line, char c)
{
    const QStringView t = trimmed(line);
    return !t.isEmpty() && t.back() == QLatin1Char(c);
}

// A statement other than a comment read character by character, one line at a time: its texts and its ";".
class StatementScan {
public:
    void feed(QStringView line)
    {
        for (qsizetype i = 0; i < line.size() && !m_terminated; ++i) {
            const QChar c = line[i];
            if (c == QLatin1Char('"') && !(m_inText && i > 0 && line[i - 1] == QLatin1Char('\\')))
                m_inText = !m_inText;
            else if (c == QLatin1Char(';') && !m_inText)
                m_terminated = true;
        }
        if (m_inText && !trimmed(line).isEmpty())
            m_semicolonAtEnd = endsWith(line, ';');
    }

    // Whether a further line, whose first item is item, belongs to the next statement instead.
    bool endsBefore(QStringView line, QStringView item) const
    {
        if (m_inText)
            return m_semicolonAtEnd && beginsStatement(line, item);
        // Outside a text a message line counts by its shape, read or not (a colon, or five items), so that one
        // that does not read is still refused as the message it is; a BA_'s object on a line of its own
        // ("BO_ 535 50;") goes on with the statement.
        if (equals(item, "BO_")) {
            Tokens t;
            t.split(line);
            return find(line, ':') >= 0 || t.size() >= 5;
        }
        return beginsStatement(line, item);
    }

    bool inText() const { return m_inText; }
    bool terminated() const { return m_terminated; }

private:
    bool m_inText = false;
    bool m_terminated = false;
    bool m_semicolonAtEnd = false; // in a text: its last line that is not blank ends with ";"
};

// The statement read character by character, one line at a time.
class CommentScan {
public:
    enum class State { BeforeText, InText, AfterQuote, Done };

    // A line of the statement, whose first character stands at base in the statement's text. The lines are
    // short: plain loops beat the library's vectorised searches here.
    void feed(QStringView line, qsizetype base)
    {
        const QChar* const begin = line.data();
        const QChar* const end = begin + line.size();
        const QChar* p = begin;
        while (p < end) {
            if (m_state == State::BeforeText) {
                while (p < end && *p != QLatin1Char('"') && *p != QLatin1Char(';'))
                    ++p;
                if (p == end)
                    break;
                if (*p == QLatin1Char(';'))
                    return terminate();
                m_open = base + (p - begin);
                m_state = State::InText;
                ++p;
            } else if (m_state == State::InText) {
                while (p < end && *p != QLatin1Char('"'))
                    ++p;
                if (p == end)
                    break;
                if (p > begin && p[-1] == QLatin1Char('\\')) {
                    m_escaped = true;
                } else {
                    m_close = base + (p - begin);
                    m_state = State::AfterQuote;
                }
                ++p;
            } else if (m_state == State::AfterQuote) {
                while (p < end && isSpace(*p))
                    ++p;
                if (p == end)
                    break;
                if (*p == QLatin1Char(';'))
                    return terminate();
                if (*p == QLatin1Char('"'))
                    m_close = base + (p - begin);
                else
                    m_state = State::InText;
                ++p;
            } else {
                return;
            }
        }
        if (m_state == State::InText) {
            const QChar* last = end;
            while (last > begin && isSpace(last[-1]))
                --last;
            if (last > begin) // a blank line leaves it as it was
                m_semicolonAtEnd = last[-1] == QLatin1Char(';');
        }
    }

    // Whether a further line, whose first item is item, belongs to the next statement instead.
    bool endsBefore(QStringView line, QStringView item) const
    {
        if (m_state == State::InText && !m_semicolonAtEnd)
            return false;
        return beginsStatement(line, item);
    }

    State state() const { return m_state; }
    qsizetype open() const { return m_open; }
    // The closing quote: the one that ";" or the statement's end follows.
    qsizetype close() const
    {
        return (m_state == State::AfterQuote || (m_state == State::Done && m_close > m_open)) ? m_close : -1;
    }
    bool terminated() const { return m_terminated; }
    bool escaped() const { return m_escaped; }

private:
    void terminate()
    {
        m_state = State::Done;
        m_terminated = true;
    }

    State m_state = State::BeforeText;
    qsizetype m_open = -1;
    qsizetype m_close = -1;
    bool m_terminated = false;
    bool m_escaped = false;        // the text holds an escaped quote
    bool m_semicolonAtEnd = false; // in the text: its last line that is not blank ends with ";"
};

// The quote of "...";" at the line's end, when it is no escaped one; -1 otherwise.
qsizetype quoteBeforeFinalSemicolon(QStringView line)
{
    qsizetype end = line.size();
    while (end > 0 && isSpace(line[end - 1]))
        --end;
    if (end == 0 || line[end - 1] != QLatin1Char(';'))
        return -1;
    --end;
    while (end > 0 && isSpace(line[end - 1]))
        --end;
    if (end < 2 || line[end - 1] != QLatin1Char('"') || line[end - 2] == QLatin1Char('\\'))
        return -1;
    return end - 1;
}

} // namespace

bool commentEndsOnItsLine(QStringView line)
{
    const qsizetype last = quoteBeforeFinalSemicolon(line);
    // Any quote before the last one opens the text.
    for (qsizetype i = last - 1; i >= 0; --i) {
        if (line[i] == QLatin1Char('"'))
            return true;
    }
    return false;
}

CommentStatement readComment(LineReader& lines, QStringView first, int& lineNumber, QString* buffer)
{
    CommentStatement result;
    // Most comments take one line that ends with the closing quote and ";". Then the statement ends on that
    // line whatever comes before, and when no ";" stands before the last quote and no backslash in the text,
    // its quotes are the first and the last of the line.
    if (buffer == nullptr) {
        if (commentEndsOnItsLine(first)) {
            result.terminated = true;
            return result;
        }
    } else if (const qsizetype last = quoteBeforeFinalSemicolon(first); last > 0) {
        qsizetype open = 0;
        while (open < last && first[open] != QLatin1Char('"') && first[open] != QLatin1Char(';'))
            ++open;
        if (open < last && first[open] == QLatin1Char('"') && isSimplified(first)) {
            qsizetype i = open + 1;
            while (i < last && first[i] != QLatin1Char(';') && first[i] != QLatin1Char('\\'))
                ++i;
            if (i == last) {
                result.text = first;
                result.open = open;
                result.close = last;
                result.terminated = true;
                return result;
            }
        }
    }
    CommentScan scan;
    // The first line is read in place when it needs no simplifying; the buffer takes over once a further
    // line comes.
    bool inPlace = buffer == nullptr || isSimplified(first);
    if (inPlace) {
        scan.feed(first, 0);
    } else {
        buffer->clear();
        appendSimplified(first, *buffer);
        scan.feed(*buffer, 0);
    }
    // The statement as far as its last line that is not blank: where it ends when no ";" ends it.
    LineReader::Mark kept = lines.mark();
    int keptNumber = lineNumber;
    int keptLength = inPlace ? int(first.size()) : buffer->size();
    QStringView line;
    while (scan.state() != CommentScan::State::Done) {
        if (!lines.next(line))
            break;
        const QStringView item = firstItem(line);
        if (!item.isEmpty() && scan.endsBefore(line, item))
            break;
        ++lineNumber;
        if (buffer) {
            if (inPlace) {
                *buffer = first.toString();
                inPlace = false;
            }
            *buffer += QLatin1String("\r\n");
            const int start = buffer->size();
            appendSimplified(line, *buffer);
            scan.feed(QStringView(*buffer).mid(start), start);
        } else {
            scan.feed(line, 0);
        }
        if (!item.isEmpty()) {
            kept = lines.mark();
            keptNumber = lineNumber;
            keptLength = buffer ? buffer->size() : 0;
            result.further = true;
            result.lastLine = line;
        }
    }
    if (scan.state() != CommentScan::State::Done) {
        lines.restore(kept);
        lineNumber = keptNumber;
        if (buffer && !inPlace)
            buffer->truncate(keptLength);
    }
    if (buffer) {
        result.text = inPlace ? first : QStringView(*buffer);
        result.open = scan.open();
        result.close = scan.close();
    }
    result.terminated = scan.terminated();
    result.escaped = scan.escaped();
    return result;
}

StatementExtent readStatement(LineReader& lines, QStringView first, int& lineNumber, bool toSemicolon)
{
    StatementScan scan;
    scan.feed(first);
    const auto goesOn = [&] { return !scan.terminated() && (scan.inText() || toSemicolon); };
    StatementExtent result;
    // The statement as far as its last line that is not blank: where it ends when no ";" ends it.
    LineReader::Mark kept = lines.mark();
    int keptNumber = lineNumber;
    QStringView line;
    while (goesOn()) {
        if (!lines.next(line)) {
            result.atEnd = true;
            break;
        }
        const QStringView item = firstItem(line);
        if (!item.isEmpty() && scan.endsBefore(line, item))
            break;
        ++lineNumber;
        scan.feed(line);
        if (!item.isEmpty()) {
            kept = lines.mark();
            keptNumber = lineNumber;
        }
    }
    if (goesOn()) {
        lines.restore(kept);
        lineNumber = keptNumber;
    }
    result.terminated = scan.terminated();
    result.openText = scan.inText();
    return result;
}

bool readMuxValues(QStringView line, MuxValues& v)
{
    // The keyword, identifier, signal and switch, separated by white space.
    QStringView items[4];
    qsizetype i = 0;
    for (QStringView& item : items) {
        while (i < line.size() && isSpace(line[i]))
            ++i;
        const qsizetype start = i;
        while (i < line.size() && !isSpace(line[i]) && line[i] != QLatin1Char(';'))
            ++i;
        if (i == start)
            return false;
        item = line.mid(start, i - start);
    }
    const qsizetype end = find(line, ';', i);
    v.values = trimmed(line.mid(i, end < 0 ? -1 : end - i));
    if (!parseUInt32(items[1], v.writtenId) || v.values.isEmpty())
        return false;
    v.signal = items[2];
    v.switchName = items[3];
    // The ranges "<from>-<to>", separated by commas, blanks allowed around each.
    int ranges = 0;
    bool single = true;
    for (qsizetype from = 0; from <= v.values.size();) {
        qsizetype comma = find(v.values, ',', from);
        if (comma < 0)
            comma = v.values.size();
        const QStringView range = trimmed(v.values.mid(from, comma - from));
        const qsizetype dash = find(range, '-');
        quint32 low = 0;
        quint32 high = 0;
        if (dash < 0 || !parseUInt32(trimmed(range.left(dash)), low) || !parseUInt32(trimmed(range.mid(dash + 1)), high)
            || low > high || low > 0x7FFFFFFFu)
            return false;
        if (ranges++ == 0)
            v.first = qint32(low);
        single = single && low == high;
        from = comma + 1;
    }
    v.single = single && ranges == 1;
    return true;
}

} // namespace dbctext

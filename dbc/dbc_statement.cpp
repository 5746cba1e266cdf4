#include "dbc_statement.h"

#include <cstring>

namespace dbctext {

bool isStatementKeyword(QStringView item)
{
    const qsizetype colon = find(item, ':');
    if (colon >= 0)
        item = item.left(colon);
    // The keywords of the format, longest first where one begins another.
    static const char* const kKeywords[] = {
        "VERSION",    "NS_DESC_",     "NS_",          "BS_",     "BU_SG_REL_", "BU_EV_REL_",      "BU_BO_REL_",
        "BU_",        "BO_TX_BU_",    "BO_",          "SG_MUL_VAL_", "SGTYPE_VAL_", "SGTYPE_",    "SG_",
        "EV_DATA_",   "EV_",          "CM_",          "BA_DEF_DEF_REL_", "BA_DEF_DEF_", "BA_DEF_SGTYPE_",
        "BA_DEF_REL_", "BA_DEF_",     "BA_SGTYPE_",   "BA_REL_", "BA_",        "VAL_TABLE_",      "VAL_",
        "SIG_VALTYPE_", "SIGTYPE_VALTYPE_", "SIG_GROUP_", "SIG_TYPE_REF_", "ENVVAR_DATA_", "CAT_DEF_", "CAT_",
        "FILTER"};
    if (item.size() < 3)
        return false;
    for (const char* keyword : kKeywords) {
        const qsizetype n = qsizetype(std::strlen(keyword));
        if (item.size() != n)
            continue;
        qsizetype i = 0;
        while (i < n && item[i].unicode() == ushort(keyword[i]))
            ++i;
        if (i == n)
            return true;
    }
    return false;
}

bool beginsComment(QStringView line)
{
    qsizetype i = 0;
    while (i < line.size() && isSpace(line[i]))
        ++i;
    if (!startsWith(line.mid(i), "CM_") || i + 3 >= line.size() || !isSpace(line[i + 3]))
        return false;
    for (i += 3; i < line.size(); ++i) {
        if (!isSpace(line[i]))
            return true;
    }
    return false;
}

namespace {

// The statement read character by character, one line at a time.
class CommentScan {
public:
    enum class State { BeforeText, InText, AfterQuote, Done };

    // A line of the statement, whose first character stands at base in the statement's text.
    void feed(QStringView line, qsizetype base)
    {
        qsizetype i = 0;
        while (i < line.size() && m_state != State::Done) {
            const QChar c = line[i];
            switch (m_state) {
            case State::BeforeText:
                if (c == QLatin1Char('"')) {
                    m_open = base + i;
                    m_state = State::InText;
                } else if (c == QLatin1Char(';')) {
                    m_state = State::Done;
                    m_terminated = true;
                }
                break;
            case State::InText: {
                // Long comments: the next quote by the library's search.
                const qsizetype quote = line.indexOf(QLatin1Char('"'), i);
                if (quote < 0) {
                    i = line.size();
                    continue;
                }
                i = quote;
                if (i == 0 || line[i - 1] != QLatin1Char('\\')) {
                    m_close = base + i;
                    m_state = State::AfterQuote;
                }
                break;
            }
            case State::AfterQuote:
                if (c == QLatin1Char(';')) {
                    m_state = State::Done;
                    m_terminated = true;
                } else if (c == QLatin1Char('"')) {
                    m_close = base + i;
                } else if (!isSpace(c)) {
                    m_state = State::InText;
                }
                break;
            case State::Done:
                break;
            }
            ++i;
        }
        if (m_state == State::InText) {
            qsizetype last = line.size() - 1;
            while (last >= 0 && isSpace(line[last]))
                --last;
            if (last >= 0) // a blank line leaves it as it was
                m_semicolonAtEnd = line[last] == QLatin1Char(';');
        }
    }

    // Whether a further line that begins with `item` belongs to the next statement instead.
    bool endsBefore(QStringView item) const
    {
        if (m_state == State::InText && !m_semicolonAtEnd)
            return false;
        return isStatementKeyword(item);
    }

    State state() const { return m_state; }
    qsizetype open() const { return m_open; }
    // The closing quote: the one that ";" or the statement's end follows.
    qsizetype close() const
    {
        return (m_state == State::AfterQuote || (m_state == State::Done && m_close > m_open)) ? m_close : -1;
    }
    bool terminated() const { return m_terminated; }

private:
    State m_state = State::BeforeText;
    qsizetype m_open = -1;
    qsizetype m_close = -1;
    bool m_terminated = false;
    bool m_semicolonAtEnd = false; // in the text: its last line that is not blank ends with ";"
};

} // namespace

CommentStatement readComment(LineReader& lines, QStringView first, int& lineNumber, QString* buffer)
{
    CommentStatement result;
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
        if (!item.isEmpty() && scan.endsBefore(item))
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
    return result;
}

} // namespace dbctext

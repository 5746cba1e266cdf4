// The second pass of the DBC reader: comments on signals, the float value types of signals, the switches
// of multiplexed signals, and the extent of multi-line statements.
#include "dbc_file_parser.h"
#include "dbc_statement.h"
#include "dbc_text.h"

#include <QHash>

#include <vector>

namespace {

// Whether the line may begin a statement that this pass reads (CM_, VAL_, SIG_VALTYPE_, SG_MUL_VAL_): most
// lines are told by their first two characters.
bool mayBeRead(QStringView line)
{
    const QChar* p = line.data();
    const QChar* const end = p + line.size();
    while (p < end && dbctext::isSpace(*p))
        ++p;
    if (end - p < 3)
        return false;
    const ushort a = p[0].unicode();
    const ushort b = p[1].unicode();
    // "SG_" alone begins the signal lines, which are many: SG_MUL_VAL_ is told by its fourth character.
    return (a == 'C' && b == 'M') || (a == 'V' && b == 'A') || (a == 'S' && b == 'I')
           || (a == 'S' && b == 'G' && end - p > 3 && p[3] == QLatin1Char('M'));
}

// Whether the line begins a statement of one line's shape that this pass reads (SIG_VALTYPE_, SG_MUL_VAL_), which a
// writer may have put over several lines.
bool readsOverLines(QStringView line)
{
    const QStringView first = dbctext::firstItem(line);
    return dbctext::equals(first, "SIG_VALTYPE_") || dbctext::equals(first, "SG_MUL_VAL_");
}

// A comment's text as it is meant: an escaped quote is a quote.
QStringView unescaped(const dbctext::CommentStatement& statement, QString& buffer)
{
    const QStringView comment = statement.comment();
    if (!statement.escaped)
        return comment;
    buffer = comment.toString();
    buffer.replace(QLatin1String("\\\""), QLatin1String("\""));
    return buffer;
}

// The records of each message, in list order, without a scan of the whole list per comment. A message is
// found by the identifier its statements write (dbctext::messageKey).
class SignalsById {
public:
    explicit SignalsById(const QList<StreamingClass_DBC_Signal*>& list) : m_list(list), m_next(size_t(list.size()), -1)
    {
        QHash<quint32, int> last;
        last.reserve(list.size() / 4 + 1);
        for (int i = 0; i < list.size(); ++i) {
            const quint32 id = dbctext::messageKey(list[i]->msgId, list[i]->isExtended != 0);
            const auto found = last.find(id);
            if (found == last.end()) {
                m_first.insert(id, i);
                last.insert(id, i);
            } else {
                m_next[size_t(*found)] = i;
                *found = i;
            }
        }
    }

    // Gives every record of the message written id named name the description.
    void describe(quint32 id, QStringView name, QStringView text) const
    {
        QString description; // made once, shared by every record it reaches
        forEach(id, name, [&](StreamingClass_DBC_Signal& s) {
            if (description.isNull())
                description = text.toString();
            s.description = description;
        });
    }

    // Calls f with every record of the message written id named name, in list order.
    template <class F>
    void forEach(quint32 id, QStringView name, F f) const
    {
        for (int i = m_first.value(dbctext::messageKey(id), -1); i >= 0; i = m_next[size_t(i)]) {
            StreamingClass_DBC_Signal* s = m_list[i];
            if (dbctext::equals(s->name, name))
                f(*s);
        }
    }

private:
    const QList<StreamingClass_DBC_Signal*>& m_list;
    QHash<quint32, int> m_first;
    std::vector<int> m_next;
};

// "SIG_VALTYPE_ <id> <signal> : <type>;": type 1 makes a 32-bit signal a float, 2 a 64-bit signal a double,
// 0 leaves the integer signal as its line made it. Whatever does not fit is passed over with a warning,
// since the signal is still read as the integer its line describes.
const char* setValueType(const SignalsById& byId, QStringView line)
{
    // The items, separated by white space or the colon, up to the ";".
    QStringView items[5];
    int count = 0;
    qsizetype i = 0;
    const auto separator = [](QChar c) { return dbctext::isSpace(c) || c == QLatin1Char(':'); };
    while (i < line.size() && line[i] != QLatin1Char(';')) {
        while (i < line.size() && separator(line[i]))
            ++i;
        const qsizetype start = i;
        while (i < line.size() && !separator(line[i]) && line[i] != QLatin1Char(';'))
            ++i;
        if (i > start) {
            if (count == 5)
                return "Unable to parse signal value-type, the line is passed over";
            items[count++] = line.mid(start, i - start);
        }
    }
    quint32 id = 0;
    const QStringView type = items[3];
    if (count != 4 || !dbctext::parseUInt32(items[1], id) || type.size() != 1 || type[0] < QLatin1Char('0')
        || type[0] > QLatin1Char('2'))
        return "Unable to parse signal value-type, the line is passed over";
    if (type[0] == QLatin1Char('0'))
        return nullptr;
    const bool isFloat = type[0] == QLatin1Char('1');
    const qint16 length = isFloat ? 32 : 64;
    bool fits = true;
    byId.forEach(id, items[2], [&](const StreamingClass_DBC_Signal& s) { fits = fits && s.bitLength == length; });
    if (!fits)
        return isFloat ? "A float signal must be 32 bits long, the line is passed over"
                       : "A double signal must be 64 bits long, the line is passed over";
    const quint8 valueType = isFloat ? 2 : 3;
    byId.forEach(id, items[2], [valueType](StreamingClass_DBC_Signal& s) { s.valueType = valueType; });
    return nullptr;
}

} // namespace

bool DBC_File_Parser::parse_comment_lines(dbctext::LineReader& lines)
{
    lines.rewind();
    const SignalsById byId(dbc_signals);
    QString statement;
    QString unescapedText;
    QStringView line;
    int lineNumber = 0;
    size_t passedOver = 0;
    while (lines.next(line)) {
        ++lineNumber;
        // The lines of a text that the first pass stepped over are no statements of their own here either.
        while (passedOver < m_passedOver.size() && m_passedOver[passedOver].first < lineNumber)
            ++passedOver;
        if (passedOver < m_passedOver.size() && m_passedOver[passedOver].first == lineNumber) {
            const dbctext::PassedOver& statement = m_passedOver[passedOver];
            if (!readsOverLines(line)) {
                lines.restore(statement.after);
                lineNumber = statement.last;
                continue;
            }
            // Read as one line, the line ends taken as blanks; the records keep views into it.
            QString joined = line.toString();
            QStringView further;
            while (lineNumber < statement.last && lines.next(further)) {
                ++lineNumber;
                joined += QLatin1Char(' ');
                joined += further;
            }
            m_joinedStatements.push_back(std::move(joined));
            line = m_joinedStatements.back();
        }
        if (!mayBeRead(line))
            continue;
        const QStringView first = dbctext::firstItem(line);
        if (dbctext::equals(first, "SG_MUL_VAL_") && dbctext::hasMoreAfter(line, first)) {
            dbctext::MuxValues values;
            if (!dbctext::readMuxValues(line, values)) {
                warn("Unable to parse SG_MUL_VAL_, the line is passed over", lineNumber, line);
                continue;
            }
            values.number = lineNumber;
            values.text = line;
            m_muxValues.push_back(values);
            continue;
        }
        if (dbctext::equals(first, "SIG_VALTYPE_") && dbctext::hasMoreAfter(line, first)) {
            if (const char* warning = setValueType(byId, line))
                warn(warning, lineNumber, line);
            continue;
        }
        if (dbctext::beginsComment(line, first)) {
            const QStringView firstLine = line;
            const int firstNumber = lineNumber;
            const dbctext::CommentStatement comment = dbctext::readComment(lines, line, lineNumber, &statement);
            if (comment.open >= 0 && comment.close < 0)
                warn("Comment without its closing quote, its text is passed over", firstNumber, firstLine);
            else if (!comment.terminated)
                warn("Comment without its closing ';'", firstNumber, firstLine);
            const QStringView text = comment.text;
            if (!dbctext::startsWith(text.mid(4), "SG_ "))
                continue;
            // "CM_ SG_ <id> <name> "<text>";", split at single blanks with empty pieces kept; a line end counts
            // as a blank (the name, or the text, may stand on the next line).
            // (Short distances: a plain loop beats the vectorised search here.)
            QStringView pieces[4];
            int count = 0;
            qsizetype from = 0;
            for (qsizetype i = 0; i < text.size() && count < 4; ++i) {
                const QChar c = text[i];
                if (c == QLatin1Char(' ') || c == QLatin1Char('\r')) {
                    pieces[count++] = text.mid(from, i - from);
                    if (c == QLatin1Char('\r')) {
                        // A blank line between them leaves no empty piece.
                        while (i + 2 < text.size() && text[i + 1] == QLatin1Char('\n')
                               && text[i + 2] == QLatin1Char('\r'))
                            i += 2;
                        ++i; // its line feed
                    }
                    from = i + 1;
                }
            }
            if (count < 4) // fewer than 5 pieces
                continue;
            quint32 id = 0;
            if (!dbctext::parseUInt32(pieces[2], id)) {
                QString quoted = dbctext::quotedLine(firstLine);
                if (comment.further)
                    quoted += dbctext::quotedLine(comment.lastLine);
                last_error = QStringLiteral("DBC-File: Invalid Signal-Description MessageNr, \r\nline number %1 ( %2 )")
                                 .arg(QString::number(lineNumber), quoted);
                return false;
            }
            if (comment.quoted())
                byId.describe(id, pieces[3], unescaped(comment, unescapedText));
            continue;
        }

        if (!dbctext::equals(first, "VAL_") || !dbctext::hasMoreAfter(line, first))
            continue;
        // A value table: read up to its ";" (or the next statement, when it has none); nothing is kept.
        const QStringView firstLine = line;
        const int firstNumber = lineNumber;
        const dbctext::StatementExtent extent = dbctext::readStatement(lines, line, lineNumber, true);
        if (!extent.terminated && extent.atEnd)
            warn("Value table without its closing ';' at the end of the file", firstNumber, firstLine);
        else if (!extent.terminated)
            warn("Value table without its closing ';'", firstNumber, firstLine);
    }
    return true;
}

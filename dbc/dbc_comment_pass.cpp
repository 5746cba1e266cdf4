// The second pass of the DBC reader: comments on signals, and the extent of multi-line statements.
#include "dbc_file_parser.h"
#include "dbc_text.h"

#include <QHash>

#include <vector>

namespace {

enum class Statement { None, Comment, ValueTable };

// Whether the line may begin a statement; the simplified statement decides for good.
Statement candidate(QStringView line)
{
    qsizetype i = 0;
    while (i < line.size() && dbctext::isSpace(line[i]))
        ++i;
    const QStringView rest = line.mid(i);
    if (dbctext::startsWith(rest, "CM_"))
        return Statement::Comment;
    if (dbctext::startsWith(rest, "VAL_"))
        return Statement::ValueTable;
    return Statement::None;
}

// The records of each message identifier, in list order, without a scan of the whole list per comment.
class SignalsById {
public:
    explicit SignalsById(const QList<StreamingClass_DBC_Signal*>& list) : m_list(list), m_next(size_t(list.size()), -1)
    {
        QHash<quint32, int> last;
        last.reserve(list.size() / 4 + 1);
        for (int i = 0; i < list.size(); ++i) {
            const quint32 id = list[i]->msgId;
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

    // Gives every record of identifier id named name the description.
    void describe(quint32 id, QStringView name, QStringView text) const
    {
        QString description; // made once, shared by every record it reaches
        for (int i = m_first.value(id, -1); i >= 0; i = m_next[size_t(i)]) {
            StreamingClass_DBC_Signal* s = m_list[i];
            if (!dbctext::equals(s->name, name))
                continue;
            if (description.isNull())
                description = text.toString();
            s->description = description;
        }
    }

private:
    const QList<StreamingClass_DBC_Signal*>& m_list;
    QHash<quint32, int> m_first;
    std::vector<int> m_next;
};

} // namespace

bool DBC_File_Parser::parse_comment_lines(dbctext::LineReader& lines)
{
    lines.rewind();
    const SignalsById byId(dbc_signals);
    QString statement;
    QStringView line;
    int lineNumber = 0;
    while (lines.next(line)) {
        ++lineNumber;
        const Statement kind = candidate(line);
        if (kind == Statement::None)
            continue;
        // A statement of one line that is simplified already is read in place.
        QStringView text = line;
        bool inPlace = dbctext::isSimplified(line);
        if (!inPlace) {
            statement.clear();
            dbctext::appendSimplified(line, statement);
            text = statement;
        }
        if (!(kind == Statement::Comment ? dbctext::startsWith(text, "CM_ ") : dbctext::startsWith(text, "VAL_ ")))
            continue;

        const QStringView firstLine = line;
        const int firstNumber = lineNumber;
        QStringView lastFurther;
        bool further = false;
        while (!text.endsWith(QLatin1Char(';'))) {
            if (inPlace) {
                statement = text.toString();
                inPlace = false;
            }
            if (!lines.next(line)) {
                if (kind == Statement::Comment) {
                    last_error = QStringLiteral("DBC-File: Invalid Description structure, \r\nline number %1 ( %2 )")
                                     .arg(QString::number(firstNumber), firstLine.toString());
                    if (further && !lastFurther.isEmpty())
                        last_error += QStringLiteral("\r\nline number %1 ( %2 )")
                                          .arg(QString::number(lineNumber), lastFurther.toString());
                } else {
                    const QStringView lastLine = further ? lastFurther : firstLine;
                    last_error = QStringLiteral("DBC-File: Invalid Signal-ValueTable structure, \r\nline number %1 "
                                                "( %2 )\r\nline number %3 ( %4 )")
                                     .arg(QString::number(firstNumber), firstLine.toString(),
                                          QString::number(lineNumber), lastLine.toString());
                }
                return false;
            }
            ++lineNumber;
            further = true;
            lastFurther = line;
            statement += QLatin1String("\r\n");
            dbctext::appendSimplified(line, statement);
            text = statement;
        }
        if (kind != Statement::Comment || !dbctext::startsWith(text.mid(4), "SG_ "))
            continue;

        // "CM_ SG_ <id> <name> "<text>";", split at single blanks with empty pieces kept.
        // (Short distances: a plain loop beats the vectorised search here.)
        QStringView pieces[4];
        int count = 0;
        qsizetype from = 0;
        for (qsizetype i = 0; i < text.size() && count < 4; ++i) {
            if (text[i] == QLatin1Char(' ')) {
                pieces[count++] = text.mid(from, i - from);
                from = i + 1;
            }
        }
        if (count < 4) // fewer than 5 pieces
            continue;
        quint32 id = 0;
        if (!dbctext::parseUInt32(pieces[2], id)) {
            QString quoted = firstLine.toString();
            if (further)
                quoted += lastFurther;
            last_error = QStringLiteral("DBC-File: Invalid Signal-Description MessageNr, \r\nline number %1 ( %2 )")
                             .arg(QString::number(lineNumber), quoted);
            return false;
        }
        qsizetype firstQuote = -1;
        bool twoQuotes = false;
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i] == QLatin1Char('"')) {
                if (firstQuote >= 0) {
                    twoQuotes = true;
                    break;
                }
                firstQuote = i;
            }
        }
        if (!twoQuotes)
            continue;
        const qsizetype length = qMax<qsizetype>(0, text.size() - (firstQuote + 1) - 2);
        byId.describe(id & dbctext::kId29Mask, pieces[3], text.mid(firstQuote + 1, length));
    }
    return true;
}

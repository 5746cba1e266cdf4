// The second pass of the DBC reader: comments on signals, and the extent of multi-line statements.
#include "dbc_file_parser.h"
#include "dbc_text.h"

#include <QHash>

#include <vector>

namespace {

constexpr quint32 kId29Mask = 0x1FFFFFFFu;

enum class Statement { None, Comment, ValueTable };

// Whether the line may begin a statement; the simplified statement decides for good.
Statement candidate(QStringView line)
{
    qsizetype i = 0;
    while (i < line.size() && dbctext::isSpace(line[i]))
        ++i;
    const QStringView rest = line.mid(i);
    if (rest.startsWith(QLatin1String("CM_")))
        return Statement::Comment;
    if (rest.startsWith(QLatin1String("VAL_")))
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
    void describe(quint32 id, QStringView name, const QString& description) const
    {
        for (int i = m_first.value(id, -1); i >= 0; i = m_next[size_t(i)]) {
            StreamingClass_DBC_Signal* s = m_list[i];
            if (QStringView(s->name) == name)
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
        statement.clear();
        dbctext::appendSimplified(line, statement);
        const QLatin1String head = kind == Statement::Comment ? QLatin1String("CM_ ") : QLatin1String("VAL_ ");
        if (!statement.startsWith(head))
            continue;

        const QStringView firstLine = line;
        const int firstNumber = lineNumber;
        QStringView lastFurther;
        bool further = false;
        while (!statement.endsWith(QLatin1Char(';'))) {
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
        }
        if (kind != Statement::Comment || !QStringView(statement).mid(4).startsWith(QLatin1String("SG_ ")))
            continue;

        // "CM_ SG_ <id> <name> "<text>";", split at single blanks with empty pieces kept.
        QStringView pieces[4];
        int count = 0;
        qsizetype from = 0;
        while (count < 4) {
            const qsizetype blank = statement.indexOf(QLatin1Char(' '), int(from));
            if (blank < 0)
                break;
            pieces[count++] = QStringView(statement).mid(from, blank - from);
            from = blank + 1;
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
        const int firstQuote = statement.indexOf(QLatin1Char('"'));
        if (firstQuote < 0 || statement.indexOf(QLatin1Char('"'), firstQuote + 1) < 0)
            continue;
        const int length = qMax(0, statement.size() - (firstQuote + 1) - 2);
        byId.describe(id & kId29Mask, pieces[3], statement.mid(firstQuote + 1, length));
    }
    return true;
}

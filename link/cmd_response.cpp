/*
 * Reads the logger's reply bytes as text and sorts them into success, error or value, and also
 * builds error replies in the same form. The functions that judge or take apart a reply first pass
 * it through cmd_response_text, so whatever follows a zero byte never influences the outcome.
 * Explaining an error takes the number after the "=" and looks it up in two constant tables,
 * falling back to the bare number or the reply itself. Only shown_start_of works on raw bytes,
 * because its input need not be a logger reply.
 */
#include "cmd_response.h"

// Each code in cmd_error_sentences needs an entry here too: its text fills the brackets after the
// sentence, which would otherwise stay empty.
const QMap<int32_t, QString> cmd_error_texts = {
    {-1000, QStringLiteral("Subsystem not connected")},
    {-1001, QStringLiteral("Logger not connected")},
    {-1100, QStringLiteral("ERROR_CODE_UNKNOWN_SYS_CMD")},
    {-1101, QStringLiteral("ERROR_CODE_FAILED_TO_DELETE")},
    {-1102, QStringLiteral("ERROR_CODE_FAILED_TO_SET_IP_ADDRESS")},
    {-1103, QStringLiteral("ERROR_CODE_INAVLID_CMD")},
    {-1104, QStringLiteral("ERROR_CODE_UNKNOWN")},
    {-1105, QStringLiteral("ERROR_CODE_FILE_NOT_FOUND")},
    {-1106, QStringLiteral("IP already assigned to wifi interface.")},
    {-1107, QStringLiteral("Failed to check interface addresses.")},
    {-1108, QStringLiteral("ERROR_CODE_UNKNOWN_TARGET_CPU -1108")},
};

namespace {
// The codes that the table names only by the logger's own code name, in a sentence the user can act on; the
// code name follows it, so that it can still be looked up.
const QMap<int32_t, QString> cmd_error_sentences = {
    {-1100, QStringLiteral("The logger does not know this command")},
    {-1101, QStringLiteral("The logger could not delete the file")},
    {-1102, QStringLiteral("The logger could not set the IP address")},
    {-1103, QStringLiteral("The logger refused the command as invalid")},
    {-1104, QStringLiteral("The logger reported an error without naming it")},
    {-1105, QStringLiteral("The logger did not find the file")},
    {-1108, QStringLiteral("The logger does not know the target CPU")},
};
} // namespace

QString cmd_response_text(const QByteArray& response)
{
    const int zero = response.indexOf('\0');
    return QString::fromUtf8(response.constData(), zero < 0 ? response.size() : zero);
}

QString get_cmd_response_key(const QByteArray& response)
{
    const QString text = cmd_response_text(response);
    const int eq = text.indexOf(QLatin1Char('='));
    // Covers both a missing "=" (-1) and one in first place (0).
    if (eq <= 0)
        return QString();
    return text.left(eq);
}

bool is_cmd_response_ok(const QByteArray& response)
{
    return cmd_response_text(response).simplified() == QLatin1String("OK");
}

bool is_cmd_response_error(const QByteArray& response)
{
    return cmd_response_text(response).simplified().startsWith(QLatin1String("ERROR"));
}

namespace {
// A decimal signed 32-bit number: an optional sign and digits only (no hex, no blanks inside).
bool parse_decimal_code(const QString& text, int32_t* code)
{
    if (text.isEmpty())
        return false;
    int start = (text.at(0) == QLatin1Char('+') || text.at(0) == QLatin1Char('-')) ? 1 : 0;
    if (start == text.size())
        return false;
    for (int i = start; i < text.size(); ++i)
        if (text.at(i) < QLatin1Char('0') || text.at(i) > QLatin1Char('9'))
            return false;
    // Digits alone can still overflow: "2147483648" fails here and leaves the caller's code
    // untouched.
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    if (ok)
        *code = value;
    return ok;
}
} // namespace

QString get_cmd_response_error_text(const QByteArray& response)
{
    const QString text = cmd_response_text(response);
    QString result;
    const int eq = text.indexOf(QLatin1Char('='));
    int32_t code = 0;
    // The word before "=" is not checked, so callers establish first that the reply is an error.
    if (eq >= 0 && parse_decimal_code(text.mid(eq + 1).simplified(), &code)) {
        // "ERROR=-1101" gives "The logger could not delete the file
        // (ERROR_CODE_FAILED_TO_DELETE).", while -1001 has no sentence and shows its table text
        // alone.
        if (cmd_error_sentences.contains(code))
            result = QStringLiteral("%1 (%2).").arg(cmd_error_sentences.value(code), cmd_error_texts.value(code));
        else if (cmd_error_texts.contains(code))
            result = cmd_error_texts.value(code);
        else
            result = QStringLiteral("The logger reported error %1.").arg(code);
    }
    // Reached without a readable number, as for "ERROR=abc"; an empty reply stays empty.
    if (result.isEmpty())
        result = text;
    return result;
}

QStringList get_cmd_response_args(const QByteArray& response)
{
    if (response.isEmpty())
        return {};
    const QString text = cmd_response_text(response).simplified();
    const int eq = text.indexOf(QLatin1Char('='));
    if (eq < 0)
        return {};
    // Empty parts hold their place, so later arguments keep their index: "K=a,,b" gives three
    // parts, and "K=" gives one empty part.
    QStringList parts = text.mid(eq + 1).split(QLatin1Char(','), Qt::KeepEmptyParts);
    for (QString& p : parts)
        p = p.simplified();
    return parts;
}

QByteArray make_cmd_error_response(int32_t code)
{
    return QStringLiteral("ERROR=%1").arg(code).toLatin1();
}

QString shown_start_of(const QByteArray& bytes)
{
    QString text;
    for (char c : bytes.left(40)) {
        const uchar u = uchar(c);
        if (u == '\r' || u == '\n')
            break;
        text += (u >= 0x20 && u < 0x7F) ? QChar(u) : QChar(u'?');
    }
    return text.trimmed();
}

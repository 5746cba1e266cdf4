#include "ted_text.h"

#include <QTextCodec>

namespace ted {

namespace {

int byteSum(const QString& s, int from, int through)
{
    int sum = 0;
    for (int i = from; i <= through; ++i)
        sum += s.at(i).unicode() & 0xFF; // Latin-1: one byte per character
    return sum;
}

int valueOf(int sum)
{
    return (256 - sum % 256) % 256;
}

// Replaces the value between the end of `key` (at `keyAt`) and `end` by `value`.
void writeValue(QString& s, int keyAt, int keyLength, int end, int value)
{
    const int from = keyAt + keyLength;
    s.replace(from, end - from, QString::number(value));
}

} // namespace

Split splitImage(const QString& image)
{
    const QString cut = image.left(MaxImageLength);
    Split out;
    out.header = cut.left(HeaderLength);
    QString text = cut.size() < HeaderLength ? cut : cut.mid(HeaderLength);
    text.replace(QLatin1Char('$'), QLatin1String("\n$"));
    text.replace(QLatin1Char('@'), QLatin1String("\n@"));
    const int first = text.indexOf(QLatin1Char('$'));
    out.text = first < 0 ? QString() : text.mid(first);
    return out;
}

int checksum(const QByteArray& bytes)
{
    int sum = 0;
    for (char c : bytes)
        sum += uchar(c);
    return valueOf(sum);
}

QString updateChecksums(const QString& text, const QString* header)
{
    QString s = text;
    s.replace(QLatin1String("\n$"), QLatin1String("$"));
    s.replace(QLatin1String("\n@"), QLatin1String("@"));
    // The markers are looked for behind a given header only: a header holding "$$" or "UTCHK=" would otherwise
    // have the sums counted over it or written into it.
    const int from = header ? header->size() : 0;
    if (header)
        s.prepend(*header);

    const QLatin1String stchk("STCHK="), utchk("UTCHK=");
    // Standard part: "$MANUF" up to the "$" before "STCHK=", value up to "$$".
    const int a = s.indexOf(stchk, from);
    const int b = s.indexOf(QLatin1String("$$"), from);
    const int m = s.indexOf(QLatin1String("$MANUF"), from);
    if (a >= 0 && m >= 0 && b >= a + stchk.size()) {
        const int sum = a - 1 > m ? byteSum(s, m, a - 2) : 0;
        writeValue(s, a, stchk.size(), b, valueOf(sum));
    }
    // User part: after "$$" up to the "@" before "UTCHK=", value up to "@@".
    const int p = s.indexOf(QLatin1String("$$"), from);
    const int u = s.indexOf(utchk, from);
    const int q = s.indexOf(QLatin1String("@@"), from);
    if (p >= 0 && u >= 0 && q >= u + utchk.size()) {
        const int sum = u - 1 > p + 2 ? byteSum(s, p + 2, u - 2) : 0;
        writeValue(s, u, utchk.size(), q, valueOf(sum));
    }
    return s;
}

QStringList checkSyntax(const QString& text)
{
    QStringList findings;
    int line = 1;
    const int n = text.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\n')) {
            ++line;
            continue;
        }
        if (c == QLatin1Char(';')) {
            // The module command separates its fields with ";": one inside the text shifts them all.
            findings << QStringLiteral("Line %1 contains a ';', which a TED cannot hold.").arg(line);
            continue;
        }
        if (c.unicode() > 0xFF) {
            findings << QStringLiteral("Line %1 contains the character '%2', which a TED cannot hold.")
                            .arg(line)
                            .arg(c.isSurrogate() && i + 1 < n ? text.mid(i, 2) : QString(c));
            if (c.isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate())
                ++i;
            continue;
        }
        if (c != QLatin1Char('='))
            continue;
        if (i < 3)
            findings << QStringLiteral("First Line is suspicous, '=' sign appears too early..");
        else if (i == n - 1)
            findings << QStringLiteral("Last Line is suspicous, there is no parameter after the last '=' sign.");
        else if (text.at(i - 1) == QLatin1Char(' ') || text.at(i + 1) == QLatin1Char(' '))
            findings << QStringLiteral("Line %1 is incorrect, please remove the spaces before / after the '=' sign.")
                            .arg(line);
    }
    if (!text.contains(QLatin1String("STCHK=")))
        findings << QStringLiteral("Checkshum field STCHK was removed, please reconsider!");
    if (!text.contains(QLatin1String("UTCHK=")))
        findings << QStringLiteral("Checkshum field UTCHK was removed, please reconsider!");
    return findings;
}

QString imageFromReadReply(const QByteArray& reply)
{
    QByteArray rest = reply.mid(1);
    const int semi = rest.indexOf(';', 10);
    if (semi >= 0)
        rest.truncate(semi);
    const int zero = rest.indexOf('\0');
    if (zero >= 0)
        rest.truncate(zero);
    return QString::fromLatin1(rest);
}

QString fromFileBytes(const QByteArray& bytes)
{
    // Files this program writes are UTF-8; a file of single-byte text from elsewhere reads as Latin-1.
    QTextCodec::ConverterState state;
    const QString utf8 = QTextCodec::codecForName("UTF-8")->toUnicode(bytes.constData(), bytes.size(), &state);
    if (state.invalidChars == 0 && state.remainingChars == 0)
        return utf8;
    return QString::fromLatin1(bytes);
}

} // namespace ted

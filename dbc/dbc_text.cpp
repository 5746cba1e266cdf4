#include "dbc_text.h"

#include <QTextCodec>
#include <QVarLengthArray>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace dbctext {

QString decode(const QByteArray& bytes)
{
    if (QTextCodec* marked = QTextCodec::codecForUtfText(bytes, nullptr))
        return marked->toUnicode(bytes); // the mark itself is not part of the text

    QTextCodec::ConverterState state;
    static QTextCodec* const utf8 = QTextCodec::codecForMib(106);
    QString text = utf8->toUnicode(bytes.constData(), bytes.size(), &state);
    if (state.invalidChars == 0 && state.remainingChars == 0)
        return text;
    text = QString(); // not kept alive beside the second decoding: each is twice the file

    static QTextCodec* const windows1252 = QTextCodec::codecForName("windows-1252");
    if (windows1252)
        return windows1252->toUnicode(bytes);
    return QString::fromLatin1(bytes);
}

LineReader::LineReader(QStringView text) : m_text(text)
{
    // The next line feed and the next carriage return, each found again only once the walk passed it: a
    // text without either is searched for it once.
    qsizetype lf = text.indexOf(QLatin1Char('\n'));
    qsizetype cr = text.indexOf(QLatin1Char('\r'));
    for (qsizetype pos = 0; pos < text.size();) {
        if (lf >= 0 && lf < pos)
            lf = text.indexOf(QLatin1Char('\n'), pos);
        if (cr >= 0 && cr < pos)
            cr = text.indexOf(QLatin1Char('\r'), pos);
        qsizetype end = text.size();
        if (cr >= 0 && (lf < 0 || cr + 1 < lf))
            end = cr; // a carriage return alone
        else if (lf >= 0)
            end = lf; // a line feed, with or without the carriage return before it
        m_ends.push_back(end);
        pos = end + 1;
    }
}

QStringView LineReader::withoutByteOrderMark(QStringView line)
{
    if (line.front().unicode() == 0xFEFF)
        return line.mid(1);
    if (line.size() >= 3 && line[0].unicode() == 0xEF && line[1].unicode() == 0xBB && line[2].unicode() == 0xBF)
        return line.mid(3);
    return line;
}

QStringView firstItem(QStringView line)
{
    const QChar* p = line.data();
    const QChar* const end = p + line.size();
    while (p < end && isSpace(*p))
        ++p;
    const QChar* start = p;
    while (p < end && !isSpace(*p))
        ++p;
    return QStringView(start, p - start);
}

bool isSimplified(QStringView line)
{
    const QChar* p = line.data();
    const QChar* const end = p + line.size();
    if (p == end)
        return true;
    if (isSpace(*p) || isSpace(end[-1]))
        return false;
    for (++p; p < end; ++p) {
        const ushort u = p->unicode();
        if (u > ' ' && u < 0x80) // the usual characters first
            continue;
        if (u == ' ' ? p[-1] == QLatin1Char(' ') : isSpace(*p))
            return false;
    }
    return true;
}

void Tokens::split(QStringView line)
{
    m_tokens.clear();
    const QChar* p = line.data();
    const QChar* const end = p + line.size();
    const auto separates = [](QChar c) { return c == QLatin1Char(':') || isSpace(c); };
    while (p < end) {
        while (p < end && separates(*p))
            ++p;
        const QChar* start = p;
        while (p < end && !separates(*p))
            ++p;
        if (p > start)
            m_tokens.emplace_back(start, p - start);
    }
}

void appendSimplified(QStringView line, QString& out)
{
    const QChar* p = line.data();
    const QChar* const end = p + line.size();
    bool first = true;
    while (p < end) {
        while (p < end && isSpace(*p))
            ++p;
        const QChar* start = p;
        while (p < end && !isSpace(*p))
            ++p;
        if (p == start)
            break;
        if (!first)
            out += QLatin1Char(' ');
        out.append(start, int(p - start));
        first = false;
    }
}

namespace {

// Digits only, at least one; false on overflow of limit.
bool parseDigits(QStringView s, quint64 limit, quint64& value)
{
    if (s.isEmpty())
        return false;
    quint64 v = 0;
    for (QChar c : s) {
        const ushort u = c.unicode();
        if (u < '0' || u > '9')
            return false;
        v = v * 10 + (u - '0');
        if (v > limit)
            return false;
    }
    value = v;
    return true;
}

// Whether the number in [begin, end), which from_chars found beyond the range of double, is at most 1.8E308:
// the largest double (1.7976931348623157E308) rounded up to fewer digits. Its significant digits then start
// with "17", or are "18" and zeros, with the first of them in the 309th place before the point.
bool isRoundedLargest(const char* begin, const char* end)
{
    const char* p = begin;
    if (p < end && (*p == '-' || *p == '+'))
        ++p;
    char digits[3] = {};
    int count = 0; // significant digits seen
    bool nonZeroAfter18 = false;
    long long place = 0; // the place of the first significant digit: 1 for the units
    bool point = false;
    for (; p < end && *p != 'e' && *p != 'E'; ++p) {
        if (*p == '.') {
            point = true;
            continue;
        }
        if (count == 0 && *p == '0') {
            if (point)
                --place;
            continue;
        }
        if (count == 0)
            place += point ? 0 : 1;
        else if (!point)
            ++place;
        if (count < 2)
            digits[count] = *p;
        else if (*p != '0')
            nonZeroAfter18 = true;
        ++count;
    }
    if (count == 0)
        return false;
    if (p < end) {
        // The exponent: digits that far beyond any double only need to be told apart from 308.
        ++p;
        const bool negative = p < end && *p == '-';
        if (p < end && (*p == '-' || *p == '+'))
            ++p;
        long long exponent = 0;
        for (; p < end; ++p)
            exponent = std::min(exponent * 10 + (*p - '0'), 100000LL);
        place += negative ? -exponent : exponent;
    }
    if (place != 309)
        return false;
    return (digits[0] == '1' && digits[1] == '7') || (digits[0] == '1' && digits[1] == '8' && !nonZeroAfter18);
}

} // namespace

bool parseUInt32(QStringView s, quint32& value)
{
    if (!s.isEmpty() && s.front() == QLatin1Char('+'))
        s = s.mid(1);
    quint64 v = 0;
    if (!parseDigits(s, 0xFFFFFFFFull, v))
        return false;
    value = quint32(v);
    return true;
}

bool parseInt32(QStringView s, qint32& value)
{
    bool negative = false;
    if (!s.isEmpty() && (s.front() == QLatin1Char('+') || s.front() == QLatin1Char('-'))) {
        negative = s.front() == QLatin1Char('-');
        s = s.mid(1);
    }
    quint64 v = 0;
    if (!parseDigits(s, negative ? 0x80000000ull : 0x7FFFFFFFull, v))
        return false;
    value = negative ? qint32(-qint64(v)) : qint32(v);
    return true;
}

bool parseDouble(QStringView s, double& value)
{
    if (!s.isEmpty() && s.front() == QLatin1Char('+')) {
        s = s.mid(1);
        if (!s.isEmpty() && (s.front() == QLatin1Char('+') || s.front() == QLatin1Char('-')))
            return false;
    }
    if (s.isEmpty())
        return false;

    // The usual "-12.375": at most 15 digits and no exponent make an exact integer divided by an exact
    // power of ten, which one correctly rounded division turns into the same double from_chars gives.
    static constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                              1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    {
        qsizetype i = s.front() == QLatin1Char('-') ? 1 : 0;
        quint64 mantissa = 0;
        int digits = 0;
        int fraction = -1; // digits after the point; -1 before it
        for (; i < s.size(); ++i) {
            const ushort u = s[i].unicode();
            if (u >= '0' && u <= '9') {
                mantissa = mantissa * 10 + (u - '0');
                ++digits;
                if (fraction >= 0)
                    ++fraction;
            } else if (u == '.' && fraction < 0) {
                fraction = 0;
            } else {
                break;
            }
        }
        if (i == s.size() && digits > 0 && digits <= 15) {
            double v = double(mantissa);
            if (fraction > 0)
                v /= kPowersOfTen[fraction];
            value = s.front() == QLatin1Char('-') ? -v : v;
            return true;
        }
    }

    QVarLengthArray<char, 64> buffer(int(s.size()));
    for (qsizetype i = 0; i < s.size(); ++i) {
        const ushort u = s[i].unicode();
        if (u >= 0x80)
            return false;
        buffer[int(i)] = char(u);
    }
    const char* const end = buffer.constData() + buffer.size();
    double v = 0.0;
    const std::from_chars_result r = std::from_chars(buffer.constData(), end, v, std::chars_format::general);
    if (r.ec == std::errc::result_out_of_range && r.ptr == end && isRoundedLargest(buffer.constData(), end)) {
        value = buffer[0] == '-' ? -std::numeric_limits<double>::max() : std::numeric_limits<double>::max();
        return true;
    }
    if (r.ec != std::errc() || r.ptr != end || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

} // namespace dbctext

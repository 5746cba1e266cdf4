#include "dbc_text.h"

#include <QTextCodec>
#include <QVarLengthArray>

#include <charconv>
#include <cmath>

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
    for (qsizetype pos = 0; pos < text.size();) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), pos);
        if (end < 0)
            end = text.size();
        m_ends.push_back(end);
        pos = end + 1;
    }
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
    m_ends.clear();
    m_scratch.clear();
    // Reserved once per line to the line's length, so views into the scratch stay valid while it fills.
    if (m_scratch.capacity() < size_t(line.size()))
        m_scratch.reserve(size_t(line.size()));
    const QChar* p = line.data();
    const QChar* const end = p + line.size();
    while (p < end) {
        while (p < end && isSpace(*p))
            ++p;
        const QChar* start = p;
        bool colon = false;
        while (p < end && !isSpace(*p)) {
            colon = colon || *p == QLatin1Char(':');
            ++p;
        }
        if (p == start)
            break;
        if (!colon) {
            m_tokens.emplace_back(start, p - start);
            m_ends.push_back(p - line.data());
            continue;
        }
        const size_t first = m_scratch.size();
        for (const QChar* c = start; c < p; ++c) {
            if (*c != QLatin1Char(':'))
                m_scratch.push_back(*c);
        }
        if (m_scratch.size() > first) {
            m_tokens.emplace_back(m_scratch.data() + first, qsizetype(m_scratch.size() - first));
            m_ends.push_back(p - line.data());
        }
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
    if (r.ec != std::errc() || r.ptr != end || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

} // namespace dbctext

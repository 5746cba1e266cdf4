/*
 * Turns 8-bit lexemes into numbers and QStrings. The integer readers trim the text, let readDigits
 * convert it and then check the range, while the 32-bit and 64-bit wrappers turn a failure into 0.
 * File texts are decoded in fileText, which follows a per-thread flag that a FileEncoding object
 * sets for its lifetime.
 */
#include "a2l_import_text.h"

#include "latin1_key.h"

#include <charconv>
#include <limits>

namespace a2limport {

namespace {
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// A bare "0x" does not count as a prefix; it is then read as decimal and rejected at the x.
bool hasHexPrefix(std::string_view t)
{
    return t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X');
}

bool readDigits(std::string_view t, quint64& value)
{
    int base = 10;
    if (hasHexPrefix(t)) {
        t.remove_prefix(2);
        base = 16;
    }
    if (t.empty())
        return false;
    unsigned long long v = 0;
    const auto result = std::from_chars(t.data(), t.data() + t.size(), v, base);
    // from_chars stops at the first character that is no digit, so the end pointer must be checked
    // too: "12a" would otherwise read as 12. A value beyond 64 bits is reported through ec.
    if (result.ec != std::errc() || result.ptr != t.data() + t.size())
        return false;
    value = v;
    return true;
}

char upper(char c)
{
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}
} // namespace

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool readUnsigned(std::string_view text, quint64 max, quint64& value)
{
    value = 0;
    quint64 v = 0;
    if (!readDigits(trimmed(text), v) || v > max)
        return false;
    value = v;
    return true;
}

bool readSigned(std::string_view text, qint64 min, qint64 max, qint64& value)
{
    value = 0;
    std::string_view t = trimmed(text);
    const bool negative = !t.empty() && t.front() == '-';
    if (negative)
        t.remove_prefix(1);
    quint64 magnitude = 0;
    if (!readDigits(t, magnitude))
        return false;
    if (negative) {
        // The negative range reaches one further than the positive one, to a magnitude of 2^63.
        // That magnitude has no positive qint64, so its result is taken directly from the limits
        // instead of being negated.
        if (magnitude > quint64(std::numeric_limits<qint64>::max()) + 1)
            return false;
        const qint64 v = magnitude == quint64(std::numeric_limits<qint64>::max()) + 1
                             ? std::numeric_limits<qint64>::min()
                             : -qint64(magnitude);
        if (v < min)
            return false;
        value = v;
        return true;
    }
    if (magnitude > quint64(max))
        return false;
    value = qint64(magnitude);
    return true;
}

quint32 readU32(const char* text, bool* ok)
{
    quint64 v = 0;
    const bool read = readUnsigned(view(text), 0xFFFFFFFFu, v);
    if (ok)
        *ok = read;
    // A failed read leaves 0 in v and a successful one is at most 0xFFFFFFFF, so the cast loses
    // nothing.
    return quint32(v);
}

qint32 readS32(const char* text, bool* ok)
{
    qint64 v = 0;
    const bool read = readSigned(view(text), std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max(), v);
    if (ok)
        *ok = read;
    return qint32(v);
}

quint64 readU64(const char* text)
{
    quint64 v = 0;
    readUnsigned(view(text), std::numeric_limits<quint64>::max(), v);
    return v;
}

double readDouble(const char* text)
{
    std::string_view t = trimmed(view(text));
    // from_chars accepts a leading minus but no plus, so the plus is dropped first.
    if (!t.empty() && t.front() == '+')
        t.remove_prefix(1);
    if (t.empty())
        return 0.0;
    // A hexadecimal number may carry a minus sign (-0x10).
    const bool negative = t.front() == '-';
    // Hexadecimal must be caught before the floating-point parse, which would stop after the 0 of
    // "0x10" and give 0. "-0x10" is read as 16 and returned as -16.0.
    if (hasHexPrefix(negative ? t.substr(1) : t)) {
        quint64 v = 0;
        if (!readDigits(negative ? t.substr(1) : t, v))
            return 0.0;
        return negative ? -double(v) : double(v);
    }
    double v = 0.0;
    const auto result = std::from_chars(t.data(), t.data() + t.size(), v);
    if (result.ec != std::errc() || result.ptr != t.data() + t.size())
        return 0.0;
    return v;
}

namespace {
// One flag per thread, so imports running on different threads do not change each other's
// decoding.
thread_local bool t_utf8 = false;
} // namespace

// Keeps the earlier setting for the destructor to restore, so nested objects work as long as they
// end in reverse order on the thread that created them.
FileEncoding::FileEncoding(bool utf8) : previous_(t_utf8)
{
    t_utf8 = utf8;
}

FileEncoding::~FileEncoding()
{
    t_utf8 = previous_;
}

QString fileText(std::string_view text)
{
    return t_utf8 ? QString::fromUtf8(text.data(), int(text.size()))
                  : QString::fromLatin1(text.data(), int(text.size()));
}

QString fileText(const char* text)
{
    return text ? fileText(std::string_view(text)) : QString();
}

QString quotedFileText(std::string_view text)
{
    return quotedText(fileText(text));
}

QString quotedFileText(const char* text)
{
    return quotedFileText(view(text));
}

QString cleaned(const char* text)
{
    std::string_view t = trimmed(view(text));
    // Trimming happens only outside the quotes, so blanks just inside them are kept.
    if (t.size() >= 2 && t.front() == '"' && t.back() == '"') {
        t.remove_prefix(1);
        t.remove_suffix(1);
    } else if (t.size() == 1 && t.front() == '"') {
        // A lone quote both begins and ends the text.
        t = std::string_view();
    }
    return fileText(t);
}

QString upperWord(const char* text)
{
    const std::string_view t = trimmed(view(text));
    return QString::fromLatin1(t.data(), int(t.size())).toUpper();
}

bool isWord(const char* text, std::string_view word)
{
    const std::string_view t = trimmed(view(text));
    // Equal lengths also keep word[i] within bounds in the loop below.
    if (t.size() != word.size())
        return false;
    for (size_t i = 0; i < t.size(); ++i)
        if (upper(t[i]) != word[i])
            return false;
    return true;
}

} // namespace a2limport

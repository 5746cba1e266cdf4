/*
 * Reads an INI file into an ordered map of UTF-8 byte strings, answers lookups from it and writes
 * it back whole. The constructor has parse split the bytes into lines, and parse hands names and
 * values to store. Lookups and changes build the same lower-cased key pair as store, so they meet
 * the entries that were read. The map holds the values and a separate set holds the section
 * spellings. Save starts from that set, so a value whose section is missing there would not be
 * written; store and Set therefore both insert it.
 */
#include "inisettingsfile.h"

#include <QFile>
#include <QSaveFile>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

bool isSpace(char c)
{
    // C isspace in the "C" locale; bytes of UTF-8 sequences are never white space.
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Folds A to Z alone and leaves the bytes of UTF-8 sequences intact, so "Ä" and "ä" stay different
// keys.
QByteArray lower(const QByteArray& text)
{
    QByteArray out = text;
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return out;
}

// Index of the first byte of `chars` in line[from, to), or of an inline comment (";" after white
// space), or `to`. The first byte never counts as a comment.
int findCharsOrComment(const QByteArray& line, int from, int to, const char* chars)
{
    // Starting with false keeps a leading ";" as text. In "a;b ;c" the scan passes index 1 and
    // stops at 4.
    bool wasSpace = false;
    for (int i = from; i < to; ++i) {
        const char c = line.at(i);
        // strchr also finds the terminating zero of `chars`, so a zero byte in the line would
        // match without the second test.
        if (chars && std::strchr(chars, c) && c != '\0')
            return i;
        if (wasSpace && c == ';')
            return i;
        wasSpace = isSpace(c);
    }
    return to;
}

int rstripEnd(const QByteArray& line, int from, int to)
{
    while (to > from && isSpace(line.at(to - 1)))
        --to;
    return to;
}

} // namespace

IniSettingsFile::IniSettingsFile(const QString& path) : path(path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = -1;
        return;
    }
    parse(file.readAll());
}

void IniSettingsFile::parse(const QByteArray& content)
{
    QByteArray section;
    QByteArray prevName;
    int lineNo = 0;
    int pos = 0;
    const int size = content.size();
    while (pos < size) {
        int eol = content.indexOf('\n', pos);
        if (eol < 0)
            eol = size;
        // Cut at the line feed alone; the carriage return of a CRLF line goes with the trailing
        // white space below.
        const QByteArray line = content.mid(pos, eol - pos);
        pos = eol + 1;
        ++lineNo;

        int begin = 0;
        // Left in, the byte order mark would hide a "[" from the header test or become part of the
        // first name.
        if (lineNo == 1 && line.startsWith("\xEF\xBB\xBF"))
            begin = 3;
        int end = rstripEnd(line, begin, line.size());
        int start = begin;
        while (start < end && isSpace(line.at(start)))
            ++start;
        // prevName survives blank and comment lines, so an indented line after them still
        // continues the value.
        if (start >= end || line.at(start) == ';' || line.at(start) == '#')
            continue;

        // Tested before "[" and "=": after "a=1" the line "  b=2" makes the value of a "1\nb=2"
        // and defines no b.
        if (!prevName.isEmpty() && start > begin) {
            // An indented line continues the value of the previous name.
            const int cut = findCharsOrComment(line, start, end, nullptr);
            store(section, prevName, line.mid(start, rstripEnd(line, start, cut) - start));
            continue;
        }
        if (line.at(start) == '[') {
            const int close = findCharsOrComment(line, start + 1, end, "]");
            if (close < end && line.at(close) == ']') {
                section = line.mid(start + 1, close - start - 1);
                // Otherwise an indented line right after the header would be stored in the new
                // section under the old name.
                prevName.clear();
            } else if (error == 0) {
                error = lineNo;
            }
            continue;
        }
        // The first separator of either kind wins: "a:b=c" gives the name a and the value "b=c".
        const int sep = findCharsOrComment(line, start, end, "=:");
        if (sep >= end || (line.at(sep) != '=' && line.at(sep) != ':')) {
            // Only the first bad line is recorded; reading goes on, so valid lines after it still
            // count.
            if (error == 0)
                error = lineNo;
            continue;
        }
        const QByteArray name = line.mid(start, rstripEnd(line, start, sep) - start);
        int valueStart = sep + 1;
        while (valueStart < end && isSpace(line.at(valueStart)))
            ++valueStart;
        const int cut = findCharsOrComment(line, valueStart, end, nullptr);
        store(section, name, line.mid(valueStart, rstripEnd(line, valueStart, cut) - valueStart));
        prevName = name;
    }
}

void IniSettingsFile::store(const QByteArray& section, const QByteArray& name, const QByteArray& value)
{
    // A new key starts as an empty entry and takes the value as it is. A repeated name is joined
    // instead: "a=1" and then "A=2" leave "1\n2" under one key.
    QByteArray& stored = values[Key(lower(section), lower(name))];
    if (!stored.isEmpty()) {
        stored += '\n';
        stored += value;
    } else {
        stored = value;
    }
    sections.insert(section);
}

QString IniSettingsFile::Get(const QString& section, const QString& name, const QString& defaultValue) const
{
    const auto it = values.constFind(Key(lower(section.toUtf8()), lower(name.toUtf8())));
    return it == values.constEnd() ? defaultValue : QString::fromUtf8(it.value());
}

int IniSettingsFile::GetInteger(const QString& section, const QString& name, int defaultValue) const
{
    const QByteArray text = Get(section, name, QString()).toUtf8();
    const char* begin = text.constData();
    char* end = nullptr;
    errno = 0;
    // An absent key arrives as empty text, from which nothing is converted, so it ends at the
    // default too. strtoll saturates on overflow, so even longer numbers reach the clamp:
    // "99999999999" gives 2147483647.
    const long long n = std::strtoll(begin, &end, 0);
    if (end == begin)
        return defaultValue;
    if (n > INT_MAX)
        return INT_MAX;
    if (n < INT_MIN)
        return INT_MIN;
    return int(n);
}

void IniSettingsFile::Set(const QString& section, const QString& name, const QString& value)
{
    const QByteArray sec = section.toUtf8();
    sections.insert(sec);
    // Replaces the old value, where store would append to it.
    values[Key(lower(sec), lower(name.toUtf8()))] = value.toUtf8();
}

void IniSettingsFile::Remove(const QString& section, const QString& name)
{
    values.remove(Key(lower(section.toUtf8()), lower(name.toUtf8())));
}

QString IniSettingsFile::MakeKey(const QString& section, const QString& name)
{
    return QString::fromUtf8(lower(section.toUtf8() + '=' + name.toUtf8()));
}

QString IniSettingsFile::Sections() const
{
    QString out;
    for (const QByteArray& s : sections)
        out += QString::fromUtf8(s) + QLatin1Char(',');
    return out;
}

int IniSettingsFile::Save(const QString& path) const
{
    QByteArray out;
    // Keys are grouped by their lower-cased section; a section known under several spellings is
    // written once, under the first, so no value is lost or doubled.
    QSet<QByteArray> written;
    for (const QByteArray& section : sections) {
        const QByteArray key = lower(section);
        if (written.contains(key))
            continue;
        written.insert(key);
        out += '[' + section + "]\r\n";
        // The empty name sorts before the others, so lowerBound lands on the section's first key,
        // and the loop ends at the first key of another section.
        for (auto it = values.lowerBound(Key(key, QByteArray())); it != values.constEnd() && it.key().first == key;
             ++it) {
            if (it.key().second.isEmpty())
                continue;
            // A value holding line feeds goes out as indented continuation lines, which read back
            // joined by line feeds.
            QByteArray value = it.value();
            // The tab is the indentation that parse looks for: "1\n2" under a goes out as "a=1",
            // then a line with a tab and "2".
            value.replace('\n', "\r\n\t");
            out += it.key().second + '=' + value + "\r\n";
        }
        out += "\r\n";
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return -1;
    // QSaveFile writes to a temporary file until commit, so a failure here leaves the old file as
    // it was.
    if (file.write(out) != out.size() || !file.commit())
        return -1;
    return 0;
}

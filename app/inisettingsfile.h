#pragma once
#include <QByteArray>
#include <QMap>
#include <QPair>
#include <QSet>
#include <QString>

#include <set>

// The program's own settings file usr_settings.ini, held in memory.
//
// INI form: "[section]" headers and "name=value" (or "name: value") lines, ";"/"#" comment lines,
// inline comments after white space, indented continuation lines. Section and name are matched
// without regard to ASCII letter case. Every text goes in and out as UTF-8, and the file is read in
// whole lines, so a value of any length and any characters reads back as it was set (apart from
// leading/trailing white space and a " ;" inside it, which the INI form itself cannot carry).
//
// Nothing is written until Save; whoever changes a value saves the whole file. Not thread-safe:
// GUI thread only.
class IniSettingsFile {
public:
    // Reads the file; ParseError tells how that went.
    explicit IniSettingsFile(const QString& path);

    // 0 read without error, -1 the file could not be opened, n > 0 the first line without a valid form.
    int ParseError() const { return error; }
    // The path it was read from, where those who share the object save it.
    QString filePath() const { return path; }

    // The stored value, or `defaultValue` when the key is absent (an empty stored value is returned as such).
    QString Get(const QString& section, const QString& name, const QString& defaultValue) const;
    // The value as a C integer literal (decimal, 0x hex, 0 octal, sign allowed, trailing text ignored);
    // `defaultValue` when absent or when it holds no number. Clamped to the 32-bit range.
    int GetInteger(const QString& section, const QString& name, int defaultValue) const;

    void Set(const QString& section, const QString& name, const QString& value);
    // The section stays known (and is written as a header) even when its last key goes.
    void Remove(const QString& section, const QString& name);

    // Writes every section and its keys; 0, or -1 when the file cannot be written.
    int Save(const QString& path) const;

    // "section=name", lower-cased.
    static QString MakeKey(const QString& section, const QString& name);

    // Every section name in byte order, each followed by ",".
    QString Sections() const;

private:
    using Key = QPair<QByteArray, QByteArray>; // lower-cased section and name
    void parse(const QByteArray& content);
    void store(const QByteArray& section, const QByteArray& name, const QByteArray& value);

    QString path;
    int error = 0;
    QMap<Key, QByteArray> values;  // ordered bytewise by section, then name
    std::set<QByteArray> sections; // as written, letter case kept
};

#pragma once
// How the A2L import reads the parser's parameter texts: numbers by the form they are written in, texts as
// Latin-1 with the usual cleaning. The parser hands every value over as the lexeme's text: a hexadecimal number
// as "0x" and its digits, a string with its double quotes.
//
// Pure functions over null-terminated 8-bit texts; a null text counts as an empty one. Nothing allocates except
// the QString results.
#include <QString>
#include <QtGlobal>

#include <string_view>

namespace a2limport {

inline std::string_view view(const char* text)
{
    return text ? std::string_view(text) : std::string_view();
}

// The text without blanks, tabs and line ends at both ends.
std::string_view trimmed(std::string_view text);

// An unsigned number by its written form: "0x" or "0X" and hexadecimal digits, else decimal digits (a leading
// zero never means octal). Blanks around it are ignored. False, with 0 in value, when the text is not such a
// number or exceeds max.
bool readUnsigned(std::string_view text, quint64 max, quint64& value);
// The same with an optional leading minus sign, within [min, max].
bool readSigned(std::string_view text, qint64 min, qint64 max, qint64& value);

// 32-bit readings that give 0 on failure; ok (when given) tells whether the text read.
quint32 readU32(const char* text, bool* ok = nullptr);
qint32 readS32(const char* text, bool* ok = nullptr);
// Up to 64 bits, 0 on failure.
quint64 readU64(const char* text);
// A floating-point number in the C locale (point as decimal separator, optional sign and exponent; an integer
// text, decimal or "0x" hexadecimal with an optional minus sign, gives its value); 0 when the text is no such
// number.
double readDouble(const char* text);

// The texts of a file: Latin-1, or UTF-8 for a file that began with a UTF-8 byte-order mark. The import sets the
// file's encoding for its thread while it reads the file's tree (FileEncoding); Latin-1 otherwise.
class FileEncoding {
public:
    explicit FileEncoding(bool utf8);
    ~FileEncoding();
    FileEncoding(const FileEncoding&) = delete;
    FileEncoding& operator=(const FileEncoding&) = delete;

private:
    bool previous_;
};

// A text of the file, unchanged, in the file's encoding.
QString fileText(const char* text);
QString fileText(std::string_view text);
// A text of the file as a message quotes it (in part when long), in the file's encoding.
QString quotedFileText(const char* text);
QString quotedFileText(std::string_view text);
// The text of the file, blanks removed at both ends, then one enclosing pair of double quotes removed when the
// text begins and ends with one.
QString cleaned(const char* text);
// Latin-1, trimmed and upper-cased: the form in which the import compares keywords.
QString upperWord(const char* text);
// Whether text, trimmed and upper-cased, is word (word given in upper case).
bool isWord(const char* text, std::string_view word);

} // namespace a2limport

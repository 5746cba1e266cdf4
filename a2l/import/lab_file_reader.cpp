/*
 * Turns the bytes of a LAB file into pairs of measurement name and event. The bytes are decoded as
 * a whole, then cut into lines that are handled strictly in order, because a line can change how
 * later ones are read (the separator) or discard what earlier ones gave (a RAMCELL header).
 */
#include "lab_file_reader.h"

#include <QFile>
#include <QStringView>
#include <QTextCodec>

namespace {

QString decodeLabBytes(const QByteArray& bytes)
{
    QTextCodec* utf8 = QTextCodec::codecForName("UTF-8");
    QTextCodec::ConverterState state;
    const QString text = utf8->toUnicode(bytes.constData(), bytes.size(), &state);
    // Remaining characters mean that the data ends inside a multi-byte sequence, which also rules
    // out UTF-8. A lone byte 0xFC, "ü" in Windows-1252, fails this test and leads to the fallback.
    if (state.invalidChars == 0 && state.remainingChars == 0)
        return text;
    static QTextCodec* const windows1252 = QTextCodec::codecForName("windows-1252");
    return windows1252 ? windows1252->toUnicode(bytes) : QString::fromLatin1(bytes);
}

void readLine(QStringView line, QChar& separator, QList<LabPair>& pairs)
{
    static const QString ramcell = QStringLiteral("RAMCELL");
    static const QString separatorWord = QStringLiteral("MultiRasterSeparator");
    if (line.size() <= 3)
        return;
    if (line.front() == QLatin1Char('[')) {
        if (line.contains(ramcell))
            pairs.clear();
        return;
    }
    // Tested before the pair rule, since such a line may itself contain the current separator and
    // would otherwise be taken for a pair.
    const qsizetype word = line.indexOf(separatorWord);
    if (word >= 0) {
        const qsizetype after = word + separatorWord.size();
        if (after < line.size())
            separator = line[after];
        return;
    }
    const qsizetype first = line.indexOf(separator);
    if (first < 0)
        return;
    const qsizetype second = line.indexOf(separator, first + 1);
    // In "speed;10ms;x" the separators are at 5 and 10, so the event is the 10 - 5 - 1 = 4
    // characters "10ms".
    const QStringView event = second < 0 ? line.mid(first + 1) : line.mid(first + 1, second - first - 1);
    pairs.append(LabPair{line.left(first).toString(), event.toString()});
}

} // namespace

void readLabText(const QByteArray& bytes, QList<LabPair>& pairs)
{
    pairs.clear();
    const QString text = decodeLabBytes(bytes);
    QChar separator = QLatin1Char(';');
    int pos = 0;
    while (pos < text.size()) {
        int end = text.indexOf(QLatin1Char('\n'), pos);
        // The last line may lack a line feed; pos then moves past the end and the loop stops.
        if (end < 0)
            end = text.size();
        int lineEnd = end;
        if (lineEnd > pos && text.at(lineEnd - 1) == QLatin1Char('\r'))
            --lineEnd;
        readLine(QStringView(text).mid(pos, lineEnd - pos), separator, pairs);
        pos = end + 1;
    }
}

bool LabFileReader(const QByteArray& pathUtf8, QList<LabPair>& pairs)
{
    pairs.clear();
    QFile file(QString::fromUtf8(pathUtf8));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    readLabText(file.readAll(), pairs);
    return true;
}

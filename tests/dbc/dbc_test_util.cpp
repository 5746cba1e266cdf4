/*
 * Turns test input into files and signal records, and a parser's results into text that tests
 * compare as a whole. The caller owns the record makeSignal allocates, for instance by adding it
 * to a SignalList. writeFile reports failure through a null path, so a caller has to check it
 * before use.
 */
#include "dbc_test_util.h"

#include "test_output.h"

#include <QFile>

namespace dbctest {

QString writeFile(const QString& name, const QByteArray& bytes)
{
    const QString path = vkdtest::outputPath(name);
    QFile file(path);
    // A short write counts as a failure too, though an incomplete file may then remain on disk.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QString();
    return path;
}

StreamingClass_DBC_Signal* makeSignal(quint32 id, const QString& name, int startBit, int bitLength, double factor,
                                      quint8 muxType)
{
    auto* s = new StreamingClass_DBC_Signal();
    s->msgId = id;
    s->name = name;
    s->startBit = qint16(startBit);
    s->bitLength = qint16(bitLength);
    s->factor = factor;
    s->muxType = muxType;
    s->dlc = 8;
    return s;
}

QString aboutLine(const QString& what, int line, const QString& quoted)
{
    return QStringLiteral("DBC-File: %1, line number %2 \r\n( %3 )").arg(what).arg(line).arg(quoted);
}

QString printable(const QStringList& lines)
{
    return lines.join(QLatin1Char('\n'));
}

QByteArray lines(const QStringList& l)
{
    // The last line gets its line feed as well; an empty list gives a single line feed.
    return l.join(QLatin1Char('\n')).toUtf8() + '\n';
}

QStringList records(const DBC_File_Parser& parser)
{
    QStringList out;
    for (const StreamingClass_DBC_Signal* s : parser.dbc_signals)
        out << QStringLiteral("%1@%2%3").arg(s->name).arg(s->msgId).arg(s->isExtended ? "x" : "");
    return out;
}

const StreamingClass_DBC_Signal* byName(const DBC_File_Parser& parser, const QString& name)
{
    for (const StreamingClass_DBC_Signal* s : parser.dbc_signals) {
        if (s->name == name)
            return s;
    }
    return nullptr;
}

} // namespace dbctest

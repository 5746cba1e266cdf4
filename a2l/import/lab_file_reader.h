#pragma once
// Reader of LAB files: text files that list measurements, each with the event (raster) to record it in.
//
// Line by line (a line ends at a line feed; a carriage return before it is not part of the line):
// - 3 characters or fewer: ignored;
// - starting with "[" and holding "RAMCELL": drops every pair read so far (only the pairs after the last
//   such header count); any other line starting with "[": ignored;
// - holding "MultiRasterSeparator": the separator becomes the character right after that word (a line
//   ending with the word keeps the separator it has); no pair;
// - holding the separator: a pair of the text before the first separator and the text up to the second
//   separator or the end of the line; names and events are taken as they stand, untrimmed;
// - any other line: ignored.
// The separator is ";" at the start of every read. The file is text in UTF-8 when its bytes are valid UTF-8,
// otherwise Windows-1252.
#include <QByteArray>
#include <QList>
#include <QString>

struct LabPair {
    QString name;
    QString event;
};

// Empties `pairs`, then reads the file at `pathUtf8` (a path in UTF-8) into it. False when the file cannot
// be opened; the list then stays empty.
bool LabFileReader(const QByteArray& pathUtf8, QList<LabPair>& pairs);

// The same rules over the bytes of a LAB file.
void readLabText(const QByteArray& bytes, QList<LabPair>& pairs);

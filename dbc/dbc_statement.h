#pragma once
// Where a statement of a DBC file ends, when it may take more than its line: a comment, a value table, and
// any statement whose text goes on over several lines.
//
// Where a comment statement (CM_) of a DBC file ends. Both passes of the reader take the same lines as one
// comment: the first pass steps over them, so that a comment line that begins like a message is not read
// as one, and the second pass reads the text.
//
// A comment's text stands between double quotes; the statement ends at the closing quote followed by ";"
// (white space allowed between them). A quote inside the text is the closing one only when ";" follows;
// "\"" is a quote of the text. What real files write besides that is read as the writer meant it:
//  - a closing quote at the end of a line and a next line that begins another statement: the ";" is
//    missing, and the statement ends at that quote;
//  - no closing quote: the statement ends at a line that ends with ";" when the next line begins another
//    statement, else at the end of the text;
//  - no text at all: the statement ends at the first ";" or before a line that begins another statement.
#include "dbc_text.h"

#include <QString>
#include <QStringView>

namespace dbctext {

// Whether item, the first item of a line, is one of the keywords that begin a statement of the format
// ("BU_:" counts as "BU_").
bool isStatementKeyword(QStringView item);

// Whether line, whose first item is first, begins a statement: its first item is a keyword, and a message
// or signal line has the shape of one. ("BO_ 711 is the id of ..." in a comment's text begins none.)
bool beginsStatement(QStringView line, QStringView first);

// Whether more than white space follows first, the first item of line. (A keyword alone on its line is
// no statement: the list of the symbols that a file uses, NS_, has one a line.)
inline bool hasMoreAfter(QStringView line, QStringView first)
{
    const QChar* p = first.data() + first.size();
    const QChar* const end = line.data() + line.size();
    while (p < end && isSpace(*p))
        ++p;
    return p < end;
}

// Whether the line, whose first item is first, begins a comment statement.
inline bool beginsComment(QStringView line, QStringView first)
{
    return equals(first, "CM_") && hasMoreAfter(line, first);
}

// Whether the comment statement that begins with line ends on it: the line ends with the closing quote and
// ";". (Most comments take one line; this tells it without reading the statement.)
bool commentEndsOnItsLine(QStringView line);

struct CommentStatement {
    // The statement, each line simplified and the lines joined by CR LF; only when the text was asked for.
    QStringView text;
    qsizetype open = -1;     // the opening quote in text, -1 when there is none
    qsizetype close = -1;    // the closing quote in text, -1 when there is none
    bool terminated = false; // ended by ";"
    bool escaped = false;    // the text holds an escaped quote
    bool further = false;    // the statement has lines after its first
    QStringView lastLine;    // with further lines: the last of them, as read

    bool quoted() const { return close > open && open >= 0; }
    // The text between the quotes; an escaped quote still carries its backslash.
    QStringView comment() const { return quoted() ? text.mid(open + 1, close - open - 1) : QStringView(); }
};

// Reads the comment statement whose first line, `first`, lines gave last: takes its further lines from
// lines and counts each in lineNumber, leaving lines at the line after the statement. With buffer, text,
// open and close are given (text points into first or into buffer); without, only the extent is found.
CommentStatement readComment(LineReader& lines, QStringView first, int& lineNumber, QString* buffer);

// Where a statement other than a comment ends. Its texts stand between double quotes ("\"" is a quote of a
// text); a text may go over several lines, and so does the statement then (a BA_ string that holds message
// and signal lines). With toSemicolon the statement also goes on to its ";" outside a text, as the format lets
// any statement go over several lines (a BA_ whose object "BO_ 535 50;" stands on the next line).
// A line that begins another statement ends it all the same, unless the line before it stands inside a text
// and does not end with ";": that is what a text without its closing quote (or a statement without its ";")
// looks like.
struct StatementExtent {
    bool terminated = false; // ended by ";"
    bool openText = false;   // a text is left without its closing quote
    bool atEnd = false;      // the text of the file ended first
};

// Reads the statement whose first line, `first`, lines gave last: takes its further lines from lines and
// counts each in lineNumber, leaving lines at the line after the statement (blank lines at its end are not
// part of it).
StatementExtent readStatement(LineReader& lines, QStringView first, int& lineNumber, bool toSemicolon);

// The lines of a statement that the first pass stepped over, for the second pass to step over alike.
struct PassedOver {
    int first; // the statement's first line number
    int last;  // and its last
    LineReader::Mark after;
};

// Where a signal record came from, for the warnings about it; the text points into the load's text.
struct SignalLine {
    int number;
    QStringView text;
    quint32 writtenId; // the message's identifier as its line writes it
};

// "SG_MUL_VAL_ <id> <signal> <switch> <from>-<to>, ...;": the switch and the values of one multiplexed signal.
struct MuxValues {
    quint32 writtenId = 0;
    QStringView signal;
    QStringView switchName;
    QStringView values; // the ranges as written
    qint32 first = 0;   // the lowest value of the first range
    bool single = false; // the ranges hold one value
    int number = 0;      // the statement's line
    QStringView text;
};

// The statement on line into v (number and text left to the caller); false when it cannot be read.
bool readMuxValues(QStringView line, MuxValues& v);

} // namespace dbctext

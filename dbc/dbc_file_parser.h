#pragma once
// Reads a CAN database in the DBC text format into a flat list of signal records, one per signal line,
// each carrying the identifier, identifier format and DLC of its message. Only message lines (BO_),
// signal lines (SG_), comments on signals (CM_ SG_), the float value types of signals (SIG_VALTYPE_) and
// the switches of multiplexed signals (SG_MUL_VAL_) are interpreted; comments on anything else and
// multi-line value descriptions (VAL_) and texts over several lines are stepped over and every other line
// is passed over; a statement other than a message or signal line goes on over several lines to its ";".
// A message's signal lines run to the next statement: blank lines, notes ("//") and the rest of a receiver
// list between them do not end it; a signal line outside a message is left out with a warning. A line ends
// at a line feed, a carriage return or both.
//
// Two passes over the file's text held in memory: the first makes the records, the second attaches the
// comments, value types and multiplexing. The first error ends the load: the reader then holds no records
// and one error text that names the line number and quotes the line. What real files write and the reader
// can pass over or read in a simpler way (extended multiplexing, a missing ";" at a statement's end, a
// value type that does not fit its signal, identifiers beyond 11 bits without the extended flag) loads
// with a warning that names the line in the same way; a message or signal that no frame can carry is left
// out with such a warning. Warnings and errors quote at most the first 120 characters of their line. The
// reader shows nothing to the user.
//
// Statements that name a message (CM_, SIG_VALTYPE_, SG_MUL_VAL_) name it as its message line writes it:
// bit 31 tells the extended message from the standard one of the same number, and an identifier beyond 29
// bits (the pseudo message of signals without a message among them) names none.
//
// Ownership: the reader owns the records of its latest load. They are freed by the next load, by a load
// that fails and by the reader's end; whoever keeps signals beyond that copies them.
// Lifecycle and threads: one reader per CAN channel page, used on the GUI thread only.
#include "streamingclass_dbc_signal.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <utility>
#include <vector>

namespace dbctext {
class LineReader;
struct SignalLine;
struct MuxValues;
struct PassedOver;
} // namespace dbctext

class DBC_File_Parser {
public:
    DBC_File_Parser();
    ~DBC_File_Parser();
    DBC_File_Parser(const DBC_File_Parser&) = delete;
    DBC_File_Parser& operator=(const DBC_File_Parser&) = delete;

    // Loads the file at path. True: dbc_signals holds the file's records (possibly none) and last_error
    // is empty. False: dbc_signals is empty and last_error holds the error text. Only a regular file of
    // at most 256 MiB is read.
    bool load_dbc_file(const QString& path);
    // The part of load_dbc_file after the file was read: the same result for the same bytes.
    bool load_dbc_text(const QByteArray& bytes);

    // The records of the last load, in the order of their signal lines; owned by the reader.
    QList<StreamingClass_DBC_Signal*> dbc_signals;
    // The text of the error that ended the last load; empty after a successful load.
    QString last_error;
    // The warnings of the last successful load, in line order; empty when the file was read as written.
    QStringList warnings;
    // The messages (BO_ lines that describe a frame) the last successful load read, with or without signals.
    int message_count = 0;

    // For a channel that is not CAN FD: a warning, in the form of the others, for each message of the last
    // successful load that carries signals and is longer than a classic CAN frame (8 bytes), which such a
    // channel never receives. In line order.
    QStringList classic_can_warnings() const;

private:
    bool parse_signal_lines(dbctext::LineReader& lines);
    // The second pass: attaches the comments on signals; false after an error (last_error set).
    bool parse_comment_lines(dbctext::LineReader& lines);
    // Gives each message at most one switch and each multiplexed signal the switch and value the file
    // gives it, leaving out what the record cannot hold.
    void resolve_multiplexing();
    void release_signals();
    void warn(const char* what, int lineNumber, QStringView line);
    void warn(const QString& what, int lineNumber, QStringView line);

    // A multiplexor left out, with its message and the warning that says so: the signals it multiplexes go
    // with it, named in that warning.
    struct LeftOutSwitch {
        quint32 message; // dbctext::messageKey of its message
        QString name;
        int lineNumber;
        QStringView line;
        QString refusal;
        size_t warning; // its place in m_warnings
    };
    // Adds the signals a left-out multiplexor took with it to its warning.
    void name_in_warning(const LeftOutSwitch& multiplexor, const QStringList& multiplexed);

    std::vector<std::pair<int, QString>> m_warnings; // of the load in progress, with their line numbers
    std::vector<dbctext::SignalLine> m_signalLines;  // of the load in progress, one per record
    std::vector<dbctext::MuxValues> m_muxValues;     // of the load in progress
    std::vector<dbctext::PassedOver> m_passedOver;   // of the load in progress: texts over several lines
    std::vector<QString> m_joinedStatements;         // of the load in progress: statements over several lines
    // The messages longer than 8 bytes that carry signals, by dbctext::messageKey, with their warnings.
    std::vector<std::pair<quint32, QString>> m_longMessages;
    std::vector<LeftOutSwitch> m_leftOutSwitches;    // of the load in progress
};

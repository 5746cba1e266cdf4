#pragma once
// Small helpers of the DBC tests: DBC texts written into the test's output folder, signal records, and what
// a load gave, as text.
#include "dbc_file_parser.h"
#include "streamingclass_dbc_signal.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace dbctest {

// Writes bytes into the test's output folder and returns the path.
QString writeFile(const QString& name, const QByteArray& bytes);

// A signal record of message id with the given name, position and factor.
StreamingClass_DBC_Signal* makeSignal(quint32 id, const QString& name, int startBit = 0, int bitLength = 8,
                                      double factor = 1.0, quint8 muxType = DBC_MUX_NONE);

// "DBC-File: <what>, line number <n> \r\n( <line> )": how every error and warning about a line reads.
QString aboutLine(const QString& what, int line, const QString& quoted);

// The lines of a list, one a line, for a failure message.
QString printable(const QStringList& lines);

// The lines of a DBC text, each ended by a line feed.
QByteArray lines(const QStringList& l);

// name@id: the records of a load, in list order; an extended identifier is marked with an x.
QStringList records(const DBC_File_Parser& parser);

// The first record of a load with the name, or null.
const StreamingClass_DBC_Signal* byName(const DBC_File_Parser& parser, const QString& name);

// Owns the signals of a list for the length of a test.
struct SignalList {
    QList<StreamingClass_DBC_Signal*> list;
    SignalList() = default;
    SignalList(const SignalList&) = delete;
    SignalList& operator=(const SignalList&) = delete;
    ~SignalList() { qDeleteAll(list); }
    StreamingClass_DBC_Signal* add(StreamingClass_DBC_Signal* s)
    {
        list.append(s);
        return s;
    }
};

} // namespace dbctest

#pragma once
// Small helpers of the DBC tests: DBC texts written into the test's output folder, and signal records.
#include "streamingclass_dbc_signal.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <vector>

namespace dbctest {

// Writes bytes into the test's output folder and returns the path.
QString writeFile(const QString& name, const QByteArray& bytes);

// A signal record of message id with the given name, position and factor.
StreamingClass_DBC_Signal* makeSignal(quint32 id, const QString& name, int startBit = 0, int bitLength = 8,
                                      double factor = 1.0, quint8 muxType = DBC_MUX_NONE);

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

#pragma once
// Running the A2L import in a test: small A2L texts written to the test's output folder, and the worker run
// on the test's own thread with every report it sends collected in order.
#include "streamingclass_a2l_module.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <ostream>
#include <tuple>

// Failures show texts as text.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace a2limporttest {

struct ImportRun {
    bool finished = false;
    bool success = false;
    QString error;
    QString warning;
    // someStatusText texts in order.
    QStringList status;
    // measurementReadoutStatus reports in order: (count, done, last).
    QList<std::tuple<qulonglong, qulonglong, QString>> progress;
    // Every report's kind in order: "status", "progress", "texts", "finished".
    QStringList order;
};

// Runs the whole job (parse, module checks, extraction) on path for interfaceKind into module.
ImportRun runImport(const QString& path, int interfaceKind, StreamingClass_A2L_Module& module);

// A file of one project with one module named TESTECU holding body (Latin-1 bytes), written below the test's
// output folder under name.
QString writeModule(const QString& name, const QByteArray& body);
// Any text, written as given.
QString writeFile(const QString& name, const QByteArray& text);

// Interface data that every test can add: XCP on CAN with a dynamic DAQ, one event, and the slave id 0x602.
QByteArray xcpOnCan(const QByteArray& protocolByteOrder = "BYTE_ORDER_MSB_LAST", const QByteArray& daqMode = "DYNAMIC",
                    const QByteArray& extraDaq = QByteArray(), const QByteArray& extraCan = QByteArray());
// XCP on UDP with a dynamic DAQ and one event: a module that passes on the Ethernet interface whatever its
// measurements hold.
QByteArray xcpOnUdp(const QByteArray& protocolByteOrder = "BYTE_ORDER_MSB_LAST");
// A method "ident" (IDENTICAL) that measurements of the tests refer to.
QByteArray identMethod();

// The fixture below tests/fixtures/a2l/import/.
QString importFixture(const QString& name);

// The module's first measurement of that name; null when there is none.
const StreamingClass_A2L_MEASUREMENT* measurementNamed(const StreamingClass_A2L_Module& module, const QString& name);
// The names of the module's measurements, in list order.
QStringList measurementNames(const StreamingClass_A2L_Module& module);

} // namespace a2limporttest

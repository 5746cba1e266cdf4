/*
 * Turns small A2L texts into files and runs the loader on them, so that a test can compare the
 * filled module and the reports with what it expects. A test usually joins fragments such as
 * identMethod() and xcpOnCan() into a body, lets writeModule() wrap and store it, and hands the
 * path to runImport(). The lookups at the end then read the module that the run filled. No state
 * is kept between calls except the files, which a later call with the same name overwrites.
 */
#include "a2l_import_support.h"

#include "a2l_file_loader.h"
#include "test_output.h"

#include <QFile>

namespace a2limporttest {

ImportRun runImport(const QString& path, int interfaceKind, StreamingClass_A2L_Module& module)
{
    // Declared before the loader because the slots below hold references to it: locals die in
    // reverse order, so the record outlives the connections.
    ImportRun run;
    A2L_FileLoader loader;
    loader.setTarget(path, interfaceKind, &module);
    // All connections must stand before load_a2l_file() is called, or early reports are lost. A
    // functor connected without a context object runs directly inside the emit, so no event loop
    // is needed.
    QObject::connect(&loader, &A2L_FileLoader::someStatusText, [&](const QString& text) {
        run.status.append(text);
        run.order.append(QStringLiteral("status"));
    });
    QObject::connect(&loader, &A2L_FileLoader::measurementReadoutStatus,
                     [&](qulonglong count, qulonglong done, const QString& last) {
                         run.progress.append(std::make_tuple(count, done, last));
                         run.order.append(QStringLiteral("progress"));
                     });
    QObject::connect(&loader, &A2L_FileLoader::errorAndWarningStatus, [&](const QString& err, const QString& warn) {
        // Assigned, not appended: after several such reports only the last pair of texts remains,
        // while order still shows how many came.
        run.error = err;
        run.warning = warn;
        run.order.append(QStringLiteral("texts"));
    });
    QObject::connect(&loader, &A2L_FileLoader::loadFinished, [&](bool ok) {
        run.finished = true;
        run.success = ok;
        run.order.append(QStringLiteral("finished"));
    });
    loader.load_a2l_file();
    return run;
}

QString writeFile(const QString& name, const QByteArray& text)
{
    const QString path = vkdtest::outputPath(name);
    QFile file(path);
    // A short or failed write counts as failure too, and the caller gets a null path. The file is
    // opened without text mode, so line ends and non-ASCII bytes land on disk unchanged.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return QString();
    return path;
}

QString writeModule(const QString& name, const QByteArray& body)
{
    return writeFile(name,
                     QByteArray("ASAP2_VERSION 1 61\n/begin PROJECT TEST \"test\"\n/begin MODULE TESTECU \"ecu\"\n")
                         + body + QByteArray("\n/end MODULE\n/end PROJECT\n"));
}

QByteArray xcpOnCan(const QByteArray& protocolByteOrder, const QByteArray& daqMode, const QByteArray& extraDaq,
                    const QByteArray& extraCan)
{
    // Both extras are inserted right before an "/end", with no separator added, so a non-empty one
    // must bring its own trailing space or newline.
    return QByteArray("/begin IF_DATA XCP\n"
                      "/begin PROTOCOL_LAYER 0x0100 0 0 0 0 0 0 0 8 8 ")
           + protocolByteOrder
           + QByteArray(" ADDRESS_GRANULARITY_BYTE /end PROTOCOL_LAYER\n"
                        "/begin DAQ ")
           + daqMode
           + QByteArray(" 2 3 0 OPTIMISATION_TYPE_DEFAULT ADDRESS_EXTENSION_FREE IDENTIFICATION_FIELD_TYPE_ABSOLUTE "
                        "GRANULARITY_ODT_ENTRY_SIZE_DAQ_BYTE 8\n"
                        "/begin EVENT \"10 ms\" \"e10\" 0 DAQ 1 10 6 0 /end EVENT\n")
           + extraDaq
           + QByteArray("/end DAQ\n"
                        "/begin XCP_ON_CAN 0x0100 CAN_ID_MASTER 0x601 CAN_ID_SLAVE 0x602\n")
           + extraCan + QByteArray("/end XCP_ON_CAN\n/end IF_DATA\n");
}

QByteArray xcpOnUdp(const QByteArray& protocolByteOrder)
{
    return QByteArray("/begin IF_DATA XCP\n"
                      "/begin PROTOCOL_LAYER 0x0100 0 0 0 0 0 0 0 8 8 ")
           + protocolByteOrder
           + QByteArray(" ADDRESS_GRANULARITY_BYTE /end PROTOCOL_LAYER\n"
                        "/begin DAQ DYNAMIC 2 3 0 OPTIMISATION_TYPE_DEFAULT ADDRESS_EXTENSION_FREE "
                        "IDENTIFICATION_FIELD_TYPE_ABSOLUTE GRANULARITY_ODT_ENTRY_SIZE_DAQ_BYTE 8\n"
                        "/begin EVENT \"10 ms\" \"e10\" 0 DAQ 1 10 6 0 /end EVENT\n"
                        "/end DAQ\n"
                        "/begin XCP_ON_UDP_IP 0x0100 5555 ADDRESS \"192.168.0.9\" /end XCP_ON_UDP_IP\n"
                        "/end IF_DATA\n");
}

QByteArray identMethod()
{
    return QByteArray("/begin COMPU_METHOD ident \"\" IDENTICAL \"%6.2\" \"-\" /end COMPU_METHOD\n");
}

QString importFixture(const QString& name)
{
    return vkdtest::fixturePath(QStringLiteral("a2l/import/") + name);
}

const StreamingClass_A2L_MEASUREMENT* measurementNamed(const StreamingClass_A2L_Module& module, const QString& name)
{
    // The result points at the module's own object, not at a copy, so it must not be used once the
    // module is gone.
    for (const StreamingClass_A2L_MEASUREMENT* m : module.measurements)
        if (m->name == name)
            return m;
    return nullptr;
}

QStringList measurementNames(const StreamingClass_A2L_Module& module)
{
    QStringList names;
    for (const StreamingClass_A2L_MEASUREMENT* m : module.measurements)
        names.append(m->name);
    return names;
}

} // namespace a2limporttest

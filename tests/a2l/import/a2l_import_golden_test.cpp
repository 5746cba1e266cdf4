// The files that imported before the parser learned the wider A2L language give the same module, byte for byte.
// Each golden file (tests/fixtures/a2l/golden/) holds, for one fixture on one interface kind, the import's
// result flag, its warning text and the streamed module as the import made them before. The changes on
// purpose: event and DAQ-list names lose the quotes of the file's strings, which the test applies to the
// golden module before it compares; and the DAQ lists of a CCP slave keep the numbers of their QP_BLOBs and
// stand in their order (import_ccp.can was written again for that, and differs in nothing else).
//
// VKD_A2L_GOLDEN_WRITE=<folder> writes the current results there instead of comparing (to make new golden
// files after a change that is meant to alter them).
#include "a2l_import_support.h"
#include "a2l_target_interface.h"
#include "streaming_frame.h"
#include "test_output.h"

#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace a2limporttest;

namespace {

struct Golden {
    bool success = false;
    QString warning;
    QByteArray module;
};

QByteArray streamed(const StreamingClass_A2L_Module& module)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(recordframe::kStreamVersion);
    out << module;
    return bytes;
}

QByteArray encode(const Golden& g)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(recordframe::kStreamVersion);
    out << g.success << g.warning << g.module;
    return bytes;
}

bool decode(const QByteArray& bytes, Golden& g)
{
    QDataStream in(bytes);
    in.setVersion(recordframe::kStreamVersion);
    in >> g.success >> g.warning >> g.module;
    return in.status() == QDataStream::Ok;
}

// A text the file wrote as a string, without its quotes; "DAQ - " and a quoted short name likewise.
QString unquoted(const QString& text)
{
    static const QString daqPrefix = QStringLiteral("DAQ - ");
    if (text.startsWith(daqPrefix))
        return daqPrefix + unquoted(text.mid(daqPrefix.size()));
    const QString t = text.trimmed();
    return t.size() >= 2 && t.startsWith(QLatin1Char('"')) && t.endsWith(QLatin1Char('"')) ? t.mid(1, t.size() - 2)
                                                                                           : text;
}

// The golden module as the import makes it now: event and DAQ-list names without quotes.
QByteArray withNamesUnquoted(const QByteArray& goldenModule)
{
    StreamingClass_A2L_Module module;
    QDataStream in(goldenModule);
    in.setVersion(recordframe::kStreamVersion);
    in >> module;
    for (StreamingClass_A2L_RASTER_EVENT* e : module.a2l_cfg.raster_events) {
        e->name = unquoted(e->name);
        e->short_name = unquoted(e->short_name);
    }
    for (StreamingClass_A2L_DAQ* d : module.a2l_cfg.daqs)
        d->name = unquoted(d->name);
    return streamed(module);
}

} // namespace

TEST(A2lImportGolden, FilesThatImportedBeforeGiveTheSameModule)
{
    const char* fixtures[] = {
        "engine",         "interfaces",    "xcp_eth", "import/ccp", "import/xcp_can_dynamic", "import/xcp_can_static",
        "import/xcp_tcp", "import/xcp_udp"};
    const QString writeDir = qEnvironmentVariable("VKD_A2L_GOLDEN_WRITE");
    int imported = 0;
    for (const char* fixture : fixtures) {
        for (const int kind : {A2L_TARGET_CAN, A2L_TARGET_ETHERNET}) {
            const QString name = QString::fromLatin1(fixture).replace(QLatin1Char('/'), QLatin1Char('_'))
                                 + (kind == A2L_TARGET_CAN ? QStringLiteral(".can") : QStringLiteral(".eth"));
            SCOPED_TRACE(name.toStdString());
            StreamingClass_A2L_Module module;
            const ImportRun run =
                runImport(vkdtest::fixturePath(QStringLiteral("a2l/%1.a2l").arg(QLatin1String(fixture))), kind, module);
            const Golden now{run.success, run.warning, streamed(module)};
            if (!writeDir.isEmpty()) {
                QDir().mkpath(writeDir);
                QFile file(QDir(writeDir).filePath(name));
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                ASSERT_EQ(file.write(encode(now)), encode(now).size());
                continue;
            }
            QFile file(vkdtest::fixturePath(QStringLiteral("a2l/golden/") + name));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
            Golden before;
            ASSERT_TRUE(decode(file.readAll(), before));
            EXPECT_EQ(now.success, before.success);
            if (!before.success)
                continue;
            ++imported;
            EXPECT_EQ(now.warning, before.warning);
            EXPECT_TRUE(now.module == withNamesUnquoted(before.module));
        }
    }
    // Every transport fixture on its own interface kind, at least.
    if (writeDir.isEmpty()) {
        EXPECT_GE(imported, 6);
    }
}

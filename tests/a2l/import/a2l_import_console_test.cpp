// What an import that fails writes to the console: the console shows warnings only, so the warning itself names
// the file (the box the user sees names it too).
#include "a2l_import_support.h"
#include "a2l_target_interface.h"

#include <QDir>
#include <QStringList>
#include <gtest/gtest.h>

using namespace a2limporttest;

namespace {

QStringList warnings;

void keepWarnings(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtWarningMsg)
        warnings << text;
}

} // namespace

TEST(A2lImportConsole, AFileThatCannotBeReadIsNamedInTheWarning)
{
    const QString path = writeFile("unreadable.a2l", "ASAP2_VERSION 1 61\n/begin PROJECT P \"\"\n");
    warnings.clear();
    const QtMessageHandler before = qInstallMessageHandler(keepWarnings);
    StreamingClass_A2L_Module module;
    const ImportRun run = runImport(path, A2L_TARGET_CAN, module);
    qInstallMessageHandler(before);
    EXPECT_FALSE(run.success);
    const QStringList named = warnings.filter(QStringLiteral("A2LFILE ERROR!"));
    ASSERT_EQ(named.size(), 1) << qPrintable(warnings.join(QLatin1Char('\n')));
    EXPECT_TRUE(named.first().contains(QDir::toNativeSeparators(path))) << qPrintable(named.first());
}

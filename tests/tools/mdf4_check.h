#pragma once
// Runs the independent MDF4 checker (tests/tools/mdf4_check.py) on files a test wrote. Link the test to
// vkd_mdf4_check. Header-only: every test executable that needs it includes it.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace vkdtest {

struct Mdf4CheckResult {
    int exitCode = -1;   // 0: every check passed; 1: a check failed; anything else: the checker did not run
    QString errors;      // the checker's complaints, one per line
    QJsonObject summary; // with json: what the checker read from the file (groups, channels, data hashes)
};

// options: further checker options, such as "--vkd-conversion" (the layout rules of converted raw logs).
inline Mdf4CheckResult runMdf4Check(const QString& path, bool json = true, const QStringList& options = {})
{
    Mdf4CheckResult result;
    QProcess process;
    // Isolated and without site packages: the checker needs the standard library only, and starts faster.
    QStringList args{QStringLiteral("-I"), QStringLiteral("-S"), QStringLiteral(VKD_MDF4_CHECK_SCRIPT)};
    if (json)
        args << QStringLiteral("--json");
    args << options << path;
    process.start(QStringLiteral(VKD_PYTHON3), args);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit) {
        result.errors = QStringLiteral("checker did not finish: ") + process.errorString();
        return result;
    }
    result.exitCode = process.exitCode();
    result.errors = QString::fromUtf8(process.readAllStandardError());
    if (json) {
        const QJsonArray files = QJsonDocument::fromJson(process.readAllStandardOutput()).array();
        if (!files.isEmpty())
            result.summary = files.first().toObject();
    }
    return result;
}

} // namespace vkdtest

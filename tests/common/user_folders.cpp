/*
 * Redirects the home and XDG environment variables and the QSettings user paths into a temporary
 * folder made for this process. One static record keeps that folder and the HOME value found
 * before the change, and the two getters read from it.
 */
#include "user_folders.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace vkdtest {

namespace {

struct Folders {
    std::unique_ptr<QTemporaryDir> home;
    QString original;
};

Folders& folders()
{
    // Being static, the record is destroyed at normal process exit, and the QTemporaryDir in it
    // then removes the folder.
    static Folders f;
    return f;
}

} // namespace

bool isolateUserFolders(const char* argv0)
{
    Folders& f = folders();
    // A second call must not read HOME again, as it would take the private folder for the
    // original.
    if (f.home)
        return true;
    // Has to be read before the loop below overwrites HOME.
    f.original = QString::fromLocal8Bit(qgetenv("HOME"));
    const QString root = QStringLiteral(VKD_TEST_OUTPUT_ROOT "/home");
    QDir().mkpath(root);
    const QString name = argv0 ? QFileInfo(QString::fromLocal8Bit(argv0)).fileName() : QStringLiteral("test");
    // QTemporaryDir replaces the XXXXXX with a unique ending, so parallel runs of one executable
    // get separate folders.
    f.home = std::make_unique<QTemporaryDir>(root + QLatin1Char('/') + name + QStringLiteral("-XXXXXX"));
    if (!f.home->isValid()) {
        std::fprintf(stderr, "cannot make a private home folder below %s: %s\n", qPrintable(root),
                     qPrintable(f.home->errorString()));
        return false;
    }
    const QString home = f.home->path();
    const struct {
        const char* variable;
        const char* below;
    } paths[] = {{"HOME", ""},
                 {"XDG_CONFIG_HOME", "/.config"},
                 {"XDG_DATA_HOME", "/.local/share"},
                 {"XDG_STATE_HOME", "/.local/state"},
                 {"XDG_CACHE_HOME", "/.cache"}};
    for (const auto& p : paths) {
        const QString dir = home + QLatin1String(p.below);
        QDir().mkpath(dir);
        qputenv(p.variable, QFile::encodeName(dir));
    }
    // Not Qt's test mode as well: it would take the standard paths away from the XDG folders, which some
    // tests point elsewhere themselves.
    for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, home + QStringLiteral("/.config"));
    return true;
}

QString isolatedHome()
{
    const Folders& f = folders();
    return f.home ? f.home->path() : QString();
}

QString originalHome()
{
    return folders().original;
}

} // namespace vkdtest

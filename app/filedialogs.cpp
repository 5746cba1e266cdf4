/*
 * Runs file and folder choosers through one replaceable provider and remembers, per key, the
 * directory used last. The keyed functions share one path: read the saved directory, discard it
 * when it is gone, open the chooser there or in a substitute, and store the new directory once a
 * choice is completed. Save choosers also pass through a step that completes the suffix and asks
 * before replacing a file.
 */
#include "filedialogs.h"

#include "prompter.h"

#include <QDebug>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>

namespace {

class QtFileDialogs final : public FileDialogProvider {
public:
    QString getOpenFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter) override
    {
        return QFileDialog::getOpenFileName(parent, caption, dir, filter);
    }
    QStringList getOpenFileNames(QWidget* parent, const QString& caption, const QString& dir,
                                 const QString& filter) override
    {
        return QFileDialog::getOpenFileNames(parent, caption, dir, filter);
    }
    QString getSaveFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter) override
    {
        return QFileDialog::getSaveFileName(parent, caption, dir, filter);
    }
    QString getExistingDirectory(QWidget* parent, const QString& caption, const QString& dir) override
    {
        return QFileDialog::getExistingDirectory(parent, caption, dir, QFileDialog::ShowDirsOnly);
    }
};

QtFileDialogs qtDialogs;
FileDialogProvider* currentDialogs = &qtDialogs;

// Declares a local QSettings under the given name, so each chooser works on the same per-user
// store; pending changes are written at the latest when that local is destroyed.
#define REMEMBERED_PATHS_STORE(var)                                                                                    \
    QSettings var(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("TALVO"), QStringLiteral("VKD"))

// The fallback is read only when `key` yields an empty text. Whether the directory still exists is
// not checked here, so a vanished directory under `key` still keeps the fallback from being used.
QString remembered(const QSettings& settings, const QString& key, const QString& fallbackKey)
{
    QString path = settings.value(key).toString();
    if (path.isEmpty() && !fallbackKey.isEmpty())
        path = settings.value(fallbackKey).toString();
    return path;
}

// A remembered directory that is gone is not offered.
QString startDir(const QString& path)
{
    // A path that names a file is refused as well, since isDir() is false for it.
    return !path.isEmpty() && QFileInfo(path).isDir() ? path : QString();
}

// Where a dialog opens while nothing usable is remembered: the process's current directory, where relative
// paths typed into it are found. Named, because a dialog given no directory opens wherever the last dialog of
// the process was left.
QString openIn(const QString& dir)
{
    return dir.isEmpty() ? QDir::currentPath() : dir;
}

} // namespace

FileDialogProvider& fileDialogs()
{
    return *currentDialogs;
}

void setFileDialogProvider(FileDialogProvider* provider)
{
    // Only the pointer is kept, so a provider must stay alive until another one, or nullptr, is
    // installed.
    currentDialogs = provider ? provider : &qtDialogs;
}

QString filterSuffix(const QString& filter)
{
    // "Name (*.a *.b);;Other (*.c)": the patterns of the first filter are inside its brackets; a filter
    // without brackets is a list of patterns itself.
    QString first = filter.section(QStringLiteral(";;"), 0, 0);
    // For "cfg (*.a *.b)" the brackets are at 4 and 12, so mid(5, 7) yields "*.a *.b". Without an
    // opening bracket `open` is -1 and the text stays whole.
    const int open = first.indexOf(QLatin1Char('('));
    const int close = first.indexOf(QLatin1Char(')'), open + 1);
    if (open >= 0 && close > open)
        first = first.mid(open + 1, close - open - 1);
    // simplified() strips leading blanks and joins runs of them; otherwise the first section could
    // be empty.
    const QString pattern = first.simplified().section(QLatin1Char(' '), 0, 0);
    // Accepts only "*." followed by a text without wildcards, dots or slashes. "*.a" gives "a",
    // while "*", "*.*" and "*.tar.gz" give no suffix, so nothing is appended for them.
    static const QRegularExpression plainSuffix(QStringLiteral("^\\*\\.([^*?\\[\\]./\\\\]+)$"));
    const QRegularExpressionMatch m = plainSuffix.match(pattern);
    return m.hasMatch() ? m.captured(1) : QString();
}

QString getSaveFileNameWithSuffix(QWidget* parent, const QString& caption, const QString& dir, const QString& filter)
{
    QString path = fileDialogs().getSaveFileName(parent, caption, dir, filter);
    const QString suffix = filterSuffix(filter);
    // An empty path is a cancel and passes through. Whatever follows the last dot of the name
    // counts as a suffix, so "data.v2" is returned as typed.
    if (path.isEmpty() || suffix.isEmpty() || !QFileInfo(path).suffix().isEmpty())
        return path;
    // With the suffix "vkc" both "run" and "run." become "run.vkc"; the check keeps the second
    // from getting two dots.
    if (!path.endsWith(QLatin1Char('.')))
        path += QLatin1Char('.');
    path += suffix;
    // The dialog asked about replacing the name as typed, not this one.
    if (QFileInfo::exists(path)
        && !prompt::question(
            parent, caption,
            QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(QFileInfo(path).fileName())))
        return QString();
    return path;
}

QString getOpenFileNameWithKey(const QString& key, const QString& caption, const QString& filter, QWidget* parent)
{
    REMEMBERED_PATHS_STORE(settings);
    const QString saved = remembered(settings, key, QString());
    const QString result = fileDialogs().getOpenFileName(parent, caption, openIn(startDir(saved)), filter);
    // After a cancel, or for a name that does not exist, the stored directory stays as it was.
    if (!result.isEmpty() && QFileInfo::exists(result)) {
        const QString dir = QFileInfo(result).path();
        settings.setValue(key, dir);
        qDebug() << "getOpenFileNameWithKey ||"
                 << "Key:" << key << "|"
                 << "title;" << caption << "|"
                 << "extension:" << filter << "|"
                 << "savedPath:" << saved << "|"
                 << "newPath" << dir << "|"
                 << "fileName:" << result;
    }
    return result;
}

QStringList getOpenFileNamesWithKey(const QString& key, const QString& caption, const QString& filter, QWidget* parent,
                                    const QString& fallbackKey, const QString& defaultDir)
{
    REMEMBERED_PATHS_STORE(settings);
    const QString saved = remembered(settings, key, fallbackKey);
    // The starting directory is chosen in three steps: the remembered one, then `defaultDir`, then
    // the current directory through openIn(). The first two count only if they exist.
    QString dir = startDir(saved);
    if (dir.isEmpty())
        dir = startDir(defaultDir);
    const QStringList result = fileDialogs().getOpenFileNames(parent, caption, openIn(dir), filter);
    // The first file stands for the whole selection: its directory is stored, and the other files
    // are not checked.
    if (!result.isEmpty() && !result.first().isEmpty() && QFileInfo::exists(result.first())) {
        // This inner `dir` hides the outer one, which is where the chooser opened.
        const QString dir = QFileInfo(result.first()).path();
        settings.setValue(key, dir);
        qDebug() << "getOpenFileNamesWithKey ||"
                 << "Key:" << key << "|"
                 << "FallbackKey;" << fallbackKey << "|"
                 << "title;" << caption << "|"
                 << "extension:" << filter << "|"
                 << "savedPath:" << saved << "|"
                 << "newPath" << dir << "|"
                 << "fileName(firsT):" << result.first();
    }
    return result;
}

QString getSaveFileNameWithKey(const QString& key, const QString& caption, const QString& filter, QWidget* parent,
                               const QString& fallbackKey)
{
    REMEMBERED_PATHS_STORE(settings);
    const QString saved = remembered(settings, key, fallbackKey);
    // Declining to replace a file comes back as an empty text, so it leaves the remembered
    // directory alone just as a cancel does.
    const QString result = getSaveFileNameWithSuffix(parent, caption, openIn(startDir(saved)), filter);
    if (!result.isEmpty()) {
        // The file need not exist yet, nor its directory.
        const QString dir = QFileInfo(result).path();
        // Stored without a check for existence; if the directory is still missing next time,
        // startDir() drops it.
        settings.setValue(key, dir);
        qDebug() << "getSaveFileNameWithKey ||"
                 << "Key:" << key << "|"
                 << "FallbackKey;" << fallbackKey << "|"
                 << "title;" << caption << "|"
                 << "extension:" << filter << "|"
                 << "savedPath:" << saved << "|"
                 << "newPath" << dir << "|"
                 << "fileName:" << result;
    }
    return result;
}

QString getExistingDirWithKey(const QString& key, const QString& caption, QWidget* parent, const QString& fallbackKey)
{
    REMEMBERED_PATHS_STORE(settings);
    const QString saved = remembered(settings, key, fallbackKey);
    const QString result = fileDialogs().getExistingDirectory(parent, caption, openIn(startDir(saved)));
    if (!result.isEmpty() && QFileInfo(result).isDir()) {
        // The chosen directory itself is stored, not its parent, so the next chooser for this key
        // opens inside it.
        settings.setValue(key, result);
        qDebug() << "getExistingDirWithKey ||"
                 << "Key:" << key << "|"
                 << "FallbackKey;" << fallbackKey << "|"
                 << "title;" << caption << "|"
                 << "savedPath:" << saved << "|"
                 << "newPath" << result;
    }
    return result;
}

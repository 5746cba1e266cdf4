/*
 * Marks a conversion's folder with a lock that names its process and host, and later clears
 * folders whose process has gone. removeAbandoned goes through the direct entries of the output
 * folder, judges each matching folder by its lock through lockIsAbandoned and deletes the files it
 * recognises. The lock goes last, just before the folder, so a folder that has to stay keeps it
 * and is examined again on the next call.
 */
#include "conversion_tmp_folders.h"

#include "mdf4_filewriter.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSysInfo>

#include <cerrno>
#include <csignal>
#include <limits>

namespace conversion_tmp_folders {

const char* const kLockName = ".vkd-conversion.lock";

namespace {

constexpr qint64 kLockMaxBytes = 512;

QString lockPath(const QString& folder)
{
    return folder + QLatin1Char('/') + QLatin1String(kLockName);
}

// kill(pid, 0) asks without sending anything; EPERM means a process of another user, which runs too.
bool processRuns(qint64 pid)
{
    // To kill, 0 and negative numbers mean process groups, and a number beyond pid_t would be cut
    // down to some other process.
    if (pid <= 0 || pid > std::numeric_limits<pid_t>::max())
        return false;
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

} // namespace

bool writeLock(const QString& folder)
{
    // QSaveFile writes to a temporary file and renames it in commit, so a reader does not find a
    // half-written lock.
    QSaveFile lock(lockPath(folder));
    const QByteArray text = "pid=" + QByteArray::number(QCoreApplication::applicationPid()) + "\nhost="
                            + QSysInfo::machineHostName().toUtf8() + '\n';
    if (lock.open(QIODevice::WriteOnly) && lock.write(text) == text.size() && lock.commit())
        return true;
    qWarning().noquote() << QStringLiteral("Unable to write the lock of the temporary folder %1: %2")
                                .arg(QDir::toNativeSeparators(folder), lock.errorString());
    return false;
}

void removeLock(const QString& folder)
{
    QFile::remove(lockPath(folder));
}

bool lockIsAbandoned(const QByteArray& lockText)
{
    qint64 pid = 0;
    QByteArray host;
    bool pidOk = false;
    for (const QByteArray& line : lockText.split('\n')) {
        if (line.startsWith("pid="))
            pid = line.mid(4).toLongLong(&pidOk);
        else if (line.startsWith("host="))
            host = line.mid(5);
    }
    // Only this host can tell whether the process still runs.
    if (!pidOk || host.isEmpty() || host != QSysInfo::machineHostName().toUtf8())
        return false;
    return !processRuns(pid);
}

QStringList removeAbandoned(const QString& outputFolder)
{
    QStringList removed;
    if (outputFolder.isEmpty())
        return removed;
    static const QRegularExpression tmpName(QStringLiteral("^tmp_[0-9]+$"));
    const QDir out(outputFolder);
    const QFileInfoList entries = out.entryInfoList(QDir::Dirs | QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo& folder : entries) {
        // "tmp_12" qualifies, "tmp_" and "tmp_12a" do not. A symbolic link is skipped because its
        // files lie somewhere else.
        if (!folder.isDir() || folder.isSymLink() || !tmpName.match(folder.fileName()).hasMatch())
            continue;
        QFile lock(lockPath(folder.filePath()));
        if (!lock.open(QIODevice::ReadOnly) || !lockIsAbandoned(lock.read(kLockMaxBytes)))
            continue;
        lock.close();
        // The record files and the partial MDF4 file: nothing else is a conversion's.
        const QDir dir(folder.filePath());
        for (const QFileInfo& f : dir.entryInfoList({QStringLiteral("*.bin")}, QDir::Files | QDir::Hidden)) {
            if (!f.isSymLink())
                QFile::remove(f.filePath());
        }
        for (const QFileInfo& f : entries) {
            if (f.isFile() && MDF4_FileWriter::isPartialOf(f.fileName(), folder.filePath()))
                QFile::remove(f.filePath());
        }
        // Hidden and system entries are listed too, so equality with the lone lock name shows that
        // nothing else is left; a record file that could not be deleted also keeps the folder.
        if (dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
            != QStringList{QLatin1String(kLockName)})
            continue; // something of the user's is in there: the folder stays, and its lock for the next time
        removeLock(folder.filePath());
        // rmdir takes only an empty folder, so a file that appeared since the listing makes it
        // fail, and the folder is not reported as removed.
        if (QDir().rmdir(folder.filePath())) {
            qInfo().noquote() << QStringLiteral("Removed the temporary folder %1 of a conversion that ended without "
                                                "cleaning up.")
                                     .arg(QDir::toNativeSeparators(folder.filePath()));
            removed << folder.filePath();
        }
    }
    return removed;
}

} // namespace conversion_tmp_folders

/*
 * Reads and writes whole files in one go and deletes directory trees. Both writers go through
 * writeAll, so text and data replace a file in the same way. Failures come back as false or as an
 * empty result; remove_directory also emits a signal, for which it needs an object, while the
 * others are static.
 */
#include "readwritefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>

#include <cerrno>
#include <cstring>

namespace {

bool writeAll(const QString& path, const QByteArray& bytes)
{
    if (path.isEmpty())
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Returning before commit discards the temporary file and leaves the target untouched.
    if (file.write(bytes) != bytes.size())
        return false;
    return file.commit();
}

QString lastErrorText()
{
    return errno ? QString::fromLocal8Bit(std::strerror(errno)) : QString();
}

} // namespace

bool ReadWriteFile::write_textfile(const QString& path, const QString& text)
{
    return writeAll(path, text.toUtf8());
}

QString ReadWriteFile::read_textfile(const QString& path)
{
    QFile file(path);
    // Text mode turns "\r\n" into "\n", so callers see plain line feeds.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    QTextStream in(&file);
    in.setCodec("UTF-8");
    return in.readAll();
}

QByteArray ReadWriteFile::read_data_file(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

bool ReadWriteFile::write_data_file(const QString& path, const QByteArray& data)
{
    return writeAll(path, data);
}

bool ReadWriteFile::remove_directory(const QString& dirPath)
{
    QDir dir(dirPath);
    if (!dir.exists())
        return true;
    // Hidden and system entries must be listed too, or they would stay behind and rmdir would fail
    // on a directory that is not empty.
    const QFileInfoList entries =
        dir.entryInfoList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden | QDir::System, QDir::DirsFirst);
    for (const QFileInfo& entry : entries) {
        // A link to a directory is removed as a file, so the contents of its target are kept.
        if (entry.isDir() && !entry.isSymLink()) {
            // The inner call has already reported the failure, so it is passed up without a second
            // signal.
            if (!remove_directory(entry.absoluteFilePath()))
                return false;
        } else {
            QFile file(entry.absoluteFilePath());
            if (!file.remove()) {
                emit signal_error(
                    QStringLiteral("can't delete file %1 [%2]").arg(entry.absoluteFilePath(), file.errorString()));
                return false;
            }
        }
    }
    // Cleared so that the message cannot show the error of an earlier call.
    errno = 0;
    if (!QDir().rmdir(dir.absolutePath())) {
        emit signal_error(QStringLiteral("can't delete directory %1 [%2]").arg(dir.dirName(), lastErrorText()));
        return false;
    }
    return true;
}

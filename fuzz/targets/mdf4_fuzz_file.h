#pragma once
// The MDF4 library works on files: each MDF4 fuzz target puts its input into a scratch file of its own, rewritten
// for every input and removed when the process ends. It lies in memory (/dev/shm) where there is such a folder,
// since finishing a file puts it on the disk first.
#include <QDir>
#include <QFile>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <unistd.h>

namespace mdf4fuzz {

class ScratchFile {
public:
    explicit ScratchFile(const char* target)
        : m_path(folder()
                 + QStringLiteral("/vkd-fuzz-%1-%2.mf4")
                       .arg(static_cast<qint64>(::getpid()))
                       .arg(QString::fromLatin1(target)))
    {
    }
    ~ScratchFile() { QFile::remove(m_path); }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    // Writes the input as the whole file; false when it could not be written.
    bool write(const uint8_t* data, size_t size) const
    {
        std::FILE* f = std::fopen(QFile::encodeName(m_path).constData(), "wb");
        if (!f)
            return false;
        const bool ok = (size == 0 || std::fwrite(data, 1, size, f) == size);
        return std::fclose(f) == 0 && ok;
    }
    const QString& path() const { return m_path; }

private:
    static QString folder()
    {
        const QString shm = QStringLiteral("/dev/shm");
        return ::access("/dev/shm", W_OK) == 0 ? shm : QDir::tempPath();
    }

    QString m_path;
};

} // namespace mdf4fuzz

// A raw log file (.rld): the configuration in its head, then the framed log entries, read as a conversion reads
// them (through a file, since the reader works on a path), every entry also copied as the AIM groups copy them.
#include "fuzz_target.h"
#include "logfileprocessing.h"
#include "terminalstruct.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

VKD_FUZZ_TARGET(rld_reader)
{
    vkdfuzz::quietMessages();
    static const QString path =
        QDir::temp().filePath(QStringLiteral("vkd_fuzz_rld_%1.rld").arg(QCoreApplication::applicationPid()));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    LogFileProcessing reader(path);
    StdLogEntry entry;
    StdLogEntry copy;
    bool endOfFile = false;
    uint64_t payloadBytes = 0;
    while (!endOfFile) {
        reader.readNextLogEntry(entry, endOfFile);
        if (!endOfFile && entry.valid) {
            copy = entry;
            payloadBytes += copy.payload.size();
        }
    }
    reader.close();
    QFile::remove(path);
    // Every payload byte came from the file once: more would mean an entry was read twice or past its end.
    if (payloadBytes > size)
        __builtin_trap();
    return 0;
}

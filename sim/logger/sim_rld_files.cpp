#include "sim_rld_files.h"

#include "terminalstruct.h"

#include <QDir>
#include <QSaveFile>

int generate_sim_rld_files(const QString& dir)
{
    // Raw log files as the logger writes them: the configuration head, then the log entries (none here).
    const TerminalStruct cfg(QStringLiteral("Simulated Logger"));
    const QByteArray head = TerminalStruct::raw_log_head(cfg);
    int written = 0;
    for (int i = 1; i <= 2; ++i) {
        QSaveFile f(QDir(dir).filePath(QStringLiteral("LOG_%1.rld").arg(i, 4, 10, QLatin1Char('0'))));
        if (f.open(QIODevice::WriteOnly) && f.write(head) == head.size() && f.commit())
            ++written;
    }
    return written;
}

#include "sim_rld_files.h"

#include <QDir>
#include <QFile>

int generate_sim_rld_files(const QString& dir)
{
    // Until the configuration model exists the files carry an empty configuration head and no entries.
    int written = 0;
    for (int i = 1; i <= 2; ++i) {
        QFile f(QDir(dir).filePath(QStringLiteral("LOG_%1.rld").arg(i, 4, 10, QLatin1Char('0'))));
        if (!f.open(QIODevice::WriteOnly))
            continue;
        const char head[4] = {0, 0, 0, 0};
        if (f.write(head, 4) == 4 && f.flush())
            ++written;
    }
    return written;
}

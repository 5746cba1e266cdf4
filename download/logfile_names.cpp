/*
 * Screens log file names: whole-name cases first, then each character until one is refused, like
 * "/" in "a/b".
 */
#include "logfile_names.h"

bool isPlainLogFileName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

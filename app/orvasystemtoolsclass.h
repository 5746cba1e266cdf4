#pragma once
#include <QObject>
#include <QString>
#include <QStringList>

// Static helpers for free names and paths, the last system error text and the machine's hardware address.
class OrvaSystemToolsClass : public QObject {
public:
    // A path in the same directory whose file name no file there has (letter case ignored): "_nr_N"
    // before the last "." of the name, or "nr_N_" in front of a name without ".", N = 2, 3, ...
    // The plain name is never returned. Empty when the directory does not exist.
    static QString get_unique_file_path(const QString& filePath);
    // `name` when `names` does not hold it (letter case ignored); otherwise "_N" (N = 2, 3, ...) in place
    // of a " (n)" it holds, or at its end, until the result is free.
    static QString get_unique_name(const QStringList& names, const QString& name);
    // The system's text of the calling thread's last error; empty when there is none.
    static QString get_last_error_text();
    // The hardware address of the first interface that is not a loop-back one; empty when there is none.
    static QString get_mac_address();
};

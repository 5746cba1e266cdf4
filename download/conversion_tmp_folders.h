#pragma once
// The temporary record folders ("tmp_<n>") that MDF4 conversions make in their output folder.
//
// While a conversion owns its folder, a lock file in it names the host and the process. A folder whose lock
// names a process of this host that no longer runs was left behind by a conversion that ended without
// cleaning up (killed, crashed, power lost): removeAbandoned takes away its record files, its lock and the
// folder, and the partial MDF4 file the conversion left beside it. Folders without a lock, with a lock of a
// running process or of another host, and anything in them that no conversion writes, are left alone: the
// output folder is the user's.
//
// GUI thread; plain file operations, no state.
#include <QString>
#include <QStringList>

namespace conversion_tmp_folders {

extern const char* const kLockName;

// Writes the lock of this process into folder; false (and a warning) when it cannot be written.
bool writeLock(const QString& folder);
// Removes the lock of folder, if any.
void removeLock(const QString& folder);
// Whether the lock file text names a process of this host that no longer runs.
bool lockIsAbandoned(const QByteArray& lockText);
// Removes what conversions that ended without cleaning up left in outputFolder; returns the folders removed.
QStringList removeAbandoned(const QString& outputFolder);

} // namespace conversion_tmp_folders

#pragma once
// Test seams of the logging pages; production keeps the defaults.
#include <QString>

#include <functional>

// Time-outs of the pages' own text commands.
struct LoggingCmdTimeouts {
    int logfiles_ms = 2500;    // "sys_get_logfiles()"
    int disc_space_ms = 7500;  // "sys_get_disc_space_info()"
    int delete_ms = 1000;      // "sys_delete_logfile(...)", per file
    int orientation_ms = 1000; // "get_orientation()" and "set_orientation(...)"
};

// Shows a local folder in the desktop's file browser; false when that could not be started.
bool openLocalFolder(const QString& path);
// Installs `opener` in place of the desktop's handler; an empty function restores it.
void setFolderOpener(std::function<bool(const QString& path)> opener);

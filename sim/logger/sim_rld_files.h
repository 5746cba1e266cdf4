#pragma once
#include <QString>

// Writes a few small raw log files (.rld) into `dir`, for the file service of a logger started without
// --files. Returns the number of files written.
int generate_sim_rld_files(const QString& dir);

#include "sim_rld_files.h"

#include "synthetic_logs.h"

int generate_sim_rld_files(const QString& dir)
{
    // The conversion's synthetic logs: a configuration with DBC signals and CAN frames whose timestamps wrap, so
    // that a download gives something to convert.
    return generateSyntheticLogs(dir);
}

// A raw log file (.rld): the configuration in its head, then the framed log entries, read as a conversion reads
// them (through a file, since the reader works on a path), every entry also copied as the AIM groups copy them.
#include "fuzz_target.h"
#include "logfileprocessing.h"
#include "terminalstruct.h"

VKD_FUZZ_TARGET(rld_reader)
{
    vkdfuzz::quietMessages();
    const QString path = vkdfuzz::scratchFile(data, size);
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
    // Every payload byte came from the file once: more would mean an entry was read twice or past its end.
    if (payloadBytes > size)
        __builtin_trap();
    return 0;
}

// An MDF4 file opened for reading and for writing: the identification and header blocks are loaded, and a
// writer then changes the header block's time, rewrites it and finishes the file.
#include "fuzz_target.h"
#include "mdf4.h"
#include "mdf4_fuzz_file.h"

VKD_FUZZ_TARGET(mdf4_open)
{
    vkdfuzz::quietMessages();
    static const mdf4fuzz::ScratchFile scratch("open");
    if (!scratch.write(data, size))
        return 0;
    {
        MDF4File reader;
        if (reader.open(scratch.path(), false))
            reader.close();
    }
    MDF4File file;
    if (!file.open(scratch.path(), true))
        return 0;
    file.setStartTime(m4FileTime{M4_FILETIME_1970 + 10000000ull});
    M4MDBlock comment("<HDcomment><TX>fuzz</TX></HDcomment>");
    file.getHD().setTXorMD(comment, HD_MD_COMMENT);
    file.getHD().write(true, true);
    file.close();
    return 0;
}

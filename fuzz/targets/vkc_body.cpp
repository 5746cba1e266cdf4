// The configuration as a .vkc file and a raw log's head hold it: a byte array with the root record, then the
// checksum.
#include "fuzz_target.h"
#include "terminalstruct.h"

#include <QByteArray>

VKD_FUZZ_TARGET(vkc_body)
{
    vkdfuzz::quietMessages();
    TerminalStruct cfg(QStringLiteral("fuzz"));
    TerminalStruct::read_from_raw_log_block(QByteArray(reinterpret_cast<const char*>(data), int(size)), cfg);
    return 0;
}

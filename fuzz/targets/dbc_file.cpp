// A DBC file as the CAN page's reader takes it: any bytes, in any encoding.
#include "dbc_file_parser.h"
#include "fuzz_target.h"

#include <QByteArray>

VKD_FUZZ_TARGET(dbc_file)
{
    vkdfuzz::quietMessages();
    DBC_File_Parser parser;
    const bool ok = parser.load_dbc_text(QByteArray(reinterpret_cast<const char*>(data), int(size)));
    // A failed load holds no records or warnings and says why; a good one has no error text.
    if (ok == parser.last_error.isEmpty() && (ok || (parser.dbc_signals.isEmpty() && parser.warnings.isEmpty())))
        return 0;
    __builtin_trap();
}

// A .vkc file as the user opens it: the root blob as a byte array, then its checksum. A file that opens must
// save and open again to the same bytes, so that a configuration never changes by being saved.
#include "fuzz_target.h"
#include "terminalstruct.h"

#include <QByteArray>

#include <cstdio>
#include <cstdlib>

VKD_FUZZ_SEEDS(vkc_file)
{
    return {{QStringLiteral("default.vkc"), vkdfuzz::fixture("config_default.vkc")},
            {QStringLiteral("populated.vkc"), vkdfuzz::fixture("config_populated.vkc")}};
}

VKD_FUZZ_TARGET(vkc_file)
{
    vkdfuzz::quietMessages();
    TerminalStruct cfg(QStringLiteral("fuzz"));
    if (!TerminalStruct::read_from_file(vkdfuzz::scratchFile(data, size), cfg))
        return 0;
    const QByteArray saved = TerminalStruct::file_bytes(cfg);
    TerminalStruct reopened(QStringLiteral("fuzz again"));
    const auto* savedData = reinterpret_cast<const uint8_t*>(saved.constData());
    if (!TerminalStruct::read_from_file(vkdfuzz::scratchFile(savedData, size_t(saved.size())), reopened)
        || TerminalStruct::file_bytes(reopened) != saved) {
        std::fprintf(stderr, "vkc_file: a saved configuration does not open to the same bytes\n");
        std::abort();
    }
    return 0;
}

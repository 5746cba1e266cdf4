// The head of a raw log file: u32 length H, then H bytes holding the configuration as a .vkc file holds it,
// then the log entries (which the head's reader leaves alone).
#include "fuzz_target.h"
#include "terminalstruct.h"

#include <QByteArray>
#include <QtEndian>

namespace {

// A raw log as the logger writes it: the head around a .vkc file's bytes, then entries (here two live frames).
QByteArray rawLog(const QByteArray& vkcBytes)
{
    QByteArray head(4, '\0');
    qToLittleEndian<quint32>(quint32(vkcBytes.size()), head.data());
    return head + vkcBytes + QByteArray::fromHex("aa550c0001000008e8030000") + QByteArray::fromHex("aa550800ff000000");
}

} // namespace

VKD_FUZZ_SEEDS(raw_log_head)
{
    return {{QStringLiteral("default.rld"), rawLog(vkdfuzz::fixture("config_default.vkc"))},
            {QStringLiteral("populated.rld"), rawLog(vkdfuzz::fixture("config_populated.vkc"))}};
}

VKD_FUZZ_TARGET(raw_log_head)
{
    vkdfuzz::quietMessages();
    const QByteArray block = TerminalStruct::read_raw_log_block(vkdfuzz::scratchFile(data, size));
    TerminalStruct cfg(QStringLiteral("fuzz"));
    if (TerminalStruct::read_from_raw_log_block(block, cfg))
        (void)TerminalStruct::file_bytes(cfg);
    return 0;
}

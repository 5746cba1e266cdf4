/*
 * Builds the byte commands for the N5TAP modules and reads their raw replies. parseEnumeration
 * fills a slot table, from which presentModuleIds and presentSlots draw two lists in the same slot
 * order, so one index fits both. Nothing here sends or keeps state: the caller collects a reply
 * and then has it judged.
 */
#include "n5tap_module_commands.h"

#include "ted_text.h"

namespace n5tap {

bool parseEnumeration(const QByteArray& reply, ModuleSlots15& table)
{
    if (reply.size() != EnumerationReplySize)
        return false;
    const auto* bytes = reinterpret_cast<const uint8_t*>(reply.constData());
    for (int k = 0; k < ModuleSlots; ++k) {
        N5TapModuleSlot& slot = table[size_t(k)];
        slot.present = 0;
        for (int j = 0; j < 10; ++j) {
            uint8_t v = 0;
            // Eight reply bytes make one ID byte: the bits 0,1,0,0,0,0,0,1 give 0x41. For k = 2
            // and j = 3 they start at byte 184.
            for (int b = 0; b < 8; ++b)
                v = uint8_t((v << 1) | ((bytes[80 * k + 8 * j + b] & 0x20) ? 1 : 0));
            slot.id[size_t(j)] = v;
            // Ten bytes of 0xFF mean an empty slot; a single other byte makes it present.
            if (v != 0xFF)
                slot.present = 1;
        }
    }
    return true;
}

QStringList presentModuleIds(const ModuleSlots15& table)
{
    QStringList ids;
    for (const N5TapModuleSlot& s : table)
        if (s.present == 1)
            ids << QString::fromLatin1(reinterpret_cast<const char*>(s.id.data()), int(s.id.size()));
    return ids;
}

QList<int> presentSlots(const ModuleSlots15& table)
{
    QList<int> out;
    for (int k = 0; k < ModuleSlots; ++k)
        if (table[size_t(k)].present == 1)
            out << k;
    return out;
}

QByteArray enumerateCommand()
{
    return QByteArrayLiteral(";AMOAD0\r\n");
}

QByteArray readTedCommand(int moduleNumber)
{
    // Hexadecimal here but decimal in writeTedCommand: module 10 is "A" in a read and "10" in a
    // write.
    return ";2730;0;reee" + QByteArray::number(moduleNumber, 16).toUpper() + "\r\n";
}

QByteArray writeTedCommand(const QString& deviceText, int moduleNumber)
{
    QByteArray text = deviceText.toLatin1();
    if (text.size() < ted::MinWriteTextLength)
        text.append(QByteArray(ted::MinWriteTextLength - text.size(), ' '));
    return ';' + text + ';' + QByteArray::number(text.size()) + ";256;WREE" + QByteArray::number(moduleNumber) + "\r\n";
}

bool isWriteAcknowledged(const QByteArray& reply)
{
    return reply.size() > 1 && reply.contains("Ok");
}

} // namespace n5tap

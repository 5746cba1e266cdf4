// TED files and the N5TAP modules' replies: any bytes as a .ted file, as an enumeration reply, as a TED read
// reply and as a TED text the logger reports, through the controller's own reply collection.
#include "fuzz_target.h"
#include "n5tap_module_commands.h"
#include "n5tap_ted_info.h"
#include "n5taptransparent.h"
#include "ted_text.h"

#include <QByteArray>

namespace {

class SilentLink : public N5TapCommandLink {
public:
    QByteArray sendCommand(const QByteArray&) override { return QByteArrayLiteral("OK"); }
    QString errorText(const QByteArray&) const override { return QString(); }
};

} // namespace

VKD_FUZZ_TARGET(n5tap_ted)
{
    vkdfuzz::quietMessages();
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));

    // As a file: split for the editor, checked, and back to device form; a part's text never changes.
    const QString file = ted::fromFileBytes(bytes);
    ted::Split split = ted::splitImage(file);
    if (split.header.size() > ted::HeaderLength || split.text.remove(QLatin1Char('\n')).size() > ted::MaxImageLength)
        __builtin_trap();
    ted::checkSyntax(split.text);
    const QString device = ted::updateChecksums(split.text, &split.header);
    // An empty image gives a null text, which Qt says starts with no empty header.
    if (!split.header.isEmpty() && !device.startsWith(split.header))
        __builtin_trap();
    n5tap::writeTedCommand(ted::updateChecksums(file), 15);

    // As module replies.
    n5tap::ModuleSlots15 table{};
    if (n5tap::parseEnumeration(bytes, table) != (bytes.size() == n5tap::EnumerationReplySize))
        __builtin_trap();
    if (n5tap::presentModuleIds(table).size() != n5tap::presentSlots(table).size())
        __builtin_trap();
    ted::splitImage(ted::imageFromReadReply(bytes));
    n5tap::isWriteAcknowledged(bytes);

    // As a channel's TED text.
    N5Tap_TED_Info info;
    info.set_ted_text(QString::fromLatin1(bytes));
    info.get_physical_value(qint16(size));

    // Through a controller waiting for a reply in an editing run (manual ticks: nothing is timed).
    SilentLink link;
    N5TAPTransparent c(nullptr, &link, int(size % 10));
    c.setManualTicks(true);
    c.startTEDiting();
    for (int i = 0; i < 3; ++i)
        c.stateMachineTick();
    c.dataArrived(bytes);
    c.stateMachineTick();
    return 0;
}

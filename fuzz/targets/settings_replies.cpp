// The logger's replies to the settings page and its process dialogs: a clock reading, debug levels, a process
// status, and an address as the page checks it. Any bytes, as send_cmd may return them.
#include "settings_replies.h"
#include "fuzz_target.h"
#include "procstatusreply.h"

#include <QByteArray>
#include <QHostAddress>

VKD_FUZZ_TARGET(settings_replies)
{
    vkdfuzz::quietMessages();
    const QByteArray reply(reinterpret_cast<const char*>(data), int(size));

    const settings::DateTimeReply dt = settings::parseDateTimeReply(reply);
    if (dt.status == settings::DateTimeReply::Valid && !dt.value.isValid())
        __builtin_trap();

    const settings::DebugLevelsReply levels = settings::parseDebugLevelsReply(reply);
    for (int i = 0; i < settings::kDebugLevelCount; ++i)
        if (levels.valid[i] && (levels.level[i] < 0 || levels.level[i] > settings::kMaxDebugLevel))
            __builtin_trap();

    QStringList fields;
    const ProcStatusReply status = ProcStatusReply::fromReply(reply, &fields);
    if (fields.size() < 5 && fields.size() >= 1 && !status.text_black.isEmpty())
        __builtin_trap();

    // An address the page accepts is one the network stack reads the same way.
    const QString text = QString::fromLatin1(reply);
    if (settings::isDottedIpv4(text)) {
        QHostAddress a;
        if (!a.setAddress(text) || a.toString() != text)
            __builtin_trap();
    }
    return 0;
}

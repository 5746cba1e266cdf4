/*
 * Composes group and channel names from export-option bits; channelNameFor expects a group name
 * that is already finished.
 */
#include "channelgroup_names.h"

QString buildChannelGroupName(uint32_t flags, const QString& prefix, uint32_t number, const QString& customName,
                              const QString& suffix)
{
    QString scheme = prefix + QLatin1Char('_') + QString::number(number);
    if (!suffix.isEmpty())
        scheme += QLatin1Char('_') + suffix;
    if ((flags & 3u) == 0)
        return scheme;
    if (flags & 2u)
        return customName;
    // Only bit 0 can be set here, since bit 1 has already returned above.
    return scheme + QLatin1Char('_') + customName;
}

QString channelNameFor(uint32_t flags, const QString& groupName, const QString& signalName)
{
    return (flags & 4u) ? groupName + QLatin1Char('_') + signalName : signalName;
}

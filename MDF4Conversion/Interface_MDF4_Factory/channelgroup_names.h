#pragma once
// Names of the CAN and Ethernet channel groups in the MDF4 file, by the record's export-option byte:
// bits 0 and 1: 0 the scheme name (prefix_number[_suffix]), 1 the scheme name, "_" and the custom name,
// 2 or 3 the custom name alone. Bit 2 names channels, not groups; callers apply it with channelNameFor.
#include <QString>

#include <cstdint>

QString buildChannelGroupName(uint32_t flags, const QString& prefix, uint32_t number, const QString& customName,
                              const QString& suffix);

// A channel's name under export-option bit 2: the group name, "_" and the signal's name; else the name alone.
QString channelNameFor(uint32_t flags, const QString& groupName, const QString& signalName);

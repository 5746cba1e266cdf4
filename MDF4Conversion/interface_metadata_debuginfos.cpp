/*
 * Folds log entries into a few running values instead of records. Each accepted entry selects the
 * DebugInfo of its interface index and its type decides what is updated: counters and temperatures
 * keep extremes, so the order of entries does not matter for them, while the start time is shared
 * by all indexes and the latest one wins.
 */
#include "interface_metadata_debuginfos.h"

#include "stdlogentry.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint8_t kTypeStartTime = Interface_MetaDataAndDebugInfos::kTypeStartTime;
constexpr uint8_t kTypeDebugCounters = Interface_MetaDataAndDebugInfos::kTypeDebugCounters;

template <typename T>
bool readLe(const std::vector<uint8_t>& payload, size_t offset, T& value)
{
    // A payload that is too short leaves value untouched, so callers act only on true. Bytes F8 2A
    // give 0x2AF8 whatever the host's byte order.
    if (payload.size() < offset + sizeof(T))
        return false;
    T v = 0;
    for (size_t i = 0; i < sizeof(T); ++i)
        v = static_cast<T>(v | (static_cast<T>(payload[offset + i]) << (8 * i)));
    value = v;
    return true;
}

} // namespace

Interface_MetaDataAndDebugInfos::Interface_MetaDataAndDebugInfos(MDF4_Conversion_Context* context)
    : MDF4_ChannelGroup(context)
{
    name = QStringLiteral("Meta_and_Debug_Infos");
}

Interface_MetaDataAndDebugInfos::~Interface_MetaDataAndDebugInfos() = default;

bool Interface_MetaDataAndDebugInfos::processLogEntry(const StdLogEntry* entry)
{
    if (!takesType(entry->type))
        return false;
    // Creates the record on the first entry of an index, even if its payload turns out too short.
    DebugInfo& info = m_debugInfos[entry->interfaceIndex];
    switch (entry->type) {
    case kTypeDebugCounters: {
        // A payload too short for a counter leaves that counter as it was.
        uint32_t overflow = 0;
        uint16_t restarts = 0;
        if (readLe(entry->payload, 0, overflow))
            info.overflowProtectionCounter = std::max(info.overflowProtectionCounter, overflow);
        if (readLe(entry->payload, 4, restarts))
            info.restartCounter = std::max(info.restartCounter, restarts);
        break;
    }
    case StdLogEntry::kTypeAgm: {
        // The byte is a signed number: 0xF6 means -10. The first reading sets both limits.
        const int8_t t = static_cast<int8_t>(entry->headerByte2);
        if (!info.lowestTemperature || t < *info.lowestTemperature)
            info.lowestTemperature = t;
        if (!info.highestTemperature || t > *info.highestTemperature)
            info.highestTemperature = t;
        break;
    }
    case kTypeStartTime: {
        uint64_t start = 0;
        if (readLe(entry->payload, 0, start)) {
            m_startTimeUs = start;
            m_hasStartTime = true;
        }
        break;
    }
    default:
        break;
    }
    return false;
}

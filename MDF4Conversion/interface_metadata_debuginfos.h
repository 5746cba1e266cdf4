#pragma once
// Interface_MetaDataAndDebugInfos, the group "Meta_and_Debug_Infos": it writes no records, it collects what the
// log says about the logger itself, per interface index: the debug counters of type-248 entries, the internal
// temperature that every AGM entry (type 2) carries in its second header byte, and the absolute start of the
// log in UTC (type 239). The worker reports the counters after parsing; the MDF4 writer takes the start time.
//
// Used in the conversion worker's thread only.
#include "mdf4_channelgroup.h"

#include <cstdint>
#include <map>
#include <optional>

class Interface_MetaDataAndDebugInfos : public MDF4_ChannelGroup {
public:
    struct DebugInfo {
        uint32_t overflowProtectionCounter = 0;  // ring-buffer overflow protection counter, highest seen
        uint16_t restartCounter = 0;             // timestamp-sync / log-controller restart counter, highest seen
        std::optional<int8_t> lowestTemperature; // °C; both set once an AGM entry arrived
        std::optional<int8_t> highestTemperature;
    };

    explicit Interface_MetaDataAndDebugInfos(MDF4_Conversion_Context* context);
    ~Interface_MetaDataAndDebugInfos() override;

    static constexpr uint8_t kTypeStartTime = 239;
    static constexpr uint8_t kTypeDebugCounters = 248;
    // Whether processLogEntry looks at entries of the type: 2, 239 and 248.
    static bool takesType(uint8_t type)
    {
        return type == StdLogEntry::kTypeAgm || type == kTypeStartTime || type == kTypeDebugCounters;
    }
    // Takes entries of types 2, 239 and 248; always false, the group writes no record.
    bool processLogEntry(const StdLogEntry* entry) override;

    const std::map<uint8_t, DebugInfo>& debugInfos() const { return m_debugInfos; }
    bool hasStartTime() const { return m_hasStartTime; }
    // Microseconds since 1970-01-01 00:00 UTC, of the latest type-239 entry.
    uint64_t startTimeUs() const { return m_startTimeUs; }

private:
    std::map<uint8_t, DebugInfo> m_debugInfos;
    bool m_hasStartTime = false;
    uint64_t m_startTimeUs = 0;
};

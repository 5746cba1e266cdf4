#include "mdf4_channelgroup_list.h"

#include "interface_mdf4_factory.h"
#include "mdf4_conversion_context.h"
#include "mdf4_cpu_timestamps.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr uint8_t kTypeCan = 1;

uint64_t canMapKey(uint8_t interfaceIndex, int64_t canKey)
{
    return (uint64_t(interfaceIndex) << 32) | uint64_t(canKey);
}

// Sorted union of two sorted lists of group indexes.
std::vector<uint32_t> merged(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
{
    std::vector<uint32_t> out;
    out.reserve(a.size() + b.size());
    std::set_union(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
    return out;
}

} // namespace

MDF4_ChannelGroupList::MDF4_ChannelGroupList(MDF4_Conversion_Context* context)
    : m_context(context), m_metadata(std::make_unique<Interface_MetaDataAndDebugInfos>(context))
{
}

MDF4_ChannelGroupList::~MDF4_ChannelGroupList()
{
    m_groups.clear();
    m_metadata.reset();
}

void MDF4_ChannelGroupList::addChannelGroups(const TerminalStruct& cfg)
{
    addGroups(createChannelGroups(m_context, cfg));
}

void MDF4_ChannelGroupList::addGroups(std::vector<std::unique_ptr<MDF4_ChannelGroup>> groups)
{
    for (auto& g : groups)
        m_groups.push_back(std::move(g));
    buildIndex();
}

void MDF4_ChannelGroupList::buildIndex()
{
    for (auto& t : m_byType)
        t = TypeRoutes();
    m_everyType.clear();
    m_canRoutes.clear();

    // First pass: which groups take every type, and which types have routes of their own.
    std::vector<std::vector<MDF4_Route>> routes(m_groups.size());
    for (uint32_t g = 0; g < m_groups.size(); ++g) {
        m_groups[g]->addRoutes(routes[g]);
        for (const MDF4_Route& r : routes[g]) {
            if (r.type == 0) {
                m_everyType.push_back(g);
                break;
            }
        }
        for (const MDF4_Route& r : routes[g]) {
            if (r.type != 0)
                m_byType[r.type].used = true;
        }
    }
    for (auto& t : m_byType) {
        if (t.used)
            t.byInterface.assign(256, m_everyType);
    }
    // Second pass: a group joins the lists its routes cover, kept in list order.
    std::unordered_map<uint64_t, std::vector<uint32_t>> canOnly;
    for (uint32_t g = 0; g < m_groups.size(); ++g) {
        for (const MDF4_Route& r : routes[g]) {
            if (r.type == 0)
                continue;
            auto& lists = m_byType[r.type].byInterface;
            if (r.type == kTypeCan && r.canKey >= 0 && r.interfaceIndex >= 0) {
                auto& list = canOnly[canMapKey(uint8_t(r.interfaceIndex), r.canKey)];
                if (list.empty() || list.back() != g)
                    list.push_back(g);
                continue;
            }
            for (int i = 0; i < 256; ++i) {
                if (r.interfaceIndex >= 0 && r.interfaceIndex != i)
                    continue;
                auto& list = lists[size_t(i)];
                if (std::find(list.begin(), list.end(), g) == list.end())
                    list.insert(std::upper_bound(list.begin(), list.end(), g), g);
            }
        }
    }
    // A frame of an indexed identifier meets its message's groups and the interface's unindexed ones.
    for (auto& entry : canOnly) {
        const auto& iface = m_byType[kTypeCan].byInterface[size_t(entry.first >> 32)];
        m_canRoutes.emplace(entry.first, merged(entry.second, iface));
    }
}

const std::vector<uint32_t>& MDF4_ChannelGroupList::groupsFor(const StdLogEntry& entry) const
{
    const TypeRoutes& t = m_byType[entry.type];
    if (!t.used)
        return m_everyType;
    if (entry.type == kTypeCan && !m_canRoutes.empty()) {
        const auto it = m_canRoutes.find(canMapKey(entry.interfaceIndex, canRouteKey(entry.identifier)));
        if (it != m_canRoutes.end())
            return it->second;
    }
    return t.byInterface[entry.interfaceIndex];
}

void MDF4_ChannelGroupList::dispatchLogEntry(const StdLogEntry& entry)
{
    Interface_MDF4_CPU_Timestamps* cpu = m_context->cpuTimestamps;
    if (cpu)
        cpu->processLogEntry(&entry);
    for (const uint32_t g : groupsFor(entry)) {
        MDF4_ChannelGroup& group = *m_groups[g];
        if (!group.processLogEntry(&entry) || !cpu || !cpu->firstTimestamps.empty())
            continue;
        const QString channel = group.dataChannels.empty() ? QStringLiteral("Unknown")
                                                           : group.dataChannels.front()->name;
        const uint64_t t = group.getTimestamp();
        m_context->reportStatus(toUtf8(QStringLiteral("First Extracted Timestamp from Signal: %1 - %2 usec")
                                           .arg(group.name + QLatin1Char('-') + channel)
                                           .arg(t)));
        cpu->firstTimestamps.push_back(t);
    }
    m_metadata->processLogEntry(&entry);
}

/*
 * Builds the Ethernet XCP channel groups through the shared A2L builder and registers which logged
 * entries such a group takes.
 */
#include "interface_mdf4_eth_xcp.h"

#include "a2l_measurement_channels.h"

Interface_MDF4_ETH_XCP::Interface_MDF4_ETH_XCP(const QString& groupName, MDF4_Conversion_Context* context)
    : MDF4_ChannelGroup(context)
{
    name = groupName;
    recordTypeFilter = A2lBus::ethernet().recordType;
}

void Interface_MDF4_ETH_XCP::addRoutes(std::vector<MDF4_Route>& routes) const
{
    // The interface index is read from the first channel, so a group without channels has none and
    // adds no route.
    if (dataChannels.empty())
        return;
    MDF4_Route route;
    route.type = recordTypeFilter;
    route.interfaceIndex = dataChannels.front()->reqNr;
    routes.push_back(route);
}

std::vector<std::unique_ptr<MDF4_ChannelGroup>>
Interface_MDF4_ETH_XCP::createGroups(MDF4_Conversion_Context* context, const TerminalStruct& cfg, int ethNr)
{
    return createA2lGroups(A2lBus::ethernet(), context, cfg, ethNr);
}

/*
 * Routes a group's CAN entries by the identifiers of its A2L signals and hands the building of
 * groups to the code shared by the A2L buses.
 */
#include "interface_mdf4_can_ccp_xcp.h"

#include "a2l_measurement_channels.h"

Interface_MDF4_CAN_CCP_XCP::Interface_MDF4_CAN_CCP_XCP(const QString& groupName, MDF4_Conversion_Context* context)
    : MDF4_ChannelGroup(context)
{
    name = groupName;
    recordTypeFilter = A2lBus::can().recordType;
}

void Interface_MDF4_CAN_CCP_XCP::addRoutes(std::vector<MDF4_Route>& routes) const
{
    for (const auto& channel : dataChannels) {
        const auto* a2l = dynamic_cast<const A2lSignalChannel*>(channel.get());
        if (!a2l)
            continue;
        const uint32_t id = a2l->a2lSignal().canId;
        // Bit 31 marks an extended identifier; the mask leaves its 29 bits, so 0x98DAF110 is
        // routed as 0x18DAF110.
        addCanValueRoutes(routes, channel->reqNr, (id & 0x80000000u) ? id & 0x1FFFFFFFu : id);
    }
}

std::vector<std::unique_ptr<MDF4_ChannelGroup>>
Interface_MDF4_CAN_CCP_XCP::createGroups(MDF4_Conversion_Context* context, const TerminalStruct& cfg, int canNr)
{
    return createA2lGroups(A2lBus::can(), context, cfg, canNr);
}

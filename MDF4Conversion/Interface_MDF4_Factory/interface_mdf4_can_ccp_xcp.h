#pragma once
// The CCP/XCP groups of a CAN channel whose A2L module measures over CCP or XCP on CAN: one group per ODT, one per
// split measurement (see createA2lGroups). A group takes the CAN entries (type 1) of its channel on the
// identifiers of its DAQ lists. Used in the conversion worker's thread only.
#include "mdf4_channelgroup.h"

#include <memory>
#include <vector>

class TerminalStruct;

class Interface_MDF4_CAN_CCP_XCP : public MDF4_ChannelGroup {
public:
    Interface_MDF4_CAN_CCP_XCP(const QString& name, MDF4_Conversion_Context* context);

    void addRoutes(std::vector<MDF4_Route>& routes) const override;

    // The groups of CAN channel canNr: none unless the channel is enabled and its module's transport is CCP/XCP
    // on CAN. The caller owns them.
    static std::vector<std::unique_ptr<MDF4_ChannelGroup>> createGroups(MDF4_Conversion_Context* context,
                                                                        const TerminalStruct& cfg, int canNr);
};

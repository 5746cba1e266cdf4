#pragma once
// The XCP groups of the Ethernet port when it measures over XCP on UDP or TCP: one group per ODT, one per split
// measurement (see createA2lGroups). A group takes the Ethernet entries (type 12) of the port; DTOs are told apart
// by their PID alone. Used in the conversion worker's thread only.
#include "mdf4_channelgroup.h"

#include <memory>
#include <vector>

class TerminalStruct;

class Interface_MDF4_ETH_XCP : public MDF4_ChannelGroup {
public:
    Interface_MDF4_ETH_XCP(const QString& name, MDF4_Conversion_Context* context);

    void addRoutes(std::vector<MDF4_Route>& routes) const override;

    // The groups of Ethernet interface ethNr: none unless XCP is selected with a UDP or TCP transport.
    static std::vector<std::unique_ptr<MDF4_ChannelGroup>> createGroups(MDF4_Conversion_Context* context,
                                                                        const TerminalStruct& cfg, int ethNr);
};

#pragma once
// EtherCAT masters: one group "Ethercat-<i>" per enabled EtherCAT record i, taking the EtherCAT entries (type 10)
// of interface index i, with one channel per TX-PDO signal marked for MDF4. A signal's bytes start at process-data
// byte start bit / 8 (16 bits wide), after the entry's 12 leading payload bytes; its CoE data type decides the
// channel's size and reading. Types the conversion cannot read give one unsigned byte and a warning.
//
// A channel keeps a pointer to its signal record in the configuration, which outlives the groups. Used in the
// conversion worker's thread only.
#include "mdf4_channelgroup.h"

#include <memory>
#include <vector>

class StreamingClass_EtherCAT_Signal;
class TerminalStruct;

class MDF4_DataChannel_Linear_Ethercat : public MDF4_DataChannel_Linear {
public:
    MDF4_DataChannel_Linear_Ethercat(uint8_t recordIndex, const StreamingClass_EtherCAT_Signal& signal);

    bool extractData(const StdLogEntry* entry, std::vector<uint8_t>& out) override;
    bool matchesEntry(const StdLogEntry* entry) const override;

    // Whether the conversion reads this CoE data type (the others give one byte of their first byte or 0).
    static bool isSupportedType(uint8_t dataType);

    const StreamingClass_EtherCAT_Signal& signal;

private:
    uint32_t m_byteOffset = 0; // in the payload: 12 + start bit / 8
};

class Interface_MDF4_Ethercat : public MDF4_ChannelGroup {
public:
    Interface_MDF4_Ethercat(uint8_t recordIndex, MDF4_Conversion_Context* context);

    void addRoutes(std::vector<MDF4_Route>& routes) const override;

    const uint8_t recordIndex;
};

// The group of EtherCAT record i when it is enabled (also without marked signals), else none.
std::vector<std::unique_ptr<MDF4_ChannelGroup>>
createEthercatRecordGroups(MDF4_Conversion_Context* context, uint8_t recordIndex, const TerminalStruct& cfg);

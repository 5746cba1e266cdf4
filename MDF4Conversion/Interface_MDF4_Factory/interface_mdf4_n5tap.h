#pragma once
// N5TAP modules on the RS485 ports: one group "RS485-<port>-N5TAP" per port with N5TAP enabled and its supply on.
//
// The group learns its channels from the data: a value entry (type 5) carries n signed 16-bit samples, and the
// group then has n channels "Channel-Nr-<i>". A later entry with more channels makes them anew and drops the
// records written so far (a warning says how many); an entry with fewer channels is not recorded. A TED entry
// (type 251) names and scales the channel it is for, when that channel exists.
//
// The group owns its channels, also the ones a rebuild replaces (they are deleted). Used in the conversion
// worker's thread only.
#include "mdf4_channelgroup.h"

class MDF4_DataChannel_Linear_N5TAP : public MDF4_DataChannel_Linear {
public:
    MDF4_DataChannel_Linear_N5TAP(const QString& name, uint8_t dataType, uint32_t byteSize, const QString& unit,
                                  double factor, double offset, double rangeMin, double rangeMax,
                                  uint32_t payloadOffset, int32_t channelCount);

    bool extractData(const StdLogEntry* entry, std::vector<uint8_t>& out) override;
    // Name, unit and scaling from the TED text of a type-251 entry; other entries change nothing.
    void applyTedInfo(const StdLogEntry* entry);

    const uint32_t payloadOffset;
    const int32_t channelCount;
};

class Interface_MDF4_N5TAP : public MDF4_ChannelGroup {
public:
    Interface_MDF4_N5TAP(int port, MDF4_Conversion_Context* context);

    bool processLogEntry(const StdLogEntry* entry) override;
    void addRoutes(std::vector<MDF4_Route>& routes) const override;
    bool ownsEntry(const StdLogEntry* entry) const override;

    const uint32_t port;

private:
    void rebuildChannels(int32_t count);
};

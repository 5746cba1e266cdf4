#pragma once
// A2L measurement channels of the CCP/XCP groups, for CCP or XCP on a CAN channel and for XCP on the Ethernet port:
// one channel per chosen measurement, carrying the measurement's A2L conversion as the MDF4 conversion of its kind
// (identity, formula, linear, value-to-value with and without interpolation, value-to-text). A RAT_FUNC
// measurement becomes a linear channel of 8-byte doubles whose values the channel solves itself.
//
// A channel owns its CCP_XCP_Signal, which matches the DTO entries and reassembles split values; the signal refers
// to the configuration rebuilt from the raw log's head. The two buses differ only in the A2lBus they are made for
// (entry type, names, and that Ethernet takes only Ethernet frames, not tunnelled messages). Used in the
// conversion worker's thread only.
#include "ccp_xcp_signal.h"
#include "mdf4_channelgroup.h"

#include <limits>
#include <memory>

class StreamingClass_A2L_COMPU_METHOD;
class TerminalStruct;

struct A2lBus {
    uint8_t recordType;      // 1 CAN, 12 Ethernet
    uint8_t interfaceKind;   // CCP_XCP_Signal::Can or ::Ethernet
    const char* prefix;      // group name prefix: "CAN", "ETH"
    const char* suffix;      // group name suffix: "CCP_XCP", "XCP"
    const char* classSuffix; // "_CCP_XCP", "_ETH_XCP": the channel classes' names in messages
    const char* busWord;     // "canNr", "ethNr"

    static const A2lBus& can();
    static const A2lBus& ethernet();
};

// What the groups read of every A2L channel, whatever its conversion layer.
class A2lSignalChannel {
public:
    virtual ~A2lSignalChannel() = default;
    virtual const CCP_XCP_Signal& a2lSignal() const = 0;
};

// The MDF4 channel data type of an A2L data type: 0 unsigned, 2 signed, 4 float ("a2lToCNDType - landed in
// default.." and 0 for unknown types).
uint8_t a2lToCNDType(uint8_t a2lDataType);

// The physical value of a RAT_FUNC raw value y: the root of (a − d·y)x² + (b − e·y)x + (c − f·y) = 0 that lies
// within the measurement's limits (the first when both or neither do; not a number when there is none), as the
// live view computes it; y unchanged for other conversion types.
double invertRatFunc(const StreamingClass_A2L_COMPU_METHOD& method, double y,
                     double lower = -std::numeric_limits<double>::infinity(),
                     double upper = std::numeric_limits<double>::infinity());

// A new channel for the signal's measurement on bus number busNr, or none (no computation method, or a table
// the method names is missing; the latter is reported). Completes the signal (compuMethod, canId,
// conversionType) before the channel takes its copy.
std::unique_ptr<MDF4_DataChannel> a2lMeasurementToMDF4DataChannel(const A2lBus& bus, uint32_t busNr,
                                                                  CCP_XCP_Signal* sigToFill, const TerminalStruct& cfg,
                                                                  MDF4_Conversion_Context* context);

// The CCP/XCP groups of one bus record: one per ODT with its not-split measurements, one per split measurement
// (made when its parts add up to its size), then the left-behind split measurements whose first part covers the
// whole value. Every group of the bus bears the same name.
std::vector<std::unique_ptr<MDF4_ChannelGroup>> createA2lGroups(const A2lBus& bus, MDF4_Conversion_Context* context,
                                                                const TerminalStruct& cfg, int busNr);

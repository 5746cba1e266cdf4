/*
 * Defines the tables that pair the OEM tunnelling codes with display texts, one for each code type
 * of the header. The rows give the codes as plain numbers, so only the value ties a row to its
 * enumerator. Whoever changes a code has to change it in both places.
 */
#include "oem_tunneling_defs.h"

namespace OemTunnelingDefs {

const EnumTextTable<OemTunnelingDir_t> oemTunnelingDirTexts{
    {0, "Received"},
    {1, "Sent"},
    {2, "OEM_TUNNELING_DIR_MAX_INVALID"},
};

// Row 7 is one past the last channel and shows its enumerator's name without the prefix.
const EnumTextTable<OemTunnelingCh_t> oemTunnelingChTexts{
    {0, "D_CAN"},     {1, "MR_CAN"},   {2, "A_CAN"},         {3, "FAS_CAN"},
    {4, "FRONT_LIN"}, {5, "REAR_LIN"}, {6, "HANDLEBAR_LIN"}, {7, "OEM_TUNNELING_CH_MAX_INVALID"},
};

// Bus 0 is LIN while channel 0 is a CAN channel, so one code cannot stand in for the other.
const EnumTextTable<OemTunnelingBus_t> oemTunnelingBusTexts{
    {0, "LIN"},
    {1, "CAN"},
    {2, "FLEXRAY"},
};

const EnumTextTable<OemTunnelingRunState_t> oemTunnelingRunStateTexts{
    {0, "Standby"},
    {1, "Running"},
    {2, "Error"},
};

// The header names only -1 and 16 of these; 0 to 15 appear here as bare numbers.
const EnumTextTable<OemTunnelingActState_t> oemTunnelingActStateTexts{
    {0, "Activating!"},
    {1, "Waiting for activation sequence. L"},
    {2, "Waiting for activation sequence. H"},
    {3, "Checking & configuring network eth0:1"},
    {4, "Discovery Starts"},
    {5, "Discovery Running"},
    {6, "Deactivate Mirroring"},
    {7, "Check Logging State - Wait for Response"},
    {8, "Clear Filter - Wait for Response"},
    {9, "Stop Logging - Wait for Response"},
    {10, "Configure Filter - Set"},
    {11, "Configure Filter - Wait for Response"},
    {12, "Prepare Logging"},
    {13, "Activate Logging - Wait for Response"},
    {14, "Activate Mirroring"},
    {15, "Activate Mirroring - Wait for Response"},
    {16, "DAQ Running"},
    {-1, "None"},
};

// There is no row for 8, so from 9 on a row's position is no longer its code: 9 stands at index 8.
const EnumTextTable<OemTunnelingErr_t> oemTunnelingErrTexts{
    {0, "Irrelevant"},
    {1, "Network configuration failed"},
    {2, "UDP Discovery socket failed"},
    {3, "Auxiliary Output (Activation Line) failed"},
    {4, "TCP Send failed"},
    {5, "TCP Sock failed"},
    {6, "UDP discovery failed to receive"},
    {7, "Local Link Discovery Timed Out"},
    {9, "TCP failed to receive"},
    {10, "TCP response unknown or negative"},
    {11, "TCP response wrong size"},
    {12, "TCP response timed out"},
    {13, "Logging stopped unexpectedly"},
    {14, "UDP DAQ failed to receive"},
    {15, "UDP DAQ socket failed"},
    {16, "Unspecified"},
};

const EnumTextTable<OemTunnelingNfoType_t> oemTunnelingNfoTypeTexts{
    {0, "Status"},
    {1, "VIN Information"},
    {2, "Error"},
    {3, "Generic"},
};

// A larger number is not more severe here: 0 is the warning and 1 the information.
const EnumTextTable<OemTunnelingSeverity_t> oemTunnelingSeverityTexts{
    {0, "Warning"},
    {1, "Info"},
};

} // namespace OemTunnelingDefs

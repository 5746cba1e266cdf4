#pragma once
// What the strain-gauge page knows of one AIM strain-gauge (DAS) module on its bus, and the module's fixed
// numbers. Plain values, no widgets: the page decodes frames into it and draws from it.
#include <cstdint>

namespace das {

constexpr int Modules = 4; // a master and three slaves share one bus
constexpr int Channels = 16;
constexpr int Sensitivities = 15; // "1mV/V" .. "16mV/V"

// Command codes of the AIM command frame.
enum Command : uint8_t {
    CmdCounterReset = 0x01,
    CmdOffset = 0x02,
    CmdSensitivity = 0x03,
    CmdVersions = 0x08,
    CmdRead = 0x09,      // argument: 0-based channel (its sensitivity) or ReadEncoderLines
    CmdAngle = 0x0A,     // argument 1 on, 0 off; argument 1 with a parameter sets the encoder lines
    CmdBridge = 0x0C,    // argument 0 sets the mask, 1 reads it
    CmdFrequency = 0x0D, // parameter: the frequency; byte 7 = 1 reads it
};
constexpr uint8_t ReadEncoderLines = 0x10;

// The reads the page asks for, one at a time per module.
enum ReadKind {
    ReadSensitivity,
    ReadEncoder,
    ReadFrequency,
    ReadBridgeMask,
    ReadVersionsKind,
    ReadVersionsAgain,
    ReadKinds
};

// Frequencies travel in module units of Hz × 10.24.
inline uint16_t frequency_to_raw(int hz)
{
    return uint16_t(hz * 1024 / 100);
}
inline int raw_to_frequency(uint16_t raw)
{
    return raw * 100 / 1024;
}

// The highest output frequency that the bus carries for `channels` channels, with or without the angle
// frame; 0: no limit.
int frequency_cap(int channels, bool angleOn);
// True when switching the angle on at `hz` would overload the bus (the page then refuses).
bool angle_on_overloads(int channels, bool angleOn, int hz);
// The 0..100 bar value of a raw channel reading (50 for 0).
int bar_value(int16_t raw);

struct DasModuleState {
    uint8_t seen = 0;
    uint8_t firstShow = 0;
    uint32_t dataBaseId = 0; // first data frame; follows byte 4 of the status frames
    uint32_t commandId = 0;  // answers on +1, status on +2
    uint8_t pending[ReadKinds] = {};
    uint8_t sensitivity[Channels] = {};
    uint8_t bridgeHalf[Channels] = {};
    float softwareVersion = 0;
    float hardwareVersion = 0; // -1: unknown
    uint8_t angleOn = 0;
    float temperature = 0; // °C, the mean of ten status samples
    uint16_t outputFrequencyRaw = 0;
    uint32_t encoderLines = 0;
    uint32_t angleCounter = 0;
    uint8_t sensitivityRequestChannel = 0;
    uint8_t setupStep = 0; // SetupComplete when every set-up read is answered
    int16_t channelRaw[Channels] = {};
    int32_t channelCount = 0; // 0, 4, 8, 12 or 16: grows with the data frames seen
    // The running mean of the temperature, per module so that modules on one bus keep their own.
    int32_t temperatureSampleCount = 0;
    float temperatureSampleSum = 0;
    // Versions as tenths (13 for 1.3), so that comparisons do not depend on float rounding.
    int softwareTenths = 0;

    static constexpr uint8_t SetupComplete = 100;

    bool any_pending() const
    {
        for (uint8_t p : pending)
            if (p)
                return true;
        return false;
    }
    // Back to nothing known, keeping the identifiers.
    void reset()
    {
        const uint32_t base = dataBaseId, command = commandId;
        *this = DasModuleState();
        dataBaseId = base;
        commandId = command;
    }
};

// The master's and slaves' identifiers at start.
constexpr uint32_t DefaultDataBaseId[Modules] = {0x3C, 0x41, 0x46, 0x4B};
constexpr uint32_t CommandId[Modules] = {0x128, 0x132, 0x13C, 0x146};

} // namespace das

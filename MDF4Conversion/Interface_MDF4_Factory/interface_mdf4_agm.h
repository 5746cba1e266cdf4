#pragma once
// The accelerometer / gyroscope unit: one group "Accelerometer/Gyroscope" of six channels (ACCEL_X/Y/Z in g,
// GYRO_X/Y/Z in °/s), each a signed 32-bit word of the AGM entry's payload in millionths of its unit. One record
// per AGM entry (type 2, any interface index). Used in the conversion worker's thread only.
#include "mdf4_channelgroup.h"

class MDF4_DataChannel_Linear_AGM : public MDF4_DataChannel_Linear {
public:
    MDF4_DataChannel_Linear_AGM(const QString& name, uint8_t dataType, uint32_t byteSize, const QString& unit,
                                double factor, double offset, double rangeMin, double rangeMax, int valueIndex);

    bool extractData(const StdLogEntry* entry, std::vector<uint8_t>& out) override;

    const int valueIndex; // 0 to 5: payload bytes 4 × index to 4 × index + 3
};

class Interface_MDF4_AGM : public MDF4_ChannelGroup {
public:
    explicit Interface_MDF4_AGM(MDF4_Conversion_Context* context);

    // The standard processing's result. While the group has its own six channels, in step (as the factory makes
    // it), the group holds their timestamp state: a sample's timestamp is checked once for all of them, and its
    // record is the timestamp and the sample's first 24 payload bytes, put together in place.
    bool processLogEntry(const StdLogEntry* entry) override;

private:
    static constexpr uint32_t kSampleBytes = 24;
    // Whether the six channels are the group's own (decided anew when their number changes).
    bool ownChannels();

    size_t m_checkedChannels = SIZE_MAX;
    bool m_own = false;
    TimestampState m_state;
};

#pragma once
// The GPS receiver: one group "GPS" of seven channels per GPS entry (type 9, any interface index): fix validity,
// latitude and longitude in degrees (read as doubles), speed, course and altitude as raw integers with their
// linear scaling, and the fix's UTC date and time as MDF4 CANopen time. Used in the conversion worker's thread.
#include "mdf4_channelgroup.h"

class MDF4_DataChannel_Linear_GPS : public MDF4_DataChannel_Linear {
public:
    MDF4_DataChannel_Linear_GPS(const QString& name, uint8_t dataType, uint32_t byteSize, const QString& unit,
                                double factor, double offset, double rangeMin, double rangeMax, int quantity);

    bool extractData(const StdLogEntry* entry, std::vector<uint8_t>& out) override;

    const int quantity; // 0 valid, 1 latitude, 2 longitude, 3 speed, 4 course, 5 altitude
};

class MDF4_DataChannel_Identity_GPS : public MDF4_DataChannel_Identity {
public:
    MDF4_DataChannel_Identity_GPS(const QString& name, uint8_t dataType, uint32_t byteSize, const QString& unit,
                                  int quantity);

    bool extractData(const StdLogEntry* entry, std::vector<uint8_t>& out) override;

    // The six CANopen-time bytes of a GPS payload's date and time.
    static void canOpenTime(const uint8_t* payload, uint8_t out[6]);

    const int quantity;                          // 0 date and time
    static constexpr int64_t kEpoch = 441763200; // 1984-01-01 00:00 UTC in seconds since 1970
};

class Interface_MDF4_GPS : public MDF4_ChannelGroup {
public:
    static constexpr uint32_t kPayloadSize = 22;

    explicit Interface_MDF4_GPS(MDF4_Conversion_Context* context);
};

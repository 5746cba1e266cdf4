/*
 * Defines the channels of the GPS group and decodes their samples from a logged GPS payload. The
 * group's constructor gives each linear channel a quantity number, and extractData uses it to pick
 * the field to read, so the sizes given there must agree with the number of bytes written here.
 * Date and time have a class of their own because one sample combines several fields into six
 * bytes. Each channel checks the entry and reads the payload independently of the others.
 */
#include "interface_mdf4_gps.h"

#include "mdf4_conversion_context.h"

#include <QDateTime>

#include <cstring>

namespace {

constexpr uint8_t kTypeGps = 9;

uint32_t u32At(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Magnitude in 1e-7 degrees in bits 0 to 30, bit 31 the sign.
double degrees(const uint8_t* p)
{
    // This is sign and magnitude, not two's complement, so bit 31 is masked off before scaling:
    // 0x05F5E100 is 100000000 and gives 10.0 degrees, 0x85F5E100 gives -10.0.
    const uint32_t raw = u32At(p);
    const double value = double(raw & 0x7FFFFFFFu) / 10000000.0;
    return (raw & 0x80000000u) ? -value : value;
}

} // namespace

MDF4_DataChannel_Linear_GPS::MDF4_DataChannel_Linear_GPS(const QString& name, uint8_t dataType, uint32_t byteSize,
                                                         const QString& unit, double factor, double offset,
                                                         double rangeMin, double rangeMax, int quantity)
    : MDF4_DataChannel_Linear(name, dataType, byteSize, unit, factor, offset, rangeMin, rangeMax), quantity(quantity)
{
    reqType = kTypeGps;
    payloadNeed = Interface_MDF4_GPS::kPayloadSize;
}

bool MDF4_DataChannel_Linear_GPS::extractData(const StdLogEntry* entry, std::vector<uint8_t>& out)
{
    // The one length check for all fields. The furthest read is the altitude in bytes 20 and 21,
    // so the required size must not fall below 22. A refused entry leaves out untouched.
    if (entry->type != reqType || entry->payload.size() < payloadNeed)
        return false;
    if (checkTimestamp(entry->timestamp))
        reportTimestampOverflow(name);
    const uint8_t* p = entry->payloadData();
    switch (quantity) {
    case 0:
        out.push_back(p[0] & 1u);
        break;
    case 1:
    case 2: {
        valueF64 = degrees(p + (quantity == 1 ? 12 : 16));
        uint8_t bytes[8];
        std::memcpy(bytes, &valueF64, 8);
        out.insert(out.end(), bytes, bytes + 8);
        break;
    }
    default: {
        // Speed (3) is at byte 10, course (4) at byte 8 and altitude (5) at byte 20. The two bytes
        // are copied unscaled; the factor belongs to the channel, so a raw speed of 5000 stands
        // for 50 km/h.
        const int offset = quantity == 3 ? 10 : quantity == 4 ? 8 : 20;
        out.insert(out.end(), p + offset, p + offset + 2);
        break;
    }
    }
    return true;
}

MDF4_DataChannel_Identity_GPS::MDF4_DataChannel_Identity_GPS(const QString& name, uint8_t dataType, uint32_t byteSize,
                                                             const QString& unit, int quantity)
    : MDF4_DataChannel_Identity(name, dataType, byteSize, unit, 0.0, 0.0), quantity(quantity)
{
    reqType = kTypeGps;
    payloadNeed = Interface_MDF4_GPS::kPayloadSize;
}

void MDF4_DataChannel_Identity_GPS::canOpenTime(const uint8_t* p, uint8_t out[6])
{
    // Milliseconds since midnight, limited to 28 bits: 12:30:15 gives 45015000.
    const uint32_t ms = (uint32_t(p[1]) * 3600000u + uint32_t(p[2]) * 60000u + uint32_t(p[3]) * 1000u) & 0x0FFFFFFFu;
    const int year = int(p[4]) | int(p[5]) << 8;
    const QDate date(year, p[6], p[7]);
    uint32_t days = 0;
    if (date.isValid()) {
        // Taken as UTC so that the computer's time zone and daylight saving cannot move the day
        // count.
        const int64_t seconds = QDateTime(date, QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
        // An invalid date, or one not after kEpoch, leaves the day count at 0 while the time of
        // day is still written. The test also keeps a negative difference out of the unsigned
        // count.
        if (seconds > kEpoch)
            days = uint32_t((seconds - kEpoch) / 86400);
    }
    // Lowest byte first, four bytes of time and then two of days, whatever the byte order of the
    // computer.
    for (int i = 0; i < 4; ++i)
        out[i] = uint8_t(ms >> (8 * i));
    out[4] = uint8_t(days);
    out[5] = uint8_t(days >> 8);
}

bool MDF4_DataChannel_Identity_GPS::extractData(const StdLogEntry* entry, std::vector<uint8_t>& out)
{
    if (entry->type != reqType || entry->payload.size() < payloadNeed)
        return false;
    if (checkTimestamp(entry->timestamp))
        reportTimestampOverflow(name);
    uint8_t bytes[6];
    canOpenTime(entry->payloadData(), bytes);
    out.insert(out.end(), bytes, bytes + 6);
    return true;
}

Interface_MDF4_GPS::Interface_MDF4_GPS(MDF4_Conversion_Context* context) : MDF4_ChannelGroup(context)
{
    MDF4_CONVERSION_INVARIANT(nullptr, context != nullptr, "no info-interface set");
    name = QStringLiteral("GPS");
    recordTypeFilter = kTypeGps;
    const QString deg = QStringLiteral("°");
    // The last argument is the quantity that extractData switches on, and size must match what
    // that branch appends: 1 byte for quantity 0, 8 for 1 and 2, 2 for the rest.
    auto linear = [this](const char* n, uint8_t type, uint32_t size, const QString& unit, double factor,
                         double rangeMax, int quantity) {
        dataChannels.push_back(std::make_unique<MDF4_DataChannel_Linear_GPS>(QString::fromLatin1(n), type, size, unit,
                                                                             factor, 0.0, 0.0, rangeMax, quantity));
    };
    linear("GPS_VALID", 0, 1, QString(), 1.0, 1.0, 0);
    linear("GPS_LATITUDE", 4, 8, deg, 1.0, 0.0, 1);
    linear("GPS_LONGITUDE", 4, 8, deg, 1.0, 0.0, 2);
    linear("GPS_SPEED_OVER_GROUND", 0, 2, QStringLiteral("km/h"), 0.01, 0.0, 3);
    linear("GPS_COURSE_OVER_GROUND", 0, 2, deg, 0.1, 0.0, 4);
    linear("GPS_ALTITUDE", 2, 2, QStringLiteral("m"), 0.1, 0.0, 5);
    dataChannels.push_back(
        std::make_unique<MDF4_DataChannel_Identity_GPS>(QStringLiteral("GPS_DATE_TIME"), 14, 6, QString(), 0));
}

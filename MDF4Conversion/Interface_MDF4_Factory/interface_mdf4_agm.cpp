#include "interface_mdf4_agm.h"

#include "mdf4_conversion_context.h"

MDF4_DataChannel_Linear_AGM::MDF4_DataChannel_Linear_AGM(const QString& name, uint8_t dataType, uint32_t byteSize,
                                                         const QString& unit, double factor, double offset,
                                                         double rangeMin, double rangeMax, int valueIndex)
    : MDF4_DataChannel_Linear(name, dataType, byteSize, unit, factor, offset, rangeMin, rangeMax),
      valueIndex(valueIndex)
{
    reqType = StdLogEntry::kTypeAgm;
    MDF4_CONVERSION_INVARIANT(nullptr, valueIndex >= 0 && valueIndex <= 5, "Unhandled enum constant.");
    payloadNeed = 4 * uint32_t(valueIndex) + 4;
}

bool MDF4_DataChannel_Linear_AGM::extractData(const StdLogEntry* entry, std::vector<uint8_t>& out)
{
    if (entry->type != reqType || entry->payload.size() < payloadNeed || valueIndex < 0 || valueIndex > 5)
        return false;
    if (checkTimestamp(entry->timestamp))
        reportTimestampOverflow(name);
    const uint8_t* word = entry->payloadData() + 4 * valueIndex;
    out.insert(out.end(), word, word + 4);
    return true;
}

Interface_MDF4_AGM::Interface_MDF4_AGM(MDF4_Conversion_Context* context) : MDF4_ChannelGroup(context)
{
    name = QStringLiteral("Accelerometer/Gyroscope");
    recordTypeFilter = StdLogEntry::kTypeAgm;
    static const char* const names[6] = {"ACCEL_X", "ACCEL_Y", "ACCEL_Z", "GYRO_X", "GYRO_Y", "GYRO_Z"};
    for (int i = 0; i < 6; ++i) {
        const QString unit = i < 3 ? QStringLiteral("g") : QStringLiteral("°/s");
        dataChannels.push_back(std::make_unique<MDF4_DataChannel_Linear_AGM>(QString::fromLatin1(names[i]), 2, 4, unit,
                                                                             1e-06, 0.0, 0.0, 0.0, i));
    }
}

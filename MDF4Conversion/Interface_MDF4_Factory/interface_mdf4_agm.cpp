/*
 * Turns each accelerometer/gyroscope entry into one 32-byte record: an 8-byte timestamp and six
 * 4-byte words. processLogEntry first asks ownChannels whether the group still has its original
 * six channels. If so, it checks the timestamp once in m_state and copies all words together; if
 * not, the base class does the work through the channels.
 */
#include "interface_mdf4_agm.h"

#include "mdf4_conversion_context.h"
#include "mdf4_cpu_timestamps.h"

#include <cstring>

MDF4_DataChannel_Linear_AGM::MDF4_DataChannel_Linear_AGM(const QString& name, uint8_t dataType, uint32_t byteSize,
                                                         const QString& unit, double factor, double offset,
                                                         double rangeMin, double rangeMax, int valueIndex)
    : MDF4_DataChannel_Linear(name, dataType, byteSize, unit, factor, offset, rangeMin, rangeMax),
      valueIndex(valueIndex)
{
    reqType = StdLogEntry::kTypeAgm;
    MDF4_CONVERSION_INVARIANT(nullptr, valueIndex >= 0 && valueIndex <= 5, "Unhandled enum constant.");
    // The payload must reach the end of this channel's word: 4 bytes for index 0, 24 for index 5.
    payloadNeed = 4 * uint32_t(valueIndex) + 4;
}

bool MDF4_DataChannel_Linear_AGM::extractData(const StdLogEntry* entry, std::vector<uint8_t>& out)
{
    // The index is tested here too, because the read position below is computed from it.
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
        // Type 2 is signed, and the factor scales millionths: a raw 1500000 on ACCEL_X reads as
        // 1.5 g.
        dataChannels.push_back(std::make_unique<MDF4_DataChannel_Linear_AGM>(QString::fromLatin1(names[i]), 2, 4, unit,
                                                                             1e-06, 0.0, 0.0, 0.0, i));
    }
}

bool Interface_MDF4_AGM::ownChannels()
{
    // The verdict is kept until the channel count changes. The initial SIZE_MAX matches no real
    // count, so the first call always does the full check.
    if (m_checkedChannels == dataChannels.size())
        return m_own;
    m_checkedChannels = dataChannels.size();
    // The held timestamps are given back before the new check, which may end without taking them
    // again.
    if (m_own) {
        releaseTimestamps();
        m_own = false;
    }
    if (dataChannels.size() != kSampleBytes / 4 || recordSize() != 8 + kSampleBytes || !channelsInStep())
        return false;
    // The block copy is right only if channel i reads word i, so position, type and width are all
    // checked.
    for (size_t i = 0; i < dataChannels.size(); ++i) {
        const auto* channel = dynamic_cast<const MDF4_DataChannel_Linear_AGM*>(dataChannels[i].get());
        if (!channel || channel->valueIndex != int(i) || channel->byteSize != 4)
            return false;
    }
    holdTimestamps(&m_state);
    m_own = true;
    return true;
}

bool Interface_MDF4_AGM::processLogEntry(const StdLogEntry* entry)
{
    if (!ownChannels())
        return MDF4_ChannelGroup::processLogEntry(entry);
    if (entry->type != StdLogEntry::kTypeAgm)
        return false;
    // A short sample is skipped whole, as every channel would skip it.
    if (skipShortPayload(entry, kSampleBytes, [] { return true; }))
        return false;
    uint64_t ts = 0;
    if (quietTimestampOf(dataChannels.front()->context->cpuTimestamps, m_state.timestamp, m_state.sampleCount,
                         entry->timestamp, ts)) {
        // Ahead of the last record, or on it.
        if (ts == m_state.timestamp && m_state.sampleCount > 0 && leftOutOfOrder(entry))
            return false;
        m_state.take(ts);
    } else {
        if (leftOutOfOrder(entry))
            return false;
        checkHeldTimestamps(entry->timestamp);
    }
    // Without a file the sample still counts: the timestamp state has already moved on.
    if (!tmpFile)
        return true;
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "records are little-endian, as the payload's words are");
    uint8_t record[8 + kSampleBytes + 8];
    // The record is built directly in the file's buffer when a slot is available, otherwise in the
    // local array. The length is 40 - 8 = 32 bytes in both cases, and commitRecord comes only
    // after the slot is filled.
    uint8_t* const slot = tmpFile->recordSlot(sizeof record - 8);
    uint8_t* const to = slot ? slot : record;
    std::memcpy(to, &m_state.timestamp, 8);
    std::memcpy(to + 8, entry->payloadData(), kSampleBytes);
    if (slot)
        tmpFile->commitRecord(sizeof record - 8);
    else
        tmpFile->writeRecord(record, sizeof record - 8);
    return true;
}

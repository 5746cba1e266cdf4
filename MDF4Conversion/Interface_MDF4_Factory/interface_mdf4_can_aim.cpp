/*
 * Decodes CAN messages that each pack several samples of several channels. A message carries one
 * timestamp only, so its samples are written when the next message arrives and the interval
 * between the two can be divided among them. processLogEntry therefore keeps a copy of the
 * previous message, its timestamp and a message count, and has each channel's decodeSample read
 * from that copy. The layout in AimMsgMeta determines all bit positions, and layoutBytes and
 * channelsHoldSamples tell whether a layout is usable.
 */
#include "interface_mdf4_can_aim.h"

#include "bitextract.h"
#include "mdf4_conversion_context.h"

#include <QDebug>

#include <algorithm>
#include <cstring>

namespace {

QString flagText(bool b)
{
    return b ? QStringLiteral("True") : QStringLiteral("False");
}

int64_t sampleBits(const AimMsgMeta& l)
{
    return 8 * int64_t(l.sampleSizeInBytes);
}

// Distance in bits from one channel's first sample to the next channel's. Four samples of 2 bytes
// and a gap of 1 byte give 4 * 16 + 8 = 72.
int64_t channelStride(const AimMsgMeta& l)
{
    return int64_t(l.samplesInMsg) * sampleBits(l) + 8 * int64_t(l.gapBetweenChannelsInBytes);
}

} // namespace

// Samples of up to 2 bytes get a 2-byte column, larger ones a 4-byte column.
MDF4_DataChannel_Linear_CAN_AIM::MDF4_DataChannel_Linear_CAN_AIM(uint8_t canNr, uint32_t channelIndex,
                                                                 const QString& name, const AimMsgMeta& layout)
    : MDF4_DataChannel_Linear(name, layout.isSigned ? 2 : 0, layout.sampleSizeInBytes < 3 ? 2 : 4, layout.unit, 1.0,
                              0.0, 0.0, 0.0),
      channelIndex(channelIndex), layout(layout)
{
    reqType = StdLogEntry::kTypeCan;
    reqNr = canNr;
    // The range is capped at 32 bits, the widest column. Zero bits are handled apart because
    // shifting a 64-bit value by 64 is undefined.
    const uint32_t bits = std::min<uint32_t>(32, 8u * layout.sampleSizeInBytes);
    const uint64_t mask = bits ? (~uint64_t(0) >> (64 - bits)) : 0;
    // For 16 bits the mask is 65535: a signed channel gets -32767 to 32767, an unsigned one 0 to
    // 65535.
    if (layout.isSigned) {
        rangeMin = -double(mask >> 1);
        rangeMax = double(mask >> 1);
    } else {
        rangeMax = double(mask);
    }
}

// One message yields several records, which this one-entry, one-value call cannot express; calling
// it is reported as a broken invariant.
bool MDF4_DataChannel_Linear_CAN_AIM::extractData(const StdLogEntry*, std::vector<uint8_t>&)
{
    conversionInvariantFailed(context, "AIM channels are decoded by their group.", __FILE__, __LINE__);
    return false;
}

uint64_t MDF4_DataChannel_Linear_CAN_AIM::checkAndGetTimestamp(uint32_t raw)
{
    checkTimestamp(raw);
    return timestamp;
}

void MDF4_DataChannel_Linear_CAN_AIM::decodeSample(const StdLogEntry* message, uint16_t sample,
                                                   std::vector<uint8_t>& out)
{
    const int64_t w = sampleBits(layout);
    // With a stride of 72 bits and 16-bit samples, sample 2 of channel 1 starts at bit 72 + 32 =
    // 104.
    const int64_t start = int64_t(channelIndex) * channelStride(layout) + int64_t(sample) * w;
    uint8_t bytes[8] = {};
    if (layout.isSigned) {
        valueI64 = extractRawI64(message->payloadData(), message->payloadSize(), int32_t(start), int32_t(w), 1).value;
        std::memcpy(bytes, &valueI64, 8);
    } else {
        valueU64 = extractRawU64(message->payloadData(), message->payloadSize(), int32_t(start), int32_t(w), 1).value;
        std::memcpy(bytes, &valueU64, 8);
    }
    out.insert(out.end(), bytes, bytes + byteSize);
}

// Returns the bytes the layout occupies, or 0 if it is invalid or longer than the message. No gap
// follows the last channel: two channels with a stride of 72 and 64 bits of samples need 136 bits,
// or 17 bytes. An empty layout gives 1, which keeps 0 for failure.
uint32_t Interface_MDF4_CAN_AIM::layoutBytes(const AimMsgMeta& l)
{
    if (l.channelsInMsg < 0 || l.samplesInMsg < 0 || l.msgLength < 0 || l.sampleSizeInBytes > 8)
        return 0;
    const int64_t bits = l.channelsInMsg > 0 && l.samplesInMsg > 0
                             ? int64_t(l.channelsInMsg - 1) * channelStride(l) + int64_t(l.samplesInMsg) * sampleBits(l)
                             : 0;
    const int64_t bytes = (bits + 7) / 8;
    return bytes <= l.msgLength ? uint32_t(std::max<int64_t>(bytes, 1)) : 0;
}

// A layout without channels passes, as there is nothing to decode. Otherwise samples must exist
// and the message length must lie between 0 and 64 bytes, the most a CAN FD frame carries.
bool Interface_MDF4_CAN_AIM::channelsHoldSamples(const AimMsgMeta& l)
{
    constexpr int32_t kLargestMessage = 64;
    return l.channelsInMsg <= 0
           || (l.samplesInMsg > 0 && l.sampleSizeInBytes > 0 && l.msgLength >= 0 && l.msgLength <= kLargestMessage);
}

Interface_MDF4_CAN_AIM::Interface_MDF4_CAN_AIM(uint8_t canNr, const QString& groupName, const AimMsgMeta& layout,
                                               MDF4_Conversion_Context* context)
    : MDF4_ChannelGroup(context), m_canNr(canNr), m_layout(layout)
{
    recordTypeFilter = StdLogEntry::kTypeCan;
    name = groupName;
    // A zero or negative channel count leaves the group without channels, and such a group accepts
    // no entries.
    for (int32_t c = 0; c < layout.channelsInMsg; ++c) {
        const QString channelName = QStringLiteral("CAN_%1_AIM_CH_%2").arg(canNr).arg(c);
        qDebug().noquote() << "Interface_MDF4_CAN_AIM - Adding Channel: " << channelName;
        qDebug().noquote() << "AimMsgMeta |"
                           << " | MsgId " << layout.MsgId << " | channelsInMsg " << layout.channelsInMsg
                           << " | samplesInMsg " << layout.samplesInMsg << " | sampleSizeInBytes "
                           << layout.sampleSizeInBytes << " | gapBetweenChannelsInBytes "
                           << layout.gapBetweenChannelsInBytes << " | isSigned " << flagText(layout.isSigned)
                           << " | isMsbFirst " << flagText(layout.isMsbFirst) << " | name " << layout.name << " | unit "
                           << layout.unit;
        dataChannels.push_back(
            std::make_unique<MDF4_DataChannel_Linear_CAN_AIM>(canNr, uint32_t(c), channelName, layout));
    }
}

void Interface_MDF4_CAN_AIM::addRoutes(std::vector<MDF4_Route>& routes) const
{
    // The identifier's value decides, whatever its format.
    addCanValueRoutes(routes, m_canNr, uint32_t(m_layout.MsgId));
}

// Applies the same identity and length tests as processLogEntry. The check for an empty list must
// come before front() is used.
bool Interface_MDF4_CAN_AIM::ownsEntry(const StdLogEntry* entry) const
{
    return entry->type == StdLogEntry::kTypeCan && !dataChannels.empty()
           && entry->interfaceIndex == dataChannels.front()->getReqNr()
           && canIdentifierValue(entry->identifier) == uint32_t(m_layout.MsgId)
           && entry->headerByte2 == m_layout.msgLength;
}

bool Interface_MDF4_CAN_AIM::processLogEntry(const StdLogEntry* entry)
{
    if (entry->type != StdLogEntry::kTypeCan)
        return false;
    if (!MDF4_CONVERSION_INVARIANT(context, tmpFile != nullptr, "tmp-file holder missing"))
        return false;
    if (dataChannels.empty() || entry->interfaceIndex != dataChannels.front()->getReqNr()
        || canIdentifierValue(entry->identifier) != uint32_t(m_layout.MsgId))
        return false;
    if (entry->headerByte2 != m_layout.msgLength) {
        qDebug() << "Wrong datalength - add this as warning!";
        return false;
    }
    // The length in the header matched, but the stored payload may still be shorter, and the
    // samples are read from the payload.
    if (skipShortPayload(entry, uint64_t(m_layout.msgLength), [] { return true; }))
        return false;
    const uint32_t t = entry->timestamp;
    auto channel = [this](size_t i) { return static_cast<MDF4_DataChannel_Linear_CAN_AIM*>(dataChannels[i].get()); };

    if (messageCount == 0) {
        for (size_t i = 1; i < dataChannels.size(); ++i)
            channel(i)->checkTimestamp(t);
        qDebug() << "Writing first timestamp:" << t;
        // A placeholder record, dropped at the second message.
        recordBuffer.resize(recordSize());
        std::fill(recordBuffer.begin(), recordBuffer.end(), uint8_t(0));
    } else {
        // The second message is the first that allows samples to be written, so the placeholder is
        // removed. The counts are reset for the channels from index 1 on, the same ones whose
        // timestamps were checked at the first message.
        if (messageCount == 1) {
            if (tmpFile->size() > 0)
                tmpFile->clear();
            for (size_t i = 1; i < dataChannels.size(); ++i)
                channel(i)->resetSampleCount();
        }
        // Unsigned subtraction stays right when the 32-bit counter wraps: from 4294967290 to 10
        // gives 16.
        const uint32_t interval = t - previousTimestamp;
        if (t <= previousTimestamp)
            qDebug() << "TsDiff with overflow:" << interval;
        const int32_t samples = m_layout.samplesInMsg;
        // The division drops the remainder: an interval of 1000 with 3 samples gives step 333, so
        // the samples lie at 0, 333 and 666 after the previous message.
        const uint32_t step = samples > 0 ? interval / uint32_t(samples) : 0;
        for (int32_t s = 0; s < samples; ++s) {
            const uint32_t ts = previousTimestamp + uint32_t(s) * step;
            recordBuffer.clear();
            // All channels must take the new time before getTimestamp is read for the record.
            for (size_t i = 0; i < dataChannels.size(); ++i)
                channel(i)->checkTimestamp(ts);
            appendTimestamp(getTimestamp());
            // The values follow the timestamp in channel order and come from the previous message,
            // not from the entry just received.
            for (size_t i = 0; i < dataChannels.size(); ++i)
                channel(i)->decodeSample(&*previousMessage, uint16_t(s), recordBuffer);
            writeRecordBuffer();
        }
    }
    if (messageCount == 0)
        writeRecordBuffer();
    // The copy may be replaced only now, since the loop above still reads the old one. From the
    // second message on it is always set, which is why that loop dereferences it untested.
    if (previousMessage)
        *previousMessage = *entry;
    else
        previousMessage.emplace(*entry);
    ++messageCount;
    previousTimestamp = t;
    return true;
}

/*
 * Turns the N5TAP entries of one RS485 port into records, learning the channel set as they arrive.
 * A value entry passes a length check, then a rebuild if it carries more samples than there are
 * channels, and then goes to extractRecord, for which each channel cuts its own sample out of the
 * payload. TED entries take a side path that only changes a channel's name, unit and scaling, so
 * they need a channel that an earlier value entry created. The second header byte serves both
 * paths: it is the sample count in a value entry and the channel index in a TED entry.
 */
#include "interface_mdf4_n5tap.h"

#include "mdf4_conversion_context.h"
#include "n5tap_ted_info.h"

#include <cstring>

namespace {

constexpr uint8_t kTypeValues = 5;
constexpr uint8_t kTypeTed = 251;

} // namespace

MDF4_DataChannel_Linear_N5TAP::MDF4_DataChannel_Linear_N5TAP(const QString& name, uint8_t dataType, uint32_t byteSize,
                                                             const QString& unit, double factor, double offset,
                                                             double rangeMin, double rangeMax, uint32_t payloadOffset,
                                                             int32_t channelCount)
    : MDF4_DataChannel_Linear(name, dataType, byteSize, unit, factor, offset, rangeMin, rangeMax),
      payloadOffset(payloadOffset), channelCount(channelCount)
{
    reqType = kTypeValues;
    // The payload must reach the end of this channel's sample: channel 3 starts at byte 6 and
    // needs 6 + 2 = 8 bytes.
    payloadNeed = payloadOffset + byteSize;
}

bool MDF4_DataChannel_Linear_N5TAP::extractData(const StdLogEntry* entry, std::vector<uint8_t>& out)
{
    // The count must equal the one the channels were made for, so channels built for 4 samples
    // refuse an entry with 3, even where their own sample would fit. Refused entries do not reach
    // the timestamp check below.
    if (entry->type != reqType || entry->headerByte2 != channelCount || entry->payload.size() < payloadNeed)
        return false;
    if (checkTimestamp(entry->timestamp))
        reportTimestampOverflow(name);
    const uint8_t* value = entry->payloadData() + payloadOffset;
    out.insert(out.end(), value, value + byteSize);
    return true;
}

void MDF4_DataChannel_Linear_N5TAP::applyTedInfo(const StdLogEntry* entry)
{
    if (entry->type != kTypeTed)
        return;
    const char* text = reinterpret_cast<const char*>(entry->payloadData());
    const size_t size = entry->payload.size();
    // The text ends at the first zero byte or, without one, at the payload's end: 10 characters
    // and 2 zero bytes give length 10.
    const void* zero = size ? std::memchr(text, 0, size) : nullptr;
    const int length = int(zero ? static_cast<const char*>(zero) - text : ptrdiff_t(size));
    N5Tap_TED_Info ted;
    ted.set_ted_text(QString::fromUtf8(text, length));
    const QString tedName = ted.locat.isEmpty() ? ted.module_id : ted.locat;
    // A TED without a location or module name keeps the channel's number as its name: MDF4 channels need one.
    if (!tedName.isEmpty())
        name = tedName;
    unit = ted.physu;
    // Neutral scaling comes first, so a TED without valid scaling also undoes what an earlier one
    // set.
    factor = 1.0;
    offset = 0.0;
    if (ted.scaling_valid) {
        factor = ted.sensb;
        offset = ted.sensa;
    } else {
        unit = QStringLiteral("raw ADC");
    }
}

Interface_MDF4_N5TAP::Interface_MDF4_N5TAP(int port, MDF4_Conversion_Context* context)
    : MDF4_ChannelGroup(context), port(uint32_t(port))
{
    // The context is the very thing being tested, so it cannot be handed over as the first
    // argument here.
    MDF4_CONVERSION_INVARIANT(nullptr, context != nullptr, "no info-interface set");
    name = QStringLiteral("RS485-%1-N5TAP").arg(port);
}

void Interface_MDF4_N5TAP::addRoutes(std::vector<MDF4_Route>& routes) const
{
    for (const uint8_t type : {kTypeValues, kTypeTed}) {
        MDF4_Route route;
        route.type = type;
        route.interfaceIndex = int16_t(port);
        routes.push_back(route);
    }
}

void Interface_MDF4_N5TAP::rebuildChannels(int32_t count)
{
    // Counted while the old channels still exist, because the records in the temporary file were
    // laid out for them.
    const uint64_t dropped = tmpFile ? tmpFile->size() / recordSize() : 0;
    dataChannels.clear();
    for (int32_t i = 0; i < count; ++i) {
        auto channel = std::make_unique<MDF4_DataChannel_Linear_N5TAP>(QStringLiteral("Channel-Nr-%1").arg(i), 2, 2,
                                                                       QStringLiteral("unit"), 1.0, 0.0, 0.0, 0.0,
                                                                       2 * uint32_t(i), count);
        channel->context = context;
        dataChannels.push_back(std::move(channel));
    }
    // Records of the old layout cannot share the file with wider ones. An empty file, as when the
    // channels are first learned, gives no warning.
    if (tmpFile && tmpFile->size() > 0) {
        tmpFile->clear();
        context->reportWarning(toUtf8(QStringLiteral("%1: the module now sends %2 channels; the %3 records written "
                                                     "with fewer channels are dropped.")
                                          .arg(name)
                                          .arg(count)
                                          .arg(dropped)));
    }
}

bool Interface_MDF4_N5TAP::ownsEntry(const StdLogEntry* entry) const
{
    return entry->type == kTypeValues && entry->interfaceIndex == port;
}

bool Interface_MDF4_N5TAP::processLogEntry(const StdLogEntry* entry)
{
    if (entry->type != kTypeValues && entry->type != kTypeTed)
        return false;
    if (!MDF4_CONVERSION_INVARIANT(context, tmpFile != nullptr, "tmp-file holder missing"))
        return false;
    if (entry->interfaceIndex != port)
        return false;
    const int32_t n = entry->headerByte2;
    if (entry->type == kTypeTed) {
        if (size_t(n) < dataChannels.size())
            static_cast<MDF4_DataChannel_Linear_N5TAP*>(dataChannels[size_t(n)].get())->applyTedInfo(entry);
        return false;
    }
    // Must come before the rebuild: a truncated entry with a high count would otherwise throw away
    // the records written so far. A count of 4 needs 8 payload bytes.
    if (skipShortPayload(entry, 2 * uint64_t(n), [] { return true; }))
        return false;
    if (dataChannels.size() < size_t(n))
        rebuildChannels(n);

    return extractRecord(entry);
}

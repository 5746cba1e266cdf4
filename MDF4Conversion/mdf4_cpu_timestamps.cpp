/*
 * Extends the 32-bit timestamps of cyclic entries to 64 bits and keeps one stream of them per
 * interface index. The group offers an entry to its streams, starts a new one when none takes it,
 * and then renews the range that its plausibility test reads. Streams point at the group's own log
 * time, which takes precedence over their own wrap reckoning once it is known.
 */
#include "mdf4_cpu_timestamps.h"

#include "mdf4_conversion_context.h"
#include "stdlogentry.h"

#include <QDebug>

#include <algorithm>

Interface_Data_CPU_Timestamps::Interface_Data_CPU_Timestamps(uint8_t type, uint8_t nr)
{
    reqType = type;
    reqNr = nr;
}

Interface_Data_CPU_Timestamps::~Interface_Data_CPU_Timestamps() = default;

void Interface_Data_CPU_Timestamps::enableOffsetCompensation()
{
    // Within a stream the flag counts only for the first timestamp, so a late call is refused and
    // leaves it unchanged.
    if (!MDF4_CONVERSION_INVARIANT(context, timestamps.empty(),
                                   "Offset-Compensation ist not allowed if there is already a valid timestamp."))
        return;
    offsetCompensation = true;
}

bool Interface_Data_CPU_Timestamps::extractData(const StdLogEntry* entry, std::vector<uint8_t>&)
{
    if (entry->type != reqType || entry->interfaceIndex != reqNr)
        return false;
    // The upper half, the wraps so far, is kept and the lower replaced: after 0x1FFFFFFF0, a raw
    // 0x10 gives 0x100000010, which is smaller and so becomes 0x200000010 below.
    timestamp = (timestamp & ~0xFFFFFFFFull) | entry->timestamp;
    const QString event = QStringLiteral("Cyclic Timestamp event - (timestamp & TS_32BIT_MSK_32_LOW_BITS): %1 - "
                                         "timestamp from log: %2")
                              .arg(timestamp)
                              .arg(entry->timestamp);
    qDebug().noquote() << event;
    if (context)
        context->reportStatus(toUtf8(event));
    qDebug().noquote() << "Cyclic Timestamp event count: " << timestamps.size() + 1;

    m_lastWasEqual = false;
    if (logTime && logTime->known()) {
        timestamp = logTime->place(entry->timestamp);
    } else if (timestamps.empty()) {
        // A first value of 0 moves to 2^32 even without compensation; both conditions together
        // still add one period.
        if (offsetCompensation || timestamp == 0)
            timestamp += kWrapPeriod;
    } else if (timestamp < timestamps.back()) {
        timestamp += kWrapPeriod;
    }
    if (!timestamps.empty() && timestamp == timestamps.back())
        m_lastWasEqual = true;
    timestamps.push_back(timestamp);
    ++sampleCount;
    return true;
}

bool Interface_Data_CPU_Timestamps::hasMissingTimestamps() const
{
    // Streams with fewer than two timestamps have no gap. A step of exactly kMaxGap, about 8.9
    // minutes, still passes.
    for (size_t i = 1; i < timestamps.size(); ++i) {
        if (timestamps[i] < timestamps[i - 1] || timestamps[i] - timestamps[i - 1] > kMaxGap)
            return true;
    }
    return false;
}

Interface_MDF4_CPU_Timestamps::Interface_MDF4_CPU_Timestamps() : MDF4_ChannelGroup(nullptr)
{
    name = QStringLiteral("Cyclic-CPU-Timestamps");
}

Interface_MDF4_CPU_Timestamps::~Interface_MDF4_CPU_Timestamps() = default;

bool Interface_MDF4_CPU_Timestamps::processLogEntry(const StdLogEntry* entry)
{
    if (entry->type != kEntryType)
        return false;
    std::vector<uint8_t> unused;
    Interface_Data_CPU_Timestamps* taker = nullptr;
    for (const auto& source : sources) {
        if (source->extractData(entry, unused))
            taker = source.get();
    }
    if (!taker) {
        auto source = std::make_unique<Interface_Data_CPU_Timestamps>(kEntryType, entry->interfaceIndex);
        source->context = context; // none: the sources report to the debug output only
        source->logTime = &logTime;
        // A stream that starts later inherits the compensation, which has to be set before its
        // first extractData fills it.
        const bool compensated =
            std::any_of(sources.begin(), sources.end(), [](const auto& s) { return s->offsetCompensation; });
        if (compensated)
            source->enableOffsetCompensation();
        if (!source->extractData(entry, unused))
            return false;
        // Fetched before the move empties source; the pointer stays valid because the vector holds
        // pointers, not the streams themselves.
        taker = source.get();
        sources.push_back(std::move(source));
    }
    // The range is asked for every record a channel takes; it changes only here.
    m_minimum = UINT64_MAX;
    m_maximum = 0;
    // Both ends are recomputed because the smallest stream may be the one that moved: from 100 and
    // 500, a step of the first to 600 gives 500 to 600.
    for (const auto& source : sources) {
        m_minimum = std::min(m_minimum, source->timestamp);
        m_maximum = std::max(m_maximum, source->timestamp);
    }
    // Equal consecutive cyclic timestamps come from the log itself, not from a fault of the conversion.
    if (taker->lastWasEqual() && conversionContext) {
        conversionContext->reportWarning(
            toUtf8(QStringLiteral("Equal-Timestamps detected for Cyclic-CPU-TS Type msg. (interface %1, "
                                  "timestamp %2)")
                       .arg(taker->reqNr)
                       .arg(taker->timestamp)));
    }
    return true;
}

bool Interface_MDF4_CPU_Timestamps::getTimestampRange(uint64_t& minimum, uint64_t& maximum) const
{
    if (sources.empty())
        return false;
    minimum = m_minimum;
    maximum = m_maximum;
    return true;
}

#include "mdf4_cpu_timestamps.h"

#include "mdf4_conversion_context.h"
#include "stdlogentry.h"

#include <QDebug>

#include <algorithm>
#include <array>

namespace {

// What the log's time costs from the timestamp from to raw: the time it moves forward, nothing for a step back
// within the jitter.
uint64_t stepCost(uint32_t from, uint32_t raw)
{
    const uint32_t d = raw - from;
    return d >= uint32_t(0) - MDF4_LogTime::kMaxJitter ? 0 : d;
}

} // namespace

bool MDF4_LogJudge::take(bool known, uint32_t from, const uint32_t* raws, int count)
{
    count = std::min(count, kWindow + 1);
    if (count < 2 || (!known && count - 1 < kFirstEntryJudges))
        return true;
    // The cheapest way through the entries that ends with entry j taken: with the judged entry taken (kept) and
    // left out (left, with the number of entries after it that it takes), the entries between two taken ones left
    // out.
    constexpr uint64_t kNone = UINT64_MAX;
    std::array<uint64_t, kWindow + 1> kept{};
    std::array<uint64_t, kWindow + 1> left{};
    std::array<int, kWindow + 1> leftTakes{};
    const auto begin = [&](int j) { return (known ? stepCost(from, raws[j]) : 0) + kLeaveOutCost * uint64_t(j); };
    uint64_t bestKept = kNone;
    uint64_t bestLeft = kNone;
    int bestLeftTakes = 0;
    for (int j = 0; j < count; ++j) {
        kept[j] = j == 0 ? begin(0) : kNone;
        left[j] = j == 0 ? kNone : begin(j);
        leftTakes[j] = 1;
        for (int i = 0; i < j; ++i) {
            const uint64_t step = stepCost(raws[i], raws[j]) + kLeaveOutCost * uint64_t(j - i - 1);
            if (kept[i] != kNone)
                kept[j] = std::min(kept[j], kept[i] + step);
            if (left[i] != kNone && left[i] + step < left[j]) {
                left[j] = left[i] + step;
                leftTakes[j] = leftTakes[i] + 1;
            }
        }
        // The entries after j left out.
        const uint64_t rest = kLeaveOutCost * uint64_t(count - 1 - j);
        if (kept[j] != kNone)
            bestKept = std::min(bestKept, kept[j] + rest);
        if (left[j] != kNone && left[j] + rest < bestLeft) {
            bestLeft = left[j] + rest;
            bestLeftTakes = leftTakes[j];
        }
    }
    // Left out only when that is cheaper and most of the entries after it agree with each other without it.
    return bestKept <= bestLeft || 2 * bestLeftTakes <= count - 1;
}

Interface_Data_CPU_Timestamps::Interface_Data_CPU_Timestamps(uint8_t type, uint8_t nr)
{
    reqType = type;
    reqNr = nr;
}

Interface_Data_CPU_Timestamps::~Interface_Data_CPU_Timestamps() = default;

void Interface_Data_CPU_Timestamps::enableOffsetCompensation()
{
    if (!MDF4_CONVERSION_INVARIANT(context, timestamps.empty(),
                                   "Offset-Compensation ist not allowed if there is already a valid timestamp."))
        return;
    offsetCompensation = true;
}

bool Interface_Data_CPU_Timestamps::extractData(const StdLogEntry* entry, std::vector<uint8_t>&)
{
    if (entry->type != reqType || entry->interfaceIndex != reqNr)
        return false;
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
        const bool compensated =
            std::any_of(sources.begin(), sources.end(), [](const auto& s) { return s->offsetCompensation; });
        if (compensated)
            source->enableOffsetCompensation();
        if (!source->extractData(entry, unused))
            return false;
        taker = source.get();
        sources.push_back(std::move(source));
    }
    // The range is asked for every record a channel takes; it changes only here.
    m_minimum = UINT64_MAX;
    m_maximum = 0;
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

#include "mdf4_cpu_timestamps.h"

#include "mdf4_conversion_context.h"
#include "stdlogentry.h"

#include <QDebug>

#include <algorithm>
#include <array>

namespace {

// What a step of the log's time from the timestamp from to raw costs (MDF4_LogJudge): its length on the clock, either
// way; a far step also a jump, and one that goes back (or forward by more than half a wrap) a return.
uint64_t stepCost(uint32_t from, uint32_t raw)
{
    const uint32_t d = raw - from;
    const uint32_t length = std::min(d, uint32_t(0) - d);
    uint64_t cost = MDF4_LogJudge::kLengthCost * length / MDF4_LogJudge::kLengthUnit;
    if (length > MDF4_LogTime::kMaxJitter)
        cost += MDF4_LogJudge::kJumpCost + (d >= 0x80000000u ? MDF4_LogJudge::kReturnCost : 0);
    return cost;
}

// Whether b lies ahead of a by less than half a wrap of the counter.
bool forward(uint32_t a, uint32_t b)
{
    return uint32_t(b - a) < 0x80000000u;
}

// The cheapest reading that ends with a given entry kept: its cost, the entries after the judged one it keeps, and
// the first of those (0: none).
struct Reading {
    uint64_t cost = UINT64_MAX;
    int kept = 0;
    int first = 0;

    bool exists() const { return cost != UINT64_MAX; }
    // This reading, continued to entry j kept after a step of the given cost.
    Reading to(int j, uint64_t step) const { return {cost + step, kept + 1, first ? first : j}; }
};

} // namespace

MDF4_LogJudge::Judgement MDF4_LogJudge::judge(const Situation& situation, const uint32_t* raws, int count,
                                               bool lastLook)
{
    count = std::min(count, kWindow + 1);
    const int followers = count - 1;
    if (followers == 0 && !situation.known)
        return {}; // the log's only entry: nothing tells against it
    // kept[j]: the cheapest reading with the judged entry and entry j kept, j the last kept so far; left[j]: the same
    // with the judged entry left out. The entries between two kept ones are left out.
    std::array<Reading, kWindow + 1> kept{};
    std::array<Reading, kWindow + 1> left{};
    const auto begin = [&](int j) {
        return (situation.known ? stepCost(situation.now, raws[j]) : 0) + kLeaveOutCost * uint64_t(j);
    };
    Reading bestKept;
    Reading bestLeft{kLeaveOutCost * uint64_t(count), 0, 0}; // every entry left out
    for (int j = 0; j < count; ++j) {
        if (j == 0)
            kept[0] = {begin(0), 0, 0};
        else
            left[j] = {begin(j), 1, j};
        for (int i = 0; i < j; ++i) {
            const uint64_t step = stepCost(raws[i], raws[j]) + kLeaveOutCost * uint64_t(j - i - 1);
            if (kept[i].exists() && kept[i].cost + step < kept[j].cost)
                kept[j] = kept[i].to(j, step);
            if (left[i].exists() && left[i].cost + step < left[j].cost)
                left[j] = left[i].to(j, step);
        }
        // The entries after j left out.
        const uint64_t rest = kLeaveOutCost * uint64_t(count - 1 - j);
        if (kept[j].exists() && kept[j].cost + rest < bestKept.cost)
            bestKept = {kept[j].cost + rest, kept[j].kept, kept[j].first};
        if (left[j].exists() && left[j].cost + rest < bestLeft.cost)
            bestLeft = {left[j].cost + rest, left[j].kept, left[j].first};
    }

    Judgement judgement;
    bool take = false;
    if (!situation.known) {
        // The log's first entry: the entries after it decide, read without it.
        const int f = bestLeft.first;
        take = f == 0 || near(raws[0], raws[f]);
        if (!take && situation.logsFirst) {
            // The log's start, then a silence.
            int run = 1;
            while (run < f && near(raws[run - 1], raws[run]))
                ++run;
            take = run == f && forward(raws[f - 1], raws[f]);
            judgement.beforeSilence = take && f == 1;
        }
        if (!take) {
            // A log of one entry every so often: no two entries after it lie close to each other, so none tells a
            // time line from its own; the entry is taken when the next lies ahead of it.
            bool sparse = true;
            for (int j = 2; j < count && sparse; ++j)
                sparse = !near(raws[j - 1], raws[j]);
            take = sparse && forward(raws[0], raws[1]) && !near(raws[0], raws[1]);
            judgement.beforeSilence = take;
        }
    } else {
        const bool confirmed = (bestKept.first && near(raws[0], raws[bestKept.first])) || situation.keepsPace;
        // With nothing after it, only the log's pace can confirm it.
        take = followers == 0 ? confirmed
                              : bestKept.cost <= bestLeft.cost || (2 * bestLeft.kept <= followers && confirmed);
    }
    if (!take)
        judgement.verdict = Verdict::LeaveOut;
    else if (!lastLook)
        judgement.verdict = Verdict::LookFurther;
    return judgement;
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

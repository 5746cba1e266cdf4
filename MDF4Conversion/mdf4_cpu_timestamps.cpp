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
    // kLengthCost * length / kLengthUnit, without a division: the judge asks this for every pair of entries.
    constexpr uint64_t kScale = (MDF4_LogJudge::kLengthCost << 32) / MDF4_LogJudge::kLengthUnit;
    uint64_t cost = (kScale * length) >> 32;
    if (length > MDF4_LogTime::kMaxJitter)
        cost += MDF4_LogJudge::kJumpCost + (d >= 0x80000000u ? MDF4_LogJudge::kReturnCost : 0);
    return cost;
}

// Whether b lies ahead of a by less than half a wrap of the counter.
bool forward(uint32_t a, uint32_t b)
{
    return uint32_t(b - a) < 0x80000000u;
}

// The cheapest reading found so far: its cost, the entries after the judged one it keeps, and the first of those
// (0: none).
struct Reading {
    int64_t cost = INT64_MAX;
    int kept = 0;
    int first = 0;
};

// The cheapest readings that end with entry j kept, for every j: with the judged entry kept and left out. Costs are
// held less kLeaveOutCost * j, so that the entries left out between two kept ones cost nothing in the inner loop,
// which runs for every pair of entries.
struct Readings {
    static constexpr int64_t kNone = INT64_MAX / 4;
    std::array<int64_t, MDF4_LogJudge::kWindow + 1> cost;
    std::array<int16_t, MDF4_LogJudge::kWindow + 1> kept;
    std::array<int16_t, MDF4_LogJudge::kWindow + 1> first;

    // Entry j, reached from entry i (or begun at, i < 0) at the given cost.
    void set(int j, int i, int64_t c)
    {
        cost[size_t(j)] = c;
        kept[size_t(j)] = int16_t(i < 0 ? (j > 0) : kept[size_t(i)] + 1);
        first[size_t(j)] = int16_t(i < 0 || first[size_t(i)] == 0 ? j : first[size_t(i)]);
    }
    // The cheapest of them, the entries after the last kept one left out too, over count entries.
    Reading best(int count, int from) const
    {
        Reading r;
        for (int j = from; j < count; ++j) {
            const int64_t c = cost[size_t(j)] + int64_t(MDF4_LogJudge::kLeaveOutCost) * (count - 1);
            if (cost[size_t(j)] < kNone && c < r.cost)
                r = {c, kept[size_t(j)], first[size_t(j)]};
        }
        return r;
    }
};

} // namespace

MDF4_LogJudge::Judgement MDF4_LogJudge::judge(const Situation& situation, const uint32_t* raws, int count,
                                              bool lastLook)
{
    count = std::min(count, kWindow + 1);
    const int followers = count - 1;
    if (followers == 0 && !situation.known)
        return {}; // the log's only entry: nothing tells against it
    const auto begin = [&](int j) -> int64_t {
        return situation.known ? int64_t(stepCost(situation.now, raws[j])) : 0;
    };
    constexpr int64_t kLeave = int64_t(kLeaveOutCost);
    Readings kept;
    Readings left;
    kept.set(0, -1, begin(0));
    left.cost[0] = Readings::kNone;
    for (int j = 1; j < count; ++j) {
        int64_t bestK = Readings::kNone;
        int64_t bestL = Readings::kNone;
        int fromK = 0;
        int fromL = 0;
        const uint32_t raw = raws[j];
        for (int i = 0; i < j; ++i) {
            const int64_t step = int64_t(stepCost(raws[i], raw));
            const int64_t k = kept.cost[size_t(i)] + step;
            const int64_t l = left.cost[size_t(i)] + step;
            if (k < bestK) {
                bestK = k;
                fromK = i;
            }
            if (l < bestL) {
                bestL = l;
                fromL = i;
            }
        }
        kept.set(j, fromK, bestK - kLeave);
        const int64_t fresh = begin(j); // the entries before j left out, the judged one too
        if (bestL - kLeave < fresh)
            left.set(j, fromL, bestL - kLeave);
        else
            left.set(j, -1, fresh);
    }
    Reading bestKept = kept.best(count, 0);
    Reading bestLeft = left.best(count, 1);
    if (kLeave * count <= bestLeft.cost)
        bestLeft = {kLeave * count, 0, 0}; // every entry left out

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
        // Confirmed by the line it begins (the cheapest reading with it goes on within the jitter of it among the
        // next few entries, past a few damaged ones), or by the log's pace.
        const int f = bestKept.first;
        const bool confirmed = (f && f <= kConfirmedWithin && near(raws[0], raws[f])) || situation.keepsPace;
        judgement.confirmed = confirmed;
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

#include "mdf4_extractdata.h"

#include "mdf4_conversion_context.h"
#include "mdf4_cpu_timestamps.h"
#include "stdlogentry.h"

namespace {

constexpr uint64_t kLow32 = 0xFFFFFFFFull;

std::string number(uint64_t value)
{
    return std::to_string(value);
}

} // namespace

Interface_ExtractData::~Interface_ExtractData() = default;

bool Interface_ExtractData::matchesEntry(const StdLogEntry* entry) const
{
    return entry->type == reqType;
}

void Interface_ExtractData::reportTimestampOverflow(const QString& name) const
{
    if (context)
        context->reportStatus(toUtf8(QStringLiteral("TS-Overflow for %1 handled.").arg(name)));
}

bool Interface_ExtractData::checkTimestamp(uint32_t raw)
{
    if (!context)
        conversionInvariantFailed(nullptr, "No handler for timestamp-checks set.", __FILE__, __LINE__);
    const Interface_MDF4_CPU_Timestamps* sync = context ? context->cpuTimestamps : nullptr;
    const bool haveSources = sync && !sync->sources.empty();
    // In a conversion the log's time places every timestamp (a channel silent for longer than a wrap, one whose
    // counter seems to go back); the channel's own reckoning below only gives the lines that say what happened.
    const bool placed = sync && sync->logTime.known();
    const uint64_t inLog = placed ? sync->logTime.place(raw) : 0;

    uint64_t ts = (timestamp & ~kLow32) | raw;
    bool adjusted = false;
    bool syncCheck = false;
    if ((timestamp & kLow32) > raw) {
        // A timestamp behind the channel's last one within the log's time is no wrap of the counter.
        if (context && (!placed || inLog >= ts + kWrapPeriod)) {
            context->reportStatus("->(timestamp_now < timestamp_last), apply 32-Bit overflow-adjustment (now:"
                                  + number(ts) + " last:" + number(timestamp)
                                  + "), adjusted:" + number(ts + kWrapPeriod) + ". ReqType: " + number(reqType)
                                  + ", ReqNr: " + number(reqNr));
        }
        ts += kWrapPeriod;
        adjusted = true;
        syncCheck = haveSources;
    } else if (haveSources) {
        syncCheck = true;
    } else if (sync && sampleCount == 0 && ts + kInitialAdjustmentLimit < sync->latestTimestamp) {
        // A channel's first timestamp can lie whole wrap periods behind the rest of the log (its counter wrapped
        // before it was first seen); a later one is extended from the channel's own (and placed by the log's time
        // below, when it has been silent for longer than a wrap). It is measured
        // against the latest timestamp of the conversion, not its first, so that a signal first seen late in a
        // long log keeps its time.
        const uint64_t d = sync->latestTimestamp - ts;
        const uint64_t wraps = (d - kInitialAdjustmentLimit + kWrapPeriod - 1) / kWrapPeriod;
        context->reportStatus("Initial timestamp adjustment applied, difference of " + number(d)
                              + " uSeconds at logstart between signal-timestamps. Signals were captured during "
                                "32-Bit timestamp-overflow, timestamp "
                              + number(ts) + " was adjusted to " + number(ts + wraps * kWrapPeriod) + ".)");
        ts += wraps * kWrapPeriod;
        adjusted = true;
    }

    if (syncCheck && !sync->isTimestampPlausible(ts)) {
        uint64_t minimum = 0;
        uint64_t maximum = 0;
        sync->getTimestampRange(minimum, maximum);
        const uint64_t old = ts;
        if (ts < maximum)
            ts += ((maximum - ts + kWrapPeriod - 1) / kWrapPeriod) * kWrapPeriod;
        context->reportStatus("Timestamp adjustment applied, signal not captured for a long period, adjustment "
                              "made based on sync-timestamps. Timestamp adjusted from "
                              + number(old) + " to " + number(ts) + ".");
        adjusted = true;
    }

    if (placed && ts != inLog) {
        if (inLog > ts) {
            context->reportStatus("Timestamp adjustment applied, signal not captured for a long period, adjustment "
                                  "made based on the time of the log. Timestamp adjusted from "
                                  + number(ts) + " to " + number(inLog) + ".");
        } else {
            context->reportStatus("Timestamp adjustment applied, no 32-Bit overflow: the timestamp lies behind the "
                                  "signal's last one within the time of the log. Timestamp adjusted from "
                                  + number(ts) + " to " + number(inLog) + ".");
        }
        ts = inLog;
        adjusted = true;
    }
    takeTimestamp(ts);
    return adjusted;
}

bool Interface_ExtractData::quietTimestamp(uint32_t raw, uint64_t& ts) const
{
    return context && quietTimestampOf(context->cpuTimestamps, timestamp, sampleCount, raw, ts);
}

#pragma once
// Interface_ExtractData: the virtual base of every data channel and of every cyclic CPU-timestamp source. It
// carries what the timestamp check and the writer need of a channel: the entry type and interface index it
// takes, its own 64-bit timestamp (the entries' 32-bit microsecond counter extended past its wraps), the number
// of timestamps taken and the interval statistics, and slots for the value being extracted.
//
// extractData contract, for every implementation:
//  1. an entry that is not the channel's (type, interface index, the channel's own selection) returns false
//     and appends nothing;
//  2. otherwise checkTimestamp runs with the entry's timestamp; when it adjusted the timestamp, the channel
//     reports "TS-Overflow for %1 handled." with its name (reportTimestampOverflow);
//  3. exactly the channel's byte size of value bytes are appended to out (numbers least significant byte
//     first) and the result is true.
//
// Used in the conversion worker's thread only.
#include <QString>

#include <cstdint>
#include <vector>

struct StdLogEntry;
class MDF4_Conversion_Context;

class Interface_ExtractData {
public:
    static constexpr uint64_t kWrapPeriod = 1ull << 32;
    // How far a channel's first timestamp may lie behind the conversion's latest before it is moved into a
    // later wrap period.
    static constexpr uint64_t kInitialAdjustmentLimit = 0x50000000;

    virtual ~Interface_ExtractData();

    virtual bool extractData(const StdLogEntry* entry, std::vector<uint8_t>& out) = 0;

    // Whether the entry is the channel's (its type, interface and own selection), without taking anything
    // from it and without touching any state. Asked only for entries whose payload is shorter than
    // payloadNeed, so that a group can skip them whole instead of writing a record with a value missing.
    virtual bool matchesEntry(const StdLogEntry* entry) const;

    // Extends raw into timestamp, counts it and updates the interval statistics; true when one of the
    // adjustments (a wrap of the 32-bit counter, the initial adjustment, a move forward to the sync timestamps)
    // applied. Each adjustment is reported as a status line through the context.
    bool checkTimestamp(uint32_t raw);
    // The fast part of checkTimestamp: true, with the extended timestamp in ts, when checkTimestamp(raw) would
    // adjust nothing and report nothing; then takeTimestamp(ts) does what it would do. False when one of the
    // adjustments (or the missing context) applies: checkTimestamp has to run. Changes nothing.
    bool quietTimestamp(uint32_t raw, uint64_t& ts) const;
    // Counts ts as the next timestamp and updates the interval statistics.
    void takeTimestamp(uint64_t ts) { takeTimestampInto(*this, ts); }
    // takeTimestamp on anything with the same five fields (a state a group holds for its channels).
    template <class State>
    static void takeTimestampInto(State& state, uint64_t ts)
    {
        if (state.sampleCount > 0) {
            // A step back (the counter's jitter) is a negative step, not a huge one: compared as signed.
            const uint64_t step = ts - state.timestamp;
            if (int64_t(step) < int64_t(state.minInterval) || state.minInterval == UINT64_MAX)
                state.minInterval = step;
            if (int64_t(step) > int64_t(state.maxInterval))
                state.maxInterval = step;
            state.sumInterval += step;
        }
        ++state.sampleCount;
        state.timestamp = ts;
    }
    // Step 2 of the contract: "TS-Overflow for %1 handled." with name, through the context.
    void reportTimestampOverflow(const QString& name) const;

    uint8_t getReqNr() const { return reqNr; }
    void resetSampleCount() { sampleCount = 0; }

    uint8_t reqType = 0;      // entry type taken
    uint8_t reqNr = 0;        // interface index taken, where the channel selects by interface
    uint64_t timestamp = 0;   // microseconds; 0 before the first sample
    uint64_t sampleCount = 0; // timestamps taken
    uint64_t minInterval = UINT64_MAX;
    uint64_t sumInterval = 0;
    uint64_t maxInterval = 0;
    uint64_t valueU64 = 0;
    int64_t valueI64 = 0;
    float valueF32 = 0.0f;
    double valueF64 = 0.0;
    MDF4_Conversion_Context* context = nullptr; // set on every channel by the group factory
    // Payload bytes the channel reads at most from an entry it takes; shorter entries are not its values.
    uint32_t payloadNeed = 0;

protected:
    Interface_ExtractData() = default;
};

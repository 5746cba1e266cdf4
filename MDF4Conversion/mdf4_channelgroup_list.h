#pragma once
// MDF4_ChannelGroupList: the channel groups of one conversion and the routing of every raw-log entry to them.
//
// dispatchLogEntry offers an entry to the cyclic CPU-timestamp group, then to the groups that can take it, in
// list order, then to the metadata group. Before that, a timed entry moves the log's time (MDF4_LogTime); from one
// whose timestamp lies off the log's line on, the entries are held back, in order, until the judge (MDF4_LogJudge)
// has read enough timed entries after it to decide whether the log's time jumped (the entry is then dispatched, and
// the jump is said) or its timestamp is damaged (it is left out and counted for the groups that would have taken
// it, which finishLog reports). The log's first timed entries are held back so too. Which groups can take
// an entry comes from their routes (MDF4_ChannelGroup::addRoutes), indexed once by entry type, interface index and CAN
// identifier, so that a CAN frame meets only the groups of its message instead of every group of the log; the result is
// the same as offering every entry to every group.
//
// Staging: every few thousand entries the list looks at its groups' temporary files; once the log has run
// for a while (MDF4_BlockStore::settleMicroseconds past the smallest first timestamp) it fixes the store's start
// offset, and from then on stages the largest files (those past MDF4_BlockStore::stagingGroupBytes), so that
// their full blocks are compressed while the parse goes on, on setCompressionThreads(n) - 1 threads beside it
// (with one thread there is no staging).
//
// Owns the groups, the metadata group and the block store; destroying the list removes their temporary files.
// Used in the conversion worker's thread only.
#include "interface_mdf4_can_dbc.h"
#include "interface_metadata_debuginfos.h"
#include "mdf4_blockstore.h"
#include "mdf4_channelgroup.h"
#include "mdf4_cpu_timestamps.h"

#include <array>
#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>

class TerminalStruct;

class MDF4_ChannelGroupList {
public:
    explicit MDF4_ChannelGroupList(MDF4_Conversion_Context* context);
    ~MDF4_ChannelGroupList();
    MDF4_ChannelGroupList(const MDF4_ChannelGroupList&) = delete;
    MDF4_ChannelGroupList& operator=(const MDF4_ChannelGroupList&) = delete;

    // The factory's groups for the configuration, appended in its order; the routing index is rebuilt.
    void addChannelGroups(const TerminalStruct& cfg);
    // Takes groups made elsewhere (tests), appended in order.
    void addGroups(std::vector<std::unique_ptr<MDF4_ChannelGroup>> groups);

    void dispatchLogEntry(const StdLogEntry& entry)
    {
        // The log's time takes a timed entry first; from one far from it on, the entries wait (hold).
        if (m_steady ? entry.timed && !m_logTime->stepNear(entry.timestamp) : m_logTime != nullptr) {
            hold(entry);
            return;
        }
        dispatchCounted(entry);
    }
    // dispatchLogEntry for the entry of a CAN frame of eight payload bytes whose 24 bytes are at raw, without
    // an entry object where it is the common case (a standard identifier of one DBC group whose plan takes
    // the frame as it is, on the log's line, ahead of the group's last record): true once the entry went its
    // way. False with nothing done where it is not such a case before the log's time took it; where it turns
    // out not to be after that, the entry is rebuilt into entry and goes on as dispatchLogEntry would take it.
    Q_ALWAYS_INLINE bool takeFrameOf8(const uint8_t* raw, StdLogEntry& entry)
    {
        uint32_t identifier = 0;
        __builtin_memcpy(&identifier, raw + 12, 4);
        if (!m_steady || !m_firstNoted || (identifier & StdLogEntry::kExtendedIdFlag) != 0)
            return false;
        const int32_t at = m_canStandardAt[raw[5]];
        if (at < 0)
            return false;
        Interface_MDF4_CAN_DBC::FramePlan* const plan =
            m_soleStandardPlans[size_t(at) + (identifier & (kStandardIds - 1))];
        if (!plan || !Interface_MDF4_CAN_DBC::takesPlainFrame(*plan, raw[7]) || plan->interfaceIndex != raw[5]
            || plan->messageId != canIdentifierValue(identifier))
            return false;
        uint32_t timestamp = 0;
        __builtin_memcpy(&timestamp, raw + 8, 4);
        if (!m_logTime->stepNear(timestamp)) {
            entry.rebuild(raw, StdLogEntry::kFrameOf8Size);
            hold(entry);
            return true;
        }
        if (Interface_MDF4_CAN_DBC::takeAheadFrame(*plan, raw + 16, timestamp)) {
            if (plan->state.timestamp > m_cpu->latestTimestamp)
                m_cpu->latestTimestamp = plan->state.timestamp;
            if (++m_sinceStagingLook >= m_stagingLookInterval)
                lookForStaging();
        } else {
            entry.rebuild(raw, StdLogEntry::kFrameOf8Size);
            dispatchCounted(entry);
        }
        return true;
    }
    // At the end of the log: the entries still held back are judged by those that there are (an entry with none
    // after it is taken), and every group whose entries were left out for a damaged timestamp is named in a warning
    // with their number.
    void finishLog();
    // Threads that compress full blocks during the parse: the parsing one and n - 1 beside it (default 1: blocks
    // are compressed in the parsing thread as they fill). Takes effect before the first group is staged.
    void setCompressionThreads(int n) { m_compressionThreads = n; }

    const std::vector<std::unique_ptr<MDF4_ChannelGroup>>& groups() const { return m_groups; }
    // Whether a group of the list is routed the entry (by its type, interface and identifier).
    bool routes(const StdLogEntry& entry) const
    {
        const GroupRange range = groupsFor(entry);
        return range.begin != range.end;
    }
    Interface_MetaDataAndDebugInfos& metadata() { return *m_metadata; }

private:
    // A list of groups: positions [begin, end) of m_routed.
    struct GroupRange {
        uint32_t begin = 0;
        uint32_t end = 0;
    };
    struct CanSlot {
        uint64_t key = UINT64_MAX; // interface << 32 | canRouteKey; UINT64_MAX: a free slot
        GroupRange groups;
    };

    void dispatch(const StdLogEntry& entry);
    void dispatchCounted(const StdLogEntry& entry)
    {
        dispatch(entry);
        if (++m_sinceStagingLook >= m_stagingLookInterval)
            lookForStaging();
    }
    // Entries from the first timed one that the log's time did not take on, in the log's order.
    void hold(const StdLogEntry& entry);
    void append(const StdLogEntry& entry);
    // A step forward off the log's line (a silence of the whole log, a slower message going on where a faster one
    // stopped, the first frame of a cycle's bunch, or a damaged value) is the log's own once kConfirm timed entries
    // after it went on in order, whatever the time between them: a good entry lies at or after those before it
    // (behind by the jitter at most) and at or after its own message's last (by kOrderJitter at most). An entry that
    // breaks that order before (or goes round the counter from where watching began: out to a damaged value and
    // back) hands the entries held to the judge, as does the log's end where fewer than kConfirmAtEnd follow and
    // the step is longer than kEntryPrice for each entry from it on (nothing after them tells such entries from
    // damage: a reading pays for a step what it spans, and for each entry left out about 16.8 s, so that a value a
    // wrap off costs more than leaving out a burst of up to 256 entries).
    static constexpr uint32_t kConfirm = 257;
    static constexpr uint32_t kConfirmAtEnd = 3;
    static constexpr uint64_t kEntryPrice = uint64_t(1) << 24;
    static constexpr uint32_t kOrderJitter = uint32_t(MDF4_ChannelGroup::kPathJitter);
    // Whether a step of d (modulo 2^32) goes forward: less than half the counter.
    static bool forward(uint32_t d) { return d < uint32_t(MDF4_LogTime::kWrap / 2); }
    // Whether raw, d from the log's time `now` (modulo 2^32), looks like a restart of the logger's clock: a step back
    // further than the jitter to near the counter's start, and not one high bit (28 to 31) of the counter from going
    // on from now within the jitter (a burst of a flipped bit whose good values cross a power of two steps back so).
    // Watched like a step forward (the counter went round to it), so that restarts close together keep the entries
    // between them.
    static bool restart(uint32_t raw, uint32_t d, uint32_t now)
    {
        constexpr uint32_t jitter = MDF4_LogTime::kMaxJitter;
        if (raw > jitter || forward(d) || uint32_t(d + jitter) <= jitter)
            return false;
        for (int b = 28; b < 32; ++b) {
            if (uint32_t((raw ^ (1u << b)) - now) <= jitter)
                return false;
        }
        return true;
    }
    // Whether raw lies on from the counter `left` (at or after it, behind by the jitter at most) by less than
    // `step`, its distance from the entry before: back onto a line the log left rather than on from that entry.
    static bool backOnto(uint32_t raw, uint32_t left, uint32_t step)
    {
        const uint64_t jitter = MDF4_LogTime::kMaxJitter;
        return uint32_t(raw - left + uint32_t(jitter)) < step + jitter;
    }
    void watch(const StdLogEntry& entry);
    // Where the entry held last puts the log's time (the probe's), whether it stepped off the line (far), and
    // whether that confirms the step that waits.
    void placeHeld(bool far);
    // Takes the entries held up to the next step off the line after the first that waits (all: every one); false
    // with nothing taken where the log's start waits for the step after it.
    bool confirm(bool all);
    void judgeHeld();
    // Whether raw lies back onto a line the log left while watching (backOnto) rather than `step` on.
    bool backOntoLineLeft(uint32_t raw, uint32_t step) const;
    // Whether the step that waits at the log's end costs less than leaving out the entries from it on.
    bool endStepKept() const;
    uint64_t sourceKey(const StdLogEntry& entry) const
    {
        const uint64_t id = entry.type == StdLogEntry::kTypeCan ? entry.identifier : 0;
        return uint64_t(entry.type) << 40 | uint64_t(entry.interfaceIndex) << 32 | id;
    }
    // Dispatches the held entries that the judge has decided (and those without a timestamp between them); makes
    // room by deciding the first one when the judge or the held entries are full; at the end of the log (atEnd)
    // every entry held is decided.
    void release(bool atEnd);
    void popHeld();
    // A decided timed entry: taken (the log's time moves to where the judge placed it), or left out.
    void apply(const MDF4_LogJudge::Decision& decision, const StdLogEntry& entry);
    // The entry is left out: each group that would have taken it counts it, as plainly damaged or as possibly
    // damaged (nothing in the log could tell it from a good one).
    void leaveOut(const StdLogEntry& entry, bool plain);
    // A jump of the log's time by ahead µs is said. Said jumps wait for the next one: two that together come back
    // to the log's line modulo 2^32 are said as one stretch where the log's time may be off.
    void sayJump(uint64_t ahead);
    void flushJump();
    void lookForStaging();
    // The first timestamp any group took is said once (the rest of dispatch runs for every entry).
    Q_NEVER_INLINE void noteFirstTimestamp(const MDF4_ChannelGroup& group, uint64_t t);
    void buildIndex();
    GroupRange addRange(const std::vector<uint32_t>& groups);
    static uint64_t canMapKey(uint8_t interfaceIndex, int64_t canKey)
    {
        return (uint64_t(interfaceIndex) << 32) | uint64_t(canKey);
    }
    // Fibonacci hashing: the top bits of the product spread neighbouring identifiers over the table.
    static size_t canSlotOf(uint64_t key, int shift)
    {
        return shift >= 64 ? 0 : size_t((key * 0x9E3779B97F4A7C15ull) >> shift);
    }
    GroupRange groupsFor(const StdLogEntry& entry) const
    {
        const TypeRoutes& t = m_byType[entry.type];
        if (!t.used)
            return m_everyType;
        if (entry.type == StdLogEntry::kTypeCan && (entry.identifier & StdLogEntry::kExtendedIdFlag) == 0) {
            const int32_t at = m_canStandardAt[entry.interfaceIndex];
            if (at >= 0)
                return m_canStandard[size_t(at) + (entry.identifier & (kStandardIds - 1))];
        } else if (entry.type == StdLogEntry::kTypeCan && !m_canSlots.empty()) {
            const uint64_t key = canMapKey(entry.interfaceIndex, canRouteKey(entry.identifier));
            const size_t mask = m_canSlots.size() - 1;
            for (size_t at = canSlotOf(key, m_canShift);; at = (at + 1) & mask) {
                const CanSlot& slot = m_canSlots[at];
                if (slot.key == key)
                    return slot.groups;
                if (slot.key == UINT64_MAX)
                    break;
            }
        }
        return t.byInterface[entry.interfaceIndex];
    }

    MDF4_Conversion_Context* m_context;
    Interface_MDF4_CPU_Timestamps* m_cpu; // the context's (fixed with it)
    MDF4_LogTime* m_logTime = nullptr;    // the CPU-timestamp group's, where there is one
    // The judge of the entries off the log's line (where there is a log's time).
    std::unique_ptr<MDF4_LogJudge> m_judge;
    // Held entries: m_held[m_heldBegin, m_heldEnd), the slots kept for their payloads' storage. A deque: growing
    // it moves no entry (a copy would keep only the value of a CAN identifier, not its format flag).
    std::deque<StdLogEntry> m_held;
    size_t m_heldBegin = 0;
    size_t m_heldEnd = 0;
    bool m_steady = false; // the log's time is known and no entry is held back
    // Watching (watch): the entries held from a step off the log's line on, taken once those after them go on in
    // order.
    bool m_watching = false;
    bool m_judgeNext = false;        // the next entry held goes to the judge (the order broke while watching)
    MDF4_LogTime m_probe;            // the log's time as though the entries held were taken
    uint64_t m_watchFrom = 0;        // the log's time where watching began (or the last restart watched)
    uint32_t m_watchBegan = 0;       // the counter where watching began
    std::array<uint32_t, 8> m_linesLeft{}; // the counter before each of the last steps off the line watched
    size_t m_lineCount = 0;                // steps off the line since watching began
    bool m_restartWaits = false;           // a restart watched waits to be confirmed
    std::deque<uint64_t> m_heldAt;   // where each entry held puts the log's time
    std::deque<uint8_t> m_heldFar;   // and whether it stepped off the line
    size_t m_unconfirmed = SIZE_MAX; // the first entry held that stepped off the line and waits (SIZE_MAX: none)
    uint32_t m_after = 0;            // timed entries in order after it
    std::unordered_map<uint64_t, uint32_t> m_watchLast; // each message's last timestamp while watching
    std::deque<StdLogEntry> m_pending;                  // the entries held, on their way to the judge (judgeHeld)
    // A jump said last, waiting for the next (sayJump).
    struct SaidJump {
        bool waiting = false;
        uint64_t ahead = 0; // µs
        uint64_t after = 0; // µs of the log before it
        uint32_t left = 0;  // the log's time before it (low 32 bits)
        uint64_t at = 0;    // timed entries before it, taken or left out
    };
    SaidJump m_jump;
    // Declared before the groups: their temporary files give their blocks back to it when they go.
    std::unique_ptr<MDF4_BlockStore> m_store;
    int m_compressionThreads = 1;
    uint32_t m_sinceStagingLook = 0;
    const uint32_t m_stagingLookInterval = MDF4_BlockStore::stagingLookInterval();
    std::unique_ptr<Interface_MetaDataAndDebugInfos> m_metadata;
    std::vector<std::unique_ptr<MDF4_ChannelGroup>> m_groups;

    // A group of the index, with its frame plan where it is a DBC group that has one: then the entry goes to
    // the plan, and the group object is not touched (with many groups, what a frame touches is what costs).
    struct Routed {
        MDF4_ChannelGroup* group;
        Interface_MDF4_CAN_DBC::FramePlan* plan;
    };
    // Offers the entry to one routed group (its plan where it has one): whether it was taken.
    static bool take(const Routed& routed, const StdLogEntry& entry);
    // Every list of groups of the index, one after the other, each in list order.
    std::vector<Routed> m_routed;
    StdLogEntry m_retaken; // an entry a group takes again, with the timestamp the group gives
    // Per entry type: the groups for each interface index (none when the type has no route of its own: then
    // the groups that take every type), and for CAN the groups of each (interface, identifier), in a table
    // of open addressing (a power of two slots, at most half of them taken).
    struct TypeRoutes {
        bool used = false;
        std::vector<GroupRange> byInterface; // 256 when used
    };
    std::array<TypeRoutes, 256> m_byType;
    GroupRange m_everyType;
    std::vector<CanSlot> m_canSlots;
    int m_canShift = 64;
    // The same for standard identifiers as a flat table: 2048 ranges from m_canStandardAt[interface] on (-1: the
    // interface has no standard identifier of its own, its frames go to byInterface).
    static constexpr uint32_t kStandardIds = 2048;
    std::vector<GroupRange> m_canStandard;
    // For each of those, the frame plan of the range's one group where it has one (else null): takeFrameOf8's.
    std::vector<Interface_MDF4_CAN_DBC::FramePlan*> m_soleStandardPlans;
    bool m_firstNoted = false; // noteFirstTimestamp was called
    std::array<int32_t, 256> m_canStandardAt;
};

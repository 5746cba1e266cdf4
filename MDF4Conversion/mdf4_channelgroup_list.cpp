#include "mdf4_channelgroup_list.h"

#include "interface_mdf4_factory.h"
#include "mdf4_conversion_context.h"
#include "mdf4_cpu_timestamps.h"

#include <QDebug>

#include <algorithm>
#include <array>
#include <iterator>
#include <unordered_map>

namespace {

// Sorted union of two sorted lists of group indexes.
std::vector<uint32_t> merged(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
{
    std::vector<uint32_t> out;
    out.reserve(a.size() + b.size());
    std::set_union(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
    return out;
}

} // namespace

MDF4_ChannelGroupList::MDF4_ChannelGroupList(MDF4_Conversion_Context* context)
    : m_context(context), m_cpu(context ? context->cpuTimestamps : nullptr),
      m_metadata(std::make_unique<Interface_MetaDataAndDebugInfos>(context))
{
    m_canStandardAt.fill(-1);
    if (m_cpu) {
        m_logTime = &m_cpu->logTime;
        m_judge = std::make_unique<MDF4_LogJudge>();
    }
}

void MDF4_ChannelGroupList::append(const StdLogEntry& entry)
{
    if (m_heldEnd == m_held.size()) {
        // Moved to the front only where as many slots are free there as are held: moving them at every entry
        // while only a few were taken at the front would cost as many copies as entries held, each time.
        if (m_heldBegin > 0 && m_heldBegin >= m_heldEnd - m_heldBegin) {
            // To the front, into the slots there (assign keeps the identifier's format flag and reuses storage).
            for (size_t i = m_heldBegin; i < m_heldEnd; ++i) {
                m_held[i - m_heldBegin].assign(m_held[i]);
                m_heldAt[i - m_heldBegin] = m_heldAt[i];
                m_heldFar[i - m_heldBegin] = m_heldFar[i];
            }
            if (m_unconfirmed != SIZE_MAX)
                m_unconfirmed -= m_heldBegin;
            m_heldEnd -= m_heldBegin;
            m_heldBegin = 0;
        } else {
            m_held.emplace_back();
            m_heldAt.emplace_back();
            m_heldFar.emplace_back();
        }
    }
    m_heldAt[m_heldEnd] = 0;
    m_heldFar[m_heldEnd] = 0;
    m_held[m_heldEnd++].assign(entry);
}

void MDF4_ChannelGroupList::watch(const StdLogEntry& entry)
{
    append(entry);
    m_steady = false;
    if (!entry.timed)
        return;
    const uint32_t raw = entry.timestamp;
    const uint32_t d = raw - uint32_t(m_probe.now());
    // (Not back onto a line the log left while watching: the way back from damage. Nor at the log's start: a step
    // back after its first entries says that those were damaged.)
    const bool isRestart =
        m_logTime->known() && restart(raw, d, uint32_t(m_probe.now())) && !backOntoLineLeft(raw, 0u - d);
    const bool ahead = forward(d) || isRestart;
    bool inOrder = (ahead || uint32_t(d + MDF4_LogTime::kMaxJitter) <= MDF4_LogTime::kMaxJitter)
                   && (isRestart || m_probe.now() + (ahead ? d : 0) - m_watchFrom < MDF4_LogTime::kWrap / 2);
    const uint64_t key = sourceKey(entry);
    const auto last = m_watchLast.find(key);
    if (inOrder && !isRestart && last != m_watchLast.end() && int32_t(last->second - raw) > int32_t(kOrderJitter)
        && uint32_t(uint32_t(m_probe.now()) - last->second) <= MDF4_LogTime::kMaxJitter)
        inOrder = false;
    if (!inOrder) {
        judgeHeld();
        return;
    }
    m_watchLast[key] = raw;
    bool far = false;
    if (isRestart || !m_probe.stepNear(raw)) {
        // Back onto a line the log left while a restart waits: the restart was damage (zeros, a burst crossing the
        // counter's start), out and back.
        if (m_restartWaits && !isRestart && backOntoLineLeft(raw, d)) {
            judgeHeld();
            return;
        }
        far = true;
        m_linesLeft[m_lineCount++ % m_linesLeft.size()] = uint32_t(m_probe.now());
        m_restartWaits = m_restartWaits || isRestart;
        m_probe.takeAt(m_probe.now() + d, true);
        if (isRestart)
            m_watchFrom = m_probe.now();
    }
    placeHeld(far);
}

void MDF4_ChannelGroupList::placeHeld(bool far)
{
    m_heldAt[m_heldEnd - 1] = m_probe.now();
    m_heldFar[m_heldEnd - 1] = far;
    if (m_unconfirmed == SIZE_MAX) {
        if (far) {
            m_unconfirmed = m_heldEnd - 1;
            m_after = 0;
        }
    } else if (++m_after >= kConfirm) {
        confirm(false);
    }
    if (m_watching && m_unconfirmed == SIZE_MAX)
        confirm(true); // (nothing waits)
}

bool MDF4_ChannelGroupList::backOntoLineLeft(uint32_t raw, uint32_t step) const
{
    if (backOnto(raw, m_watchBegan, step))
        return true;
    for (size_t i = 0; i < std::min<size_t>(m_lineCount, m_linesLeft.size()); ++i) {
        if (backOnto(raw, m_linesLeft[i], step))
            return true;
    }
    return false;
}

void MDF4_ChannelGroupList::judgeHeld()
{
    // The judge reads the entries held from the first on, as though it had begun there.
    m_watching = false;
    m_unconfirmed = SIZE_MAX;
    // (Out of the held slots, which the judge fills again, into slots kept for their payloads' storage; a judge
    // that settles among them may see the order break again, and takes fresh ones then.)
    std::deque<StdLogEntry> pending;
    pending.swap(m_pending);
    const size_t count = m_heldEnd - m_heldBegin;
    if (pending.size() < count)
        pending.resize(count);
    for (size_t i = 0; i < count; ++i)
        pending[i].assign(m_held[m_heldBegin + i]);
    m_heldBegin = m_heldEnd = 0;
    m_judgeNext = true;
    for (size_t i = 0; i < count; ++i)
        dispatchLogEntry(pending[i]);
    if (m_pending.empty())
        m_pending.swap(pending);
}

bool MDF4_ChannelGroupList::confirm(bool all)
{
    size_t next = SIZE_MAX;
    if (!all) {
        uint32_t before = 0;
        uint32_t after = 0;
        for (size_t i = m_unconfirmed + 1; i < m_heldEnd; ++i) {
            if (next != SIZE_MAX && m_held[i].timed)
                ++after;
            else if (m_heldFar[i])
                next = i;
            else if (m_held[i].timed)
                ++before;
        }
        // The log's start goes before a step off its line after fewer entries than give the log a pace only with
        // that step: were the order to break after it, the judge would read the step without the log's pace.
        if (!m_logTime->known() && next != SIZE_MAX && before < MDF4_LogTime::kPaceSpan && after < kConfirm)
            return false;
        m_after = after;
    }
    if (!m_logTime->known())
        m_logTime->setLine(m_probe.line()); // (its first entries taken at the pace the watch measured)
    const size_t count = (next == SIZE_MAX ? m_heldEnd : next) - m_heldBegin;
    for (size_t n = 0; n < count; ++n) {
        const StdLogEntry& entry = m_held[m_heldBegin];
        if (entry.timed) {
            const uint64_t at = m_heldAt[m_heldBegin];
            const bool far = m_heldFar[m_heldBegin] != 0;
            if (!m_logTime->known()) {
                m_logTime->start(at);
            } else {
                // (A step taken before the log had a pace may lie on the line the pace measured since.)
                const uint64_t ahead = at - m_logTime->now();
                if (far && at > m_logTime->now() && ahead > MDF4_LogTime::kMaxJitter
                    && !(ahead < MDF4_LogTime::kWrap && m_logTime->line().step(1, uint32_t(ahead)).onLine))
                    sayJump(ahead);
                m_logTime->takeAt(at, far);
            }
        }
        dispatchCounted(entry);
        popHeld();
    }
    if (next != SIZE_MAX)
        next = m_heldBegin; // (the step that waits is the first held now)
    m_unconfirmed = next;
    if (next == SIZE_MAX) {
        m_watching = false;
        m_restartWaits = false;
        m_steady = m_heldBegin == m_heldEnd;
    }
    return true;
}

void MDF4_ChannelGroupList::hold(const StdLogEntry& entry)
{
    if (m_watching) {
        watch(entry);
        return;
    }
    if (!m_judge->active()) {
        if (!entry.timed) {
            dispatchCounted(entry); // nothing held: nothing to wait for
            return;
        }
        const uint32_t d = entry.timestamp - uint32_t(m_logTime->now());
        const bool judgeIt = m_judgeNext;
        m_judgeNext = false;
        const bool known = m_logTime->known();
        if (!judgeIt && (!known || forward(d) || restart(entry.timestamp, d, uint32_t(m_logTime->now())))) {
            m_watching = true;
            m_restartWaits = false;
            m_lineCount = 0;
            m_watchLast.clear();
            m_unconfirmed = SIZE_MAX;
            if (known) {
                m_probe = *m_logTime;
                m_watchFrom = m_logTime->now();
                m_watchBegan = uint32_t(m_watchFrom);
                watch(entry);
                return;
            }
            // The log's first entry: the log's start waits like a step off its line.
            append(entry);
            m_probe = MDF4_LogTime();
            m_probe.start(entry.timestamp);
            m_watchFrom = m_probe.now();
            m_watchBegan = entry.timestamp;
            m_watchLast[sourceKey(entry)] = entry.timestamp;
            placeHeld(true);
            m_steady = false;
            return;
        }
        m_judge->begin(*m_logTime, m_logTime->entries());
    }
    append(entry);
    if (entry.timed)
        m_judge->add(entry.timestamp, sourceKey(entry));
    m_steady = false;
    release(false);
}

void MDF4_ChannelGroupList::popHeld()
{
    if (++m_heldBegin == m_heldEnd)
        m_heldBegin = m_heldEnd = 0;
}

void MDF4_ChannelGroupList::release(bool atEnd)
{
    // Entries without a timestamp between timed ones are held too, so that every entry still reaches the groups in
    // the log's order; kMaxHeld of them at most (an entry holds up to 64 KB).
    constexpr size_t kMaxHeld = 2 * MDF4_LogJudge::kCapacity;
    if (atEnd)
        m_judge->finish();
    for (;;) {
        while (m_heldBegin != m_heldEnd) {
            const StdLogEntry& entry = m_held[m_heldBegin];
            if (entry.timed) {
                if (!m_judge->hasDecision())
                    break;
                apply(m_judge->takeDecision(), entry);
            } else {
                dispatchCounted(entry);
            }
            popHeld();
        }
        if (atEnd || !(m_judge->full() || m_heldEnd - m_heldBegin >= kMaxHeld))
            break;
        m_judge->decideFront();
    }
    if (m_heldBegin == m_heldEnd && (atEnd || m_judge->settled())) {
        m_judge->end();
        m_steady = m_logTime->known();
    }
}

void MDF4_ChannelGroupList::apply(const MDF4_LogJudge::Decision& decision, const StdLogEntry& entry)
{
    if (!decision.keep) {
        m_logTime->leaveOut();
        leaveOut(entry, decision.plain);
        return;
    }
    if (decision.first) {
        m_logTime->setLine(m_judge->line());
        m_logTime->start(entry.timestamp);
    } else {
        // (A step within the jitter moves no record: the log's time always went so far without a word.)
        if (decision.jump && decision.now - m_logTime->now() > MDF4_LogTime::kMaxJitter)
            sayJump(decision.now - m_logTime->now());
        m_logTime->takeAt(decision.now, decision.jump);
    }
    dispatchCounted(entry);
}

void MDF4_ChannelGroupList::sayJump(uint64_t ahead)
{
    const uint64_t at = m_logTime->entries();
    if (m_jump.waiting) {
        // Back on the line the last jump left (where the log would be had it gone on at its pace), from the entry
        // before that jump.
        if (m_logTime->line().follows(at - m_jump.at + 1, uint32_t(m_logTime->now() + ahead) - m_jump.left)) {
            const uint64_t entries = at - m_jump.at;
            m_context->reportWarning(toUtf8(
                QStringLiteral("The log's time jumps %1 s forward after %2 s of the log and comes back to its line %3 "
                               "entries later: a burst of more damaged timestamps than the log's time can tell (%4 "
                               "at most), or a silence of the whole log followed by a restart of the logger's clock. "
                               "The records of those entries may lie %1 s late, and those after them %5 s late: "
                               "please check them.")
                    .arg(QString::number(double(m_jump.ahead) / 1e6, 'f', 6))
                    .arg(QString::number(double(m_jump.after) / 1e6, 'f', 6))
                    .arg(entries)
                    .arg(MDF4_LogJudge::kMaxBurst)
                    .arg(QString::number(double(m_jump.ahead + ahead) / 1e6, 'f', 6))));
            m_jump.waiting = false;
            return;
        }
        flushJump();
    }
    m_jump.waiting = true;
    m_jump.ahead = ahead;
    m_jump.after = m_logTime->now() - m_logTime->first();
    m_jump.left = uint32_t(m_logTime->now());
    m_jump.at = at;
}

void MDF4_ChannelGroupList::flushJump()
{
    if (!m_jump.waiting)
        return;
    m_jump.waiting = false;
    // A silence of the whole log, a restart of the logger's clock and a damaged timestamp that the entries after it
    // agree with look alike here: the user is told where the log's time moved, and how far, to check it.
    m_context->reportWarning(
        toUtf8(QStringLiteral("The log's time jumps %1 s forward after %2 s of the log (a silence of the whole "
                              "log, a restart of the logger's clock or a damaged timestamp, which the log "
                              "cannot tell apart): please check the records from there on.")
                   .arg(QString::number(double(m_jump.ahead) / 1e6, 'f', 6))
                   .arg(QString::number(double(m_jump.after) / 1e6, 'f', 6))));
}

void MDF4_ChannelGroupList::leaveOut(const StdLogEntry& entry, bool plain)
{
    qDebug().noquote() << QStringLiteral("An entry of type %1 (interface %2) with the timestamp %3 is left out: the "
                                         "log's time is %4.")
                              .arg(entry.type)
                              .arg(entry.interfaceIndex)
                              .arg(entry.timestamp)
                              .arg(m_logTime->now());
    const auto count = [plain](MDF4_ChannelGroup& group) {
        ++(plain ? group.damagedTimestamps : group.possiblyDamagedTimestamps);
    };
    if (m_cpu && m_cpu->ownsEntry(&entry))
        count(*m_cpu);
    const GroupRange range = groupsFor(entry);
    for (uint32_t i = range.begin; i < range.end; ++i) {
        MDF4_ChannelGroup& group = *m_routed[i].group;
        if (group.ownsEntry(&entry))
            count(group);
    }
}

bool MDF4_ChannelGroupList::endStepKept() const
{
    if (!m_logTime->known())
        return true;
    uint64_t before = m_logTime->now();
    for (size_t i = m_heldBegin; i < m_unconfirmed; ++i) {
        if (m_held[i].timed)
            before = m_heldAt[i];
    }
    return m_heldAt[m_unconfirmed] - before < uint64_t(m_after + 1) * kEntryPrice;
}

void MDF4_ChannelGroupList::finishLog()
{
    if (m_logTime) {
        while (m_watching && m_unconfirmed != SIZE_MAX && (m_after >= kConfirmAtEnd || endStepKept())) {
            if (!confirm(false))
                break; // (the log's start waits for a step that nothing confirms: the judge reads it)
        }
        if (m_watching)
            judgeHeld();
        if (m_judge->active())
            release(true);
        flushJump();
    }
    if (!m_cpu)
        return;
    std::vector<const MDF4_ChannelGroup*> groups{m_cpu};
    for (const auto& group : m_groups)
        groups.push_back(group.get());
    for (const MDF4_ChannelGroup* group : groups) {
        if (group->damagedTimestamps != 0) {
            m_context->reportWarning(toUtf8(QStringLiteral("%1 entries of %2 had a damaged timestamp and were left out.")
                                                .arg(group->damagedTimestamps)
                                                .arg(group->name)));
        }
        if (group->jitteredTimestamps != 0) {
            m_context->reportWarning(
                toUtf8(QStringLiteral("%1 entries of %2 lay up to %3 µs before the entry of theirs before them (a "
                                      "jitter of the logger's paths) and were recorded 1 µs after it.")
                           .arg(group->jitteredTimestamps)
                           .arg(group->name)
                           .arg(MDF4_ChannelGroup::kPathJitter)));
        }
        if (group->possiblyDamagedTimestamps != 0) {
            m_context->reportWarning(
                toUtf8(QStringLiteral("%1 entries of %2 were left out as possibly damaged: their timestamps lie far "
                                      "from the log's time, and nothing after them in the log tells them from good "
                                      "ones.")
                           .arg(group->possiblyDamagedTimestamps)
                           .arg(group->name)));
        }
    }
}

MDF4_ChannelGroupList::~MDF4_ChannelGroupList()
{
    m_groups.clear();
    m_metadata.reset();
    m_store.reset();
}

void MDF4_ChannelGroupList::lookForStaging()
{
    m_sinceStagingLook = 0;
    Interface_MDF4_CPU_Timestamps* const cpu = m_cpu;
    if (!cpu || m_context->hasFailed())
        return;
    if (!m_store) {
        m_store = std::make_unique<MDF4_BlockStore>(m_context, m_compressionThreads);
        // A staged group whose first block fills before the log has run long enough takes the offset that the
        // groups give so far.
        m_store->setStartOffsetSource([this] {
            uint64_t first = UINT64_MAX;
            for (const auto& group : m_groups) {
                uint64_t t = 0;
                if (group->tmpFile && !group->dataChannels.empty() && group->tmpFile->peekFirstTimestamp(t))
                    first = std::min(first, t);
            }
            return first == UINT64_MAX ? 0 : first;
        });
    }
    if (!m_store->hasStartOffset()) {
        // Groups are staged before the offset is fixed: their records wait in their blocks until it is.
        uint64_t first = UINT64_MAX;
        size_t growing = 0; // the groups that will be staged soon
        for (const auto& group : m_groups) {
            if (group->tmpFile && group->tmpFile->size() > 0 && !group->dataChannels.empty()) {
                first = std::min(first, group->tmpFile->readFirstTimestamp());
                growing += group->tmpFile->size() >= MDF4_BlockStore::stagingGroupBytes() / 2;
            }
        }
        m_store->expectStagings(std::min(growing, MDF4_BlockStore::kMaxStaged));
        if (first != UINT64_MAX && cpu->latestTimestamp >= first + MDF4_BlockStore::settleMicroseconds())
            m_store->setStartOffset(first);
    }
    if (!m_store->hasFreeSlot())
        return;
    // The largest files first: they hold the most blocks.
    struct Candidate {
        MDF4_TmpFile* tmp;
        uint64_t recordSize;
        size_t rank;
    };
    std::vector<Candidate> candidates;
    for (size_t g = 0; g < m_groups.size(); ++g) {
        const MDF4_ChannelGroup& group = *m_groups[g];
        MDF4_TmpFile* tmp = group.tmpFile.get();
        if (tmp && !tmp->isStaged() && !group.dataChannels.empty()
            && tmp->size() >= std::max<uint64_t>(MDF4_BlockStore::stagingGroupBytes(), 1))
            candidates.push_back({tmp, group.recordSize(), g});
    }
    std::sort(candidates.begin(), candidates.end(),
              [](const Candidate& a, const Candidate& b) { return a.tmp->size() > b.tmp->size(); });
    for (size_t c = 0; c < candidates.size() && m_store->hasFreeSlot(); ++c) {
        if (!m_store->hasReadyBuffer()) {
            // The rest are staged at a later look, once their buffers are ready.
            m_store->expectStagings(m_store->stagedGroups() + candidates.size() - c);
            break;
        }
        candidates[c].tmp->startStaging(m_store.get(), uint32_t(candidates[c].recordSize), candidates[c].rank);
    }
}

void MDF4_ChannelGroupList::addChannelGroups(const TerminalStruct& cfg)
{
    addGroups(createChannelGroups(m_context, cfg));
}

void MDF4_ChannelGroupList::addGroups(std::vector<std::unique_ptr<MDF4_ChannelGroup>> groups)
{
    for (auto& g : groups)
        m_groups.push_back(std::move(g));
    buildIndex();
}

MDF4_ChannelGroupList::GroupRange MDF4_ChannelGroupList::addRange(const std::vector<uint32_t>& groups)
{
    GroupRange range;
    range.begin = uint32_t(m_routed.size());
    for (const uint32_t g : groups) {
        MDF4_ChannelGroup* group = m_groups[g].get();
        auto* dbc = dynamic_cast<Interface_MDF4_CAN_DBC*>(group);
        m_routed.push_back({group, dbc ? dbc->framePlan() : nullptr});
    }
    range.end = uint32_t(m_routed.size());
    return range;
}

void MDF4_ChannelGroupList::buildIndex()
{
    for (auto& t : m_byType)
        t = TypeRoutes();
    m_routed.clear();
    m_canSlots.clear();
    m_canShift = 64;
    m_canStandard.clear();
    m_soleStandardPlans.clear();
    m_canStandardAt.fill(-1);

    // First pass: which groups take every type, and which types have routes of their own.
    std::vector<uint32_t> everyType;
    std::vector<std::vector<MDF4_Route>> routes(m_groups.size());
    for (uint32_t g = 0; g < m_groups.size(); ++g) {
        m_groups[g]->addRoutes(routes[g]);
        for (const MDF4_Route& r : routes[g]) {
            if (r.type == 0) {
                everyType.push_back(g);
                break;
            }
        }
        for (const MDF4_Route& r : routes[g]) {
            if (r.type != 0)
                m_byType[r.type].used = true;
        }
    }
    std::array<std::vector<std::vector<uint32_t>>, 256> byType;
    for (size_t t = 0; t < byType.size(); ++t) {
        if (m_byType[t].used)
            byType[t].assign(256, everyType);
    }
    // Second pass: a group joins the lists its routes cover, kept in list order.
    std::unordered_map<uint64_t, std::vector<uint32_t>> canOnly;
    for (uint32_t g = 0; g < m_groups.size(); ++g) {
        for (const MDF4_Route& r : routes[g]) {
            if (r.type == 0)
                continue;
            auto& lists = byType[r.type];
            if (r.type == StdLogEntry::kTypeCan && r.canKey >= 0 && r.interfaceIndex >= 0) {
                auto& list = canOnly[MDF4_ChannelGroupList::canMapKey(uint8_t(r.interfaceIndex), r.canKey)];
                if (list.empty() || list.back() != g)
                    list.push_back(g);
                continue;
            }
            for (int i = 0; i < 256; ++i) {
                if (r.interfaceIndex >= 0 && r.interfaceIndex != i)
                    continue;
                auto& list = lists[size_t(i)];
                if (std::find(list.begin(), list.end(), g) == list.end())
                    list.insert(std::upper_bound(list.begin(), list.end(), g), g);
            }
        }
    }

    // The lists into one array; equal neighbours (most interfaces of a type) share their range.
    m_everyType = addRange(everyType);
    for (size_t t = 0; t < byType.size(); ++t) {
        if (!m_byType[t].used)
            continue;
        auto& ranges = m_byType[t].byInterface;
        ranges.resize(256);
        for (size_t i = 0; i < 256; ++i) {
            const auto& list = byType[t][i];
            if (list == everyType)
                ranges[i] = m_everyType;
            else if (i > 0 && list == byType[t][i - 1])
                ranges[i] = ranges[i - 1];
            else
                ranges[i] = addRange(list);
        }
    }
    // A frame of an indexed identifier meets its message's groups and the interface's unindexed ones.
    if (canOnly.empty())
        return;
    size_t slotCount = 16;
    m_canShift = 60;
    while (slotCount < 2 * canOnly.size()) {
        slotCount *= 2;
        --m_canShift;
    }
    m_canSlots.assign(slotCount, CanSlot());
    for (const auto& entry : canOnly) {
        CanSlot slot;
        slot.key = entry.first;
        slot.groups = addRange(merged(entry.second, byType[StdLogEntry::kTypeCan][size_t(entry.first >> 32)]));
        size_t at = MDF4_ChannelGroupList::canSlotOf(slot.key, m_canShift);
        while (m_canSlots[at].key != UINT64_MAX)
            at = (at + 1) & (slotCount - 1);
        m_canSlots[at] = slot;
    }
    // Standard identifiers, most frames of most logs, are looked up directly: for each interface with any of them
    // indexed, the groups of each of the 2048.
    for (const CanSlot& slot : m_canSlots) {
        if (slot.key == UINT64_MAX || (slot.key & StdLogEntry::kExtendedIdFlag) != 0)
            continue;
        const size_t iface = size_t(slot.key >> 32);
        if (m_canStandardAt[iface] < 0) {
            m_canStandardAt[iface] = int32_t(m_canStandard.size());
            m_canStandard.resize(m_canStandard.size() + kStandardIds,
                                 m_byType[StdLogEntry::kTypeCan].byInterface[iface]);
        }
        m_canStandard[size_t(m_canStandardAt[iface]) + (slot.key & (kStandardIds - 1))] = slot.groups;
    }
    m_soleStandardPlans.reserve(m_canStandard.size());
    for (const GroupRange& range : m_canStandard)
        m_soleStandardPlans.push_back(range.end - range.begin == 1 ? m_routed[range.begin].plan : nullptr);
}

void MDF4_ChannelGroupList::dispatch(const StdLogEntry& entry)
{
    Interface_MDF4_CPU_Timestamps* const cpu = m_cpu;
    if (cpu && entry.type == Interface_MDF4_CPU_Timestamps::kEntryType)
        cpu->processLogEntry(&entry);
    const GroupRange range = groupsFor(entry);
    for (uint32_t i = range.begin; i < range.end; ++i) {
        const Routed& routed = m_routed[i];
        if (!take(routed, entry)) {
            // The group may take it again: just after its last record (a jitter of the paths), or as it is once the
            // last record, a value ahead, went back.
            uint32_t raw = 0;
            if (!routed.group->retakeAt(&entry, raw))
                continue;
            m_retaken.assign(entry);
            m_retaken.timestamp = raw;
            if (!take(routed, m_retaken))
                continue;
        }
        if (!cpu)
            continue;
        const uint64_t t = routed.plan && routed.plan->current ? routed.plan->state.timestamp
                                                               : routed.group->getTimestamp();
        if (t > cpu->latestTimestamp)
            cpu->latestTimestamp = t;
        if (cpu->firstTimestamps.empty())
            noteFirstTimestamp(*routed.group, t);
    }
    if (Interface_MetaDataAndDebugInfos::takesType(entry.type))
        m_metadata->processLogEntry(&entry);
}

bool MDF4_ChannelGroupList::take(const Routed& routed, const StdLogEntry& entry)
{
    if (routed.plan && routed.plan->current)
        return Interface_MDF4_CAN_DBC::takeFrame(*routed.plan, entry);
    return routed.group->processLogEntry(&entry);
}

void MDF4_ChannelGroupList::noteFirstTimestamp(const MDF4_ChannelGroup& group, uint64_t t)
{
    const QString channel = group.dataChannels.empty() ? QStringLiteral("Unknown") : group.dataChannels.front()->name;
    m_context->reportStatus(toUtf8(QStringLiteral("First Extracted Timestamp from Signal: %1 - %2 usec")
                                       .arg(group.name + QLatin1Char('-') + channel)
                                       .arg(t)));
    m_cpu->firstTimestamps.push_back(t);
    m_firstNoted = true;
}

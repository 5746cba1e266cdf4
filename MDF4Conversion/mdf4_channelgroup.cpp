#include "mdf4_channelgroup.h"

#include "mdf4_conversion_context.h"
#include "mdf4_cpu_timestamps.h"
#include "stdlogentry.h"

#include <algorithm>

namespace {

// The timestamp and interval statistics of one channel (or held state) into another.
template <class To, class From>
void copyTimestampState(To& to, const From& from)
{
    to.timestamp = from.timestamp;
    to.sampleCount = from.sampleCount;
    to.minInterval = from.minInterval;
    to.maxInterval = from.maxInterval;
    to.sumInterval = from.sumInterval;
}

} // namespace

MDF4_ChannelGroup::MDF4_ChannelGroup(MDF4_Conversion_Context* context) : context(context)
{
    // Every group names itself after its base is built, so the file's copy of the name stays empty.
    if (context)
        tmpFile = std::make_unique<MDF4_TmpFile>(context, name);
}

MDF4_ChannelGroup::~MDF4_ChannelGroup() = default;

uint64_t MDF4_ChannelGroup::recordSize() const
{
    uint64_t size = 8;
    for (const auto& channel : dataChannels)
        size += channel->byteSize;
    return size;
}

void MDF4_ChannelGroup::appendTimestamp(uint64_t value)
{
    for (int i = 0; i < 8; ++i)
        recordBuffer.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

bool MDF4_ChannelGroup::writeRecordBuffer()
{
    if (!tmpFile)
        return false;
    // A record of another size would shift every record behind it in the file.
    if (!MDF4_CONVERSION_INVARIANT(context, recordBuffer.size() == recordSize(),
                                   "Extracted data-size have to match a channel-grp record-sample in size."))
        return false;
    return tmpFile->writeRecord(recordBuffer.data(), recordBuffer.size());
}

void MDF4_ChannelGroup::syncChannels()
{
    if (!m_held || !m_held->channelsBehind)
        return;
    m_held->channelsBehind = false;
    for (const auto& channel : dataChannels)
        copyTimestampState(*channel, *m_held);
}

void MDF4_ChannelGroup::holdTimestamps(TimestampState* state)
{
    releaseTimestamps();
    m_held = state;
    takeFirstChannelsState();
}

void MDF4_ChannelGroup::releaseTimestamps()
{
    syncChannels();
    m_held = nullptr;
}

void MDF4_ChannelGroup::checkHeldTimestamps(uint32_t raw)
{
    syncChannels();
    for (const auto& channel : dataChannels) {
        if (channel->checkTimestamp(raw))
            channel->reportTimestampOverflow(channel->name);
    }
    takeFirstChannelsState();
}

void MDF4_ChannelGroup::takeFirstChannelsState()
{
    copyTimestampState(*m_held, *dataChannels.front());
    m_held->channelsBehind = false;
}

bool MDF4_ChannelGroup::channelsInStep()
{
    syncChannels();
    if (dataChannels.empty() || !dataChannels.front()->context)
        return false;
    const MDF4_DataChannel& first = *dataChannels.front();
    for (const auto& channel : dataChannels) {
        const MDF4_DataChannel& c = *channel;
        if (c.context != first.context || c.timestamp != first.timestamp || c.sampleCount != first.sampleCount
            || c.minInterval != first.minInterval || c.maxInterval != first.maxInterval
            || c.sumInterval != first.sumInterval)
            return false;
    }
    return true;
}

void MDF4_ChannelGroup::addRoutes(std::vector<MDF4_Route>& routes) const
{
    MDF4_Route route;
    route.type = recordTypeFilter;
    routes.push_back(route);
}

bool MDF4_ChannelGroup::ownsEntry(const StdLogEntry* entry) const
{
    if (recordTypeFilter != 0 && recordTypeFilter != entry->type)
        return false;
    return std::any_of(dataChannels.begin(), dataChannels.end(),
                       [entry](const auto& channel) { return channel->matchesEntry(entry); });
}

void MDF4_ChannelGroup::addCanValueRoutes(std::vector<MDF4_Route>& routes, uint8_t interfaceIndex, uint32_t value)
{
    MDF4_Route route;
    route.type = 1;
    route.interfaceIndex = interfaceIndex;
    if (value <= 0x7FFu) {
        route.canKey = canRouteKey(value);
        routes.push_back(route);
    }
    if (value <= 0x1FFFFFFFu) {
        route.canKey = canRouteKey(value | StdLogEntry::kExtendedIdFlag);
        routes.push_back(route);
    }
}

void MDF4_ChannelGroup::warnShortPayload(uint64_t need)
{
    if (m_shortPayloadWarned || !context)
        return;
    m_shortPayloadWarned = true;
    context->reportWarning(toUtf8(QStringLiteral("Channel-group %1: entries with less than %2 payload bytes are "
                                                 "skipped.")
                                      .arg(name)
                                      .arg(need)));
}

bool MDF4_ChannelGroup::processLogEntry(const StdLogEntry* entry)
{
    if (recordTypeFilter != 0 && recordTypeFilter != entry->type)
        return false;
    if (dataChannels.empty())
        return false;
    if (m_needChannels != dataChannels.size()) {
        m_payloadNeed = 0;
        for (const auto& channel : dataChannels)
            m_payloadNeed = std::max<uint64_t>(m_payloadNeed, channel->payloadNeed);
        m_needChannels = dataChannels.size();
    }
    const bool shortEntry = skipShortPayload(entry, m_payloadNeed, [&] {
        for (const auto& channel : dataChannels) {
            if (channel->matchesEntry(entry))
                return true;
        }
        return false;
    });
    if (shortEntry)
        return false;
    return extractRecord(entry);
}

bool MDF4_ChannelGroup::leftOutOfOrder(const StdLogEntry* entry)
{
    if (!entry->timed || getSampleCount() == 0 || !context || !context->cpuTimestamps)
        return false;
    const MDF4_LogTime& time = context->cpuTimestamps->logTime;
    const uint64_t at = time.known() ? time.place(entry->timestamp) : 0;
    const uint64_t last = getTimestamp();
    if (!time.known() || at > last || !ownsEntry(entry))
        return false;
    const bool behind = at < last && last != m_movedTo;
    // One entry of a message behind its previous one by less than the paths' jitter is good; a run of them (the
    // same value again and again) is not, hence the last moved record is not moved past again.
    if (behind && last - at <= kPathJitter) {
        ++jitteredTimestamps;
        m_movedTo = last + 1;
        m_retakeRaw = uint32_t(m_movedTo);
        m_retake = entry;
        return true;
    }
    ++damagedTimestamps;
    if (m_outAfter != getSampleCount()) {
        m_outAfter = getSampleCount();
        m_outRun = 0;
    }
    uint64_t given = behind ? giveBackLast(at) : 0;
    if (given == 0 && behind)
        given = giveBackBeforeRun(at);
    if (given > 0) {
        damagedTimestamps += given - 1; // (the entry counted above is taken again)
        m_retakeRaw = entry->timestamp;
        m_retake = entry;
    } else {
        m_outAt[0] = m_outAt[1];
        m_outAt[1] = at;
        ++m_outRun;
    }
    return true;
}

uint64_t MDF4_ChannelGroup::giveBackBeforeRun(uint64_t at)
{
    // The third entry of the message in a row behind the group's first records (up to kGiveBack: nothing before them
    // to step from), the three at one steady step (within half a step): the message goes on at its own pace behind
    // them, as it would not for values ahead of them that the log's time took. Those records go; the two entries
    // before this one stay left out. (Further on, the step before the records tells, giveBackLast.)
    if (m_outRun < 2 || !tmpFile)
        return 0;
    const uint64_t first = m_outAt[0];
    const uint64_t second = m_outAt[1];
    if (!(first < second && second < at))
        return 0;
    const uint64_t step = second - first;
    const uint64_t next = at - second;
    if ((step > next ? step - next : next - step) * 2 > step)
        return 0;
    const uint64_t count = getSampleCount();
    const size_t size = size_t(recordSize());
    uint64_t before[kGiveBack + 1] = {};
    if (count > kGiveBack || !tmpFile->lastInBuffer(size, size_t(count), before)
        || (count >= 2 && before[count - 2] <= first))
        return 0;
    return takeBackLast(count, 0);
}

uint64_t MDF4_ChannelGroup::giveBackLast(uint64_t at)
{
    // The entry lies behind the last records and on from the one before them: either it is damaged (behind) or
    // those were (ahead). A value ahead costs every entry of its message up to it where it stays, one where it goes;
    // a value behind one either way. The message's step before tells which: where the entry lies on from the record
    // before them by one step for each of them and each entry left out since (within half a step), those records
    // stood in for the entries between and go (were they good, the entry would lie after them). Wherever the log's
    // time stands: a burst of values ahead moves it along, and a message written late lies behind it anyway.
    if (!tmpFile)
        return 0;
    const size_t size = size_t(recordSize());
    uint64_t before[kGiveBack + 1] = {}; // before[i]: the record i + 1 records before the last
    uint64_t ahead = 1;                  // records that the entry lies behind
    while (true) {
        if (!tmpFile->lastInBuffer(size, size_t(ahead) + 2, before))
            return 0;
        if (before[ahead - 1] < at)
            break;
        if (++ahead > kGiveBack)
            return 0;
    }
    const uint64_t previous = before[ahead - 1];
    if (before[ahead] >= previous)
        return 0;
    const uint64_t step = previous - before[ahead];
    const uint64_t steps = (at - previous + step / 2) / step;
    const uint64_t off = at - previous > steps * step ? at - previous - steps * step : steps * step - (at - previous);
    if (off * 2 > step || steps < ahead + 1 || steps > ahead + 1 + m_outRun)
        return 0;
    return takeBackLast(ahead, previous);
}

uint64_t MDF4_ChannelGroup::takeBackLast(uint64_t count, uint64_t previous)
{
    // Channels on their own took the last records all together only where they stand in step.
    if (!m_held && !channelsInStep())
        return 0;
    const uint64_t last = getTimestamp();
    const bool none = count == getSampleCount();
    for (uint64_t i = 0; i < count; ++i)
        tmpFile->takeBackLast(size_t(recordSize()));
    // (The smallest and largest step between records keep the steps to them: they are not kept per record; a group
    // left without records starts them anew.)
    const auto takeBack = [&](auto& state) {
        state.sumInterval = none ? 0 : state.sumInterval - (last - previous);
        state.sampleCount -= count;
        state.timestamp = previous;
        if (none) {
            state.minInterval = UINT64_MAX;
            state.maxInterval = 0;
        }
    };
    if (m_held) {
        takeBack(*m_held);
        m_held->channelsBehind = true;
    } else {
        for (const auto& channel : dataChannels)
            takeBack(*channel);
    }
    return count;
}

bool MDF4_ChannelGroup::extractRecord(const StdLogEntry* entry)
{
    if (leftOutOfOrder(entry))
        return false;
    // The timestamp goes in front once the channels have run; its 8 bytes are kept free meanwhile.
    recordBuffer.assign(8, 0);
    bool taken = false;
    for (const auto& channel : dataChannels) {
        if (channel->extractData(entry, recordBuffer))
            taken = true;
    }
    if (!taken)
        return false;
    const uint64_t ts = dataChannels.front()->timestamp;
    for (int i = 0; i < 8; ++i)
        recordBuffer[i] = static_cast<uint8_t>(ts >> (8 * i));
    writeRecordBuffer();
    return true;
}

QString MDF4_ChannelGroup::getChannelNames(const MDF4_ChannelGroup* group)
{
    QString names;
    if (!group)
        return names;
    for (const auto& channel : group->dataChannels)
        names += channel->name + QStringLiteral(";  ");
    return names;
}

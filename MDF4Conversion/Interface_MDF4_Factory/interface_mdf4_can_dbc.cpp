/*
 * Turns the frames of a CAN message into records of an eight-byte timestamp followed by the
 * signals' raw values. The constructors fix what a frame must match; the first entry then makes
 * the group check that its channels agree and lay out one plan block with field offsets, read
 * plans and a shared timestamp state, through which further frames go. A group that cannot be
 * planned uses the base class, which works channel by channel. Frames of another length are only
 * counted on the way, so the warnings about them have to be asked for after the entries were
 * processed.
 */
#include "interface_mdf4_can_dbc.h"

#include "bitextract.h"
#include "mdf4_conversion_context.h"
#include "mdf4_cpu_timestamps.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <type_traits>

namespace {

// Rounds up to the next integer width: 12 bits take 2 bytes, 17 take 4, and more than 32 take 8.
uint32_t sizeForLength(int32_t bits)
{
    if (bits <= 8)
        return 1;
    if (bits <= 16)
        return 2;
    if (bits <= 32)
        return 4;
    return 8;
}

// Value types 2 and 3 are stored as float and double, so their width is fixed whatever bitLength
// says.
uint32_t byteSizeOf(const StreamingClass_DBC_Signal& s)
{
    if (s.valueType == 2)
        return 4;
    if (s.valueType == 3)
        return 8;
    return sizeForLength(s.bitLength);
}

// MDF4 codes for little-endian data: 0 unsigned integer, 2 signed integer, 4 IEEE float. Float and
// double share a code and are told apart by their byte size.
uint8_t dataTypeOf(const StreamingClass_DBC_Signal& s)
{
    switch (s.valueType) {
    case 1:
        return 2;
    case 2:
    case 3:
        return 4;
    default:
        return 0;
    }
}

// A DBC value's byteSize bytes at out, read with the raw readers: the value in the machine's order, which is the
// records' little-endian one.
void extractDbcValue(uint8_t valueType, uint32_t byteSize, int32_t startBit, int32_t bitLength, int32_t byteOrder,
                     const uint8_t* data, int32_t size, uint8_t* out)
{
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "records are written from values in the machine's order");
    switch (valueType) {
    case 1: {
        const int64_t v = extractRawI64(data, size, startBit, bitLength, byteOrder).value;
        // The low byteSize bytes of the 64-bit value suffice in little-endian order: -2 in a
        // 12-bit signal is stored as FE FF.
        std::memcpy(out, &v, byteSize);
        break;
    }
    case 2: {
        const float v = extractRawFloat(data, size, startBit, bitLength, byteOrder).value;
        std::memcpy(out, &v, 4);
        break;
    }
    case 3: {
        const double v = extractRawDouble(data, size, startBit, bitLength, byteOrder).value;
        std::memcpy(out, &v, 8);
        break;
    }
    default: {
        const uint64_t v = extractRawU64(data, size, startBit, bitLength, byteOrder).value;
        std::memcpy(out, &v, byteSize);
        break;
    }
    }
}

} // namespace

QString canDbcMessageText(uint8_t canNr, uint32_t msgId)
{
    return QStringLiteral("CAN-%1 msgID:%2").arg(canNr).arg(msgId, 0, 16);
}

// Tries ever longer zero payloads on the raw reader, so the answer follows the reader's own
// bounds: 12 bits from start bit 8 in Intel order end at bit 19 and need 3 bytes.
uint32_t dbcSignalBytes(int32_t startBit, int32_t bitLength, int32_t byteOrder, uint32_t messageLength)
{
    static const uint8_t zeros[256] = {};
    // The length limit also keeps the loop below from reading past the end of zeros.
    if ((byteOrder != 0 && byteOrder != 1) || messageLength > sizeof(zeros))
        return 0;
    // The readers know where a layout's bits lie; the shortest payload they accept is what it needs.
    for (uint32_t n = 1; n <= messageLength; ++n) {
        if (extractRawU64(zeros, int32_t(n), startBit, bitLength, byteOrder).ok())
            return n;
    }
    return 0;
}

MDF4_DataChannel_Linear_CAN_DBC::MDF4_DataChannel_Linear_CAN_DBC(uint8_t canNr, const StreamingClass_DBC_Signal& signal,
                                                                 const QString& name,
                                                                 const StreamingClass_DBC_Signal* multiplexor)
    : MDF4_DataChannel_Linear(name, dataTypeOf(signal), byteSizeOf(signal), signal.unit, signal.factor, signal.offset,
                              signal.minimum, signal.maximum),
      signal(signal)
{
    reqType = StdLogEntry::kTypeCan;
    reqNr = canNr;
    m_messageId = signal.msgId;
    m_extended = signal.isExtended != 0;
    payloadNeed = dbcSignalBytes(signal.startBit, signal.bitLength, signal.byteOrder, signal.dlc);
    if (signal.muxType == DBC_MUX_MULTIPLEXED) {
        // Has to come before the multiplexor's layout is read through the pointer below.
        if (!MDF4_CONVERSION_INVARIANT(nullptr, multiplexor != nullptr,
                                       "Multiplexed DBC-Signal added without Multiplexor information."))
            return;
        m_multiplexed = true;
        m_muxStartBit = multiplexor->startBit;
        m_muxLength = multiplexor->bitLength;
        m_muxByteOrder = multiplexor->byteOrder;
        // Signal and multiplexor must both be readable, so the larger need counts: 3 bytes for the
        // signal and 6 for the multiplexor make 6.
        payloadNeed = std::max(payloadNeed, dbcSignalBytes(m_muxStartBit, m_muxLength, m_muxByteOrder, signal.dlc));
    }
}

// The format flag is compared apart from the number because standard 0x123 and extended 0x123 are
// different messages.
bool MDF4_DataChannel_Linear_CAN_DBC::isOwnFrame(const StdLogEntry* entry) const
{
    if (entry->type != reqType || entry->interfaceIndex != reqNr || entry->headerByte2 != signal.dlc)
        return false;
    const bool extended = (entry->identifier & StdLogEntry::kExtendedIdFlag) != 0;
    return extended == m_extended && canIdentifierValue(entry->identifier) == m_messageId;
}

bool MDF4_DataChannel_Linear_CAN_DBC::FrameSelection::operator==(const FrameSelection& o) const
{
    // frameSelection copies signal.muxValue from plain signals too, so the multiplexor fields must
    // count for multiplexed channels only; otherwise unequal leftovers would keep a plain group
    // from getting a plan.
    return type == o.type && interfaceIndex == o.interfaceIndex && dlc == o.dlc && extended == o.extended
           && messageId == o.messageId && multiplexed == o.multiplexed
           && (!multiplexed
               || (muxStartBit == o.muxStartBit && muxLength == o.muxLength && muxByteOrder == o.muxByteOrder
                   && muxValue == o.muxValue));
}

MDF4_DataChannel_Linear_CAN_DBC::FrameSelection MDF4_DataChannel_Linear_CAN_DBC::frameSelection() const
{
    FrameSelection s;
    s.type = reqType;
    s.interfaceIndex = reqNr;
    s.dlc = signal.dlc;
    s.extended = m_extended;
    s.messageId = m_messageId;
    s.multiplexed = m_multiplexed;
    s.muxStartBit = m_muxStartBit;
    s.muxLength = m_muxLength;
    s.muxByteOrder = m_muxByteOrder;
    // Multiplexor values are compared as 32 bits; the cast has to stay the same as in matchesFrame
    // and extractData, or the plan would choose other frames than the channels do.
    s.muxValue = uint32_t(signal.muxValue);
    return s;
}

bool MDF4_DataChannel_Linear_CAN_DBC::matchesEntry(const StdLogEntry* entry) const
{
    return isOwnFrame(entry);
}

bool MDF4_DataChannel_Linear_CAN_DBC::matchesFrame(const StdLogEntry* entry) const
{
    if (!isOwnFrame(entry))
        return false;
    if (!m_multiplexed)
        return true;
    const Extracted<uint64_t> mux =
        extractRawU64(entry->payloadData(), entry->payloadSize(), m_muxStartBit, m_muxLength, m_muxByteOrder);
    // A frame in which the multiplexor cannot be read still counts as a match here, whereas
    // extractData refuses it.
    return !mux || uint32_t(mux.value) == uint32_t(signal.muxValue);
}

bool MDF4_DataChannel_Linear_CAN_DBC::extractData(const StdLogEntry* entry, std::vector<uint8_t>& out)
{
    // Each check that can refuse the frame stands before checkTimestamp and the append, so a
    // refused frame adds nothing to out.
    if (!isOwnFrame(entry))
        return false;
    if (!context)
        conversionInvariantFailed(nullptr, "no msg-handler set", __FILE__, __LINE__);
    const uint8_t* data = entry->payloadData();
    const int32_t size = entry->payloadSize();
    if (uint32_t(size) < payloadNeed)
        return false;
    if (m_multiplexed) {
        const Extracted<uint64_t> mux = extractRawU64(data, size, m_muxStartBit, m_muxLength, m_muxByteOrder);
        if (!mux || uint32_t(mux.value) != uint32_t(signal.muxValue))
            return false;
    }
    if (checkTimestamp(entry->timestamp))
        reportTimestampOverflow(name);

    // Holds the widest value; only the first byteSize bytes are appended, two for a 10-bit signal.
    uint8_t bytes[8] = {};
    extractDbcValue(signal.valueType, byteSize, signal.startBit, signal.bitLength, signal.byteOrder, data, size, bytes);
    out.insert(out.end(), bytes, bytes + byteSize);
    return true;
}

Interface_MDF4_CAN_DBC::Interface_MDF4_CAN_DBC(const QString& groupName,
                                               std::vector<std::unique_ptr<MDF4_DataChannel>> channels,
                                               MDF4_Conversion_Context* context)
    : MDF4_ChannelGroup(context)
{
    recordTypeFilter = StdLogEntry::kTypeCan;
    name = groupName;
    dataChannels = std::move(channels);
    // The first channel speaks for the whole group, which relies on all channels belonging to one
    // message.
    if (!dataChannels.empty()) {
        const auto* first = dynamic_cast<const MDF4_DataChannel_Linear_CAN_DBC*>(dataChannels.front().get());
        if (first) {
            m_canNr = first->reqNr;
            // The flag is merged in to give the number the form of an entry's identifier, where
            // standard and extended frames differ.
            m_canKey = canRouteKey(first->signal.msgId | (first->signal.isExtended ? StdLogEntry::kExtendedIdFlag : 0));
            m_dlc = first->signal.dlc;
        }
    }
}

void Interface_MDF4_CAN_DBC::addRoutes(std::vector<MDF4_Route>& routes) const
{
    // Without channels m_canKey still has its initial -1, so there is nothing to route.
    if (dataChannels.empty())
        return;
    MDF4_Route route;
    route.type = StdLogEntry::kTypeCan;
    route.interfaceIndex = m_canNr;
    route.canKey = m_canKey;
    routes.push_back(route);
}

// One matching channel is enough. DBC channels are asked through matchesFrame, so that the groups
// for different multiplexor values of a message do not claim each other's frames where the value
// can be read.
bool Interface_MDF4_CAN_DBC::ownsEntry(const StdLogEntry* entry) const
{
    return std::any_of(dataChannels.begin(), dataChannels.end(), [entry](const auto& c) {
        const auto* channel = dynamic_cast<const MDF4_DataChannel_Linear_CAN_DBC*>(c.get());
        return channel ? channel->matchesFrame(entry) : c->matchesEntry(entry);
    });
}

Interface_MDF4_CAN_DBC::FramePlan* Interface_MDF4_CAN_DBC::framePlan()
{
    // m_asked also remembers a null result, so a group that cannot be planned is not examined
    // again for each entry. Only a change in the number of channels leads to a new plan.
    if (!m_asked || m_plannedChannels != dataChannels.size())
        planRecord();
    return m_plan;
}

// The first pass over the channels checks that one plan can serve them all and adds up the record;
// only then is the block allocated and filled. Each early return leaves m_plan null and thus the
// group to the standard processing.
void Interface_MDF4_CAN_DBC::planRecord()
{
    m_asked = true;
    m_plannedChannels = dataChannels.size();
    // A caller may still hold the old plan, so it is marked as replaced and its storage kept. No
    // uint8_t length equals -1, so takesPlainFrame no longer picks it. The held timestamps are
    // released because their state lies in that plan.
    if (m_plan) {
        m_plan->current = false;
        m_plan->plainDlc = -1;
        releaseTimestamps();
        m_plan = nullptr;
    }
    m_general.clear();
    // The plan keeps a single timestamp state for all channels, which is only possible while they
    // are in step.
    if (recordTypeFilter != StdLogEntry::kTypeCan || !channelsInStep())
        return;
    MDF4_DataChannel_Linear_CAN_DBC::FrameSelection& selection = m_selection;
    uint32_t need = 0;
    // Fields follow the eight-byte timestamp without gaps: values of 2, 1 and 4 bytes lie at
    // offsets 8, 10 and 11 and make a record of 15 bytes.
    uint32_t offset = 8;
    std::vector<const MDF4_DataChannel_Linear_CAN_DBC*> channels;
    for (const auto& c : dataChannels) {
        auto* channel = dynamic_cast<MDF4_DataChannel_Linear_CAN_DBC*>(c.get());
        if (!channel)
            return;
        if (channels.empty())
            selection = channel->frameSelection();
        else if (!(channel->frameSelection() == selection))
            return;
        if (channel->byteSize > 8)
            return;
        need = std::max(need, channel->payloadNeed);
        channels.push_back(channel);
        offset += channel->byteSize;
    }
    // The sum must equal the base class's record size, or planned and standard records would
    // differ in layout. The UINT16_MAX limits come from the 16-bit offsets, field count and
    // general index.
    if (selection.type != StdLogEntry::kTypeCan || uint64_t(offset) != recordSize() || offset > UINT16_MAX
        || channels.size() >= UINT16_MAX)
        return;

    const size_t bytes = sizeof(FramePlan) + channels.size() * sizeof(PlannedField) + offset + 8;
    // Byte storage need not start on a 64-byte boundary. Alignment skips at most 63 bytes, so the
    // extra 64 ensure that std::align finds room.
    size_t room = bytes + alignof(FramePlan);
    m_planStorage.push_back(std::make_unique<uint8_t[]>(room));
    void* at = m_planStorage.back().get();
    std::align(alignof(FramePlan), bytes, at, room);
    static_assert(std::is_trivially_destructible<FramePlan>::value, "plans are dropped with their storage");
    FramePlan* plan = new (at) FramePlan();
    plan->messageId = selection.messageId;
    plan->interfaceIndex = selection.interfaceIndex;
    plan->dlc = selection.dlc;
    plan->extended = selection.extended;
    plan->multiplexed = selection.multiplexed;
    plan->muxValue = selection.muxValue;
    plan->fieldCount = uint16_t(channels.size());
    plan->need = need;
    plan->recordSize = offset;
    plan->context = dataChannels.front()->context; // the channels' own, shared (channelsInStep)
    plan->tmpFile = tmpFile.get();
    plan->group = this;
    // Frames reach the plans with at least `need` bytes, and shorter than eight bytes only as a padded copy.
    const int32_t window = int32_t(std::max<uint32_t>(need, 8));
    // A multiplexor without a read plan does not rule out the frame plan: takeFrame then compares
    // it through muxMatchesRaw.
    plan->muxPlanned = selection.multiplexed
                       && planRawField(plan->muxPlan, selection.muxStartBit, selection.muxLength,
                                       selection.muxByteOrder, window, false);
    offset = 8;
    for (size_t i = 0; i < channels.size(); ++i) {
        const StreamingClass_DBC_Signal& s = channels[i]->signal;
        // Fields are built in the raw memory right behind the plan, by rising offset, an order on
        // which the writing of records depends.
        PlannedField* f = new (plan->fields() + i) PlannedField();
        f->offset = uint16_t(offset);
        f->general = 0;
        // Only value type 1 asks for a signed read.
        if (!planRawField(f->plan, s.startBit, s.bitLength, s.byteOrder, window, s.valueType == 1)) {
            m_general.push_back({s.valueType, channels[i]->byteSize, s.startBit, s.bitLength, s.byteOrder});
            // Stored as index plus one because 0 stands for a planned field: the first field
            // without a plan gets 1 and is found in m_general[0].
            f->general = uint16_t(m_general.size());
        }
        offset += channels[i]->byteSize;
    }
    plan->allPlanned = m_general.empty();
    if (plan->allPlanned && !plan->multiplexed && !plan->extended && need <= 8)
        plan->plainDlc = int16_t(plan->dlc);
    // Comes last, when no early return can follow; otherwise the timestamps could be held by a
    // plan that never becomes the group's.
    holdTimestamps(&plan->state);
    m_plan = plan;
}

bool Interface_MDF4_CAN_DBC::processLogEntry(const StdLogEntry* entry)
{
    // Asked for each entry, so a changed number of channels takes effect with the next frame.
    FramePlan* plan = framePlan();
    if (!plan)
        return MDF4_ChannelGroup::processLogEntry(entry);
    return takeFrame(*plan, *entry);
}

// Reached once channel and identifier match but before the multiplexor is looked at, so the groups
// of a multiplexed message count the same frames. The list keeps one element per length.
bool Interface_MDF4_CAN_DBC::skipOtherLength(FramePlan& p, const StdLogEntry& entry)
{
    std::vector<OtherLength>& counts = p.group->m_otherLengths;
    const auto it = std::find_if(counts.begin(), counts.end(),
                                 [&entry](const OtherLength& c) { return c.length == entry.headerByte2; });
    if (it != counts.end())
        ++it->frames;
    else
        counts.push_back({entry.headerByte2, 1});
    return false;
}

void Interface_MDF4_CAN_DBC::reportOtherLengths(const std::vector<std::unique_ptr<MDF4_ChannelGroup>>& groups,
                                                MDF4_Conversion_Context& context)
{
    // By channel and identifier, then by the message's length: the frames of each other length.
    std::map<std::pair<uint8_t, int64_t>, std::map<uint8_t, std::map<uint8_t, uint64_t>>> messages;
    for (const auto& g : groups) {
        const auto* group = dynamic_cast<const Interface_MDF4_CAN_DBC*>(g.get());
        if (!group || group->dataChannels.empty())
            continue;
        // The entry is made even for a group without counts, because its length marks a known
        // message: if messages of 8 and 64 bytes share an identifier, the 8-byte frames counted by
        // the 64-byte group are left out below.
        std::map<uint8_t, uint64_t>& lengths = messages[{group->m_canNr, group->m_canKey}][group->m_dlc];
        // Groups of one message have counted the same frames, so the maximum is taken instead of
        // the sum: two groups with 5 frames each report 5, not 10.
        for (const OtherLength& c : group->m_otherLengths)
            lengths[c.length] = std::max(lengths[c.length], c.frames);
    }
    for (const auto& identifier : messages) {
        for (const auto& message : identifier.second) {
            uint64_t frames = 0;
            QStringList lengths;
            for (const auto& length : message.second) {
                if (identifier.second.count(length.first) != 0)
                    continue; // another message's frames
                frames += length.second;
                lengths << QString::number(length.first);
            }
            // Also guards takeLast, which needs a list that is not empty.
            if (frames == 0)
                continue;
            const QString last = lengths.takeLast();
            // Lengths 4, 6 and 7 read "4, 6 or 7"; a single length stands alone.
            const QString said =
                lengths.isEmpty() ? last : lengths.join(QStringLiteral(", ")) + QStringLiteral(" or ") + last;
            // Drops the format flag so that the text shows the bare identifier.
            const uint32_t msgId = uint32_t(identifier.first.second) & ~StdLogEntry::kExtendedIdFlag;
            context.reportWarning(toUtf8(QStringLiteral("CAN-DBC message %1 has %2 data bytes: %3 frames with its "
                                                        "identifier have %4 and were not converted.")
                                             .arg(canDbcMessageText(identifier.first.first, msgId))
                                             .arg(message.first)
                                             .arg(frames)
                                             .arg(said)));
        }
    }
}

bool Interface_MDF4_CAN_DBC::skipShortFrame(FramePlan& p, const StdLogEntry& entry)
{
    // The callback can answer true without a look at the entry, since takeFrame has already
    // matched channel, identifier and data length.
    p.group->skipShortPayload(&entry, p.need, [] { return true; });
    return false;
}

bool Interface_MDF4_CAN_DBC::muxMatchesRaw(const FramePlan& p, const uint8_t* data, int32_t size)
{
    // The plan has no raw layout of the multiplexor, so it is taken from the group's selection. An
    // unreadable multiplexor means no match.
    const MDF4_DataChannel_Linear_CAN_DBC::FrameSelection& sel = p.group->m_selection;
    const Extracted<uint64_t> mux = extractRawU64(data, size, sel.muxStartBit, sel.muxLength, sel.muxByteOrder);
    return mux && uint32_t(mux.value) == p.muxValue;
}

// Planned fields read the window, which may be a zero-padded copy; the raw readers get the real
// payload and size, so their bounds follow the frame's true length.
void Interface_MDF4_CAN_DBC::readGeneralFields(const FramePlan& p, const uint8_t* data, int32_t size,
                                               const uint8_t* window, uint8_t* record)
{
    const PlannedField* fields = p.fields();
    for (uint16_t i = 0; i < p.fieldCount; ++i) {
        const PlannedField& f = fields[i];
        if (f.general == 0) {
            const uint64_t v = readPlanned(window, f.plan);
            // Stores eight bytes whatever the field's width: a 2-byte field at offset 8 also
            // covers 10 to 15, which the following fields then overwrite. The loop must therefore
            // run by rising offset, and the last field spills into the spare bytes behind the
            // record.
            std::memcpy(record + f.offset, &v, 8);
        } else {
            const GeneralField& g = p.group->m_general[f.general - 1u];
            extractDbcValue(g.valueType, g.byteSize, g.startBit, g.bitLength, g.byteOrder, data, size,
                            record + f.offset);
        }
    }
}

#include "interface_mdf4_can_dbc.h"

#include "bitextract.h"
#include "mdf4_conversion_context.h"

#include <algorithm>
#include <cstring>

namespace {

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

uint32_t byteSizeOf(const StreamingClass_DBC_Signal& s)
{
    if (s.valueType == 2)
        return 4;
    if (s.valueType == 3)
        return 8;
    return sizeForLength(s.bitLength);
}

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

} // namespace

uint32_t dbcSignalBytes(int32_t startBit, int32_t bitLength, int32_t byteOrder, uint32_t messageLength)
{
    static const uint8_t zeros[256] = {};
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
        if (!MDF4_CONVERSION_INVARIANT(nullptr, multiplexor != nullptr,
                                       "Multiplexed DBC-Signal added without Multiplexor information."))
            return;
        m_multiplexed = true;
        m_muxStartBit = multiplexor->startBit;
        m_muxLength = multiplexor->bitLength;
        m_muxByteOrder = multiplexor->byteOrder;
        payloadNeed = std::max(payloadNeed, dbcSignalBytes(m_muxStartBit, m_muxLength, m_muxByteOrder, signal.dlc));
    }
}

bool MDF4_DataChannel_Linear_CAN_DBC::isOwnFrame(const StdLogEntry* entry) const
{
    if (entry->type != reqType || entry->interfaceIndex != reqNr || entry->headerByte2 != signal.dlc)
        return false;
    const bool extended = (entry->identifier & StdLogEntry::kExtendedIdFlag) != 0;
    return extended == m_extended && canIdentifierValue(entry->identifier) == m_messageId;
}

bool MDF4_DataChannel_Linear_CAN_DBC::FrameSelection::operator==(const FrameSelection& o) const
{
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
    s.muxValue = uint32_t(signal.muxValue);
    return s;
}

bool MDF4_DataChannel_Linear_CAN_DBC::matchesEntry(const StdLogEntry* entry) const
{
    return isOwnFrame(entry);
}

bool MDF4_DataChannel_Linear_CAN_DBC::extractData(const StdLogEntry* entry, std::vector<uint8_t>& out)
{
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

    uint8_t bytes[8] = {};
    switch (signal.valueType) {
    case 1:
        valueI64 = extractRawI64(data, size, signal.startBit, signal.bitLength, signal.byteOrder).value;
        std::memcpy(bytes, &valueI64, 8);
        break;
    case 2:
        valueF32 = extractRawFloat(data, size, signal.startBit, signal.bitLength, signal.byteOrder).value;
        std::memcpy(bytes, &valueF32, 4);
        break;
    case 3:
        valueF64 = extractRawDouble(data, size, signal.startBit, signal.bitLength, signal.byteOrder).value;
        std::memcpy(bytes, &valueF64, 8);
        break;
    default:
        valueU64 = extractRawU64(data, size, signal.startBit, signal.bitLength, signal.byteOrder).value;
        std::memcpy(bytes, &valueU64, 8);
        break;
    }
    // The slots hold the value in the machine's order; the record wants little-endian bytes.
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "records are written from little-endian value slots");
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
    if (!dataChannels.empty()) {
        const auto* first = dynamic_cast<const MDF4_DataChannel_Linear_CAN_DBC*>(dataChannels.front().get());
        if (first) {
            m_canNr = first->reqNr;
            m_canKey = canRouteKey(first->signal.msgId | (first->signal.isExtended ? StdLogEntry::kExtendedIdFlag : 0));
        }
    }
}

void Interface_MDF4_CAN_DBC::addRoutes(std::vector<MDF4_Route>& routes) const
{
    if (dataChannels.empty())
        return;
    MDF4_Route route;
    route.type = StdLogEntry::kTypeCan;
    route.interfaceIndex = m_canNr;
    route.canKey = m_canKey;
    routes.push_back(route);
}

void Interface_MDF4_CAN_DBC::planRecord()
{
    m_plannedChannels = dataChannels.size();
    m_fast = false;
    m_fields.clear();
    m_need = 0;
    if (recordTypeFilter != StdLogEntry::kTypeCan || !channelsInStep())
        return;
    uint32_t offset = 8;
    for (const auto& c : dataChannels) {
        auto* channel = dynamic_cast<MDF4_DataChannel_Linear_CAN_DBC*>(c.get());
        if (!channel)
            return;
        const auto selection = channel->frameSelection();
        if (m_fields.empty())
            m_selection = selection;
        else if (!(selection == m_selection))
            return;
        if (channel->byteSize > 8)
            return;
        m_need = std::max(m_need, channel->payloadNeed);
        const StreamingClass_DBC_Signal& s = channel->signal;
        Field f{};
        f.valueType = s.valueType;
        f.byteSize = channel->byteSize;
        f.offset = offset;
        f.startBit = s.startBit;
        f.bitLength = s.bitLength;
        f.byteOrder = s.byteOrder;
        m_fields.push_back(f);
        offset += channel->byteSize;
    }
    if (m_selection.type != StdLogEntry::kTypeCan || uint64_t(offset) != recordSize())
        return;
    // Frames reach the plans with at least m_need bytes, and shorter than eight bytes only as a padded copy.
    const int32_t window = int32_t(std::max<uint32_t>(m_need, 8));
    for (Field& f : m_fields)
        f.planned = planRawField(f.plan, f.startBit, f.bitLength, f.byteOrder, window, f.valueType == 1);
    m_muxPlanned = m_selection.multiplexed
                   && planRawField(m_muxPlan, m_selection.muxStartBit, m_selection.muxLength,
                                   m_selection.muxByteOrder, window, false);
    m_recordSize = offset;
    m_record.assign(offset + 8, 0);
    m_fast = true;
}

void Interface_MDF4_CAN_DBC::extractGeneral(const Field& f, const uint8_t* data, int32_t size, uint8_t* out)
{
    switch (f.valueType) {
    case 1: {
        const int64_t v = extractRawI64(data, size, f.startBit, f.bitLength, f.byteOrder).value;
        std::memcpy(out, &v, f.byteSize);
        break;
    }
    case 2: {
        const float v = extractRawFloat(data, size, f.startBit, f.bitLength, f.byteOrder).value;
        std::memcpy(out, &v, 4);
        break;
    }
    case 3: {
        const double v = extractRawDouble(data, size, f.startBit, f.bitLength, f.byteOrder).value;
        std::memcpy(out, &v, 8);
        break;
    }
    default: {
        const uint64_t v = extractRawU64(data, size, f.startBit, f.bitLength, f.byteOrder).value;
        std::memcpy(out, &v, f.byteSize);
        break;
    }
    }
}

bool Interface_MDF4_CAN_DBC::processLogEntry(const StdLogEntry* entry)
{
    if (m_plannedChannels != dataChannels.size())
        planRecord();
    if (!m_fast)
        return MDF4_ChannelGroup::processLogEntry(entry);
    const MDF4_DataChannel_Linear_CAN_DBC::FrameSelection& sel = m_selection;
    if (entry->type != StdLogEntry::kTypeCan || entry->interfaceIndex != sel.interfaceIndex
        || entry->headerByte2 != sel.dlc)
        return false;
    const bool extended = (entry->identifier & StdLogEntry::kExtendedIdFlag) != 0;
    if (extended != sel.extended || canIdentifierValue(entry->identifier) != sel.messageId)
        return false;
    if (skipShortPayload(entry, m_need, [] { return true; }))
        return false;
    const uint8_t* data = entry->payloadData();
    const int32_t size = entry->payloadSize();
    // The plans read eight bytes; a shorter frame (which holds every field) is read from a zero-padded copy.
    uint8_t padded[8] = {};
    const uint8_t* window = data;
    if (size < 8) {
        std::memcpy(padded, data, size_t(size));
        window = padded;
    }
    if (sel.multiplexed) {
        if (m_muxPlanned) {
            if (uint32_t(readPlanned(window, m_muxPlan)) != sel.muxValue)
                return false;
        } else {
            const Extracted<uint64_t> mux =
                extractRawU64(data, size, sel.muxStartBit, sel.muxLength, sel.muxByteOrder);
            if (!mux || uint32_t(mux.value) != sel.muxValue)
                return false;
        }
    }
    checkTimestampsTogether(entry->timestamp);

    uint8_t* record = m_record.data();
    const uint64_t ts = dataChannels.front()->timestamp;
    std::memcpy(record, &ts, 8);
    // The values go straight into the record: the channels' value slots are not read after extraction, and
    // leaving them alone keeps this loop on the group's own memory. Stores are little-endian, as records are.
    for (const Field& f : m_fields) {
        if (f.planned) {
            const uint64_t v = readPlanned(window, f.plan);
            std::memcpy(record + f.offset, &v, 8);
        } else {
            extractGeneral(f, data, size, record + f.offset);
        }
    }
    if (tmpFile)
        tmpFile->writeRecord(record, m_recordSize);
    return true;
}

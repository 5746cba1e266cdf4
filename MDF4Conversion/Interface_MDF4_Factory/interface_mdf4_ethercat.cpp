/*
 * Turns the marked signals of an enabled EtherCAT record into one channel group and cuts their
 * bytes out of the logged entries. Each channel works out its byte position and the payload length
 * it needs once, on construction, and extractData relies on both for each entry. The CoE data type
 * is looked at twice, for the size in the constructor and for the reading in extractData, so a
 * change for one type has to be made in both places.
 */
#include "interface_mdf4_ethercat.h"

#include "mdf4_conversion_context.h"
#include "terminalstruct.h"

#include <QDebug>

namespace {

constexpr uint8_t kTypeEthercat = 10;
constexpr uint32_t kProcessDataOffset = 12;

enum : uint8_t {
    ECT_BOOLEAN = 1,
    ECT_INTEGER8 = 2,
    ECT_INTEGER16 = 3,
    ECT_INTEGER32 = 4,
    ECT_UNSIGNED8 = 5,
    ECT_UNSIGNED16 = 6,
    ECT_UNSIGNED32 = 7,
    ECT_REAL32 = 8,
    ECT_OCTET_STRING = 10,
    ECT_REAL64 = 17,
    ECT_BIT1 = 48,
    ECT_BIT8 = 55,
};

uint32_t ethercatByteSize(uint8_t type)
{
    switch (type) {
    case ECT_INTEGER16:
    case ECT_UNSIGNED16:
        return 2;
    case ECT_INTEGER32:
    case ECT_UNSIGNED32:
        return 4;
    default:
        return 1;
    }
}

uint8_t ethercatDataType(uint8_t type)
{
    return (type == ECT_INTEGER8 || type == ECT_INTEGER16 || type == ECT_INTEGER32) ? 2 : 0;
}

QString channelName(const StreamingClass_EtherCAT_Signal& s)
{
    // The placeholder text counts as no description; otherwise the signals still carrying it would
    // share one channel name.
    if (!s.description.isEmpty() && s.description != QLatin1String("Add a Note..."))
        return s.description;
    return s.name;
}

} // namespace

bool MDF4_DataChannel_Linear_Ethercat::isSupportedType(uint8_t t)
{
    return (t >= ECT_BOOLEAN && t <= ECT_UNSIGNED32) || t == ECT_OCTET_STRING || (t >= ECT_BIT1 && t <= ECT_BIT8);
}

MDF4_DataChannel_Linear_Ethercat::MDF4_DataChannel_Linear_Ethercat(uint8_t recordIndex,
                                                                   const StreamingClass_EtherCAT_Signal& signal)
    : MDF4_DataChannel_Linear(channelName(signal), ethercatDataType(signal.data_type),
                              ethercatByteSize(signal.data_type), signal.unit, signal.multiplier, signal.offset,
                              signal.aux1, signal.aux2),
      signal(signal)
{
    reqType = kTypeEthercat;
    reqNr = recordIndex;
    // Process data of up to 8 KiB: the start bit's byte is not cut to 8 bits.
    m_byteOffset = kProcessDataOffset + signal.start_bit / 8u;
    // Start bit 100 with a 16-bit type gives offset 12 + 12 = 24 and a need of 26 bytes. This is
    // the only bound on the reads in extractData.
    payloadNeed = m_byteOffset + byteSize;
}

bool MDF4_DataChannel_Linear_Ethercat::matchesEntry(const StdLogEntry* entry) const
{
    return entry->type == reqType && entry->interfaceIndex == reqNr;
}

// Appends exactly byteSize bytes and returns true, or leaves out untouched and returns false.
bool MDF4_DataChannel_Linear_Ethercat::extractData(const StdLogEntry* entry, std::vector<uint8_t>& out)
{
    if (!matchesEntry(entry) || entry->payload.size() < payloadNeed)
        return false;
    // An overflow is only reported; the sample is still written.
    if (checkTimestamp(entry->timestamp))
        reportTimestampOverflow(name);
    const uint8_t* p = entry->payloadData() + m_byteOffset;
    const uint8_t type = signal.data_type;
    if (type == ECT_BOOLEAN) {
        // Start bit 100 lies in process-data byte 12, which p already points at, and is bit 4
        // there.
        out.push_back((p[0] >> (signal.start_bit % 8u)) & 1u);
    } else if (type >= ECT_BIT1 && type <= ECT_BIT8) {
        // Here the type itself names the bit: type 48 reads bit 0, type 50 bit 2, type 55 bit 7.
        out.push_back((p[0] >> (type - ECT_BIT1)) & 1u);
    } else if ((type >= ECT_INTEGER8 && type <= ECT_REAL32) || type == ECT_OCTET_STRING || type == ECT_REAL64) {
        out.insert(out.end(), p, p + byteSize);
    } else {
        out.insert(out.end(), byteSize, uint8_t(0));
    }
    return true;
}

Interface_MDF4_Ethercat::Interface_MDF4_Ethercat(uint8_t recordIndex, MDF4_Conversion_Context* context)
    : MDF4_ChannelGroup(context), recordIndex(recordIndex)
{
    name = QStringLiteral("Ethercat-%1").arg(recordIndex);
    recordTypeFilter = kTypeEthercat;
}

void Interface_MDF4_Ethercat::addRoutes(std::vector<MDF4_Route>& routes) const
{
    MDF4_Route route;
    route.type = kTypeEthercat;
    // Taken from the group and not from a channel, so a group without channels gets its route too.
    route.interfaceIndex = recordIndex;
    routes.push_back(route);
}

std::vector<std::unique_ptr<MDF4_ChannelGroup>>
createEthercatRecordGroups(MDF4_Conversion_Context* context, uint8_t recordIndex, const TerminalStruct& cfg)
{
    std::vector<std::unique_ptr<MDF4_ChannelGroup>> groups;
    const StreamingClass_Cfg_EtherCAT& record = cfg.cfg_ethercat[recordIndex];
    if (!record.enabled)
        return groups;
    auto group = std::make_unique<Interface_MDF4_Ethercat>(recordIndex, context);
    for (const StreamingClass_EtherCAT_Slave* slave : record.slave_list) {
        for (const StreamingClass_EtherCAT_Signal* s : slave->signal_list) {
            // Bit 0 of the flags marks a signal for MDF4; the other bits play no part here.
            if (!(s->mdf4_flag & 1u))
                continue;
            // The channel holds one byte of such a signal; the user's log does not list it.
            if (!MDF4_DataChannel_Linear_Ethercat::isSupportedType(s->data_type))
                qWarning() << "ERROR - MDF4 CONVERSION: Trying to Convert an Unknown EtherCAT Type to MDF4! Type:"
                           << int(s->data_type);
            group->dataChannels.push_back(std::make_unique<MDF4_DataChannel_Linear_Ethercat>(recordIndex, *s));
        }
    }
    groups.push_back(std::move(group));
    return groups;
}

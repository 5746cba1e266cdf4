/*
 * Presents captured Ethernet frames as table rows without storing any decoded text. A packet
 * enters through add_packet; when the view asks data() for a cell, cell_text runs dissect on the
 * frame bytes again and formats the fields it located. The background takes a second path, from
 * colour_key to get_source_color, which shares the colour_keys list with clear_list. dissect holds
 * the length checks for the Ethernet and IPv4 headers, and the formatting code reads those fields
 * without checks of its own.
 */
#include "model_pcap_packets.h"

#include "pcap_sniffing_defs.h"
#include "pcapnfocontainer.h"

#include <QBrush>

#include <algorithm>

using namespace PcapSniffing;

namespace {

// In the order of the Column enum, which indexes it.
const char* const kPcapHeaders[ModelPcapPackets::ColumnCount] = {
    "Source", "Destination", "Type", "Protocol", "IP Source", "IP Destination", "Raw Message"};

// A key's position in colour_keys is its index here, so the two must keep the same order.
const char* const kPalette[ModelPcapPackets::PaletteSize] = {"#e8dff5", "#fce1e4", "#fcf4dd", "#ddedea", "#daeaf6",
                                                             "#DDEDEA", "#00AD97", "#AAD6CF", "#AAB9B6", "#7A8885",
                                                             "#C9F5E3", "#C0FAD1", "#C6FDB5", "#DAFD94", "#F9F871"};

// Two 6-byte MAC addresses and the 2-byte EtherType.
constexpr size_t kEthHeader = 14;

// What a frame's headers say, found without reading outside the frame.
struct Dissected {
    bool eth = false;       // an Ethernet header is present
    uint16_t etherType = 0; // 0 without one
    size_t ip = 0;          // offset of the IPv4 header; 0: none
    size_t ihl = 0;         // IPv4 header length in bytes
    uint8_t protocol = 0;
};

// Finds the header offsets. A frame under 14 bytes keeps all defaults, so its address cells stay
// empty and its type reads as unknown.
Dissected dissect(const std::vector<uint8_t>& f)
{
    Dissected d;
    const size_t n = f.size();
    if (n < kEthHeader)
        return d;
    d.eth = true;
    d.etherType = uint16_t(f[12] << 8 | f[13]);
    // An untagged IPv4 header starts at 14, a VLAN-tagged one at 18, as the tag adds 4 bytes and
    // the inner type 0x0800 follows at 16. The minimum lengths cover the 20 fixed IPv4 bytes: 14 +
    // 20 = 34 is below 38, and 18 + 20 = 38 is below 42. A tagged frame keeps the VLAN type in
    // etherType.
    if (d.etherType == ETHER_TYPE_IP && n >= 38)
        d.ip = 14;
    else if (d.etherType == ETHER_TYPE_VLAN && n >= 42 && f[16] == 0x08 && f[17] == 0x00)
        d.ip = 18;
    if (d.ip) {
        // The low nibble counts 32-bit words: 0x45 gives 5 * 4 = 20 bytes.
        d.ihl = size_t(f[d.ip] & 0x0F) * 4;
        d.protocol = f[d.ip + 9];
    }
    return d;
}

QString macText(const uint8_t* p)
{
    return QString::asprintf("%02x:%02x:%02x:%02x:%02x:%02x", p[0], p[1], p[2], p[3], p[4], p[5]);
}

QString ipText(const uint8_t* p)
{
    return QString::asprintf("%d.%d.%d.%d", p[0], p[1], p[2], p[3]);
}

// Column 6: the transport payload (TCP or UDP over IPv4), then everything after the Ethernet header.
QString rawText(const std::vector<uint8_t>& f, const Dissected& d)
{
    const size_t n = f.size();
    size_t payload = n; // start of part one; n: no part one
    if (d.ip) {
        const size_t afterIp = n - d.ip; // bytes from the IPv4 header on
        // The 20 bytes of a minimal TCP header must be present before its byte 12 is read.
        if (d.protocol == IP_PROTOCOL_TCP && afterIp >= d.ihl + 20) {
            const size_t tcp = d.ip + d.ihl;
            // The high nibble of byte 12 is the TCP header length in words. For an untagged frame
            // of 60 bytes with a 20-byte IPv4 header and 0x50 there, tcp is 34 and start is 54,
            // which leaves 6 payload bytes.
            const size_t start = tcp + size_t(f[tcp + 12] >> 4) * 4;
            // A TCP header that claims to reach past the frame leaves no payload part.
            if (start <= n)
                payload = start;
        } else if (d.protocol == IP_PROTOCOL_UDP && afterIp >= d.ihl + 8) {
            payload = d.ip + d.ihl + 8;
        }
    }
    QByteArray bytes;
    // Guards the unsigned subtraction, which would wrap for a frame shorter than the Ethernet
    // header.
    const size_t rest = n > kEthHeader ? n - kEthHeader : 0;
    bytes.reserve(int(n - payload + rest));
    // Appends nothing when payload still equals n. In the 60-byte example the cell shows 6 payload
    // bytes and then the 46 bytes after the Ethernet header, with no mark between the parts.
    bytes.append(reinterpret_cast<const char*>(f.data()) + payload, int(n - payload));
    if (rest)
        bytes.append(reinterpret_cast<const char*>(f.data()) + kEthHeader, int(rest));
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

} // namespace

ModelPcapPackets::ModelPcapPackets(QObject* parent) : QAbstractTableModel(parent)
{
    colour_keys.reserve(PaletteSize);
}

// Defined here because the header only forward-declares the packet type, and destroying the
// unique_ptrs needs the full one.
ModelPcapPackets::~ModelPcapPackets() = default;

int ModelPcapPackets::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(packets.size());
}

int ModelPcapPackets::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

uint32_t ModelPcapPackets::colour_key(const std::vector<uint8_t>& frame)
{
    const Dissected d = dissect(frame);
    if (!d.ip)
        return 0;
    const uint8_t* a = frame.data() + d.ip + 12;
    return uint32_t(a[0]) << 24 | uint32_t(a[1]) << 16 | uint32_t(a[2]) << 8 | uint32_t(a[3]);
}

QString ModelPcapPackets::cell_text(int row, int column) const
{
    if (row < 0 || size_t(row) >= packets.size())
        return QString();
    const std::vector<uint8_t>& f = packets[size_t(row)]->packetData;
    const Dissected d = dissect(f);
    switch (column) {
    case ColSource:
        return d.eth ? macText(f.data() + 6) : QString();
    case ColDestination:
        return d.eth ? macText(f.data()) : QString();
    case ColType:
        // A type the table lacks, or the 0 of a frame without a header, falls back to the unknown
        // text.
        return QString::fromLatin1(etherTypeTexts.lookupOr(d.etherType, etherTypeTexts.lookup(ETHER_TYPE_UNKNOWN)));
    case ColProtocol: {
        const char* unknown = ipProtocolTexts.lookup(IP_PROTOCOL_UNKNOWN);
        return QString::fromLatin1(d.ip ? ipProtocolTexts.lookupOr(d.protocol, unknown) : unknown);
    }
    case ColIpSource:
        return d.ip ? ipText(f.data() + d.ip + 12) : QString();
    case ColIpDestination:
        return d.ip ? ipText(f.data() + d.ip + 16) : QString();
    case ColRawMessage:
        return rawText(f, d);
    default:
        return QString();
    }
}

QVariant ModelPcapPackets::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || size_t(index.row()) >= packets.size())
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return cell_text(index.row(), index.column());
    case Qt::TextAlignmentRole:
        return index.column() == ColSource ? int(Qt::AlignLeft | Qt::AlignVCenter) : int(Qt::AlignCenter);
    case Qt::BackgroundRole:
        return QBrush(get_source_color(colour_key(packets[size_t(index.row())]->packetData)));
    default:
        return QVariant();
    }
}

QVariant ModelPcapPackets::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount)
        return QVariant();
    return QString::fromLatin1(kPcapHeaders[section]);
}

Qt::ItemFlags ModelPcapPackets::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return QAbstractTableModel::flags(index);
    return QAbstractTableModel::flags(index) | Qt::ItemIsSelectable;
}

// Const, yet it may record a new key. Key 0, shared by the frames without an IPv4 header, takes a
// palette slot like any other.
QColor ModelPcapPackets::get_source_color(uint32_t key) const
{
    const auto it = std::find(colour_keys.begin(), colour_keys.end(), key);
    if (it != colour_keys.end())
        return QColor(QLatin1String(kPalette[it - colour_keys.begin()]));
    // The 16th distinct key is not recorded: it stays white until clear_list empties the list.
    if (colour_keys.size() < size_t(PaletteSize)) {
        colour_keys.push_back(key);
        return QColor(QLatin1String(kPalette[colour_keys.size() - 1]));
    }
    return QColor(Qt::white);
}

void ModelPcapPackets::add_packet(PcapNfoContainerPacket* packet)
{
    // Owned from the first line, so no path out of the method leaks the packet.
    std::unique_ptr<PcapNfoContainerPacket> owned(packet);
    if (!owned)
        return;
    const int row = int(packets.size());
    beginInsertRows(QModelIndex(), row, row);
    packets.push_back(std::move(owned));
    endInsertRows();
}

void ModelPcapPackets::remove_oldest(int n)
{
    const int k = qMin(n, int(packets.size()));
    // An empty range must not reach beginRemoveRows. With 3 rows, n = 10 gives k = 3 and removes
    // rows 0 to 2, while n = 0 does nothing.
    if (k <= 0)
        return;
    beginRemoveRows(QModelIndex(), 0, k - 1);
    packets.erase(packets.begin(), packets.begin() + k);
    endRemoveRows();
}

void ModelPcapPackets::clear_list()
{
    beginResetModel();
    packets.clear();
    // Inside the reset, so that the repaint after it assigns colours from the first palette entry
    // again.
    colour_keys.clear();
    endResetModel();
}

/*
 * Shows tunnelled CAN and LIN messages by decoding their raw bytes each time a cell is asked for.
 * add_message appends to a deque, and data() passes display requests to cell_text, which reads
 * timestamp, channel and direction at fixed offsets and leaves the kind-dependent fields to
 * layoutOf. The row colour depends on the channel byte alone. Each change of the deque is
 * bracketed by the matching begin and end calls, which views need to stay in step.
 */
#include "model_raw_tunneling_msgs.h"

#include "oem_tunneling_defs.h"
#include "tunnelingmsg.h"

#include <QBrush>
#include <QColor>
#include <QtEndian>

using namespace OemTunnelingDefs;

namespace {

// One title per Column value, in enum order.
const char* const kTunnelingHeaders[ModelRawTunnelingMsgs::ColumnCount] = {"Timestamp", "Channel", "Direction",
                                                                           "ID",        "DL",      "Raw Message"};

// Where a message's fields lie, by the kind its channel byte names; `kind` None for any other channel or for a
// buffer too short for its fields (the decoder never delivers one, but nothing is read outside the buffer).
struct Layout {
    enum Kind { None, Can, Lin } kind = None;
    int idSize = 0;
    int lengthAt = 0;
    int dataAt = 0;
    int length = 0;
};

// Both kinds share bytes 0 to 7 for the timestamp, 8 for the channel and 9 for the direction, with
// the ID from 10. CAN has a 4-byte ID, its length at 14 and data from 15; LIN has a 1-byte ID, its
// length at 11 and data from 12.
Layout layoutOf(const TunnelingMsg& m)
{
    Layout l;
    const uint8_t* e = m.buffer();
    const uint32_t n = m.buffer_size();
    // 12 bytes is the shortest LIN message, one without data, and makes the reads of e[8] and
    // e[11] valid.
    if (!e || n < 12)
        return l;
    const auto channel = OemTunnelingCh_t(e[8]);
    // Relies on the order of the enum: a channel value placed between these bounds is decoded as
    // CAN. The size check comes before e[14] is read.
    if (channel >= OEM_TUNNELING_CH_D_CAN && channel <= OEM_TUNNELING_CH_FAS_CAN && n >= 15) {
        l = {Layout::Can, 4, 14, 15, e[14]};
    } else if (channel >= OEM_TUNNELING_CH_FRONT_LIN && channel <= OEM_TUNNELING_CH_HANDLEBAR_LIN) {
        l = {Layout::Lin, 1, 11, 12, e[11]};
    } else {
        return l;
    }
    // The length byte comes from the message and can claim up to 255. A CAN message with length 8
    // needs 15 + 8 = 23 bytes; with 22 it becomes None. The other fields stay filled in then, so
    // callers must test `kind` first.
    if (uint32_t(l.dataAt + l.length) > n)
        l.kind = Layout::None;
    return l;
}

QColor channelColor(OemTunnelingCh_t channel)
{
    switch (channel) {
    case OEM_TUNNELING_CH_D_CAN:
        return QColor(Qt::lightGray);
    case OEM_TUNNELING_CH_MR_CAN:
        return QColor(QStringLiteral("#e8dff5"));
    case OEM_TUNNELING_CH_A_CAN:
        return QColor(QStringLiteral("#fce1e4"));
    case OEM_TUNNELING_CH_FAS_CAN:
        return QColor(QStringLiteral("#fcf4dd"));
    case OEM_TUNNELING_CH_FRONT_LIN:
        return QColor(QStringLiteral("#ddedea"));
    case OEM_TUNNELING_CH_REAR_LIN:
        return QColor(QStringLiteral("#daeaf6"));
    case OEM_TUNNELING_CH_HANDLEBAR_LIN:
        return QColor(Qt::white);
    default:
        // The invalid marker, and any value the tables do not know.
        return QColor(Qt::red);
    }
}

// A code without a text reads "Unknown: " and the number, as the info records show theirs.
template <typename Table, typename Key>
QString codeText(const Table& table, Key key)
{
    if (const char* t = table.lookup(key))
        return QString::fromLatin1(t);
    return QStringLiteral("Unknown: %1").arg(int(key));
}

QString hexBytes(const uint8_t* p, int n, char separator)
{
    // fromRawData wraps the bytes without copying, and toHex builds a new array, so `p` only has
    // to stay valid during this call.
    return QString::fromLatin1(QByteArray::fromRawData(reinterpret_cast<const char*>(p), n).toHex(separator).toUpper());
}

} // namespace

ModelRawTunnelingMsgs::ModelRawTunnelingMsgs(QObject* parent) : QAbstractTableModel(parent) {}

ModelRawTunnelingMsgs::~ModelRawTunnelingMsgs() = default;

int ModelRawTunnelingMsgs::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(messages.size());
}

int ModelRawTunnelingMsgs::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString ModelRawTunnelingMsgs::cell_text(int row, int column) const
{
    if (row < 0 || size_t(row) >= messages.size())
        return QString();
    const TunnelingMsg& m = *messages[size_t(row)];
    const uint8_t* e = m.buffer();
    // Fewer than 10 bytes do not reach the direction byte, so each column shows a dash. With 10 or
    // 11 bytes the first three columns are filled and the remaining ones show dashes.
    if (!e || m.buffer_size() < 10)
        return column >= 0 && column < ColumnCount ? QStringLiteral("-") : QString();
    const Layout l = layoutOf(m);
    switch (column) {
    case ColTimestamp:
        // The first 8 bytes are one unsigned big-endian number, shown in decimal without a unit.
        return QString::number(qFromBigEndian<quint64>(e));
    case ColChannel:
        return codeText(oemTunnelingChTexts, OemTunnelingCh_t(e[8]));
    case ColDirection:
        return codeText(oemTunnelingDirTexts, OemTunnelingDir_t(e[9]));
    case ColId:
        // The zero separator makes toHex join the digits: the ID bytes 00 00 01 23 read
        // "00000123", whereas the data bytes are split by spaces.
        return l.kind == Layout::None ? QStringLiteral("-") : hexBytes(e + 10, l.idSize, '\0');
    case ColDataLength:
        return l.kind == Layout::None ? QStringLiteral("-") : QString::number(l.length);
    case ColRawMessage:
        return l.kind == Layout::None ? QStringLiteral("-") : hexBytes(e + l.dataAt, l.length, ' ');
    default:
        return QString();
    }
}

QVariant ModelRawTunnelingMsgs::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || size_t(index.row()) >= messages.size())
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return cell_text(index.row(), index.column());
    case Qt::TextAlignmentRole:
        return index.column() == ColTimestamp ? int(Qt::AlignLeft | Qt::AlignVCenter) : int(Qt::AlignCenter);
    case Qt::BackgroundRole: {
        const TunnelingMsg& m = *messages[size_t(index.row())];
        // Needs only byte 8, so a 9-byte message still gets its channel's colour although its
        // texts are dashes. A shorter one is given the invalid marker and turns red.
        const OemTunnelingCh_t channel =
            m.buffer_size() > 8 ? OemTunnelingCh_t(m.buffer()[8]) : OemTunnelingCh_t(OEM_TUNNELING_CH_MAX_INVALID);
        return QBrush(channelColor(channel));
    }
    default:
        return QVariant();
    }
}

QVariant ModelRawTunnelingMsgs::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount)
        return QVariant();
    return QString::fromLatin1(kTunnelingHeaders[section]);
}

Qt::ItemFlags ModelRawTunnelingMsgs::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return QAbstractTableModel::flags(index);
    return QAbstractTableModel::flags(index) | Qt::ItemIsSelectable;
}

void ModelRawTunnelingMsgs::add_message(TunnelingMsg* msg)
{
    // Takes ownership before the null check; a null pointer adds no row.
    std::unique_ptr<TunnelingMsg> owned(msg);
    if (!owned)
        return;
    const int row = int(messages.size());
    // Announced before the deque grows: the new row's index is the size before the insertion.
    beginInsertRows(QModelIndex(), row, row);
    messages.push_back(std::move(owned));
    endInsertRows();
}

void ModelRawTunnelingMsgs::remove_oldest(int n)
{
    // Clamped to the rows present, so a caller may ask for more than there are. Zero or a negative
    // count returns below without a notification.
    const int k = qMin(n, int(messages.size()));
    if (k <= 0)
        return;
    beginRemoveRows(QModelIndex(), 0, k - 1);
    messages.erase(messages.begin(), messages.begin() + k);
    endRemoveRows();
}

void ModelRawTunnelingMsgs::clear_list()
{
    beginResetModel();
    messages.clear();
    endResetModel();
}

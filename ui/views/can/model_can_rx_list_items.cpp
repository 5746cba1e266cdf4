/*
 * Collects received frames into table rows and renders them as text for both the view and the
 * saved file. Each frame is reduced to a key, which rowOfKey maps to a position in rows; a known
 * key updates that row, a new one appends a row. Views learn of either through the model signals
 * and read the cells back through data() and cellText(). Since the hash stores positions, rows may
 * only be appended or cleared as a whole: removing or reordering them would make the stored
 * positions point at the wrong rows.
 */
#include "model_can_rx_list_items.h"

#include <QStringList>

namespace {

const char* const kHeaders[Model_CAN_Rx_List_Items::ColumnCount] = {"ID",    "DLC",    "Data", "Period [uSec]",
                                                                    "Count", "Comment"};

// Packs the three parts into separate bits: identifier in 0 to 31, length from 32, the 29-bit flag
// at 40. Identifier 0x123 with length 8 and the flag set gives 0x10800000123. A length of 256 or
// more would run into the flag.
quint64 keyOf(const CAN_Msg_Class& f)
{
    return quint64(f.id) | (quint64(f.length) << 32) | (quint64(f.extended_id ? 1 : 0) << 40);
}

QString header(int column)
{
    return QString::fromLatin1(kHeaders[column]);
}

} // namespace

Model_CAN_Rx_List_Items::Model_CAN_Rx_List_Items(QObject* parent) : QAbstractTableModel(parent) {}

Model_CAN_Rx_List_Items::~Model_CAN_Rx_List_Items() = default;

int Model_CAN_Rx_List_Items::rowCount(const QModelIndex& parent) const
{
    // A row has no children; a view that walks the tree must not find the list again below every row.
    return parent.isValid() ? 0 : int(rows.size());
}

int Model_CAN_Rx_List_Items::columnCount(const QModelIndex&) const
{
    return ColumnCount;
}

// The pointer leads into the vector, so it is good only until the next append or clear, which may
// move or destroy the rows.
const CAN_RX_List_Item_Class* Model_CAN_Rx_List_Items::item(int row) const
{
    return row >= 0 && row < int(rows.size()) ? &rows[size_t(row)] : nullptr;
}

// The fixed widths matter beyond the view, because get_list_as_text lines up its columns with
// them.
QString Model_CAN_Rx_List_Items::cellText(const CAN_RX_List_Item_Class& r, int column) const
{
    switch (column) {
    case ColId:
        // Eight lower-case digits for both formats: 0x7FF becomes "000007ff".
        return QString::number(r.id, 16).rightJustified(8, QLatin1Char('0'));
    case ColDlc:
        return QString::number(r.length).rightJustified(2, QLatin1Char(' '));
    case ColData: {
        static const char hex[] = "0123456789ABCDEF";
        // Three characters per byte, the third staying a space: the bytes A5 01 give "A5 01 ".
        // Eight bytes therefore fill 24 characters.
        QString text(r.length * 3, QLatin1Char(' '));
        for (int i = 0; i < r.length; ++i) {
            text[3 * i] = QLatin1Char(hex[r.data[i] >> 4]);
            text[3 * i + 1] = QLatin1Char(hex[r.data[i] & 0x0F]);
        }
        return text;
    }
    case ColPeriod:
        // Ten characters hold the largest 32-bit number, 4294967295.
        return QString::number(r.period).rightJustified(10, QLatin1Char(' '));
    case ColCount:
        return QString::number(r.count).rightJustified(10, QLatin1Char(' '));
    case ColComment:
        return r.comment;
    default:
        return QString();
    }
}

QVariant Model_CAN_Rx_List_Items::data(const QModelIndex& index, int role) const
{
    const CAN_RX_List_Item_Class* r = index.isValid() ? item(index.row()) : nullptr;
    if (!r || index.column() < 0)
        return QVariant();
    // The edit role returns the same text, so an editor opened on a comment starts with the
    // current one.
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return cellText(*r, index.column());
    if (role == Qt::TextAlignmentRole) {
        if (index.column() == ColData || index.column() == ColComment)
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        return int(Qt::AlignCenter);
    }
    return QVariant();
}

bool Model_CAN_Rx_List_Items::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.row() < 0 || index.column() < 0 || index.row() >= int(rows.size()))
        return false;
    // Both roles are accepted for writing, matching the two roles under which data() returns the
    // text.
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return false;
    const QString text = value.toString();
    if (text.isEmpty())
        return false;
    if (index.column() == ColComment)
        rows[size_t(index.row())].comment = text;
    emit dataChanged(index, index);
    return true;
}

QVariant Model_CAN_Rx_List_Items::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    // The range check protects the array access in header().
    return section >= 0 && section < ColumnCount ? header(section) : QString();
}

Qt::ItemFlags Model_CAN_Rx_List_Items::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return QAbstractTableModel::flags(index);
    Qt::ItemFlags f = QAbstractTableModel::flags(index) | Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (index.column() == ColComment)
        f |= Qt::ItemIsEditable;
    return f;
}

void Model_CAN_Rx_List_Items::handleNewItem(const CAN_Msg_Class* frame)
{
    const auto found = rowOfKey.constFind(keyOf(*frame));
    if (found == rowOfKey.constEnd()) {
        // The current size is the new row's position. It must be taken, and the insertion
        // announced, before the vector grows.
        const int row = int(rows.size());
        beginInsertRows(QModelIndex(), row, row);
        rows.emplace_back(*frame);
        rows.back().count = 1;
        rowOfKey.insert(keyOf(*frame), row);
        endInsertRows();
        return;
    }
    const int row = found.value();
    CAN_RX_List_Item_Class& r = rows[size_t(row)];
    // The length is part of the key, so frame and row have equal lengths and no bytes of an older,
    // longer frame can remain.
    std::copy(frame->data, frame->data + frame->length, r.data);
    // The old time must be read before the row is overwritten below. Example for a wrap: before
    // 0xFFFFFFF0 and now 0x10 give 15 + 16 = 31.
    const uint32_t before = r.timestamp;
    const uint32_t now = frame->timestamp;
    // A wrapped counter counts one microsecond less than the plain 32-bit difference; saved lists and the
    // users reading them have always had it so.
    r.period = before > now ? (0xFFFFFFFFu - before) + now : now - before;
    ++r.count;
    r.timestamp = now;
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void Model_CAN_Rx_List_Items::clear_list()
{
    // Rows and hash are emptied together within one reset. A key left behind would send the next
    // matching frame to a row that no longer exists.
    beginResetModel();
    rows.clear();
    rowOfKey.clear();
    endResetModel();
}

QString Model_CAN_Rx_List_Items::get_list_as_text() const
{
    // One long row widens the data column of the whole file, so all rows are examined before any
    // text is written.
    bool wide = false;
    for (const CAN_RX_List_Item_Class& r : rows)
        wide = wide || r.length > 8;
    const int dataWidth = wide ? 190 : 24;
    const QLatin1Char space(' ');
    const QString lineEnd = QStringLiteral(" \r\n");

    QString text;
    // Only an estimate to avoid repeated growth. The other columns, gaps and line end take 49
    // characters per row, leaving 41 of the 90 for a comment; longer ones still fit, as the string
    // grows.
    text.reserve(int(rows.size() + 1) * (dataWidth + 90));
    // "Data" starts at character 15 (2 + 8 + 3 + 2), the same place as the bytes in the rows below
    // (8 + 2 + 2 + 3). Change both lines together.
    text += header(ColId) + QString(8, space) + header(ColDlc) + QString(2, space) + header(ColData);
    text += QString(wide ? 186 : 22, space);
    text += QString(2, space) + header(ColPeriod) + QString(6, space) + header(ColCount) + QString(3, space)
            + header(ColComment) + lineEnd;
    for (const CAN_RX_List_Item_Class& r : rows) {
        text += cellText(r, ColId) + QString(2, space) + cellText(r, ColDlc) + QString(3, space)
                + cellText(r, ColData).leftJustified(dataWidth, space);
        text += cellText(r, ColPeriod) + QString(6, space) + cellText(r, ColCount) + QString(5, space) + r.comment
                + lineEnd;
    }
    return text;
}

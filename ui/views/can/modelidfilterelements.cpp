/*
 * Holds a channel's filter rows for editing in a table and keeps edited identifiers within the
 * row's format. Views read through data() and write through setData(), which accepts text for the
 * type and the two identifiers and check states for the two flags; flags() offers just those ways
 * of editing. The limit is worked out from the row's format flag each time it is needed, so
 * changing the format changes what the identifier cells accept. Rows are added and removed through
 * separate calls, and the edited list is fetched with get_filter_list().
 */
#include "modelidfilterelements.h"

namespace {

constexpr quint32 kMaxStdId = 0x7FF;
constexpr quint32 kMaxExtId = 0x1FFFFFFF;

// The position in this array is the stored type number, used for lookups in both directions.
// Reordering the texts would change the meaning of existing rows.
const char* const kTypeTexts[] = {"Range", "Dual", "Classic", "Range T2"};

QVariant typeText(quint8 type)
{
    if (type < 4)
        return QString::fromLatin1(kTypeTexts[type]);
    // A type of 4 or more shows an empty cell; the stored number is left untouched.
    return QVariant();
}

// Needs an exact match, including case. Any other text yields 0, which is "Range".
quint8 typeOf(const QString& text)
{
    for (quint8 t = 0; t < 4; ++t)
        if (text == QLatin1String(kTypeTexts[t]))
            return t;
    return 0;
}

quint32 idLimit(const FilterElementEntry& f)
{
    return f.is_29bit ? kMaxExtId : kMaxStdId;
}

// Upper case without leading zeros: 0x7FF gives "7FF" and 0 gives "0".
QString hex(quint32 id)
{
    return QString::number(id, 16).toUpper();
}

} // namespace

QString ModelIDFilterElements::id_range_text(quint32 limit)
{
    return QStringLiteral("0 to ") + hex(limit);
}

ModelIDFilterElements::ModelIDFilterElements(QObject* parent, const QList<FilterElementEntry>& list)
    : QAbstractTableModel(parent), filters(list)
{
}

ModelIDFilterElements::~ModelIDFilterElements() = default;

// A flat table: cells have no children (views that walk trees rely on that).
int ModelIDFilterElements::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : filters.size();
}

int ModelIDFilterElements::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(ColumnCount);
}

QVariant ModelIDFilterElements::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= filters.size())
        return QVariant();
    const FilterElementEntry& f = filters.at(index.row());
    switch (index.column()) {
    case ColType:
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return typeText(f.type);
        break;
    case ColReject:
        // The two flag columns carry a word and a check mark for the same value; setData changes
        // them only through the check mark.
        if (role == Qt::DisplayRole)
            return f.reject ? QStringLiteral("Reject") : QStringLiteral("Accept");
        if (role == Qt::CheckStateRole)
            return f.reject ? Qt::Checked : Qt::Unchecked;
        break;
    case ColFormat:
        if (role == Qt::DisplayRole)
            return f.is_29bit ? QStringLiteral("29-Bit") : QStringLiteral("11-Bit");
        if (role == Qt::CheckStateRole)
            return f.is_29bit ? Qt::Checked : Qt::Unchecked;
        break;
    case ColId1:
    case ColId2:
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return hex(index.column() == ColId1 ? f.id1 : f.id2);
        // Gives the limit as a number, so an editor can check input against this row without
        // knowing its format.
        if (role == IdLimitRole)
            return idLimit(f);
        if (role == Qt::ToolTipRole)
            return QString((f.is_29bit ? QStringLiteral("29-Bit-ID: ") : QStringLiteral("11-Bit-ID: "))
                           + id_range_text(idLimit(f)) + QStringLiteral(" (hex)"));
        break;
    default:
        break;
    }
    return QVariant();
}

// Each accepted change falls through to the common dataChanged at the end, while each refusal
// returns before it. A view is thus not told of a change that did not happen.
bool ModelIDFilterElements::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.row() < 0 || index.column() < 0 || index.row() >= filters.size())
        return false;
    FilterElementEntry& f = filters[index.row()];
    const int column = index.column();
    // Role and column must fit together: text for the type and identifiers, check states for the
    // two flags. Any other pairing ends in the final else and is refused.
    if (role == Qt::EditRole && (column == ColType || column == ColId1 || column == ColId2)) {
        const QString text = value.toString();
        if (text.isEmpty())
            return false;
        if (column == ColType) {
            f.type = typeOf(text);
        } else {
            bool ok = false;
            const uint id = text.toUInt(&ok, 16); // fails on non-hex text and on more than 32 bits
            // 0 would pass every frame and a clamped value another one than asked for: refused instead.
            if (!ok || id > idLimit(f))
                return false;
            (column == ColId1 ? f.id1 : f.id2) = quint32(id);
        }
    } else if (role == Qt::CheckStateRole && column == ColReject) {
        // Only the fully checked state sets the flag; a partially checked one clears it.
        f.reject = value.toInt() == Qt::Checked ? 1 : 0;
    } else if (role == Qt::CheckStateRole && column == ColFormat) {
        f.is_29bit = value.toInt() == Qt::Checked ? 1 : 0;
        // Narrowing loses information: 0x12345 becomes 0x7FF, and switching back to 29 bits does
        // not restore it. Widening needs no adjustment, since an 11-bit value also fits in 29
        // bits.
        if (!f.is_29bit) {
            // An 11-bit row cannot hold wider identifiers.
            if (f.id1 > kMaxStdId) {
                f.id1 = kMaxStdId;
                // The closing dataChanged covers only the format cell, so a clamped identifier
                // cell has to be announced separately or the view would keep showing the old
                // number.
                const QModelIndex cell = this->index(index.row(), ColId1);
                emit dataChanged(cell, cell);
            }
            if (f.id2 > kMaxStdId) {
                f.id2 = kMaxStdId;
                const QModelIndex cell = this->index(index.row(), ColId2);
                emit dataChanged(cell, cell);
            }
        }
    } else {
        return false;
    }
    emit dataChanged(index, index);
    return true;
}

QVariant ModelIDFilterElements::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    // For the vertical header the section is a row, so this must be settled before the switch
    // treats it as a column. Rows are numbered from 1.
    if (orientation == Qt::Vertical)
        return QString::number(section + 1);
    switch (section) {
    case ColType:
        return QStringLiteral("Type");
    case ColReject:
        return QStringLiteral("Reject/Accept\r\non Match");
    case ColFormat:
        return QStringLiteral("11/29-Bit-ID");
    case ColId1:
        return QStringLiteral("ID-1\r\n[hex]");
    case ColId2:
        return QStringLiteral("ID-2\r\n[hex]");
    default:
        return QString();
    }
}

// The editable and checkable columns here must match the role and column pairs that setData
// accepts; otherwise a view would offer an edit that is then refused.
Qt::ItemFlags ModelIDFilterElements::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (!index.isValid())
        return f;
    switch (index.column()) {
    case ColType:
    case ColId1:
    case ColId2:
        return f | Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
    case ColReject:
    case ColFormat:
        return f | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;
    default:
        return f;
    }
}

// Changes no data. It makes attached views drop their state, such as selection, and read all rows
// again.
void ModelIDFilterElements::reset_model()
{
    beginResetModel();
    endResetModel();
}

// Stores the values without the checks of setData, so the caller is responsible for identifiers
// that fit the format. Where ulong has 64 bits, the upper half is cut off.
void ModelIDFilterElements::add_filter(int pos, uchar ext_id, uchar type, uchar reject_on_match, ulong id_1, ulong id_2)
{
    if (pos < 0)
        return;
    // Done before the insertion is announced, so that the announced row and the real one agree:
    // position 10 in a list of three rows becomes 3.
    if (pos > filters.size())
        pos = filters.size();
    FilterElementEntry f;
    f.is_29bit = ext_id;
    f.type = type;
    f.reject = reject_on_match;
    f.id1 = quint32(id_1);
    f.id2 = quint32(id_2);
    beginInsertRows(QModelIndex(), pos, pos);
    filters.insert(pos, f);
    endInsertRows();
}

void ModelIDFilterElements::delete_filter(int pos)
{
    // Must come before beginRemoveRows, because announcing the removal of a row that does not
    // exist would leave views out of step with the list.
    if (pos < 0 || pos >= filters.size())
        return;
    beginRemoveRows(QModelIndex(), pos, pos);
    filters.removeAt(pos);
    endRemoveRows();
}

// Returned by value, so later edits in the model do not reach a list already fetched.
QList<FilterElementEntry> ModelIDFilterElements::get_filter_list() const
{
    return filters;
}

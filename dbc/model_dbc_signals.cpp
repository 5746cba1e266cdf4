/*
 * Serves the signal records of an external list as table cells, reading and writing them in place.
 * A cell is found in two steps: m_columns turns the view column into a field number, and
 * m_rowPositions turns the row into a list position, leaving out multiplexor switches. These
 * positions, the identity lookup and the reference chains are built on demand. Edits go through
 * setData, which updates the record and then signals views and owner; decoded values are announced
 * through update_live_values, which repaints only the affected cells.
 */
#include "model_dbc_signals.h"

#include "dbc_text.h"

#include <QColor>

namespace {

constexpr int kCheckedState = 2;

// View columns as field numbers, per mode.
constexpr int kSelectionColumns[] = {0, 3, 1, 2, 4};
constexpr int kLiveColumns[] = {0, 5, 1, 6, 2, 7, 8, 3, 4};

// Indexed by field number, not by view column, so the order has to follow enum Field: live column
// 3 shows field 6, "Value".
const char* const kHeaders[] = {"Record", "Name",  "Unit",          "ID [hex]", "Description",
                                "Live",   "Value", "Multiplicator", "Offset"};

// A null entry counts as no switch, so it keeps a row; signalAtRow then returns nullptr for it and
// data gives empty cells.
bool isSwitch(const StreamingClass_DBC_Signal* s)
{
    return s && s->muxType == DBC_MUX_SWITCH;
}

quint8 flagOfField(int field)
{
    return field == Model_DBC_Signals::FieldLive ? StreamingClass_DBC_Signal::kFlagLive
                                                 : StreamingClass_DBC_Signal::kFlagRecord;
}

void setFlag(StreamingClass_DBC_Signal& s, quint8 flag, bool on)
{
    s.flags = on ? quint8(s.flags | flag) : quint8(s.flags & ~flag);
}

} // namespace

// The format goes above the 32 identifier bits, so extended 1 with id 0x100 is hashed from
// 0x100000100 and not from the same number as extended 0. Only fields that operator== compares may
// enter here: equal identities must hash alike.
uint qHash(const Model_DBC_Signals::Identity& k, uint seed)
{
    return qHash(k.name, seed) ^ ::qHash((quint64(k.extended) << 32) | k.id, seed);
}

Model_DBC_Signals::Model_DBC_Signals(QObject* parent, QList<StreamingClass_DBC_Signal*>* dbcSignals, int mode)
    : QAbstractTableModel(parent), m_list(dbcSignals), m_mode(mode)
{
    if (mode == kModeSelection)
        std::copy(std::begin(kSelectionColumns), std::end(kSelectionColumns), m_columns);
    else if (mode == kModeLive)
        std::copy(std::begin(kLiveColumns), std::end(kLiveColumns), m_columns);
}

Model_DBC_Signals::~Model_DBC_Signals() = default;

int Model_DBC_Signals::field_of_column(int column) const
{
    if (column < 0 || column >= columnCount())
        return -1;
    return m_columns[column];
}

void Model_DBC_Signals::invalidateIndexes()
{
    m_rowsValid = false;
    m_identityValid = false;
    m_referenceValid = false;
}

// Copying the list into m_rowsOf shares its data block, so the next insertion or removal through
// *m_list detaches it and isSharedWith turns false. A field changed inside a record does not show
// up this way. Callers check m_list for null first. Example: the list A, switch, B gives the
// positions 0 and 2, so row 1 is B.
void Model_DBC_Signals::ensureRows() const
{
    if (m_rowsValid && m_rowsOf.isSharedWith(*m_list))
        return;
    m_rowsOf = *m_list;
    m_rowPositions.clear();
    m_rowPositions.reserve(size_t(m_rowsOf.size()));
    for (int i = 0; i < m_rowsOf.size(); ++i) {
        if (!isSwitch(m_rowsOf.at(i)))
            m_rowPositions.push_back(i);
    }
    m_rowsValid = true;
    // The identity lookup stores row numbers, which the new positions may have shifted.
    m_identityValid = false;
}

StreamingClass_DBC_Signal* Model_DBC_Signals::signalAtRow(int row) const
{
    if (!m_list || row < 0)
        return nullptr;
    ensureRows();
    if (size_t(row) >= m_rowPositions.size())
        return nullptr;
    return m_rowsOf.at(m_rowPositions[size_t(row)]);
}

int Model_DBC_Signals::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !m_list || (m_mode != kModeSelection && m_mode != kModeLive))
        return 0;
    ensureRows();
    return int(m_rowPositions.size());
}

int Model_DBC_Signals::columnCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    if (m_mode == kModeSelection)
        return int(std::size(kSelectionColumns));
    if (m_mode == kModeLive)
        return int(std::size(kLiveColumns));
    return 0;
}

QVariant Model_DBC_Signals::data(const QModelIndex& index, int role) const
{
    const int field = field_of_column(index.column());
    const StreamingClass_DBC_Signal* s = index.isValid() ? signalAtRow(index.row()) : nullptr;
    if (!s || field < 0)
        return QVariant();

    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        switch (field) {
        case FieldName:
            return s->name;
        case FieldUnit:
            return s->unit;
        case FieldId:
            return QString::number(s->msgId, 16).toUpper();
        case FieldDescription:
            return s->description;
        case FieldValue:
            // Only a Live signal that was decoded has a reading: any other value would pass for one.
            return (s->flags & StreamingClass_DBC_Signal::kFlagLive)
                           && m_decoded.contains(Identity{s->msgId, s->isExtended, s->name})
                       ? QVariant(s->value)
                       : QVariant();
        case FieldFactor:
            return s->factor;
        case FieldOffset:
            return s->offset;
        default:
            return QString();
        }
    case Qt::CheckStateRole:
        if (field == FieldRecord || field == FieldLive)
            return (s->flags & flagOfField(field)) != 0 ? kCheckedState : 0;
        return QVariant();
    case Qt::TextAlignmentRole:
        switch (field) {
        case FieldName:
        case FieldDescription:
        case FieldValue:
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        case FieldFactor:
        case FieldOffset:
            return int(Qt::AlignRight | Qt::AlignVCenter);
        default:
            return int(Qt::AlignCenter);
        }
    case Qt::BackgroundRole:
        return background(*s);
    case Qt::ForegroundRole:
        if (field == FieldValue && m_valuesStale)
            return QColor(Qt::gray);
        return QVariant();
    default:
        return QVariant();
    }
}

// The early return on an unchanged state lets update_live_values call this for every batch without
// repainting the whole column each time.
void Model_DBC_Signals::set_live_values_stale(bool stale)
{
    if (m_mode != kModeLive || stale == m_valuesStale)
        return;
    m_valuesStale = stale;
    const int rows = rowCount();
    for (int column = 0; column < columnCount(); ++column)
        if (rows > 0 && m_columns[column] == FieldValue)
            emit dataChanged(index(0, column), index(rows - 1, column), {Qt::ForegroundRole});
}

// Entries of one message are chained through list positions: reference identifiers 10, 20, 10 give
// m_referenceFirst {10: 0, 20: 1} and m_referenceNext {2, -1, -1}, so a signal of message 10 is
// compared with entries 0 and 2 only. The first entry in list order that is the same signal, or
// lies at the same bits, decides the colour; with none the cell keeps the view's own background.
QVariant Model_DBC_Signals::background(const StreamingClass_DBC_Signal& s) const
{
    if (!m_reference)
        return QVariant();
    if (!m_referenceValid || !m_referenceOf.isSharedWith(*m_reference)) {
        m_referenceOf = *m_reference;
        m_referenceFirst.clear();
        m_referenceNext.assign(size_t(m_referenceOf.size()), -1);
        QHash<quint32, int> last;
        for (int i = 0; i < m_referenceOf.size(); ++i) {
            const StreamingClass_DBC_Signal* r = m_referenceOf.at(i);
            if (!r)
                continue;
            const auto found = last.find(r->msgId);
            if (found == last.end()) {
                m_referenceFirst.insert(r->msgId, i);
                last.insert(r->msgId, i);
            } else {
                // Links the previous entry of this message to the new one and makes the new one
                // the tail, which keeps the chain in list order without walking it.
                m_referenceNext[size_t(*found)] = i;
                *found = i;
            }
        }
        m_referenceValid = true;
    }
    for (int i = m_referenceFirst.value(s.msgId, -1); i >= 0; i = m_referenceNext[size_t(i)]) {
        const StreamingClass_DBC_Signal* r = m_referenceOf.at(i);
        if (r->msgId != s.msgId)
            continue; // changed in place since the index was built: passed over, as any other message
        if (r->is_same_signal(s))
            return *r == s ? QColor(177, 255, 136) : QColor(255, 184, 64);
        if (r->startBit == s.startBit && r->bitLength == s.bitLength)
            return QColor(255, 184, 64);
    }
    return QVariant();
}

bool Model_DBC_Signals::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.model() != this || index.row() < 0 || index.column() < 0)
        return false;
    StreamingClass_DBC_Signal* s = signalAtRow(index.row());
    const int field = field_of_column(index.column());
    if (!s || field < 0)
        return false;

    if (role == Qt::CheckStateRole) {
        if (field == FieldRecord || field == FieldLive)
            setFlag(*s, flagOfField(field), value == QVariant(kCheckedState));
    } else if (role == Qt::DisplayRole || role == Qt::EditRole) {
        const QString text = value.toString();
        if (text.isEmpty())
            return false;
        bool ok = false;
        switch (field) {
        case FieldRecord:
        case FieldLive:
            setFlag(*s, flagOfField(field), value.toBool());
            break;
        case FieldName:
            s->name = text;
            // The name is part of the lookup key, and editing a record in place does not detach
            // the list, so ensureRows would not notice. In m_decoded the signal still stands under
            // its old name: its Value cell goes empty unless a value was decoded under the new
            // one.
            m_identityValid = false;
            break;
        case FieldUnit:
            s->unit = text;
            break;
        case FieldDescription:
            s->description = text;
            break;
        case FieldId: {
            // The text is hexadecimal, as data shows it: "1F0" becomes 496. Text that does not
            // parse leaves the identifier as it was.
            const quint32 id = text.toUInt(&ok, 16);
            if (ok) {
                s->msgId = id & dbctext::kId29Mask;
                m_identityValid = false;
            }
            break;
        }
        case FieldValue:
        case FieldFactor:
        case FieldOffset: {
            const double d = value.toDouble(&ok);
            if (ok)
                (field == FieldValue ? s->value : field == FieldFactor ? s->factor : s->offset) = d;
            break;
        }
        default:
            break;
        }
    } else {
        return false;
    }
    emit dataChanged(index, index);
    emit dbcModelChanged(field != FieldLive);
    return true;
}

QVariant Model_DBC_Signals::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Vertical)
        return section + 1;
    const int field = field_of_column(section);
    if (field < 0)
        return QVariant();
    return QLatin1String(kHeaders[field]);
}

Qt::ItemFlags Model_DBC_Signals::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = QAbstractItemModel::flags(index);
    const int field = field_of_column(index.column());
    if (m_mode == kModeSelection) {
        if (field == FieldRecord)
            f |= Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;
    } else if (m_mode == kModeLive) {
        switch (field) {
        case FieldName:
        case FieldUnit:
        case FieldFactor:
        case FieldOffset:
            f |= Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
            break;
        case FieldRecord:
        case FieldLive:
            f |= Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;
            break;
        default:
            f |= Qt::ItemIsSelectable | Qt::ItemIsEnabled;
            break;
        }
    } else {
        f |= Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    }
    return f;
}

bool Model_DBC_Signals::removeRows(int row, int count, const QModelIndex& parent)
{
    // Rows past the end are skipped; only the rows that exist are announced to the views.
    const int rows = rowCount(parent);
    if (parent.isValid() || row < 0 || count <= 0 || row >= rows)
        return true;
    count = qMin(count, rows - row);
    beginRemoveRows(QModelIndex(), row, row + count - 1);
    for (int i = 0; i < count; ++i)
        remove_dbc_signal_at(row, *m_list);
    // Has to happen before endRemoveRows, because views may ask for the row count and data from
    // within that call, and m_rowsOf still holds pointers to the removed signals.
    invalidateIndexes();
    endRemoveRows();
    return true;
}

// Collects the span while it sets the flags: rows 7, 2, 5 give one dataChanged for 2 to 7,
// including rows in between that did not change. Rows without a signal are skipped, and when none
// is left nothing is emitted.
void Model_DBC_Signals::set_record_flags(const std::vector<int>& rows, bool on)
{
    int first = -1;
    int last = -1;
    for (const int row : rows) {
        StreamingClass_DBC_Signal* s = signalAtRow(row);
        if (!s)
            continue;
        setFlag(*s, StreamingClass_DBC_Signal::kFlagRecord, on);
        first = first < 0 ? row : qMin(first, row);
        last = qMax(last, row);
    }
    if (first < 0)
        return;
    const int column = 0; // Record, in both layouts
    emit dataChanged(index(first, column), index(last, column));
    emit dbcModelChanged(true);
}

// m_decoded is kept over the reset, so a Live signal that is still in the list with the same
// identity goes on showing its value.
void Model_DBC_Signals::reset_model()
{
    beginResetModel();
    invalidateIndexes();
    endResetModel();
}

void Model_DBC_Signals::set_reference_list(QList<StreamingClass_DBC_Signal*>* reference)
{
    m_reference = reference;
    m_referenceValid = false;
    m_referenceOf.clear();
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::BackgroundRole});
}

// The rowCount call is more than a test: through ensureRows it brings m_rowsOf and m_rowPositions
// up to date and clears m_identityValid if the list changed, and the code below reads these
// directly. The given records serve only as identities; the value shown is read by data from the
// record in the model's own list, which has to hold it before this call.
void Model_DBC_Signals::update_live_values(const QList<StreamingClass_DBC_Signal*>& updated)
{
    if (m_mode != kModeLive || rowCount() == 0)
        return;
    set_live_values_stale(false);
    if (!m_identityValid) {
        m_rowOfSignal.clear();
        m_rowOfSignal.reserve(int(m_rowPositions.size()));
        // From the last row up, so that of equal signals the first row is the one kept.
        for (int row = int(m_rowPositions.size()) - 1; row >= 0; --row) {
            const StreamingClass_DBC_Signal* s = m_rowsOf.at(m_rowPositions[size_t(row)]);
            if (s)
                m_rowOfSignal.insert(Identity{s->msgId, s->isExtended, s->name}, row);
        }
        m_identityValid = true;
    }
    // The position of FieldValue in kLiveColumns; the two have to change together.
    const int valueColumn = 3;
    for (const StreamingClass_DBC_Signal* s : updated) {
        if (!s)
            continue;
        const Identity identity{s->msgId, s->isExtended, s->name};
        // Comes before dataChanged: a view that reads the cell in answer to it gets an empty value
        // as long as the identity is missing here. Signals without a row are recorded too.
        m_decoded.insert(identity);
        const int row = m_rowOfSignal.value(identity, -1);
        if (row >= 0) {
            const QModelIndex cell = index(row, valueColumn);
            emit dataChanged(cell, cell);
        }
    }
}

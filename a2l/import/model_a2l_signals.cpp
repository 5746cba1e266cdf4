// The read side of the signal table: layout, header, cells and flags.
#include "model_a2l_signals.h"

#include "a2l_live_value_text.h"
#include "bitextract.h"
#include "streamingclass_a2l_module.h"

#include <QColor>

namespace {

// Indexed by the column kind, 0 to 7, so the order has to follow A2lSigCol_t and not the order in
// which a mode shows its columns.
const char* const kKindHeaders[] = {"Name",      "Description", "Unit",  "Byte-Size",
                                    "Recording", "Live",        "Value", "DAQ-Event"};

// Mode 1 column order by column number.
const qint32 kPageColumns[] = {A2L_SIG_COL_RECORDING, A2L_SIG_COL_LIVE,        A2L_SIG_COL_NAME,     A2L_SIG_COL_VALUE,
                               A2L_SIG_COL_UNIT,      A2L_SIG_COL_DESCRIPTION, A2L_SIG_COL_DAQ_EVENT};

} // namespace

// The columns are settled here and not changed afterwards: a DAQ list added to the module later
// gets no column in this model. Any mode other than the two known ones leaves the table without
// columns, and rowCount() gives it no rows either.
Model_A2L_Signals::Model_A2L_Signals(QObject* parent, StreamingClass_A2L_Module* module, int mode)
    : QAbstractTableModel(parent), m_module(module), m_mode(mode)
{
    if (mode == kModeSelection && module) {
        // Every DAQ list gets a column; the count is set only while DAQ columns are added, so a module
        // without DAQ lists shows no columns at all.
        const int daqs = module->get_a2l_cfg().daqs.size();
        for (int i = 0; i < daqs; ++i) {
            if (i == 0)
                m_columnKinds = {A2L_SIG_COL_NAME, A2L_SIG_COL_DESCRIPTION, A2L_SIG_COL_UNIT, A2L_SIG_COL_BYTE_SIZE};
            // With two DAQ lists the kinds become 0, 1, 2, 3, 30, 31, so the first tick column is
            // column 4, which is what kFirstDaqColumn relies on.
            m_columnKinds.push_back(A2L_SIG_COL_DAQ_0 + i);
        }
    } else if (mode == kModePage) {
        m_columnKinds.assign(std::begin(kPageColumns), std::end(kPageColumns));
    }
    m_columnCount = int(m_columnKinds.size());
}

Model_A2L_Signals::~Model_A2L_Signals() = default;

int Model_A2L_Signals::rowCount(const QModelIndex& parent) const
{
    // A table: items have no children (a view would take the rows for a tree otherwise).
    if (!m_module || parent.isValid() || (m_mode != kModeSelection && m_mode != kModePage))
        return 0;
    return m_module->measurements.size();
}

int Model_A2L_Signals::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_columnCount;
}

int Model_A2L_Signals::column_kind(int column) const
{
    return column >= 0 && column < m_columnCount ? m_columnKinds[size_t(column)] : -1;
}

// Null for a row outside the list, for a missing module and for a null entry in the list. Callers
// therefore test the result and not the row number.
StreamingClass_A2L_MEASUREMENT* Model_A2L_Signals::measurementAt(int row) const
{
    if (!m_module || row < 0 || row >= m_module->measurements.size())
        return nullptr;
    return m_module->measurements[row];
}

// Turns a column into a position in the list of DAQ lists, for example kind 32 into position 2.
// The position is checked against the current lists because the columns date from construction; a
// list that is gone or null gives -1, like a column that is no DAQ column.
int Model_A2L_Signals::daqOfColumn(int column) const
{
    const int kind = column_kind(column);
    if (kind < A2L_SIG_COL_DAQ_0 || !m_module)
        return -1;
    const int daq = kind - A2L_SIG_COL_DAQ_0;
    const QList<StreamingClass_A2L_DAQ*>& daqs = m_module->get_a2l_cfg().daqs;
    return daq < daqs.size() && daqs[daq] ? daq : -1;
}

// Brings the index up to date before handing it out, which is why it is mutable and usable from
// const readers. It needs a module: callers get here only after a check of m_module or after
// measurementAt() returned a measurement.
const A2lDaqIndex& Model_A2L_Signals::daqIndex() const
{
    m_daqIndex.ensure(m_module->get_a2l_cfg());
    return m_daqIndex;
}

const StreamingClass_A2L_COMPU_METHOD* Model_A2L_Signals::methodOf(const StreamingClass_A2L_MEASUREMENT& m) const
{
    // The remembered position is checked before it is trusted; anything else asks the module.
    const QList<StreamingClass_A2L_COMPU_METHOD*>& methods = m_module->compu_methods;
    ensureRowIndexes();
    const auto it = m_methodPosition.constFind(m.conversion);
    if (it != m_methodPosition.constEnd() && *it < methods.size() && methods[*it] && methods[*it]->name == m.conversion)
        return methods[*it];
    return m_module->get_compu_method(m);
}

QVariant Model_A2L_Signals::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Vertical)
        return QString::number(section + 1);
    const int kind = column_kind(section);
    if (kind < 0)
        return QVariant();
    if (kind <= A2L_SIG_COL_DAQ_EVENT)
        return QString::fromLatin1(kKindHeaders[kind]);
    // Kinds 8 to 29 lie between the named columns and the first DAQ list. The constructor creates
    // none of them, so this only keeps the subtraction below from going negative.
    if (kind < A2L_SIG_COL_DAQ_0)
        return QString();
    return daqHeader(kind - A2L_SIG_COL_DAQ_0);
}

QString Model_A2L_Signals::daqHeader(int daq) const
{
    if (!m_module)
        return QString();
    const StreamingClass_A2L_CFG& cfg = m_module->get_a2l_cfg();
    if (daq >= cfg.daqs.size() || !cfg.daqs[daq])
        return QString();
    const StreamingClass_A2L_DAQ& list = *cfg.daqs[daq];
    const StreamingClass_A2L_RASTER_EVENT* event = cfg.get_raster_event(list);
    if (!event)
        return QString();
    const A2lDaqIndex::Room& room = daqIndex().room(daq);
    // The second header line depends on the DAQ mode. With dynamic lists it is the number of ODTs
    // and, in brackets, the free bytes in them, such as "3 (5)"; otherwise it is the free bytes
    // against the list's capacity, such as "12/56".
    if (cfg.daq_mode & StreamingClass_A2L_CFG::kDaqModeDynamic)
        return QStringLiteral("%1\r\n%2 (%3)").arg(event->short_name).arg(room.odtCount).arg(room.freeInOdts);
    return QStringLiteral("%1\r\n%2/%3")
        .arg(event->short_name)
        .arg(quint16(room.freeBytes))
        .arg(list.get_byte_capacity());
}

QVariant Model_A2L_Signals::valueText(const StreamingClass_A2L_MEASUREMENT& m) const
{
    const QString text = a2lLiveValueText(*m_module, m, methodOf(m));
    // A null text means there is nothing to show and becomes an invalid variant; an empty but
    // non-null text is passed on as a string.
    return text.isNull() ? QVariant() : QVariant(text);
}

QVariant Model_A2L_Signals::background(const StreamingClass_A2L_MEASUREMENT& m) const
{
    // Made once: a colour in a QVariant lives on the heap, and every painted cell asks for one.
    static const QVariant overloaded(QColor(255, 64, 64));
    static const QVariant reloaded(QColor(177, 255, 136));
    static const QVariant plain(QColor(223, 223, 223));
    const QList<StreamingClass_A2L_DAQ*>& daqs = m_module->get_a2l_cfg().daqs;
    // One overloaded list among those carrying the measurement is enough, and it wins over the
    // reload colour. A measurement in no list goes straight to the reload test.
    for (int d : daqIndex().daqs_of(m)) {
        if (d < daqs.size() && daqs[d] && daqs[d]->get_overload_state() != 0)
            return overloaded;
    }
    return (m.selection_flags & StreamingClass_A2L_MEASUREMENT::kSelReload) ? reloaded : plain;
}

QVariant Model_A2L_Signals::data(const QModelIndex& index, int role) const
{
    const StreamingClass_A2L_MEASUREMENT* m = index.isValid() ? measurementAt(index.row()) : nullptr;
    const int kind = column_kind(index.column());
    if (!m || kind < 0)
        return QVariant();

    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        switch (kind) {
        case A2L_SIG_COL_NAME:
            return m->name;
        case A2L_SIG_COL_DESCRIPTION:
            return m->long_identifier;
        case A2L_SIG_COL_UNIT: {
            const StreamingClass_A2L_COMPU_METHOD* method = methodOf(*m);
            return method ? method->unit : QString();
        }
        case A2L_SIG_COL_BYTE_SIZE: {
            // Indexed by the byte count, so 4 gives "4" while 3 finds an invalid variant and
            // leaves the cell blank. The range test below keeps the index within the nine entries.
            static const QVariant sizes[] = {QVariant(), QStringLiteral("1"), QStringLiteral("2"),
                                             QVariant(), QStringLiteral("4"), QVariant(),
                                             QVariant(), QVariant(),          QStringLiteral("8")};
            const int size = a2lDataTypeSize(m->data_type, 1);
            return size > 0 && size <= 8 ? sizes[size] : QVariant();
        }
        case A2L_SIG_COL_VALUE:
            // Only a Live measurement has a reading: any other value would pass for one.
            if (!(m->selection_flags & StreamingClass_A2L_MEASUREMENT::kSelLive))
                return QVariant();
            return valueText(*m);
        case A2L_SIG_COL_DAQ_EVENT: {
            // A measurement may be carried by several lists; the cell names just the first of
            // them.
            const A2lDaqIndex::DaqSet& in = daqIndex().daqs_of(*m);
            const QList<StreamingClass_A2L_DAQ*>& daqs = m_module->get_a2l_cfg().daqs;
            if (in.isEmpty() || in.first() >= daqs.size() || !daqs[in.first()])
                return QVariant();
            return daqs[in.first()]->name;
        }
        default:
            return QVariant();
        }
    case Qt::CheckStateRole:
        if (kind == A2L_SIG_COL_RECORDING)
            return int((m->selection_flags & StreamingClass_A2L_MEASUREMENT::kSelRecording) ? Qt::Checked
                                                                                            : Qt::Unchecked);
        if (kind == A2L_SIG_COL_LIVE)
            return int((m->selection_flags & StreamingClass_A2L_MEASUREMENT::kSelLive) ? Qt::Checked : Qt::Unchecked);
        if (kind >= A2L_SIG_COL_DAQ_0) {
            // flags() decides whether the cell has a box at all. An invalid variant makes the view
            // draw none, whereas Unchecked would show an empty box that cannot be ticked.
            if (!(flags(index) & Qt::ItemIsUserCheckable))
                return QVariant();
            return int(is_in_column_daq(index.row(), index.column()) ? Qt::Checked : Qt::Unchecked);
        }
        return QVariant();
    case Qt::TextAlignmentRole:
        if (kind == A2L_SIG_COL_NAME || kind == A2L_SIG_COL_DESCRIPTION || kind == A2L_SIG_COL_VALUE)
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        return int(Qt::AlignCenter);
    case Qt::BackgroundRole:
        return background(*m);
    case Qt::ForegroundRole:
        if (kind == A2L_SIG_COL_VALUE && m_valuesStale)
            return QColor(Qt::gray);
        return QVariant();
    default:
        return QVariant();
    }
}

// In page mode only the Recording and Live cells gain a tick box. In selection mode the four text
// columns keep the base flags, and a DAQ cell is either tickable or disabled, depending on where
// the measurement sits and on the room left in the list.
Qt::ItemFlags Model_A2L_Signals::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (!index.isValid())
        return f;
    const int kind = column_kind(index.column());
    if (m_mode == kModePage) {
        if (kind == A2L_SIG_COL_RECORDING || kind == A2L_SIG_COL_LIVE)
            f |= Qt::ItemIsUserCheckable;
        return f;
    }
    if (m_mode != kModeSelection || kind < A2L_SIG_COL_DAQ_0)
        return f;

    const int row = index.row();
    const int column = index.column();
    if (is_in_other_daq(row, column))
        return f & ~(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    // Membership has to count as well as room: a ticked cell in a full list would otherwise lose
    // its box and could no longer be unticked.
    if (is_in_column_daq(row, column) || fits_into_column_daq(row, column))
        return f | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;
    return f & ~(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
}

bool Model_A2L_Signals::is_ticked_in_any(int row, const QList<int>& columns) const
{
    const StreamingClass_A2L_MEASUREMENT* m = measurementAt(row);
    if (!m)
        return false;
    // A DAQ cell is ticked only when its list is the one list that carries the measurement: carried by
    // another list as well, the cell has no box at all.
    const A2lDaqIndex::DaqSet* in = m_mode == kModeSelection ? &daqIndex().daqs_of(*m) : nullptr;
    // These conditions mirror the CheckStateRole branch of data(), including the rule that
    // Recording and Live ticks belong to page mode here; a change to one side needs the same
    // change on the other.
    for (int column : columns) {
        const int kind = column_kind(column);
        if (kind == A2L_SIG_COL_RECORDING && m_mode == kModePage) {
            if (m->selection_flags & StreamingClass_A2L_MEASUREMENT::kSelRecording)
                return true;
        } else if (kind == A2L_SIG_COL_LIVE && m_mode == kModePage) {
            if (m->selection_flags & StreamingClass_A2L_MEASUREMENT::kSelLive)
                return true;
        } else if (in && kind >= A2L_SIG_COL_DAQ_0 && in->size() == 1 && in->first() == kind - A2L_SIG_COL_DAQ_0
                   && daqOfColumn(column) >= 0) {
            return true;
        }
    }
    return false;
}

bool Model_A2L_Signals::is_in_other_daq(int row, int column) const
{
    const StreamingClass_A2L_MEASUREMENT* m = measurementAt(row);
    const int daq = daqOfColumn(column);
    if (!m || daq < 0)
        return false;
    // A measurement in lists 0 and 2 gives true for both of their columns, since each sees the
    // other one. flags() then disables both cells.
    for (int d : daqIndex().daqs_of(*m)) {
        if (d != daq)
            return true;
    }
    return false;
}

bool Model_A2L_Signals::is_in_column_daq(int row, int column) const
{
    const StreamingClass_A2L_MEASUREMENT* m = measurementAt(row);
    const int daq = daqOfColumn(column);
    return m && daq >= 0 && daqIndex().contains(daq, *m);
}

// Predicts whether ticking the cell could place the measurement, without changing the list. Room
// is tried first, for the measurement in one piece and then in parts, and a shared address is the
// last resort. The answer comes from the index's stored room figures, as flags() and data() ask
// for it while painting.
bool Model_A2L_Signals::fits_into_column_daq(int row, int column) const
{
    if (column >= m_columnCount || row >= rowCount())
        return false;
    const StreamingClass_A2L_MEASUREMENT* m = measurementAt(row);
    const int daq = daqOfColumn(column);
    if (!m || daq < 0)
        return false;

    const StreamingClass_A2L_CFG& cfg = m_module->get_a2l_cfg();
    const A2lDaqIndex& index = daqIndex();
    const A2lDaqIndex::Room& room = index.room(daq);
    const int size = a2lDataTypeSize(m->data_type, 1);
    // Longer than an entry of the slave: it goes in only as one-byte parts.
    const bool tooLong = cfg.max_odt_entry_size > 0 && size > int(cfg.max_odt_entry_size);
    // Parts may be spread over a list's ODTs when the data is consistent across the whole DAQ
    // list. A measurement that is too long has no other way in, so for it splitting counts as
    // allowed regardless.
    const bool splitAllowed = (cfg.consistency & StreamingClass_A2L_CFG::kConsistencyDaq) != 0 || tooLong;
    // With an entry limit of 4, an 8-byte measurement under the no-split strategy skips both room
    // tests below, and only an address already in the list can still admit it. A limit of 0 means
    // that no length is too long.
    const bool placeable = !tooLong || cfg.assign_strategy != DAQ_ASS_STRAT_NO_SPLIT;

    if (placeable && (cfg.daq_mode & StreamingClass_A2L_CFG::kDaqModeDynamic)) {
        if (index.total_odts() != cfg.odt_limit())
            return true; // another ODT can still be opened
        if (!tooLong && quint16(room.maxFreeInOdts) > size)
            return true;
        // Here the free bytes of all open ODTs count together: 2, 1 and 1 free bytes are enough
        // for a 4-byte measurement in parts, although no single ODT could take it.
        if (splitAllowed && quint16(room.freeInOdts) >= size)
            return true;
    } else if (placeable) {
        // In one piece the measurement needs a single free block of its size. With blocks of 3 and
        // 2 bytes a 4-byte measurement fails this test but passes the next one, 5 against 4, if it
        // may be split.
        if (!tooLong && quint16(room.maxFreeBlock) >= size)
            return true;
        if (splitAllowed && quint16(room.freeBytes) >= size)
            return true;
    }
    // A measurement at an address that the list already transfers shares that element.
    return index.contains_address(daq, qint32(m->ecu_address), quint8(m->ecu_address_extension));
}

bool Model_A2L_Signals::removeMeasurements(const QModelIndexList& rows)
{
    QList<const StreamingClass_A2L_MEASUREMENT*> chosen;
    for (const QModelIndex& index : rows)
        if (index.row() < m_module->measurements.size())
            chosen.append(m_module->measurements.at(index.row()));
    // Rows shift with each removal, so every measurement is searched for again by its pointer. An
    // earlier removal may have dropped it already, so the pointer is only compared here and not
    // dereferenced.
    for (const StreamingClass_A2L_MEASUREMENT* m : qAsConst(chosen)) {
        const int row = m_module->measurements.indexOf(const_cast<StreamingClass_A2L_MEASUREMENT*>(m));
        if (row >= 0)
            removeRow(row);
    }
    // True means that rows named measurements, even if some had already gone by the time their
    // turn came.
    return !chosen.isEmpty();
}

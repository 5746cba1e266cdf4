// The changing side of the signal table: ticks, row removal, resets and live-value notices.
#include "model_a2l_signals.h"

#include "streamingclass_a2l_module.h"

#include <QSet>
#include <QStringList>

#include <algorithm>

void Model_A2L_Signals::dropRowIndexes()
{
    m_rowIndexesValid = false;
    m_firstRowByAddress.clear();
    m_firstRowByMeasurement.clear();
    m_methodPosition.clear();
}

void Model_A2L_Signals::ensureRowIndexes() const
{
    if (m_rowIndexesValid || !m_module)
        return;
    const QList<StreamingClass_A2L_MEASUREMENT*>& ms = m_module->measurements;
    m_firstRowByAddress.reserve(ms.size());
    m_firstRowByMeasurement.reserve(ms.size());
    for (int row = 0; row < ms.size(); ++row) {
        const StreamingClass_A2L_MEASUREMENT* m = ms[row];
        if (!m)
            continue;
        if (!m_firstRowByAddress.contains(m->ecu_address))
            m_firstRowByAddress.insert(m->ecu_address, row);
        const auto key = qMakePair(m->ecu_address, m->name);
        if (!m_firstRowByMeasurement.contains(key))
            m_firstRowByMeasurement.insert(key, row);
    }
    const QList<StreamingClass_A2L_COMPU_METHOD*>& methods = m_module->compu_methods;
    for (int i = 0; i < methods.size(); ++i) {
        if (methods[i] && !m_methodPosition.contains(methods[i]->name))
            m_methodPosition.insert(methods[i]->name, i);
    }
    m_rowIndexesValid = true;
}

int Model_A2L_Signals::firstRowWithAddress(quint32 address) const
{
    ensureRowIndexes();
    const int row = m_firstRowByAddress.value(address, -1);
    const StreamingClass_A2L_MEASUREMENT* m = measurementAt(row);
    return m && m->ecu_address == address ? row : -1;
}

int Model_A2L_Signals::firstRowOf(const StreamingClass_A2L_MEASUREMENT& u) const
{
    ensureRowIndexes();
    const int row = m_firstRowByMeasurement.value(qMakePair(u.ecu_address, u.name), -1);
    const StreamingClass_A2L_MEASUREMENT* m = measurementAt(row);
    return m && m->ecu_address == u.ecu_address && m->name == u.name ? row : -1;
}

bool Model_A2L_Signals::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (index.row() < 0 || index.column() < 0 || !index.model() || role != Qt::CheckStateRole)
        return false;
    StreamingClass_A2L_MEASUREMENT* m = measurementAt(index.row());
    const int kind = column_kind(index.column());
    if (!m || kind < 0)
        return false;
    bool isInt = false;
    const bool ticked = value.toInt(&isInt) == Qt::Checked && isInt;

    if (kind == A2L_SIG_COL_RECORDING || kind == A2L_SIG_COL_LIVE) {
        const quint8 bit = kind == A2L_SIG_COL_RECORDING ? StreamingClass_A2L_MEASUREMENT::kSelRecording
                                                         : StreamingClass_A2L_MEASUREMENT::kSelLive;
        if (ticked)
            m->selection_flags |= bit;
        else
            m->selection_flags &= quint8(~bit);
        emit dataChanged(index, index, {});
        emit a2lModelChanged(kind == A2L_SIG_COL_RECORDING);
        return true;
    }
    if (kind < A2L_SIG_COL_DAQ_0)
        return false;
    const int daq = daqOfColumn(index.column());
    if (daq < 0)
        return false;

    StreamingClass_A2L_CFG& cfg = m_module->get_a2l_cfg();
    StreamingClass_A2L_DAQ* list = cfg.daqs[daq];
    daqIndex(); // the index is current before this list changes, so refreshing the list alone suffices
    if (ticked) {
        // A refused placement still marks the measurement as recorded; the cell shows the list's true state.
        list->add_measurement(cfg, cfg.assign_strategy, *m);
        m_daqIndex.refresh_daq(cfg, daq);
        refresh_same_address_rows(index.column());
        m->selection_flags |= StreamingClass_A2L_MEASUREMENT::kSelRecording;
    } else {
        list->remove_measurement(*m);
        m_daqIndex.refresh_daq(cfg, daq);
        m->selection_flags &=
            quint8(~(StreamingClass_A2L_MEASUREMENT::kSelRecording | StreamingClass_A2L_MEASUREMENT::kSelReload));
    }
    emit a2lModelChanged(true);
    emit dataChanged(index, index);
    emit headerDataChanged(Qt::Horizontal, index.column(), index.column());
    emit dynDaqCountMightHaveChanged();
    return true;
}

void Model_A2L_Signals::refresh_same_address_rows(int column)
{
    const int daq = daqOfColumn(column);
    if (column >= m_columnCount || daq < 0)
        return;
    // The first row at each element's address gets a notice (the extension is not compared); each row once.
    QSet<int> announced;
    for (const StreamingClass_A2L_ODT* odt : m_module->get_a2l_cfg().daqs[daq]->odts) {
        if (!odt)
            continue;
        for (const StreamingClass_A2L_ODT_ELEMENT* e : odt->elements) {
            if (!e)
                continue;
            const int row = firstRowWithAddress(quint32(e->address));
            if (row < 0 || announced.contains(row))
                continue;
            announced.insert(row);
            const QModelIndex cell = index(row, column);
            emit dataChanged(cell, cell);
        }
    }
}

void Model_A2L_Signals::rebuildDaq(int daq)
{
    StreamingClass_A2L_CFG& cfg = m_module->get_a2l_cfg();
    StreamingClass_A2L_DAQ* list = cfg.daqs[daq];

    // The measurements the list carries, each once, in the order of their first element: an element names its
    // measurements and stands at the measurement's address (a part of a cut measurement at that address plus
    // its offset), so name, address and extension together find the measurement itself, never another one of
    // the same name.
    using Key = QPair<QString, quint64>;
    auto key = [](const QString& name, quint32 address, quint8 extension) {
        return Key(name, (quint64(address) << 8) | extension);
    };
    QHash<Key, QList<const StreamingClass_A2L_MEASUREMENT*>> byKey;
    for (const StreamingClass_A2L_MEASUREMENT* m : m_module->measurements) {
        if (m)
            byKey[key(m->name, m->ecu_address, quint8(m->ecu_address_extension))].append(m);
    }
    QList<const StreamingClass_A2L_MEASUREMENT*> members;
    QSet<const StreamingClass_A2L_MEASUREMENT*> taken;
    // A measurement cut into bytes stays cut: the slave may take no longer entry, which only the A2L file tells
    // (a record read back from the logger does not know it).
    QSet<const StreamingClass_A2L_MEASUREMENT*> cut;
    for (const StreamingClass_A2L_ODT* odt : list->odts) {
        if (!odt)
            continue;
        for (const StreamingClass_A2L_ODT_ELEMENT* e : odt->elements) {
            if (!e)
                continue;
            const quint32 base = quint32(e->address) - e->split_offset;
            for (const QString& name : e->names) {
                for (const StreamingClass_A2L_MEASUREMENT* m : byKey.value(key(name, base, e->address_extension))) {
                    if (e->split)
                        cut.insert(m);
                    if (!taken.contains(m)) {
                        taken.insert(m);
                        members.append(m);
                    }
                }
            }
        }
    }

    // Packed again; should a measurement not find its place again, the list keeps the layout it had, so that
    // no selected measurement is lost.
    const QList<StreamingClass_A2L_ODT*> before = list->odts;
    list->odts.clear();
    bool placed = true;
    for (const StreamingClass_A2L_MEASUREMENT* m : members)
        placed = list->add_measurement(
                     cfg, cut.contains(m) ? quint8(DAQ_ASS_STRAT_ENFORCE_BYTE_SIZE) : cfg.assign_strategy, *m)
                 && placed;
    if (placed)
        qDeleteAll(before);
    else
        list->set_odts(before);
}

bool Model_A2L_Signals::removeRows(int row, int count, const QModelIndex& parent)
{
    if (!m_module || parent.isValid() || row < 0 || count < 1)
        return false;
    StreamingClass_A2L_CFG& cfg = m_module->get_a2l_cfg();

    // remove_unassigned_measurements may drop other rows too, more than asked or none at all: a reset is
    // the only announcement that fits whatever happens.
    beginResetModel();
    bool removed = false;
    const int end = std::min(row + count, rowCount());
    for (int r = row; r < end; ++r) {
        const StreamingClass_A2L_MEASUREMENT* m = measurementAt(r);
        if (!m)
            continue;
        for (StreamingClass_A2L_DAQ* daq : cfg.daqs) {
            if (daq && daq->contains_measurement(*m))
                removed = daq->remove_measurement(*m) || removed;
        }
    }
    if (removed) {
        cfg.number_daqs_and_odts();
        bool rebuilt = false;
        const bool packs =
            cfg.assign_strategy == DAQ_ASS_STRAT_ENFORCE_BYTE_SIZE || cfg.assign_strategy == DAQ_ASS_STRAT_OPT_MSG_CNT;
        for (int d = 0; packs && d < cfg.daqs.size(); ++d) {
            const StreamingClass_A2L_DAQ* daq = cfg.daqs[d];
            if (!daq)
                continue;
            bool gap = false;
            for (int o = 0; o + 1 < daq->odts.size() && !gap; ++o)
                gap = daq->odts[o] && daq->odts[o]->get_free_bytes(daq->odt_size) != 0;
            if (gap) {
                rebuildDaq(d);
                rebuilt = true;
            }
        }
        // A packed list has new ODTs: number again, or they would go to the logger with stale PIDs.
        if (rebuilt)
            cfg.number_daqs_and_odts();
    }
    m_module->remove_unassigned_measurements();
    m_daqIndex.invalidate();
    dropRowIndexes();
    endResetModel();
    // The reset already makes every view ask each cell again; no further notices for shared addresses.
    return true;
}

void Model_A2L_Signals::refresh_model()
{
    beginResetModel();
    m_daqIndex.invalidate();
    dropRowIndexes();
    endResetModel();
}

void Model_A2L_Signals::daq_layout_changed()
{
    m_daqIndex.invalidate();
    if (m_mode == kModeSelection && m_columnCount > kFirstDaqColumn)
        emit headerDataChanged(Qt::Horizontal, kFirstDaqColumn, m_columnCount - 1);
}

int Model_A2L_Signals::value_column() const
{
    for (int c = 0; c < m_columnCount; ++c)
        if (m_columnKinds[size_t(c)] == A2L_SIG_COL_VALUE)
            return c;
    return -1;
}

void Model_A2L_Signals::set_live_values_stale(bool stale)
{
    const int column = value_column();
    if (column < 0 || stale == m_valuesStale)
        return;
    m_valuesStale = stale;
    if (rowCount() > 0)
        emit dataChanged(index(0, column), index(rowCount() - 1, column), {Qt::ForegroundRole});
}

void Model_A2L_Signals::update_live_values(const QList<StreamingClass_A2L_MEASUREMENT*>* measurements)
{
    if (!measurements || !m_module)
        return;
    const int valueColumn = value_column();
    if (valueColumn < 0)
        return;
    set_live_values_stale(false);
    // One notice over the rows that got values: a batch of a thousand values costs one repaint, not a
    // thousand.
    int first = -1;
    int last = -1;
    for (const StreamingClass_A2L_MEASUREMENT* u : *measurements) {
        if (!u)
            continue;
        const int row = firstRowOf(*u);
        if (row < 0)
            continue;
        first = first < 0 ? row : std::min(first, row);
        last = std::max(last, row);
    }
    if (first >= 0)
        emit dataChanged(index(first, valueColumn), index(last, valueColumn), {Qt::DisplayRole});
}

#pragma once
// The table model over the measurements of one A2L module, in one of two layouts fixed at construction:
//
// - mode 0, the selection table of the A2L signal selection dialog: Name, Description, Unit, Byte-Size and one
//   tick column per DAQ list. Ticking a cell places the measurement into that DAQ list at once (the DAQ
//   placement of the configuration model), unticking takes it out; a cell can be ticked only while the
//   measurement sits in no other list and still fits into this one.
// - mode 1, the signal table of the CAN and Ethernet pages: the ticks Recording and Live, Name, Value (the
//   live value), Unit, Description and the DAQ list that carries the measurement.
//
// The model never owns the module. Rows follow the module's measurement list and every cell reads the module
// when asked; a caller that changes the measurement list outside removeRows() calls refresh_model(), and one
// that changes the DAQ layout outside setData() calls daq_layout_changed(). What the cells need of the DAQ
// layout comes from an index (A2lDaqIndex), so painting a cell never walks the DAQ lists.
// GUI thread only.
#include "a2l_daq_index.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

#include <vector>

class StreamingClass_A2L_COMPU_METHOD;
class StreamingClass_A2L_MEASUREMENT;
class StreamingClass_A2L_Module;

// Kind of a column; DAQ list i has the kind A2L_SIG_COL_DAQ_0 + i.
enum A2lSigCol_t : qint32 {
    A2L_SIG_COL_NAME = 0,
    A2L_SIG_COL_DESCRIPTION = 1,
    A2L_SIG_COL_UNIT = 2,
    A2L_SIG_COL_BYTE_SIZE = 3,
    A2L_SIG_COL_RECORDING = 4,
    A2L_SIG_COL_LIVE = 5,
    A2L_SIG_COL_VALUE = 6,
    A2L_SIG_COL_DAQ_EVENT = 7,
    A2L_SIG_COL_DAQ_0 = 30,
};

class Model_A2L_Signals : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kModeSelection = 0;
    static constexpr int kModePage = 1;
    static constexpr int kFirstDaqColumn = 4; // mode 0

    Model_A2L_Signals(QObject* parent, StreamingClass_A2L_Module* module, int mode);
    ~Model_A2L_Signals() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Takes the rows' measurements out of every DAQ list, packs the lists again where that frees ODTs, then
    // drops every measurement that no DAQ list carries any more (which may be other rows, more, or none):
    // announced as a model reset.
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    // Removes the measurements of the given rows. A removal resets the model (and with it the selection) and may
    // drop further measurements that no DAQ list carries any more, so the measurements are taken first and each is
    // removed at the row it has at that moment, if it is still there. False when no row named a measurement.
    bool removeMeasurements(const QModelIndexList& rows);
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The record holding the module was replaced or its measurement list changed: a model reset.
    void refresh_model();
    // The DAQ lists changed outside setData() (a LAB import, a carried-over selection): the index is rebuilt
    // and the DAQ headers are announced as changed.
    void daq_layout_changed();
    // The measurements that got new live values (as extract_live_values returns them): their Value cells are
    // announced as changed, in one notice.
    // (It also ends a stale state: the values are current again.)
    void update_live_values(const QList<StreamingClass_A2L_MEASUREMENT*>* measurements);
    // Mode 1: the values are the last a logger sent before it went, no longer current; they show grey until the
    // next update_live_values.
    void set_live_values_stale(bool stale);

    // Whether the cell's check state is Checked, for any of `columns`: the same answer as asking data() for
    // each, at the cost of one look-up for the row. The filter's "selections" rule asks this for every row.
    bool is_ticked_in_any(int row, const QList<int>& columns) const;

    int mode() const { return m_mode; }
    // The kind of a column, or -1 outside the columns.
    int column_kind(int column) const;

signals:
    void dynDaqCountMightHaveChanged();
    // After every accepted change of a cell: true when what the logger records changed (Recording or a DAQ
    // column), false after a change of Live alone.
    void a2lModelChanged(bool recordingChanged = true);

private:
    StreamingClass_A2L_MEASUREMENT* measurementAt(int row) const;
    // DAQ list position of a DAQ column, or -1.
    int daqOfColumn(int column) const;
    const A2lDaqIndex& daqIndex() const;
    // The Value column, or -1 where the mode has none.
    int value_column() const;
    const StreamingClass_A2L_COMPU_METHOD* methodOf(const StreamingClass_A2L_MEASUREMENT& m) const;
    QVariant valueText(const StreamingClass_A2L_MEASUREMENT& m) const;
    QVariant background(const StreamingClass_A2L_MEASUREMENT& m) const;
    QString daqHeader(int daq) const;

    bool is_in_other_daq(int row, int column) const;
    bool is_in_column_daq(int row, int column) const;
    bool fits_into_column_daq(int row, int column) const;
    void refresh_same_address_rows(int column);
    // Packs a DAQ list again after measurements left it (strategies 1 and 2 only), with the very measurements
    // it carried; when they no longer fit, the list keeps its layout.
    void rebuildDaq(int daq);

    // Row lookups, built on demand and dropped whenever the rows may have changed.
    void dropRowIndexes();
    void ensureRowIndexes() const;
    int firstRowWithAddress(quint32 address) const;
    int firstRowOf(const StreamingClass_A2L_MEASUREMENT& m) const;

    StreamingClass_A2L_Module* m_module;
    int m_mode;
    std::vector<qint32> m_columnKinds;
    int m_columnCount = 0;
    bool m_valuesStale = false;

    mutable A2lDaqIndex m_daqIndex;
    mutable bool m_rowIndexesValid = false;
    mutable QHash<quint32, int> m_firstRowByAddress;
    mutable QHash<QPair<quint32, QString>, int> m_firstRowByMeasurement;
    mutable QHash<QString, int> m_methodPosition; // first computation method of each name
};

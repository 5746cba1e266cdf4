#pragma once
// A list of DBC signal records as a Qt table, in one of two layouts:
//  - mode 0, the selection table of the DBC signal selection dialog: Record, ID [hex], Name, Unit,
//    Description; only the Record tick box can be changed; with a reference list set, a row that the
//    reference already holds is green (same signal, same parameters) or orange (other parameters, or
//    another signal at the same place in the frame);
//  - mode 1, the live table of a CAN channel page: Record, Live, Name, Value, Unit, Multiplicator, Offset,
//    ID [hex], Description; the tick boxes and name, unit, factor and offset can be changed. A Live signal shows
//    its value once one was decoded (update_live_values), and nothing before, as a signal without Live does.
// Any other mode gives a table without rows and columns. Multiplexor switches are never rows: row r is
// the r-th signal of the list when switches are skipped.
//
// Ownership: the list and the reference list belong to the creator and must outlive the model. The model
// reads and writes signals in place; removeRows takes signals out of the list with remove_dbc_signal_at,
// which deletes them (the list owns its signals). Whoever changes the list by other means calls
// reset_model afterwards.
// Every answer is read from the records at the moment of the call; the row positions and the lookups by
// message and by signal are indexes kept beside the lists, rebuilt whenever a list is no longer the one
// they were built from (a QList shares its data until it is changed), so no call scans all signals.
// GUI thread only.
#include "streamingclass_dbc_signal.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QSet>

#include <vector>

class Model_DBC_Signals : public QAbstractTableModel {
    Q_OBJECT
public:
    // Field numbers: what a view column shows.
    enum Field {
        FieldRecord = 0,
        FieldName = 1,
        FieldUnit = 2,
        FieldId = 3,
        FieldDescription = 4,
        FieldLive = 5,
        FieldValue = 6,
        FieldFactor = 7,
        FieldOffset = 8,
    };
    static constexpr int kModeSelection = 0;
    static constexpr int kModeLive = 1;

    Model_DBC_Signals(QObject* parent, QList<StreamingClass_DBC_Signal*>* dbcSignals, int mode);
    ~Model_DBC_Signals() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Ticks or unticks Record on the given rows at once, as setData with the check-state role does on
    // each, but with one dataChanged over their span and one dbcModelChanged(true): a proxy then re-filters
    // them in one go instead of once per row.
    void set_record_flags(const std::vector<int>& rows, bool on);
    // Begins and ends a model reset; for the owner after it changed the list.
    void reset_model();
    // Mode 1: raises dataChanged for the Value cell of the row of each given signal (same message,
    // format and name) whose value was just decoded.
    // (It also ends a stale state: the values are current again.)
    void update_live_values(const QList<StreamingClass_DBC_Signal*>& updated);
    // Mode 1: the values are the last a logger sent before it went, no longer current; they show grey until the
    // next update_live_values.
    void set_live_values_stale(bool stale);
    // The list that the background colours compare against; nullptr (the default) shows no colours.
    void set_reference_list(QList<StreamingClass_DBC_Signal*>* reference);
    QList<StreamingClass_DBC_Signal*>* reference_list() const { return m_reference; }

    int mode() const { return m_mode; }
    // The field number that view column `column` shows, -1 for none.
    int field_of_column(int column) const;

signals:
    // A change through setData: true when the logger must learn it (the Record flag or a field of the
    // signal), false for the Live flag alone.
    void dbcModelChanged(bool toLogger = true);

private:
    StreamingClass_DBC_Signal* signalAtRow(int row) const;
    void ensureRows() const;
    void invalidateIndexes();
    QVariant background(const StreamingClass_DBC_Signal& s) const;

    int m_columns[9] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
    QList<StreamingClass_DBC_Signal*>* m_list;
    QList<StreamingClass_DBC_Signal*>* m_reference = nullptr;
    int m_mode;
    bool m_valuesStale = false;

    // Row -> list position, built from the list as m_rowsOf holds it.
    mutable QList<StreamingClass_DBC_Signal*> m_rowsOf;
    mutable std::vector<int> m_rowPositions;
    mutable bool m_rowsValid = false;
    // Signal identity (message, format, name) -> first row, for update_live_values.
    struct Identity {
        quint32 id;
        quint8 extended;
        QString name;
        bool operator==(const Identity& o) const { return id == o.id && extended == o.extended && name == o.name; }
    };
    friend uint qHash(const Identity& k, uint seed);
    mutable QHash<Identity, int> m_rowOfSignal;
    mutable bool m_identityValid = false;
    // The signals, by identity, that have had a value decoded: any other shows none (its 0 was never read).
    QSet<Identity> m_decoded;
    // Reference list: message identifier -> its entries in list order, built from m_referenceOf.
    mutable QList<StreamingClass_DBC_Signal*> m_referenceOf;
    mutable QHash<quint32, int> m_referenceFirst;
    mutable std::vector<int> m_referenceNext;
    mutable bool m_referenceValid = false;
};

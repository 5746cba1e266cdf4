#pragma once
#include "streamingclass_cfg_can_filter.h"

#include <QAbstractTableModel>
#include <QList>

// One acceptance filter row of a CAN channel.
using FilterElementEntry = StreamingClass_Cfg_CAN_Filter;

// The acceptance filters of a CAN channel as an editable table: Type, Reject/Accept on Match, 11/29-Bit-ID,
// ID-1 and ID-2 in hexadecimal. The model edits a copy of the list it was given; the channel dialog takes the
// copy back on "Ok". An edited identifier that is no hexadecimal number or lies outside the row's identifier
// format (0 to 7FF or 0 to 1FFFFFFF) is refused and the cell keeps its value; the cell's tool tip names the
// range. Rows that are added or loaded are taken as they are. GUI thread only.
class ModelIDFilterElements : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ColType = 0, ColReject = 1, ColFormat = 2, ColId1 = 3, ColId2 = 4, ColumnCount = 5 };
    // The largest identifier of an ID cell's row (0x7FF or 0x1FFFFFFF), as an unsigned number.
    static constexpr int IdLimitRole = Qt::UserRole + 1;

    // "0 to 7FF" or "0 to 1FFFFFFF".
    static QString id_range_text(quint32 limit);

    ModelIDFilterElements(QObject* parent, const QList<FilterElementEntry>& list);
    ~ModelIDFilterElements() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    void reset_model();

public slots:
    // Inserts a row that becomes row `pos` (appended when `pos` is past the end); a negative `pos` adds nothing.
    void add_filter(int pos, uchar ext_id, uchar type, uchar reject_on_match, ulong id_1, ulong id_2);
    // Removes row `pos` when there is one.
    void delete_filter(int pos);
    QList<FilterElementEntry> get_filter_list() const;

private:
    QList<FilterElementEntry> filters;
};

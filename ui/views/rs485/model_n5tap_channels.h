#pragma once
// The channel table of an RS485 page: one row per N5TAP channel with a TED summary, showing its name, last
// physical value, unit and, in the DTI refresh mode, its DTI bus voltage. The model reads the port's list of
// summaries in the working configuration; the page tells it when rows or cells change.
#include <QAbstractTableModel>
#include <QList>

class N5Tap_TED_Info;

class Model_N5Tap_Channels : public QAbstractTableModel {
    Q_OBJECT
public:
    Model_N5Tap_Channels(QObject* parent, QList<N5Tap_TED_Info*>* tedInfos);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // Column 3 stores the DTI voltage; every column refreshes its cell.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void setShowDti(bool show);
    bool showDti() const { return show_dti; }
    void resetModel();
    void updateCell(int row, int column);

private:
    bool show_dti = false;
    int column_count = 3;
    QList<N5Tap_TED_Info*>* ted_infos_list;
};

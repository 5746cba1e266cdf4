#pragma once
// The received-message list of one CAN page: one row per distinct (identifier, 29-bit flag, length), in the
// order in which each was first seen, with the latest data, the period between its last two frames, the
// count and a comment the user types in. Rows are never reordered or removed one by one.
//
// A frame finds its row through a hash beside the row list, so filing a frame costs the same for ten rows
// as for ten thousand; an updated row is announced as one change of its six cells. The model owns its rows
// and only reads the frames handed in (they stay the caller's). GUI thread only.
#include "can_rx_list_item_class.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QString>

#include <vector>

class Model_CAN_Rx_List_Items : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ColId = 0, ColDlc = 1, ColData = 2, ColPeriod = 3, ColCount = 4, ColComment = 5, ColumnCount = 6 };

    explicit Model_CAN_Rx_List_Items(QObject* parent = nullptr);
    ~Model_CAN_Rx_List_Items() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // Only the comment can change, and never to an empty text.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The list as the text of a saved file: a header line and one line per row, each ending in "\r\n";
    // the data column is padded to 24 characters, or to 190 once any row holds more than 8 bytes.
    QString get_list_as_text() const;

    // The row of list position `row`, or null.
    const CAN_RX_List_Item_Class* item(int row) const;

public slots:
    // Files one received frame: updates the row of its (identifier, format, length) or appends a new one.
    void handleNewItem(const CAN_Msg_Class* frame);
    void clear_list();

private:
    QString cellText(const CAN_RX_List_Item_Class& row, int column) const;

    std::vector<CAN_RX_List_Item_Class> rows;
    QHash<quint64, int> rowOfKey; // (identifier, 29-bit flag, length) -> row
};

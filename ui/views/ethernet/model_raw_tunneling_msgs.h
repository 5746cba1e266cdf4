#pragma once
#include <QAbstractTableModel>

#include <deque>
#include <memory>

class TunnelingMsg;

// The list of tunnelled CAN and LIN messages of the Ethernet page, oldest first. The model owns its messages
// and deletes each one when its row goes (trimmed, cleared, or with the model). Texts are made on demand from
// the message's bytes; nothing is cached per row.
class ModelRawTunnelingMsgs : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ColTimestamp, ColChannel, ColDirection, ColId, ColDataLength, ColRawMessage, ColumnCount };

    explicit ModelRawTunnelingMsgs(QObject* parent = nullptr);
    ~ModelRawTunnelingMsgs() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Appends one row (a single-row insertion); the model takes ownership.
    void add_message(TunnelingMsg* msg);
    // Removes the first min(n, rowCount) rows in one removal and deletes their messages.
    void remove_oldest(int n);
    // A model reset that deletes every message.
    void clear_list();

    // The display text of one cell (the display role of data()).
    QString cell_text(int row, int column) const;

private:
    std::deque<std::unique_ptr<TunnelingMsg>> messages;
};

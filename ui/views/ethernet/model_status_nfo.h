#pragma once
#include <QAbstractTableModel>
#include <QColor>

#include <cstdint>
#include <memory>
#include <vector>

class TunnelinNfoContainer;
namespace PcapSniffing {
class PcapNfoContainer;
}

// The running lists of the tunnelling and the sniffing status dialogs: the newest 51 info records, oldest first,
// shown as their kind ("Type") and their text ("Message") on a background by kind. Each model owns its records
// and deletes each one when its row goes.
template <typename Record>
class ModelStatusNfo : public QAbstractTableModel {
public:
    static constexpr int MaxRecords = 51;

    ~ModelStatusNfo() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(records.size());
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : 2; }
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // A model reset that deletes every record.
    void clear_list();
    const Record* record(int row) const { return records.at(size_t(row)).get(); }

protected:
    explicit ModelStatusNfo(QObject* parent) : QAbstractTableModel(parent) {}
    // Drops the oldest record when the list is full, then appends `record` as the last row.
    void append(std::unique_ptr<Record> record);
    virtual QString typeText(uint8_t kind) const = 0;
    virtual QColor kindColor(uint8_t kind) const = 0;

private:
    std::vector<std::unique_ptr<Record>> records;
};

extern template class ModelStatusNfo<TunnelinNfoContainer>;
extern template class ModelStatusNfo<PcapSniffing::PcapNfoContainer>;

// Tunnelling info records: every one is listed, repeated status records included.
class ModelTunnelingNfo : public ModelStatusNfo<TunnelinNfoContainer> {
    Q_OBJECT
public:
    explicit ModelTunnelingNfo(QObject* parent = nullptr);
    ~ModelTunnelingNfo() override;

    // Takes ownership of `record` and lists it.
    void add_nfo(TunnelinNfoContainer* record);

protected:
    QString typeText(uint8_t kind) const override;
    QColor kindColor(uint8_t kind) const override;
};

// Sniffing info records other than packets: a sniffer status is listed only when its state differs from that
// of the last status listed (a new packet count alone adds no row); errors and generic texts always are.
class ModelSniffingNfo : public ModelStatusNfo<PcapSniffing::PcapNfoContainer> {
    Q_OBJECT
public:
    explicit ModelSniffingNfo(QObject* parent = nullptr);
    ~ModelSniffingNfo() override;

    // Takes ownership of `record`; lists it, or deletes it when it repeats the last listed sniffer state.
    void add_nfo(PcapSniffing::PcapNfoContainer* record);

protected:
    QString typeText(uint8_t kind) const override;
    QColor kindColor(uint8_t kind) const override;

private:
    // The state of the last status listed; "Standby" before any, and kept by clear_list().
    uint8_t lastSnifferState = 0;
};

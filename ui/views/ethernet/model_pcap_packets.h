#pragma once
#include <QAbstractTableModel>
#include <QColor>

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace PcapSniffing {
class PcapNfoContainerPacket;
}

// The list of sniffed Ethernet frames of the Ethernet page's mirroring, oldest first. The model owns its packets
// and deletes each one when its row goes. Every column is derived on demand from the frame bytes (`packetData`);
// rows are coloured by their IPv4 source address, which gets the next of 15 palette colours the first time a row
// of it is painted.
class ModelPcapPackets : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column {
        ColSource,
        ColDestination,
        ColType,
        ColProtocol,
        ColIpSource,
        ColIpDestination,
        ColRawMessage,
        ColumnCount
    };
    static constexpr int PaletteSize = 15;

    explicit ModelPcapPackets(QObject* parent = nullptr);
    ~ModelPcapPackets() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Appends one row (a single-row insertion); the model takes ownership.
    void add_packet(PcapSniffing::PcapNfoContainerPacket* packet);
    // Removes the first min(n, rowCount) rows in one removal and deletes their packets; colours stay assigned.
    void remove_oldest(int n);
    // A model reset that deletes every packet and hands the palette out afresh.
    void clear_list();
    // The colour of a source key: its palette colour, the next free one for a new key, white when all are taken.
    QColor get_source_color(uint32_t key) const;

    // The display text of one cell (the display role of data()).
    QString cell_text(int row, int column) const;
    // The colour key of a frame: its IPv4 source address, 0 without an IPv4 header.
    static uint32_t colour_key(const std::vector<uint8_t>& frame);

private:
    std::deque<std::unique_ptr<PcapSniffing::PcapNfoContainerPacket>> packets;
    // Keys in the order they received their colour; handed out while the view paints, hence mutable.
    mutable std::vector<uint32_t> colour_keys;
};

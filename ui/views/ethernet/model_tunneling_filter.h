#pragma once
#include "streamingclass_cfg_ethernet_hsfz.h"

#include <QAbstractTableModel>
#include <QList>
#include <QMap>
#include <QString>

#include <cstdint>

// What adding one identifier range to the tunnelling filter list does (or, only checked, would do).
enum TunnelingFilterAddResult {
    TUNNELING_FILTER_EXTENDED = 0, // an existing filter of the channel is widened
    TUNNELING_FILTER_COVERED = 1,  // the range lies inside an existing filter of the channel; nothing changes
    TUNNELING_FILTER_NEW = 2,      // a new row is appended
    TUNNELING_FILTER_INVALID = 3,  // the range breaks the channel's limits; nothing changes
};

// The tunnelling message filter being edited: identifier ranges, each bound to one tunnelled channel (CAN
// channels 0-3 up to 0xFFFFFF, LIN channels 4-6 from 1 up to 0x3D). The filter dialog fills it with a copy of
// the record's list and writes the rows back only when `modified` is set. No cell is editable; ranges enter
// through add_filter, which widens the first overlapping filter of the channel instead of adding a second one.
// GUI thread only.
class ModelTunnelingFilter : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ColChannel = 0, ColType = 1, ColFrom = 2, ColTo = 3, ColumnCount = 4 };
    static constexpr uint32_t MaxCanId = 0xFFFFFF;
    static constexpr uint32_t MaxLinId = 0x3D;

    explicit ModelTunnelingFilter(const QList<TunnelingFilterElement>& filters = {}, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void append_filter(const TunnelingFilterElement& element);
    // Removes rows row .. row + count - 1; nothing when they reach past the end.
    void remove_filters(int count, int row);
    void clear_filters();
    // Inserts the range, widens the first overlapping filter of the channel, or reports it covered or
    // invalid. With checkOnly nothing changes: the result tells what a real call would do.
    TunnelingFilterAddResult add_filter(uint8_t channel, uint32_t fromId, uint32_t toId, bool checkOnly);

    // The channel's limits: the lowest first and the highest last identifier a range may have.
    static uint32_t min_id(int channel);
    static uint32_t max_id(int channel);
    static bool is_lin(int channel) { return channel >= 4 && channel <= 6; }
    static bool is_can(int channel) { return channel >= 0 && channel <= 3; }

    QMap<int, QString> columnTitles;
    QList<TunnelingFilterElement> filters;
    bool modified = false;
};

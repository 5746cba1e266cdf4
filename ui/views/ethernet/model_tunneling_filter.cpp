/*
 * Holds identifier ranges per channel as a flat Qt table and merges new ranges into the rows
 * already there. add_filter checks a range against min_id and max_id, then widens a row, finds the
 * range covered, or passes it to append_filter. Each change to the rows is announced to attached
 * views and sets modified, which no method here clears. data turns the raw numbers into text only
 * when a view asks for it.
 */
#include "model_tunneling_filter.h"

#include "oem_tunneling_defs.h"

#include <QDebug>

using namespace OemTunnelingDefs;

ModelTunnelingFilter::ModelTunnelingFilter(const QList<TunnelingFilterElement>& filters, QObject* parent)
    : QAbstractTableModel(parent), filters(filters)
{
    const char* const titles[] = {"Channel", "Type", "from(ID)", "to(ID)", "INVALID"};
    // The fifth title lies beyond ColumnCount, so it belongs to no real column; sections without
    // an entry get an empty string from headerData.
    for (int i = 0; i < 5; ++i)
        columnTitles.insert(i, QString::fromLatin1(titles[i]));
}

int ModelTunnelingFilter::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : filters.size();
}

int ModelTunnelingFilter::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ModelTunnelingFilter::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= filters.size())
        return {};
    if (role == Qt::TextAlignmentRole)
        return index.column() == ColChannel ? int(Qt::AlignLeft | Qt::AlignVCenter) : int(Qt::AlignCenter);
    if (role != Qt::DisplayRole)
        return {};
    const TunnelingFilterElement& f = filters.at(index.row());
    switch (index.column()) {
    case ColChannel:
        // Channels without a name can only come from a stored or received record: show their number.
        if (const char* name = oemTunnelingChTexts.lookup(f.channel))
            return QString::fromLatin1(name);
        return QString::number(f.channel);
    case ColType:
        if (is_can(f.channel))
            return QString::fromLatin1(oemTunnelingBusTexts.lookupOr(OEM_TUNNELING_BUS_CAN, ""));
        if (is_lin(f.channel))
            return QString::fromLatin1(oemTunnelingBusTexts.lookupOr(OEM_TUNNELING_BUS_LIN, ""));
        return QStringLiteral("-");
    case ColFrom:
        // Only the digits are upper-cased, not the prefix: 0x1ff shows as "0x1FF".
        return QString(QStringLiteral("0x") + QString::number(f.fromId, 16).toUpper());
    case ColTo:
        return QString(QStringLiteral("0x") + QString::number(f.toId, 16).toUpper());
    default:
        return QString();
    }
}

QVariant ModelTunnelingFilter::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return columnTitles.value(section);
    return {};
}

void ModelTunnelingFilter::append_filter(const TunnelingFilterElement& element)
{
    beginInsertRows(QModelIndex(), filters.size(), filters.size());
    filters.append(element);
    endInsertRows();
    modified = true;
}

void ModelTunnelingFilter::remove_filters(int count, int row)
{
    if (count <= 0 || row < 0 || row + count > filters.size())
        return;
    // Qt expects the last row inclusively, while erase takes an exclusive end: row 2 with count 3
    // announces 2 to 4 and erases up to 5.
    beginRemoveRows(QModelIndex(), row, row + count - 1);
    filters.erase(filters.begin() + row, filters.begin() + row + count);
    endRemoveRows();
    modified = true;
}

void ModelTunnelingFilter::clear_filters()
{
    beginResetModel();
    filters.clear();
    endResetModel();
    modified = true;
}

uint32_t ModelTunnelingFilter::min_id(int channel)
{
    return is_lin(channel) ? 1 : 0;
}

uint32_t ModelTunnelingFilter::max_id(int channel)
{
    // A channel that is neither LIN nor CAN gets 0, so add_filter rejects a range ending above 0
    // there.
    if (is_lin(channel))
        return MaxLinId;
    return is_can(channel) ? MaxCanId : 0;
}

TunnelingFilterAddResult ModelTunnelingFilter::add_filter(uint8_t channel, uint32_t fromId, uint32_t toId,
                                                          bool checkOnly)
{
    if (fromId < min_id(channel) || toId > max_id(channel))
        return TUNNELING_FILTER_INVALID;

    for (int row = 0; row < filters.size(); ++row) {
        TunnelingFilterElement& e = filters[row];
        // The channel is stored signed; the cast lets a stored -1 match 255, which a plain
        // comparison would not.
        if (uint8_t(e.channel) != channel)
            continue;
        const char* what = nullptr;
        TunnelingFilterAddResult result = TUNNELING_FILTER_EXTENDED;
        // Widening happens on a copy, so a checkOnly call can return the same result without
        // touching the row.
        TunnelingFilterElement widened = e;
        // With a row 0x100-0x200, adding 0x150-0x300 moves its end to 0x300, 0x150-0x180 is
        // covered, 0x50-0x300 replaces both ends, and 0x50-0x150 moves its start to 0x50.
        if (e.fromId <= fromId) {
            if (fromId <= e.toId && e.toId < toId) {
                widened.toId = toId;
                what = "TO!";
            } else if (toId <= e.toId) {
                what = "IGNORED!";
                result = TUNNELING_FILTER_COVERED;
            }
        } else if (toId > e.toId) {
            widened.fromId = fromId;
            widened.toId = toId;
            what = "BOTH DIR!";
        } else if (e.fromId <= toId) {
            widened.fromId = fromId;
            what = "FROM!";
        }
        // No overlap, so the next row is tried. Ranges that merely adjoin count as separate:
        // 0x201-0x300 does not extend 0x100-0x200.
        if (!what)
            continue;
        qDebug() << what;
        if (result == TUNNELING_FILTER_EXTENDED && !checkOnly) {
            e = widened;
            modified = true;
            emit dataChanged(index(row, ColFrom), index(row, ColTo));
        }
        // The first overlapping row decides; later rows are not compared or joined with it.
        return result;
    }

    qDebug() << "NEW FILTER!";
    if (!checkOnly)
        append_filter({qint8(channel), fromId, toId, 0});
    return TUNNELING_FILTER_NEW;
}

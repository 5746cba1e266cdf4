/*
 * Presents a copied list of message layouts as a flat, read-only table, one row per layout, and
 * makes each cell's text from its field on request. Additions and removals are enclosed in Qt's
 * begin and end calls, so that attached views follow, and both mark the list as modified. The
 * owner reads that flag and the rows to decide what to write back.
 */
#include "model_aim_modules.h"

namespace {
// Each text carries its column, so the order here need not follow the enum; a column without an
// entry gets an empty header value.
const std::pair<int, const char*> kHeaders[] = {
    {ModelAimModules::ColMsgId, "Message ID"},
    {ModelAimModules::ColChannels, "Channel count"},
    {ModelAimModules::ColSamples, "Sample count"},
    {ModelAimModules::ColSampleSize, "Sample size (bytes)"},
    {ModelAimModules::ColSigned, "Is signed"},
    {ModelAimModules::ColByteOrder, "Is MsgFirst"},
    {ModelAimModules::ColName, "Name"},
    {ModelAimModules::ColUnit, "Unit"},
    {ModelAimModules::ColGap, "Chgap (bytes)"},
};
} // namespace

ModelAimModules::ModelAimModules(const QList<AimMsgMeta>& list, QObject* parent)
    : QAbstractTableModel(parent), rows(list)
{
    for (const auto& h : kHeaders)
        headers.insert(h.first, QString::fromLatin1(h.second));
}

int ModelAimModules::rowCount(const QModelIndex&) const
{
    return rows.size();
}

int ModelAimModules::columnCount(const QModelIndex&) const
{
    return ColumnCount;
}

QVariant ModelAimModules::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rows.size())
        return QVariant();
    // Alignment is answered before the filter below, which turns away the remaining roles except
    // display.
    if (role == Qt::TextAlignmentRole)
        return index.column() == ColMsgId ? int(Qt::AlignLeft | Qt::AlignVCenter) : int(Qt::AlignCenter);
    if (role != Qt::DisplayRole)
        return QVariant();
    const AimMsgMeta& m = rows.at(index.row());
    switch (index.column()) {
    case ColMsgId:
        // The cast keeps the ID unsigned, and only the digits are upper-cased: 0x1ab shows as
        // "0x1AB".
        return QString(QStringLiteral("0x") + QString::number(quint32(m.MsgId), 16).toUpper());
    case ColChannels:
        return QString::number(quint32(m.channelsInMsg));
    case ColSamples:
        return QString::number(quint32(m.samplesInMsg));
    case ColSampleSize:
        return QString::number(m.sampleSizeInBytes);
    case ColSigned:
        return m.isSigned ? QStringLiteral("Signed") : QStringLiteral("Unsigned");
    case ColByteOrder:
        return m.isMsbFirst ? QStringLiteral("MsbFirst") : QStringLiteral("LsbFirst");
    case ColName:
        return m.name;
    case ColUnit:
        return m.unit;
    case ColGap:
        return QString::number(m.gapBetweenChannelsInBytes);
    default:
        return QVariant();
    }
}

QVariant ModelAimModules::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The whole header as tool tip too: the narrow columns cut theirs.
    if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        || !headers.contains(section))
        return QVariant();
    return headers.value(section);
}

// Stores the values unchecked, so the caller settles the ID and the ranges. msgLength is kept
// although no column shows it. The result is always true.
bool ModelAimModules::add_module(quint32 msgId, quint32 msgLength, quint32 channelsInMsg, quint32 samplesInMsg,
                                 quint8 sampleSizeInBytes, quint8 gapBetweenChannelsInBytes, quint8 isSigned,
                                 quint8 isMsbFirst, const QString& name, const QString& unit)
{
    AimMsgMeta m;
    m.MsgId = qint32(msgId);
    m.msgLength = qint32(msgLength);
    m.channelsInMsg = qint32(channelsInMsg);
    m.samplesInMsg = qint32(samplesInMsg);
    m.sampleSizeInBytes = sampleSizeInBytes;
    m.gapBetweenChannelsInBytes = gapBetweenChannelsInBytes;
    m.isSigned = isSigned != 0;
    m.isMsbFirst = isMsbFirst != 0;
    m.name = name;
    m.unit = unit;
    // The new row's index is the old size: with three rows it is inserted as row 3.
    beginInsertRows(QModelIndex(), rows.size(), rows.size());
    rows.append(m);
    endInsertRows();
    modified = true;
    return true;
}

void ModelAimModules::remove_modules(int count, int first)
{
    // All or nothing: with three rows, removing two from row 2 on changes nothing.
    if (count < 1 || first < 0 || first + count > rows.size())
        return;
    // Qt wants the last row inclusive, while erase() takes an exclusive end: two rows from row 1
    // are rows 1 to 2.
    beginRemoveRows(QModelIndex(), first, first + count - 1);
    rows.erase(rows.begin() + first, rows.begin() + first + count);
    endRemoveRows();
    modified = true;
}

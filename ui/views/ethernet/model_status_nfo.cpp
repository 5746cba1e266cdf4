/*
 * Implements the shared table behind two status lists and the two concrete models on top of it. A
 * record passes from add_nfo to append, which keeps the list at its maximum length, and data()
 * later turns it into text and colour through the typeText and kindColor overrides. The sniffing
 * model filters repeated states before append, while the tunnelling model passes on each non-null
 * record.
 */
#include "model_status_nfo.h"

#include "oem_tunneling_defs.h"
#include "pcap_sniffing_defs.h"
#include "pcapnfocontainer.h"
#include "tunnelinnfocontainer.h"

#include <QBrush>

// Defined where the record types are complete, as the header only forward-declares them and
// unique_ptr needs the full type to delete.
template <typename Record>
ModelStatusNfo<Record>::~ModelStatusNfo() = default;

template <typename Record>
QVariant ModelStatusNfo<Record>::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || size_t(index.row()) >= records.size())
        return QVariant();
    const Record& r = *records[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        if (index.column() == 0)
            return typeText(r.nfoType);
        if (index.column() == 1)
            return QString::fromUtf8(r.toString());
        return QString();
    case Qt::TextAlignmentRole:
        return index.column() == 0 ? int(Qt::AlignLeft | Qt::AlignVCenter) : int(Qt::AlignCenter);
    case Qt::BackgroundRole:
        return QBrush(kindColor(r.nfoType));
    default:
        return QVariant();
    }
}

template <typename Record>
QVariant ModelStatusNfo<Record>::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    if (section == 0)
        return QStringLiteral("Type");
    if (section == 1)
        return QStringLiteral("Message");
    return QVariant();
}

template <typename Record>
void ModelStatusNfo<Record>::clear_list()
{
    beginResetModel();
    records.clear();
    endResetModel();
}

template <typename Record>
void ModelStatusNfo<Record>::append(std::unique_ptr<Record> record)
{
    // At 51 records the oldest goes first, leaving 50, and the new one becomes row 50. The removal
    // is fully announced before the insertion begins, because the two notifications must not
    // overlap.
    if (records.size() >= size_t(MaxRecords)) {
        beginRemoveRows(QModelIndex(), 0, 0);
        records.erase(records.begin());
        endRemoveRows();
    }
    const int row = int(records.size());
    beginInsertRows(QModelIndex(), row, row);
    records.push_back(std::move(record));
    endInsertRows();
}

// The member definitions are in this source file and the header declares these instantiations
// extern, so a model for a further record type needs its own line here.
template class ModelStatusNfo<TunnelinNfoContainer>;
template class ModelStatusNfo<PcapSniffing::PcapNfoContainer>;

// A kind the tables lack cannot come from the parsers; it would read as its number on white.
namespace {

template <typename Table>
QString kindText(const Table& table, uint8_t kind)
{
    // The tables return null for a kind they do not hold, which selects the number.
    if (const char* t = table.lookup(kind))
        return QString::fromLatin1(t);
    return QString::number(kind);
}

} // namespace

ModelTunnelingNfo::ModelTunnelingNfo(QObject* parent) : ModelStatusNfo(parent) {}

ModelTunnelingNfo::~ModelTunnelingNfo() = default;

void ModelTunnelingNfo::add_nfo(TunnelinNfoContainer* record)
{
    if (record)
        append(std::unique_ptr<TunnelinNfoContainer>(record));
}

QString ModelTunnelingNfo::typeText(uint8_t kind) const
{
    return kindText(OemTunnelingDefs::oemTunnelingNfoTypeTexts, kind);
}

QColor ModelTunnelingNfo::kindColor(uint8_t kind) const
{
    using namespace OemTunnelingDefs;
    switch (kind) {
    case OEM_TUNNELING_NFO_STATUS:
        return QColor(Qt::lightGray);
    case OEM_TUNNELING_NFO_ERROR:
        return QColor(Qt::red);
    case OEM_TUNNELING_NFO_GENERIC:
        return QColor(QStringLiteral("#e8dff5"));
    default: // VIN
        return QColor(Qt::white);
    }
}

ModelSniffingNfo::ModelSniffingNfo(QObject* parent) : ModelStatusNfo(parent) {}

ModelSniffingNfo::~ModelSniffingNfo() = default;

void ModelSniffingNfo::add_nfo(PcapSniffing::PcapNfoContainer* record)
{
    // Owned at once, so the early return for a repeated state also deletes the record.
    std::unique_ptr<PcapSniffing::PcapNfoContainer> owned(record);
    if (!owned)
        return;
    // Both the class and the kind must say status before the state is compared. A record failing
    // either test is listed and leaves lastSnifferState alone.
    const auto* status = dynamic_cast<const PcapSniffing::PcapNfoContainerStatus*>(owned.get());
    if (status && owned->nfoType == PcapSniffing::NFO_TYPE_STATUS) {
        // Compared with the last listed state, which starts at 0: the states 0, 1, 1, 2, 1 add
        // rows for 1, 2 and 1. An error in between does not reset the comparison.
        if (status->snifferState == lastSnifferState)
            return;
        lastSnifferState = status->snifferState;
    }
    append(std::move(owned));
}

QString ModelSniffingNfo::typeText(uint8_t kind) const
{
    return kindText(PcapSniffing::nfoTypeTexts, kind);
}

QColor ModelSniffingNfo::kindColor(uint8_t kind) const
{
    using namespace PcapSniffing;
    switch (kind) {
    case NFO_TYPE_STATUS:
        return QColor(Qt::lightGray);
    case NFO_TYPE_ERROR:
        return QColor(Qt::red);
    case NFO_TYPE_PACKET:
        return QColor(QStringLiteral("#e8dff5"));
    default: // generic
        return QColor(Qt::white);
    }
}

/*
 * Turns the DAQ setup of an A2L module into text for Qt table views, one model per level. All
 * three resolve a DAQ position through daqAt, whose null result ends as an empty cell or an empty
 * table. The first model picks its columns by transport: its constructor maps each column to a
 * kind, and headerData and data both switch on that kind, so titles and values stay in step. The
 * two lower models have fixed columns and show the position their setter last stored, starting at
 * 0.
 */
#include "model_daq_tables.h"

#include "streamingclass_a2l_module.h"

namespace {

// Kept as plain int because data returns them in a QVariant for TextAlignmentRole: 4 | 128 here, 1
// | 128 for kLeft.
constexpr int kCentred = Qt::AlignHCenter | Qt::AlignVCenter; // 132
constexpr int kLeft = Qt::AlignLeft | Qt::AlignVCenter;       // 129

// The order matters: on CAN the column number is used directly as the kind, and on Ethernet it is
// the kind minus one from column 1 on.
enum DaqColumn { kNr, kCanId, kFirstPid, kName, kEventChannel, kCse, kCseRate, kOdts };

// The prefix is joined after toUpper so that its x stays lower case: 0x01ab becomes "0x1AB", and 0
// becomes "0x0".
QString hexWithoutZeros(quint32 value)
{
    return QStringLiteral("0x") + QString::number(value, 16).toUpper();
}

bool isDynamic(const StreamingClass_A2L_Module& module)
{
    return (module.get_a2l_cfg().daq_mode & StreamingClass_A2L_CFG::kDaqModeDynamic) != 0;
}

// The index is a position in the module's list. A null module, a negative index or one past the
// end gives null, so callers test only the result.
const StreamingClass_A2L_DAQ* daqAt(const StreamingClass_A2L_Module* module, int index)
{
    if (!module || index < 0 || index >= module->get_a2l_cfg().daqs.size())
        return nullptr;
    return module->get_a2l_cfg().daqs[index];
}

} // namespace

// ---- DAQ lists ----

Model_DAQ_List::Model_DAQ_List(QObject* parent, StreamingClass_A2L_Module* module)
    : QAbstractTableModel(parent), m_module(module)
{
    // -1 means no kind. It remains in every slot when the module is null or the transport is none
    // of those below, and the switches then fall to their default.
    for (int& kind : m_columnKinds)
        kind = -1;
    if (!module)
        return;
    // The map is built once, while columnCount reads the transport on each call, so the transport
    // has to stay the same for the model's lifetime.
    const quint8 transport = module->get_a2l_cfg().transport;
    if (transport == ACTIVE_A2L_IF_CCP_XCP_O_CAN) {
        for (int c = 0; c < 8; ++c)
            m_columnKinds[c] = c;
    } else if (transport == ACTIVE_A2L_IF_XCP_O_UDP || transport == ACTIVE_A2L_IF_XCP_O_TCP) {
        // Leaves out kCanId by shifting the rest: column 1 becomes kFirstPid (2), column 6 becomes
        // kOdts (7), and slot 7 keeps -1.
        m_columnKinds[0] = kNr;
        for (int c = 1; c < 7; ++c)
            m_columnKinds[c] = c + 1;
    }
}

Model_DAQ_List::~Model_DAQ_List() = default;

int Model_DAQ_List::rowCount(const QModelIndex& parent) const
{
    // A table: items have no children (a view would take the rows for a tree otherwise).
    if (parent.isValid())
        return 0;
    return m_module ? m_module->get_a2l_cfg().daqs.size() : 0;
}

int Model_DAQ_List::columnCount(const QModelIndex& parent) const
{
    if (!m_module || parent.isValid())
        return 0;
    // These counts must match the number of slots the constructor fills, or a column would show up
    // without title and text.
    switch (m_module->get_a2l_cfg().transport) {
    case ACTIVE_A2L_IF_CCP_XCP_O_CAN:
        return 8;
    case ACTIVE_A2L_IF_XCP_O_UDP:
    case ACTIVE_A2L_IF_XCP_O_TCP:
        return 7;
    default:
        return 0;
    }
}

int Model_DAQ_List::kindOf(int column) const
{
    // The range check keeps a foreign column number from reading past the eight slots.
    return column >= 0 && column < 8 ? m_columnKinds[column] : -1;
}

QVariant Model_DAQ_List::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The module is tested here because the kOdts title dereferences it to choose its wording.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || !m_module)
        return QVariant();
    switch (kindOf(section)) {
    case kNr:
        return QStringLiteral("Nr.");
    case kCanId:
        return QStringLiteral("CAN-ID");
    case kFirstPid:
        return QStringLiteral("First PID");
    case kName:
        return QStringLiteral("Name");
    case kEventChannel:
        return QStringLiteral("Event Chan. No.");
    case kCse:
        return QStringLiteral("CSE");
    case kCseRate:
        return QStringLiteral("CSE Rate");
    case kOdts:
        return isDynamic(*m_module) ? QStringLiteral("ODTs Used (BytesFree in Last)")
                                    : QStringLiteral("ODTs Used/Avaiable");
    default:
        return QVariant();
    }
}

QVariant Model_DAQ_List::data(const QModelIndex& index, int role) const
{
    // Answered before any lookup, so alignment does not depend on the row being valid.
    if (role == Qt::TextAlignmentRole)
        return kCentred;
    if (role != Qt::DisplayRole)
        return QVariant();
    // A non-null result also proves that m_module is set, which the dereferences below rely on.
    const StreamingClass_A2L_DAQ* daq = daqAt(m_module, index.row());
    if (!daq)
        return QVariant();
    const StreamingClass_A2L_CFG& cfg = m_module->get_a2l_cfg();
    switch (kindOf(index.column())) {
    case kNr:
        return QString::number(index.row());
    case kCanId:
        // Keeps the low 29 bits, the width of an extended CAN identifier, so flag bits above them
        // are not shown: 0x98FF0001 reads "0x18FF0001".
        return hexWithoutZeros(quint32(daq->can_id) & 0x1FFFFFFFu);
    case kFirstPid: {
        // The limit itself still counts as used: without expanded PIDs, 126 is shown as a number
        // and 127 as "Unused".
        const int limit = (cfg.get_daq_flags() & StreamingClass_A2L_CFG::kDaqFlagExpandedPids)
                              ? int(cfg.get_max_pid_expanded())
                              : 126;
        return daq->first_pid > limit ? QStringLiteral("Unused") : QString::number(daq->first_pid);
    }
    case kName:
        return daq->name;
    case kEventChannel:
        return QString::number(daq->event_channel);
    case kCse:
        return QString::number(daq->period_unit);
    case kCseRate:
        return QString::number(daq->period_rate);
    case kOdts:
        // Follows the same test as the title in headerData: 3 ODTs with 2 bytes free read "3 (2)",
        // while the other mode shows 3 of 5 as "3/5".
        if (isDynamic(*m_module))
            return QStringLiteral("%1 (%2)").arg(daq->get_odt_count()).arg(quint16(daq->get_free_bytes_in_odts()));
        return QStringLiteral("%1/%2").arg(daq->get_odt_count()).arg(daq->max_odt);
    default:
        return QVariant();
    }
}

// ---- ODTs of one DAQ list ----

Model_ODT_List::Model_ODT_List(QObject* parent, StreamingClass_A2L_Module* module)
    : QAbstractTableModel(parent), m_module(module)
{
}

Model_ODT_List::~Model_ODT_List() = default;

// Stores the index unchecked; daq() tests it on each read. The reset pair makes attached views
// drop their old indexes and ask for rows again.
void Model_ODT_List::set_daq_index(int daqIndex)
{
    beginResetModel();
    m_daqIndex = daqIndex;
    endResetModel();
}

// Looked up anew on each call instead of cached, so no DAQ pointer is held between calls.
const StreamingClass_A2L_DAQ* Model_ODT_List::daq() const
{
    return daqAt(m_module, m_daqIndex);
}

int Model_ODT_List::rowCount(const QModelIndex& parent) const
{
    const StreamingClass_A2L_DAQ* d = daq();
    return d && !parent.isValid() ? d->odts.size() : 0;
}

int Model_ODT_List::columnCount(const QModelIndex& parent) const
{
    // Does not depend on the DAQ, so the column titles remain when there are no rows.
    return parent.isValid() ? 0 : 2;
}

QVariant Model_ODT_List::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    if (section == 0)
        return QStringLiteral("Nr.");
    if (section == 1)
        return QStringLiteral("PID");
    return QVariant();
}

QVariant Model_ODT_List::data(const QModelIndex& index, int role) const
{
    if (role == Qt::TextAlignmentRole)
        return kCentred;
    if (role != Qt::DisplayRole)
        return QVariant();
    const StreamingClass_A2L_DAQ* d = daq();
    const StreamingClass_A2L_ODT* odt =
        d && index.row() >= 0 && index.row() < d->odts.size() ? d->odts[index.row()] : nullptr;
    // A missing ODT gives an empty text here, where the DAQ table gives an invalid QVariant.
    if (!odt)
        return QString();
    // Shows the number stored in the ODT, which need not equal the row.
    if (index.column() == 0)
        return QString::number(odt->odt_number);
    if (index.column() == 1)
        return QString::number(odt->pid);
    return QString();
}

// ---- Elements of one ODT ----

Model_ODT_Element_List::Model_ODT_Element_List(QObject* parent, StreamingClass_A2L_Module* module)
    : QAbstractTableModel(parent), m_module(module)
{
}

Model_ODT_Element_List::~Model_ODT_Element_List() = default;

// Both positions change inside one reset, so a view never combines the new DAQ with the old ODT.
void Model_ODT_Element_List::set_daq_and_odt_index(int daqIndex, int odtIndex)
{
    beginResetModel();
    m_daqIndex = daqIndex;
    m_odtIndex = odtIndex;
    endResetModel();
}

// Checks both levels in turn: daqAt covers the DAQ position, the test below the ODT position
// inside it.
const StreamingClass_A2L_ODT* Model_ODT_Element_List::odt() const
{
    const StreamingClass_A2L_DAQ* d = daqAt(m_module, m_daqIndex);
    if (!d || m_odtIndex < 0 || m_odtIndex >= d->odts.size())
        return nullptr;
    return d->odts[m_odtIndex];
}

int Model_ODT_Element_List::rowCount(const QModelIndex& parent) const
{
    const StreamingClass_A2L_ODT* o = odt();
    return o && !parent.isValid() ? o->elements.size() : 0;
}

int Model_ODT_Element_List::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 5;
}

QVariant Model_ODT_Element_List::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case 0:
        return QStringLiteral("Nr.");
    case 1:
        return QStringLiteral("Size");
    case 2:
        return QStringLiteral("ECU Address");
    case 3:
        return QStringLiteral("ECU Address Ext.");
    case 4:
        return QStringLiteral("Signal/s");
    default:
        return QVariant();
    }
}

QVariant Model_ODT_Element_List::data(const QModelIndex& index, int role) const
{
    // Only the signal names in column 4 are left-aligned; the numeric columns are centred.
    if (role == Qt::TextAlignmentRole)
        return index.column() == 4 ? kLeft : kCentred;
    if (role != Qt::DisplayRole)
        return QVariant();
    const StreamingClass_A2L_ODT* o = odt();
    const StreamingClass_A2L_ODT_ELEMENT* e =
        o && index.row() >= 0 && index.row() < o->elements.size() ? o->elements[index.row()] : nullptr;
    if (!e)
        return QString();
    switch (index.column()) {
    case 0:
        // Elements are numbered by their row, counted from 0.
        return QString::number(index.row());
    case 1:
        return QString::number(e->size);
    case 2:
        // Unlike the CAN identifier, the address is shown with all 32 bits.
        return hexWithoutZeros(quint32(e->address));
    case 3:
        return QString::number(e->address_extension);
    case 4:
        // One element can carry several names: "a" and "b" read "a;b", and an empty list gives an
        // empty cell.
        return e->names.join(QLatin1Char(';'));
    default:
        return QString();
    }
}

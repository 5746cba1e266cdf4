/*
 * Presents the EtherCAT records as Qt tables without copying them. The signal model flattens the
 * signal lists of all slaves into one run of rows and finds a row's signal anew at each access;
 * edits go straight into the record and then ask for a transfer. The slave model shows a list
 * owned elsewhere and can colour it against a second one. Whoever changes the lists must call
 * update_model() afterwards, while new live values need just update_column(). The delegate draws
 * the centred check box and passes clicks and keys back to setData().
 */
#include "model_ethercat.h"

#include "ethercat_live_values.h"
#include "terminalstruct.h"

#include <QApplication>
#include <QColor>
#include <QDebug>
#include <QFont>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

namespace {

// Indexed by column number: the order has to follow the COL_ constants, and there must be COLUMNS
// entries, because headerData() reads up to that limit.
const char* const kSignalHeaders[] = {"MDF4",        "Slave Nr.",  "Signal Nr.",    "Signal Name", "DataTyp",
                                      "Raw Value",   "Multiplier", "Offset",        "Calc Value",  "Unit",
                                      "Description", "StartBit",   "Length in bits"};
// In the order of the column numbers 0 to 4 used in Model_EtherCAT_Slaves::data().
const char* const kSlaveHeaders[] = {"Slave Nr.", "Name", "Manufacturer", "ID", "Revision"};

// The signal's last live value as a number: signed types were stored sign-extended.
QVariant raw_number(const StreamingClass_EtherCAT_Signal& s)
{
    // The type decides how the same stored bits are read: with all 64 bits set, a signed type
    // shows -1 and an unsigned one 18446744073709551615.
    if (ethercat_data_type_is_signed(s.data_type))
        return QVariant(qlonglong(s.raw_value));
    return QVariant(qulonglong(s.raw_value));
}

// The same reading as a double, for the scaling. A double is exact up to 2^53, so 9007199254740993
// becomes 9007199254740992 here, while the raw column still shows it in full.
double raw_double(const StreamingClass_EtherCAT_Signal& s)
{
    return ethercat_data_type_is_signed(s.data_type) ? double(qint64(s.raw_value)) : double(s.raw_value);
}

} // namespace

// Keeps just the pointer; the configuration must outlive the model. A null one gives an empty
// table.
Model_EtherCAT_Signals::Model_EtherCAT_Signals(QObject* parent, TerminalStruct* configuration)
    : QAbstractTableModel(parent), cfg(configuration)
{
}

Model_EtherCAT_Signals::~Model_EtherCAT_Signals() = default;

int Model_EtherCAT_Signals::rowCount(const QModelIndex& parent) const
{
    // A table has no child rows, so a valid parent answers 0.
    if (parent.isValid() || !cfg)
        return 0;
    int n = 0;
    for (const StreamingClass_EtherCAT_Slave* slave : qAsConst(cfg->cfg_ethercat[0].slave_list))
        n += slave->signal_list.size();
    // Rows are addressed with 16 bits.
    return qMin(n, 65535);
}

int Model_EtherCAT_Signals::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : COLUMNS;
}

// Finds the signal for a table row by walking the slaves in order, with optional outputs for the
// slave's position and the signal's position within it. The result is null for a negative row, a
// row past the end or a missing configuration, and the outputs are then left untouched.
StreamingClass_EtherCAT_Signal* Model_EtherCAT_Signals::signal_at(int row, int* slave_pos, int* signal_pos) const
{
    if (!cfg || row < 0)
        return nullptr;
    const QList<StreamingClass_EtherCAT_Slave*>& slaves = cfg->cfg_ethercat[0].slave_list;
    int first = 0;
    for (int s = 0; s < slaves.size(); ++s) {
        const int count = slaves[s]->signal_list.size();
        // first counts the signals of the slaves already passed. With 3, 0 and 2 signals, row 3
        // skips the first two slaves and gives signal 0 of the third; an empty slave can never
        // match.
        if (row < first + count) {
            if (slave_pos)
                *slave_pos = s;
            if (signal_pos)
                *signal_pos = row - first;
            return slaves[s]->signal_list[row - first];
        }
        first += count;
    }
    return nullptr;
}

// Answers from the record at the moment of the call, so nothing shown here can lag behind it once
// the view asks again.
QVariant Model_EtherCAT_Signals::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    int s = 0;
    int j = 0;
    StreamingClass_EtherCAT_Signal* sig = signal_at(index.row(), &s, &j);
    if (!sig) {
        // The records changed without a reset of the model: answer from the first signal there is, if any.
        qCritical() << "ECAT Signal Modell - ERROR";
        sig = signal_at(0, &s, &j);
        if (!sig)
            return QVariant();
    }
    const StreamingClass_EtherCAT_Slave& slave = *cfg->cfg_ethercat[0].slave_list[s];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        switch (index.column()) {
        case COL_MDF4:
            // An empty text leaves the check box alone in the cell.
            return QString();
        case COL_SLAVE_NR:
            return slave.slave_nr;
        case COL_SIGNAL_NR:
            // The signal's position within its slave, counted from 0, so it starts again at the
            // next slave and differs from the row number.
            return j;
        case COL_NAME:
            return sig->name;
        case COL_TYPE: {
            const char* name = ethercat_data_type_name(sig->data_type);
            return QString::fromLatin1(name ? name : "UNKNOWN");
        }
        case COL_RAW:
            return raw_number(*sig);
        case COL_MULTIPLIER:
            return sig->multiplier;
        case COL_OFFSET:
            return sig->offset;
        case COL_CALC:
            // Worked out on demand from the present raw value and kept in the signal as well: raw
            // 10, multiplier 0.5 and offset 2 give 7. A changed multiplier or offset therefore
            // needs no recalculation elsewhere.
            sig->calc_value = sig->multiplier * raw_double(*sig) + sig->offset;
            return sig->calc_value;
        case COL_UNIT:
            return sig->unit;
        case COL_DESCRIPTION:
            return sig->description;
        case COL_START_BIT:
            return sig->start_bit;
        case COL_LENGTH:
            return sig->bit_length;
        default:
            return QStringLiteral("diese");
        }
    case Qt::CheckStateRole:
        // Other columns must answer with an invalid value, or the view would draw a check box in
        // them too.
        if (index.column() == COL_MDF4)
            return (sig->mdf4_flag & 1) ? Qt::Checked : Qt::Unchecked;
        return QVariant();
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    case Qt::BackgroundRole:
        // The band follows the slave's position, not the row, so all signals of one slave share a
        // background.
        if (s % 2 == 0)
            return QColor(174, 173, 172);
        return QVariant();
    case Qt::FontRole:
        if (index.column() == COL_RAW || index.column() == COL_CALC) {
            QFont bold;
            bold.setBold(true);
            bold.setItalic(valuesStale);
            return bold;
        }
        return QVariant();
    case Qt::ForegroundRole:
        // The values are read while the page is disabled too (the logger records): they keep a colour of their
        // own, dark enough for the grey rows, and stale ones are a dark grey (and italic) rather than a light one.
        if (index.column() == COL_RAW || index.column() == COL_CALC)
            return valuesStale ? QColor(64, 64, 64)
                               : QGuiApplication::palette().color(QPalette::Active, QPalette::Text);
        return QVariant();
    default:
        return QVariant();
    }
}

// Writes an edit into the record and asks for its transfer. Unlike data(), it has no fallback to
// the first signal: an edit for a row that is gone is refused, not applied to another signal.
bool Model_EtherCAT_Signals::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid())
        return false;
    StreamingClass_EtherCAT_Signal* sig = signal_at(index.row());
    if (!sig)
        return false;
    if (role == Qt::EditRole) {
        const QString text = value.toString();
        // An empty text is no new value; the field keeps its content.
        if (!text.isEmpty()) {
            switch (index.column()) {
            case COL_NAME:
                sig->name = text;
                break;
            case COL_UNIT:
                sig->unit = text;
                break;
            case COL_DESCRIPTION:
                sig->description = text;
                break;
            case COL_MULTIPLIER:
                sig->multiplier = value.toDouble();
                break;
            case COL_OFFSET:
                sig->offset = value.toDouble();
                break;
            default:
                break;
            }
        }
    } else if (role == Qt::CheckStateRole && index.column() == COL_MDF4) {
        // data() shows bit 0 of this flag as the check mark, and a tick stores exactly that bit.
        sig->mdf4_flag = value.toInt() == Qt::Checked ? 1 : 0;
    } else {
        return false;
    }
    // The signal is already changed at this point, so the view repaints the new value and the page
    // sends the record with it.
    emit dataChanged(index, index);
    emit signal_term_struct_transfer_requested();
    return true;
}

QVariant Model_EtherCAT_Signals::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    // Row headers count from 1, so row index 0 is headed "1".
    if (orientation == Qt::Vertical)
        return QString::number(section + 1);
    if (section >= 0 && section < COLUMNS)
        return QString::fromLatin1(kSignalHeaders[section]);
    return QString();
}

// Name, scaling, unit and description are the user's to edit; the rest describes what the master
// reported or is live data.
Qt::ItemFlags Model_EtherCAT_Signals::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    switch (index.column()) {
    case COL_NAME:
    case COL_MULTIPLIER:
    case COL_OFFSET:
    case COL_UNIT:
    case COL_DESCRIPTION:
        f |= Qt::ItemIsEditable;
        break;
    case COL_MDF4:
        // The delegate's editorEvent() demands both the checkable and the enabled flag before it
        // toggles anything.
        f |= Qt::ItemIsUserCheckable | Qt::ItemIsSelectable | Qt::ItemIsEnabled;
        break;
    default:
        break;
    }
    return f;
}

// To be called after the lists were changed from outside. The reset makes the views forget rows,
// selection and open editors, so it is too heavy for live values.
void Model_EtherCAT_Signals::update_model()
{
    beginResetModel();
    endResetModel();
}

void Model_EtherCAT_Signals::update_column(quint16 column)
{
    // New values are no longer stale. This comes before the row check, so the mark is lifted for
    // an empty table as well.
    set_live_values_stale(false);
    // Without rows the last index would be row -1, which is invalid.
    const int rows = rowCount();
    if (rows == 0 || column >= COLUMNS)
        return;
    // One report for the whole column: the views repaint once per refresh, not once per row.
    emit dataChanged(index(0, column), index(rows - 1, column), {Qt::DisplayRole});
}

void Model_EtherCAT_Signals::set_live_values_stale(bool stale)
{
    // update_column() calls this at each refresh; without the comparison the colours would be
    // reported every time.
    if (stale == valuesStale)
        return;
    valuesStale = stale;
    const int rows = rowCount();
    if (rows == 0)
        return;
    for (int column : {COL_RAW, COL_CALC})
        emit dataChanged(index(0, column), index(rows - 1, column), {Qt::ForegroundRole});
}

Model_EtherCAT_Slaves::Model_EtherCAT_Slaves(QObject* parent, QList<StreamingClass_EtherCAT_Slave*>* slaves)
    : Model_EtherCAT_Slaves(parent, slaves, nullptr)
{
}

// Whether the model compares is settled here by the presence of a second list. Both lists stay
// with the caller and must outlive the model or be exchanged through set_slaves().
Model_EtherCAT_Slaves::Model_EtherCAT_Slaves(QObject* parent, QList<StreamingClass_EtherCAT_Slave*>* slaves,
                                             QList<StreamingClass_EtherCAT_Slave*>* compared)
    : QAbstractTableModel(parent), list(slaves), compare_list(compared), compare(compared ? 1 : 0)
{
    vendors.insert(2, QStringLiteral("Beckhoff"));
    vendors.insert(1240, QStringLiteral("Microchip"));
    vendors.insert(1823, QStringLiteral("KTZ"));
}

Model_EtherCAT_Slaves::~Model_EtherCAT_Slaves() = default;

int Model_EtherCAT_Slaves::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !list ? 0 : list->size();
}

int Model_EtherCAT_Slaves::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 5;
}

// Shows the slave, and in comparison mode also the match with the configured slave of the same
// row.
QVariant Model_EtherCAT_Slaves::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !list)
        return QVariant();
    const int r = index.row();
    switch (role) {
    case Qt::DisplayRole: {
        if (r >= list->size())
            return QString();
        const StreamingClass_EtherCAT_Slave& slave = *list->at(r);
        switch (index.column()) {
        case 0:
            return slave.slave_nr;
        case 1:
            return slave.name;
        case 2:
            // A known vendor number comes first. The master's row is recognised by its name, and
            // other slaves without an entry are "Unknown".
            if (vendors.contains(slave.vendor_id))
                return vendors.value(slave.vendor_id);
            return slave.name == QLatin1String("Master") ? QStringLiteral("TalvoVX") : QStringLiteral("Unknown");
        case 3:
            // Stored signed but shown unsigned: a stored -1 appears as 4294967295.
            return quint32(slave.product_id);
        case 4:
            return quint32(slave.revision);
        default:
            return QString();
        }
    }
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    case Qt::BackgroundRole: {
        if (!compare || !compare_list)
            return QVariant();
        // Names are compared position by position, without searching. With A, B, C configured and
        // A, X, B, C on the bus, just the first row matches, and the slaves after the inserted one
        // are orange as well.
        const bool same =
            r < list->size() && r < compare_list->size() && list->at(r)->name == compare_list->at(r)->name;
        return same ? QColor(177, 255, 136) : QColor(255, 184, 64);
    }
    case Qt::ToolTipRole:
        return difference(r);
    default:
        return QVariant();
    }
}

// Gives the tool tip for a row that does not match, and an invalid value, hence no tool tip, where
// the names are equal or nothing is compared.
QVariant Model_EtherCAT_Slaves::difference(int r) const
{
    // An orange row whose names look alike (cut in a narrow column, or differing in a blank) says what differs.
    if (!compare || !compare_list || r >= list->size())
        return QVariant();
    if (compare_list->isEmpty())
        return QStringLiteral("No slave is configured.");
    if (r >= compare_list->size())
        return QStringLiteral("No slave is configured in this row.");
    const QString& configured = compare_list->at(r)->name;
    const QString& onBus = list->at(r)->name;
    if (configured == onBus)
        return QVariant();
    // The quotes make a blank at either end visible, and control characters appear as two hex
    // digits: a tab becomes \x09, and 0x1F becomes \x1F.
    const auto shown = [](const QString& name) {
        QString out;
        for (const QChar c : name) {
            if (c.unicode() < 0x20 || c.unicode() == 0x7F)
                out += QStringLiteral("\\x")
                       + QString::number(c.unicode(), 16).rightJustified(2, QLatin1Char('0')).toUpper();
            else
                out += c;
        }
        return QString(QLatin1Char('"') + out + QLatin1Char('"'));
    };
    return QString(QStringLiteral("Configured in this row: ") + shown(configured) + QStringLiteral("\nOn the bus: ")
                   + shown(onBus));
}

bool Model_EtherCAT_Slaves::setData(const QModelIndex& index, const QVariant& value, int role)
{
    return index.isValid() && role == Qt::DisplayRole && !value.toString().isEmpty();
}

QVariant Model_EtherCAT_Slaves::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Vertical)
        return QString::number(section + 1);
    if (section >= 0 && section < 5)
        return QString::fromLatin1(kSlaveHeaders[section]);
    return QString();
}

void Model_EtherCAT_Slaves::update_model()
{
    beginResetModel();
    endResetModel();
}

// Exchanges the lists inside a reset, so the views never combine old rows with new data. A model
// built without a second list ignores the one given here and stays without comparison.
void Model_EtherCAT_Slaves::set_slaves(QList<StreamingClass_EtherCAT_Slave*>* shown,
                                       QList<StreamingClass_EtherCAT_Slave*>* with)
{
    beginResetModel();
    list = shown;
    if (compare)
        compare_list = with;
    endResetModel();
}

CheckBoxItemDelegate::CheckBoxItemDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

CheckBoxItemDelegate::~CheckBoxItemDelegate() = default;

namespace {

// The style's horizontal focus margin plus one pixel, shared by drawing and hit test so that both
// follow the same style. Without a widget the application's style is asked.
int focus_margin(const QStyleOptionViewItem& option)
{
    const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    return style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, option.widget) + 1;
}

} // namespace

// Draws the cell with its check box in the middle, where the standard delegate would put it at the
// leading edge.
void CheckBoxItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QVariant background = index.data(Qt::BackgroundRole);
    // The whole cell is filled first, because the base class is handed just a small rectangle
    // below and would leave the rest unpainted. Rows whose model gives no background become white.
    painter->fillRect(option.rect, background.canConvert<QColor>() ? background.value<QColor>() : QColor(Qt::white));
    if (index.column() != 0) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const int m = focus_margin(option);
    QStyleOptionViewItem centred = option;
    const QRect area = option.rect.adjusted(m, 0, -m, 0);
    // The rectangle is a little wider than the decoration and is centred in the cell less its
    // margins on both sides.
    centred.rect = QStyle::alignedRect(option.direction, Qt::AlignCenter,
                                       QSize(option.decorationSize.width() + 5, option.decorationSize.height()), area);
    QStyledItemDelegate::paint(painter, centred, index);
}

// Toggles the check box on a mouse release over it or on Space or Select, and declines other
// events. A press is among those declined, so a single click toggles once.
bool CheckBoxItemDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                       const QModelIndex& index)
{
    const Qt::ItemFlags f = model->flags(index);
    const QVariant state = index.data(Qt::CheckStateRole);
    if (!(f & Qt::ItemIsUserCheckable) || !(f & Qt::ItemIsEnabled) || !state.isValid())
        return false;
    if (event->type() == QEvent::MouseButtonRelease) {
        const int m = focus_margin(option);
        // Taking 2 * m off the left side alone moves the centre to the right by m: a margin of 3
        // removes 6 pixels and shifts the box by 3. A change to the geometry in paint() has to be
        // matched here.
        const QRect area = option.rect.adjusted(2 * m, 0, 0, 0);
        const QRect box = QStyle::alignedRect(option.direction, Qt::AlignCenter, option.decorationSize, area);
        if (!box.contains(static_cast<QMouseEvent*>(event)->pos()))
            return false;
    } else if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Space && key != Qt::Key_Select)
            return false;
    } else {
        return false;
    }
    // Two states only: anything that is not checked becomes checked. In the signal model,
    // setData() then stores the flag and requests the transfer.
    const int now = state.toInt() == Qt::Checked ? Qt::Unchecked : Qt::Checked;
    return model->setData(index, now, Qt::CheckStateRole);
}

/*
 * Presents a list of TED infos, owned elsewhere, as a table with name, value, unit and, on
 * request, a voltage column. Cells are read straight from the list at each call, so nothing is
 * cached, but the views learn of outside changes only through updateCell or resetModel. setData
 * stores nothing but the voltage.
 */
#include "model_n5tap_channels.h"

#include "n5tap_ted_info.h"

Model_N5Tap_Channels::Model_N5Tap_Channels(QObject* parent, QList<N5Tap_TED_Info*>* tedInfos)
    : QAbstractTableModel(parent), ted_infos_list(tedInfos)
{
}

int Model_N5Tap_Channels::rowCount(const QModelIndex&) const
{
    return ted_infos_list->size();
}

int Model_N5Tap_Channels::columnCount(const QModelIndex&) const
{
    return column_count;
}

QVariant Model_N5Tap_Channels::data(const QModelIndex& index, int role) const
{
    if (role == Qt::TextAlignmentRole)
        return index.column() == 0 ? int(Qt::AlignLeft | Qt::AlignVCenter) : int(Qt::AlignCenter);
    if (role != Qt::DisplayRole)
        return QVariant();
    const int row = index.row();
    // The list can shrink before the model is reset, so a view may still ask for a row that has
    // gone.
    if (row < 0 || row >= ted_infos_list->size())
        return QString();
    const N5Tap_TED_Info& t = *ted_infos_list->at(row);
    switch (index.column()) {
    // The name falls back from locat to module_id and then to a fixed text, so the cell is never
    // blank.
    case 0:
        if (!t.locat.isEmpty())
            return t.locat;
        if (!t.module_id.isEmpty())
            return t.module_id;
        return QStringLiteral("no name");
    case 1:
        return QString::number(t.last_value, 'g', 6);
    case 2:
        return t.physu.isEmpty() ? QStringLiteral("---") : t.physu;
    case 3:
        return QString::number(t.dti_voltage);
    default:
        return QString();
    }
}

bool Model_N5Tap_Channels::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return false;
    // An empty value is refused, while 0 passes because its text is "0".
    if (value.toString().isEmpty())
        return false;
    const int row = index.row();
    if (row >= ted_infos_list->size())
        return true;
    // Other columns store nothing; the signal below merely makes the views read the cell again.
    if (index.column() == 3)
        (*ted_infos_list)[row]->dti_voltage = quint16(value.toUInt());
    emit dataChanged(index, index);
    return true;
}

QVariant Model_N5Tap_Channels::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Vertical)
        return QString::number(section + 1);
    switch (section) {
    case 0:
        return QStringLiteral("Name");
    case 1:
        return QStringLiteral("Value");
    case 2:
        return QStringLiteral("Unit");
    case 3:
        return QStringLiteral("DTI-Voltage [mV]");
    default:
        return QString();
    }
}

void Model_N5Tap_Channels::setShowDti(bool show)
{
    // A reset drops the view's selection, so it is done only on a real change.
    if (show == show_dti)
        return;
    beginResetModel();
    show_dti = show;
    // The column count changes between begin and end of the reset, so views don't work with the
    // old count.
    column_count = show ? 4 : 3;
    endResetModel();
}

void Model_N5Tap_Channels::resetModel()
{
    // The list has already been changed by the caller, so the reset encloses nothing; it just
    // makes the views read everything anew.
    beginResetModel();
    endResetModel();
}

void Model_N5Tap_Channels::updateCell(int row, int column)
{
    // Out-of-range cells are ignored, including column 3 while the voltage is hidden.
    if (row >= 0 && column >= 0 && row < rowCount() && column < columnCount()) {
        const QModelIndex i = index(row, column);
        emit dataChanged(i, i);
    }
}

/*
 * Decides for each source row whether the view sees it, from a tick condition and a text pattern.
 * The setters store the criteria and call invalidateFilter, which makes the base class ask
 * filterAcceptsRow again; the tick is tested before the text, so an unticked row is dropped even
 * under an empty pattern.
 */
#include "filtermodell_dbc_signals.h"

FilterModell_DBC_Signals::FilterModell_DBC_Signals(QObject* parent) : QSortFilterProxyModel(parent) {}

FilterModell_DBC_Signals::~FilterModell_DBC_Signals() = default;

QVariant FilterModell_DBC_Signals::headerData(int section, Qt::Orientation orientation, int role) const
{
    const QAbstractItemModel* source = sourceModel();
    return source ? source->headerData(section, orientation, role) : QVariant();
}

void FilterModell_DBC_Signals::set_sorting_string(int column, const QString& text, bool onlySelected)
{
    m_filterColumn = column;
    m_filterText = text.trimmed();
    m_onlySelected = onlySelected;
    invalidateFilter();
}

void FilterModell_DBC_Signals::set_sorting_up(bool up)
{
    m_sortUp = up;
    invalidateFilter();
}

bool FilterModell_DBC_Signals::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    const QAbstractItemModel* source = sourceModel();
    if (!source)
        return false;
    if (m_onlySelected && source->index(sourceRow, 0, sourceParent).data(Qt::CheckStateRole) != QVariant(2))
        return false;
    if (m_filterText.isEmpty() || m_filterText == QLatin1String("*"))
        return true;
    const QString text = source->index(sourceRow, m_filterColumn, sourceParent).data(Qt::DisplayRole).toString();
    // With "*rpm" the search text is "rpm", so "Engine RPM" passes; the pattern "rpm" alone would
    // reject it.
    if (m_filterText.startsWith(QLatin1Char('*')))
        return text.contains(QStringView(m_filterText).mid(1), Qt::CaseInsensitive);
    return text.startsWith(m_filterText, Qt::CaseInsensitive);
}

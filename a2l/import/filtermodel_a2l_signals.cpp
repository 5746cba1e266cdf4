#include "filtermodel_a2l_signals.h"

#include <QRegularExpression>

FilterModel_A2L_Signals::FilterModel_A2L_Signals(QObject* parent) : QSortFilterProxyModel(parent) {}

FilterModel_A2L_Signals::~FilterModel_A2L_Signals() = default;

QStringList FilterModel_A2L_Signals::filter_words(const QString& text)
{
    static const QRegularExpression separators(QStringLiteral("[\r\n\t ]+"));
    return text.split(separators, Qt::SkipEmptyParts);
}

void FilterModel_A2L_Signals::set_sorting_string(int column, const QString& text, bool selectionsOnly,
                                                 const QList<int>& tickColumns)
{
    m_filterColumn = column;
    m_filterText = text.trimmed();
    m_selectionsOnly = selectionsOnly;
    m_tickColumns = tickColumns;

    m_foldedWords.clear();
    m_pattern.clear();
    m_contains = false;
    const QStringList words = filter_words(m_filterText);
    if (words.size() > 1) {
        for (const QString& w : words)
            m_foldedWords.insert(w.toCaseFolded());
    } else if (m_filterText.startsWith(QLatin1Char('*'))) {
        m_contains = true;
        m_pattern = m_filterText.mid(1);
    } else {
        m_pattern = m_filterText;
    }
    invalidateFilter();
}

void FilterModel_A2L_Signals::set_sorting_up(bool)
{
    invalidateFilter();
}

QVariant FilterModel_A2L_Signals::headerData(int section, Qt::Orientation orientation, int role) const
{
    const QAbstractItemModel* source = sourceModel();
    return source ? source->headerData(section, orientation, role) : QVariant();
}

bool FilterModel_A2L_Signals::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    const QAbstractItemModel* source = sourceModel();
    if (!source)
        return false;
    if (m_selectionsOnly) {
        bool ticked = false;
        for (int c : m_tickColumns) {
            bool isInt = false;
            const int state = source->data(source->index(sourceRow, c, sourceParent), Qt::CheckStateRole).toInt(&isInt);
            if (isInt && state == Qt::Checked) {
                ticked = true;
                break;
            }
        }
        if (!ticked)
            return false;
    }
    if (m_filterText.isEmpty() || m_filterText == QLatin1String("*"))
        return true;

    const QString text = source->data(source->index(sourceRow, m_filterColumn, sourceParent), Qt::DisplayRole).toString();
    if (!m_foldedWords.isEmpty())
        return m_foldedWords.contains(text.toCaseFolded());
    if (m_contains)
        return text.contains(m_pattern, Qt::CaseInsensitive);
    return text.startsWith(m_pattern, Qt::CaseInsensitive);
}

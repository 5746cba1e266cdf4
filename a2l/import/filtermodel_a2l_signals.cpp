/*
 * Decides which rows of the signal table the view shows. A change of settings first turns the
 * filter text into one of three rules (a set of words, a contains pattern or a prefix) and then
 * has Qt ask again for every source row. For each row the tick test comes first, then the text of
 * the chosen column is held against the prepared rule. The words sit in a hash that ignores case,
 * so a long pasted list costs about one lookup per row.
 */
#include "filtermodel_a2l_signals.h"

#include "model_a2l_signals.h"

#include <QRegularExpression>

namespace {

// A hash of the case-folded text, worked out without making the folded copy, so that a row's name is looked
// up among the pasted words without allocating. Texts equal without regard to case hash alike.
uint foldedHash(const QString& text)
{
    // Unsigned arithmetic, so long names simply wrap around. "AB" and "ab" both give 31 * 97 + 98
    // = 3105.
    uint h = 0;
    const int n = text.size();
    for (int i = 0; i < n; ++i) {
        char32_t c = text.at(i).unicode();
        // A surrogate pair is folded as one code point, and the inner ++i steps over its second
        // half; an unpaired surrogate goes in as it stands.
        if (QChar::isHighSurrogate(c) && i + 1 < n && text.at(i + 1).isLowSurrogate())
            c = QChar::surrogateToUcs4(char16_t(c), text.at(++i).unicode());
        h = 31 * h + uint(QChar::toCaseFolded(c));
    }
    return h;
}

} // namespace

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

    m_words.clear();
    m_pattern.clear();
    m_contains = false;
    const QStringList words = filter_words(m_filterText);
    // With several words a leading "*" has no special meaning: each word is compared whole. For
    // one word, "*rpm" becomes the contains pattern "rpm".
    if (words.size() > 1) {
        for (const QString& w : words)
            m_words.insert(foldedHash(w), w);
    } else if (m_filterText.startsWith(QLatin1Char('*'))) {
        m_contains = true;
        m_pattern = m_filterText.mid(1);
    } else {
        m_pattern = m_filterText;
    }
    // Has to come last: it runs filterAcceptsRow, which reads all the fields set above.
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

bool FilterModel_A2L_Signals::rowTicked(int sourceRow, const QModelIndex& sourceParent) const
{
    const QAbstractItemModel* source = sourceModel();
    // The signal table answers for the whole row at once; any other source cell by cell.
    if (const auto* table = qobject_cast<const Model_A2L_Signals*>(source); table && !sourceParent.isValid())
        return table->is_ticked_in_any(sourceRow, m_tickColumns);
    // Without tick columns no row counts as ticked here, and a partly checked cell does not count
    // either.
    for (int c : m_tickColumns) {
        bool isInt = false;
        const int state = source->data(source->index(sourceRow, c, sourceParent), Qt::CheckStateRole).toInt(&isInt);
        if (isInt && state == Qt::Checked)
            return true;
    }
    return false;
}

bool FilterModel_A2L_Signals::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    const QAbstractItemModel* source = sourceModel();
    if (!source)
        return false;
    if (m_selectionsOnly && !rowTicked(sourceRow, sourceParent))
        return false;
    if (m_filterText.isEmpty() || m_filterText == QLatin1String("*"))
        return true;

    const QString text =
        source->data(source->index(sourceRow, m_filterColumn, sourceParent), Qt::DisplayRole).toString();
    if (!m_words.isEmpty()) {
        const uint h = foldedHash(text);
        // Different texts can share a hash, so the walk covers every entry under this key, and the
        // comparison of the texts decides.
        for (auto it = m_words.constFind(h); it != m_words.constEnd() && it.key() == h; ++it) {
            if (text.compare(it.value(), Qt::CaseInsensitive) == 0)
                return true;
        }
        return false;
    }
    if (m_contains)
        return text.contains(m_pattern, Qt::CaseInsensitive);
    return text.startsWith(m_pattern, Qt::CaseInsensitive);
}

#pragma once
// The sort and filter stage between the selection table model (mode 0) and its view: keeps the rows whose
// name (or description) matches the filter text, and with "selections only" just the rows ticked in one of
// the given columns.
//
// The filter text, trimmed, is one of:
// - empty or "*": every row;
// - several words (split at blanks, tabs and line breaks): the rows whose text equals one of them, in any
//   case, so a pasted list of names shows exactly those;
// - one word starting with "*": the rows whose text contains the rest, in any case;
// - one word: the rows whose text starts with it, in any case.
// The row header reads the source's header for the same section, so shown rows are numbered 1, 2, 3 in view
// order. Owns nothing but its settings. GUI thread only.
#include <QList>
#include <QMultiHash>
#include <QSortFilterProxyModel>
#include <QString>

class FilterModel_A2L_Signals : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit FilterModel_A2L_Signals(QObject* parent = nullptr);
    ~FilterModel_A2L_Signals() override;

    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The words of a filter text: split at runs of carriage returns, line feeds, tabs and blanks, empty parts
    // dropped.
    static QStringList filter_words(const QString& text);

public slots:
    // Stores the settings (the text trimmed) and filters again.
    void set_sorting_string(int column, const QString& text, bool selectionsOnly, const QList<int>& tickColumns);
    // Filters again; the argument changes nothing.
    void set_sorting_up(bool up);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    bool rowTicked(int sourceRow, const QModelIndex& sourceParent) const;

    QString m_filterText;
    int m_filterColumn = 0;
    bool m_selectionsOnly = false;
    QList<int> m_tickColumns;
    // Derived from the text once per change, not once per row.
    QMultiHash<uint, QString> m_words; // several words, by a hash that ignores case
    QString m_pattern;                 // one word: the text, without its leading "*" for a contains rule
    bool m_contains = false;
};

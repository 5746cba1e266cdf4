#pragma once
// The sort and filter proxy between a table of DBC signals (Model_DBC_Signals) and its view.
// A row passes when (with only-selected) its Record tick is set and its text in the filter column
// matches: an empty text or "*" matches everything, "*abc" matches a text that contains abc, "abc" one
// that begins with abc, case ignored either way; a "*" anywhere but first is an ordinary character.
// Sorting compares the display texts (the base class's comparison). GUI thread only.
#include <QSortFilterProxyModel>
#include <QString>

class FilterModell_DBC_Signals : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit FilterModell_DBC_Signals(QObject* parent = nullptr);
    ~FilterModell_DBC_Signals() override;

    // The source model's header for the same section, not mapped to a source row: the vertical header
    // numbers the visible rows 1, 2, 3 ... in view order.
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

public slots:
    // Filters on view column `column` of the source with `text` (white space around it does not count),
    // and only on ticked rows when onlySelected.
    void set_sorting_string(int column, const QString& text, bool onlySelected);
    // Kept for the callers that tell the order; neither filtering nor order depends on it.
    void set_sorting_up(bool up);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    bool m_sortUp = false;
    QString m_filterText;
    int m_filterColumn = 0;
    bool m_onlySelected = false;
};

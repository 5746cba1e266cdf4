#pragma once
#include <QStyledItemDelegate>

// The editor of a filter row's type: a combo box with "Range", "Dual" and "Classic". "Range T2" is shown by
// the table but never offered; its editor opens on "Range".
class ComboBoxItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit ComboBoxItemDelegate(QObject* parent = nullptr);
    ~ComboBoxItemDelegate() override;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
};

// A delegate of the filter table with the standard behaviour; kept for the table's other columns.
class FilterItemDelegates : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit FilterItemDelegates(QObject* parent = nullptr);
    ~FilterItemDelegates() override;
};

// The editor of a filter row's identifiers: a line edit that takes hexadecimal digits only and commits
// nothing outside the row's identifier range (the model's IdLimitRole). Its placeholder names the range, and
// a value beyond it shows the allowed range at the cell as it is typed.
class FilterIdItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit FilterIdItemDelegate(QObject* parent = nullptr);
    ~FilterIdItemDelegate() override;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
};

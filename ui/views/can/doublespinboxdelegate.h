#pragma once
#include <QItemDelegate>

// Edits a floating-point cell in a spin box with ten decimals over the whole finite double range, so a
// factor or offset keeps the precision a DBC file gives it.
class DoubleSpinBoxDelegate : public QItemDelegate {
    Q_OBJECT
public:
    using QItemDelegate::QItemDelegate;
    ~DoubleSpinBoxDelegate() override;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    // Takes a typed number that was not confirmed yet as well.
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
};

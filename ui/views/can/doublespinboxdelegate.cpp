/*
 * Supplies the table cell editor for floating-point values: the view creates the spin box, fills
 * it from the model's edit role, places it over the cell and writes its value back.
 */
#include "doublespinboxdelegate.h"

#include <QDoubleSpinBox>

#include <limits>

DoubleSpinBoxDelegate::~DoubleSpinBoxDelegate() = default;

QWidget* DoubleSpinBoxDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    auto* box = new QDoubleSpinBox(parent);
    // The lower bound is the negated max() because min() is the smallest positive normal double,
    // which would shut out zero and negative numbers.
    box->setMinimum(-std::numeric_limits<double>::max());
    box->setMaximum(std::numeric_limits<double>::max());
    box->setDecimals(10);
    return box;
}

void DoubleSpinBoxDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    // A cell that does not convert to a number opens as 0.
    static_cast<QDoubleSpinBox*>(editor)->setValue(index.model()->data(index, Qt::EditRole).toDouble());
}

void DoubleSpinBoxDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* box = static_cast<QDoubleSpinBox*>(editor);
    box->interpretText();
    model->setData(index, box->value(), Qt::EditRole);
}

void DoubleSpinBoxDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                                 const QModelIndex&) const
{
    editor->setGeometry(option.rect);
}

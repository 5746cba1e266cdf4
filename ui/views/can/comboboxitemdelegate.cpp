/*
 * Supplies cell editors for the CAN filter table. A view calls createEditor, then setEditorData to
 * load the cell and setModelData to commit it. The type editor offers a fixed list of words, while
 * the identifier editor checks typed hexadecimal text against a limit that the model gives for the
 * cell. The identifier delegate inherits setEditorData, and both delegates hand the commit of an
 * unexpected editor class to the base class.
 */
#include "comboboxitemdelegate.h"

#include "modelidfilterelements.h"

#include <QComboBox>
#include <QLineEdit>
#include <QToolTip>
#include <QValidator>

namespace {

// Hexadecimal digits only; a number beyond the limit stays visible but is not acceptable.
class FilterIdValidator : public QValidator {
public:
    FilterIdValidator(quint32 limit, QObject* parent) : QValidator(parent), limit(limit) {}
    State validate(QString& input, int&) const override
    {
        if (input.isEmpty())
            return Intermediate;
        for (const QChar c : qAsConst(input)) {
            const char16_t u = c.unicode();
            if (!((u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F')))
                return Invalid;
        }
        bool ok = false;
        // More digits than 64 bits can hold clear ok, which is handled like a number beyond the
        // limit. With a limit of 0x7FF, "7FF" is acceptable and "800" is intermediate.
        const qulonglong id = input.toULongLong(&ok, 16);
        return ok && id <= limit ? Acceptable : Intermediate;
    }

private:
    quint32 limit;
};

} // namespace

ComboBoxItemDelegate::ComboBoxItemDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

ComboBoxItemDelegate::~ComboBoxItemDelegate() = default;

QWidget* ComboBoxItemDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    auto* box = new QComboBox(parent);
    box->addItems({QStringLiteral("Range"), QStringLiteral("Dual"), QStringLiteral("Classic")});
    return box;
}

void ComboBoxItemDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* box = qobject_cast<QComboBox*>(editor);
    if (!box) {
        QStyledItemDelegate::setEditorData(editor, index);
        return;
    }
    const int found = box->findText(index.data(Qt::EditRole).toString(), Qt::MatchExactly | Qt::MatchCaseSensitive);
    // A text that is not in the list falls back to entry 0, so committing the untouched editor
    // then writes "Range" to the model.
    box->setCurrentIndex(found >= 0 ? found : 0);
}

void ComboBoxItemDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* box = qobject_cast<QComboBox*>(editor);
    if (!box) {
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    model->setData(index, box->currentText(), Qt::EditRole);
}

FilterItemDelegates::FilterItemDelegates(QObject* parent) : QStyledItemDelegate(parent) {}

FilterItemDelegates::~FilterItemDelegates() = default;

FilterIdItemDelegate::FilterIdItemDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

FilterIdItemDelegate::~FilterIdItemDelegate() = default;

QWidget* FilterIdItemDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    auto* edit = new QLineEdit(parent);
    // The limit is read once, when the editor opens, and the validator keeps its own copy. A
    // changed limit takes effect with the next editor.
    const quint32 limit = index.data(ModelIDFilterElements::IdLimitRole).toUInt();
    const QString range = ModelIDFilterElements::id_range_text(limit);
    edit->setValidator(new FilterIdValidator(limit, edit));
    edit->setPlaceholderText(range);
    edit->setToolTip(QStringLiteral("Allowed: ") + range + QStringLiteral(" (hex)"));
    // textEdited fires for the user's typing only, so loading the cell's value into the editor
    // shows no tool tip. The line edit is also the context object, which ends the connection
    // together with the editor.
    connect(edit, &QLineEdit::textEdited, edit, [edit] {
        if (edit->text().isEmpty() || edit->hasAcceptableInput())
            QToolTip::hideText();
        else
            QToolTip::showText(edit->mapToGlobal(QPoint(0, edit->height())), edit->toolTip(), edit);
    });
    return edit;
}

void FilterIdItemDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* edit = qobject_cast<QLineEdit*>(editor);
    if (!edit) {
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    // What is out of range never reaches the model: the cell keeps its value.
    if (edit->hasAcceptableInput())
        model->setData(index, edit->text(), Qt::EditRole);
}

/*
 * Offers a default layout for editing and, on Add, parses the CAN ID and appends the fields as a
 * row to the parent dialog's model. Nothing is sent from here; the row waits for that dialog's Ok.
 * Both buttons end in close(), which rejects the dialog and so reaches the slot that deletes it.
 */
#include "dialogaimmoduleaddnew.h"

#include "aim_can_id.h"
#include "dialogaimmodules.h"
#include "model_aim_modules.h"
#include "prompter.h"
#include "ui_dialogaimmoduleaddnew.h"

#include <QRegExp>
#include <QRegExpValidator>

DialogAimModuleAddNew::DialogAimModuleAddNew(DialogAimModules* list)
    : QDialog(list), form(std::make_unique<Ui_DialogAimModuleAddNewUI>()), list_dialog(list)
{
    form->setupUi(this);
    setWindowTitle(QStringLiteral("New AIM Module?"));
    const struct {
        QSpinBox* box;
        int min, max, value;
    } ranges[] = {
        {form->sbMsgLen, 1, 64, 64},     {form->sbChanCnt, 1, 64, 2},      {form->sbSamplPerCh, 1, 64, 10},
        {form->sbSampleSizeB, 1, 64, 3}, {form->sbGapSizeBytes, 0, 32, 2},
    };
    // The range comes first because setValue() clamps to the range in force.
    for (const auto& r : ranges) {
        r.box->setRange(r.min, r.max);
        r.box->setValue(r.value);
    }
    form->lineEditName->setText(QStringLiteral("AIM Module"));
    form->lineEditUnit->setText(QStringLiteral("None"));
    form->lineEditMsgId->setText(QStringLiteral("0x70"));
    form->checkBoxSigned->setChecked(true);
    // The validator only restrains typing and lets unfinished text stand, so Add parses the field
    // again.
    form->lineEditMsgId->setValidator(new QRegExpValidator(
        QRegExp(QString::fromLatin1(aim::CanIdPattern), Qt::CaseSensitive, QRegExp::RegExp), form->lineEditMsgId));
}

DialogAimModuleAddNew::~DialogAimModuleAddNew() = default;

void DialogAimModuleAddNew::on_pushButton_add_clicked()
{
    quint32 id = 0;
    if (!aim::parse_can_id(form->lineEditMsgId->text(), &id)) {
        prompt::warning(this, QStringLiteral("New AIM Module?"),
                        QStringLiteral("The CAN ID must be a hexadecimal number from 0x0 to 0x1FFFFFFF."));
        return;
    }
    list_dialog->model()->add_module(id, quint32(form->sbMsgLen->value()), quint32(form->sbChanCnt->value()),
                                     quint32(form->sbSamplPerCh->value()), quint8(form->sbSampleSizeB->value()),
                                     quint8(form->sbGapSizeBytes->value()), form->checkBoxSigned->isChecked() ? 1 : 0,
                                     form->checkBoxEndian->isChecked() ? 1 : 0, form->lineEditName->text(),
                                     form->lineEditUnit->text());
    close();
}

void DialogAimModuleAddNew::on_pushButton_cancel_clicked()
{
    close();
}

void DialogAimModuleAddNew::on_DialogAimModuleAddNewUI_rejected()
{
    // rejected() arrives when the dialog is already hidden, so this close() does not reject twice;
    // deletion waits for the event loop because the signal is still being delivered.
    close();
    deleteLater();
}

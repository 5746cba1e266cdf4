/*
 * Shows a form whose button closes it as rejected; setupUi() connects the slot by name.
 */
#include "dialog_info.h"

#include "ui_dialog_info.h"
#include "uiresources.h"

Dialog_Info::Dialog_Info(QWidget* parent) : QDialog(parent), ui(new Ui::Dialog_Info)
{
    initUiResources();
    ui->setupUi(this);
}

Dialog_Info::~Dialog_Info()
{
    delete ui;
}

void Dialog_Info::on_pushButton_clicked()
{
    reject();
}

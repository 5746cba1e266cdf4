/*
 * Loads one channel's layouts into a model of its own and shows them in a table; the add dialog
 * and the delete button change only that model. Ok copies a changed list into the channel record
 * and then sends the record, while Cancel leaves the record as it was. Rejecting the dialog leads
 * to the slot that deletes it.
 */
#include "dialogaimmodules.h"

#include "dialogaimmoduleaddnew.h"
#include "logger_can_view.h"
#include "logger_data_handler_class.h"
#include "model_aim_modules.h"
#include "terminalstruct.h"
#include "ui_dialogaimmodules.h"

#include <QHeaderView>

DialogAimModules::DialogAimModules(Logger_CAN_View* canView)
    : QDialog(canView), form(std::make_unique<Ui_DialogAimModulesUI>()), can_view(canView)
{
    form->setupUi(this);
    const int channel = can_view->get_can_nr();
    setWindowTitle(QStringLiteral("AIM Modules Configuration CAN-%1").arg(channel));
    const StreamingClass_Cfg_CAN& record = can_view->get_data_handler()->terminal_struct->cfg_can[size_t(channel)];
    // The dereferenced list is copied, so edits reach the record only through Ok.
    modules = std::make_unique<ModelAimModules>(*record.get_aim_modules());
    form->tableView_modules->setModel(modules.get());
    form->tableView_modules->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    form->tableView_modules->setSelectionMode(QAbstractItemView::SingleSelection);
}

void DialogAimModules::open_for(QWidget* canPage)
{
    // The cast gives null for another kind of page, and for null itself.
    if (auto* view = qobject_cast<Logger_CAN_View*>(canPage))
        (new DialogAimModules(view))->open();
}

DialogAimModules::~DialogAimModules()
{
    // The view lets go of the model before the model goes.
    form->tableView_modules->setModel(nullptr);
}

void DialogAimModules::on_pushButton_set_ok_clicked()
{
    if (modules->is_modified()) {
        const int channel = can_view->get_can_nr();
        Logger_Data_Handler_Class* facade = can_view->get_data_handler();
        StreamingClass_Cfg_CAN& record = facade->terminal_struct->cfg_can[size_t(channel)];
        record.set_aim_modules(modules->modules());
        facade->cmd_write_can_cfg(channel, record);
    }
    close();
}

void DialogAimModules::on_pushButton_cancel_clicked()
{
    close();
}

void DialogAimModules::on_DialogAimModulesUI_rejected()
{
    close();
    deleteLater();
}

void DialogAimModules::on_pushButton_module_add_clicked()
{
    auto* add = new DialogAimModuleAddNew(this);
    add->open();
}

void DialogAimModules::on_pushButton_module_delete_clicked()
{
    // With single selection the first index names the row; without a selection nothing is removed.
    const QModelIndexList selected = form->tableView_modules->selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return;
    modules->remove_modules(1, selected.first().row());
}

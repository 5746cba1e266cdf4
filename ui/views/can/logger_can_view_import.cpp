// The CAN page's DBC and A2L import, the selection changes of its signal tables and the buttons of its
// channel configuration and export naming dialogs.
#include "logger_can_view.h"
#include "logger_data_handler_class.h"
#include "terminalstruct.h"

void Logger_CAN_View::reset_filters_and_send_cfg()
{
    record().filters.clear();
    data_handler->cmd_write_can_cfg(can_nr, record());
}

void Logger_CAN_View::slotDbcModelChanged(bool changed)
{
    if (changed)
        reset_filters_and_send_cfg();
}

void Logger_CAN_View::slotA2lModelChanged(bool changed)
{
    if (changed)
        reset_filters_and_send_cfg();
}

// The import chain, the removal of table rows and the two dialogs come with the import and dialog work; the
// slots stand here so that their buttons are already bound.
void Logger_CAN_View::on_pushButton_load_dbc_file_clicked() {}
void Logger_CAN_View::insert_dbc_signals(QList<StreamingClass_DBC_Signal*>*) {}
void Logger_CAN_View::on_pushButton_remove_selected_clicked() {}
void Logger_CAN_View::set_a2l_configuration(StreamingClass_A2L_Module*) {}
void Logger_CAN_View::on_pushButton_load_a2l_file_clicked() {}
void Logger_CAN_View::on_a2lFileLoadFinished(bool) {}
void Logger_CAN_View::on_pushButton_remove_selected_a2l_measurement_clicked() {}
void Logger_CAN_View::slotA2lDaqStratSelectionCanceled() {}
void Logger_CAN_View::slotA2lDaqStratSelectionFinished() {}
void Logger_CAN_View::on_pushButton_can_configuration_clicked() {}
void Logger_CAN_View::on_buttChanExpOpt_clicked() {}

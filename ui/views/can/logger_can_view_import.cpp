// The CAN page's DBC and A2L import, the selection changes and row removals of its signal tables and the
// buttons of its channel configuration and export naming dialogs.
#include "a2l_target_interface.h"
#include "can_bus_changes.h"
#include "dbc_file_parser.h"
#include "dialog_a2l_loadselector.h"
#include "dialog_dbc_signal_selector.h"
#include "dialogcan_cfg.h"
#include "dialogcanexpoptscfg.h"
#include "dialogdaqassstratsel.h"
#include "filedialogs.h"
#include "logger_can_view.h"
#include "logger_data_handler_class.h"
#include "model_a2l_signals.h"
#include "model_dbc_signals.h"
#include "prompter.h"
#include "streaming_frame.h"
#include "terminalstruct.h"
#include "ui_logger_can_view.h"

#include <QDir>
#include <QItemSelectionModel>

#include <algorithm>
#include <memory>

void Logger_CAN_View::reset_filters_and_send_cfg()
{
    record().filters.clear();
    data_handler->cmd_write_can_cfg(can_nr, record());
}

// A Live tick goes to the logger as every other edit does: it is part of the channel's configuration (the
// acceptance filters pass the frames of Live signals), which the logger's replaces at every connect.
void Logger_CAN_View::slotDbcModelChanged(bool)
{
    reset_filters_and_send_cfg();
}

void Logger_CAN_View::slotA2lModelChanged(bool)
{
    reset_filters_and_send_cfg();
}

void Logger_CAN_View::on_pushButton_load_dbc_file_clicked()
{
    const QString path = getOpenFileNameWithKey(QStringLiteral("DbcLoadPath"), QStringLiteral("Open DBC-file"),
                                                QStringLiteral("DBC-Files (*.dbc)"), this);
    if (path.isEmpty())
        return;
    if (!dbc_parser->load_dbc_file(path)) {
        prompt::warning(this, QStringLiteral("Error loading dbc-file"), dbc_parser->last_error);
        return;
    }
    // Any text file reads as a DBC file without messages (an MDF4 or an A2L file too): an empty selection
    // would leave the user guessing, and what the reader passed over in such a file explains nothing. A
    // database of messages without signals is a DBC file all the same, with nothing to choose.
    if (dbc_parser->dbc_signals.isEmpty()) {
        const QString shown = QDir::toNativeSeparators(path);
        const QString title = QStringLiteral("Error loading dbc-file");
        // Signals the reader left out say why there are none.
        if (dbc_parser->message_count > 0)
            prompt::warnings(this, title, QStringLiteral("No signals found in %1.").arg(shown), dbc_parser->warnings);
        else
            prompt::warning(this, title, QStringLiteral("No CAN messages found in %1.").arg(shown));
        return;
    }
    // What the reader passed over or read its own way, and on a classic CAN channel the messages it never
    // receives: the user learns it before choosing signals.
    QStringList loadWarnings = dbc_parser->warnings;
    if (record().can_mode == 0)
        loadWarnings += dbc_parser->classic_can_warnings();
    if (!loadWarnings.isEmpty())
        prompt::warnings(this, QStringLiteral("Warnings loading dbc-file"), QString(), loadWarnings);
    // The selector copies the signals; the parser keeps its own until the next file.
    auto* selector = new Dialog_DBC_Signal_Selector(this, &record(), &dbc_parser->dbc_signals);
    connect(selector, &Dialog_DBC_Signal_Selector::signal_load_selected_dbc_signals, this,
            &Logger_CAN_View::insert_dbc_signals);
    selector->show();
}

void Logger_CAN_View::insert_dbc_signals(QList<StreamingClass_DBC_Signal*>* dbcSignals)
{
    if (!dbcSignals)
        return;
    // The list and its signals come to us; the record takes copies of its own.
    std::unique_ptr<QList<StreamingClass_DBC_Signal*>> chosen(dbcSignals);
    merge_dbc_signal_list(record().dbc_signals, *chosen);
    qDeleteAll(*chosen);
    dbc_signal_model->reset_model();
    data_handler->cmd_write_can_cfg(can_nr, record());
}

void Logger_CAN_View::on_pushButton_remove_selected_clicked()
{
    QItemSelectionModel* selection = ui->tableView_can_dbc->selectionModel();
    if (!selection)
        return;
    QList<int> rows;
    for (const QModelIndex& index : selection->selectedRows())
        rows.append(index.row());
    if (rows.isEmpty())
        return;
    // From the last row up, so that every removal leaves the rows still to go where they were.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    connect_dbc_model(false);
    for (int row : qAsConst(rows))
        dbc_signal_model->removeRow(row);
    connect_dbc_model(true);
    reset_filters_and_send_cfg();
}

void Logger_CAN_View::on_pushButton_remove_selected_a2l_measurement_clicked()
{
    QItemSelectionModel* selection = ui->tableView_can_a2l->selectionModel();
    if (!selection)
        return;
    StreamingClass_A2L_Module& module = record().a2l_module;
    connect_a2l_model(false);
    const bool removed = a2l_signal_model->removeMeasurements(selection->selectedRows());
    connect_a2l_model(true);
    if (!removed)
        return;
    if (a2l_signal_model->rowCount() == 0)
        module.a2l_file_name.clear();
    reset_filters_and_send_cfg();
}

void Logger_CAN_View::on_pushButton_load_a2l_file_clicked()
{
    const QString path = getOpenFileNameWithKey(QStringLiteral("A2lLoadPath"), QStringLiteral("Open A2L-file"),
                                                QStringLiteral("A2L-Files (*.a2l)"), this);
    // The loader's module belongs to a running import until it reports.
    if (path.isEmpty() || a2l_loader.isLoading())
        return;
    // The windows of an earlier import read the loader's module, which the new import refills.
    close_import_windows();
    a2l_loader.load(path, A2L_TARGET_CAN);
}

void Logger_CAN_View::close_import_windows()
{
    if (a2l_selector)
        a2l_selector->discard_and_close();
    if (strategy_dialog) {
        strategy_dialog->disconnect(this);
        strategy_dialog->deleteLater();
        strategy_dialog.clear();
    }
}

void Logger_CAN_View::on_a2lFileLoadFinished(bool ok)
{
    if (!a2l_loader.accept_result(ok, this))
        return;
    StreamingClass_A2L_Module& loaded = a2l_loader.module();

    if (record().listen_only)
        prompt::information(this, QStringLiteral("Listen Only"),
                            QStringLiteral("The \"Listen Only\" option is set in the CAN configuration, If using "
                                           "CCP/XCP on CAN please make sure to remove it."));

    if (record().a2l_module.get_a2l_cfg().get_assigned_bytes() == 0) {
        auto* dialog = new DialogDaqAssStratSel(&loaded.get_a2l_cfg(), this);
        strategy_dialog = dialog;
        dialog->show();
        connect(dialog, &DialogDaqAssStratSel::selectionCanceled, this,
                &Logger_CAN_View::slotA2lDaqStratSelectionCanceled);
        connect(dialog, &DialogDaqAssStratSel::selectionFinished, this,
                &Logger_CAN_View::slotA2lDaqStratSelectionFinished);
        return;
    }
    open_a2l_selection();
}

void Logger_CAN_View::open_a2l_selection()
{
    auto* selector = new Dialog_A2L_Loadselector(this, &record(), &a2l_loader.module());
    a2l_selector = selector;
    connect(selector, &Dialog_A2L_Loadselector::signalLoadSelectedA2lModuleFinished, this,
            &Logger_CAN_View::set_a2l_configuration);
    selector->show();
}

void Logger_CAN_View::slotA2lDaqStratSelectionFinished()
{
    open_a2l_selection();
    if (QObject* dialog = sender())
        dialog->deleteLater();
}

void Logger_CAN_View::slotA2lDaqStratSelectionCanceled()
{
    // The import ends here; the loaded module stays with the loader until the next import.
    if (QObject* dialog = sender())
        dialog->deleteLater();
}

void Logger_CAN_View::set_a2l_configuration(StreamingClass_A2L_Module* module)
{
    if (!module)
        return;
    StreamingClass_Cfg_CAN& r = record();
    // Through the stored form, so the record holds a deep copy of its own.
    recordframe::deepCopy(*module, r.a2l_module);
    StreamingClass_Cfg_CAN before;
    before.copy_channel_settings(r);
    before.std_remote_frames_reject = r.std_remote_frames_reject;
    before.ext_remote_frames_reject = r.ext_remote_frames_reject;
    r.load_can_cfg_from_a2l();
    // A logger at the wrong bit rate records nothing or disturbs the vehicle's bus: the user sees what the
    // file would change before anything is sent.
    if (!accept_bus_changes_of_a2l(before, r)) {
        r.copy_channel_settings(before);
        r.std_remote_frames_reject = before.std_remote_frames_reject;
        r.ext_remote_frames_reject = before.ext_remote_frames_reject;
    }
    a2l_signal_model->refresh_model();
    data_handler->cmd_write_can_cfg(can_nr, r);
}

bool Logger_CAN_View::accept_bus_changes_of_a2l(const StreamingClass_Cfg_CAN& before,
                                                const StreamingClass_Cfg_CAN& after)
{
    const QStringList changes = can_bus_setting_changes(before, after);
    if (changes.isEmpty())
        return true;
    PromptRequest r;
    r.kind = PromptRequest::Question;
    r.parent = this;
    r.title = QStringLiteral("CAN-%1 Bus Settings").arg(can_nr);
    r.text = QStringLiteral("The A2L file changes the bus settings of CAN-%1:\n").arg(can_nr)
             + changes.join(QLatin1Char('\n'))
             + QStringLiteral("\n\nOk applies them. Cancel keeps the channel's bus settings and imports the "
                              "measurements alone.");
    r.buttons = QMessageBox::Ok | QMessageBox::Cancel;
    r.defaultButton = QMessageBox::Cancel;
    return prompter().prompt(r) == QMessageBox::Ok;
}

void Logger_CAN_View::on_pushButton_can_configuration_clicked()
{
    auto* dialog = new DialogCAN_Cfg(this, data_handler, can_nr);
    connect(this, &Logger_CAN_View::signal_update_can_cfg_window, dialog, &DialogCAN_Cfg::set_cfg_to_gui);
    dialog->show();
}

void Logger_CAN_View::on_buttChanExpOpt_clicked()
{
    auto* dialog = new DialogCanExpOptsCfg(this);
    dialog->open();
}

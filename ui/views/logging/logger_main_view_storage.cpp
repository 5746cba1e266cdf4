// The storage group of the logging control page: free storage, the log files on the logger, deleting them
// and handing chosen files to the download. The download itself is the main window's (it opens the
// download dialog with what this page emits).
#include "logger_main_view.h"

#include "cmd_handler_class.h"
#include "cmd_response.h"
#include "inisettingsfile.h"
#include "logger_data_handler_class.h"
#include "logging_replies.h"
#include "prompter.h"
#include "ui_logger_main_view.h"

#include <QDebug>
#include <QGroupBox>
#include <QItemSelection>

namespace {

const QString& warningTitle()
{
    static const QString title = QStringLiteral("Warning");
    return title;
}

// For a reply that is neither empty nor an error but carries a key other than the one the command
// asked for.
QString unknownResponse(const QByteArray& reply)
{
    return QStringLiteral("Unknown CMD-Response.\r\n Response: %1.").arg(cmd_response_text(reply));
}

// The storage group's title says when the list shown is not the logger's latest.
void showListRefreshed(QGroupBox* storage, bool refreshed)
{
    storage->setTitle(refreshed ? QStringLiteral("Storage") : QStringLiteral("Storage (log-file list not refreshed)"));
}

} // namespace

// Worked out anew for each command, so a change of the facade's time-outs holds from the next
// command on.
LoggingCmdTimeouts Logger_Main_View::cmd_timeouts() const
{
    return LoggingCmdTimeouts::of(facade->get_timeouts());
}

// Asks the logger for its files and shows them. An empty error string is the mark of success: the
// branches below set it for no reply, an error reply and a reply with a foreign key, and only the
// last branch parses the list.
void Logger_Main_View::request_logfile_infos()
{
    QTableWidget* table = ui->tableWidget_log_files;
    // Disabled while the command runs and enabled again below on success and failure alike. An
    // early return in between would leave the list disabled.
    table->setEnabled(false);

    const QByteArray reply =
        facade->cmd_handler->send_cmd(QByteArrayLiteral("sys_get_logfiles()\r\n"), cmd_timeouts().logfiles_ms);
    QString error;
    logging_replies::LogFiles files;
    if (reply.isEmpty())
        error = QStringLiteral("No CMD-Response. (sys_get_logfiles)");
    else if (is_cmd_response_error(reply))
        error = get_cmd_response_error_text(reply);
    else if (get_cmd_response_key(reply) != QLatin1String("logfiles"))
        error = unknownResponse(reply);
    else
        files = logging_replies::parse_logfile_list(reply);

    // A refresh that failed or was cancelled says nothing of the logger's files: the list stays as it was.
    showListRefreshed(ui->groupBox_storage, error.isEmpty());
    if (!error.isEmpty()) {
        // When the facade has already told the user of the failure, a second message box is left
        // out; the group's title still shows that the list is old.
        if (!facade->failure_already_said())
            prompt::warning(this, warningTitle(), error);
    } else {
        // Removing the rows first takes the old selection with them. show_logfiles() alone would
        // put new items into existing rows, and a row still selected could then stand for another
        // file when Delete is pressed.
        table->setRowCount(0);
        show_logfiles(files.names, files.sizes);
        table->setFocus();
        // Entries with an unusable size do not fail the refresh: the good files are already in the
        // table, and the refused ones are only named to the user.
        if (!files.refused.isEmpty())
            prompt::warning(this, warningTitle(),
                            QStringLiteral("Log files left out, their sizes are no file's:\r\n%1")
                                .arg(files.refused.join(QStringLiteral("\r\n"))));
    }

    table->setEnabled(true);
    // Goes by the rows in the table, not by the reply: after a failed refresh the old rows are
    // still there and can still be selected by size.
    const bool any = table->rowCount() > 0;
    ui->pushButton_select_all_files_less_than_mb->setEnabled(any);
    ui->spinBox_select_logs_less_than_mb->setEnabled(any);
}

void Logger_Main_View::show_logfiles(const QStringList& names, const QList<qint64>& sizes)
{
    // The newest file of the reply ends up on top, as if every row had been inserted at row 0; the rows
    // are made in one go instead, which keeps a list of thousands of files quick to show.
    QTableWidget* table = ui->tableWidget_log_files;
    // Names and sizes belong together by index. Should one list be longer, its surplus is dropped
    // rather than read past the end of the other.
    const int count = qMin(names.size(), sizes.size());
    table->setUpdatesEnabled(false);
    table->setRowCount(count);
    for (int i = 0; i < count; ++i) {
        // With three files, index 0 goes to row 2, index 1 to row 1 and index 2 to row 0.
        const int row = count - 1 - i;
        // The table takes ownership of the items and deletes them when they are replaced or their
        // row goes.
        table->setItem(row, 0, new QTableWidgetItem(names.at(i)));
        auto* size = new QTableWidgetItem(logging_replies::size_text(sizes.at(i)));
        // The exact byte count travels with the item, because the text is rounded for reading. The
        // selection by size and the download both read it back from here, so the role has to stay
        // the same in all three places.
        size->setData(Qt::UserRole, QVariant(qint64(sizes.at(i))));
        size->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        table->setItem(row, 1, size);
    }
    table->setUpdatesEnabled(true);
}

// First half of a refresh: the free storage, and only if that worked the list through
// request_logfile_infos(). Both commands block one after the other, so a slow logger can hold the
// page for the sum of the two time-outs.
void Logger_Main_View::gather_disc_space_info()
{
    const QByteArray reply =
        facade->cmd_handler->send_cmd(QByteArrayLiteral("sys_get_disc_space_info()\r\n"), cmd_timeouts().disc_space_ms);
    QString error;
    if (reply.isEmpty()) {
        error = QStringLiteral("No CMD-Response. (disc_space_info)");
    } else if (is_cmd_response_error(reply)) {
        error = get_cmd_response_error_text(reply);
    } else if (get_cmd_response_key(reply) != QLatin1String("disc_space_info")) {
        error = unknownResponse(reply);
    } else {
        const QStringList args = get_cmd_response_args(reply);
        // Only the first argument is shown, but a reply with fewer than two counts as a failure
        // and ends the refresh before the list is asked for.
        if (args.size() < 2)
            error = QStringLiteral("CMD-Response without arguments.\r\n Response: %1.").arg(cmd_response_text(reply));
        else
            ui->label_free_disc_space->setText(logging_replies::free_space_text(args.at(0)));
    }
    if (!error.isEmpty()) {
        // The list is not asked for: it stays as it was.
        showListRefreshed(ui->groupBox_storage, false);
        if (!facade->failure_already_said())
            prompt::warning(this, warningTitle(), error);
        return;
    }
    request_logfile_infos();
}

void Logger_Main_View::on_pushButton_refresh_storage_clicked()
{
    gather_disc_space_info();
}

void Logger_Main_View::gather_logger_infos()
{
    // The list comes with the free storage.
    gather_disc_space_info();
}

// Connected to the table's itemSelectionChanged, so both buttons follow each change of the
// selection.
void Logger_Main_View::enable_disable_logfile_buttons()
{
    const QTableWidget* table = ui->tableWidget_log_files;
    const bool chosen = table->rowCount() > 0 && table->selectionModel()->hasSelection();
    ui->pushButton_delete_selected_logfile->setEnabled(chosen);
    ui->pushButton_download_selected_logfile->setEnabled(chosen);
}

void Logger_Main_View::on_pushButton_delete_selected_logfile_clicked()
{
    QTableWidget* table = ui->tableWidget_log_files;
    // The selection is checked again here instead of relying on the button having been disabled in
    // time.
    if (table->rowCount() == 0 || !table->selectionModel()->hasSelection()) {
        ui->pushButton_delete_selected_logfile->setEnabled(false);
        return;
    }
    QStringList names;
    // selectedItems() gives one item per cell, so a selected row comes once for its name and once
    // for its size. Taking column 0 only keeps each file from being listed and deleted twice.
    for (const QTableWidgetItem* item : table->selectedItems()) {
        if (item->column() == 0)
            names.append(item->text());
    }

    QString question;
    // Up to 20 files are named one by one; from 21 on only their number is given, which keeps the
    // message box from outgrowing the screen.
    if (names.size() > 20) {
        question = QStringLiteral("Delete selected files? (%1 files)").arg(names.size());
    } else {
        question = QStringLiteral("Delete file/s?\r\n");
        for (const QString& n : names)
            question += n + QStringLiteral("\r\n");
    }
    if (!prompt::question(this, QStringLiteral("Delete File"), question))
        return;

    QString error;
    // One blocking command per file, and the first failure ends the loop. If the third of five
    // fails, the first two are already deleted on the logger and the last two are not tried.
    for (const QString& name : names) {
        const QByteArray cmd = QStringLiteral("sys_delete_logfile(%1)\r\n").arg(name).toLatin1();
        const QByteArray reply = facade->cmd_handler->send_cmd(cmd, cmd_timeouts().delete_ms);
        if (reply.isEmpty())
            error = QStringLiteral("No CMD-Response. (sys_delete_logfile)");
        else if (is_cmd_response_ok(reply))
            continue;
        else if (is_cmd_response_error(reply))
            error = get_cmd_response_error_text(reply);
        else
            error = QStringLiteral("CMD-Response error.\r\n Response: %1.").arg(cmd_response_text(reply));
        // Reached by the failures only, since a good reply continues with the next name; error is
        // therefore non-empty exactly when the loop was cut short.
        break;
    }
    if (!error.isEmpty()) {
        // The list is not asked for: it stays as it was.
        showListRefreshed(ui->groupBox_storage, false);
        if (!facade->failure_already_said())
            prompt::warning(this, warningTitle(), error);
        return;
    }
    request_logfile_infos();
}

void Logger_Main_View::on_pushButton_select_all_files_less_than_mb_clicked()
{
    // The choice is made on a fresh list. If the refresh fails, the old rows are still in the
    // table and the selection is made among them.
    request_logfile_infos();
    QTableWidget* table = ui->tableWidget_log_files;
    table->clearSelection();

    // One selection of whole-row ranges, adjacent rows merged, so that thousands of rows are chosen in one
    // change of the selection. By the sizes in bytes: the column shows them rounded to what reads well.
    const qint64 limit = qint64(ui->spinBox_select_logs_less_than_mb->value()) * 1048576;
    const int last_column = table->columnCount() - 1;
    QItemSelection selection;
    int first = -1;
    // Ends the open run of matching rows, with end as its last row, inclusive; first is -1 while
    // no run is open, and then the call does nothing. If rows 0, 1 and 3 of five match, the calls
    // at rows 2 and 4 add the ranges 0 to 1 and 3 to 3.
    auto close_range = [&](int end) {
        if (first >= 0)
            selection.select(table->model()->index(first, 0), table->model()->index(end, last_column));
        first = -1;
    };
    for (int row = 0; row < table->rowCount(); ++row) {
        const QTableWidgetItem* item = table->item(row, 1);
        bool ok = false;
        const qint64 bytes = item ? item->data(Qt::UserRole).toLongLong(&ok) : 0;
        // The limit itself is excluded: with 5 in the box it is 5242880 bytes, and a file of
        // exactly that size is not chosen. A row without a readable size is not chosen either and
        // ends the run.
        if (ok && bytes < limit) {
            if (first < 0)
                first = row;
        } else {
            close_range(row - 1);
        }
    }
    // A run that reaches the last row has no row after it to close it. In an empty table first is
    // still -1, so the end of -1 is not used.
    close_range(table->rowCount() - 1);
    if (!selection.isEmpty()) {
        // Select adds to what is selected, which is why the old selection was cleared above.
        table->selectionModel()->select(selection, QItemSelectionModel::Select);
        table->setFocus();
    }
}

// All or nothing: a single row without a valid size stops the download before anything is emitted.
void Logger_Main_View::on_pushButton_download_selected_logfile_clicked()
{
    QTableWidget* table = ui->tableWidget_log_files;
    if (table->rowCount() == 0 || !table->selectionModel()->hasSelection()) {
        ui->pushButton_download_selected_logfile->setEnabled(false);
        return;
    }
    QStringList names;
    QList<qint64> sizes;
    // Walks rows rather than cells, so a name and its size are fetched together whichever cell of
    // the row is selected.
    for (const QTableWidgetSelectionRange& range : table->selectedRanges()) {
        for (int row = range.topRow(); row <= range.bottomRow(); ++row) {
            const QTableWidgetItem* name_item = table->item(row, 0);
            const QTableWidgetItem* size_item = table->item(row, 1);
            const QString name = name_item ? name_item->text() : QString();
            // Stays false when the row has no size item, so a missing size is refused just like an
            // unreadable one.
            bool ok = false;
            const qint64 size = size_item ? size_item->data(Qt::UserRole).toLongLong(&ok) : 0;
            qDebug().noquote() << "File: " << name << " size:" << size;
            if (!ok) {
                prompt::warning(this, warningTitle(),
                                QStringLiteral("Invalid filesize: %1 / %2 bytes").arg(name).arg(size));
                return;
            }
            names.append(name);
            sizes.append(size);
        }
    }
    if (names.isEmpty() || names.size() != sizes.size())
        return;

    // With no stored value or no settings file this is 0, a download without any automatic export.
    const int flags = settings ? settings->GetInteger(QStringLiteral("download"), QStringLiteral("auto_export"), 0) : 0;
    emit signal_start_dialog_tcp_file_transfer(names, sizes, ui->comboBox_event_folder_path->currentText(),
                                               ConversionGlobal::OutputFormatFlags(flags));
}

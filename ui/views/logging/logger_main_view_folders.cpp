// Event folders and automatic export formats of downloads, kept in the settings file beside the download dialog's
// (event_folders.h); the page has no settings file in some tests.
#include "logger_main_view.h"

#include "event_folders.h"
#include "ui_logger_main_view.h"

// Hides QWidget::show(), which is not virtual: the folders are refilled only when the call is made
// through a Logger_Main_View. A call through a QWidget pointer, or setVisible(true), shows the
// page with the folder box as it was.
void Logger_Main_View::show()
{
    fill_combobox_with_event_folders();
    QWidget::show();
}

void Logger_Main_View::fill_combobox_with_event_folders()
{
    if (settings)
        eventfolders::fill(ui->comboBox_event_folder_path, *settings);
    else
        ui->comboBox_event_folder_path->clear();
}

// -1 stands for "no settings file", so a caller has to check the number before using it as a slot.
int Logger_Main_View::get_free_event_folder_nr()
{
    return settings ? eventfolders::freeSlot(*settings) : -1;
}

void Logger_Main_View::on_pushButton_add_selected_frolder_from_list_clicked()
{
    if (settings)
        eventfolders::addChosen(this, ui->comboBox_event_folder_path, *settings);
}

void Logger_Main_View::on_pushButton_remove_selected_frolder_from_list_clicked()
{
    if (settings)
        eventfolders::removeCurrent(this, ui->comboBox_event_folder_path, *settings);
}

void Logger_Main_View::on_pushButton_show_folder_clicked()
{
    eventfolders::showCurrent(this, ui->comboBox_event_folder_path);
}

// A download takes its formats from the settings file and not from the boxes, so a tick counts
// only once it is stored here. Without a settings file the call does nothing.
void Logger_Main_View::set_auto_export_flag(uint8_t flag, bool on)
{
    if (settings)
        eventfolders::setAutoExport(*settings, flag, on);
}

void Logger_Main_View::on_checkBox_generate_mdf4_clicked()
{
    set_auto_export_flag(ConversionGlobal::MDF4, ui->checkBox_generate_mdf4->isChecked());
}

// setupUi() connects this slot by name, so it can already run inside the constructor; settings has
// to be set before that, which the initializer list does.
void Logger_Main_View::on_checkBox_generate_blf_stateChanged(int)
{
    set_auto_export_flag(ConversionGlobal::BLF, ui->checkBox_generate_blf->isChecked());
}

void Logger_Main_View::on_checkBox_generate_asc_clicked()
{
    set_auto_export_flag(ConversionGlobal::ASC, ui->checkBox_generate_asc->isChecked());
}

void Logger_Main_View::on_checkBox_generate_asc_zip_clicked()
{
    set_auto_export_flag(ConversionGlobal::ASC_ZIP, ui->checkBox_generate_asc_zip->isChecked());
}

QString Logger_Main_View::current_event_folder() const
{
    return ui->comboBox_event_folder_path->currentText().trimmed();
}

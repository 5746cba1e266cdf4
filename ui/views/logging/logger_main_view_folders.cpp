// Event folders and automatic export formats of downloads, kept in the group "download" of usr_settings.ini:
// up to 20 folder slots "event_folder_0" to "event_folder_19", the folder of the last download
// "last_event_folder" (written by the download dialog) and the format bits "auto_export".
//
// Folder paths are stored as the settings file stores every text, so any path round-trips unchanged.
#include "logger_main_view.h"

#include "filedialogs.h"
#include "inisettingsfile.h"
#include "prompter.h"
#include "ui_logger_main_view.h"

#include <QDir>

namespace {

constexpr int kEventFolderSlots = 20;

const QString& section()
{
    static const QString s = QStringLiteral("download");
    return s;
}

QString slotKey(int n)
{
    return QStringLiteral("%1%2").arg(QStringLiteral("event_folder_")).arg(n);
}

const QString& lastFolderKey()
{
    static const QString k = QStringLiteral("last_event_folder");
    return k;
}

const QString& autoExportKey()
{
    static const QString k = QStringLiteral("auto_export");
    return k;
}

} // namespace

void Logger_Main_View::show()
{
    fill_combobox_with_event_folders();
    QWidget::show();
}

void Logger_Main_View::fill_combobox_with_event_folders()
{
    QComboBox* box = ui->comboBox_event_folder_path;
    box->clear();
    if (!settings)
        return;
    const QString last = settings->Get(section(), lastFolderKey(), QString());
    for (int n = 0; n < kEventFolderSlots; ++n) {
        const QString folder = settings->Get(section(), slotKey(n), QString());
        if (!folder.isEmpty())
            box->addItem(folder);
    }
    for (int i = 0; i < box->count(); ++i) {
        if (box->itemText(i).compare(last, Qt::CaseInsensitive) == 0) {
            box->setCurrentIndex(i);
            break;
        }
    }
}

int Logger_Main_View::get_free_event_folder_nr()
{
    if (!settings)
        return -1;
    for (int n = 0; n < kEventFolderSlots; ++n) {
        if (settings->Get(section(), slotKey(n), QString()).isEmpty())
            return n;
    }
    return -1;
}

void Logger_Main_View::on_pushButton_add_selected_frolder_from_list_clicked()
{
    const QString folder =
        getExistingDirWithKey(QStringLiteral("EventFolder"), QStringLiteral("Choose Event-Folder"), this, QString());
    if (folder.isEmpty())
        return;
    const int n = get_free_event_folder_nr();
    if (n < 0) {
        prompt::information(this, QStringLiteral("Limit reached"),
                            QStringLiteral("Maximum number of Event-Folders reached."));
        return;
    }
    settings->Set(section(), slotKey(n), folder);
    save_settings();

    QComboBox* box = ui->comboBox_event_folder_path;
    const int at = qMax(0, box->currentIndex());
    box->insertItem(at, folder);
    box->setCurrentIndex(at);
}

void Logger_Main_View::on_pushButton_remove_selected_frolder_from_list_clicked()
{
    if (!settings)
        return;
    const QString current = ui->comboBox_event_folder_path->currentText();
    int found = -1;
    QString stored;
    for (int n = 0; n < kEventFolderSlots && found < 0; ++n) {
        stored = settings->Get(section(), slotKey(n), QString());
        if (!stored.isEmpty() && stored == current)
            found = n;
    }
    if (found < 0)
        return;
    if (!prompt::question(this, QStringLiteral("Remove-Folder"),
                          QStringLiteral("Remove folder from list? : \r\n Folder:%1").arg(current)))
        return;

    if (settings->Get(section(), lastFolderKey(), QString()) == stored)
        settings->Remove(section(), lastFolderKey());
    settings->Remove(section(), slotKey(found));
    save_settings();
    fill_combobox_with_event_folders();
}

void Logger_Main_View::on_pushButton_show_folder_clicked()
{
    const QComboBox* box = ui->comboBox_event_folder_path;
    const QString folder = box->currentText();
    if (!folder.isEmpty() && QDir(folder).exists()) {
        openLocalFolder(folder);
        return;
    }
    if (box->count() > 0)
        prompt::information(this, QStringLiteral("Information"),
                            QStringLiteral("Folder '%1' not existing.").arg(folder));
}

void Logger_Main_View::set_auto_export_flag(uint8_t flag, bool on)
{
    if (!settings)
        return;
    int flags = settings->GetInteger(section(), autoExportKey(), 0);
    if (on)
        flags |= flag;
    else
        flags &= ~int(flag);
    settings->Set(section(), autoExportKey(), QString::asprintf("%d", flags));
    save_settings();
}

void Logger_Main_View::on_checkBox_generate_mdf4_clicked()
{
    set_auto_export_flag(ConversionGlobal::MDF4, ui->checkBox_generate_mdf4->isChecked());
}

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

#include "dialogdownloadoptions.h"

#include "filedialogs.h"
#include "inisettingsfile.h"
#include "orvasystemtoolsclass.h"
#include "prompter.h"
#include "ui_dialogdownloadoptions.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

static void initDownloadQrc()
{
    Q_INIT_RESOURCE(download);
}

namespace {
const QString kSection = QStringLiteral("download");

std::function<bool(const QString&)>& folderOpener()
{
    static std::function<bool(const QString&)> opener;
    return opener;
}

QString slotName(int slot)
{
    return QStringLiteral("event_folder_%1").arg(slot);
}
} // namespace

void DialogDownloadOptions::setFolderOpener(std::function<bool(const QString&)> opener)
{
    folderOpener() = std::move(opener);
}

DialogDownloadOptions::DialogDownloadOptions(QWidget* parent, const QString& logFileName, IniSettingsFile* usrSettings)
    : QDialog(parent), ui(std::make_unique<Ui::DialogDownloadOptions>()), usrSettings(usrSettings)
{
    static const bool resources = (initDownloadQrc(), true);
    (void)resources;
    ui->setupUi(this);
    ui->checkBox_generate_mdf4->setChecked(usrSettings->GetInteger(kSection, QStringLiteral("auto_export"), 0) & 1);
    fill_combobox_with_event_folders();
    const QString last = usrSettings->Get(kSection, QStringLiteral("last_event_folder"), QString());
    for (int i = 0; i < ui->comboBox_event_folder_path->count(); ++i) {
        if (ui->comboBox_event_folder_path->itemText(i).compare(last, Qt::CaseInsensitive) == 0) {
            ui->comboBox_event_folder_path->setCurrentIndex(i);
            break;
        }
    }
    ui->label_logfile_name->setText(logFileName);
}

DialogDownloadOptions::~DialogDownloadOptions() = default;

void DialogDownloadOptions::save()
{
    usrSettings->Save(usrSettings->filePath());
}

void DialogDownloadOptions::updateDownloadButton()
{
    // A download needs a folder to go to.
    ui->pushButton_start_download->setEnabled(ui->comboBox_event_folder_path->count() > 0);
}

void DialogDownloadOptions::fill_combobox_with_event_folders()
{
    ui->comboBox_event_folder_path->clear();
    for (int slot = 0; slot < kFolderSlots; ++slot) {
        const QString folder = usrSettings->Get(kSection, slotName(slot), QString());
        if (!folder.isEmpty())
            ui->comboBox_event_folder_path->addItem(folder);
    }
    updateDownloadButton();
}

int DialogDownloadOptions::get_free_event_folder_nr()
{
    for (int slot = 0; slot < kFolderSlots; ++slot) {
        if (usrSettings->Get(kSection, slotName(slot), QString()).isEmpty())
            return slot;
    }
    return -1;
}

void DialogDownloadOptions::on_pushButton_open_event_folder_clicked()
{
    const QString folder = ui->comboBox_event_folder_path->currentText();
    if (!folder.isEmpty() && QFileInfo(folder).isDir()) {
        if (folderOpener())
            folderOpener()(folder);
        else
            QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
        return;
    }
    if (ui->comboBox_event_folder_path->count() > 0)
        prompt::information(this, QStringLiteral("Information"),
                            QStringLiteral("Folder '%1' not existing.").arg(folder));
}

void DialogDownloadOptions::on_pushButton_remove_event_folder_clicked()
{
    const QString current = ui->comboBox_event_folder_path->currentText();
    for (int slot = 0; slot < kFolderSlots; ++slot) {
        const QString value = usrSettings->Get(kSection, slotName(slot), QString());
        if (value.isEmpty() || value != current)
            continue;
        if (prompt::question(this, QStringLiteral("Remove-Folder"),
                             QStringLiteral("Remove folder from list? : \r\n Folder:%1").arg(current))) {
            usrSettings->Remove(kSection, slotName(slot));
            save();
            fill_combobox_with_event_folders();
        }
        return;
    }
}

void DialogDownloadOptions::on_pushButton_add_event_folder_clicked()
{
    const QString folder = getExistingDirWithKey(QStringLiteral("EventFolder"), QStringLiteral("Choose Event-Folder"),
                                                 this, QString());
    if (folder.isEmpty())
        return;
    const int slot = get_free_event_folder_nr();
    if (slot < 0) {
        prompt::information(this, QStringLiteral("Limit reached"),
                            QStringLiteral("Maximum number of Event-Folders reached."));
        return;
    }
    usrSettings->Set(kSection, slotName(slot), folder);
    save();
    QComboBox* box = ui->comboBox_event_folder_path;
    const int at = box->count() == 0 ? 0 : qMax(0, box->currentIndex());
    box->insertItem(at, folder);
    box->setCurrentIndex(at);
    updateDownloadButton();
}

void DialogDownloadOptions::on_pushButton_start_download_clicked()
{
    const QString folder = ui->comboBox_event_folder_path->currentText();
    if (folder.isEmpty())
        return;
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder)) {
        prompt::warning(this, QStringLiteral("Error"),
                        QStringLiteral("Failed to create directory, ") + folder + QStringLiteral(" \r\n")
                            + OrvaSystemToolsClass::get_last_error_text());
        on_pushButton_cancel_download_clicked();
        return;
    }
    eventFolder = folder;
    const QString rawFolder = folder + QStringLiteral("/raw_log_data");
    if (!QFileInfo(rawFolder).isDir())
        QDir().mkpath(rawFolder);
    const QString logName = ui->label_logfile_name->text();
    rawLogFilePath = rawFolder + QLatin1Char('/') + logName;
    const int dot = logName.lastIndexOf(QLatin1Char('.'));
    const QString baseName = dot > 0 ? logName.left(dot) : logName;
    mdf4FilePath = folder + QLatin1Char('/') + baseName + QStringLiteral(".mf4");
    usrSettings->Set(kSection, QStringLiteral("last_event_folder"), folder);
    save();
    if (!ui->checkBox_generate_mdf4->isChecked())
        mdf4FilePath.clear();
    accept();
}

void DialogDownloadOptions::on_pushButton_cancel_download_clicked()
{
    eventFolder.clear();
    rawLogFilePath.clear();
    mdf4FilePath.clear();
    reject();
}

void DialogDownloadOptions::on_checkBox_generate_mdf4_clicked()
{
    int flags = usrSettings->GetInteger(kSection, QStringLiteral("auto_export"), 0);
    if (ui->checkBox_generate_mdf4->isChecked())
        flags |= 1;
    else
        flags &= ~1;
    usrSettings->Set(kSection, QStringLiteral("auto_export"), QString::asprintf("%d", flags));
    save();
}

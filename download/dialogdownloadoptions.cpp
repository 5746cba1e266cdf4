/*
 * Asks where a log file is to go and whether an MDF4 file is wanted, and turns the answer into
 * paths. Folder list changes are delegated to the eventfolders functions, which work on the combo
 * box and the settings together; the download button follows the list's length. The result paths
 * are set before accept() and emptied before reject(), so the caller can read them once the dialog
 * has ended.
 */
#include "dialogdownloadoptions.h"

#include "conversionglobal.h"
#include "event_folders.h"
#include "inisettingsfile.h"
#include "orvasystemtoolsclass.h"
#include "prompter.h"
#include "ui_dialogdownloadoptions.h"

#include <QDir>
#include <QFileInfo>

// Kept outside any namespace: the macro declares the resource's init function, which inside one
// would be looked up under the wrong name and fail to link.
static void initDownloadQrc()
{
    Q_INIT_RESOURCE(download);
}

namespace {
const QString kSection = QStringLiteral("download");
} // namespace

// `usrSettings` is dereferenced at once, so it must not be null. The dialog keeps the pointer
// without owning it, so the settings must outlive it.
DialogDownloadOptions::DialogDownloadOptions(QWidget* parent, const QString& logFileName, IniSettingsFile* usrSettings)
    : QDialog(parent), ui(std::make_unique<Ui::DialogDownloadOptions>()), usrSettings(usrSettings)
{
    // The static makes the registration run once, however many dialogs are built, and before
    // setupUi() could ask for a resource.
    static const bool resources = (initDownloadQrc(), true);
    (void)resources;
    ui->setupUi(this);
    ui->checkBox_generate_mdf4->setChecked(eventfolders::autoExport(*usrSettings) & ConversionGlobal::MDF4);
    fill_combobox_with_event_folders();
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
    eventfolders::fill(ui->comboBox_event_folder_path, *usrSettings);
    updateDownloadButton();
}

int DialogDownloadOptions::get_free_event_folder_nr()
{
    return eventfolders::freeSlot(*usrSettings);
}

void DialogDownloadOptions::on_pushButton_open_event_folder_clicked()
{
    eventfolders::showCurrent(this, ui->comboBox_event_folder_path);
}

void DialogDownloadOptions::on_pushButton_remove_event_folder_clicked()
{
    // The button is looked at again only if the call reports true.
    if (eventfolders::removeCurrent(this, ui->comboBox_event_folder_path, *usrSettings))
        updateDownloadButton();
}

void DialogDownloadOptions::on_pushButton_add_event_folder_clicked()
{
    if (eventfolders::addChosen(this, ui->comboBox_event_folder_path, *usrSettings))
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
        // Takes the cancel path, so that a failed attempt leaves no result paths behind.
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
    // Only the last extension goes: "run.5.rld" gives "run.5". With a leading dot alone (".rld",
    // dot = 0) or no dot (-1) the whole name stays, so the base name is not emptied.
    const QString baseName = dot > 0 ? logName.left(dot) : logName;
    mdf4FilePath = folder + QLatin1Char('/') + baseName + QStringLiteral(".mf4");
    usrSettings->Set(kSection, QStringLiteral("last_event_folder"), folder);
    save();
    // An empty MDF4 path is how the caller learns that none is wanted.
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
    // Stored on each click, whether or not a download follows. The constructor's setChecked()
    // doesn't emit clicked(), so opening the dialog writes nothing back.
    eventfolders::setAutoExport(*usrSettings, ConversionGlobal::MDF4, ui->checkBox_generate_mdf4->isChecked());
}

#pragma once
// DialogDownloadOptions: for one log file about to be downloaded, the event folder out of the up to 20 remembered
// ones (event_folders.h, shared with the logging page) and whether an MDF4 file is to be made; on "Download" the
// paths of the raw log file and of the MDF4 file. Nothing in the program opens it yet.
#include <QDialog>
#include <QString>

#include <memory>

namespace Ui {
class DialogDownloadOptions;
}
class IniSettingsFile;

class DialogDownloadOptions : public QDialog {
    Q_OBJECT
public:
    DialogDownloadOptions(QWidget* parent, const QString& logFileName, IniSettingsFile* usrSettings);
    ~DialogDownloadOptions() override;

    // The results: filled by "Download", empty after "Cancel".
    QString getEventFolder() const { return eventFolder; }
    QString getRawLogFilePath() const { return rawLogFilePath; }
    QString getMdf4FilePath() const { return mdf4FilePath; }

private slots:
    void on_pushButton_open_event_folder_clicked();
    void on_pushButton_remove_event_folder_clicked();
    void on_pushButton_add_event_folder_clicked();
    void on_pushButton_start_download_clicked();
    void on_pushButton_cancel_download_clicked();
    void on_checkBox_generate_mdf4_clicked();
    int get_free_event_folder_nr();
    void fill_combobox_with_event_folders();

private:
    void updateDownloadButton();
    void save();

    QString eventFolder;
    QString rawLogFilePath;
    QString mdf4FilePath;
    std::unique_ptr<Ui::DialogDownloadOptions> ui;
    IniSettingsFile* usrSettings;
};

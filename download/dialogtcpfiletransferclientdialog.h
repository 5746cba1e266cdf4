#pragma once
// DialogTcpFileTransferClientDialog, the window "File-Download": fetches the chosen log files one after the
// other into raw_log_data of the event folder, shows the progress of the current file and the time remaining,
// and, when every file has arrived and a format is chosen, hands the raw log files to the converter dialog.
// Every way out of it is a reject; the main window deletes it then.
#include "conversionglobal.h"
#include "download_progress.h"

#include <QDialog>
#include <QHostAddress>
#include <QList>
#include <QStringList>

#include <memory>

namespace Ui {
class DialogTcpFileTransferClientDialog;
}
class IniSettingsFile;
class QTimer;
class TcpFileClient;

class DialogTcpFileTransferClientDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kProgressMs = 1000;
    static constexpr int kSmallHeight = 120;
    static constexpr int kLargeHeight = 230;

    DialogTcpFileTransferClientDialog(QWidget* parent, const QStringList& names, const QList<qint64>& sizes,
                                      const QString& eventFolder, ConversionGlobal::OutputFormatFlags formats,
                                      const QHostAddress& loggerAddress, quint16 loggerPort,
                                      IniSettingsFile* userSettings);
    ~DialogTcpFileTransferClientDialog() override;

    // The local target paths, in download order (filled when the downloads begin; a fetched file's is the name
    // it took).
    QStringList localPaths() const { return localFilePaths; }
    TcpFileClient* fileClient() const { return client; }

public slots:
    void reject() override;

private slots:
    void slot_client_status_downloading_started();
    void slot_client_status_finished(bool success, QString text);
    void slot_set_title_status(QString text);
    void slot_check_progress();
    void cancel_transfer();
    void handle_download_start();
    void start_next_download();

private:
    void setFixedHeightKeepWidth(int height);
    // The download failed: `text` says why, within the screen, and OK closes the window.
    void show_failure(const QString& text);
    // OK in place of Cancel, as the default button.
    void show_ok();
    // raw_log_data of the event folder, where the log files go.
    QString rawLogFolder() const;
    // The text shown when the current file failed for `reason`.
    QString failureText(const QString& reason) const;

    QTimer* progressTimer;
    TcpFileClient* client;
    QHostAddress loggerAddress;
    quint16 loggerPort;
    QStringList remoteFileNames;
    QStringList localFilePaths;
    int nextIndex = 0;
    ConversionGlobal::OutputFormatFlags outputFormats;
    QList<qint64> fileSizes;
    DownloadProgress progress;
    QString eventFolder;
    std::unique_ptr<Ui::DialogTcpFileTransferClientDialog> ui;
    IniSettingsFile* userSettings;
};

#include "dialogtcpfiletransferclientdialog.h"

#include "dialogconverter.h"
#include "inisettingsfile.h"
#include "logfile_names.h"
#include "orvasystemtoolsclass.h"
#include "prompter.h"
#include "screenfit.h"
#include "tcpfileclient.h"
#include "ui_dialogtcpfiletransferclientdialog.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QScreen>
#include <QTimer>

namespace {

// `text` with a break opportunity (a zero-width space) after each separator of every word wider than `width`:
// a label wraps such a path where it would otherwise run past its window. Other words stay as they are.
QString wrappable(const QString& text, const QFontMetrics& metrics, int width)
{
    QString out;
    QString word;
    const auto flush = [&] {
        if (metrics.horizontalAdvance(word) > width) {
            for (const QChar c : qAsConst(word)) {
                out += c;
                if (c == QLatin1Char('/') || c == QLatin1Char('\\'))
                    out += QChar(0x200B);
            }
        } else {
            out += word;
        }
        word.clear();
    };
    for (const QChar c : text) {
        if (c.isSpace()) {
            flush();
            out += c;
        } else {
            word += c;
        }
    }
    flush();
    return out;
}

} // namespace

DialogTcpFileTransferClientDialog::DialogTcpFileTransferClientDialog(QWidget* parent, const QStringList& names,
                                                                     const QList<qint64>& sizes,
                                                                     const QString& eventFolder,
                                                                     ConversionGlobal::OutputFormatFlags formats,
                                                                     const QHostAddress& loggerAddress,
                                                                     quint16 loggerPort, IniSettingsFile* userSettings)
    : QDialog(parent), progressTimer(new QTimer(this)), client(new TcpFileClient(this)), loggerAddress(loggerAddress),
      loggerPort(loggerPort), remoteFileNames(names), outputFormats(formats), fileSizes(sizes),
      eventFolder(eventFolder), ui(std::make_unique<Ui::DialogTcpFileTransferClientDialog>()),
      userSettings(userSettings)
{
    ui->setupUi(this);
    connect(client, &TcpFileClient::signal_status_text, this,
            &DialogTcpFileTransferClientDialog::slot_set_title_status);
    connect(client, &TcpFileClient::signal_finished, this,
            &DialogTcpFileTransferClientDialog::slot_client_status_finished);
    connect(client, &TcpFileClient::signal_downloading_started, this,
            &DialogTcpFileTransferClientDialog::slot_client_status_downloading_started);
    connect(progressTimer, &QTimer::timeout, this, &DialogTcpFileTransferClientDialog::slot_check_progress);
    ui->label_title_status->setText(QStringLiteral("...initializing download..."));
    ui->label_current_file_nr_info->clear();
    ui->frame_download_info->hide();
    ui->pushButton_ok->hide();
    ui->pushButton_Cancel->hide();
    ui->label_error_txt->hide();
    // Reasons name folders and files: they wrap rather than make the window wider than the screen.
    ui->label_error_txt->setWordWrap(true);
    QTimer::singleShot(0, this, &DialogTcpFileTransferClientDialog::handle_download_start);
    setMaximumHeight(kSmallHeight);
    connect(ui->pushButton_ok, &QPushButton::clicked, this, &DialogTcpFileTransferClientDialog::reject);
    connect(ui->pushButton_Cancel, &QPushButton::clicked, this, &DialogTcpFileTransferClientDialog::reject);
    ui->label_speed->hide();
    ui->label_speedText->hide();
}

DialogTcpFileTransferClientDialog::~DialogTcpFileTransferClientDialog()
{
    qDebug() << "destructor DialogTcpFileTransferClientDialog ";
    client->disconnect(this);
    client->stop_transfer();
    progressTimer->stop();
}

void DialogTcpFileTransferClientDialog::setFixedHeightKeepWidth(int height)
{
    setMaximumHeight(height);
    resize(width(), height);
}

void DialogTcpFileTransferClientDialog::handle_download_start()
{
    if (!QFileInfo(eventFolder).isDir() && !QDir().mkpath(eventFolder)) {
        prompt::warning(this, QStringLiteral("Error"),
                        QStringLiteral("Failed to create directory, ") + eventFolder + QStringLiteral(" \r\n")
                            + OrvaSystemToolsClass::get_last_error_text());
        reject();
        return;
    }
    const QString rawFolder = rawLogFolder();
    if (!QFileInfo(rawFolder).isDir() && !QDir().mkpath(rawFolder)) {
        // Nothing can be fetched into it; the reason is the system's (a read-only file system, no permission).
        const QString reason = OrvaSystemToolsClass::get_last_error_text();
        show_failure(QStringLiteral("Could not create the folder %1 for %2: %3.")
                         .arg(QDir::toNativeSeparators(rawFolder), remoteFileNames.join(QStringLiteral(", ")),
                              reason.isEmpty() ? QStringLiteral("unknown reason") : reason));
        return;
    }
    localFilePaths.clear();
    for (const QString& name : remoteFileNames) {
        // A name that is no plain file name gets no local path: its download fails before anything is sent.
        if (!isPlainLogFileName(name)) {
            localFilePaths.append(QString());
            continue;
        }
        // The name the file is expected to take; the client takes it only when the file is complete, and then
        // the next free one if another download took it meanwhile.
        QString path = rawFolder + QLatin1Char('/') + name;
        if (QFileInfo::exists(path))
            path = OrvaSystemToolsClass::get_unique_file_path(path);
        localFilePaths.append(path);
    }
    if (userSettings) {
        userSettings->Set(QStringLiteral("download"), QStringLiteral("last_event_folder"), eventFolder);
        userSettings->Save(userSettings->filePath());
    }
    nextIndex = 0;
    start_next_download();
    ui->pushButton_Cancel->show();
}

void DialogTcpFileTransferClientDialog::start_next_download()
{
    const QString local = localFilePaths.value(nextIndex);
    ui->label_target_filename->setText(QFileInfo(local).fileName());
    ui->label_target_filename->setToolTip(local.toHtmlEscaped());
    const qint64 size = fileSizes.value(nextIndex);
    ui->label_total_bytes->setText(QStringLiteral("%1 Bytes").arg(size));
    const QString remote = remoteFileNames.value(nextIndex);
    ++nextIndex;
    ui->label_current_file_nr_info->setText(QStringLiteral("%1 of %2").arg(nextIndex).arg(remoteFileNames.size()));
    // The client chooses the free name itself, from the plain one, as the names above were chosen.
    const QString wanted = local.isEmpty() ? QString() : rawLogFolder() + QLatin1Char('/') + remote;
    client->start(loggerAddress, loggerPort, remote, size, wanted);
}

QString DialogTcpFileTransferClientDialog::rawLogFolder() const
{
    return eventFolder + QStringLiteral("/raw_log_data");
}

void DialogTcpFileTransferClientDialog::slot_client_status_downloading_started()
{
    if (!progressTimer->isActive())
        progressTimer->start(kProgressMs);
    ui->progressBar->setValue(0);
    ui->frame_download_info->show();
    ui->label_speed->clear();
    ui->label_time_remaining->clear();
    ui->label_downloaded_bytes->setText(QStringLiteral("0"));
    setFixedHeightKeepWidth(kLargeHeight);
    slot_check_progress();
}

void DialogTcpFileTransferClientDialog::slot_check_progress()
{
    const DownloadProgress::Figures f =
        progress.update(fileSizes, nextIndex, client->get_bytesExpected(), client->get_bytesReceived());
    ui->progressBar->setValue(int(qBound<qint64>(0, f.percent, 100)));
    ui->label_downloaded_bytes->setText(QString::number(f.received));
    ui->label_speed->setText(DownloadProgress::speedText(f.rate));
    // No estimate while nothing arrives: the rate of the window would promise an end that does not come.
    if (f.rate == 0 || f.stalled) {
        ui->label_time_remaining->setText(QStringLiteral("--"));
        return;
    }
    ui->label_time_remaining->setText(DownloadProgress::remainingTimeText(f.remaining / f.rate));
}

void DialogTcpFileTransferClientDialog::slot_client_status_finished(bool success, QString text)
{
    if (success)
        localFilePaths[nextIndex - 1] = client->get_localPath();
    if (success && nextIndex < remoteFileNames.size()) {
        start_next_download();
        return;
    }
    if (success) {
        setFixedHeightKeepWidth(kSmallHeight);
        ui->frame_download_info->hide();
        progressTimer->stop();
        ui->label_title_status->setText(QStringLiteral("Download finished."));
        QStringList rawLogs;
        for (const QString& path : localFilePaths) {
            if (path.toUpper().endsWith(QLatin1String(".RLD")))
                rawLogs.append(path);
        }
        const auto anyFormat =
            ConversionGlobal::MDF4 | ConversionGlobal::BLF | ConversionGlobal::ASC | ConversionGlobal::ASC_ZIP;
        if (!rawLogs.isEmpty() && (outputFormats & anyFormat)) {
            auto* converter = new DialogConverter(parentWidget(), rawLogs, eventFolder, false, outputFormats);
            converter->show();
            // The converter window takes over and has the last word: this one closes rather than waiting for
            // an OK of its own.
            ui->pushButton_Cancel->hide();
            ui->pushButton_ok->show();
            reject();
            return;
        }
    } else {
        show_failure(failureText(text));
        return;
    }
    show_ok();
}

void DialogTcpFileTransferClientDialog::show_ok()
{
    ui->pushButton_Cancel->hide();
    ui->pushButton_ok->show();
    ui->pushButton_ok->setDefault(true);
    ui->pushButton_ok->setFocus();
}

void DialogTcpFileTransferClientDialog::show_failure(const QString& text)
{
    ui->frame_download_info->hide();
    progressTimer->stop();
    ui->label_title_status->setText(QStringLiteral("Download failed."));
    show_ok();
    // The reason names folders and files: it wraps within the screen rather than widening the window past it (a
    // path too long for a line of its own wraps at its separators), and the window stays over its parent, inside
    // the screen.
    const QScreen* screen = this->screen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 700);
    const QMargins frame = screenfit::frameMargins(this);
    const int widest = available.width() - frame.left() - frame.right();
    QLabel* error = ui->label_error_txt;
    const int margins = width() - error->width() > 0 ? width() - error->width() : 40;
    error->setText(wrappable(text, error->fontMetrics(), widest - margins));
    error->show();
    setMaximumHeight(QWIDGETSIZE_MAX);
    const int w = qMin(qMax(width(), sizeHint().width()), widest);
    const int h = qMax(kSmallHeight, hasHeightForWidth() ? heightForWidth(w) : sizeHint().height());
    setFixedHeightKeepWidth(h);
    resize(w, h);
    const QWidget* over = parentWidget() ? parentWidget()->window() : nullptr;
    QRect placed(QPoint(0, 0), QSize(w + frame.left() + frame.right(), h + frame.top() + frame.bottom()));
    placed.moveCenter(over ? over->frameGeometry().center() : available.center());
    placed.moveLeft(qBound(available.left(), placed.left(), available.right() + 1 - placed.width()));
    placed.moveTop(qBound(available.top(), placed.top(), available.bottom() + 1 - placed.height()));
    move(placed.topLeft());
}

QString DialogTcpFileTransferClientDialog::failureText(const QString& reason) const
{
    // With one file the reason says it all; with several it names the file (unless the reason does) and those
    // left behind.
    if (remoteFileNames.size() < 2)
        return reason;
    const QString name = remoteFileNames.value(nextIndex - 1);
    QString text = reason.contains(name) ? reason : QStringLiteral("%1: %2").arg(name, reason);
    const QStringList notFetched = remoteFileNames.mid(nextIndex);
    if (!notFetched.isEmpty())
        text += QStringLiteral("\nNot fetched: %1").arg(notFetched.join(QStringLiteral(", ")));
    return text;
}

void DialogTcpFileTransferClientDialog::slot_set_title_status(QString text)
{
    ui->label_title_status->setText(text);
}

void DialogTcpFileTransferClientDialog::cancel_transfer()
{
    client->stop_transfer();
}

void DialogTcpFileTransferClientDialog::reject()
{
    client->stop_transfer();
    QDialog::reject();
}

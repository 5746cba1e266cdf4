// Configuration files, the window title, the about box, and the download and conversion entry points.
#include "appcontroller.h"
#include "cmd_handler_class.h"
#include "dialog_info.h"
#include "dialogconverter.h"
#include "dialogtcpfiletransferclientdialog.h"
#include "filedialogs.h"
#include "logger_data_handler_class.h"
#include "logger_main_view.h"
#include "mainwindow.h"
#include "n5taptransparent.h"
#include "prompter.h"
#include "streaming_frame.h"
#include "tcpfileclient.h"
#include "terminalstruct.h"
#include "ui_mainwindow.h"
#include "widgetconverterbase.h"

#include <QCloseEvent>
#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>

namespace {

// The logger's file service.
constexpr quint16 kLoggerFilePort = 9999;

// Where configuration files were opened or saved last: both choosers start there.
const QString kConfigurationFolderKey = QStringLiteral("CfgFilePath");

// Why a configuration file could not be read, for the user.
QString loadFailureText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("The configuration file could not be opened:\n%1\n\n%2")
            .arg(QDir::toNativeSeparators(path), file.errorString());
    return QStringLiteral("The file holds no valid configuration (it is damaged, truncated or not a "
                          "configuration file; its checksum does not match):\n%1")
        .arg(QDir::toNativeSeparators(path));
}

QString saveFailureText(const QString& path)
{
    const QFileInfo info(path);
    const QFileInfo dir(info.absolutePath());
    QString reason;
    if (!dir.exists())
        reason = QStringLiteral("The folder does not exist.");
    else if (!dir.isWritable())
        reason = QStringLiteral("The folder is not writable.");
    else if (info.exists() && !info.isWritable())
        reason = QStringLiteral("The file is write-protected.");
    else
        reason = QStringLiteral("Writing the file failed (is the disk full?).");
    return QStringLiteral("The configuration could not be saved to:\n%1\n\n%2")
        .arg(QDir::toNativeSeparators(path), reason);
}

// Every record back to what a newly built configuration holds. Kept: each CAN channel's AIM module list,
// the log trigger's two DBC signals, the format version and the name.
void resetToEmptyConfiguration(TerminalStruct& cfg)
{
    const TerminalStruct fresh(QStringLiteral("empty"));
    const quint32 version = cfg.version;
    for (size_t i = 0; i < cfg.cfg_can.size(); ++i) {
        const QList<AimMsgMeta> aim = cfg.cfg_can[i].copy_aim_modules();
        recordframe::deepCopy(fresh.cfg_can[i], cfg.cfg_can[i]);
        cfg.cfg_can[i].set_aim_modules(aim);
    }
    recordframe::deepCopy(fresh.cfg_ethernet, cfg.cfg_ethernet);
    recordframe::deepCopy(fresh.cfg_agm, cfg.cfg_agm);
    recordframe::deepCopy(fresh.cfg_gps, cfg.cfg_gps);
    recordframe::deepCopy(fresh.cfg_byte_pair, cfg.cfg_byte_pair);
    cfg.cfg_log_trigger.reset_settings();
    recordframe::deepCopy(fresh.cfg_event_measurement, cfg.cfg_event_measurement);
    for (size_t i = 0; i < cfg.cfg_rs485.size(); ++i)
        recordframe::deepCopy(fresh.cfg_rs485[i], cfg.cfg_rs485[i]);
    for (size_t i = 0; i < cfg.cfg_ethercat.size(); ++i)
        recordframe::deepCopy(fresh.cfg_ethercat[i], cfg.cfg_ethercat[i]);
    cfg.version = version;
}

// What the modified state compares: the configuration as a file would hold it.
QByteArray configurationDigest(const TerminalStruct& cfg)
{
    return QCryptographicHash::hash(TerminalStruct::file_bytes(cfg), QCryptographicHash::Sha1);
}

QString formatName(int format)
{
    switch (format) {
    case 1:
        return QStringLiteral("MDF4");
    case 2:
        return QStringLiteral("BLF");
    case 4:
        return QStringLiteral("ASC");
    case 8:
        return QStringLiteral("ASC_ZIP");
    default:
        return QString();
    }
}

} // namespace

void MainWindow::update_window_title()
{
    // "%1 - Talvo-VKD V2.19 %2" built by concatenation: a path may itself hold "%" sequences.
    const AppController* controller = getController();
    const QString name = cfg_file_name.isEmpty() ? cfg_logger_name : cfg_file_name;
    setWindowTitle(name + (cfg_modified ? QStringLiteral("*") : QString()) + QStringLiteral(" - Talvo-VKD V2.19 ")
                   + (controller ? controller->getStateText() : QString()));
}

QString MainWindow::configuration_name() const
{
    if (!cfg_file_name.isEmpty())
        return QFileInfo(cfg_file_name).fileName();
    if (!cfg_logger_name.isEmpty())
        return cfg_logger_name;
    return QStringLiteral("Untitled");
}

void MainWindow::mark_configuration_saved()
{
    saved_cfg_digest = configurationDigest(*logger_data_handler->terminal_struct);
    cfg_modified = false;
    update_window_title();
}

void MainWindow::refresh_modified_state()
{
    // By the application state rather than the sockets: a record of the logger that is delivered after its
    // socket closed, but before the disconnect reached the pages, is still the logger's.
    // A record the logger sent counts as the logger's also when it is handled after the disconnect.
    const AppController* controller = getController();
    if ((controller && controller->getState() != APP_STA_DISCONN) || logger_data_handler->handling_logger_record()) {
        mark_configuration_saved();
        return;
    }
    const bool modified = configurationDigest(*logger_data_handler->terminal_struct) != saved_cfg_digest;
    if (modified != cfg_modified) {
        cfg_modified = modified;
        update_window_title();
    }
}

bool MainWindow::isConfigurationModified()
{
    refresh_modified_state();
    return cfg_modified;
}

bool MainWindow::may_replace_configuration()
{
    if (!isConfigurationModified())
        return true;
    PromptRequest r;
    r.kind = PromptRequest::Question;
    r.parent = this;
    r.title = QStringLiteral("Unsaved Changes");
    // Without a file to save to, Save chooses one first: the question says so, rather than naming the logger
    // the configuration came from (which reads as sending the changes there).
    r.text = !cfg_file_name.isEmpty() && QFileInfo::exists(cfg_file_name)
                 ? QStringLiteral("Save the changes to ") + configuration_name() + QStringLiteral("?")
                 : QStringLiteral("Save the configuration to a file?");
    r.buttons = QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel;
    r.defaultButton = QMessageBox::Save;
    switch (prompter().prompt(r)) {
    case QMessageBox::Save:
        // A cancelled or failed save keeps everything as it is.
        return on_pushButton_save_configuration_clicked();
    case QMessageBox::Discard:
        return true;
    default:
        return false;
    }
}

QList<WidgetConverterBase*> MainWindow::unfinished_conversions() const
{
    QList<WidgetConverterBase*> running;
    for (DialogConverter* dialog : findChildren<DialogConverter*>())
        for (WidgetConverterBase* w : dialog->widgets())
            if (!w->isFinished())
                running.append(w);
    return running;
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // Conversions end with the program: that is the user's to decide, as unsaved changes are. One not yet
    // started (a sequential conversion's next file) would be lost as well, so it counts too.
    const QList<WidgetConverterBase*> running = unfinished_conversions();
    if (!running.isEmpty()) {
        const QString text =
            running.size() == 1
                ? QStringLiteral("1 conversion is still running: stop it and quit?")
                : QStringLiteral("%1 conversions are still running: stop them and quit?").arg(running.size());
        if (!prompt::question(this, QStringLiteral("Conversions running"), text)) {
            event->ignore();
            return;
        }
    }
    if (!may_replace_configuration()) {
        event->ignore();
        return;
    }
    // Stopped here, so that each ends as a stopped conversion does (nothing half-written is left).
    for (WidgetConverterBase* w : unfinished_conversions())
        w->abort();
    event->accept();
}

void MainWindow::on_pushButton_new_empty_configuration_clicked()
{
    if (!prompt::question(this, QStringLiteral("Set new Configuration"),
                          QStringLiteral("Load/Set empty configuration?")))
        return;
    if (!may_replace_configuration())
        return;
    resetToEmptyConfiguration(*logger_data_handler->terminal_struct);
    logger_data_handler->cmd_write_terminal_struct();
    cfg_file_name.clear();
    cfg_logger_name.clear();
    mark_configuration_saved();
}

void MainWindow::on_pushButton_open_configuration_clicked()
{
    if (!may_replace_configuration())
        return;
    const QString path =
        getOpenFileNameWithKey(kConfigurationFolderKey, tr("Load configuration"), tr("config (*.vkc)"), this);
    if (path.isEmpty())
        return;
    // The file first: the question is about what happens to it, so a file that holds no configuration is
    // refused before it is asked.
    TerminalStruct probe(QStringLiteral("probe"));
    if (!TerminalStruct::read_from_file(path, probe)) {
        prompt::warning(this, QStringLiteral("Error loading file"), loadFailureText(path));
        return;
    }
    const bool connected = logger_data_handler->is_connected();
    if (connected
        && !prompt::question(this, QStringLiteral("Info"), QStringLiteral("Load/Write configuration to data logger?")))
        return;
    if (!logger_data_handler->load_cfg_from_file(path)) {
        prompt::warning(this, QStringLiteral("Error loading file"), loadFailureText(path));
        return;
    }
    cfg_file_name = path;
    mark_configuration_saved();
    if (connected)
        logger_data_handler->cmd_write_terminal_struct();
}

bool MainWindow::on_pushButton_save_as_configuration_clicked()
{
    const QString path = getSaveFileNameWithKey(kConfigurationFolderKey, tr("Save configuration"), tr("config (*.vkc)"),
                                                this, QString());
    bool saved = false;
    if (!path.isEmpty()) {
        saved = logger_data_handler->save_cfg_to_file(path);
        if (saved) {
            cfg_file_name = path;
            mark_configuration_saved();
        } else {
            prompt::warning(this, QStringLiteral("Error saving file"), saveFailureText(path));
        }
    }
    update_window_title();
    return saved;
}

bool MainWindow::on_pushButton_save_configuration_clicked()
{
    bool saved = false;
    if (!cfg_file_name.isEmpty() && QFileInfo::exists(cfg_file_name)) {
        saved = logger_data_handler->save_cfg_to_file(cfg_file_name);
        if (saved)
            mark_configuration_saved();
        else
            prompt::warning(this, QStringLiteral("Error saving file"), saveFailureText(cfg_file_name));
    } else {
        saved = on_pushButton_save_as_configuration_clicked();
    }
    update_window_title();
    return saved;
}

void MainWindow::on_pushButton_info_clicked()
{
    auto* info = new Dialog_Info(this);
    connect(info, &QDialog::rejected, info, &QObject::deleteLater);
    info->show();
}

void MainWindow::on_pushButton_test_TEDitor_clicked()
{
    qInfo() << "Entering Transparent Mode.. ";
    N5TAPTransparent* transparent = logger_data_handler->n5tap_transparent[8];
    transparent->cmdSetTransparentMode(12, 1);
    transparent->startTEDiting();
}

void MainWindow::start_dialog_file_download(QStringList names, QList<qint64> sizes, QString event_folder,
                                            ConversionGlobal::OutputFormatFlags formats)
{
    const QString folder = event_folder.trimmed();
    if (folder.isEmpty()) {
        prompt::information(this, QStringLiteral("No Event-Folder Selected"),
                            QStringLiteral("Please Select/Create a Event-Folder."));
        return;
    }
    qDebug() << "start_dialog_file_download" << names << sizes << folder << int(formats);
    const QHostAddress logger(ui->comboBox_ipAddr->currentText().trimmed());
    auto* dialog = new DialogTcpFileTransferClientDialog(this, names, sizes, folder, formats, logger, kLoggerFilePort,
                                                         &usr_settings);
    // The logger's own link has answered as a VKD logger at this address: the file port's answer cannot show
    // otherwise.
    const Logger_Data_Handler_Class* f = logger_data_handler;
    dialog->fileClient()->set_host_known_as_logger(f->is_connected() && f->cmd_handler->host_answered()
                                                   && f->cmd_handler->peer() == logger);
    connect(dialog, &QDialog::rejected, dialog, [dialog] {
        dialog->close();
        dialog->deleteLater();
    });
    dialog->show();
}

void MainWindow::startConversion(ConversionGlobal::OutputFormat format)
{
    const QString name = formatName(format);
    // Until a folder is remembered, where downloads put the raw logs.
    const QString event = logger_main_view->current_event_folder();
    const QStringList files =
        getOpenFileNamesWithKey(QStringLiteral("conversionStart"),
                                QStringLiteral("Load raw-logfile(s) for ") + name + QStringLiteral(" conversion."),
                                QStringLiteral("raw-logfile (*.rld)"), this, QString(),
                                event.isEmpty() ? QString() : event + QStringLiteral("/raw_log_data"));
    if (files.isEmpty())
        return;
    const bool several = (format & (format - 1)) != 0;
    const QString caption = several ? QStringLiteral("Choose and Output Folder")
                                    : QStringLiteral("Choose ") + name + QStringLiteral("-Output Folder");
    const QString folder =
        getExistingDirWithKey(QStringLiteral("conversionFinish"), caption, this, QStringLiteral("conversionStart"));
    if (folder.isEmpty())
        return;
    qDebug() << "startConversion" << name << files << folder;
    auto* converter = new DialogConverter(this, files, folder, false, ConversionGlobal::OutputFormatFlags(format));
    converter->show();
}

// Connecting, the firmware gate with the update offer, the application-state handling, the transparent-mode
// switch and the facade's error boxes.
#include "appcontroller.h"
#include "cmd_handler_class.h"
#include "data_handler_class.h"
#include "dialogdelaydialog.h"
#include "logger_data_handler_class.h"
#include "loggersettingsview.h"
#include "mainwindow.h"
#include "n5taptransparent.h"
#include "prompter.h"
#include "ui_mainwindow.h"

#include <QAbstractSocket>
#include <QComboBox>
#include <QDebug>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>

namespace {

constexpr int kGateMajor = 1;
constexpr int kGateMinor = 61;

// Compares a firmware version with major.minor.
int compareVersion(int major, int minor, int refMajor, int refMinor)
{
    if (major != refMajor)
        return major < refMajor ? -1 : 1;
    if (minor != refMinor)
        return minor < refMinor ? -1 : 1;
    return 0;
}

} // namespace

void MainWindow::on_pushButton_connect_disconnect_clicked()
{
    connect_or_disconnect(true);
}

void MainWindow::connect_or_disconnect(bool askToSave)
{
    if (logger_data_handler->is_connected()) {
        logger_data_handler->disconnectLogger();
        return;
    }
    QHostAddress address;
    const QString text = ui->comboBox_ipAddr->currentText().trimmed();
    // Only the four-part dotted IPv4 form: host names and IPv6 are refused, and so are the short forms
    // ("192.168.1" would mean 192.168.0.1) that the address parser would otherwise accept.
    static const QRegularExpression dotted(QStringLiteral("^\\d{1,3}\\.\\d{1,3}\\.\\d{1,3}\\.\\d{1,3}$"));
    if (!dotted.match(text).hasMatch() || !address.setAddress(text)
        || address.protocol() != QAbstractSocket::IPv4Protocol) {
        prompt::information(this, QStringLiteral("Invalid IP-address"),
                            QStringLiteral("Please enter a valid IP-address."));
        return;
    }
    // Connecting replaces the configuration on screen with the logger's.
    if (askToSave && !may_replace_configuration())
        return;
    if (logger_data_handler->connectLogger(address)) {
        // From now on the title names the logger being connected, not one of an earlier connection.
        if (cfg_file_name.isEmpty())
            cfg_logger_name = QStringLiteral("Logger ") + address.toString();
        triggerAppStateChange(APP_STA_CONN_INIT);
    }
}

void MainWindow::on_comboBox_ipAddr_currentTextChanged(const QString& text)
{
    QComboBox* box = ui->comboBox_ipAddr;
    const int index = box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0) {
        box->setCurrentIndex(index);
        return;
    }
    // Keystrokes never change the two preset addresses: a text that is no entry is the user's own address,
    // held in the entry after the presets.
    const int userEntry = 2;
    const int cursor = box->lineEdit() ? box->lineEdit()->cursorPosition() : 0;
    if (box->count() <= userEntry)
        box->addItem(text);
    else
        box->setItemText(userEntry, text);
    box->setCurrentIndex(userEntry);
    // Rewriting the current entry puts the cursor at the end; keep it where the user is typing.
    if (box->lineEdit())
        box->lineEdit()->setCursorPosition(cursor);
}

void MainWindow::save_ip_address_setting()
{
    usr_settings.Set(QStringLiteral("general"), QStringLiteral("ip_address"),
                     ui->comboBox_ipAddr->currentText().trimmed());
    usr_settings.Save(settingsFilePath());
}

void MainWindow::set_connect_button_icon(bool disconnected)
{
    ui->pushButton_connect_disconnect->setIcon(
        QIcon(disconnected ? QStringLiteral(":/icons/disconnect.png") : QStringLiteral(":/icons/connect.png")));
}

void MainWindow::appStateChanged(AppSta_t& state)
{
    // The user chose before connecting what becomes of the edits (saved or discarded): from the connect on the
    // configuration is the logger's, so nothing is unsaved while the connect runs.
    if (state == APP_STA_CONN_INIT)
        mark_configuration_saved();
    update_window_title();
    if (auto* locked = findChild<QLabel*>(QStringLiteral("label_locked_while_recording")))
        locked->setVisible(state == APP_STA_CONN_LOG_ON);
    switch (state) {
    case APP_STA_DISCONN:
        // What is on screen now is what the logger has (or what the user chose to keep or discard before
        // connecting): only later offline edits are unsaved.
        mark_configuration_saved();
        ui->comboBox_ipAddr->setEnabled(true);
        update_interface_tree(true);
        set_connect_button_icon(true);
        ui->transpmodeSwitch->setEnabled(false);
        break;
    case APP_STA_CONN_INIT:
        set_connect_button_icon(false);
        ui->comboBox_ipAddr->setEnabled(false);
        save_ip_address_setting();
        last_gate_outcome = check_logger_sw_version();
        break;
    case APP_STA_CONN_LOG_ON:
        update_interface_tree(false);
        break;
    case APP_STA_CONN_LOG_OFF:
        update_interface_tree(false);
        ui->transpmodeSwitch->setEnabled(true);
        break;
    case APP_STA_CONN_UPDATE:
    case APP_STA_CONN_TRANSPARENT:
        break;
    }
}

int MainWindow::check_logger_sw_version()
{
    Logger_Data_Handler_Class* f = logger_data_handler;
    // A step that failed because the connection ended says nothing of its own: the facade's connection box
    // gives the reason, once. One that the user cancelled says nothing at all.
    const auto connectionLost = [f] {
        return !f->lost_connection_reason().isEmpty() || f->cmd_handler->last_command_cancelled();
    };
    const auto warn = [&](const QString& text) {
        if (!connectionLost())
            prompt::warning(this, QStringLiteral("Warning"), text);
    };
    // The user ended the connect: Cancel in the wait window, or a disconnect while a step waited. The logger is
    // not to blame, and nothing is said.
    const auto cancelled = [f] {
        return f->cmd_handler->last_command_cancelled()
               || (!f->is_connected() && f->lost_connection_reason().isEmpty());
    };
    const auto endCancelled = [f] {
        f->disconnectLogger();
        return GATE_CANCELLED;
    };
    // A step whose reply does not come is sent again while the connect's time lasts; the connect ends ready
    // or disconnected, with what did not come said once.
    struct Steps {
        Logger_Data_Handler_Class* f;
        explicit Steps(Logger_Data_Handler_Class* facade) : f(facade) { f->begin_connect_steps(); }
        ~Steps() { f->end_connect_steps(); }
    } steps(f);
    // The reason of a step that failed for want of a reply, after the step's own text.
    const auto unansweredReason = [f] {
        return f->last_command_unanswered() && !f->last_error.isEmpty() ? QStringLiteral("\r\n") + f->last_error
                                                                        : QString();
    };
    int major = 0;
    int minor = 0;
    if (!f->cmd_get_software_version(&major, &minor)) {
        if (cancelled())
            return endCancelled();
        warn(QStringLiteral("Software-Version No. not received. \r\n%1").arg(f->last_error));
        // Never left half connected: without its version the logger cannot be used.
        f->disconnectLogger();
        return GATE_NO_VERSION;
    }
    logger_settings_view->set_logger_sw_version(major, minor);

    if (compareVersion(major, minor, kGateMajor, kGateMinor) != 0)
        return run_update_flow(major, minor);

    if (!f->cmd_get_system_capabilities()) {
        if (cancelled())
            return endCancelled();
        warn(QStringLiteral("System capabilities not received. \r\n%1").arg(f->last_error));
        f->disconnectLogger();
        return GATE_NOT_READY;
    }
    if (!f->cmd_get_subsystems_rdy()) {
        if (cancelled())
            return endCancelled();
        if (!connectionLost())
            prompt::information(this, QStringLiteral("...not ready..."),
                                QStringLiteral("Logger is not ready, please try again shortly.") + unansweredReason());
        f->disconnectLogger();
        return GATE_NOT_READY;
    }
    const bool stop = prompt::question(
        this, QStringLiteral("...logging enabled..."),
        QStringLiteral(
            "Stop/Disable logging?\r\n...will be automatically re-enabled if connection is closed/disconnected..."));
    // The time the user took to answer is not the logger's: the steps after it have the connect's time anew.
    f->begin_connect_steps();
    if (stop) {
        if (!f->cmd_disable_stop_logging()) {
            if (cancelled())
                return endCancelled();
            warn(QStringLiteral("Unable to disable logging. \r\n%1").arg(f->last_error));
            f->disconnectLogger();
            return GATE_NOT_READY;
        }
        triggerAppStateChange(APP_STA_CONN_LOG_OFF);
    } else {
        triggerAppStateChange(APP_STA_CONN_LOG_ON);
    }
    if (!f->cmd_request_cfg()) {
        if (cancelled())
            return endCancelled();
        warn(QStringLiteral("Unable to receive configuration.") + unansweredReason());
        f->disconnectLogger();
        return GATE_NO_CFG;
    }
    // The configuration on screen is the logger's now: no file holds it.
    cfg_file_name.clear();
    cfg_logger_name = QStringLiteral("Logger ") + ui->comboBox_ipAddr->currentText().trimmed();
    mark_configuration_saved();
    // Live data on: frames completed before this point of every connect are dropped by the channel.
    if (f->data_handler)
        f->data_handler->live_data_enabled = 1;
    return GATE_READY;
}

int MainWindow::run_update_flow(int major, int minor)
{
    Logger_Data_Handler_Class* f = logger_data_handler;
    triggerAppStateChange(APP_STA_CONN_UPDATE);
    const bool newer = compareVersion(major, minor, kGateMajor, kGateMinor) > 0;
    const QString title = newer ? QStringLiteral("Software-Downgrade") : QStringLiteral("Software-Update");
    const QString text = newer ? QStringLiteral("Downgrade really?") : QStringLiteral("Start software update now?");
    if (!prompt::question(this, title, text)) {
        f->disconnectLogger();
        return GATE_DECLINED;
    }
    int delay = 60;
    if (compareVersion(major, minor, 1, 8) >= 0) {
        int hw = 1;
        if (!f->cmd_get_mst_cpu_hw_version(&hw))
            hw = 1;
        delay = hw >= 2 ? 30 : 60;
    }
    if (!f->cmd_send_update_file()) {
        prompt::warning(this, QStringLiteral("Timeout"), QStringLiteral("Timeout sending update."));
        f->disconnectLogger();
        return GATE_UPDATE_FAILED;
    }
    qDebug() << "Update sent!";
    f->disconnectLogger();
    setEnabled(false);
    auto* countdown = new DialogDelayDialog(this, delay, title, QStringLiteral("Update sent, reconnecting in "));
    connect(countdown, &DialogDelayDialog::signal_delay_expired, this, &MainWindow::softwareUpdAutoReconnect);
    connect(countdown, &DialogDelayDialog::signal_delay_expired, countdown, &QWidget::close);
    connect(countdown, &DialogDelayDialog::signal_delay_expired, countdown, &QObject::deleteLater);
    countdown->show();
    return GATE_UPDATE_SENT;
}

void MainWindow::softwareUpdAutoReconnect()
{
    setEnabled(true);
    // Nobody may be at the screen to answer a question; the user chose to connect before the update.
    connect_or_disconnect(false);
}

void MainWindow::onTranspModeSwitchClicked(bool)
{
    // The switch is no checkable button: its own position says what the user asked for. Port 0's controller
    // speaks for all RS485 CPUs at once.
    const bool on = ui->transpmodeSwitch->isSwitchedOn();
    N5TAPTransparent* transparent = logger_data_handler->n5tap_transparent[0];
    if (on) {
        transparent_return_state = getController()->getState();
        if (transparent->cmdSetTransparentModeAllCPUs(1))
            getController()->slotSetAppState(APP_STA_CONN_TRANSPARENT);
        else
            ui->transpmodeSwitch->setSwitchedOn(false);
    } else {
        if (transparent->cmdSetTransparentModeAllCPUs(0))
            getController()->slotSetAppState(transparent_return_state);
        else
            ui->transpmodeSwitch->setSwitchedOn(true);
    }
}

void MainWindow::show_tcp_error(QString text)
{
    prompt::warning(this, QStringLiteral("Connection-Error"), text);
}

void MainWindow::show_warning_if_logger_is_connected(QString title, QString text)
{
    if (logger_data_handler->is_connected())
        prompt::warning(this, title, text);
}

void MainWindow::on_pushButton_ip_nfo_clicked()
{
    PromptRequest r;
    r.kind = PromptRequest::Information;
    r.parent = nullptr;
    r.title = QStringLiteral("IP Info");
    r.text = QStringLiteral("<b>Used Standard IP Addresses of Logger:</b><br>");
    r.informativeText = QStringLiteral(
        "SW Version <b>V1.58 or higher</b>:<br><b>  LAN: </b>192.168.1.111<br><b>  WLAN: </b>192.168.200.1<br><br>"
        "SW Version <b>below V1.58</b>:<br><b>  LAN: </b>192.168.1.111<br><b>  WLAN: </b>192.168.2.1<br><br>"
        "Please note, that if you downgrade a logger which was already updated to V1.58, the IP Convention for "
        "<b>V1.58 or higher</b> is applicable. <br><br>While configuring offline, please make sure that the IP of "
        "the XCP Ethernet Slave uses a different IP range than the LAN Interface.");
    r.buttons = QMessageBox::Ok;
    r.defaultButton = QMessageBox::Ok;
    prompter().prompt(r);
}

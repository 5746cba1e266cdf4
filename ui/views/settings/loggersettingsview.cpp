// The logger settings page: construction, the refresh from the system status, the application states, and
// the process dialogs. The text commands are in loggersettingsview_cmds.cpp.
#include "loggersettingsview.h"

#include "debuglog.h"
#include "dialogorphanedinodes.h"
#include "dialogping.h"
#include "live_data_containers.h"
#include "logger_data_handler_class.h"
#include "prompter.h"
#include "settings_command.h"
#include "ui_loggersettingsview.h"

#include <QRegularExpression>
#include <QRegularExpressionValidator>

LoggerSettingsView::LoggerSettingsView(QWidget* parent, Logger_Data_Handler_Class* data_handler,
                                       AppController* controller, const QString& name)
    : QWidget(parent), AppComponentBaseClass(controller, name), ui(new Ui::LoggerSettingsView),
      data_handler(data_handler)
{
    ui->setupUi(this); // also connects the on_<object>_<signal> slots by name
    level_boxes[0] = ui->comboBoxEv;
    level_boxes[1] = ui->comboBoxDbg;
    level_boxes[2] = ui->comboBoxEth0;

    // Accepts letters, digits and underscores, up to 30 of them, and also an empty field. It
    // restricts typing only: setText() is not checked against a validator. The line edit is its
    // parent and deletes it.
    ui->lineEdit_current_wifi_ssid->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[A-Za-z0-9_]{0,30}")), ui->lineEdit_current_wifi_ssid));

    // Without a handler the page is still built; the refresh then treats it as not connected.
    if (data_handler) {
        connect(data_handler, &Logger_Data_Handler_Class::signal_system_infos_received, this,
                &LoggerSettingsView::slotEnableDisableGuiNUpdRTC);
        connect(data_handler, &Logger_Data_Handler_Class::signal_full_update, this, &LoggerSettingsView::full_update);
    }

    // Levels are added in rising order, DebugTest included, so an item's index is its distance
    // from Silent. A level without a name would make at() throw.
    for (QComboBox* box : level_boxes)
        for (int level = Silent; level <= DebugTest; ++level)
            box->addItem(QString::fromStdString(debugLogLevelNames.at(level)));
}

LoggerSettingsView::~LoggerSettingsView()
{
    delete ui;
}

void LoggerSettingsView::appStateChanged(AppSta_t& state)
{
    switch (state) {
    case APP_STA_DISCONN:
        // The refresh only disables the clock labels; without this call a disconnected page would
        // go on showing the last clock result, greyed out.
        setClockLabelsVisible(false);
        slotEnableDisableGuiNUpdRTC();
        break;
    case APP_STA_CONN_LOG_ON:
    case APP_STA_CONN_LOG_OFF:
        // The first refresh sets the controls to the connection before the blocking reads begin.
        // The second one follows them because the connection or the system status may have changed
        // while they waited.
        slotEnableDisableGuiNUpdRTC();
        gather_logger_infos();
        slotEnableDisableGuiNUpdRTC();
        break;
    default:
        slotEnableDisableGuiNUpdRTC();
        break;
    }
}

void LoggerSettingsView::set_logger_sw_version(int major, int minor)
{
    ui->label_software_version->setText(QStringLiteral("%1.%2").arg(major).arg(minor));
}

void LoggerSettingsView::full_update()
{
    slotEnableDisableGuiNUpdRTC();
}

void LoggerSettingsView::slotEnableDisableGuiNUpdRTC()
{
    // A null handler counts as not connected, so the code after the early return may use
    // data_handler freely.
    const bool connected = data_handler && data_handler->is_connected();
    ui->groupBox_rtc->setEnabled(connected);
    ui->pushButton_reset_vbat_error->setEnabled(connected);
    ui->groupBox_ethernet_ip->setEnabled(connected);
    ui->groupBox_wifi_ssid->setEnabled(connected);
    // The netmask is only ever filled by a read, and the clean-up is not offered.
    ui->lineEdit_lan_netmask->setEnabled(false);
    ui->groupBox_optimize->setEnabled(false);
    ui->groupBox_optimize->hide();
    ui->groupBox_test->setEnabled(connected);

    if (!connected) {
        // These are only switched off here: the connected path below does not enable the clock
        // labels or the level boxes again.
        setClockLabelsEnabled(false);
        for (QComboBox* box : level_boxes)
            box->setEnabled(false);
        return;
    }
    // Being connected does not guarantee a system status. Without one the controls stay enabled
    // and the panel keeps its previous values.
    const SystemInfo_DataContainer* infos = data_handler->system_infos;
    if (!infos)
        return;
    // The status holds hundredths of a volt: 1243 is shown as "12.43V". Dividing by 100.0 rather
    // than 100 keeps the decimals.
    ui->label_bat_voltage->setText(QString::asprintf("%0.2fV", infos->battery_voltage / 100.0));
    ui->label_ign_voltage->setText(QString::asprintf("%0.2fV", infos->ignition_voltage / 100.0));
    const uint32_t bits = infos->status_bits;
    // Each box is ticked when the masked value is not zero, so the position of the bit does not
    // matter.
    ui->checkBox_status_in_1->setChecked(bits & SystemInfo_DataContainer::Input1Active);
    ui->checkBox_status_in_2->setChecked(bits & SystemInfo_DataContainer::Input2Active);
    ui->checkBox_status_out_1->setChecked(bits & SystemInfo_DataContainer::Output1Active);
    ui->checkBox_status_out_2->setChecked(bits & SystemInfo_DataContainer::Output2Active);
    ui->checkBox_dig_out_error->setChecked(bits & SystemInfo_DataContainer::DigitalOutputError);
    ui->checkBox_vbat_out_error->setChecked(bits & SystemInfo_DataContainer::AuxSupplyError);
}

// The reads run one after the other, each blocking until its replies or time-outs, so with a
// silent logger the waits can add up.
void LoggerSettingsView::gather_logger_infos()
{
    on_pushButton_rtc_read_clicked();
    read_lan_ip();
    read_wifi_ssids();
    on_pushButtDbgLvlRead_clicked();
}

void LoggerSettingsView::setClockLabelsEnabled(bool enabled)
{
    for (QWidget* w : {ui->label_rtc_valid, ui->label_rtc_invalid, ui->label_rtc_stopped, ui->label_rtc_com_error})
        w->setEnabled(enabled);
}

void LoggerSettingsView::setClockLabelsVisible(bool visible)
{
    for (QWidget* w : {ui->label_rtc_valid, ui->label_rtc_invalid, ui->label_rtc_stopped, ui->label_rtc_com_error})
        w->setVisible(visible);
}

QByteArray LoggerSettingsView::send(const QString& cmd, int timeout_ms)
{
    return settings::sendCommand(data_handler, cmd, timeout_ms);
}

void LoggerSettingsView::warn(const QString& text)
{
    prompt::warning(this, QStringLiteral("Warning"), text);
}

// Needs a handler that is not null, as it is asked whether the user has been told of the failure
// already.
void LoggerSettingsView::warnReply(const QString& text)
{
    if (!data_handler->failure_already_said())
        warn(text);
}

void LoggerSettingsView::openProcessDialog(DialogCmdProgressPoll* dialog)
{
    // Must come before show(): the show event sends the start command with these time-outs and
    // waits for its reply, so show() may return only after that.
    dialog->setCommandTimeouts(timeouts.process_cmds);
    dialog->show();
}

void LoggerSettingsView::on_pushButton_clicked()
{
    // The dialog has no parent and no pointer to it is kept, as it deletes itself when closed.
    // With the defaults of 50000 ms and 500 ms, the 100th poll reaches the limit exactly and the
    // 101st, at 50500 ms, exceeds it and kills the process.
    openProcessDialog(new DialogPing(nullptr, data_handler, uint32_t(timeouts.ping_timeout_ms), timeouts.ping_poll_ms,
                                     QStringLiteral("Ping the PC from the Linux SBC"),
                                     QStringLiteral("Running Ping Test...")));
}

void LoggerSettingsView::on_fs_pushButton_clicked()
{
    // Works like the ping dialog, with a shorter limit: at the defaults of 5000 ms and 1000 ms the
    // sixth poll is the first one over it. The refresh hides the group box for this clean-up.
    openProcessDialog(new DialogOrphanedInodes(
        nullptr, data_handler, uint32_t(timeouts.cleanup_timeout_ms), timeouts.cleanup_poll_ms,
        QStringLiteral("File System Optimizarion - Clear Orphaned Inodes"), QStringLiteral("Running Process...")));
}

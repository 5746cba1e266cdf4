/*
 * Shows AGM state and live samples, and reads and writes the mounting orientation by text command.
 * Configuration signals and application state changes both end in slotUpdCfgAgm, which refreshes
 * the page, starts an unattended orientation read when allowed, and passes the refresh on to open
 * configuration dialogs. The waiting read and the unattended one share take_orientation_reply,
 * which fills the widgets and returns an error text; the callers differ in whether they show that
 * text or log it. Two flags keep unattended reads from overlapping.
 */
#include "logger_agm_view.h"

#include "appcontroller.h"
#include "cmd_handler_class.h"
#include "cmd_response.h"
#include "dialogagm_cfg.h"
#include "live_data_containers.h"
#include "logger_data_handler_class.h"
#include "logging_replies.h"
#include "logging_resources.h"
#include "prompter.h"
#include "terminalstruct.h"
#include "ui_logger_agm_view.h"

#include <QDebug>
#include <QKeyEvent>
#include <QPixmap>

namespace {
constexpr int kAccelGyroDivisor = 1000000;
constexpr int kMagDivisor = 1000;
} // namespace

LoggingCmdTimeouts Logger_AGM_View::cmd_timeouts() const
{
    // Fetched anew for each command, so a changed facade time-out applies from the next one.
    return LoggingCmdTimeouts::of(facade->get_timeouts());
}

Logger_AGM_View::Logger_AGM_View(QWidget* parent, Logger_Data_Handler_Class* data_handler, AppController* controller,
                                 const QString& name)
    : QDialog(parent), AppComponentBaseClass(controller, name), ui(new Ui::Logger_AGM_View), facade(data_handler)
{
    initLoggingResources();
    ui->setupUi(this);
    // A page among the others, not a window of its own.
    setWindowFlags(Qt::Widget);

    ui->groupBox_magneto->hide();
    ui->label__invert_magnetometer->hide();
    ui->checkBox_mag_invert_x->hide();
    ui->checkBox_mag_invert_y->hide();
    ui->checkBox_mag_invert_z->hide();

    using F = Logger_Data_Handler_Class;
    // Only facade signals are connected here. The on_..._clicked and on_..._valueChanged slots are
    // bound by name in setupUi, so renaming a slot or its widget breaks the link without a compile
    // error.
    connect(facade, &F::sigUpdCfgAgm, this, &Logger_AGM_View::slotUpdCfgAgm);
    connect(facade, &F::signal_full_update, this, &Logger_AGM_View::slotUpdCfgAgm);
    connect(facade, &F::signal_agm_data_list, this, &Logger_AGM_View::slot_receive_agm_data_list);
}

Logger_AGM_View::~Logger_AGM_View()
{
    delete ui;
}

void Logger_AGM_View::keyPressEvent(QKeyEvent* event)
{
    // Escape would reject the dialog and so hide the page while its tree entry stays chosen.
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

QList<QCheckBox*> Logger_AGM_View::invert_boxes() const
{
    // The order is part of the protocol: box i takes reply argument i + 1 and fills flag i of the
    // write command. The list must not outgrow kInvertFlags, the count the reply is checked
    // against.
    return {ui->checkBox_accel_invert_x, ui->checkBox_accel_invert_y, ui->checkBox_accel_invert_z,
            ui->checkBox_gyro_invert_x,  ui->checkBox_gyro_invert_y,  ui->checkBox_gyro_invert_z,
            ui->checkBox_mag_invert_x,   ui->checkBox_mag_invert_y,   ui->checkBox_mag_invert_z};
}

void Logger_AGM_View::appStateChanged(AppSta_t& state)
{
    // An empty optional means the state has no say, and the frame stays as it was.
    if (const std::optional<bool> editable = appStaCfgEditable(state))
        ui->frame_cfg->setEnabled(*editable);
    // Self-test results belong to the lost connection; the next accepted sample shows them again.
    if (state == APP_STA_DISCONN) {
        ui->label_accel_selftest_passed->hide();
        ui->label_accel_selftest_failed->hide();
        ui->label_gyro_selftest_passed->hide();
        ui->label_gyro_selftest_failed->hide();
    }
    slotUpdCfgAgm();
}

void Logger_AGM_View::enable_disable_cfg(bool enable)
{
    ui->frame_cfg->setEnabled(enable);
}

void Logger_AGM_View::slotUpdCfgAgm()
{
    const bool connected = facade->is_connected();
    ui->groupBox_agm_realtime->setEnabled(connected);
    ui->groupBox_orientation->setEnabled(connected);
    ui->label_agm_enable_status->setText(facade->terminal_struct->cfg_agm.enabled ? QStringLiteral("Enabled")
                                                                                  : QStringLiteral("Disabled"));
    // The connect's steps come first; the state they end in reads it.
    if (connected && getController()->getState() != APP_STA_CONN_INIT)
        reread_orientation();
    // Reaches each configuration dialog opened from this page; with none open it does nothing.
    emit signal_update_agm_cfg_window();
}

void Logger_AGM_View::on_pushButton_agm_enable_clicked()
{
    // The status label is not touched here; only slotUpdCfgAgm sets it, from the stored record.
    facade->cmd_write_agm_enabled(true);
}

void Logger_AGM_View::on_pushButton_agm_disable_clicked()
{
    facade->cmd_write_agm_enabled(false);
}

void Logger_AGM_View::slot_receive_agm_data_list(QList<AGM_DataContainer*> list)
{
    const bool enabled = facade->terminal_struct->cfg_agm.enabled != 0;
    if (ui->frame_agm_realtime->isEnabled() != enabled)
        ui->frame_agm_realtime->setEnabled(enabled);
    // isEnabled is also false while a parent widget is disabled, so samples are dropped then too,
    // not only when recording is off.
    if (!ui->frame_agm_realtime->isEnabled() || list.isEmpty())
        return;

    // The results come from the system information, not from the sample. A clear bit counts as
    // failed, so exactly one label of each pair is visible.
    const uint32_t status = facade->system_infos->status_bits;
    const bool accel_passed = status & SystemInfo_DataContainer::AccelSelfTestPassed;
    const bool gyro_passed = status & SystemInfo_DataContainer::GyroSelfTestPassed;
    ui->label_accel_selftest_passed->setVisible(accel_passed);
    ui->label_accel_selftest_failed->setVisible(!accel_passed);
    ui->label_gyro_selftest_passed->setVisible(gyro_passed);
    ui->label_gyro_selftest_failed->setVisible(!gyro_passed);

    const AGM_DataContainer& sample = *list.last();
    QLabel* const labels[9] = {ui->label_fis1100_accel_x, ui->label_fis1100_accel_y, ui->label_fis1100_accel_z,
                               ui->label_fis1100_gyro_x,  ui->label_fis1100_gyro_y,  ui->label_fis1100_gyro_z,
                               ui->label_fis1100_mag_x,   ui->label_fis1100_mag_y,   ui->label_fis1100_mag_z};
    // data[0] is skipped. Labels 0 to 5 take data[1] to data[6] with the accelerometer and
    // gyroscope divisor, labels 6 to 8 take data[7] to data[9] with the magnetometer one.
    for (int i = 0; i < 9; ++i)
        labels[i]->setText(
            logging_replies::agm_value_text(sample.data[i + 1], i < 6 ? kAccelGyroDivisor : kMagDivisor));
}

void Logger_AGM_View::on_pushButton_agm_configuration_clicked()
{
    // Non-modal, and each click creates another dialog. The page owns it as parent, but it
    // normally deletes itself when closed, which also ends the signal connection.
    auto* dialog = new DialogAGM_Cfg(this, facade);
    connect(this, &Logger_AGM_View::signal_update_agm_cfg_window, dialog, &DialogAGM_Cfg::slot_update_gui_data);
    connect(dialog, &QDialog::rejected, dialog, &QObject::deleteLater);
    dialog->show();
}

void Logger_AGM_View::read_orienattion_value()
{
    // Disabled before sending; only take_orientation_reply enables it again, so a missing or
    // malformed reply leaves it disabled.
    ui->frame_orientation_data->setEnabled(false);
    const QByteArray reply =
        facade->cmd_handler->send_cmd(QByteArrayLiteral("get_orientation()\r\n"), cmd_timeouts().orientation_ms);
    const QString message = take_orientation_reply(reply);
    // A read that failed because the connection ended says nothing of its own: the connection box says why.
    if (!message.isEmpty() && !facade->failure_already_said())
        prompt::warning(this, QStringLiteral("Warning"), message);
}

void Logger_AGM_View::reread_orientation()
{
    // Requests during a running read collapse into one: if two more arrive before the reply, a
    // single further read follows it.
    if (orientation_reading) {
        orientation_wanted = true;
        return;
    }
    ui->frame_orientation_data->setEnabled(false);
    const auto take = [this](const QByteArray& reply) {
        // Must be cleared before the nested reread_orientation below, which would otherwise see a
        // read still running and only note the request again.
        orientation_reading = false;
        const QString message = take_orientation_reply(reply);
        if (!message.isEmpty())
            qWarning().noquote() << "AGM orientation not read:" << message;
        if (orientation_wanted && facade->is_connected())
            reread_orientation();
    };
    // Only a true result marks a read as running; after a false one the next request tries again.
    orientation_reading = facade->cmd_handler->queue_cmd_unattended(QByteArrayLiteral("get_orientation()\r\n"),
                                                                    cmd_timeouts().orientation_ms, this, take);
    orientation_wanted = false;
}

QString Logger_AGM_View::take_orientation_reply(const QByteArray& reply)
{
    const QString text = cmd_response_text(reply);
    if (reply.isEmpty())
        return QStringLiteral("No CMD-Response. (AGM Orientation)");
    if (is_cmd_response_error(reply))
        return get_cmd_response_error_text(reply);
    if (get_cmd_response_key(reply) != QLatin1String("orientation"))
        return QStringLiteral("Invalid CMD-Response.\r\n Response: %1.").arg(text);
    const QStringList args = get_cmd_response_args(reply);
    // One orientation followed by the invert flags. This check keeps at(i + 1) below within the
    // list; extra arguments are ignored.
    if (args.size() < 1 + logging_replies::kInvertFlags)
        return QStringLiteral("Unknown CMD-Response.\r\n Response: %1.").arg(text);
    // Enabled once the reply has its full shape; an orientation out of range still returns an
    // error below and leaves the shown values unchanged.
    ui->frame_orientation_data->setEnabled(true);
    const int orientation = args.at(0).toInt(); // 0 when it is no number
    if (orientation < 1 || orientation > logging_replies::kOrientations)
        return QStringLiteral("Invalid orientation-value.\r\n Response: %1.").arg(text);
    // A changed value also fires the valueChanged slot, which swaps the mounting picture.
    ui->spinBox_logger_orientation->setValue(orientation);
    const QList<QCheckBox*> boxes = invert_boxes();
    for (int i = 0; i < boxes.size(); ++i)
        boxes.at(i)->setChecked(args.at(i + 1).toInt() >= 1);
    return QString();
}

void Logger_AGM_View::on_spinBox_logger_orientation_valueChanged(int value)
{
    // A value without a picture keeps the previous one on display.
    const QString picture = logging_replies::orientation_picture(value);
    if (!picture.isEmpty())
        ui->label_logger_mount_position->setPixmap(QPixmap(picture));
}

void Logger_AGM_View::on_pushButton_save_logger_orientation_clicked()
{
    logging_replies::InvertFlags flags{};
    const QList<QCheckBox*> boxes = invert_boxes();
    for (int i = 0; i < boxes.size(); ++i)
        flags[size_t(i)] = boxes.at(i)->isChecked();
    const QByteArray reply = facade->cmd_handler->send_cmd(
        logging_replies::set_orientation_command(ui->spinBox_logger_orientation->value(), flags),
        cmd_timeouts().orientation_ms);
    // An accepted command returns without any message; an empty reply is tested first, as it holds
    // nothing to parse.
    QString message;
    if (reply.isEmpty())
        message = QStringLiteral("No CMD-Response. (set_orientation)");
    else if (is_cmd_response_ok(reply))
        return;
    else if (is_cmd_response_error(reply))
        message = get_cmd_response_error_text(reply);
    else
        message = QStringLiteral("CMD-Response error.\r\n Response: %1.").arg(cmd_response_text(reply));
    if (!facade->failure_already_said())
        prompt::warning(this, QStringLiteral("Warning"), message);
}

void Logger_AGM_View::on_pushButton_read_logger_orientation_clicked()
{
    read_orienattion_value();
}

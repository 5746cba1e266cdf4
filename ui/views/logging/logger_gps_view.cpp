/*
 * Shows whether GPS recording is on and formats the newest fix for display. Configuration signals
 * and application state changes lead to slot_update_cfg_gps, which sets the status text and clears
 * indicators that mean nothing without a connection. Incoming sample lists go to
 * slot_receive_gps_data_list, which fills the fields through the small formatting helpers. The
 * enable and disable buttons only send a command through the facade.
 */
#include "logger_gps_view.h"

#include "live_data_containers.h"
#include "logger_data_handler_class.h"
#include "terminalstruct.h"
#include "ui_logger_gps_view.h"

namespace {

QString fixed(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

QString twoDigits(int value)
{
    // Pads but never cuts: 7 gives "07", 123 stays "123".
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// Degrees without sign, seven decimals, then the hemisphere.
QString coordinate(double degrees, const char* negative, const char* positive)
{
    // The sign moves into the suffix: -33.5 with " S" and " N" gives "33.5000000 S". Exactly 0
    // takes the positive side.
    return fixed(qAbs(degrees), 7) + QLatin1String(degrees < 0 ? negative : positive);
}

} // namespace

Logger_gps_view::Logger_gps_view(QWidget* parent, Logger_Data_Handler_Class* data_handler, AppController* controller,
                                 const QString& name)
    : QWidget(parent), AppComponentBaseClass(controller, name), ui(new Ui::Logger_gps_view), facade(data_handler)
{
    // Also binds the on_..._clicked slots by their names, so these must match the button names.
    ui->setupUi(this);
    using F = Logger_Data_Handler_Class;
    connect(facade, &F::signal_update_cfg_gps, this, &Logger_gps_view::slot_update_cfg_gps);
    connect(facade, &F::signal_full_update, this, &Logger_gps_view::slot_update_cfg_gps);
    connect(facade, &F::signal_gps_data_list, this, &Logger_gps_view::slot_receive_gps_data_list);
}

Logger_gps_view::~Logger_gps_view()
{
    delete ui;
}

void Logger_gps_view::appStateChanged(AppSta_t& state)
{
    if (const std::optional<bool> editable = appStaCfgEditable(state))
        ui->frame_cfg->setEnabled(*editable);
    slot_update_cfg_gps();
}

void Logger_gps_view::enable_disable_cfg(bool enable)
{
    ui->frame_cfg->setEnabled(enable);
}

void Logger_gps_view::slot_update_cfg_gps()
{
    const bool connected = facade->is_connected();
    ui->groupBox_realtime_data->setEnabled(connected);
    if (facade->terminal_struct->cfg_gps.enabled) {
        ui->label_gps_enable_status->setText(QStringLiteral("Enabled"));
    } else {
        ui->label_gps_enable_status->setText(QStringLiteral("Disabled"));
        // Only switching off acts at once; after switching on, the frame stays disabled until the
        // next sample list arrives.
        ui->frame_gps_realtime->setEnabled(false);
    }
    // Both labels of each pair are hidden, since neither answer is known without a connection. The
    // next fix shows one of each again.
    if (!connected) {
        ui->label_realtime_gps_valid->hide();
        ui->label_realtime_gps_invalid->hide();
        ui->label_realtime_gps_antenna_detected->hide();
        ui->label_realtime_gps_antenna_not_detected->hide();
    }
}

void Logger_gps_view::slot_receive_gps_data_list(QList<GPS_DataContainer*> list)
{
    const bool enabled = facade->terminal_struct->cfg_gps.enabled != 0;
    // Asks for the frame's state apart from its group box, which is disabled while disconnected;
    // plain isEnabled would report that instead of the frame's own setting.
    if (ui->frame_gps_realtime->isEnabledTo(ui->groupBox_realtime_data) != enabled)
        ui->frame_gps_realtime->setEnabled(enabled);
    if (list.isEmpty())
        return;

    // Only the newest fix is shown. Its values are written even when the position is not valid or
    // recording is off.
    const GPS_DataContainer& fix = *list.last();
    ui->label_realtime_gps_valid->setVisible(fix.position_valid != 0);
    ui->label_realtime_gps_invalid->setVisible(fix.position_valid == 0);
    ui->label_realtime_gps_antenna_detected->setVisible(fix.antenna_detected != 0);
    ui->label_realtime_gps_antenna_not_detected->setVisible(fix.antenna_detected == 0);

    // The double divisors keep the fraction: a raw speed of 1250 shows as "12.5", a raw altitude
    // of 1234 as "123.4".
    ui->lineEdit_speed->setText(fixed(fix.speed / 100.0, 1));
    ui->lineEdit_alti_msl->setText(fixed(fix.altitude / 10.0, 1));
    ui->lineEdit_course->setText(fixed(fix.course / 10.0, 1));
    // A selection in a position field is the user copying it: keep the text still.
    if (!ui->lineEdit_latitude->hasSelectedText())
        ui->lineEdit_latitude->setText(coordinate(fix.latitude, " S", " N"));
    if (!ui->lineEdit_longitude->hasSelectedText())
        ui->lineEdit_longitude->setText(coordinate(fix.longitude, " W", " E"));
    ui->lineEdit_time->setText(
        QStringLiteral("%1:%2:%3").arg(twoDigits(fix.hour), twoDigits(fix.minute), twoDigits(fix.second)));
    // The second arg call fills the remaining %3 with a four-digit year: day 5, month 3, year 2024
    // gives "05.03.2024".
    ui->lineEdit_date->setText(QStringLiteral("%1.%2.%3")
                                   .arg(twoDigits(fix.day), twoDigits(fix.month))
                                   .arg(fix.year, 4, 10, QLatin1Char('0')));
}

void Logger_gps_view::on_pushButton_gps_enable_clicked()
{
    // The status text changes only when slot_update_cfg_gps next reads the stored record.
    facade->cmd_write_gps_enabled(true);
}

void Logger_gps_view::on_pushButton_gps_disable_clicked()
{
    facade->cmd_write_gps_enabled(false);
}

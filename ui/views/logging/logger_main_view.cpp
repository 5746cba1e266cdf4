// The logging control page itself: construction and wiring, the two status indicators, the refresh from the
// working configuration and the reaction to application states.
#include "logger_main_view.h"

#include "inisettingsfile.h"
#include "live_data_containers.h"
#include "logger_data_handler_class.h"
#include "logging_resources.h"
#include "terminalstruct.h"
#include "ui_logger_main_view.h"

#include <QHeaderView>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

namespace {

const char* const kIndicatorStyle =
    "QWidget::enabled{border-color: grey;  border-width: 1px;  border-style: solid;  background-color: %1;} "
    "QWidget::disabled{background-color: rgb(172, 168, 153);}";

QString indicatorStyle(const char* colour)
{
    return QString::fromLatin1(kIndicatorStyle).arg(QLatin1String(colour));
}

const QString& greenStyle()
{
    static const QString s = indicatorStyle("rgb(0, 255, 0)");
    return s;
}

const QString& yellowStyle()
{
    static const QString s = indicatorStyle("rgb(255, 255, 0)");
    return s;
}

const QString& redStyle()
{
    static const QString s = indicatorStyle("rgb(255, 0, 0)");
    return s;
}

// No logger, so nothing is known about its recording or its supply.
const QString& unknownStyle()
{
    static const QString s = indicatorStyle("rgb(172, 168, 153)");
    return s;
}

} // namespace

Logger_Main_View::Logger_Main_View(QWidget* parent, Logger_Data_Handler_Class* data_handler, IniSettingsFile* settings,
                                   AppController* controller, const QString& name)
    : QWidget(parent, Qt::WindowFlags()), AppComponentBaseClass(controller, name), ui(new Ui::Logger_Main_View),
      facade(data_handler), settings(settings)
{
    initLoggingResources();
    ui->setupUi(this);

    // The export boxes from the stored flags. Only BLF reacts to a state set from here (it listens to
    // stateChanged), so with its bit set the file is saved once with the same value.
    const int flags = settings ? settings->GetInteger(QStringLiteral("download"), QStringLiteral("auto_export"), 0) : 0;
    ui->checkBox_generate_asc->setChecked(flags & ConversionGlobal::ASC);
    ui->checkBox_generate_asc_zip->setChecked(flags & ConversionGlobal::ASC_ZIP);
    ui->checkBox_generate_blf->setChecked(flags & ConversionGlobal::BLF);
    ui->checkBox_generate_mdf4->setChecked(flags & ConversionGlobal::MDF4);

    using F = Logger_Data_Handler_Class;
    connect(facade, &F::signal_full_update, this, &Logger_Main_View::full_update);
    connect(facade, &F::signal_update_cfg_logtrigger, this, &Logger_Main_View::update_cfg_logtrigger);
    connect(facade, &F::signal_system_infos_received, this, &Logger_Main_View::slot_update_gui_system_infos);
    connect(ui->tableWidget_log_files, &QTableWidget::itemSelectionChanged, this,
            &Logger_Main_View::enable_disable_logfile_buttons);
    ui->tableWidget_log_files->setColumnWidth(0, 300);
    // The list takes the height the page leaves it, so that Download stays in view on a laptop screen; on a
    // smaller one the page scrolls rather than squeezing the list below three rows.
    QTableWidget* logs = ui->tableWidget_log_files;
    logs->setMinimumHeight(logs->horizontalHeader()->sizeHint().height()
                           + 3 * logs->verticalHeader()->defaultSectionSize() + 2 * logs->frameWidth());
    for (QAbstractButton* b : {static_cast<QAbstractButton*>(ui->radioButton_trigger_signal),
                               static_cast<QAbstractButton*>(ui->radioButton_trigger_delayed_start),
                               static_cast<QAbstractButton*>(ui->radioButton_logfile_split_on_in_1),
                               static_cast<QAbstractButton*>(ui->radioButton_logfile_split_on_in_2),
                               static_cast<QAbstractButton*>(ui->checkBox_trigger_signal_stop_if_value_lower)})
        connect(b, &QAbstractButton::clicked, this, &Logger_Main_View::send_req_logtrigger_cfg);
    connect(ui->comboBox_trigger_signal_signal_name, &LogTriggerCustomComboBox::signal_clicked, this,
            &Logger_Main_View::combobox_logtrigger_signal_filling, Qt::DirectConnection);
    connect(ui->groupBox_trigger_input_options, &QGroupBox::clicked, this, &Logger_Main_View::send_req_logtrigger_cfg);

    connect_disconnect_logtrigger_cfg_spinboxes(true);
    connect_disconnect_aux_supply_control(true);

    ui->radioButton_trigger_delayed_start->setAutoExclusive(true);
    ui->radioButton_trigger_signal->setAutoExclusive(true);
    ui->spinBox_trigger_signal_can_nr->setMaximum(11);
    ui->horizontalLayout_top->setAlignment(ui->gridLayout_status, Qt::AlignBottom);

    // Grey until the first status record arrives.
    ui->label_logging_status->setEnabled(false);
    ui->label_aux_supply_status->setEnabled(false);

    name_validator = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[a-zA-Z0-9-._]{0,20}")), this);
    ui->lineEdit_event_meassurement->setValidator(name_validator);

    last_logging_state = 0;
}

Logger_Main_View::~Logger_Main_View()
{
    delete ui;
}

void Logger_Main_View::slot_update_gui_system_infos()
{
    // A record that was on its way when the connection went says nothing about the logger now: the
    // indicators stay "unknown" until the next connection.
    if (!facade->is_connected())
        return;
    const uint32_t status = facade->system_infos->status_bits;
    const bool recording = status & SystemInfo_DataContainer::Recording;
    if (recording && (last_logging_state == 0 || last_logging_state == 2)) {
        ui->label_logging_status->setText(QStringLiteral("recording"));
        ui->label_logging_status->setStyleSheet(greenStyle());
        last_logging_state = 1;
    } else if (!recording && (last_logging_state == 0 || last_logging_state == 1)) {
        ui->label_logging_status->setText(QStringLiteral("stopped"));
        ui->label_logging_status->setStyleSheet(yellowStyle());
        last_logging_state = 2;
    }

    if (!ui->label_logging_status->isEnabled())
        ui->label_logging_status->setEnabled(true);
    if (!ui->label_aux_supply_status->isEnabled())
        ui->label_aux_supply_status->setEnabled(true);

    const bool fault = status & SystemInfo_DataContainer::AuxSupplyError;
    const bool on = status & SystemInfo_DataContainer::AuxSupplyOn;
    QLabel* aux = ui->label_aux_supply_status;
    if (fault) {
        aux->setText(on ? QStringLiteral("on/fault occured") : QStringLiteral("off/fault occured"));
        aux->setStyleSheet(redStyle());
    } else if (on) {
        aux->setText(QStringLiteral("on"));
        aux->setStyleSheet(greenStyle());
    } else {
        aux->setText(QStringLiteral("off"));
        aux->setStyleSheet(yellowStyle());
    }
}

void Logger_Main_View::slot_update_gui_data()
{
    const bool connected = facade->is_connected();
    ui->pushButton_refresh_storage->setEnabled(connected);
    ui->groupBox_event_meassurement_name->setEnabled(connected);

    connect_disconnect_aux_supply_control(false);
    ui->comboBox_aux_supply_control->setCurrentIndex(facade->terminal_struct->cfg_event_measurement.aux_supply_control);
    connect_disconnect_aux_supply_control(true);

    if (!connected) {
        // The last status of a logger that is gone is no status: shown as unknown until the next record,
        // which writes both indicators again.
        for (QLabel* indicator : {ui->label_logging_status, ui->label_aux_supply_status}) {
            indicator->setEnabled(false);
            indicator->setText(QStringLiteral("unknown"));
            indicator->setStyleSheet(unknownStyle());
        }
        last_logging_state = 0;
        ui->pushButton_select_all_files_less_than_mb->setEnabled(false);
        ui->spinBox_select_logs_less_than_mb->setEnabled(false);
        ui->label_free_disc_space->clear();
        ui->tableWidget_log_files->setRowCount(0);
        ui->groupBox_storage->setTitle(QStringLiteral("Storage"));
        ui->pushButton_delete_selected_logfile->setEnabled(false);
        ui->pushButton_download_selected_logfile->setEnabled(false);
    }
}

void Logger_Main_View::full_update()
{
    slot_update_gui_data();
    update_cfg_logtrigger();
    ui->lineEdit_event_meassurement->setText(facade->terminal_struct->cfg_event_measurement.event_measurement_name);
}

void Logger_Main_View::enable_disable_control_groups(bool enable)
{
    ui->groupBox_log_trigger->setEnabled(enable);
    ui->groupBox_storage->setEnabled(enable);
    ui->groupBox_aux_supply_control->setEnabled(enable);
}

void Logger_Main_View::appStateChanged(AppSta_t& state)
{
    if (const std::optional<bool> editable = appStaCfgEditable(state))
        enable_disable_control_groups(*editable);
    full_update();
    // The free storage, then the list (asked for once the storage came, as a refresh does).
    if (state == APP_STA_CONN_LOG_ON || state == APP_STA_CONN_LOG_OFF)
        gather_disc_space_info();
}

void Logger_Main_View::save_settings()
{
    settings->Save(settings->filePath());
}

/*
 * Shows one RS485 port's record and turns clicks into write commands to the facade. The facade's
 * signals carry a port number, and the slots that receive one drop what belongs to another port.
 * slot_update_cfg redraws the settings from the record, while the click handlers compare the
 * widgets with the record and send only differences. The channel table reads the record's own TED
 * list through the model, so code that adds or removes entries there must reset the model
 * afterwards.
 */
#include "logger_rs485_view.h"

#include "dialogn5tap_channel_details.h"
#include "live_data_containers.h"
#include "logger_data_handler_class.h"
#include "model_n5tap_channels.h"
#include "n5tap_ted_info.h"
#include "n5taptransparent.h"
#include "prompter.h"
#include "recordfill.h"
#include "streamingclass_cfg_rs485.h"
#include "ted_editor_windows.h"
#include "terminalstruct.h"
#include "ui_logger_rs485_view.h"

#include <QDebug>
#include <QHeaderView>
#include <QIcon>
#include <QPixmap>

#include <iterator>

// Q_INIT_RESOURCE must not be used inside a namespace, so this wrapper stands at global scope. It
// makes sure the resources are registered even when they are linked from a static library.
static void init_rs485_resources()
{
    Q_INIT_RESOURCE(rs485);
}

namespace {

// These values are compared with the record and sent to the logger as they are, so they must not
// be renumbered. The rates are not in order of speed: 3 is 5 kHz, 2 is 1 kHz.
enum Mode : uint8_t { ModeHighSpeed = 0, ModeFrame = 1, ModeRefreshDti = 2, ModeVkdSpeed = 3 };
enum Rate : uint8_t { Rate20k = 0, Rate10k = 1, Rate1k = 2, Rate5k = 3 };

// Limits in mV, used both for showing the set voltage and for writing it.
constexpr int MinVoltage = 4900;
constexpr int MaxVoltage = 6000;

} // namespace

Logger_RS485_View::Logger_RS485_View(QWidget* parent, Logger_Data_Handler_Class* data_handler, int port,
                                     AppController* controller, const QString& name)
    : QWidget(parent), AppComponentBaseClass(controller, name), ui(new Ui::Logger_RS485_View), port(port),
      facade(data_handler)
{
    // Must run before setupUi and the pixmap below, which may look up icons in these resources.
    init_rs485_resources();
    ui->setupUi(this);
    const QPixmap pencil(QStringLiteral(":/icons/pencil.png"));
    ui->pushButton_teditor->setIcon(QIcon(pencil));
    ui->pushButton_teditor->setIconSize(pencil.size());

    // The model keeps a pointer to the list inside the record, not a copy, so that list object has
    // to outlive the model.
    model = new Model_N5Tap_Channels(this, &record().ted_infos);
    ui->tableView_n5tap_channels->setModel(model);
    ui->tableView_n5tap_channels->horizontalHeader()->setStretchLastSection(true);
    ui->tableView_n5tap_channels->setColumnWidth(0, 300);
    ui->tableView_n5tap_channels->setColumnWidth(1, 200);

    ui->label_rs485_view_title->setText(QStringLiteral("RS485-%1").arg(port));

    // The port's TED editor hangs off its transparent-mode controller, which lives below the widgets.
    TedEditorWindows::install(facade->n5tap_transparent[port]);

    using F = Logger_Data_Handler_Class;
    // Connected once the widgets and the model exist, because the slots use both without checking.
    connect(facade, &F::signal_update_cfg_rs485, this, &Logger_RS485_View::slot_update_cfg);
    connect(facade, &F::signal_full_update, this, &Logger_RS485_View::full_update);
    connect(facade, &F::signal_n5tap_msg_list, this, &Logger_RS485_View::slot_receive_n5tap_msg_list);
    connect(facade, &F::signal_n5tap_TED_infos, this, &Logger_RS485_View::slot_receive_n5tap_TEDs_Block);
    connect(facade, &F::signal_rs485_infos, this, &Logger_RS485_View::slot_receive_rs485_infos);
    connect(facade, &F::signal_n5tap_infos, this, &Logger_RS485_View::slot_receive_n5tap_infos);
}

Logger_RS485_View::~Logger_RS485_View()
{
    delete ui;
}

StreamingClass_Cfg_RS485& Logger_RS485_View::record() const
{
    // Looked up on each call and returned by reference, so callers see the current record and
    // changes to its TED list take effect in place.
    return facade->terminal_struct->cfg_rs485[size_t(port)];
}

QString Logger_RS485_View::statusText(uchar status)
{
    // The position in this table is the status code, so entries may be added only at the end: 8
    // gives "session running", 19 the last text, and 20 falls through to "Unknown status 20".
    static const char* const texts[] = {"Inactive",
                                        "starting...",
                                        "enumerating channels...",
                                        "receive dti-voltage...",
                                        "receive version-info...",
                                        "receive 1-Wire uuid...",
                                        "receive channel cfg...",
                                        "starting data acquisition...",
                                        "session running",
                                        "Error, no enum reply.",
                                        "Error, no dti-voltage reply.",
                                        "Error, no version reply.",
                                        "Error, no 1-Wire reply.",
                                        "Error, no channel cfg reply.",
                                        "Error, starting aquisition.",
                                        "Error, data timeout.",
                                        "requesting channel infos...",
                                        "Error, no TED request reply.",
                                        "received N5Tap TEDs...",
                                        "Error, RS485 not powered."};
    if (status < std::size(texts))
        return QString::fromLatin1(texts[status]);
    return QStringLiteral("Unknown status %1").arg(status);
}

void Logger_RS485_View::appStateChanged(AppSta_t& state)
{
    // Settings are locked while logging or in transparent mode. The TED editor button needs a
    // connection without logging, and stays enabled in transparent mode.
    switch (state) {
    case APP_STA_DISCONN:
        ui->groupBox_cfg->setEnabled(true);
        ui->tab_3->setEnabled(true);
        ui->pushButton_teditor->setEnabled(false);
        break;
    case APP_STA_CONN_LOG_ON:
        ui->groupBox_cfg->setEnabled(false);
        ui->tab_3->setEnabled(false);
        ui->pushButton_teditor->setEnabled(false);
        break;
    case APP_STA_CONN_LOG_OFF:
        ui->groupBox_cfg->setEnabled(true);
        ui->tab_3->setEnabled(true);
        ui->pushButton_teditor->setEnabled(true);
        break;
    case APP_STA_CONN_TRANSPARENT:
        ui->groupBox_cfg->setEnabled(false);
        ui->tab_3->setEnabled(false);
        ui->pushButton_teditor->setEnabled(true);
        break;
    default: // "Connected - Init" and "Connected - Update Sent" change no enabling
        break;
    }
    // Redraws after the enabling above; when the connection is gone, this also drops the channels
    // and zeroes the measured voltage.
    slot_update_cfg(port);
}

void Logger_RS485_View::full_update()
{
    slot_update_cfg(port);
}

void Logger_RS485_View::clearTedInfos()
{
    StreamingClass_Cfg_RS485& rec = record();
    // While disconnected, every redraw comes through here; returning early spares the table a
    // reset, which would also lose the selection.
    if (rec.ted_infos.isEmpty())
        return;
    // The list is emptied first, then the model is reset, so that the table rereads a list that is
    // already empty.
    rec.clear_ted_infos();
    model->resetModel();
}

void Logger_RS485_View::slot_update_cfg(int p)
{
    if (p != port)
        return;
    const StreamingClass_Cfg_RS485& rec = record();
    if (!facade->is_connected()) {
        clearTedInfos();
        ui->lcdNumber_rs485_voltage_measured->display(0);
    }
    // The tabs are usable only while the record says that the supply output is on.
    const bool supply = rec.supply_out_enabled != 0;
    ui->label_rs485_voltage_out_status->setText(supply ? QStringLiteral("On") : QStringLiteral("Off"));
    ui->tabWidget->setEnabled(supply);
    // The logger's value as it holds it (an unsigned number of mV), even where the box's range does not reach it;
    // showing it writes nothing.
    recordfill::show(ui->spinBox_voltage_to_set, int(quint16(rec.voltage_lvl)), MinVoltage, MaxVoltage);

    const bool enabled = rec.n5tap_cfg.enabled != 0;
    ui->label_n5tap_enable_disable_status->setText(enabled ? QStringLiteral("Enabled") : QStringLiteral("Disabled"));
    ui->groupBox_n5tap_mode->setEnabled(enabled);
    ui->groupBox_n5tap_sample_rate->setEnabled(enabled);

    const uint8_t mode = rec.n5tap_cfg.mode;
    const uint8_t rate = rec.n5tap_cfg.sample_rate;
    // Offers only the rates that fit the mode: 20, 10 and 1 kHz in high speed, 10, 5 and 1 kHz in
    // ModeVkdSpeed, and 1 kHz alone in the other two.
    ui->radioButton_n5tap_hs_sample_rate_20khz->setEnabled(mode == ModeHighSpeed);
    ui->radioButton_n5tap_hs_sample_rate_10khz->setEnabled(mode == ModeHighSpeed || mode == ModeVkdSpeed);
    ui->radioButton_n5tap_hs_sample_rate_5khz->setEnabled(mode == ModeVkdSpeed);
    ui->radioButton_n5tap_hs_sample_rate_1khz->setEnabled(true);

    // setChecked emits toggled() but not clicked(), so showing the record here doesn't start the
    // click handlers and send it back. A rate that does not fit the mode shows as 1 kHz, for
    // example rate 3 in ModeHighSpeed.
    switch (mode) {
    case ModeHighSpeed:
        ui->radioButton_n5tap_hs_mode->setChecked(true);
        (rate == Rate20k   ? ui->radioButton_n5tap_hs_sample_rate_20khz
         : rate == Rate10k ? ui->radioButton_n5tap_hs_sample_rate_10khz
                           : ui->radioButton_n5tap_hs_sample_rate_1khz)
            ->setChecked(true);
        break;
    case ModeVkdSpeed:
        ui->radioButton_n5tap_hs12_mode->setChecked(true);
        (rate == Rate10k  ? ui->radioButton_n5tap_hs_sample_rate_10khz
         : rate == Rate5k ? ui->radioButton_n5tap_hs_sample_rate_5khz
                          : ui->radioButton_n5tap_hs_sample_rate_1khz)
            ->setChecked(true);
        break;
    case ModeFrame:
        ui->radioButton_n5tap_frame_mode->setChecked(true);
        ui->radioButton_n5tap_hs_sample_rate_1khz->setChecked(true);
        break;
    case ModeRefreshDti:
        ui->radioButton_n5tap_refresh_mode->setChecked(true);
        ui->radioButton_n5tap_hs_sample_rate_1khz->setChecked(true);
        break;
    default:
        break;
    }
    // The voltage column exists only in the refresh mode; setShowDti does nothing when that has
    // not changed.
    model->setShowDti(mode == ModeRefreshDti);
}

void Logger_RS485_View::on_pushButton_rs485_voltage_on_clicked()
{
    // Only sends the request; the label and tabs follow when slot_update_cfg next reads the
    // record.
    facade->cmd_write_rs485_supply_out_enabled(port, 1);
}

void Logger_RS485_View::on_pushButton_rs485_voltage_off_clicked()
{
    facade->cmd_write_rs485_supply_out_enabled(port, 0);
}

void Logger_RS485_View::on_pushButton_n5tap_enable_clicked()
{
    facade->cmd_write_n5tap_enabled(port, 1);
}

void Logger_RS485_View::on_pushButton_n5tap_disable_clicked()
{
    facade->cmd_write_n5tap_enabled(port, 0);
}

void Logger_RS485_View::on_radioButton_n5tap_hs_mode_clicked()
{
    // A click on a button that is already checked also emits clicked(), so the record is compared
    // first and an unchanged mode is not sent. The same test guards the other mode and rate
    // handlers.
    if (record().n5tap_cfg.mode != ModeHighSpeed)
        write_n5tap_mode();
}

void Logger_RS485_View::on_radioButton_n5tap_hs12_mode_clicked()
{
    if (record().n5tap_cfg.mode != ModeVkdSpeed)
        write_n5tap_mode();
}

void Logger_RS485_View::on_radioButton_n5tap_frame_mode_clicked()
{
    if (record().n5tap_cfg.mode != ModeFrame)
        write_n5tap_mode();
}

void Logger_RS485_View::on_radioButton_n5tap_refresh_mode_clicked()
{
    if (record().n5tap_cfg.mode != ModeRefreshDti)
        write_n5tap_mode();
}

void Logger_RS485_View::on_radioButton_n5tap_hs_sample_rate_20khz_clicked()
{
    // The button is already checked when this runs, so write_n5tap_mode can read the new rate from
    // the widgets.
    if (record().n5tap_cfg.sample_rate != Rate20k)
        write_n5tap_mode();
}

void Logger_RS485_View::on_radioButton_n5tap_hs_sample_rate_10khz_clicked()
{
    if (record().n5tap_cfg.sample_rate != Rate10k)
        write_n5tap_mode();
}

void Logger_RS485_View::on_radioButton_n5tap_hs_sample_rate_5khz_clicked()
{
    if (record().n5tap_cfg.sample_rate != Rate5k)
        write_n5tap_mode();
}

void Logger_RS485_View::on_radioButton_n5tap_hs_sample_rate_1khz_clicked()
{
    if (record().n5tap_cfg.sample_rate != Rate1k)
        write_n5tap_mode();
}

// Reads mode and rate together from the buttons, since one command carries both. A mode change can
// leave a rate checked that the new mode lacks, and such a rate becomes 1 kHz: going from high
// speed at 20 kHz to ModeVkdSpeed finds neither 10 nor 5 kHz checked and sends Rate1k. Frame and
// refresh modes keep the preset Rate1k whatever is checked.
void Logger_RS485_View::write_n5tap_mode()
{
    uint8_t mode = ModeHighSpeed;
    uint8_t rate = Rate1k;
    if (ui->radioButton_n5tap_frame_mode->isChecked()) {
        mode = ModeFrame;
    } else if (ui->radioButton_n5tap_refresh_mode->isChecked()) {
        mode = ModeRefreshDti;
    } else if (ui->radioButton_n5tap_hs12_mode->isChecked()) {
        mode = ModeVkdSpeed;
        rate = ui->radioButton_n5tap_hs_sample_rate_10khz->isChecked()  ? Rate10k
               : ui->radioButton_n5tap_hs_sample_rate_5khz->isChecked() ? Rate5k
                                                                        : Rate1k;
    } else {
        rate = ui->radioButton_n5tap_hs_sample_rate_20khz->isChecked()   ? Rate20k
               : ui->radioButton_n5tap_hs_sample_rate_10khz->isChecked() ? Rate10k
                                                                         : Rate1k;
    }
    facade->cmd_write_n5tap_mode(port, mode, rate, 1000);
}

void Logger_RS485_View::on_spinBox_voltage_to_set_valueChanged(int value)
{
    // Values below 4900 are ignored, not raised, so a number still being typed sends nothing;
    // larger ones are capped, so 6500 is sent as 6000.
    const int v = quint16(value);
    if (v < MinVoltage)
        return;
    const int level = qMin(v, MaxVoltage);
    // A value equal to the record's is not sent, which also keeps a value taken from the record
    // from going back as a new command.
    if (level != record().voltage_lvl)
        facade->cmd_write_rs485_voltage_lvl(port, int16_t(level));
}

void Logger_RS485_View::slot_receive_rs485_infos(int p, uchar status, uint16_t value)
{
    // Reports that arrive after the connection ended are ignored, so the voltage zeroed by
    // slot_update_cfg stays at 0.
    if (!facade->is_connected() || p != port)
        return;
    ui->lcdNumber_rs485_voltage_measured->display(int(value));
    const QString text = statusText(status);
    // A new start of the acquisition drops the old channels once; repeats of "starting..." keep the new ones.
    if (status == 1 && ui->label_n5tap_status_txt->text() != text)
        clearTedInfos();
    // The label doubles as the memory of the last status, so it may change only after the
    // comparison above.
    ui->label_n5tap_status_txt->setText(text);
}

void Logger_RS485_View::slot_receive_n5tap_msg_list(int p, QList<N5Tap_Msg_Class*> list)
{
    if (p != port)
        return;
    QList<N5Tap_TED_Info*>& infos = record().ted_infos;
    // At most 15 channels are served, matching the size of done, and never more than there are TED
    // infos.
    const int channels = qMin(15, int(infos.size()));
    bool done[15] = {};
    for (const N5Tap_Msg_Class* m : list) {
        const int c = m->channel;
        // The first message with values wins for each channel; later ones in the same list are
        // skipped. A message without values does not mark its channel as done.
        if (c >= channels || done[c] || m->values.isEmpty())
            continue;
        done[c] = true;
        // The raw value is taken as a signed 16-bit number, so 65535 counts as -1.
        infos[c]->get_physical_value(qint16(m->values.first()));
        // Repaints just the value cell, which keeps the selection and costs less than a reset with
        // each batch of live data.
        model->updateCell(c, 1);
    }
}

void Logger_RS485_View::slot_receive_n5tap_TEDs_Block(int p, int channel, QString text)
{
    if (p != port)
        return;
    QList<N5Tap_TED_Info*>& infos = record().ted_infos;
    // Channels must arrive in order, since the position in the list is the channel number. With
    // two infos, channel 2 is appended, 0 and 1 are updated if their text differs, and 3 is
    // dropped because it would leave a gap.
    const int n = infos.size();
    if (channel < n) {
        if (infos[channel]->ted_text != text)
            infos[channel]->set_ted_text(text);
    } else if (channel == n) {
        auto* info = new N5Tap_TED_Info;
        // The text is set before the info joins the list, so the table never sees an entry without
        // it.
        info->set_ted_text(text);
        infos.append(info);
        model->resetModel();
    }
}

void Logger_RS485_View::slot_receive_n5tap_infos(int p, int channel, uint16_t mV)
{
    if (p != port)
        return;
    qDebug() << "chan:" << channel << " V:" << mV;
    // Column 3 exists only while the model shows the voltage. Otherwise index() returns an invalid
    // index, setData refuses it and the voltage is not stored.
    if (channel < model->rowCount())
        model->setData(model->index(channel, 3), uint(mV), Qt::DisplayRole);
}

void Logger_RS485_View::on_pushButton_show_n5tap_details_clicked()
{
    // selectedRows() returns only rows selected in full, and the first of them is used.
    const QModelIndexList selected = ui->tableView_n5tap_channels->selectionModel()->selectedRows();
    if (selected.isEmpty())
        return;
    const int row = selected.first().row();
    if (row >= record().ted_infos.size())
        return;
    // Copied before the request, so the dialog doesn't depend on the list entry still being there
    // when the reply has come.
    const QString ted = record().ted_infos.at(row)->ted_text;
    QString moduleUuid, oneWireUuid, bootloader, firmware, hardware;
    uint8_t oneWireStatus = 0, termination = 0;
    if (!facade->cmd_get_n5tap_channel_infos(port, row, &moduleUuid, &oneWireUuid, &oneWireStatus, &termination,
                                             &bootloader, &firmware, &hardware)) {
        // Skips the box when the facade reports that the user has already been told of this
        // failure.
        if (!facade->failure_already_said())
            prompt::warning(this, QStringLiteral("Warning"),
                            QStringLiteral("Unable to read details.\r\n%1").arg(facade->last_error));
    } else {
        auto* details = new DialogN5Tap_Channel_Details(this, row, ted, moduleUuid, oneWireUuid, oneWireStatus,
                                                        termination, bootloader, firmware, hardware);
        // The dialog is shown without blocking and outlives this method, so it deletes itself once
        // closed. Its Ok button ends in reject() too, so this one signal covers that way out as
        // well.
        connect(details, &QDialog::rejected, details, &QObject::deleteLater);
        details->show();
    }
    qDebug() << "show details to channel:" << row;
}

void Logger_RS485_View::on_pushButton_teditor_clicked()
{
    facade->n5tap_transparent[port]->startTEDiting();
}

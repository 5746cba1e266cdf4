/*
 * Shows one CAN channel's stored record in widgets and writes a changed copy back through the
 * handler. The constructor fills the preset boxes, connects the timing spin boxes to the
 * read-outs, builds the filter table and loads the record last. Presets only write the spin boxes,
 * whose change signals refresh bit rate and sample point. set_cfg copies the record, overlays the
 * widgets' values, sends the copy and closes the dialog through reject(), which schedules its
 * deletion. The dialogs share one installed opener for the AIM module list.
 */
#include "dialogcan_cfg.h"

#include "can_bus_changes.h"
#include "comboboxitemdelegate.h"
#include "logger_data_handler_class.h"
#include "modelidfilterelements.h"
#include "prompter.h"
#include "streaming_frame.h"
#include "terminalstruct.h"
#include "ui_dialogcan_cfg.h"

#include <QDebug>
#include <QHeaderView>
#include <QItemSelectionModel>

#include <iterator>

// Q_INIT_RESOURCE must be used outside any namespace.
static void initCanResources()
{
    Q_INIT_RESOURCE(can);
}

namespace {

struct Timing {
    int clk_div, tseg1, tseg2, sjw;
};

// Index 0 of both preset boxes is a blank that stands for no preset.
const char* const kIsoPresetTexts[] = {" ", "20K", "50K", "100K", "125K", "250K", "500K", "1000K"};
// Row n belongs to text n of the box, so both arrays have to grow together. "1000K" is 120000 / 6
// / 20; each row after the blank puts the sample point at 75 %.
const Timing kIsoPresets[] = {{0, 0, 0, 0},   {375, 11, 4, 1}, {150, 11, 4, 1}, {75, 11, 4, 1},
                              {60, 11, 4, 1}, {30, 11, 4, 1},  {15, 11, 4, 1},  {6, 14, 5, 1}};
const char* const kFdPresetTexts[] = {" ", "250K", "500K", "1000K", "2000K", "5000K"};
const Timing kFdPresets[] = {{0, 0, 0, 0}, {30, 11, 4, 1}, {15, 11, 4, 1}, {6, 14, 5, 1}, {3, 14, 5, 1}, {2, 8, 3, 1}};

constexpr int kIsoDefaultPreset = 6; // "500K"
constexpr int kFdDefaultPreset = 2;  // "500K"

DialogCAN_Cfg::AimModulesOpener& aimModulesOpener()
{
    // The local static is created on the first call, so installing the opener does not depend on
    // the start-up order of other source files.
    static DialogCAN_Cfg::AimModulesOpener opener;
    return opener;
}

void setRemoteFrameButtons(QRadioButton* filter, QRadioButton* reject, quint8 rejected)
{
    (rejected ? reject : filter)->setChecked(true);
}

} // namespace

void DialogCAN_Cfg::set_aim_modules_opener(AimModulesOpener opener)
{
    aimModulesOpener() = std::move(opener);
}

DialogCAN_Cfg::DialogCAN_Cfg(QWidget* page, Logger_Data_Handler_Class* handler, int channel)
    : QDialog(page), channel(channel), ui(new Ui_DialogCAN_Cfg), handler(handler), page(page)
{
    initCanResources();
    ui->setupUi(this);
    setWindowTitle(QStringLiteral("CAN-%1 Configuration").arg(channel));

    for (const char* text : kIsoPresetTexts)
        ui->comboBox_can_iso_preset->addItem(QString::fromLatin1(text));
    for (const char* text : kFdPresetTexts)
        ui->comboBox_can_fd_preset->addItem(QString::fromLatin1(text));
    // These defaults last only until set_cfg_to_gui, at the end of the constructor, sets both
    // boxes to the blank.
    ui->comboBox_can_iso_preset->setCurrentIndex(kIsoDefaultPreset);
    ui->comboBox_can_fd_preset->setCurrentIndex(kFdDefaultPreset);

    for (QSpinBox* box : {ui->spinBox_clkdiv, ui->spinBox_TSEG_1, ui->spinBox_TSEG_2, ui->spinBox_SJW})
        connect(box, QOverload<int>::of(&QSpinBox::valueChanged), this, &DialogCAN_Cfg::calculate_bitrate_infos);
    for (QSpinBox* box :
         {ui->spinBox_clkdiv_fast, ui->spinBox_TSEG_1_fast, ui->spinBox_TSEG_2_fast, ui->spinBox_SJW_fast})
        connect(box, QOverload<int>::of(&QSpinBox::valueChanged), this, &DialogCAN_Cfg::calculate_fast_bitrate_infos);

    filters = new ModelIDFilterElements(this, initial_filters());
    QTableView* view = ui->tableView_filters;
    view->setModel(filters);
    view->horizontalHeader()->setStretchLastSection(true);
    // The widths can be set only after setModel: without a model the header has no sections to
    // resize.
    const int widths[] = {100, 150, 150, 150};
    for (int column = 0; column < 4; ++column)
        view->setColumnWidth(column, widths[column]);
    view->setItemDelegateForColumn(ModelIDFilterElements::ColType, new ComboBoxItemDelegate(this));
    // The view does not own its delegates; the dialog does, as their parent. One object can serve
    // both identifier columns because it keeps no data about a cell.
    auto* ids = new FilterIdItemDelegate(this);
    view->setItemDelegateForColumn(ModelIDFilterElements::ColId1, ids);
    view->setItemDelegateForColumn(ModelIDFilterElements::ColId2, ids);

    load_preset_clicked();

    connect(ui->pushButton_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->pushButton_set_ok, &QPushButton::clicked, this, &DialogCAN_Cfg::set_cfg);
    // The deletion is deferred to the event loop, so set_cfg can still return through reject()
    // after this signal.
    connect(this, &QDialog::rejected, this, &QObject::deleteLater);

    // The lock is decided once, on opening; set_cfg_to_gui does not look at it again.
    ui->groupBox_filters->setEnabled(filters_editable());
    ui->groupBox_filters->setToolTip(filters_locked_reason());

    set_cfg_to_gui();
}

DialogCAN_Cfg::~DialogCAN_Cfg()
{
    delete ui;
}

StreamingClass_Cfg_CAN& DialogCAN_Cfg::record() const
{
    // The reference leads to the live record, so callers must only read through it. channel has to
    // be a valid index of cfg_can.
    return handler->terminal_struct->cfg_can[size_t(channel)];
}

QList<StreamingClass_Cfg_CAN_Filter> DialogCAN_Cfg::initial_filters() const
{
    // Offline the table starts from what the channel's signals need; the stored list changes only with "Ok",
    // so "Cancel" leaves the user's manual filters as they were.
    if (!handler->is_connected())
        return record().get_combined_filter_list(true);
    return record().filters;
}

bool DialogCAN_Cfg::filters_editable() const
{
    return filters_locked_reason().isEmpty();
}

QString DialogCAN_Cfg::filters_locked_reason() const
{
    const StreamingClass_Cfg_CAN& r = record();
    // DBC signals are tested first, so they are the reason named when both apply.
    if (!r.dbc_signals.isEmpty())
        return QStringLiteral("The ID filters follow the DBC signals chosen for this channel; remove them to set "
                              "filters by hand.");
    const StreamingClass_A2L_CFG& cfg = r.a2l_module.get_a2l_cfg();
    // DAQ lists lock the table only if their transport is the CAN one.
    if (cfg.get_transport() == ACTIVE_A2L_IF_CCP_XCP_O_CAN && !cfg.daqs.isEmpty())
        return QStringLiteral("The ID filters follow the CCP/XCP DAQ lists of this channel; remove its measurements "
                              "to set filters by hand.");
    return QString();
}

void DialogCAN_Cfg::set_cfg_to_gui()
{
    const StreamingClass_Cfg_CAN& r = record();
    ui->checkBox_can_enabled->setChecked(r.can_enabled != 0);
    switch (r.can_mode) {
    case 0:
        ui->radioButton_can_iso->setChecked(true);
        break;
    case 1:
        ui->radioButton_can_fd_no_bitrate_switching->setChecked(true);
        break;
    default:
        ui->radioButton_can_fd_bitrate_switching->setChecked(true);
        break;
    }
    ui->checkBox_can_listen_only->setChecked(r.listen_only != 0);
    ui->checkBox_no_automatic_retransmission->setChecked(r.no_automatic_retransmission != 0);
    ui->checkBox_can_termination->setChecked(r.termination != 0);
    ui->spinBox_clkdiv->setValue(r.clkdiv);
    ui->spinBox_TSEG_1->setValue(r.tseg_1);
    ui->spinBox_TSEG_2->setValue(r.tseg_2);
    ui->spinBox_SJW->setValue(r.sjw);
    ui->spinBox_clkdiv_fast->setValue(r.clkdiv_fast);
    ui->spinBox_TSEG_1_fast->setValue(r.tseg_1_fast);
    ui->spinBox_TSEG_2_fast->setValue(r.tseg_2_fast);
    ui->spinBox_SJW_fast->setValue(r.sjw_fast);
    setRemoteFrameButtons(ui->radioButton_std_remote_frames_filter, ui->radioButton_std_remote_frames_reject,
                          r.std_remote_frames_reject);
    setRemoteFrameButtons(ui->radioButton_ext_remote_frames_filter, ui->radioButton_ext_remote_frames_reject,
                          r.ext_remote_frames_reject);
    // The stored timing need not match a preset. Index 0 makes the change slots return at once, so
    // the values just loaded stay.
    ui->comboBox_can_iso_preset->setCurrentIndex(0);
    ui->comboBox_can_fd_preset->setCurrentIndex(0);
    // Called directly because a spin box that already held the stored value has sent no change
    // signal.
    calculate_bitrate_infos();
    calculate_fast_bitrate_infos();
    ui->pushButton_aimModules->setText(QStringLiteral("AIM Modules (%1)").arg(r.get_aim_modules()->size()));
}

void DialogCAN_Cfg::load_preset_clicked()
{
    // Both boxes are applied, whichever one was used: with "500K" still chosen in the FD box, a
    // new ISO preset also writes 15, 11, 4 and 1 to the data-phase fields again.
    const int iso = ui->comboBox_can_iso_preset->currentIndex();
    if (iso > 0 && iso < int(std::size(kIsoPresets))) {
        const Timing& t = kIsoPresets[iso];
        set_can_bitrate_values(t.clk_div, t.tseg1, t.tseg2, t.sjw);
    }
    const int fd = ui->comboBox_can_fd_preset->currentIndex();
    if (fd > 0 && fd < int(std::size(kFdPresets))) {
        const Timing& t = kFdPresets[fd];
        set_can_fast_bitrate_values(t.clk_div, t.tseg1, t.tseg2, t.sjw);
    }
}

void DialogCAN_Cfg::calculate_fast_bitrate_infos()
{
    const int tseg1 = ui->spinBox_TSEG_1_fast->value();
    const int tseg2 = ui->spinBox_TSEG_2_fast->value();
    ui->doubleSpinBox_bitrate_fast->setValue(can_bit_rate_khz(ui->spinBox_clkdiv_fast->value(), tseg1, tseg2));
    ui->doubleSpinBox_sample_point_fast->setValue(can_sample_point_percent(tseg1, tseg2));
}

void DialogCAN_Cfg::calculate_bitrate_infos()
{
    const int tseg1 = ui->spinBox_TSEG_1->value();
    const int tseg2 = ui->spinBox_TSEG_2->value();
    ui->doubleSpinBox_bitrate->setValue(can_bit_rate_khz(ui->spinBox_clkdiv->value(), tseg1, tseg2));
    ui->doubleSpinBox_sample_point->setValue(can_sample_point_percent(tseg1, tseg2));
}

void DialogCAN_Cfg::set_can_bitrate_values(int clk_div, int tseg1, int tseg2, int sjw)
{
    // Each box that changes triggers a recalculation, so the read-out passes through mixed
    // timings: from "500K" to "1000K" it goes to 1250, then about 1052.6 and finally 1000 kbit/s.
    ui->spinBox_clkdiv->setValue(clk_div);
    ui->spinBox_TSEG_1->setValue(tseg1);
    ui->spinBox_TSEG_2->setValue(tseg2);
    ui->spinBox_SJW->setValue(sjw);
}

void DialogCAN_Cfg::set_can_fast_bitrate_values(int clk_div, int tseg1, int tseg2, int sjw)
{
    ui->spinBox_clkdiv_fast->setValue(clk_div);
    ui->spinBox_TSEG_1_fast->setValue(tseg1);
    ui->spinBox_TSEG_2_fast->setValue(tseg2);
    ui->spinBox_SJW_fast->setValue(sjw);
}

void DialogCAN_Cfg::on_pushButton_filter_add_clicked()
{
    if (filters->rowCount() >= StreamingClass_Cfg_CAN::kMaxFilters) {
        prompt::information(this, QStringLiteral("Filter-Limit"),
                            QStringLiteral("Filters limited to %1.").arg(StreamingClass_Cfg_CAN::kMaxFilters));
        return;
    }
    const QModelIndex current = ui->tableView_filters->currentIndex();
    // With no current cell, row + 1 is 0, the top of the table; otherwise it is the row below the
    // current one.
    const int row = current.isValid() ? current.row() : -1;
    filters->add_filter(row + 1, 0, 2, 0, 0, 0x1FFFFFFF);
}

void DialogCAN_Cfg::on_pushButton_filter_delete_clicked()
{
    const QModelIndex current = ui->tableView_filters->currentIndex();
    QItemSelectionModel* selection = ui->tableView_filters->selectionModel();
    // The current cell can outlast its selection, so a cell that is current but not highlighted
    // deletes nothing.
    if (current.isValid() && selection && selection->isSelected(current))
        filters->delete_filter(current.row());
}

void DialogCAN_Cfg::on_comboBox_can_iso_preset_currentIndexChanged(int index)
{
    // Without this test, blanking the ISO box in set_cfg_to_gui would run load_preset_clicked
    // while the FD box may still hold a preset, and that would overwrite the data-phase values
    // just loaded from the record.
    if (index != 0)
        load_preset_clicked();
}

void DialogCAN_Cfg::on_comboBox_can_fd_preset_currentIndexChanged(int index)
{
    if (index != 0)
        load_preset_clicked();
}

void DialogCAN_Cfg::clear_filter_list()
{
    // Row 0 is removed until the table is empty; the loop relies on delete_filter lowering
    // rowCount() each time. The stored record keeps its filters until set_cfg runs.
    while (filters->rowCount() > 0)
        filters->delete_filter(0);
}

void DialogCAN_Cfg::set_cfg()
{
    // Through the stored form: what the dialog does not show (signals, module, AIM rows, naming) stays as is.
    StreamingClass_Cfg_CAN next;
    // This has to come before the assignments below, which the copy would otherwise overwrite.
    recordframe::deepCopy(record(), next);

    next.can_enabled = ui->checkBox_can_enabled->isChecked() ? 1 : 0;
    if (ui->radioButton_can_iso->isChecked())
        next.can_mode = 0;
    else if (ui->radioButton_can_fd_no_bitrate_switching->isChecked())
        next.can_mode = 1;
    else
        next.can_mode = 2;

    next.listen_only = ui->checkBox_can_listen_only->isChecked() ? 1 : 0;
    // This is a notice only: the record is sent with listen-only set all the same.
    if (next.listen_only && !record().a2l_module.measurements.isEmpty())
        prompt::information(this, QStringLiteral("Listen Only"),
                            QStringLiteral("The \"Listen Only\" option is set in the CAN configuration, If using "
                                           "CCP/XCP on CAN please make sure to remove it."));

    next.no_automatic_retransmission = ui->checkBox_no_automatic_retransmission->isChecked() ? 1 : 0;
    next.termination = ui->checkBox_can_termination->isChecked() ? 1 : 0;
    // The nominal divider needs 16 bits: the "20K" preset sets 375, more than a quint8 holds. The
    // other timing fields are 8 bits wide, so their spin boxes must stay within 255.
    next.clkdiv = quint16(ui->spinBox_clkdiv->value());
    next.tseg_1 = quint8(ui->spinBox_TSEG_1->value());
    next.tseg_2 = quint8(ui->spinBox_TSEG_2->value());
    next.sjw = quint8(ui->spinBox_SJW->value());
    next.clkdiv_fast = quint8(ui->spinBox_clkdiv_fast->value());
    next.tseg_1_fast = quint8(ui->spinBox_TSEG_1_fast->value());
    next.tseg_2_fast = quint8(ui->spinBox_TSEG_2_fast->value());
    next.sjw_fast = quint8(ui->spinBox_SJW_fast->value());
    next.std_remote_frames_reject = ui->radioButton_std_remote_frames_filter->isChecked() ? 0 : 1;
    next.ext_remote_frames_reject = ui->radioButton_ext_remote_frames_filter->isChecked() ? 0 : 1;

    // The table is taken over even while its group is locked. Offline, this puts the combined list
    // it opened with into the new record.
    next.filters = filters->get_filter_list();
    qDebug() << "NEW CFG dbc-signal cnt:" << next.dbc_signals.size();

    handler->cmd_write_can_cfg(channel, next);
    // "Ok" leaves through reject() too, because only rejected() is connected to deleteLater;
    // accept() would hide the dialog but leave it alive.
    reject();
}

void DialogCAN_Cfg::on_pushButton_aimModules_clicked()
{
    const AimModulesOpener& open = aimModulesOpener();
    if (open)
        open(page);
    else
        qDebug() << "DialogCAN_Cfg: no AIM module list to open";
}

// The CAN page: construction and wiring, the refresh from the channel record, the application states and
// the channel and CCP/XCP switches.
#include "logger_can_view.h"

#include "dbc_file_parser.h"
#include "elidedtooltips.h"
#include "logger_data_handler_class.h"
#include "model_a2l_signals.h"
#include "model_can_rx_list_items.h"
#include "model_dbc_signals.h"
#include "terminalstruct.h"
#include "ui_logger_can_view.h"
#include "uiresources.h"

#include <QHeaderView>
#include <QIcon>
#include <QPixmap>

namespace {

// Widths apply from column 0 in list order; columns beyond the list keep their default. The view
// needs its model first, as a width for a column that does not exist yet is ignored. The last
// column stretches to fill the view.
void setColumnWidths(QTableView* view, std::initializer_list<int> widths)
{
    view->horizontalHeader()->setStretchLastSection(true);
    int column = 0;
    for (int width : widths)
        view->setColumnWidth(column++, width);
}

} // namespace

Logger_CAN_View::Logger_CAN_View(QWidget* parent, Logger_Data_Handler_Class* data_handler, int channel,
                                 AppController* controller, const QString& name)
    : QWidget(parent), AppComponentBaseClass(controller, name), ui(new Ui_Logger_CAN_View), can_nr(channel),
      data_handler(data_handler), a2l_loader(this)
{
    initUiResources();
    ui->setupUi(this);
    dbc_parser = std::make_unique<DBC_File_Parser>();
    last_data_length = ui->spinBox_dlc->value();

    update_channel_title();
    ui->labelLoadedA2lFileName->setText(record().a2l_module.a2l_file_name);

    // The model gets the address of the module inside the channel record, and later refreshes pass
    // no new one. The record may be overwritten in place but must not move while the page lives.
    a2l_signal_model = new Model_A2L_Signals(this, &record().a2l_module, Model_A2L_Signals::kModePage);
    ui->tableView_can_a2l->setModel(a2l_signal_model);
    setColumnWidths(ui->tableView_can_a2l, {100, 100, 160, 120, 100, 160});
    connect_a2l_model(true);
    // Column 0 still counts in the width list above, so the first visible column takes the second
    // entry.
    ui->tableView_can_a2l->hideColumn(0);
    showElidedTextAsToolTip(ui->tableView_can_a2l);

    dbc_signal_model = new Model_DBC_Signals(this, &record().dbc_signals, Model_DBC_Signals::kModeLive);
    ui->tableView_can_dbc->setModel(dbc_signal_model);
    showElidedTextAsToolTip(ui->tableView_can_dbc);
    setColumnWidths(ui->tableView_can_dbc, {100, 100, 220, 120, 100, 120, 120, 80});
    connect_dbc_model(true);
    for (int column = 0; column < dbc_signal_model->columnCount(); ++column) {
        const int field = dbc_signal_model->field_of_column(column);
        // Columns are found by field, so reordering them in the model keeps the delegate on factor
        // and offset. The view does not own the delegate; the page holds it as a member.
        if (field == Model_DBC_Signals::FieldFactor || field == Model_DBC_Signals::FieldOffset)
            ui->tableView_can_dbc->setItemDelegateForColumn(column, &delegate);
    }

    rx_list_model = new Model_CAN_Rx_List_Items(this);
    ui->tableView_can_monitor->setModel(rx_list_model);
    setColumnWidths(ui->tableView_can_monitor, {100, 100, 400, 100, 100});

    // Connected only after all three models exist, because the refresh slots use the models
    // without a null check.
    connect(data_handler, &Logger_Data_Handler_Class::signal_update_cfg_can, this,
            &Logger_CAN_View::slot_update_cfg_can);
    connect(data_handler, &Logger_Data_Handler_Class::signal_full_update, this, &Logger_CAN_View::full_update);
    connect(ui->pushButton_clear_received, &QPushButton::clicked, rx_list_model, &Model_CAN_Rx_List_Items::clear_list);
    connect(data_handler, &Logger_Data_Handler_Class::signal_can_msg_list, this,
            &Logger_CAN_View::slot_receive_can_msg_list);
    connect(data_handler, &Logger_Data_Handler_Class::signal_ccp_xcp_infos, this,
            &Logger_CAN_View::slot_receive_ccp_xcp_infos);

    const QPixmap pencil(QStringLiteral(":/icons/pencil.png"));
    ui->buttChanExpOpt->setIcon(QIcon(pencil));
    // Sized to the pixmap, since the button would otherwise scale the icon down to the style's
    // default size.
    ui->buttChanExpOpt->setIconSize(pencil.size());
    ui->buttChanExpOpt->setText(QString());

    connect(&a2l_loader, &LoadA2lAsync::loadFinished, this, &Logger_CAN_View::on_a2lFileLoadFinished);
}

Logger_CAN_View::~Logger_CAN_View()
{
    // Frees only the structure of widget pointers; the widgets are children of the page and go
    // with it.
    delete ui;
}

// Const covers the page, not the record: callers get a writable reference into the shared
// configuration. The channel number is used as an index without a range check.
StreamingClass_Cfg_CAN& Logger_CAN_View::record() const
{
    return data_handler->terminal_struct->cfg_can[size_t(can_nr)];
}

// Calls must alternate between off and on, since connecting twice would run the slot twice per
// change. Row removal switches the link off around its loop, so removing three rows sends the
// record once instead of after each row.
void Logger_CAN_View::connect_dbc_model(bool on)
{
    if (on)
        connect(dbc_signal_model, &Model_DBC_Signals::dbcModelChanged, this, &Logger_CAN_View::slotDbcModelChanged);
    else
        disconnect(dbc_signal_model, &Model_DBC_Signals::dbcModelChanged, this, &Logger_CAN_View::slotDbcModelChanged);
}

void Logger_CAN_View::connect_a2l_model(bool on)
{
    if (on)
        connect(a2l_signal_model, &Model_A2L_Signals::a2lModelChanged, this, &Logger_CAN_View::slotA2lModelChanged);
    else
        disconnect(a2l_signal_model, &Model_A2L_Signals::a2lModelChanged, this, &Logger_CAN_View::slotA2lModelChanged);
}

void Logger_CAN_View::set_editing_enabled(bool on)
{
    ui->frame_cfg->setEnabled(on);
    // Covers the first three tabs by index. widget() returns null for a missing tab, so the form
    // must keep at least three, and reordering tabs changes which ones are locked.
    for (int i = 0; i < 3; ++i)
        ui->tabWidget->widget(i)->setEnabled(on);
}

// Editing is open while disconnected or connected with logging off, and locked while logging or in
// transparent mode. Other states leave the lock as it was, but the session text and the widgets
// are refreshed for every state.
void Logger_CAN_View::appStateChanged(AppSta_t& state)
{
    switch (state) {
    case APP_STA_DISCONN:
        // Values stay in the tables after a disconnect and are only marked as stale.
        dbc_signal_model->set_live_values_stale(true);
        a2l_signal_model->set_live_values_stale(true);
        set_editing_enabled(true);
        break;
    case APP_STA_CONN_LOG_OFF:
        set_editing_enabled(true);
        break;
    case APP_STA_CONN_LOG_ON:
    case APP_STA_CONN_TRANSPARENT:
        set_editing_enabled(false);
        break;
    default:
        break;
    }
    show_session_connection();
    slot_update_cfg_can(can_nr);
}

void Logger_CAN_View::show_session_connection()
{
    // The session text describes the logger's live state: without a logger there is none to tell, and after a
    // connect it is unknown until the logger reports it.
    const QString notConnected = QStringLiteral("Not Connected");
    // The label's own text serves as the state. On a connect only "Not Connected" turns into "-",
    // so a session text already reported survives later state changes, such as logging being
    // switched on.
    QLabel* status = ui->label_ccp_status_txt;
    if (!data_handler->is_connected())
        status->setText(notConnected);
    else if (status->text() == notConnected)
        status->setText(QStringLiteral("-"));
}

void Logger_CAN_View::full_update()
{
    slot_update_cfg_can(can_nr);
}

void Logger_CAN_View::slot_update_cfg_can(int channel)
{
    // The update signal carries a channel number and reaches every page connected to it, so each
    // page drops the numbers of the others.
    if (channel != can_nr)
        return;
    const StreamingClass_Cfg_CAN& r = record();
    const StreamingClass_A2L_Module& module = r.a2l_module;
    // Receiving and transmitting need both a connected logger and an enabled channel; an enabled
    // channel without a logger leaves both groups greyed out.
    const bool live = data_handler->is_connected() && r.can_enabled != 0;
    ui->groupBox_receive->setEnabled(live);
    ui->groupBox_transmit->setEnabled(live);
    ui->label_can_enable_status->setText(r.can_enabled ? QStringLiteral("Enabled") : QStringLiteral("Disabled"));
    ui->label_ccp_enable_disable_status->setText(module.get_enabled() ? QStringLiteral("Enabled")
                                                                      : QStringLiteral("Disabled"));
    ui->label_ccp_xcp_mode->setText((module.get_a2l_cfg().daq_mode & StreamingClass_A2L_CFG::kDaqModeXcp)
                                        ? QStringLiteral("XCP Mode")
                                        : QStringLiteral("CCP Mode"));
    // Mode 0 is classic CAN, which has no FD frames, so the tick is removed as well as locked. In
    // other modes the box is only unlocked and keeps the user's choice.
    if (r.can_mode == 0) {
        ui->checkBox_fd_format->setChecked(false);
        ui->checkBox_fd_format->setEnabled(false);
    } else {
        ui->checkBox_fd_format->setEnabled(true);
    }
    // The record may have been replaced as a whole, so both tables are rebuilt from it rather than
    // patched.
    dbc_signal_model->reset_model();
    a2l_signal_model->refresh_model();
    // Open channel configuration dialogs listen to this signal and reload their widgets from the
    // record.
    emit signal_update_can_cfg_window();
    ui->labelLoadedA2lFileName->setText(module.a2l_file_name);
    update_channel_title();
    // The slot of this box listens to clicked(), which setChecked() does not emit. Otherwise each
    // refresh would send the record again, and the answer would cause the next refresh.
    ui->checkBox_SkipChecks->setChecked(module.get_option_flags() & StreamingClass_A2L_Module::kOptionInitSkipChecks);
}

// Reads the name from the record, so a rename must be stored before the call: channel 3 named
// Engine gives "CAN-3-Engine", and without a name "CAN-3".
void Logger_CAN_View::update_channel_title()
{
    QString title = QStringLiteral("CAN-%1").arg(can_nr);
    const QString custom = record().get_ch_group_custom_name();
    if (!custom.isEmpty())
        title += QLatin1Char('-') + custom;
    ui->label_can_view_title->setText(title);
}

void Logger_CAN_View::on_pushButton_can_enable_clicked()
{
    data_handler->cmd_write_can_enabled(can_nr, 1);
}

void Logger_CAN_View::on_pushButton_can_disable_clicked()
{
    data_handler->cmd_write_can_enabled(can_nr, 0);
}

void Logger_CAN_View::on_pushButton_ccp_enable_clicked()
{
    data_handler->cmd_write_ccp_xcp_enabled(can_nr, 1);
    // Drops the error of the earlier session so it is not taken for one of the session now
    // starting.
    ui->label_last_ccp_error_code->clear();
}

void Logger_CAN_View::on_pushButton_ccp_disable_clicked()
{
    data_handler->cmd_write_ccp_xcp_enabled(can_nr, 0);
    ui->label_last_ccp_error_code->clear();
}

// Changes one bit and keeps the other option flags, then sends the whole channel record. Unlike
// edits in the signal tables, this leaves the manual acceptance filters untouched.
void Logger_CAN_View::on_checkBox_SkipChecks_clicked()
{
    StreamingClass_A2L_Module& module = record().a2l_module;
    quint32 flags = module.get_option_flags();
    if (ui->checkBox_SkipChecks->isChecked())
        flags |= StreamingClass_A2L_Module::kOptionInitSkipChecks;
    else
        flags &= ~StreamingClass_A2L_Module::kOptionInitSkipChecks;
    module.set_option_flags(flags);
    data_handler->cmd_write_can_cfg(can_nr, record());
}

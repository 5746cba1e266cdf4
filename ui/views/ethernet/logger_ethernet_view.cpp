/*
 * Wires the Ethernet page to the data handler and keeps its widgets in step with the port's
 * record. Control runs in a loop: a click handler edits the record or passes a new value to a
 * cmd_write_ call, and full_update() repaints the page from the record when the data handler
 * reports a change or the application state moves. The record belongs to the data handler's
 * terminal structure, so an edit made here is at once what other readers of that structure see.
 */
#include "logger_ethernet_view.h"

#include "dialog_eth_cfg.h"
#include "dialogcanexpoptscfg.h"
#include "elidedtooltips.h"
#include "logger_data_handler_class.h"
#include "model_a2l_signals.h"
#include "terminalstruct.h"
#include "ui_logger_ethernet_view.h"
#include "uiresources.h"
#include "visible_prefix_delegate.h"

#include <QHeaderView>
#include <QPixmap>

Logger_Ethernet_View::Logger_Ethernet_View(QWidget* parent, Logger_Data_Handler_Class* data_handler, int port,
                                           AppController* controller, const QString& name)
    : QWidget(parent), AppComponentBaseClass(controller, name), ui(new Ui_Logger_Ethernet_View), port(port),
      data_handler(data_handler), a2lLoader(this), tunnelingNfoDialog(this),
      sniffingNfoDialog(this, QStringLiteral("Sniffing Status - ETH-%1").arg(port))
{
    initUiResources(); // the form's cog and the pencil below
    ui->setupUi(this);
    update_channel_title();

    // The signal model gets the address of the module inside the working record, not a module of
    // the page's own. record() needs data_handler, which the initializer list has already set.
    signalModel = new Model_A2L_Signals(this, &record().get_a2l_module(), Model_A2L_Signals::kModePage);
    QTableView* a2l = ui->tableView_eth_a2l;
    a2l->setModel(signalModel);
    a2l->horizontalHeader()->setStretchLastSection(true);
    const int a2lWidths[] = {100, 100, 160, 120, 100, 160};
    for (int c = 0; c < 6; ++c)
        a2l->setColumnWidth(c, a2lWidths[c]);
    connect(signalModel, &Model_A2L_Signals::a2lModelChanged, this, &Logger_Ethernet_View::slotA2lModelChanged);
    a2l->hideColumn(0);
    showElidedTextAsToolTip(a2l);

    // A unique connection is refused if the same signal and slot are already joined, so a report
    // can't run a slot twice.
    const auto unique = Qt::UniqueConnection;
    using F = Logger_Data_Handler_Class;
    using P = Logger_Ethernet_View;
    // These signals come for whichever port is concerned; the slots that take a port number
    // compare it with the page's own.
    connect(data_handler, &F::signal_update_cfg_ethernet, this, &P::slot_update_cfg_ethernet, unique);
    connect(data_handler, &F::signal_full_update, this, &P::full_update, unique);
    connect(data_handler, &F::signal_ethernet_frame_list, this, &P::slot_receive_eth_frameList, unique);
    connect(data_handler, &F::sigEthXcpNfos, this, &P::slotEthXcpNfos, unique);
    connect(data_handler, &F::sigEthTunnelingMsgList, this, &P::slotReceiveTunnelingMsgs, unique);
    connect(data_handler, &F::sigEthHSFZNfo, this, &P::slotReceiveEthHSFZNfo, unique);
    connect(data_handler, &F::sigEthMirroringNfo, this, &P::slotReceiveEthMirroringNfo, unique);
    daqViewOpen = false;

    QTableView* tunneling = ui->tableViewTunneling;
    tunneling->setModel(&tunnelingModel);
    tunneling->setColumnWidth(1, 125);
    tunneling->setColumnWidth(2, 100);
    tunneling->setColumnWidth(0, 150);
    tunneling->horizontalHeader()->setSectionResizeMode(ModelRawTunnelingMsgs::ColRawMessage, QHeaderView::Stretch);
    ui->tableViewMirroring->setModel(&packetModel);
    // The view does not take ownership of a column delegate, so the table is passed as its parent
    // to have it deleted along with the table.
    ui->tableViewMirroring->setItemDelegateForColumn(ModelPcapPackets::ColRawMessage,
                                                     new VisiblePrefixDelegate(ui->tableViewMirroring));

    ui->pushButtTunnelingFallbackIp->setEnabled(true);
    ui->pushButton_eth_configuration->setEnabled(false);
    ui->labelLoadedA2lFileName->setText(record().get_a2l_module().a2l_file_name);

    const QPixmap pencil(QStringLiteral(":/icons/pencil.png"));
    ui->buttCustomExpOpt->setIcon(QIcon(pencil));
    ui->buttCustomExpOpt->setIconSize(pencil.size());
    ui->buttCustomExpOpt->setText(QString());

    connect(&a2lLoader, &LoadA2lAsync::loadFinished, this, &P::on_a2lFileLoadFinished);
}

Logger_Ethernet_View::~Logger_Ethernet_View()
{
    delete ui;
}

StreamingClass_Cfg_Ethernet& Logger_Ethernet_View::record() const
{
    // The logger has one Ethernet record, that of port 0.
    return data_handler->terminal_struct->cfg_ethernet;
}

// Logging and transparent mode lock the configuration frame and the tabs as a whole; the
// disconnected and log-off states unlock them. In Qt a child enabled inside a disabled parent
// stays disabled, so the full_update() at the end can't reopen single controls within a locked
// area.
void Logger_Ethernet_View::appStateChanged(AppSta_t& state)
{
    switch (state) {
    case APP_STA_CONN_LOG_ON:
    case APP_STA_CONN_TRANSPARENT:
        ui->frame_cfg->setEnabled(false);
        ui->tabWidget->setEnabled(false);
        break;
    case APP_STA_DISCONN:
        // Values received before the disconnect are no longer current, so they are marked stale
        // here; the other states leave that mark alone.
        signalModel->set_live_values_stale(true);
        ui->frame_cfg->setEnabled(true);
        ui->tabWidget->setEnabled(true);
        break;
    case APP_STA_CONN_LOG_OFF:
        ui->frame_cfg->setEnabled(true);
        ui->tabWidget->setEnabled(true);
        break;
    default:
        break;
    }
    full_update();
}

void Logger_Ethernet_View::slot_update_cfg_ethernet(int n)
{
    if (n == port)
        full_update();
}

// Repaints the page from the record. The check boxes are set with setChecked(), which does not
// emit clicked(), so a refresh doesn't run the click handlers and send the configuration back. The
// order of the steps matters, because later ones override what earlier ones set, as with the HSFZ
// activation box.
void Logger_Ethernet_View::full_update()
{
    StreamingClass_Cfg_Ethernet& r = record();
    const StreamingClass_A2L_Module& module = r.get_a2l_module();
    const StreamingClass_Cfg_Ethernet_HSFZ& hsfz = r.get_hsfz_cfg();
    const quint8 selection = r.get_module_selection();
    QPushButton* const enableButtons[] = {ui->pushButtonEnTun, ui->pushButtonEnMirr, ui->pushButtonDisTun,
                                          ui->pushButtonDisMirr};

    // 1. Module selection.
    if (selection == 0) {
        ui->pushButton_eth_configuration->setEnabled(false);
        ui->checkBoxModuleXCP->setChecked(false);
        ui->checkBoxModuleHSFZ->setChecked(false);
        for (QWidget* w :
             {static_cast<QWidget*>(ui->pushButton_xcp_enable), static_cast<QWidget*>(ui->pushButton_xcp_disable),
              static_cast<QWidget*>(ui->chkBoxActivateHsfz), static_cast<QWidget*>(ui->tabWidgetTunnelingMirroring),
              static_cast<QWidget*>(ui->pushButtTunnelingStatus)})
            w->setEnabled(false);
        ui->labelTunnelingStatus->setText(QStringLiteral("-"));
    } else {
        if (selection & StreamingClass_Cfg_Ethernet::kSelectXcp) {
            ui->pushButton_xcp_enable->setEnabled(true);
            ui->pushButton_xcp_disable->setEnabled(true);
            ui->pushButton_show_daq_list->setEnabled(true);
            ui->checkBoxModuleXCP->setChecked(true);
        } else {
            ui->checkBoxModuleXCP->setChecked(false);
        }
        // The selection is a set of bits, so XCP and HSFZ can both be on; each is tested on its
        // own and not by comparing the whole value.
        const bool hsfzSelected = selection & StreamingClass_Cfg_Ethernet::kSelectHsfz;
        if (hsfzSelected) {
            ui->pushButtTunnelingStatus->setEnabled(true);
            ui->tabWidgetTunnelingMirroring->setEnabled(true);
        }
        ui->checkBoxModuleHSFZ->setChecked(hsfzSelected);
        for (QPushButton* b : enableButtons)
            b->setEnabled(hsfzSelected);
        ui->chkBoxActivateHsfz->setEnabled(true);
    }

    // 2. and 3. The HSFZ activation.
    const bool tunneling = hsfz.get_tunneling_enabled();
    const bool mirroring = hsfz.get_mirroring_enabled();
    // The activation can be changed by hand only while tunnelling and mirroring are both off. This
    // comes after the module selection step and replaces the enabled state set there.
    ui->chkBoxActivateHsfz->setEnabled(!tunneling && !mirroring);
    switch (module.get_hsfz_activation()) {
    case 1:
        ui->chkBoxActivateHsfz->setText(QStringLiteral("Activate HSFZ"));
        ui->chkBoxActivateHsfz->setChecked(true);
        break;
    // Value 2 means the activation is still awaited: the box is unticked and locked even if the
    // line above has just enabled it. Value 1 shows as ticked, other values as unticked.
    case 2:
        ui->chkBoxActivateHsfz->setText(QStringLiteral("Wait for HSFZ activation."));
        ui->chkBoxActivateHsfz->setEnabled(false);
        ui->chkBoxActivateHsfz->setChecked(false);
        break;
    default:
        ui->chkBoxActivateHsfz->setText(QStringLiteral("Activate HSFZ"));
        ui->chkBoxActivateHsfz->setChecked(false);
        break;
    }

    // 4. XCP enable.
    const bool xcpEnabled = module.get_enabled() != 0;
    ui->label_xcp_enable_disable_status->setText(xcpEnabled ? QStringLiteral("Enabled") : QStringLiteral("Disabled"));
    // Signals can't be removed and no other A2L file loaded while XCP is enabled; disabling it
    // frees both buttons.
    ui->pushButton_remove_selected_a2l_measurement->setEnabled(!xcpEnabled);
    ui->pushButton_load_a2l_file->setEnabled(!xcpEnabled);
    // The XCP state is the logger's live state: none without a logger, unknown after a connect until it reports.
    const QString notConnected = QStringLiteral("Not Connected");
    const bool connected = data_handler->is_connected();
    if (!connected)
        show_xcp_status(notConnected);
    else if (!xcpEnabled || ui->label_xcp_status->text() == notConnected)
        show_xcp_status(QStringLiteral("-"));

    // 5. Tunnelling and mirroring enables.
    ui->labelTunEnSta->setText(tunneling ? QStringLiteral("Enabled") : QStringLiteral("Disabled"));
    ui->labelMirrEnSta->setText(mirroring ? QStringLiteral("Enabled") : QStringLiteral("Disabled"));
    // The tunnelling status label serves both functions, so it is cleared only when both are off.
    // With mirroring off and tunnelling on, it keeps its text while the sniffer state and packet
    // counter are reset.
    if (!mirroring) {
        if (!tunneling)
            ui->labelTunnelingStatus->setText(QStringLiteral("-"));
        ui->labelPcapSniffSta->setText(QStringLiteral("-"));
        ui->lcdPacketCounter->display(0);
    }
    // Without a logger both status texts are out of date, whatever the enables in the record say.
    // The packet counter is not touched here and keeps its last number.
    if (!connected) {
        ui->labelTunnelingStatus->setText(QStringLiteral("-"));
        ui->labelPcapSniffSta->setText(QStringLiteral("-"));
    }

    // 6. to 10.
    ui->pushButtTunnelingFallbackIp->setText(hsfz.get_fallback_ip_address());
    switch (module.get_a2l_cfg().get_transport()) {
    case ACTIVE_A2L_IF_XCP_O_UDP:
        ui->label_xcp_prot_mode->setText(QStringLiteral("UDP"));
        break;
    case ACTIVE_A2L_IF_XCP_O_TCP:
        ui->label_xcp_prot_mode->setText(QStringLiteral("TCP"));
        break;
    default:
        ui->label_xcp_prot_mode->setText(QStringLiteral("-"));
        break;
    }
    signalModel->refresh_model();
    ui->labelLoadedA2lFileName->setText(module.a2l_file_name);
    update_channel_title();
    const quint32 options = hsfz.get_option_flags();
    // Each box shows one bit of the flags: a value of 0x2 ticks skip discovery and leaves live
    // data unticked.
    ui->checkBox_skipDiscovery->setChecked(options & HsfzOptionSkipDiscovery);
    ui->checkBox_LiveData->setChecked(options & HsfzOptionLiveData);
}

// For port 0 and the custom name "Body" the title is "ETH-0-Body"; with an empty name it is just
// "ETH-0". Called by the constructor and by each full_update().
void Logger_Ethernet_View::update_channel_title()
{
    QString title = QStringLiteral("ETH-%1").arg(port);
    const QString custom = record().get_ch_group_custom_name();
    if (!custom.isEmpty())
        title += QStringLiteral("-") + custom;
    ui->label_eth_view_title->setText(title);
}

void Logger_Ethernet_View::on_checkBoxModuleXCP_clicked()
{
    select_modules();
}

void Logger_Ethernet_View::on_checkBoxModuleHSFZ_clicked()
{
    select_modules();
}

// Builds the selection from both boxes, whichever was clicked, since the command takes the
// complete value. With XCP unticked and HSFZ ticked, it starts at kSelectXcp, drops to 0 and ends
// as kSelectHsfz. Deselecting a module also switches off what depends on it in the record: the XCP
// enable, or tunnelling and mirroring.
void Logger_Ethernet_View::select_modules()
{
    StreamingClass_Cfg_Ethernet& r = record();
    StreamingClass_Cfg_Ethernet_HSFZ& hsfz = r.get_hsfz_cfg();
    quint8 selection = StreamingClass_Cfg_Ethernet::kSelectXcp;
    if (!ui->checkBoxModuleXCP->isChecked()) {
        selection = 0;
        r.get_a2l_module().set_enabled(0);
    }
    if (ui->checkBoxModuleHSFZ->isChecked()) {
        selection |= StreamingClass_Cfg_Ethernet::kSelectHsfz;
        // With tunnelling or mirroring on, the activation goes to the waiting value 2, which
        // full_update() shows as a locked box. With both off it stays as it was.
        if (hsfz.get_tunneling_enabled() || hsfz.get_mirroring_enabled())
            r.get_a2l_module().set_hsfz_activation(2);
    } else {
        r.get_a2l_module().set_hsfz_activation(1);
        hsfz.set_tunneling_enabled(false);
        hsfz.set_mirroring_enabled(false);
    }
    // The new selection is only passed to the command and not stored in the record here, while the
    // dependent fields above have already been changed in it.
    data_handler->cmd_write_eth_module_selection(port, selection);
}

void Logger_Ethernet_View::on_pushButton_eth_configuration_clicked()
{
    // The button stays disabled (constructor and refresh), so this runs only when called directly.
    auto* view = new DialogETH_Cfg(this);
    view->show();
}

void Logger_Ethernet_View::on_buttCustomExpOpt_clicked()
{
    // open() returns at once, so the dialog has to live on the heap; the page is passed to it as
    // its parent.
    auto* dialog = new DialogCanExpOptsCfg(this);
    dialog->open();
}

// Changes one bit and keeps the others, because the flags are written back as a whole: from 0x3,
// clearing 0x1 gives 0x2; from 0x1, setting 0x2 gives 0x3. Unlike the module selection, the new
// value goes into the record first and then the entire record is sent.
void Logger_Ethernet_View::set_option_bit(uint32_t bit, bool on)
{
    StreamingClass_Cfg_Ethernet& r = record();
    StreamingClass_Cfg_Ethernet_HSFZ& hsfz = r.get_hsfz_cfg();
    const quint32 flags = hsfz.get_option_flags();
    hsfz.set_option_flags(on ? flags | bit : flags & ~bit);
    data_handler->cmd_write_eth_cfg(port, r);
}

void Logger_Ethernet_View::on_checkBox_LiveData_clicked()
{
    // clicked() arrives after the box has toggled, so isChecked() is already the state the user
    // wants.
    set_option_bit(HsfzOptionLiveData, ui->checkBox_LiveData->isChecked());
}

void Logger_Ethernet_View::on_checkBox_skipDiscovery_clicked()
{
    set_option_bit(HsfzOptionSkipDiscovery, ui->checkBox_skipDiscovery->isChecked());
}

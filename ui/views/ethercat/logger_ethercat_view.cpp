/*
 * Runs the page of one EtherCAT record: buttons and the rate box become typed writes or text
 * commands, and the facade's signals come back as table, label and status updates. A changed
 * record arrives at slot_update_cfg(), which refills the configured tables and the rate box. Live
 * data takes another path: it passes a throttle shared by all pages, is decoded into the record,
 * and then just the two value columns are reported. Discovery reads the slave count before it
 * clears anything, then rebuilds the record in place and writes it. The slaves found on the bus
 * are kept in a separate list that the page owns.
 */
#include "logger_ethercat_view.h"

#include "cmd_handler_class.h"
#include "cmd_response.h"
#include "elidedtooltips.h"
#include "ethercat_live_values.h"
#include "logger_data_handler_class.h"
#include "model_ethercat.h"
#include "prompter.h"
#include "recordfill.h"
#include "terminalstruct.h"
#include "ui_logger_ethercat_view.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QHeaderView>

namespace {

// The sample rates, in Hz, that can be set here (the form's range).
constexpr int kLowestSampleRate = 10;
constexpr int kHighestSampleRate = 20000;

// The live-data throttle, shared by every page of this class (there is one).
struct LiveThrottle {
    // An empty function stands for the default clock, which throttle() puts in at its next call.
    std::function<qint64()> clock;
    bool started = false;
    // Clock time in ms of the block that opened the current interval.
    qint64 last = 0;
};

// Hands out the one throttle, built at the first call. An empty clock, at first use or after
// set_live_clock() was given none, is replaced here, so a caller may use t.clock() without a
// check.
LiveThrottle& throttle()
{
    static LiveThrottle t;
    if (!t.clock) {
        static QElapsedTimer since_start;
        // The timer runs on through later clock changes; a second start would set its time back to
        // 0.
        if (!since_start.isValid())
            since_start.start();
        t.clock = [] { return since_start.elapsed(); };
    }
    return t;
}

// The logger's numbers are decimal, and anything else, or anything beyond 32 bits, counts as 0.
qint32 to_int32(const QString& text)
{
    // "42" gives 42, while "0x2A", an empty text and "2147483648", one above the largest signed
    // value, give 0. A caller cannot tell an unreadable field from a real 0.
    bool ok = false;
    const qint32 v = text.toInt(&ok, 10);
    return ok ? v : 0;
}

} // namespace

// The facade and its terminal_struct must exist already, because the models keep pointers into
// them. All three models are built before the facade's signals are connected, since the slots use
// them without a null check.
Logger_EtherCAT_View::Logger_EtherCAT_View(QWidget* parent, Logger_Data_Handler_Class* data_handler,
                                           int interface_index, AppController* controller, const QString& name)
    : QWidget(parent), AppComponentBaseClass(controller, name), ui(new Ui::Logger_ethercat_View),
      ethercat_nr(interface_index), facade(data_handler)
{
    // setupUi() also connects the on_<object>_<signal> slots by name. They have no connect()
    // below, so renaming a widget in the form or a slot here cuts the link without a compile
    // error.
    ui->setupUi(this);
    signals_model = new Model_EtherCAT_Signals(this, facade->terminal_struct);
    ui->tableView_ecat_signals->setModel(signals_model);
    ui->tableView_ecat_signals->horizontalHeader()->setStretchLastSection(true);
    ui->tableView_ecat_signals->setItemDelegateForColumn(Model_EtherCAT_Signals::COL_MDF4,
                                                         new CheckBoxItemDelegate(ui->tableView_ecat_signals));
    // This points at the record's own list, not a copy, so both slave models see a rebuilt list
    // after a plain reset.
    QList<StreamingClass_EtherCAT_Slave*>* configured = &facade->terminal_struct->cfg_ethercat[0].slave_list;
    configured_slaves_model = new Model_EtherCAT_Slaves(this, configured);
    ui->tableView_ecat_slaves->setModel(configured_slaves_model);
    ui->tableView_ecat_slaves->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // The second list puts this model in comparison mode, where bus slaves are coloured against
    // the configured ones. It keeps the address of the member current_slaves, which is refilled in
    // place for that reason.
    current_slaves_model = new Model_EtherCAT_Slaves(this, &current_slaves, configured);
    ui->tableView_ecat_slaves_current->setModel(current_slaves_model);
    ui->tableView_ecat_slaves_current->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    for (QTableView* table : {ui->tableView_ecat_signals, ui->tableView_ecat_slaves, ui->tableView_ecat_slaves_current})
        showElidedTextAsToolTip(table);

    // This signal carries a record number, and the slot drops numbers other than the page's own.
    // The full update below carries none to the page and goes through full_update(), which
    // supplies it.
    connect(facade, &Logger_Data_Handler_Class::signal_update_cfg_ethercat, this,
            &Logger_EtherCAT_View::slot_update_cfg);
    connect(facade, &Logger_Data_Handler_Class::signal_full_update, this, &Logger_EtherCAT_View::full_update);
    connect(facade, &Logger_Data_Handler_Class::signal_ethercat_infos, this,
            &Logger_EtherCAT_View::slot_receive_ethercat_infos);
    connect(facade, &Logger_Data_Handler_Class::signal_ethercat_data_prot, this,
            &Logger_EtherCAT_View::slot_receive_ethercat_prot);
    connect(signals_model, &Model_EtherCAT_Signals::signal_term_struct_transfer_requested, this,
            &Logger_EtherCAT_View::slot_term_struct_transfer_requested);
}

// The page owns the slaves in current_slaves, which are plain objects without a Qt parent. Models
// and widgets are children of the page and go later, with the QWidget base.
Logger_EtherCAT_View::~Logger_EtherCAT_View()
{
    clear_current_slaves();
    delete ui;
}

// Looks the record up anew at each call and returns a reference, so a change made through it lands
// directly in the facade's working configuration. ethercat_nr must be a valid index.
StreamingClass_Cfg_EtherCAT& Logger_EtherCAT_View::record() const
{
    return facade->terminal_struct->cfg_ethercat[size_t(ethercat_nr)];
}

// Locks or frees the tabs according to the connection state, then refreshes the page from the
// record, also for states the switch passes over.
void Logger_EtherCAT_View::appStateChanged(AppSta_t& state)
{
    switch (state) {
    case APP_STA_DISCONN:
        // The last values stay readable but are marked as old. The next live block that passes the
        // throttle lifts the mark through update_column().
        signals_model->set_live_values_stale(true);
        ui->tabWidget->setEnabled(true);
        break;
    case APP_STA_CONN_LOG_OFF:
        ui->tabWidget->setEnabled(true);
        break;
    case APP_STA_CONN_LOG_ON:
    case APP_STA_CONN_TRANSPARENT:
        // Recording and transparent mode lock the whole tab widget, so the configuration cannot be
        // edited from here meanwhile.
        ui->tabWidget->setEnabled(false);
        break;
    default:
        break;
    }
    full_update();
    updateEnabledWidgets();
}

// Sets the widgets that need a logger by the facade's connection, not by the state passed to
// appStateChanged().
void Logger_EtherCAT_View::updateEnabledWidgets()
{
    const bool on = facade->is_connected();
    for (QWidget* w :
         {static_cast<QWidget*>(ui->control_sampling_spinBox), static_cast<QWidget*>(ui->pushButton_ecat_disable),
          static_cast<QWidget*>(ui->pushButton_ecat_enable), static_cast<QWidget*>(ui->pushButton_show_ecat_slaves),
          static_cast<QWidget*>(ui->pushButton_ecat_reset)})
        w->setEnabled(on);
    // While connected the text is left alone, because it then shows the master's state from
    // slot_receive_ethercat_infos().
    if (!on)
        ui->info_status_txt->setText(QStringLiteral("Not Connected"));
}

void Logger_EtherCAT_View::full_update()
{
    slot_update_cfg(ethercat_nr);
}

// Brings the page in line with the record, which must hold its new content already: the two resets
// make the views read it again at once.
void Logger_EtherCAT_View::slot_update_cfg(int nr)
{
    if (nr != ethercat_nr)
        return;
    // A record from the logger replaces the slaves and signals the tables show.
    signals_model->update_model();
    configured_slaves_model->update_model();
    const StreamingClass_Cfg_EtherCAT& r = record();
    ui->label_ecat_enable_disable_status->setText(r.enabled ? QStringLiteral("Enabled") : QStringLiteral("Disabled"));
    ui->info_sampling_lcd->display(int(r.sample_rate));
    // Showing the logger's rate writes nothing, whatever the box's range; an edit under way is overtaken by it.
    recordfill::show(ui->control_sampling_spinBox, int(r.sample_rate), kLowestSampleRate, kHighestSampleRate);
    // Cleared after the box is filled, so that a valueChanged caused by the filling, should one
    // come, leaves nothing to send.
    pending_sample_rate = 0;
}

void Logger_EtherCAT_View::on_pushButton_ecat_enable_clicked()
{
    // The status label is not touched here; it follows the record's enabled field in
    // slot_update_cfg().
    facade->cmd_write_ethercat_enabled(ethercat_nr, 1);
}

void Logger_EtherCAT_View::on_pushButton_ecat_disable_clicked()
{
    facade->cmd_write_ethercat_enabled(ethercat_nr, 0);
}

// Just remembers the rate while the user types or steps. The write waits for editingFinished, so
// intermediate values such as the 1 and 10 of 1000 are not sent.
void Logger_EtherCAT_View::on_control_sampling_spinBox_valueChanged(int arg1)
{
    pending_sample_rate = quint16(arg1);
}

// Sends the remembered rate once the edit is over. A pending rate of 0 means that nothing was
// edited since the last write or record update.
void Logger_EtherCAT_View::on_control_sampling_spinBox_editingFinished()
{
    // Leaving the field unchanged sends nothing (and never a rate the spin box did not report).
    if (pending_sample_rate == 0 || pending_sample_rate == record().sample_rate)
        return;
    // From a rate outside what can be set here (the logger's own), an edit goes into the range.
    const int rate = recordfill::bounded(ui->control_sampling_spinBox, pending_sample_rate);
    // Qt can emit editingFinished twice for one edit, on Return and again when the focus leaves.
    // Clearing the rate before the write makes the second call return at the top.
    pending_sample_rate = 0;
    // Bounding can lead back to the present rate: if 25000 is brought down to 20000 and the record
    // holds 20000, there is nothing to write.
    if (rate != record().sample_rate)
        facade->cmd_write_ethercat_sample_rate(ethercat_nr, quint16(rate));
}

// Maps the master's state code to its label. slot_receive_ethercat_infos() tests the same codes 2,
// 3 and 9 as plain numbers, so a changed code has to be changed in both places.
QString Logger_EtherCAT_View::stateText(uchar masterState)
{
    switch (masterState) {
    case 1:
        return QStringLiteral("Init");
    case 2:
        return QStringLiteral("Operational");
    case 3:
        return QStringLiteral("Error");
    case 9:
        return QStringLiteral("Standby-None");
    default:
        return QStringLiteral("Undefined");
    }
}

QString Logger_EtherCAT_View::errorText(quint16 lastErrEnum)
{
    // The position is the code minus 300, so the order matters: 306 reads entry 6,
    // ERRI_ECM_STATE_UNKNOWN. A code without a text keeps its place as a null entry; leaving it
    // out would shift all texts after it.
    static const char* const texts[] = {"ERRI_NO_SOCKET_CONNECTION",
                                        "ERRI_NO_SLAVE_FOUND",
                                        "ERRI_NO_IOS_FOUND",
                                        "SLAVE SIGNAL CHECK FAILED",
                                        "ERRI_NOT_ALL_SLAVES_REACHED_OP",
                                        "ERRI_OVERRUN_EC_MAX_PDOS",
                                        "ERRI_ECM_STATE_UNKNOWN",
                                        "ERRI_OVERRUN_DATA_FROM_ALL_SLAVES_BYTE_SIZE",
                                        "ERRI_OVERRUN_MAX_SLAVES",
                                        "ERRI_SLAVES_DIDNT_REACHED_OP_AT_INIT",
                                        "WORKNG COUNTER TOO LOW",
                                        "ERRI_SLAVE_RESCUE_NOT_POSSIBLE",
                                        "ERRI_SLAVE_DOESNT_EXIST",
                                        "ERRI_TXPDO_INDEX_OVERFLOW",
                                        "ERRI_SLAVE_IS_IN_SAFE_OP_AND_ERRORSTATE",
                                        "ERRI_SLAVE_IS_IN_SAFE_OP",
                                        "ERRI_SLAVE_LOST_TIMEOUT",
                                        "ERRI_SLAVE_LOST",
                                        "ERRI_ETH_PHY_INIT_FAILED",
                                        "ERRI_ETH_PHY_AUTONEG_FAILED",
                                        "ERRI_ETH_PHY_SETLINK_FAILED",
                                        nullptr /* 321 */,
                                        "ERRI_GMAC_OVERRUN_TX_BUFFER",
                                        "ERRI_GMAC_OVERRUN_RX_BUFFER",
                                        "ERRI_GMAC_TIMEOUT_TX",
                                        "ERRI_GMAC_TX_BUSY",
                                        "ERRI_GMAC_PARAM_TX",
                                        "ERRI_GMAC_INVALID_TX",
                                        "ERRI_GMAC_PARAM_RX",
                                        "ERRI_GMAC_RX_ERROR",
                                        "ERRI_GMAC_SIZE_TOO_SMALL_RX",
                                        "ERRI_GMAC_RX_NO_DATA",
                                        "ERRI_GMAC_TIMEOUT_RX",
                                        "ERRI_GMAC_INVALID_RX",
                                        "ERRI_REC_STATUS_UNKNOWN_RX",
                                        "Check the Cabling - Detached?",
                                        "ERRI_EC_ERR_TYPE_SDO_ERROR",
                                        "ERRI_EC_ERR_TYPE_EMERGENCY",
                                        "ERRI_EC_ERR_TYPE_PACKET_ERROR",
                                        "ERRI_EC_ERR_TYPE_SDOINFO_ERROR",
                                        "ERRI_EC_ERR_TYPE_FOE_ERROR",
                                        "ERRI_EC_ERR_TYPE_FOE_BUF2SMALL",
                                        "ERRI_EC_ERR_TYPE_FOE_PACKETNUMBER",
                                        "ERRI_EC_ERR_TYPE_SOE_ERROR",
                                        "ERRI_EC_ERR_TYPE_MBX_ERROR",
                                        "ERRI_EC_ERR_TYPE_FOE_FILE_NOTFOUND",
                                        "ERRI_EC_ERR_TYPE_UNKNOWN",
                                        "SLAVE ORDER IS INCORRECT"};
    static_assert(sizeof texts / sizeof texts[0] == 48, "codes 300 to 347");
    if (lastErrEnum == 0)
        return QStringLiteral("No errors.");
    // The null test sends 321 on to the last line, which gives "Unknown ERRI = 321", the same as
    // for a code outside the table.
    if (lastErrEnum >= 300 && lastErrEnum <= 347 && texts[lastErrEnum - 300])
        return QString::fromLatin1(texts[lastErrEnum - 300]);
    return QStringLiteral("Unknown ERRI = %1").arg(lastErrEnum);
}

// Shows the master's state and decides which discovery buttons make sense in it. The record number
// and the last parameter are not used.
void Logger_EtherCAT_View::slot_receive_ethercat_infos(int, uchar masterState, quint16 workingCounter,
                                                       quint16 lastErrEnum, quint8)
{
    const char* colour = masterState == 2 ? "green" : masterState == 3 ? "red" : masterState == 9 ? "blue" : "black";
    ui->info_status_txt->setText(
        QStringLiteral("<font color='%1'>%2</font>").arg(QLatin1String(colour), stateText(masterState)));
    // In other states, such as 1 (Init), the previous error text stays.
    if (masterState == 2 || masterState == 3)
        ui->error_txt->setText(errorText(lastErrEnum));
    else if (masterState == 9)
        ui->error_txt->setText(QStringLiteral("No Error Checking - Standby"));
    // Rebuilding the configuration needs an operational master, while the mere listing of bus
    // slaves is also offered in the error state.
    ui->pushButton_show_ecat_details->setEnabled(masterState == 2);
    ui->pushButton_show_ecat_slaves->setEnabled(masterState == 2 || masterState == 3);
    ui->info_wc_lcd->display(int(workingCounter));
}

void Logger_EtherCAT_View::slot_signal_data_changed(const QModelIndex&, const QModelIndex&, const QVector<int>&)
{
    qDebug() << "slot_signal_data_changed - called";
}

// Replaces the clock for all pages at once. The start is forgotten too, because times of the old
// and the new clock cannot be subtracted from each other.
void Logger_EtherCAT_View::set_live_clock(std::function<qint64()> clock)
{
    LiveThrottle& t = throttle();
    t.started = false;
    t.last = 0;
    t.clock = std::move(clock); // none: the steady clock again, on the next block
}

// Takes a block of process data into the record, at most once per interval over all pages, and has
// the table show it.
void Logger_EtherCAT_View::slot_receive_ethercat_prot(int nr, unsigned char* data, int length)
{
    LiveThrottle& t = throttle();
    const qint64 now = t.clock();
    // The first block just opens the interval and its data is dropped.
    if (!t.started) {
        t.started = true;
        t.last = now;
        return;
    }
    // The limit itself is still too early: with the last block taken at 1000 ms, one at 1250 is
    // dropped and one at 1251 is taken.
    if (now - t.last <= LIVE_INTERVAL_MS)
        return;
    t.last = now;
    // Checked before the cast below, where -1 would turn into a huge index.
    if (nr < 0 || nr >= 8)
        return;
    update_raw_values(facade->terminal_struct->cfg_ethercat[size_t(nr)], data, length);
    // Calc is worked out from the raw value when the view asks for it, so both columns have to be
    // reported after new raw values.
    signals_model->update_column(Model_EtherCAT_Signals::COL_RAW);
    signals_model->update_column(Model_EtherCAT_Signals::COL_CALC);
}

void Logger_EtherCAT_View::slot_term_struct_transfer_requested()
{
    facade->cmd_write_ethercat_cfg(ethercat_nr, record());
}

// Sends one text command and waits up to cmd_timeout_ms for the reply. Without a handler the
// caller gets an error reply instead, so it needs no separate check for a missing connection.
QByteArray Logger_EtherCAT_View::send(const QString& cmd) const
{
    if (!facade->cmd_handler)
        return make_cmd_error_response(CMD_ERROR_LOGGER_NOT_CONNECTED);
    return facade->cmd_handler->send_cmd(cmd.trimmed().toLatin1(), cmd_timeout_ms);
}

bool Logger_EtherCAT_View::usable(const QByteArray& reply)
{
    return !reply.isEmpty() && !reply.startsWith("ERROR");
}

// With no configured slave there is nothing to lose, and the question is skipped.
bool Logger_EtherCAT_View::confirmErase(const QString& text)
{
    if (record().slave_list.isEmpty())
        return true;
    PromptRequest r;
    r.kind = PromptRequest::Question;
    r.parent = this;
    r.text = text;
    r.informativeText = QStringLiteral("Do you want to proceed?");
    r.buttons = QMessageBox::Ok | QMessageBox::Cancel;
    r.defaultButton = QMessageBox::Ok;
    // Anything but OK, such as Cancel, counts as a no.
    return prompter().prompt(r) == QMessageBox::Ok;
}

// Builds a slave from the first five reply fields. The caller must have checked that there are
// five, since at() may not go past the end, and it takes over the new object.
StreamingClass_EtherCAT_Slave* Logger_EtherCAT_View::slaveFromReply(const QStringList& args, bool cut_name) const
{
    auto* slave = new StreamingClass_EtherCAT_Slave;
    slave->slave_nr = quint16(to_int32(args.at(0)));
    // The cut comes before the trimming: a name whose 20th character is a blank ends up with 19
    // characters or fewer.
    slave->name = cut_name ? args.at(1).left(20).trimmed() : args.at(1);
    slave->vendor_id = to_int32(args.at(2));
    slave->product_id = to_int32(args.at(3));
    slave->revision = to_int32(args.at(4));
    return slave;
}

// Replaces the record's slaves and signals by what the master reports. Questions run in a fixed
// order: the count, then for each position the entry count, the slave's data and its entries.
void Logger_EtherCAT_View::on_pushButton_show_ecat_details_clicked()
{
    if (!confirmErase(QStringLiteral("The Update will erase all the Signal Settings (Offset, Description, Unit).")))
        return;
    // The count first: a master that cannot say how many slaves it has gets no chance to empty the configuration.
    const QByteArray countReply = send(QStringLiteral("get_ecm_0_slave_cnt()"));
    const QStringList countArgs = get_cmd_response_args(countReply);
    // No reply, an error reply or an unreadable number all end as 0, which the range check below
    // turns away.
    const int n = usable(countReply) && !countArgs.isEmpty() ? to_int32(countArgs.at(0)) : 0;
    qDebug() << "SlaveCount" << n;
    if (n < 1 || n > MAX_SLAVES) {
        // When the facade says the failure has been reported, a second message box is left out.
        if (facade->failure_already_said())
            return;
        prompt::warning(this, QStringLiteral("Warning"),
                        QStringLiteral("The EtherCAT master reported %1 slaves (1 to %2 expected): the configuration "
                                       "was not changed.")
                            .arg(n)
                            .arg(MAX_SLAVES));
        return;
    }
    StreamingClass_Cfg_EtherCAT& r = record();
    // From here on the old slaves are gone. A later reply that fails leaves out that slave or
    // signal and does not bring the old configuration back.
    r.clear_slaves();
    // The upper bound is included because position 0 comes on top of the counted slaves: a count
    // of 3 asks for 0, 1, 2 and 3.
    for (int i = 0; i <= n; ++i) {
        const QByteArray cntReply = send(QStringLiteral("get_ecm_0_slave_tx_pdo_cnt(%1)").arg(i));
        const QStringList cntArgs = get_cmd_response_args(cntReply);
        int m = usable(cntReply) && cntArgs.size() >= 2 ? to_int32(cntArgs.at(1)) : 0;
        // An unbelievable count costs the slave its signals, not its place: with 1025 entries it
        // is still added, with an empty signal list.
        if (m > MAX_TX_PDO_ENTRIES)
            m = 0;
        const QByteArray infoReply = send(QStringLiteral("get_ecm_0_slave_infos(%1)").arg(i));
        const QStringList infoArgs = get_cmd_response_args(infoReply);
        StreamingClass_EtherCAT_Slave* slave = nullptr;
        if (usable(infoReply) && infoArgs.size() >= 5) {
            // The record's list holds the slave from here on; the local pointer stays valid for
            // adding its signals below.
            slave = slaveFromReply(infoArgs, true);
            r.slave_list.append(slave);
        }
        for (int j = 0; j < m; ++j) {
            const QByteArray pdo = send(QStringLiteral("get_ecm_0_slave_tx_pdo_infos(%1,%2)").arg(i).arg(j));
            const QStringList a = get_cmd_response_args(pdo);
            // Without a slave of this pass the entries have nowhere to go; they are still asked for, so that
            // the master sees the usual sequence.
            if (!slave || !usable(pdo) || a.size() < 8)
                continue;
            // The reply's fields 2, 3, 4 and 7 are used, which is why fewer than eight are refused
            // above.
            auto* s = new StreamingClass_EtherCAT_Signal;
            s->name = a.at(2);
            s->start_bit = quint16(to_int32(a.at(3)));
            s->bit_length = quint16(to_int32(a.at(4)));
            s->data_type = quint8(to_int32(a.at(7)));
            // With factor 1 and offset 0 the calculated value equals the raw one until the user
            // sets a scaling.
            s->multiplier = 1.0;
            s->offset = 0.0;
            s->unit = QStringLiteral("Unit...");
            s->description = QStringLiteral("Add a Note...");
            slave->signal_list.append(s);
        }
        // Written after each position with the slaves gathered so far, so the write of the last
        // pass carries the complete record.
        facade->cmd_write_ethercat_cfg(ethercat_nr, r);
    }
    qDebug() << "Slave INFOS n SIGNALS collected";
    signals_model->update_model();
    configured_slaves_model->update_model();
}

// Deletes the slaves and then empties the list, so no dangling pointers remain in it. A reset of
// the model has to follow.
void Logger_EtherCAT_View::clear_current_slaves()
{
    qDeleteAll(current_slaves);
    current_slaves.clear();
}

// Reads the slaves present on the bus for comparison with the configured ones. Neither the record
// nor the logger's configuration is changed, so no confirmation is asked.
void Logger_EtherCAT_View::on_pushButton_show_ecat_slaves_clicked()
{
    current_slaves_model->update_model(); // nothing points into the list while it is rebuilt
    clear_current_slaves();
    const QByteArray countReply = send(QStringLiteral("get_ecm_0_slave_cnt()"));
    const QStringList countArgs = get_cmd_response_args(countReply);
    const int n = !countReply.isEmpty() && !countArgs.isEmpty() ? to_int32(countArgs.at(0)) : 0;
    // A count outside 1 to 15 leaves the list empty, and the table then shows no rows.
    if (n >= 1 && n <= MAX_SLAVES) {
        for (int i = 0; i <= n; ++i) {
            const QByteArray reply = send(QStringLiteral("get_ecm_0_slave_infos(%1)").arg(i));
            if (reply.isEmpty())
                continue;
            if (reply.startsWith("ERROR")) {
                qDebug() << "There was an Error..";
                continue;
            }
            const QStringList args = get_cmd_response_args(reply);
            // The name is kept in full here. A reply with fewer than five fields adds no row, so
            // later slaves move up by one.
            if (args.size() >= 5)
                current_slaves.append(slaveFromReply(args, false));
        }
    }
    current_slaves_model->update_model();
}

// Empties the record, writes it to the logger and then sends the master's clear command, whose
// reply is not evaluated. The tables are reset last, when the record is already empty.
void Logger_EtherCAT_View::on_pushButton_ecat_reset_clicked()
{
    if (!confirmErase(QStringLiteral("This action will erase all the Signal Settings (Offset, Description, Unit).")))
        return;
    StreamingClass_Cfg_EtherCAT& r = record();
    r.clear_slaves();
    facade->cmd_write_ethercat_cfg(ethercat_nr, r);
    send(QStringLiteral("clr_ecm_0_req_slaves()"));
    signals_model->update_model();
    configured_slaves_model->update_model();
}

// The log trigger, the event/measurement name and the auxiliary-supply mode of the logging control page.
// Every single change of the trigger group sends the whole record at once; there is no separate apply step.
#include "logger_main_view.h"

#include "logger_data_handler_class.h"
#include "recordfill.h"
#include "streaming_frame.h"
#include "terminalstruct.h"
#include "ui_logger_main_view.h"

#include <QDebug>

namespace {

// Shown when the record has no trigger signal, and compared again in
// trigger_signal_combobox_text_changed() to tell this entry from a real choice.
const char* const kNoSignal = "no dbc-signal selected";

// What the trigger boxes offer (the form's ranges; the CAN channel box is limited to the twelve channels).
constexpr int kLowestDelay = 0;
constexpr int kHighestDelay = 900;
constexpr double kLowestSignalValue = 0.0;
constexpr double kHighestSignalValue = 9999999.99;
// Channels count from 0, so 11 is the twelfth. The box's maximum in the constructor and the check
// in channelSignals() use the same bound and have to change with it.
constexpr int kHighestCanNr = 11;

// The DBC signals of CAN channel n of the working configuration, or null when n names no channel or the
// channel has none.
const QList<StreamingClass_DBC_Signal*>* channelSignals(const TerminalStruct& cfg, int n)
{
    // The range is checked before the index is used: a negative n would turn into a huge size_t.
    // The result points into the working configuration, so it is good only as long as that list
    // is.
    if (n < 0 || n > 11 || cfg.cfg_can[size_t(n)].dbc_signals.isEmpty())
        return nullptr;
    return &cfg.cfg_can[size_t(n)].dbc_signals;
}

} // namespace

// Taken off while a record is shown, because a spin box emits valueChanged for values set by code
// too, and each such signal would send the whole record back. UniqueConnection makes a repeated
// connect harmless: without it, one edit could send the record several times.
void Logger_Main_View::connect_disconnect_logtrigger_cfg_spinboxes(bool connect_them)
{
    auto* delay = ui->spinBox_trigger_delay_seconds;
    auto* can = ui->spinBox_trigger_signal_can_nr;
    auto* value = ui->doubleSpinBox_trigger_signal_value;
    // qOverload picks the number version; in Qt 5 valueChanged also exists with a text argument.
    const auto intChanged = qOverload<int>(&QSpinBox::valueChanged);
    const auto doubleChanged = qOverload<double>(&QDoubleSpinBox::valueChanged);
    if (connect_them) {
        connect(delay, intChanged, this, &Logger_Main_View::logtrigger_delay_seconds, Qt::UniqueConnection);
        connect(can, intChanged, this, &Logger_Main_View::logtrigger_can_nr, Qt::UniqueConnection);
        connect(value, doubleChanged, this, &Logger_Main_View::logtrigger_signal_value, Qt::UniqueConnection);
    } else {
        disconnect(delay, intChanged, this, &Logger_Main_View::logtrigger_delay_seconds);
        disconnect(can, intChanged, this, &Logger_Main_View::logtrigger_can_nr);
        disconnect(value, doubleChanged, this, &Logger_Main_View::logtrigger_signal_value);
    }
}

// The constructor does not connect this box. The first update_cfg_logtrigger() does so after
// filling it, and until then a change of its text sends nothing.
void Logger_Main_View::connect_disconnect_logtrigger_signal_combobox(bool connect_it)
{
    auto* box = ui->comboBox_trigger_signal_signal_name;
    if (connect_it)
        connect(box, &QComboBox::currentTextChanged, this, &Logger_Main_View::trigger_signal_combobox_text_changed,
                Qt::UniqueConnection);
    else
        disconnect(box, &QComboBox::currentTextChanged, this, &Logger_Main_View::trigger_signal_combobox_text_changed);
}

// Used around setCurrentIndex() in slot_update_gui_data(), which would otherwise send the shown
// mode straight back.
void Logger_Main_View::connect_disconnect_aux_supply_control(bool connect_it)
{
    auto* box = ui->comboBox_aux_supply_control;
    const auto changed = qOverload<int>(&QComboBox::currentIndexChanged);
    if (connect_it)
        connect(box, changed, this, &Logger_Main_View::comboBox_aux_supply_control_currentIndexChanged,
                Qt::UniqueConnection);
    else
        disconnect(box, changed, this, &Logger_Main_View::comboBox_aux_supply_control_currentIndexChanged);
}

// Shows the working record without sending anything. The radio buttons, the check box and the
// group box can be set while connected, because they send on clicked, which setChecked() does not
// emit; the spin boxes and the signal box have to be disconnected first.
void Logger_Main_View::update_cfg_logtrigger()
{
    const TerminalStruct& cfg = *facade->terminal_struct;
    const StreamingClass_Cfg_LogTrigger& trigger = cfg.cfg_log_trigger;
    qDebug().noquote() << "Logger_Main_View::update_cfg_logtrigger() -> CAN NR:" << trigger.can_nr;

    const bool on_signal = trigger.trigger_on_signal != 0;
    (on_signal ? ui->radioButton_trigger_signal : ui->radioButton_trigger_delayed_start)->setChecked(true);
    // Only the settings of the active trigger mode are visible; those of the other keep their
    // values and are still part of each record sent.
    ui->frame_trigger_delay->setVisible(!on_signal);
    ui->frame_trigger_signal->setVisible(on_signal);
    ui->groupBox_trigger_input_options->setChecked(trigger.input_options_enabled != 0);
    (trigger.logfile_split_input == 2 ? ui->radioButton_logfile_split_on_in_2 : ui->radioButton_logfile_split_on_in_1)
        ->setChecked(true);
    ui->checkBox_trigger_signal_stop_if_value_lower->setChecked(trigger.stop_if_value_lower != 0);

    connect_disconnect_logtrigger_cfg_spinboxes(false);
    // The logger's values as it holds them, even outside what the boxes offer; a record built from the boxes
    // later takes them unchanged unless the user changed them.
    recordfill::show(ui->spinBox_trigger_delay_seconds, trigger.delay_seconds, kLowestDelay, kHighestDelay);
    recordfill::show(ui->doubleSpinBox_trigger_signal_value, trigger.signal_value, kLowestSignalValue,
                     kHighestSignalValue);
    recordfill::show(ui->spinBox_trigger_signal_can_nr, trigger.can_nr, 0, kHighestCanNr);
    connect_disconnect_logtrigger_cfg_spinboxes(true);

    connect_disconnect_logtrigger_signal_combobox(false);
    auto* box = ui->comboBox_trigger_signal_signal_name;
    box->clear();
    // The box gets just this one entry; the other signals of the channel are filled in when it is
    // clicked. The message id goes along as item data, because a name alone need not be unique
    // among messages.
    if (trigger.find_trigger_signals(cfg.cfg_can))
        box->addItem(trigger.trigger_signal.name, QVariant(uint(trigger.trigger_signal.msgId)));
    else
        box->addItem(QString::fromLatin1(kNoSignal), QVariant(-1));
    connect_disconnect_logtrigger_signal_combobox(true);
}

// Common end of all edits in the trigger group. It starts from the working record, so that fields
// the form does not show go out unchanged, and then lays the form's values over it. Nothing is
// shown from here: the widgets follow when the record comes back and update_cfg_logtrigger() runs.
void Logger_Main_View::send_logtrigger_cfg(const StreamingClass_DBC_Signal* trigger,
                                           const StreamingClass_DBC_Signal* mux)
{
    StreamingClass_Cfg_LogTrigger copy;
    // A deep copy, so that the edits below do not reach the working record.
    recordframe::deepCopy(facade->terminal_struct->cfg_log_trigger, copy);

    if (ui->radioButton_trigger_delayed_start->isChecked())
        copy.trigger_on_signal = 0;
    else
        copy.trigger_on_signal = ui->radioButton_trigger_signal->isChecked() ? 1 : 0;
    copy.input_options_enabled = ui->groupBox_trigger_input_options->isChecked() ? 1 : 0;
    // Goes out as 1 or 2. A record holding 0, for example, is shown as input 1 and becomes 1 with
    // the next send of any trigger setting.
    if (ui->radioButton_logfile_split_on_in_1->isChecked())
        copy.logfile_split_input = 1;
    else
        copy.logfile_split_input = ui->radioButton_logfile_split_on_in_2->isChecked() ? 2 : 1;
    copy.delay_seconds = recordfill::taken(ui->spinBox_trigger_delay_seconds);
    copy.stop_if_value_lower = ui->checkBox_trigger_signal_stop_if_value_lower->isChecked() ? 1 : 0;
    copy.signal_value = recordfill::taken(ui->doubleSpinBox_trigger_signal_value);
    copy.can_nr = quint8(recordfill::taken(ui->spinBox_trigger_signal_can_nr));
    // Null means that the signal already in the copy is kept; the plain edits of the form pass
    // null for both.
    if (trigger)
        recordframe::deepCopy(*trigger, copy.trigger_signal);
    if (mux)
        recordframe::deepCopy(*mux, copy.mux_signal);

    facade->cmd_write_logtrigger_cfg(copy);
}

void Logger_Main_View::send_req_logtrigger_cfg()
{
    send_logtrigger_cfg(nullptr, nullptr);
}

// The new value is not needed here or in the two slots below, since send_logtrigger_cfg() reads
// all the boxes itself. The slots exist to match the signals' arguments.
void Logger_Main_View::logtrigger_delay_seconds(int)
{
    send_logtrigger_cfg(nullptr, nullptr);
}

void Logger_Main_View::logtrigger_signal_value(double)
{
    send_logtrigger_cfg(nullptr, nullptr);
}

void Logger_Main_View::logtrigger_can_nr(int)
{
    send_logtrigger_cfg(nullptr, nullptr);
}

// Offers the signals of the channel when the box is clicked. The connection is direct, so the list
// is complete before the click signal returns to the box.
void Logger_Main_View::combobox_logtrigger_signal_filling()
{
    const TerminalStruct& cfg = *facade->terminal_struct;
    // The channel comes from the working record, not from the spin box, so a newly set channel
    // counts here once its record has come back.
    const QList<StreamingClass_DBC_Signal*>* list = channelSignals(cfg, cfg.cfg_log_trigger.can_nr);
    if (!list)
        return;

    connect_disconnect_logtrigger_signal_combobox(false);
    auto* box = ui->comboBox_trigger_signal_signal_name;
    // Has to be read before clear(), which removes the current item and its data.
    const QString text = box->currentText();
    const uint data = box->currentData().toUInt();

    // Multiplexor switches are never offered. The items stand in list order and the last one is current
    // unless the remembered item is among them.
    box->clear();
    for (const StreamingClass_DBC_Signal* s : *list) {
        if (s->muxType != DBC_MUX_SWITCH)
            box->addItem(s->name, QVariant(uint(s->msgId)));
    }
    // If the channel has nothing but multiplexor switches the box is empty, and the index of -1
    // means no current item.
    box->setCurrentIndex(box->count() - 1);
    for (int i = 0; i < box->count(); ++i) {
        // Name and message id both have to match, since signals of different messages may share a
        // name.
        if (box->itemData(i).toUInt() == data && box->itemText(i) == text) {
            box->setCurrentIndex(i);
            break;
        }
    }
    connect_disconnect_logtrigger_signal_combobox(true);
}

// Looks up the signal behind the chosen entry, stores it in the working record and sends the
// record. It runs only for the user's choices, because the two methods that fill the box
// disconnect it meanwhile.
void Logger_Main_View::trigger_signal_combobox_text_changed(QString text)
{
    auto* box = ui->comboBox_trigger_signal_signal_name;
    // The placeholder alone in the box is not a choice.
    if (box->count() == 1 && text == QLatin1String(kNoSignal))
        return;
    StreamingClass_Cfg_LogTrigger& trigger = facade->terminal_struct->cfg_log_trigger;
    const QList<StreamingClass_DBC_Signal*>* list = channelSignals(*facade->terminal_struct, trigger.can_nr);
    if (!list)
        return;

    const uint id = box->currentData().toUInt();
    const QString name = box->currentText();
    const StreamingClass_DBC_Signal* chosen = nullptr;
    for (const StreamingClass_DBC_Signal* s : *list) {
        // The items hold only name and id, so the signal is searched for again in the channel's
        // current list, under the same rule that kept the switches out of the box.
        if (s->muxType != DBC_MUX_SWITCH && s->msgId == id && s->name == name) {
            chosen = s;
            break;
        }
    }
    // An entry that is no longer in the list changes nothing and sends nothing.
    if (!chosen)
        return;

    // The one place where the page writes into the working configuration: the chosen signal (and the
    // multiplexor switch of its message) stay there until the record comes back.
    recordframe::deepCopy(*chosen, trigger.trigger_signal);
    // A multiplexed signal can be read only together with the switch of its own message. For a
    // chosen signal with message id 291, the first switch in the list with id 291 is taken.
    if (chosen->muxType == DBC_MUX_MULTIPLEXED) {
        for (const StreamingClass_DBC_Signal* m : *list) {
            if (m->muxType == DBC_MUX_SWITCH && m->msgId == chosen->msgId) {
                trigger.set_multiplexor_signal(*m);
                qDebug().noquote() << "SET MUX trigger sig " << m->name;
                break;
            }
        }
    }
    qDebug().noquote() << "SET trigger sig:" << trigger.trigger_signal.name;
    send_logtrigger_cfg(&trigger.trigger_signal, &trigger.mux_signal);
}

// Copies the whole record and replaces only the name, so that its other fields, such as the supply
// mode, go out as they are. What can be typed is limited by the validator set in the constructor.
void Logger_Main_View::on_pushButton_set_event_meassurement_name_clicked()
{
    StreamingClass_Cfg_Event_Measurement copy;
    recordframe::deepCopy(facade->terminal_struct->cfg_event_measurement, copy);
    copy.event_measurement_name = ui->lineEdit_event_meassurement->text();
    facade->cmd_write_event_measurement_name(copy);
}

// The index itself is the value sent, and slot_update_gui_data() uses the stored value as the
// index again. The order of the box's entries is therefore part of the record's meaning and must
// not be changed alone.
void Logger_Main_View::comboBox_aux_supply_control_currentIndexChanged(int index)
{
    facade->cmd_write_aux_supply_control(uint8_t(index));
}

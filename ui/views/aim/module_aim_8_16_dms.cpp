// The strain-gauge page: construction, commands and the display. Receiving and the reads are in
// module_aim_8_16_dms_receive.cpp.
#include "module_aim_8_16_dms.h"

#include "aim_command_frame.h"
#include "aim_manual.h"
#include "aim_page_connection.h"
#include "aim_timer.h"
#include "can_msg_class.h"
#include "dialoginfoaim.h"
#include "logger_data_handler_class.h"
#include "prompter.h"
#include "terminalstruct.h"
#include "ui_module_aim_8_16_dms.h"

using das::DasModuleState;

namespace {

// Refreshes between two periodic reads. refresh_view() counts pollDelay from 5 down to 0 in five
// runs and asks in the sixth. The command slots set the count back to 5, so that a read does not
// follow directly on a command.
constexpr int kPollDelayTicks = 5;
// Refreshes for which the encoder box stays disabled after an angle command.
constexpr int kAngleBoxHoldTicks = 6;
// Refreshes for which a typed frequency survives after its box has lost the focus; the encoder
// lines have their own, longer count below.
constexpr int kFrequencyEditHoldTicks = 5;
constexpr int kEncoderEditHoldTicks = 10;
// Raw units added or taken per click; the sign travels as 16-bit two's complement.
constexpr int16_t kOffsetStep = 2000;
constexpr int kMinFrequency = 250;
constexpr int kMaxFrequency = 4000;

// A text's position is the value kept in sensitivity[] and sent with CmdSensitivity, so the order
// is part of the protocol.
const char* const kSensitivityTexts[das::Sensitivities] = {
    "1mV/V", "1,5mV/V", "2mV/V", "2,5mV/V", "3mV/V",  "4mV/V",  "5mV/V",  "6mV/V",
    "7mV/V", "8mV/V",   "9mV/V", "10mV/V",  "12mV/V", "14mV/V", "16mV/V",
};

const QString kImportantNote = QStringLiteral("Important Note");

// isEnabled() is also false when only an ancestor is disabled. Disabling a widget inside a
// disabled frame therefore leaves its own flag untouched, and the widget comes back with the
// frame.
void set_enabled(QWidget* w, bool on)
{
    if (w->isEnabled() != on)
        w->setEnabled(on);
}

// Needs setupUi() to have run, and a widget of exactly this name and type in the form; the
// assertion checks this only in builds that have assertions on.
template <typename T>
T* child(QWidget* page, const QString& name)
{
    T* w = page->findChild<T*>(name);
    Q_ASSERT(w);
    return w;
}

// The number of channels (4, 8, 12 or 16) whose widgets a module with `channelCount` channels uses.
int channels_shown(int channelCount)
{
    // The integer division rounds down to whole groups of four: 10 gives 8, 3 gives 0.
    return channelCount >= das::Channels ? das::Channels : (channelCount / 4) * 4;
}

} // namespace

// The order counts: setupUi() creates the widgets that find_channel_widgets() looks up, and the
// sensitivity lists are filled before their signals are connected, so that filling them does not
// run combobox_sensitivity_idx_changed(). No timer is started here.
Module_AIM_8_16_DMS::Module_AIM_8_16_DMS(QWidget* parent, Logger_Data_Handler_Class* data_handler,
                                         AppController* controller, const QString& name)
    : QWidget(parent), AppComponentBaseClass(controller, name), form(new Ui_Module_AIM_8_16_DMS),
      dataHandler(data_handler)
{
    // The timers exist before any slot can run.
    refreshTimer = new AimTimer(this);
    dataStreamTimer = new AimTimer(this);
    requestTimer = new AimTimer(this, true);
    form->setupUi(this);
    // Set once only: reset() carries both identifiers over, including in the reset that ends this
    // constructor.
    for (int k = 0; k < das::Modules; ++k) {
        modules[size_t(k)].dataBaseId = das::DefaultDataBaseId[k];
        modules[size_t(k)].commandId = das::CommandId[k];
    }
    find_channel_widgets();
    fill_sensitivity_combobox(form->comboBox_all_channels_sensitivity, true);
    for (QComboBox* box : ch.sensitivity)
        fill_sensitivity_combobox(box, false);
    connect_channel_buttons();
    connect(dataHandler, &Logger_Data_Handler_Class::signal_can_msg_list, this,
            &Module_AIM_8_16_DMS::slot_receive_can_msg_list);
    connect(refreshTimer, &AimTimer::timeout, this, &Module_AIM_8_16_DMS::timer_slot);
    connect(dataStreamTimer, &AimTimer::timeout, this, &Module_AIM_8_16_DMS::aim_data_stream_timeout);
    connect(requestTimer, &AimTimer::timeout, this, &Module_AIM_8_16_DMS::can_ask_request_timeout_slot);
    reset_module_state();
}

Module_AIM_8_16_DMS::~Module_AIM_8_16_DMS()
{
    delete form;
}

// A test then steps refreshes, request time-outs and the loss of the data stream itself through
// fire().
void Module_AIM_8_16_DMS::use_manual_timers()
{
    refreshTimer->setManual();
    dataStreamTimer->setManual();
    requestTimer->setManual();
}

void Module_AIM_8_16_DMS::find_channel_widgets()
{
    // Widget names count channels from 1, the arrays from 0: "frame_channel_1" goes to index 0.
    for (int i = 0; i < das::Channels; ++i) {
        const QString n = QString::number(i + 1);
        ch.frame[size_t(i)] = child<QFrame>(this, QStringLiteral("frame_channel_") + n);
        ch.sensitivity[size_t(i)] = child<QComboBox>(this, QStringLiteral("comboBox_sensi_chan_") + n);
        ch.halfBridge[size_t(i)] = child<QPushButton>(this, QStringLiteral("pushButton_half_bridge_chan_") + n);
        ch.fullBridge[size_t(i)] = child<QPushButton>(this, QStringLiteral("pushButton_full_bridge_chan_") + n);
        ch.offsetMinus[size_t(i)] = child<QPushButton>(this, QStringLiteral("pushButton_offset_minus_chan_") + n);
        ch.offsetMid[size_t(i)] = child<QPushButton>(this, QStringLiteral("pushButton_offset_chan_") + n);
        ch.offsetPlus[size_t(i)] = child<QPushButton>(this, QStringLiteral("pushButton_offset_plus_chan_") + n);
        ch.bar[size_t(i)] = child<QProgressBar>(this, QStringLiteral("progressBar_progressbar_chan_") + n);
        ch.overview[size_t(i)] = child<QProgressBar>(this, QStringLiteral("progressBar_overview_chan_") + n);
    }
}

// The extra first entry shifts the indexes by one: "1mV/V" is index 0 in a channel's list but 1 in
// the list for all channels. combobox_sensitivity_idx_changed() takes that one off again.
void Module_AIM_8_16_DMS::fill_sensitivity_combobox(QComboBox* box, bool withPleaseChoose)
{
    box->clear();
    if (withPleaseChoose)
        box->addItem(QStringLiteral("please choose"));
    for (const char* text : kSensitivityTexts)
        box->addItem(QString::fromLatin1(text));
    box->setCurrentIndex(0);
}

void Module_AIM_8_16_DMS::connect_channel_buttons()
{
    for (int i = 0; i < das::Channels; ++i) {
        connect(ch.halfBridge[size_t(i)], &QPushButton::clicked, this,
                &Module_AIM_8_16_DMS::button_half_bridge_clicked);
        connect(ch.fullBridge[size_t(i)], &QPushButton::clicked, this,
                &Module_AIM_8_16_DMS::button_full_bridge_clicked);
    }
    // One slot serves the button for all channels and the sixteen single ones; sender_channel()
    // tells them apart inside the slot.
    const struct {
        QPushButton* all;
        const std::array<QPushButton*, das::Channels>& perChannel;
        void (Module_AIM_8_16_DMS::*slot)();
    } offsets[] = {
        {form->pushButton_all_channels_offset_middle, ch.offsetMid, &Module_AIM_8_16_DMS::button_offset_mid},
        {form->pushButton_all_channels_offset_minus, ch.offsetMinus, &Module_AIM_8_16_DMS::button_offset_minus},
        {form->pushButton_all_channels_offset_plus, ch.offsetPlus, &Module_AIM_8_16_DMS::button_offset_plus},
    };
    for (const auto& o : offsets) {
        connect(o.all, &QPushButton::clicked, this, o.slot);
        for (QPushButton* b : o.perChannel)
            connect(b, &QPushButton::clicked, this, o.slot);
    }
    connect_disconnect_sensitivity_comboboxes(true);
}

// Silences the sensitivity lists while code, not the user, changes them; otherwise each change
// would go out as a command. Calls come in pairs, off and then on. Qt::UniqueConnection keeps a
// second connect from doubling the slot call and with it the command.
void Module_AIM_8_16_DMS::connect_disconnect_sensitivity_comboboxes(bool connectThem)
{
    const auto signal = QOverload<int>::of(&QComboBox::currentIndexChanged);
    QList<QComboBox*> boxes(ch.sensitivity.begin(), ch.sensitivity.end());
    boxes.prepend(form->comboBox_all_channels_sensitivity);
    for (QComboBox* box : boxes) {
        if (connectThem)
            connect(box, signal, this, &Module_AIM_8_16_DMS::combobox_sensitivity_idx_changed, Qt::UniqueConnection);
        else
            disconnect(box, signal, this, &Module_AIM_8_16_DMS::combobox_sensitivity_idx_changed);
    }
}

void Module_AIM_8_16_DMS::appStateChanged(AppSta_t&)
{
    logger_connected_disconnected();
}

// Connecting and disconnecting alike forget what was learned of the modules, so the set-up reads
// begin again with the next data.
void Module_AIM_8_16_DMS::logger_connected_disconnected()
{
    aim::follow_connection(dataHandler->is_connected(), refreshTimer, aim::kRefreshMs, form->label_can_state,
                           form->label_can_state_icon);
    reset_module_state();
    show_data_stream_inactive();
}

// Takes over the chosen bus and returns the page to knowing nothing. The timers are stopped so
// that a late time-out does not act on the fresh state. The modules are reset in place, so
// selectedModule stays set and valid; callers that want another selection change it themselves.
void Module_AIM_8_16_DMS::reset_module_state()
{
    canBus = form->comboBox_can_bus->currentIndex();
    busOverload = 0;
    pollDelay = kPollDelayTicks;
    pollState = 0;
    frequencyEditHold = encoderEditHold = angleBoxHold = 0;
    requestTimer->stop();
    dataStreamTimer->stop();
    barValues = {};
    for (DasModuleState& m : modules)
        m.reset();
}

// Entry 0 stands for no module, and entries 1 to 4 select modules[0] to modules[3]. The reset
// covers all four modules, so returning to an earlier one starts its set-up anew.
void Module_AIM_8_16_DMS::on_comboBox_choose_DAS_currentIndexChanged(int index)
{
    reset_module_state();
    selectedModule = index >= 1 && index <= das::Modules ? &modules[size_t(index - 1)] : nullptr;
}

// The reset clears `seen`, and the next refresh therefore falls back to the inactive display.
void Module_AIM_8_16_DMS::aim_data_stream_timeout()
{
    reset_module_state();
}

void Module_AIM_8_16_DMS::on_tabWidget_aim_channels_currentChanged(int)
{
    // Fills the new tab at once instead of at the next timer tick. This run counts as a tick for
    // the poll and hold counters too.
    refresh_view();
}

void Module_AIM_8_16_DMS::on_comboBox_can_bus_currentIndexChanged(int)
{
    reset_module_state();
    // When this changes the index, the list's own slot runs and drops the selected module, since a
    // selection belongs to one bus.
    form->comboBox_choose_DAS->setCurrentIndex(0);
}

void Module_AIM_8_16_DMS::on_pushButton_enable_disable_module_clicked()
{
    moduleActive = !moduleActive;
    form->pushButton_enable_disable_module->setText(moduleActive ? QStringLiteral("Deactivate")
                                                                 : QStringLiteral("Activate"));
    form->comboBox_can_bus->setEnabled(moduleActive);
    form->comboBox_choose_DAS->setEnabled(moduleActive);
    // Both directions start from an empty state. The selected module stays chosen; only the two
    // lists are locked while the page is inactive.
    reset_module_state();
}

// ---- Commands ----

void Module_AIM_8_16_DMS::send_can_command(int bus, uint32_t id, int length, const uint8_t* data)
{
    if (canBus > 11 || !selectedModule)
        return;
    aim::send_can_command(dataHandler, bus, int(id), uint8_t(length), data);
}

// The button and list slots send through here. Without a selected module nothing is sent, so they
// need no check of their own before calling.
void Module_AIM_8_16_DMS::send_command(uint8_t command, uint8_t argument, uint32_t parameter)
{
    if (!selectedModule)
        return;
    const aim::CommandFrame frame = aim::command_frame(command, argument, parameter);
    send_can_command(canBus, selectedModule->commandId, aim::CommandFrameLength, frame.data());
}

// Gives the channel argument of a command: 0 for the button that means all channels, 1 to 16 for a
// single channel, -1 for an unknown sender. It works only inside a slot that a signal has called,
// as it rests on sender().
int Module_AIM_8_16_DMS::sender_channel(const std::array<QPushButton*, das::Channels>& perChannel,
                                        QObject* allChannels) const
{
    QObject* s = sender();
    // The test of `s` matters when allChannels is null: a missing sender would otherwise match it
    // and count as all channels.
    if (s && s == allChannels)
        return 0;
    for (int i = 0; i < das::Channels; ++i)
        if (s == perChannel[size_t(i)])
            return i + 1;
    return -1;
}

void Module_AIM_8_16_DMS::button_full_bridge_clicked()
{
    // There is no bridge button for all channels, hence the null pointer and the refusal of
    // anything below 1.
    const int n = sender_channel(ch.fullBridge, nullptr);
    if (n < 1)
        return;
    pollDelay = kPollDelayTicks;
    send_bridge_mask(n, 0);
}

void Module_AIM_8_16_DMS::button_half_bridge_clicked()
{
    const int n = sender_channel(ch.halfBridge, nullptr);
    if (n < 1)
        return;
    pollDelay = kPollDelayTicks;
    send_bridge_mask(n, 1);
}

// The module takes the bridges of all channels in one mask, so the changed channel is stored first
// and the mask is then built from every stored entry. Bit 0 is channel 1, and a set bit means half
// bridge: half bridges on channels 1 and 3 give 5.
void Module_AIM_8_16_DMS::send_bridge_mask(int channel, uint8_t half)
{
    pollState = 6; // the next periodic read fetches the mask back
    if (!selectedModule)
        return;
    selectedModule->bridgeHalf[channel - 1] = half;
    uint32_t mask = 0;
    for (int i = 0; i < das::Channels; ++i)
        if (selectedModule->bridgeHalf[i])
            mask |= 1u << i;
    send_command(das::CmdBridge, 0, mask);
}

void Module_AIM_8_16_DMS::button_offset_mid()
{
    // 0 is a valid result here and addresses all channels; only -1 is refused.
    const int n = sender_channel(ch.offsetMid, form->pushButton_all_channels_offset_middle);
    if (n < 0)
        return;
    pollDelay = kPollDelayTicks;
    send_command(das::CmdOffset, uint8_t(n), 0);
}

void Module_AIM_8_16_DMS::button_offset_minus()
{
    const int n = sender_channel(ch.offsetMinus, form->pushButton_all_channels_offset_minus);
    if (n < 0)
        return;
    pollDelay = kPollDelayTicks;
    // The step through uint16_t keeps the sign from spreading into the upper half of the 32-bit
    // parameter: -2000 is sent as 0xF830.
    send_command(das::CmdOffset, uint8_t(n), uint16_t(int16_t(-kOffsetStep)));
}

void Module_AIM_8_16_DMS::button_offset_plus()
{
    const int n = sender_channel(ch.offsetPlus, form->pushButton_all_channels_offset_plus);
    if (n < 0)
        return;
    pollDelay = kPollDelayTicks;
    send_command(das::CmdOffset, uint8_t(n), uint16_t(kOffsetStep));
}

void Module_AIM_8_16_DMS::combobox_sensitivity_idx_changed(int index)
{
    // Read before the lists are disconnected below, because Qt no longer vouches for sender() once
    // the slot is disconnected from the signal.
    QObject* s = sender();
    if (s == form->comboBox_all_channels_sensitivity) {
        // Entry 0 is "please choose" and no command.
        if (index <= 0)
            return;
        // Takes off the extra first entry: index 3, "2mV/V", becomes value 2.
        const uint8_t value = uint8_t(index - 1);
        // Puts "please choose" back without running this slot again, so that the same sensitivity
        // can be chosen a second time.
        connect_disconnect_sensitivity_comboboxes(false);
        form->comboBox_all_channels_sensitivity->setCurrentIndex(0);
        connect_disconnect_sensitivity_comboboxes(true);
        pollState = 2;
        // Stored without waiting for the answer; otherwise refresh_channels() could put the old
        // choice back into the lists.
        if (selectedModule)
            std::fill(std::begin(selectedModule->sensitivity), std::end(selectedModule->sensitivity), value);
        send_command(das::CmdSensitivity, 0, value);
    } else {
        // n is the channel counted from 1 and stays 0 when the signal came from none of the
        // channel lists.
        int n = 0;
        for (int i = 0; i < das::Channels && n == 0; ++i)
            if (s == ch.sensitivity[size_t(i)])
                n = i + 1;
        if (n == 0 || index < 0)
            return;
        if (selectedModule)
            selectedModule->sensitivity[n - 1] = uint8_t(index);
        pollState = n % 2 ? 2 : 3; // the next read fetches that channel of the visible tab back
        send_command(das::CmdSensitivity, uint8_t(n), uint8_t(index));
    }
    pollDelay = kPollDelayTicks;
}

void Module_AIM_8_16_DMS::on_pushButton_output_frequency_set_clicked()
{
    pollState = 0;
    pollDelay = kPollDelayTicks;
    set_output_frequency();
}

// Lowers a frequency above the bus limit with a warning, then checks the allowed range, stores the
// value and sends it. With 16 channels and the angle on, 2500 Hz becomes 1882 Hz and goes out; 200
// Hz is refused and nothing changes.
void Module_AIM_8_16_DMS::set_output_frequency()
{
    int f = form->spinBox_output_frequency->value();
    const int channels = selectedModule ? selectedModule->channelCount : 0;
    const bool angle = selectedModule && selectedModule->angleOn;
    const int cap = das::frequency_cap(channels, angle);
    // A cap of 0 means no limit, which is also what no selected module gives, since its channel
    // count is taken as 0.
    if (cap > 0 && f > cap) {
        f = cap;
        prompt::warning(this, kImportantNote,
                        QStringLiteral("Possible data loss through bus overload. Output frequency was reduced to "
                                       "%1Hz!")
                            .arg(cap));
    }
    if (f < kMinFrequency || f > kMaxFrequency) {
        prompt::warning(this, kImportantNote,
                        QStringLiteral("The outputfrequency must be in the following range: 250Hz to 4000Hz.\n "
                                       "Please try again!"));
        return;
    }
    // The range check above keeps the result within 16 bits: 2000 Hz gives 20480 and the highest,
    // 4000 Hz, gives 40960.
    const uint16_t raw = das::frequency_to_raw(f);
    // Kept at once so that refresh_view() shows the new frequency instead of writing the former
    // one back into the box.
    if (selectedModule)
        selectedModule->outputFrequencyRaw = raw;
    send_command(das::CmdFrequency, 0, raw);
    prompt::information(this, kImportantNote, QStringLiteral("Please restart data acquisition module!"));
}

void Module_AIM_8_16_DMS::on_pushButton_counter_reset_clicked()
{
    send_command(das::CmdCounterReset, 0, 0);
}

void Module_AIM_8_16_DMS::on_pushButton_encoder_lines_set_clicked()
{
    pollState = 1;
    pollDelay = kPollDelayTicks;
    // The same command switches the angle on when the parameter is 0, as send_angle() does; here
    // the parameter carries the number of lines.
    send_command(das::CmdAngle, 1, uint32_t(form->spinBox_encoder_lines->value()));
}

void Module_AIM_8_16_DMS::on_pushButton_angle_on_clicked()
{
    const int channels = selectedModule ? selectedModule->channelCount : 0;
    const bool angle = selectedModule && selectedModule->angleOn;
    // Uses the frequency held for the module, not the spin box, which may contain an edit that has
    // not been set.
    const int hz = das::raw_to_frequency(selectedModule ? selectedModule->outputFrequencyRaw : 0);
    if (das::angle_on_overloads(channels, angle, hz)) {
        prompt::warning(this, kImportantNote,
                        QStringLiteral("Possible data loss through bus overload. Please reduce output-frequency "
                                       "first!"));
        return;
    }
    pollDelay = kPollDelayTicks;
    send_angle(1);
}

void Module_AIM_8_16_DMS::on_pushButton_angle_off_clicked()
{
    pollDelay = kPollDelayTicks;
    send_angle(0);
}

// Notes the new state before the module confirms it and holds the encoder box disabled for the
// next six refreshes, which keeps a second click from following at once.
void Module_AIM_8_16_DMS::send_angle(uint8_t on)
{
    send_command(das::CmdAngle, on, 0);
    if (selectedModule)
        selectedModule->angleOn = on;
    angleBoxHold = kAngleBoxHoldTicks;
}

void Module_AIM_8_16_DMS::on_pushButton_view_datahseet_clicked()
{
    aim::open_manual();
}

void Module_AIM_8_16_DMS::on_pushButton_aim_info_clicked()
{
    // The page is the parent, so a dialog left open or merely hidden goes with it. show() does not
    // block the page.
    auto* info = new DialogInfoAim(this);
    info->show();
}

// ---- Display ----

QString Module_AIM_8_16_DMS::can_state_text() const
{
    // The first obstacle found is the one named, going from the connection through the page's own
    // settings to those of the bus.
    if (!dataHandler->is_connected())
        return QStringLiteral("Datalogger Disconnected.");
    if (!moduleActive)
        return QStringLiteral("Module Inactive.");
    // Has to come before the access below, which uses canBus as an index. An empty selection in
    // the bus list gives -1.
    if (canBus < 0 || canBus > 11)
        return QStringLiteral("No CAN-Bus set.");
    const StreamingClass_Cfg_CAN& can = dataHandler->terminal_struct->cfg_can[size_t(canBus)];
    if (can.can_enabled == 0)
        return QStringLiteral("CAN-Bus disabled.");
    if (can.listen_only != 0)
        return QStringLiteral("CAN-Bus listen-only.");
    if (can.no_automatic_retransmission != 0)
        return QStringLiteral("CAN-Msg SingleShot now allowed.");
    if (can.can_mode > 1)
        return QStringLiteral("CAN-Bus Invalid Mode.");
    return aim::kCanActive;
}

// The icon is derived from the label's text, so it is set before refresh_view(), which may replace
// that text with the overload message.
void Module_AIM_8_16_DMS::timer_slot()
{
    form->label_can_state->setText(can_state_text());
    set_enabled(form->label_can_state_icon, form->label_can_state->text() == aim::kCanActive);
    refresh_view();
}

// Brings the page to its state without data. It runs on every refresh for as long as no data is
// seen, so it must bear repetition; refresh_view() and its helpers switch the widgets on again
// once the set-up is complete.
void Module_AIM_8_16_DMS::show_data_stream_inactive()
{
    form->label_data_stream_status->setText(QStringLiteral("Data stream not active"));
    set_enabled(form->label_data_stream_icon, false);
    set_enabled(form->spinBox_output_frequency, false);
    set_enabled(form->pushButton_output_frequency_set, false);
    for (QLabel* l : {form->label_das_receive_id_0, form->label_das_receive_id_1, form->label_das_receive_id_2,
                      form->label_das_receive_id_3})
        l->clear();
    for (QWidget* w : std::initializer_list<QWidget*>{
             form->spinBox_encoder_lines, form->pushButton_angle_off, form->pushButton_angle_on,
             form->pushButton_counter_reset, form->pushButton_encoder_lines_set,
             form->pushButton_all_channels_offset_middle, form->pushButton_all_channels_offset_minus,
             form->pushButton_all_channels_offset_plus, form->comboBox_all_channels_sensitivity})
        set_enabled(w, false);
    for (int i = 0; i < das::Channels; ++i) {
        set_enabled(ch.frame[size_t(i)], false);
        set_enabled(ch.sensitivity[size_t(i)], false);
        ch.overview[size_t(i)]->setValue(0);
        ch.bar[size_t(i)]->setValue(0);
    }
    const QString na = QStringLiteral("n/a");
    form->label_angle_counter->setText(na);
    form->label_temperature->setText(na);
    form->label_software->setText(na);
    form->label_hardware->setText(na);
    form->spinBox_encoder_lines->setValue(0);
}

// Runs in three stages. Without data from the selected module it shows the inactive display. With
// data but unanswered set-up reads it only advances those reads. Once the set-up is complete it
// sends the periodic read when due and copies the module's state to the widgets, sparing those the
// user is editing.
void Module_AIM_8_16_DMS::refresh_view()
{
    if (!selectedModule || !selectedModule->seen) {
        show_data_stream_inactive();
        if (selectedModule)
            barValues = {};
        return;
    }
    DasModuleState& m = *selectedModule;
    // The icon's enabled state doubles as the mark of the last display, so the text is written
    // only on the change from inactive to active.
    if (!form->label_data_stream_icon->isEnabled()) {
        form->label_data_stream_icon->setEnabled(true);
        form->label_data_stream_status->setText(QStringLiteral("Data stream active"));
    }
    // Stands before the check because this call may complete the set-up.
    advance_setup_reads();
    if (m.setupStep != DasModuleState::SetupComplete)
        return;
    // Happens once after each reset, as firstShow moves on to 2. Only the frames the module uses
    // are enabled: twelve channels leave the last four disabled.
    if (m.firstShow == 1) {
        m.firstShow = 2;
        // The sensitivity lists that the inactive display switched off come back with their frames.
        for (int i = 0; i < channels_shown(m.channelCount); ++i) {
            set_enabled(ch.frame[size_t(i)], true);
            set_enabled(ch.sensitivity[size_t(i)], true);
        }
    }
    if (pollDelay > 0) {
        --pollDelay;
    } else {
        pollDelay = kPollDelayTicks;
        // During an overload the countdown goes on but the read is left out, so the page adds no
        // traffic of its own.
        if (!busOverload)
            periodic_request();
    }
    QLabel* const ids[] = {form->label_das_receive_id_0, form->label_das_receive_id_1, form->label_das_receive_id_2,
                           form->label_das_receive_id_3};
    // A base of 0x3C shows as (3Ch), (3Dh), (3Eh) and (3Fh).
    for (int j = 0; j < 4; ++j)
        ids[j]->setText(QString::asprintf("(%02Xh)", unsigned(m.dataBaseId + uint32_t(j))));
    for (QWidget* w : std::initializer_list<QWidget*>{
             form->pushButton_all_channels_offset_middle, form->pushButton_all_channels_offset_minus,
             form->pushButton_all_channels_offset_plus, form->comboBox_all_channels_sensitivity,
             form->spinBox_output_frequency, form->pushButton_output_frequency_set})
        set_enabled(w, true);
    // The box follows the module only when no frequency read is open, the box lacks the focus and
    // the hold has run out. This leaves time to type a number and move on to the set button before
    // the held value would overwrite it.
    if (!m.pending[das::ReadFrequency]) {
        if (form->spinBox_output_frequency->hasFocus()) {
            frequencyEditHold = kFrequencyEditHoldTicks;
        } else if (frequencyEditHold > 0) {
            --frequencyEditHold;
        } else {
            const int hz = das::raw_to_frequency(m.outputFrequencyRaw);
            if (form->spinBox_output_frequency->value() != hz)
                form->spinBox_output_frequency->setValue(hz);
        }
    }
    // Bridge switching needs software 1.3 or later, 13 in tenths, and hardware 2.0 or later.
    // Unknown hardware, -1, fails the test.
    const bool bridgesUsable = m.softwareTenths > 12 && m.hardwareVersion >= 2.0f;
    for (int i = 0; i < das::Channels; ++i) {
        set_enabled(ch.halfBridge[size_t(i)], bridgesUsable);
        set_enabled(ch.fullBridge[size_t(i)], bridgesUsable);
        // Computed for all channels before refresh_channels() runs, which takes both the tab's
        // bars and the overview from here.
        barValues[size_t(i)] = das::bar_value(m.channelRaw[i]);
    }
    refresh_channels(m);
    refresh_encoder_box(m);
    form->label_temperature->setText(QStringLiteral("%1 °C").arg(double(m.temperature), 0, 'f', 2));
    form->label_software->setText(QStringLiteral("V %1").arg(double(m.softwareVersion)));
    form->label_hardware->setText(m.hardwareVersion < 0 ? QStringLiteral("n/a")
                                                        : QStringLiteral("V %1").arg(double(m.hardwareVersion)));
    // Comes last so that it replaces the state text which timer_slot() has just written.
    if (busOverload)
        form->label_can_state->setText(QStringLiteral("CAN-Bus overload detected!"));
}

// Updates the two channels of the visible tab and the overview bars. The lists are disconnected
// meanwhile, because setCurrentIndex() would otherwise send the module's own sensitivity back to
// it as a command.
void Module_AIM_8_16_DMS::refresh_channels(DasModuleState& m)
{
    connect_disconnect_sensitivity_comboboxes(false);
    const int tab = form->tabWidget_aim_channels->currentIndex();
    // Each tab shows two channels: tab 0 has indexes 0 and 1, tab 7 has 14 and 15. Without a
    // current tab the index is -1 and the loop ends at once.
    for (int i = 2 * tab; i < 2 * tab + 2 && i >= 0 && i < das::Channels; ++i) {
        ch.bar[size_t(i)]->setValue(barValues[size_t(i)]);
        QPushButton* const bridge = m.bridgeHalf[i] ? ch.halfBridge[size_t(i)] : ch.fullBridge[size_t(i)];
        // setChecked() does not emit clicked(), so showing the state sends no bridge command.
        if (!bridge->isChecked())
            bridge->setChecked(true);
        QComboBox* const box = ch.sensitivity[size_t(i)];
        // Left alone while a sensitivity read is open or the user has the list in focus, so that a
        // choice is not pulled away.
        if (!m.pending[das::ReadSensitivity] && !box->hasFocus())
            box->setCurrentIndex(m.sensitivity[i]);
    }
    connect_disconnect_sensitivity_comboboxes(true);
    for (int i = 0; i < channels_shown(m.channelCount); ++i)
        ch.overview[size_t(i)]->setValue(barValues[size_t(i)]);
}

// While the hold after an angle command lasts, the whole box stays disabled and nothing in it is
// updated. Afterwards it shows the encoder lines, the counter and the buttons that fit the angle
// state.
void Module_AIM_8_16_DMS::refresh_encoder_box(const DasModuleState& m)
{
    if (angleBoxHold > 0) {
        --angleBoxHold;
        set_enabled(form->frame_encoder_box, false);
        return;
    }
    set_enabled(form->frame_encoder_box, true);
    QSpinBox* const lines = form->spinBox_encoder_lines;
    // Works like the frequency box: focus sets the hold anew, and only after ten more refreshes
    // without focus does the module's value return.
    if (lines->hasFocus()) {
        encoderEditHold = kEncoderEditHoldTicks;
    } else if (encoderEditHold > 0) {
        --encoderEditHold;
    } else if (lines->value() != int(m.encoderLines)) {
        lines->setValue(int(m.encoderLines));
    }
    // The counter is shown as signed, so 0xFFFFFFFF reads -1.
    const bool on = m.angleOn == 1;
    if (on)
        form->label_angle_counter->setText(QString::number(int32_t(m.angleCounter)));
    else
        form->label_angle_counter->clear();
    // Only the button that switches the angle on is usable while it is off; the others and the
    // lines need it on.
    set_enabled(form->pushButton_angle_on, !on);
    for (QWidget* w : std::initializer_list<QWidget*>{form->pushButton_angle_off, form->pushButton_counter_reset,
                                                      form->pushButton_encoder_lines_set, lines})
        set_enabled(w, on);
}

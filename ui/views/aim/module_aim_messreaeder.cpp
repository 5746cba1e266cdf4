/*
 * Shows and commands a pair of sensor modules on one CAN bus. Incoming batches only update small
 * per-module arrays, and a periodic tick copies those values into the widgets, so receiving never
 * touches the display. Each module has a watchdog timer that its frames restart; when it runs out,
 * the module is marked inactive and the next tick blanks its box. A change of connection, bus or
 * activation goes through one common reset, so values from before it are not shown afterwards.
 * Commands take a separate path, from button slot to command frame to the shared sender.
 */
#include "module_aim_messreaeder.h"

#include "aim_command_frame.h"
#include "aim_page_connection.h"
#include "aim_timer.h"
#include "can_msg_class.h"
#include "logger_data_handler_class.h"
#include "terminalstruct.h"
#include "ui_module_aim_messreaeder.h"

namespace {

constexpr uint8_t kAngleReset = 0x01;
constexpr uint8_t kSignalOffset = 0x02;

struct ModuleIds {
    int command, status, angle;
};
// Indexed by Master (0) and Slave (1), the same order as the timer and value arrays, so the order
// of the rows matters.
constexpr ModuleIds kIds[2] = {{0x100, 0x102, 0x21}, {0x10A, 0x10C, 0x25}};

} // namespace

// The on_... slots have no connect call here: setupUi links them by object and signal name, so
// renaming a widget or slot breaks the link without a compile error.
Module_AIM_Messreaeder::Module_AIM_Messreaeder(QWidget* parent, Logger_Data_Handler_Class* data_handler,
                                               AppController* controller, const QString& name)
    : QWidget(parent), AppComponentBaseClass(controller, name), form(new Ui_Module_AIM_Messreaeder),
      dataHandler(data_handler)
{
    form->setupUi(this);
    refreshTimer = new AimTimer(this);
    connect(refreshTimer, &AimTimer::timeout, this, &Module_AIM_Messreaeder::timer_slot);
    // The loop takes references to the pointers, so the new timers land in the array. Both timers
    // share one slot, which tells them apart by sender().
    for (AimTimer*& t : dataStreamTimer) {
        t = new AimTimer(this);
        connect(t, &AimTimer::timeout, this, &Module_AIM_Messreaeder::aim_data_stream_timeout);
    }
    connect(dataHandler, &Logger_Data_Handler_Class::signal_can_msg_list, this,
            &Module_AIM_Messreaeder::slot_receive_can_msg_list);
}

Module_AIM_Messreaeder::~Module_AIM_Messreaeder()
{
    // The form object is not a QWidget child, so Qt does not free it; the widgets it points to
    // belong to this page.
    delete form;
}

void Module_AIM_Messreaeder::use_manual_timers()
{
    refreshTimer->setManual();
    for (AimTimer* t : dataStreamTimer)
        t->setManual();
}

// The state argument is ignored: each state change is handled like a connection change and so also
// drops the values received so far.
void Module_AIM_Messreaeder::appStateChanged(AppSta_t&)
{
    logger_connected_disconnected();
}

void Module_AIM_Messreaeder::logger_connected_disconnected()
{
    aim::follow_connection(dataHandler->is_connected(), refreshTimer, aim::kRefreshMs, form->label_can_state,
                           form->label_can_state_icon);
    reset_module_state();
    // Blanked at once, because the tick that normally refreshes the display runs only while a
    // logger is connected.
    show_data_stream_inactive(true, true);
}

// Takes the bus afresh from the combo box and forgets everything heard. The watchdogs are stopped
// too, so that none runs on for a stream that is no longer tracked.
void Module_AIM_Messreaeder::reset_module_state()
{
    canBus = form->comboBox_can_bus->currentIndex();
    streamActive = {};
    offsetProgress = {};
    angleValid = {};
    angleRaw = {};
    for (AimTimer* t : dataStreamTimer)
        t->stop();
}

// Stores values and restarts the watchdogs; the display follows on the next tick. Frames of
// another bus, or any frames while the page is deactivated, are ignored.
void Module_AIM_Messreaeder::slot_receive_can_msg_list(int bus, QList<CAN_Msg_Class*> frames)
{
    if (bus != canBus || !moduleActive || frames.isEmpty())
        return;
    std::array<bool, 2> heard{};
    for (const CAN_Msg_Class* f : frames) {
        for (int m = 0; m < 2; ++m) {
            if (f->id == uint32_t(kIds[m].status)) {
                // A short frame still shows the module alive; only the progress it lacks stays as it was.
                if (f->length > 2 && f->data[2] <= 100)
                    offsetProgress[size_t(m)] = f->data[2];
                // Only a status frame makes a module active. Angle frames restart the watchdog and
                // store their value, but without a status frame the box stays blank.
                streamActive[size_t(m)] = true;
                heard[size_t(m)] = true;
            } else if (f->id == uint32_t(kIds[m].angle)) {
                // The angle sits in bytes 4 and 5, low byte first, so the frame needs at least six
                // bytes. A shorter one still counts as a sign of life.
                if (f->length > 5) {
                    angleRaw[size_t(m)] = uint16_t(f->data[4] | (f->data[5] << 8));
                    angleValid[size_t(m)] = true;
                }
                heard[size_t(m)] = true;
            }
        }
    }
    // Nothing runs between the frames of one batch, so one restart per module stands for one per frame.
    for (int m = 0; m < 2; ++m)
        if (heard[size_t(m)])
            dataStreamTimer[size_t(m)]->start(aim::kStreamTimeoutMs);
}

// Reports the first obstacle found, from the connection down to the bus settings, so only one
// reason shows at a time.
QString Module_AIM_Messreaeder::can_state_text() const
{
    if (!dataHandler->is_connected())
        return QStringLiteral("Datalogger Disconnected.");
    if (!moduleActive)
        return QStringLiteral("Module Inactive.");
    // Must come before the settings are read, because canBus indexes cfg_can below and a combo box
    // without a selection gives -1.
    if (canBus < 0 || canBus >= aim::CanBuses)
        return QStringLiteral("No CAN-Bus set.");
    const StreamingClass_Cfg_CAN& can = dataHandler->terminal_struct->cfg_can[size_t(canBus)];
    if (can.can_enabled == 0)
        return QStringLiteral("CAN-Bus disabled.");
    if (can.listen_only != 0)
        return QStringLiteral("CAN-Bus listen-only.");
    if (can.can_mode > 1)
        return QStringLiteral("CAN-Bus Invalid Mode.");
    return aim::kCanActive;
}

void Module_AIM_Messreaeder::timer_slot()
{
    form->label_can_state->setText(can_state_text());
    // The label text doubles as the state: the icon lights only for the exact kCanActive text, so
    // the other messages must stay different from it.
    const bool active = form->label_can_state->text() == aim::kCanActive;
    if (form->label_can_state_icon->isEnabled() != active)
        form->label_can_state_icon->setEnabled(active);
    refresh_view();
}

// Serves both watchdogs and finds the expired one through sender(), so it has to be run by a
// timer's signal.
void Module_AIM_Messreaeder::aim_data_stream_timeout()
{
    for (int m = 0; m < 2; ++m) {
        if (sender() == dataStreamTimer[size_t(m)]) {
            // Dropping the flag is enough here, since refresh_view blanks the box of an inactive
            // module on the next tick.
            streamActive[size_t(m)] = false;
            dataStreamTimer[size_t(m)]->stop();
        }
    }
}

// Groups one module's widgets so that the display code can loop over both modules. The pointers
// are borrowed from the form.
struct Module_AIM_Messreaeder::ModuleWidgets {
    QGroupBox* box;
    QLabel* lamp;
    QLabel* status;
    QProgressBar* progress;
    QLineEdit* angle;
};

// Any index other than Master yields the slave's widgets.
Module_AIM_Messreaeder::ModuleWidgets Module_AIM_Messreaeder::widgets_of(int module) const
{
    if (module == Master)
        return {form->groupBox_master, form->label_data_stream_master_icon, form->label_data_stream_status_master,
                form->progressBar_signal_offset_master, form->lineEdit_angle_value_master};
    return {form->groupBox_slave, form->label_data_stream_slave_icon, form->label_data_stream_status_slave,
            form->progressBar_signal_offset_slave, form->lineEdit_angle_value_slave};
}

// Blanks the selected modules. Disabling the lamp also matters to refresh_view, which takes a dark
// lamp as the sign that the active text has yet to be set.
void Module_AIM_Messreaeder::show_data_stream_inactive(bool master, bool slave)
{
    const bool which[2] = {master, slave};
    for (int m = 0; m < 2; ++m) {
        if (!which[m])
            continue;
        const ModuleWidgets w = widgets_of(m);
        w.progress->setValue(0);
        w.angle->clear();
        w.box->setEnabled(false);
        w.lamp->setEnabled(false);
        w.status->setText(QStringLiteral("Data stream not active"));
    }
}

void Module_AIM_Messreaeder::refresh_view()
{
    for (int m = 0; m < 2; ++m) {
        if (!streamActive[size_t(m)]) {
            // Exactly one of the two arguments is true, so the other module's box is left alone.
            show_data_stream_inactive(m == Master, m == Slave);
            continue;
        }
        const ModuleWidgets w = widgets_of(m);
        // The lamp remembers what is on display, so the text is set only on the change from
        // inactive to active.
        if (!w.lamp->isEnabled()) {
            w.lamp->setEnabled(true);
            w.status->setText(QStringLiteral("Data stream active"));
        }
        if (!w.box->isEnabled())
            w.box->setEnabled(true);
        w.progress->setValue(offsetProgress[size_t(m)]);
        // Until a first angle arrives the field stays empty. The raw value is signed, in tenths:
        // 1234 shows 123.40 and 0xFFF6, which is -10, shows -1.00.
        if (angleValid[size_t(m)])
            w.angle->setText(QString::number(int16_t(angleRaw[size_t(m)]) / 10.0, 'f', 2));
    }
}

// The page starts deactivated. Switching either way resets the stored state, and the bus can be
// chosen only while the page is active.
void Module_AIM_Messreaeder::on_pushButton_enable_disable_module_clicked()
{
    moduleActive = !moduleActive;
    form->pushButton_enable_disable_module->setText(moduleActive ? QStringLiteral("Deactivate")
                                                                 : QStringLiteral("Activate"));
    form->comboBox_can_bus->setEnabled(moduleActive);
    reset_module_state();
}

// The index argument is not needed, as the reset reads the combo box itself. It also keeps values
// of the old bus from showing under the new one.
void Module_AIM_Messreaeder::on_comboBox_can_bus_currentIndexChanged(int)
{
    reset_module_state();
}

void Module_AIM_Messreaeder::on_pushButton_signal_offset_master_clicked()
{
    send_signal_offset(kIds[Master].command);
}

void Module_AIM_Messreaeder::on_pushButton_angle_reset_master_clicked()
{
    send_angle_reset(kIds[Master].command);
}

void Module_AIM_Messreaeder::on_pushButton_signal_offset_slave_clicked()
{
    send_signal_offset(kIds[Slave].command);
}

void Module_AIM_Messreaeder::on_pushButton_angle_reset_slave_clicked()
{
    send_angle_reset(kIds[Slave].command);
}

// Master and slave take the same command bytes; only the CAN ID decides which of them is
// addressed.
void Module_AIM_Messreaeder::send_signal_offset(int id)
{
    const aim::CommandFrame frame = aim::command_frame(kSignalOffset);
    send_can_command(canBus, id, aim::CommandFrameLength, frame.data());
}

void Module_AIM_Messreaeder::send_angle_reset(int id)
{
    const aim::CommandFrame frame = aim::command_frame(kAngleReset);
    send_can_command(canBus, id, aim::CommandFrameLength, frame.data());
}

// All commands of this page leave through here, on the bus last taken over by reset_module_state.
void Module_AIM_Messreaeder::send_can_command(int bus, int id, uint8_t length, const uint8_t* data)
{
    aim::send_can_command(dataHandler, bus, id, length, data);
}

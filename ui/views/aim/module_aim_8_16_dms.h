#pragma once
#include "appcomponentbaseclass.h"
#include "das_module_state.h"

#include <QList>
#include <QWidget>

#include <array>
#include <cstdint>

class AimTimer;
class AppController;
class CAN_Msg_Class;
class Logger_Data_Handler_Class;
class QComboBox;
class QFrame;
class QProgressBar;
class QPushButton;
class Ui_Module_AIM_8_16_DMS;

// The page of AIM strain-gauge (DAS) modules with 4 to 16 channels on one of the logger's CAN buses: up to
// four modules (a master and three slaves) with fixed command identifiers. While listening it decodes the
// modules' status, answer and data frames from the facade's live CAN batches of the chosen bus, reads the
// chosen module's settings one at a time (versions, frequency, encoder lines, bridge types, every channel's
// sensitivity) and then keeps reading them back in turn, and commands the module with AIM command frames.
//
// Time: a 100 ms tick while a logger is connected drives the set-up reads, the periodic reads and the
// display; a read that gets no answer within 8000 ms is given up with a warning; 1000 ms without a data
// frame of the chosen module starts everything again. The page keeps only values read out of the frames,
// never the frames. Nothing in the program creates this page; whoever does registers it. GUI thread only.
class Module_AIM_8_16_DMS : public QWidget, public AppComponentBaseClass {
    Q_OBJECT
public:
    Module_AIM_8_16_DMS(QWidget* parent, Logger_Data_Handler_Class* data_handler, AppController* controller,
                        const QString& name);
    ~Module_AIM_8_16_DMS() override;

    void appStateChanged(AppSta_t& state) override;

    // Test seams: the page's timers, a switch that makes them manual, and what the page knows of a module.
    AimTimer* refresh_timer() const { return refreshTimer; }
    AimTimer* request_timer() const { return requestTimer; }
    AimTimer* data_stream_timer() const { return dataStreamTimer; }
    void use_manual_timers();
    const das::DasModuleState& module_state(int module) const { return modules[size_t(module)]; }
    int can_bus() const { return canBus; }
    bool bus_overload() const { return busOverload != 0; }

public slots:
    void logger_connected_disconnected();
    void timer_slot();
    void slot_receive_can_msg_list(int bus, QList<CAN_Msg_Class*> frames);
    void can_ask_request_timeout_slot();
    void on_comboBox_choose_DAS_currentIndexChanged(int index);
    void aim_data_stream_timeout();
    void on_tabWidget_aim_channels_currentChanged(int index);
    void on_comboBox_can_bus_currentIndexChanged(int index);
    void button_full_bridge_clicked();
    void button_half_bridge_clicked();
    void button_offset_mid();
    void button_offset_minus();
    void button_offset_plus();
    void combobox_sensitivity_idx_changed(int index);
    void on_pushButton_output_frequency_set_clicked();
    void on_pushButton_counter_reset_clicked();
    void on_pushButton_encoder_lines_set_clicked();
    void on_pushButton_angle_on_clicked();
    void on_pushButton_angle_off_clicked();
    void connect_disconnect_sensitivity_comboboxes(bool connectThem);
    void on_pushButton_view_datahseet_clicked();
    void on_pushButton_aim_info_clicked();
    void on_pushButton_enable_disable_module_clicked();

private:
    // Per-channel widgets, index 0 for channel 1.
    struct ChannelWidgets {
        std::array<QFrame*, das::Channels> frame;
        std::array<QComboBox*, das::Channels> sensitivity;
        std::array<QPushButton*, das::Channels> halfBridge, fullBridge, offsetMinus, offsetMid, offsetPlus;
        std::array<QProgressBar*, das::Channels> bar, overview;
    };

    void find_channel_widgets();
    void fill_sensitivity_combobox(QComboBox* box, bool withPleaseChoose);
    void connect_channel_buttons();
    void reset_module_state();
    void show_data_stream_inactive();
    void refresh_view();
    void refresh_channels(das::DasModuleState& m);
    void refresh_encoder_box(const das::DasModuleState& m);
    QString can_state_text() const;
    // The 1-based channel of a per-channel sender (0 for the all-channels widget); -1 for anything else.
    int sender_channel(const std::array<QPushButton*, das::Channels>& perChannel, QObject* allChannels) const;
    void send_bridge_mask(int channel, uint8_t half);
    void send_offset(int16_t value);
    void set_output_frequency();
    void send_angle(uint8_t on);
    // One AIM command frame to the chosen module; nothing without one or on a bus above 11.
    void send_command(uint8_t command, uint8_t argument = 0, uint32_t parameter = 0);
    void send_can_command(int bus, uint32_t id, int length, const uint8_t* data);

    // Receiving and reads.
    void take_status(das::DasModuleState& m, const CAN_Msg_Class& f);
    void take_answer(das::DasModuleState& m, const CAN_Msg_Class& f);
    void take_data(const CAN_Msg_Class& f);
    bool send_request(int kind, uint8_t argument);
    void advance_setup_reads();
    void periodic_request();

    Ui_Module_AIM_8_16_DMS* form;
    Logger_Data_Handler_Class* dataHandler;
    ChannelWidgets ch{};
    int canBus = -1;
    AimTimer* refreshTimer = nullptr;
    AimTimer* requestTimer = nullptr;
    std::array<das::DasModuleState, das::Modules> modules{};
    das::DasModuleState* selectedModule = nullptr;
    AimTimer* dataStreamTimer = nullptr;
    uint8_t busOverload = 0;
    int32_t pollDelay = 5;
    int32_t pollState = 0;
    std::array<int32_t, das::Channels> barValues{};
    int32_t frequencyEditHold = 0;
    int32_t encoderEditHold = 0;
    int32_t angleBoxHold = 0;
    uint8_t moduleActive = 0;
};

#pragma once
#include "appcomponentbaseclass.h"

#include <QList>
#include <QWidget>

#include <array>
#include <cstdint>

class AimTimer;
class AppController;
class CAN_Msg_Class;
class Logger_Data_Handler_Class;
class Ui_Module_AIM_Messreaeder;

// The page of an AIM wheel-sensor module pair on one of the logger's CAN buses: a master (commands on 0x100,
// status 0x102, angle 0x21) and a slave (0x10A, 0x10C, 0x25). While listening it takes the pair's frames from
// the facade's live CAN batches of the chosen bus, shows per module whether its data stream is alive, the
// progress of its signal offset and its angle, and sends signal-offset and angle-reset commands.
//
// A module's stream is alive from its first status frame until 1000 ms pass without a frame of it. The page
// keeps only values read out of the frames, never the frames (the facade owns them). While a logger is
// connected a 100 ms tick shows the bus state and refreshes the display. GUI thread only.
class Module_AIM_Messreaeder : public QWidget, public AppComponentBaseClass {
    Q_OBJECT
public:
    static constexpr int Master = 0;
    static constexpr int Slave = 1;

    Module_AIM_Messreaeder(QWidget* parent, Logger_Data_Handler_Class* data_handler, AppController* controller,
                           const QString& name);
    ~Module_AIM_Messreaeder() override;

    void appStateChanged(AppSta_t& state) override;

    // Test seams: the page's timers, and a switch that makes them manual (they then fire only when told).
    AimTimer* refresh_timer() const { return refreshTimer; }
    AimTimer* data_stream_timer(int module) const { return dataStreamTimer[size_t(module)]; }
    void use_manual_timers();

public slots:
    void logger_connected_disconnected();
    void slot_receive_can_msg_list(int bus, QList<CAN_Msg_Class*> frames);
    void timer_slot();
    void aim_data_stream_timeout();

private slots:
    void on_pushButton_enable_disable_module_clicked();
    void on_comboBox_can_bus_currentIndexChanged(int index);
    void on_pushButton_signal_offset_master_clicked();
    void on_pushButton_angle_reset_master_clicked();
    void on_pushButton_signal_offset_slave_clicked();
    void on_pushButton_angle_reset_slave_clicked();

private:
    struct ModuleWidgets;

    ModuleWidgets widgets_of(int module) const;
    void reset_module_state();
    void show_data_stream_inactive(bool master, bool slave);
    void refresh_view();
    void send_signal_offset(int id);
    void send_angle_reset(int id);
    void send_can_command(int bus, int id, uint8_t length, const uint8_t* data);
    QString can_state_text() const;

    Ui_Module_AIM_Messreaeder* form;
    Logger_Data_Handler_Class* dataHandler;
    int canBus = 0;
    bool moduleActive = false;
    AimTimer* refreshTimer;
    std::array<AimTimer*, 2> dataStreamTimer{};
    std::array<bool, 2> streamActive{};
    std::array<uint8_t, 2> offsetProgress{};
    std::array<bool, 2> angleValid{};
    std::array<uint16_t, 2> angleRaw{};
};

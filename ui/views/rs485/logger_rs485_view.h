#pragma once
// The page of one RS485 port (0 to 9): supply output and voltage, N5TAP acquisition on or off with its mode
// and sample rate, the acquisition state and measured supply voltage, the N5TAP channels with their scaled
// live values, the channel details and the TED editor of the port.
//
// Changes are never made in place: the page asks the facade to send a changed copy of the port's record and
// refreshes when the record comes back.
#include "appcomponentbaseclass.h"

#include <QList>
#include <QWidget>
#include <cstdint>

namespace Ui {
class Logger_RS485_View;
}

class AppController;
class Logger_Data_Handler_Class;
class Model_N5Tap_Channels;
class N5Tap_Msg_Class;
class StreamingClass_Cfg_RS485;

class Logger_RS485_View : public QWidget, public AppComponentBaseClass {
    Q_OBJECT
public:
    Logger_RS485_View(QWidget* parent, Logger_Data_Handler_Class* data_handler, int port, AppController* controller,
                      const QString& name);
    ~Logger_RS485_View() override;

    void appStateChanged(AppSta_t& state) override;

    // The text shown for an acquisition state.
    static QString statusText(uchar status);
    Model_N5Tap_Channels* channelModel() const { return model; }

public slots:
    void full_update();
    void slot_update_cfg(int port);
    void write_n5tap_mode();
    void slot_receive_rs485_infos(int port, uchar status, uint16_t value);
    void slot_receive_n5tap_msg_list(int port, QList<N5Tap_Msg_Class*> list);
    void slot_receive_n5tap_TEDs_Block(int port, int channel, QString text);
    void slot_receive_n5tap_infos(int port, int channel, uint16_t mV);

private slots:
    void on_pushButton_rs485_voltage_on_clicked();
    void on_pushButton_rs485_voltage_off_clicked();
    void on_pushButton_n5tap_enable_clicked();
    void on_pushButton_n5tap_disable_clicked();
    void on_radioButton_n5tap_hs_mode_clicked();
    void on_radioButton_n5tap_hs12_mode_clicked();
    void on_radioButton_n5tap_frame_mode_clicked();
    void on_radioButton_n5tap_refresh_mode_clicked();
    void on_radioButton_n5tap_hs_sample_rate_20khz_clicked();
    void on_radioButton_n5tap_hs_sample_rate_10khz_clicked();
    void on_radioButton_n5tap_hs_sample_rate_5khz_clicked();
    void on_radioButton_n5tap_hs_sample_rate_1khz_clicked();
    void on_spinBox_voltage_to_set_valueChanged(int value);
    void on_pushButton_show_n5tap_details_clicked();
    void on_pushButton_teditor_clicked();

private:
    StreamingClass_Cfg_RS485& record() const;
    void clearTedInfos();

    Ui::Logger_RS485_View* ui;
    int port;
    Logger_Data_Handler_Class* facade;
    Model_N5Tap_Channels* model;
};

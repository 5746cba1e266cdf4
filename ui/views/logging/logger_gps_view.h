#pragma once
#include "appcomponentbaseclass.h"

#include <QList>
#include <QWidget>

class AppController;
class GPS_DataContainer;
class Logger_Data_Handler_Class;
namespace Ui {
class Logger_gps_view;
}

// The GPS page: GPS recording on or off, and the newest fix of the live data (validity, antenna, speed,
// altitude, course, position, time and date). The GPS record holds nothing but its enable flag, so the page
// has no configuration dialog.
//
// GUI thread only. The facade emits on the GUI thread; the page reads the live containers during the signal
// and keeps no pointer to them. Of each batch only the newest fix is drawn.
class Logger_gps_view : public QWidget, public AppComponentBaseClass {
    Q_OBJECT
public:
    Logger_gps_view(QWidget* parent, Logger_Data_Handler_Class* data_handler, AppController* controller,
                    const QString& name);
    ~Logger_gps_view() override;

    void appStateChanged(AppSta_t& state) override;
    void enable_disable_cfg(bool enable);

public slots:
    void slot_update_cfg_gps();
    void slot_receive_gps_data_list(QList<GPS_DataContainer*> list);
    void on_pushButton_gps_enable_clicked();
    void on_pushButton_gps_disable_clicked();

private:
    Ui::Logger_gps_view* ui;
    Logger_Data_Handler_Class* facade;
};

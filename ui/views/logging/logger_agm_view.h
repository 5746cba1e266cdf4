#pragma once
#include "appcomponentbaseclass.h"
#include "logging_page_seams.h"

#include <QDialog>
#include <QList>

class AGM_DataContainer;
class AppController;
class Logger_Data_Handler_Class;
class QCheckBox;
class QKeyEvent;
namespace Ui {
class Logger_AGM_View;
}

// The accelerometer / gyroscope / magnetometer page: AGM recording on or off, the newest sample with the
// self-test results, the configuration dialog, and the mounting orientation of the logger (one of 24
// orientations and an invert flag per axis), which the logger keeps apart from the configuration and which
// travels in two text commands of its own. Values are shown as the logger sends them. The magnetometer
// values and invert flags are hidden but still read and written with the orientation.
//
// Shown embedded in the main window like the other pages, though it is a dialog. GUI thread only; the
// orientation commands the user gives (Read, Write) wait for their reply or time-out. The orientation is also
// read again whenever the configuration or the application state changes while connected (not during the
// connect's own steps, in "Connected - Init"): such a read nobody asked for goes out unattended, never holds
// the window, and says nothing when it fails (the orientation frame stays disabled; Read tells why). Live
// containers are read during the signal only.
class Logger_AGM_View : public QDialog, public AppComponentBaseClass {
    Q_OBJECT
public:
    Logger_AGM_View(QWidget* parent, Logger_Data_Handler_Class* data_handler, AppController* controller,
                    const QString& name);
    ~Logger_AGM_View() override;

    void appStateChanged(AppSta_t& state) override;
    void enable_disable_cfg(bool enable);

signals:
    void signal_update_agm_cfg_window();

public slots:
    void slotUpdCfgAgm();
    void on_pushButton_agm_enable_clicked();
    void on_pushButton_agm_disable_clicked();
    void slot_receive_agm_data_list(QList<AGM_DataContainer*> list);
    void on_pushButton_agm_configuration_clicked();
    void read_orienattion_value();
    void on_spinBox_logger_orientation_valueChanged(int value);
    void on_pushButton_save_logger_orientation_clicked();
    void on_pushButton_read_logger_orientation_clicked();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The time-outs of the page's own commands, in proportion to the facade's.
    LoggingCmdTimeouts cmd_timeouts() const;
    // The nine invert boxes in the fixed order accelerometer x, y, z, gyroscope x, y, z, magnetometer x, y, z.
    QList<QCheckBox*> invert_boxes() const;
    // Reads the orientation without anyone waiting: one read at a time, a further request read after it.
    void reread_orientation();
    // Shows an orientation reply; what is wrong with it, empty when nothing is.
    QString take_orientation_reply(const QByteArray& reply);
    bool orientation_reading = false;
    bool orientation_wanted = false;

    Ui::Logger_AGM_View* ui;
    Logger_Data_Handler_Class* facade;
};

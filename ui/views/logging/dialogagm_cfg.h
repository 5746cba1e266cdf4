#pragma once
#include <QDialog>

class Logger_Data_Handler_Class;
class StreamingClass_Cfg_AGM;
namespace Ui {
class DialogAGM_Cfg;
}

// Edits the AGM record: enable flag, common rate of accelerometer and gyroscope, their ranges and filters,
// and (hidden) magnetometer scale and offsets. "Ok" builds a new record from the widgets alone and sends it
// every time, changed or not; "Cancel" sends nothing. Either closes the dialog, which then deletes itself.
// While open it reloads the working record on every refresh of the AGM page, replacing unsent edits.
// GUI thread only; sending blocks until the logger acknowledges or the record time-out runs out.
class DialogAGM_Cfg : public QDialog {
    Q_OBJECT
public:
    DialogAGM_Cfg(QWidget* parent, Logger_Data_Handler_Class* data_handler);
    ~DialogAGM_Cfg() override;

public slots:
    void slot_update_gui_data();
    void write_cfg_to_device();

private:
    // The record the widgets describe; nothing of the working record goes into it.
    StreamingClass_Cfg_AGM record_from_widgets() const;

    Ui::DialogAGM_Cfg* ui;
    Logger_Data_Handler_Class* facade;
};

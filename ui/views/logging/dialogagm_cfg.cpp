/*
 * Copies the AGM record into the widgets and, on "Ok", builds a record back from them.
 * slot_update_gui_data runs once from the constructor and again whenever a connected signal calls
 * it; record_from_widgets is its counterpart, so the number-to-button mappings in the two must
 * stay in step. write_cfg_to_device sends the result through the facade and then closes the
 * dialog.
 */
#include "dialogagm_cfg.h"

#include "logger_data_handler_class.h"
#include "terminalstruct.h"
#include "ui_dialogagm_cfg.h"

#include <QRadioButton>

DialogAGM_Cfg::DialogAGM_Cfg(QWidget* parent, Logger_Data_Handler_Class* data_handler)
    : QDialog(parent), ui(new Ui::DialogAGM_Cfg), facade(data_handler)
{
    ui->setupUi(this);
    // Hidden only: its spin boxes are still filled from the record and read back on "Ok".
    ui->groupBox_magnetometer->hide();
    connect(ui->pushButton_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->pushButton_set_ok, &QPushButton::clicked, this, &DialogAGM_Cfg::write_cfg_to_device);
    // Every way of closing has to end in rejected, because that signal is what frees the dialog.
    connect(this, &QDialog::rejected, this, &QObject::deleteLater);
    slot_update_gui_data();
}

DialogAGM_Cfg::~DialogAGM_Cfg()
{
    delete ui;
}

void DialogAGM_Cfg::slot_update_gui_data()
{
    const StreamingClass_Cfg_AGM& agm = facade->terminal_struct->cfg_agm;
    ui->checkBox_enabled->setChecked(agm.enabled != 0);
    ui->checkBox_accel_low_pass_filter->setChecked(agm.accel_low_pass_filter != 0);
    ui->checkBox_accel_high_pass_filter->setChecked(agm.accel_high_pass_filter != 0);
    ui->checkBox_gyro_low_pass_filter->setChecked(agm.gyro_low_pass_filter != 0);
    ui->checkBox_gyro_high_pass_filter->setChecked(agm.gyro_high_pass_filter != 0);

    // Rates above 2 all select the last entry: a stored 7 shows as index 3 and would be sent back
    // as 3.
    ui->comboBox_accel_gyro_rate->setCurrentIndex(agm.accel_gyro_rate <= 2 ? agm.accel_gyro_rate : 3);

    // 2g is the fallback for any value but 1 and 2, so an unknown range is written as 0 on "Ok".
    QRadioButton* accel = ui->radioButton_fis1100_cfg_accel_scale_2g;
    if (agm.accel_scale == 1)
        accel = ui->radioButton_fis1100_cfg_accel_scale_4g;
    else if (agm.accel_scale == 2)
        accel = ui->radioButton_fis1100_cfg_accel_scale_8g;
    accel->setChecked(true);

    QRadioButton* const gyro[8] = {
        ui->radioButton_fis1100_cfg_gyro_scale_32,   ui->radioButton_fis1100_cfg_gyro_scale_64,
        ui->radioButton_fis1100_cfg_gyro_scale_128,  ui->radioButton_fis1100_cfg_gyro_scale_256,
        ui->radioButton_fis1100_cfg_gyro_scale_512,  ui->radioButton_fis1100_cfg_gyro_scale_1024,
        ui->radioButton_fis1100_cfg_gyro_scale_2048, ui->radioButton_fis1100_cfg_gyro_scale_4096};
    // The stored value is the position in the table: 3 selects the 256 button. Values outside 0 to
    // 7 also select 256, which keeps the index within the array.
    gyro[agm.gyro_scale >= 0 && agm.gyro_scale <= 7 ? agm.gyro_scale : 3]->setChecked(true);

    // One spin box stands for all three axes and shows the x scale. record_from_widgets copies it
    // to x, y and z, so differing y and z scales are replaced on "Ok".
    ui->spinBox_fis1100_cfg_mag_xyz_scale->setValue(agm.mag_scale_x);
    ui->spinBox_fis1100_cfg_mag_x_offset->setValue(agm.mag_offset_x);
    ui->spinBox_fis1100_cfg_mag_y_offset->setValue(agm.mag_offset_y);
    ui->spinBox_fis1100_cfg_mag_z_offset->setValue(agm.mag_offset_z);
}

StreamingClass_Cfg_AGM DialogAGM_Cfg::record_from_widgets() const
{
    // The record's defaults are the starting values: enable 0, scales 4096, offsets and further fields 0,
    // ranges 0 and 3, rate 3, filters accelerometer off and gyroscope on.
    StreamingClass_Cfg_AGM agm;
    agm.enabled = ui->checkBox_enabled->isChecked() ? 1 : 0;
    agm.accel_low_pass_filter = ui->checkBox_accel_low_pass_filter->isChecked() ? 1 : 0;
    agm.accel_high_pass_filter = ui->checkBox_accel_high_pass_filter->isChecked() ? 1 : 0;
    agm.gyro_low_pass_filter = ui->checkBox_gyro_low_pass_filter->isChecked() ? 1 : 0;
    agm.gyro_high_pass_filter = ui->checkBox_gyro_high_pass_filter->isChecked() ? 1 : 0;

    // currentIndex is -1 when nothing is selected; that becomes 3, the same fallback as when
    // loading.
    const int rate = ui->comboBox_accel_gyro_rate->currentIndex();
    agm.accel_gyro_rate = quint8(rate >= 0 && rate <= 3 ? rate : 3);

    if (ui->radioButton_fis1100_cfg_accel_scale_2g->isChecked())
        agm.accel_scale = 0;
    else if (ui->radioButton_fis1100_cfg_accel_scale_4g->isChecked())
        agm.accel_scale = 1;
    else
        agm.accel_scale = 2;

    const QRadioButton* const gyro[7] = {
        ui->radioButton_fis1100_cfg_gyro_scale_32,  ui->radioButton_fis1100_cfg_gyro_scale_64,
        ui->radioButton_fis1100_cfg_gyro_scale_128, ui->radioButton_fis1100_cfg_gyro_scale_256,
        ui->radioButton_fis1100_cfg_gyro_scale_512, ui->radioButton_fis1100_cfg_gyro_scale_1024,
        ui->radioButton_fis1100_cfg_gyro_scale_2048};
    // The 4096 button is left out of the table: 7 stands unless one of the other seven is checked.
    agm.gyro_scale = 7;
    for (int i = 0; i < 7; ++i) {
        if (gyro[i]->isChecked()) {
            agm.gyro_scale = qint16(i);
            break;
        }
    }

    const qint16 scale = qint16(ui->spinBox_fis1100_cfg_mag_xyz_scale->value());
    agm.mag_scale_x = scale;
    agm.mag_scale_y = scale;
    agm.mag_scale_z = scale;
    agm.mag_offset_x = qint16(ui->spinBox_fis1100_cfg_mag_x_offset->value());
    agm.mag_offset_y = qint16(ui->spinBox_fis1100_cfg_mag_y_offset->value());
    agm.mag_offset_z = qint16(ui->spinBox_fis1100_cfg_mag_z_offset->value());
    return agm;
}

void DialogAGM_Cfg::write_cfg_to_device()
{
    facade->cmd_write_agm_cfg(record_from_widgets());
    // Closes through reject even after sending, since accept would not emit the rejected signal
    // that deletes the dialog.
    reject();
}

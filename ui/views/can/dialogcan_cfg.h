#pragma once
#include <QDialog>

#include <functional>

class Logger_Data_Handler_Class;
class ModelIDFilterElements;
class StreamingClass_Cfg_CAN;
class StreamingClass_Cfg_CAN_Filter;
class Ui_DialogCAN_Cfg;

// The configuration of one CAN channel (0 to 11): enable, frame format, listen-only, single shot,
// termination, nominal and data-phase bit timing of the logger's 120 MHz CAN clock with presets and a read-out
// of bit rate and sample point, the handling of remote frames and the acceptance filters. "Ok" builds a new
// record from the stored one and the widgets and sends it whole, changed or not; the stored record is never
// edited field by field. "Cancel" changes nothing.
//
// Modeless; the page connects its refresh signal to set_cfg_to_gui, which shows the stored record again but
// keeps the filter table. Every way out ends in reject() and the dialog deletes itself. GUI thread only.
class DialogCAN_Cfg : public QDialog {
    Q_OBJECT
public:
    // Opens the AIM module list of a CAN page's channel. The AIM family, which builds on the CAN pages,
    // installs it; until then the button opens nothing.
    using AimModulesOpener = std::function<void(QWidget* page)>;
    static void set_aim_modules_opener(AimModulesOpener opener);

    // `page`: the CAN page (also the parent); `handler`: the facade holding the channel's record.
    DialogCAN_Cfg(QWidget* page, Logger_Data_Handler_Class* handler, int channel);
    ~DialogCAN_Cfg() override;

    ModelIDFilterElements* filter_model() const { return filters; }

public slots:
    void set_cfg_to_gui();
    void load_preset_clicked();
    void calculate_fast_bitrate_infos();
    void calculate_bitrate_infos();
    void set_can_bitrate_values(int clk_div, int tseg1, int tseg2, int sjw);
    void set_can_fast_bitrate_values(int clk_div, int tseg1, int tseg2, int sjw);
    void on_pushButton_filter_add_clicked();
    void on_pushButton_filter_delete_clicked();
    void on_comboBox_can_iso_preset_currentIndexChanged(int index);
    void on_comboBox_can_fd_preset_currentIndexChanged(int index);
    void clear_filter_list();
    void set_cfg();
    void on_pushButton_aimModules_clicked();

private:
    StreamingClass_Cfg_CAN& record() const;
    // The filters the table starts with: offline the combined list of what the channel's DBC signals and
    // CAN DAQ lists need (the manual filters when they need none), connected the stored filters.
    QList<StreamingClass_Cfg_CAN_Filter> initial_filters() const;
    // The group is locked while DBC signals or CAN DAQ lists make the filters.
    bool filters_editable() const;
    // Why the ID filters cannot be edited now; empty when they can.
    QString filters_locked_reason() const;

    int channel;
    Ui_DialogCAN_Cfg* ui;
    Logger_Data_Handler_Class* handler;
    ModelIDFilterElements* filters = nullptr;
    QWidget* page;
};

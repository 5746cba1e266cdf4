#pragma once
#include "appcomponentbaseclass.h"

#include <QList>
#include <QString>
#include <QWidget>

class AppController;
class LTE_DataContainer;
class Logger_Data_Handler_Class;
class QTimer;
namespace Ui {
class Logger_LTE_view;
}

// The LTE modem page: reads and writes the modem's settings text (a short INI-like text the logger keeps and
// turns into AT commands for the modem), restarts the modem, and shows the modem's live status.
//
// GUI thread only: every command blocks until its reply or its time-out. The settings text is not part of the
// configuration record. The live records belong to the facade: the page reads them during the signal only.
class Logger_LTE_view : public QWidget, public AppComponentBaseClass {
    Q_OBJECT
public:
    // The restart button stays locked this long after an accepted restart, and is re-locked for the longer time
    // whenever the link (re)connects, while the modem may still be starting.
    static constexpr int RESTART_LOCK_MS = 10000;
    static constexpr int CONNECT_LOCK_MS = 15000;

    Logger_LTE_view(QWidget* parent, Logger_Data_Handler_Class* data_handler, AppController* controller,
                    const QString& name);
    ~Logger_LTE_view() override;

    void appStateChanged(AppSta_t& state) override;

    // The settings text of the widgets' current values; empty with `*bad_field` set to the field's caption when
    // a value holds a character that would break out of its AT command (a double quote or a control character).
    QString compose_settings_text(QString* bad_field) const;
    // Fills the widgets from a settings text, starting from their reset state.
    void apply_settings_text(const QString& text);

    // Test seam: the restart lock timer (single-shot, a child of the page).
    QTimer* restart_lock_timer() const { return restart_timer; }

public slots:
    void show();
    void on_pushButton_read_configuration_clicked();
    void on_pushButton_save_configuration_clicked();
    void on_pushButton_restart_lte_clicked();
    void slot_receive_lte_data_list(QList<LTE_DataContainer*> list);
    void timeout_enable_lte_reset_button();

private:
    void reset_settings_widgets();

    Logger_Data_Handler_Class* facade;
    Ui::Logger_LTE_view* ui;
    QString green_style;
    QString yellow_style;
    QTimer* restart_timer;
};

// The texts of the live status rows, from the fields of one LTE live record (3GPP TS 27.007 scales).
namespace lte_status {
QString registration_text(uint8_t reg_status);
// The band's name; `*rsrp` set for an LTE band (signal as RSRP), `*rssi` for a GSM/DCS band (signal as RSSI).
QString band_text(uint32_t band, bool* rsrp, bool* rssi);
QString rsrp_text(uint8_t code);
QString rssi_text(uint8_t code);
// A fixed text field: its bytes up to the first zero byte, or all of them, as UTF-8.
QString field_text(const char* field, int size);
} // namespace lte_status

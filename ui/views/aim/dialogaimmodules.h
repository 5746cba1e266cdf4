#pragma once
#include <QDialog>

#include <memory>

class Logger_CAN_View;
class ModelAimModules;
class Ui_DialogAimModulesUI;

// The AIM module layouts of one CAN channel. The dialog edits a copy of the channel's rows; "Ok" writes a
// changed list into the channel record of the working configuration and sends that record (offline the
// facade feeds it to its own receive path). Opened window-modal with open(); every way out rejects the
// dialog, which then deletes itself. The CAN page is its parent.
class DialogAimModules : public QDialog {
    Q_OBJECT
public:
    explicit DialogAimModules(Logger_CAN_View* canView);
    ~DialogAimModules() override;

    // Opens the list of a CAN page's channel window-modal and returns at once, as the channel configuration
    // dialog's "AIM Modules" button does; nothing for a widget that is no CAN page.
    static void open_for(QWidget* canPage);

    ModelAimModules* model() const { return modules.get(); }

private slots:
    void on_pushButton_set_ok_clicked();
    void on_pushButton_cancel_clicked();
    void on_DialogAimModulesUI_rejected();
    void on_pushButton_module_add_clicked();
    void on_pushButton_module_delete_clicked();

private:
    std::unique_ptr<Ui_DialogAimModulesUI> form;
    std::unique_ptr<ModelAimModules> modules;
    Logger_CAN_View* can_view;
};

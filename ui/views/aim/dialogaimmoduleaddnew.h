#pragma once
#include <QDialog>

#include <memory>

class DialogAimModules;
class Ui_DialogAimModuleAddNewUI;

// Describes one new AIM module layout and appends it to the list dialog's rows on "Add". A CAN ID that is
// empty, a bare prefix or above 0x1FFFFFFF is refused with a warning and the dialog stays open. Opened
// window-modal over the list dialog (its parent); every way out rejects it and it deletes itself.
class DialogAimModuleAddNew : public QDialog {
    Q_OBJECT
public:
    explicit DialogAimModuleAddNew(DialogAimModules* list);
    ~DialogAimModuleAddNew() override;

private slots:
    void on_pushButton_add_clicked();
    void on_pushButton_cancel_clicked();
    void on_DialogAimModuleAddNewUI_rejected();

private:
    std::unique_ptr<Ui_DialogAimModuleAddNewUI> form;
    DialogAimModules* list_dialog;
};

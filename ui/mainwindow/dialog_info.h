#pragma once
#include <QDialog>

namespace Ui {
class Dialog_Info;
}

// The about box: the program's banner and an OK button. Fixed size, modal.
class Dialog_Info : public QDialog {
    Q_OBJECT
public:
    explicit Dialog_Info(QWidget* parent = nullptr);
    ~Dialog_Info() override;

private slots:
    void on_pushButton_clicked();

private:
    Ui::Dialog_Info* ui;
};

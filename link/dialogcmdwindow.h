#pragma once
#include "appcomponentbaseclass.h"

#include <QDialog>
#include <QString>

class Logger_Data_Handler_Class;
class QShortcut;
namespace Ui {
class DialogCmdWindow;
}

// The command console: an engineer types any logger text command, sends it over the command channel and reads
// the raw reply. The transcript shows each command in blue and each reply as plain text; Up recalls the last
// command. Nothing is interpreted. GUI thread only; a send blocks for up to 1000 ms.
class DialogCmdWindow : public QDialog, public AppComponentBaseClass {
    Q_OBJECT
public:
    static constexpr int CmdTimeoutMs = 1000;

    DialogCmdWindow(QWidget* parent, Logger_Data_Handler_Class* data_handler, AppController* controller,
                    const QString& name);
    ~DialogCmdWindow() override;

    void appStateChanged(AppSta_t& state) override;

public slots:
    void update_gui();
    void on_pushButton_send_clicked();
    void on_upArrowPressed();

private:
    Ui::DialogCmdWindow* ui;
    Logger_Data_Handler_Class* data_handler;
    QString last_cmd;
    QShortcut* up_arrow_shortcut = nullptr;
};

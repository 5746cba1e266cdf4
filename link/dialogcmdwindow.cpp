/*
 * Sends the text of one input line through the data handler's cmd_handler and appends command and
 * answer to a transcript. A state change leads through appStateChanged to update_gui, which
 * enables Send only while data_handler reports a connection. A finished send leaves its line in
 * last_cmd, from which the Up shortcut refills the input.
 */
#include "dialogcmdwindow.h"

#include "cmd_handler_class.h"
#include "logger_data_handler_class.h"
#include "ui_dialogcmdwindow.h"

#include <QShortcut>

DialogCmdWindow::DialogCmdWindow(QWidget* parent, Logger_Data_Handler_Class* data_handler, AppController* controller,
                                 const QString& name)
    : QDialog(parent), AppComponentBaseClass(controller, name), ui(new Ui::DialogCmdWindow), data_handler(data_handler)
{
    ui->setupUi(this); // also connects the on_<object>_<signal> slots by name
    connect(ui->pushButton_clear, &QPushButton::clicked, ui->plainTextEdit_cmdlist, &QPlainTextEdit::clear);
    up_arrow_shortcut = new QShortcut(QKeySequence(Qt::Key_Up), this);
    // Window context ties the shortcut to the window and not to the focus of a single widget.
    up_arrow_shortcut->setContext(Qt::WindowShortcut);
    up_arrow_shortcut->setAutoRepeat(false);
    connect(up_arrow_shortcut, &QShortcut::activated, this, &DialogCmdWindow::on_upArrowPressed);
    ui->lineEdit_cmd->setFocus();
}

DialogCmdWindow::~DialogCmdWindow()
{
    delete ui;
}

void DialogCmdWindow::appStateChanged(AppSta_t&)
{
    update_gui();
}

void DialogCmdWindow::update_gui()
{
    ui->pushButton_send->setEnabled(data_handler && data_handler->is_connected());
}

void DialogCmdWindow::on_pushButton_send_clicked()
{
    const QString line = ui->lineEdit_cmd->text();
    if (line.isEmpty())
        return;
    const QString cmd = line.trimmed();
    // The command is shown as typed, so it must not be taken for markup.
    ui->plainTextEdit_cmdlist->appendHtml(QStringLiteral("<font color=blue>%1</font>").arg(cmd.toHtmlEscaped()));

    QByteArray reply;
    if (data_handler && data_handler->cmd_handler)
        reply = data_handler->cmd_handler->send_cmd(cmd.toLatin1(), CmdTimeoutMs);
    // A missing handler also leaves reply empty and ends in the same error line.
    if (reply.isEmpty()) {
        ui->plainTextEdit_cmdlist->appendHtml(
            QStringLiteral("<font color=black>%1</font>").arg(QStringLiteral("Error: No response received!")));
    } else {
        // The text stops at the first zero byte: "OK" followed by two zeros shows as "OK".
        ui->plainTextEdit_cmdlist->appendPlainText(
            QString::fromUtf8(reply.constData(), int(qstrnlen(reply.constData(), uint(reply.size())))));
    }
    // Kept untrimmed and after a failed send too, so Up brings back what was typed.
    last_cmd = line;
    ui->lineEdit_cmd->clear();
}

void DialogCmdWindow::on_upArrowPressed()
{
    ui->lineEdit_cmd->setText(last_cmd);
}

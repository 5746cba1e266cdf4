/*
 * Counts down in a label, one step a second, and signals the end; closing the dialog is left to
 * the receiver.
 */
#include "dialogdelaydialog.h"

#include "ui_dialogdelaydialog.h"

#include <QTimer>

DialogDelayDialog::DialogDelayDialog(QWidget* parent, int seconds, const QString& title, const QString& message)
    : QDialog(parent, Qt::Window | Qt::CustomizeWindowHint), ui(new Ui::DialogDelayDialog), msg(message),
      timer(new QTimer(this)), delay(seconds)
{
    ui->setupUi(this);
    ui->label_title->setText(title);
    connect(timer, &QTimer::timeout, this, &DialogDelayDialog::timer_delay);
    timer->start(1000);
    showMessage();
}

DialogDelayDialog::~DialogDelayDialog()
{
    delete ui;
}

void DialogDelayDialog::showMessage()
{
    ui->label_msg->setText(msg + QStringLiteral(" %1.").arg(delay));
}

void DialogDelayDialog::timer_delay()
{
    // Started with 3, the label reads 3, 2, 1, and the third tick emits the signal without showing
    // 0.
    --delay;
    if (delay < 1) {
        timer->stop();
        emit signal_delay_expired();
        return;
    }
    showMessage();
}

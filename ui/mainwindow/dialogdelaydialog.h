#pragma once
#include <QDialog>
#include <QString>

class QTimer;
namespace Ui {
class DialogDelayDialog;
}

// A countdown shown after a firmware update: "<message> N." counting down once a second; when it
// reaches zero the timer stops and signal_delay_expired is emitted. No title-bar buttons.
class DialogDelayDialog : public QDialog {
    Q_OBJECT
public:
    DialogDelayDialog(QWidget* parent, int seconds, const QString& title, const QString& message);
    ~DialogDelayDialog() override;

    int remainingSeconds() const { return delay; }

signals:
    void signal_delay_expired();

public slots:
    void timer_delay();

private:
    void showMessage();

    Ui::DialogDelayDialog* ui;
    QString msg;
    QTimer* timer;
    int delay;
};

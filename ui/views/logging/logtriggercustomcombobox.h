#pragma once
#include <QComboBox>

class QMouseEvent;

// The trigger-signal chooser of the logging control page. Its list is filled only when the user opens it:
// a left-button press emits signal_clicked() before the box's own handling opens the popup, so a directly
// connected receiver refills the list in time.
class LogTriggerCustomComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit LogTriggerCustomComboBox(QWidget* parent = nullptr);

signals:
    void signal_clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

/*
 * Signals left-button presses only, but passes every press on to QComboBox, whichever button it
 * was.
 */
#include "logtriggercustomcombobox.h"

#include <QMouseEvent>

LogTriggerCustomComboBox::LogTriggerCustomComboBox(QWidget* parent) : QComboBox(parent) {}

void LogTriggerCustomComboBox::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit signal_clicked();
    QComboBox::mousePressEvent(event);
}

#pragma once
#include "appcomponentbaseclass.h"

#include <QWidget>

class AppController;
class Logger_Data_Handler_Class;

// The page of one CAN channel (0 to 11).
// Not built yet: an empty page that already has its constructor, its component name and its place in the
// main window.
class Logger_CAN_View : public QWidget, public AppComponentBaseClass {
    Q_OBJECT
public:
    Logger_CAN_View(QWidget* parent, Logger_Data_Handler_Class* data_handler, int channel, AppController* controller,
                    const QString& name);
};

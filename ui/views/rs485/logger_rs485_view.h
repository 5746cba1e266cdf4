#pragma once
#include "appcomponentbaseclass.h"

#include <QWidget>

class AppController;
class Logger_Data_Handler_Class;

// The page of one RS485 port (0 to 9) with its N5TAP modules.
// Not built yet: an empty page that already has its constructor, its component name and its place in the
// main window.
class Logger_RS485_View : public QWidget, public AppComponentBaseClass {
    Q_OBJECT
public:
    Logger_RS485_View(QWidget* parent, Logger_Data_Handler_Class* data_handler, int port, AppController* controller,
                      const QString& name);
};

#pragma once
#include "appcomponentbaseclass.h"

#include <QWidget>

class AppController;
class Logger_Data_Handler_Class;

// The EtherCAT master page.
// Not built yet: an empty page that already has its constructor, its component name and its place in the
// main window.
class Logger_EtherCAT_View : public QWidget, public AppComponentBaseClass {
    Q_OBJECT
public:
    Logger_EtherCAT_View(QWidget* parent, Logger_Data_Handler_Class* data_handler, int interface_index,
                         AppController* controller, const QString& name);
};

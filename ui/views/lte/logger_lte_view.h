#pragma once
#include "appcomponentbaseclass.h"

#include <QWidget>

class AppController;
class Logger_Data_Handler_Class;

// The LTE modem page.
// Not built yet: an empty page that already has its constructor, its component name and its place in the
// main window.
class Logger_LTE_view : public QWidget, public AppComponentBaseClass {
    Q_OBJECT
public:
    Logger_LTE_view(QWidget* parent, Logger_Data_Handler_Class* data_handler, AppController* controller,
                    const QString& name);
};

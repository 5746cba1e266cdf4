#pragma once
#include "appcomponentbaseclass.h"

#include <QWidget>

class AppController;
class Logger_Data_Handler_Class;

// The AIM wheel-sensor module page.
// Not built yet: an empty page that already has its constructor, its component name and its place in the
// main window.
class Module_AIM_Messreaeder : public QWidget, public AppComponentBaseClass {
    Q_OBJECT
public:
    Module_AIM_Messreaeder(QWidget* parent, Logger_Data_Handler_Class* data_handler, AppController* controller,
                           const QString& name);
};

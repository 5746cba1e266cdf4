#pragma once
#include "appcomponentbaseclass.h"

#include <QWidget>

class AppController;
class Logger_Data_Handler_Class;

// The logger settings page: the logger's network, Wi-Fi, clock and debug settings.
// Not built yet: an empty page that already has its constructor, its component name and its place in the
// main window.
class LoggerSettingsView : public QWidget, public AppComponentBaseClass {
    Q_OBJECT
public:
    LoggerSettingsView(QWidget* parent, Logger_Data_Handler_Class* data_handler, AppController* controller,
                       const QString& name);
};

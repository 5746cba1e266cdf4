#pragma once
#include "appcomponentbaseclass.h"

#include <QWidget>

class AppController;
class IniSettingsFile;
class Logger_Data_Handler_Class;

// The logging control page: logging and auxiliary-supply status, log trigger, event name, storage and log files.
// Not built yet: an empty page that already has its constructor, its component name and its place in the
// main window.
class Logger_Main_View : public QWidget, public AppComponentBaseClass {
    Q_OBJECT
public:
    Logger_Main_View(QWidget* parent, Logger_Data_Handler_Class* data_handler, IniSettingsFile* settings,
                     AppController* controller, const QString& name);
};

#include "logger_main_view.h"

Logger_Main_View::Logger_Main_View(QWidget* parent, Logger_Data_Handler_Class*, IniSettingsFile*,
                                   AppController* controller, const QString& name)
    : QWidget(parent), AppComponentBaseClass(controller, name)
{
}

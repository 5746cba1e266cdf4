#include "loggersettingsview.h"

LoggerSettingsView::LoggerSettingsView(QWidget* parent, Logger_Data_Handler_Class*, AppController* controller,
                                       const QString& name)
    : QWidget(parent), AppComponentBaseClass(controller, name)
{
}

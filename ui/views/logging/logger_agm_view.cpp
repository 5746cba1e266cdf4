#include "logger_agm_view.h"

Logger_AGM_View::Logger_AGM_View(QWidget* parent, Logger_Data_Handler_Class*, AppController* controller,
                                 const QString& name)
    : QWidget(parent), AppComponentBaseClass(controller, name)
{
}

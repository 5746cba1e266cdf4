#include "logger_can_view.h"

Logger_CAN_View::Logger_CAN_View(QWidget* parent, Logger_Data_Handler_Class*, int, AppController* controller,
                                 const QString& name)
    : QWidget(parent), AppComponentBaseClass(controller, name)
{
}

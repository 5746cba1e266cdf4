#include "logger_rs485_view.h"

Logger_RS485_View::Logger_RS485_View(QWidget* parent, Logger_Data_Handler_Class*, int, AppController* controller,
                                     const QString& name)
    : QWidget(parent), AppComponentBaseClass(controller, name)
{
}

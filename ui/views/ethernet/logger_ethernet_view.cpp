#include "logger_ethernet_view.h"

Logger_Ethernet_View::Logger_Ethernet_View(QWidget* parent, Logger_Data_Handler_Class*, int, AppController* controller,
                                           const QString& name)
    : QWidget(parent), AppComponentBaseClass(controller, name)
{
}

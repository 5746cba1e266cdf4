#include "logger_ethercat_view.h"

Logger_EtherCAT_View::Logger_EtherCAT_View(QWidget* parent, Logger_Data_Handler_Class*, int, AppController* controller,
                                           const QString& name)
    : QWidget(parent), AppComponentBaseClass(controller, name)
{
}

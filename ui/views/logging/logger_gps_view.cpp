#include "logger_gps_view.h"

Logger_gps_view::Logger_gps_view(QWidget* parent, Logger_Data_Handler_Class*, AppController* controller,
                                 const QString& name)
    : QWidget(parent), AppComponentBaseClass(controller, name)
{
}

#include "logger_lte_view.h"

Logger_LTE_view::Logger_LTE_view(QWidget* parent, Logger_Data_Handler_Class*, AppController* controller,
                                 const QString& name)
    : QWidget(parent), AppComponentBaseClass(controller, name)
{
}

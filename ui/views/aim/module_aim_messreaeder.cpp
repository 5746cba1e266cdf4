#include "module_aim_messreaeder.h"

Module_AIM_Messreaeder::Module_AIM_Messreaeder(QWidget* parent, Logger_Data_Handler_Class*, AppController* controller,
                                               const QString& name)
    : QWidget(parent), AppComponentBaseClass(controller, name)
{
}

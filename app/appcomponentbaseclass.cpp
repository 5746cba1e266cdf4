/*
 * Links a component to the controller: registering makes it a receiver of state changes, and its
 * own requests go through the same controller. Without a controller both calls do nothing.
 */
#include "appcomponentbaseclass.h"

#include "appcontroller.h"

#include <QDebug>

namespace {
const QString kBangLine(63, QLatin1Char('!'));
}

AppComponentBaseClass::AppComponentBaseClass(AppController* controller, const QString& name)
    : controller(controller), name(name)
{
    if (!controller)
        qWarning().noquote() << "App Component" << name << "initialized without a valid Pointer to the App Controller!";
}

AppComponentBaseClass::~AppComponentBaseClass() = default;

// The controller calls appStateChanged before this returns, so the derived object must be ready to
// handle it.
void AppComponentBaseClass::registerAtController()
{
    if (controller)
        controller->registerComponent(this);
}

void AppComponentBaseClass::triggerAppStateChange(AppSta_t requested)
{
    if (!controller)
        return;
    // The whole notification pass runs here, so the banner follows whatever the components log.
    controller->slotSetAppState(requested);
    qDebug().noquote() << kBangLine;
    qDebug().noquote() << "App State Change triggered from:" << name << appStaToEnumName(requested);
    qDebug().noquote() << kBangLine;
}

void AppComponentBaseClass::appStateChanged(AppSta_t& state)
{
    qWarning().noquote() << "Virtual Method appStateChanged(" << appStaToEnumName(state)
                         << ") of Parent Called, please override it in your Child Class" << name << ".";
}

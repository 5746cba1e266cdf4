/*
 * Keeps one state and passes each change on to the registered components, then to the signal's
 * receivers. Everything runs as direct calls on the caller's stack, so a component can request a
 * further state while it is being told of one.
 */
#include "appcontroller.h"

#include "appcomponentbaseclass.h"

#include <QDebug>

namespace {
const QString kHashLine(86, QLatin1Char('#'));
const QString kStarLine(47, QLatin1Char('*'));
} // namespace

AppController::AppController(QObject* parent) : QObject(parent)
{
    qRegisterMetaType<AppSta_t>("AppSta_t");
}

QString AppController::getStateText() const
{
    return appStaToText(state);
}

QString AppController::getStateEnumName() const
{
    return appStaToEnumName(state);
}

void AppController::registerComponent(AppComponentBaseClass* component)
{
    components.append(component);
    // The component is already in the list here, so a state it requests from this call reaches it
    // as well.
    component->appStateChanged(state);
}

void AppController::slotSetAppState(AppSta_t requested)
{
    // Also ends nested requests: a component that asks for the state just set causes no further
    // pass.
    if (requested == state) {
        qDebug().noquote() << kHashLine;
        qDebug().noquote() << "# App State Stayed Unchanged!";
        qDebug().noquote() << kHashLine;
        return;
    }
    // Stored before anyone is told, so getState agrees with what the components receive.
    state = requested;
    // The length is read at every step: a component registered during the pass is told too.
    for (int i = 0; i < components.size(); ++i)
        components.at(i)->appStateChanged(state);
    // Passes the member, not the request: if a component answers state 1 by requesting 4, the
    // nested pass emits 4 first and this outer one then emits 4 again.
    emit sigAppStateChanged(state);
    qDebug().noquote() << kHashLine;
    qDebug().noquote() << "# App State Changed! |" << appStaToText(requested);
    qDebug().noquote() << kHashLine;
}

QStringList AppController::registeredComponentsListing() const
{
    QStringList lines;
    lines << kStarLine << QStringLiteral("* AppController - Registered App Components:  *") << kStarLine;
    for (int i = 0; i < components.size(); ++i) {
        const AppComponentBaseClass* c = components.at(i);
        // Items joined by single spaces as the debug stream writes them; one more space below 10 lines the bars up.
        QString line = QString::number(i) + (i < 10 ? QStringLiteral("  |") : QStringLiteral(" |"));
        line += QLatin1Char(' ') + c->getName() + QStringLiteral(" | ")
                + QStringLiteral("0x%1").arg(reinterpret_cast<quintptr>(c), 0, 16);
        lines << line;
    }
    lines << kStarLine;
    return lines;
}

void AppController::printRegisteredComponents() const
{
    for (const QString& line : registeredComponentsListing())
        qDebug().noquote() << line;
}

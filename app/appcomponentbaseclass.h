#pragma once
#include "app_state.h"

#include <QString>

class AppController;

// The second base of every component (main window, logger facade, console, every page), after its Qt base.
class AppComponentBaseClass {
public:
    AppComponentBaseClass(AppController* controller, const QString& name);
    virtual ~AppComponentBaseClass();

    QString getName() const { return name; }
    AppController* getController() const { return controller; }

    void registerAtController();
    // Applies the state synchronously: every component has been told when this returns.
    void triggerAppStateChange(AppSta_t requested);

    // Told every real state change; `state` refers to the controller's own member.
    virtual void appStateChanged(AppSta_t& state);

private:
    AppController* controller;
    QString name;
};

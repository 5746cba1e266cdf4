#pragma once
#include "app_state.h"

#include <QList>
#include <QObject>

class AppComponentBaseClass;

// Holds the application state and the registered components, and tells every component of each real
// change, in registration order, before emitting sigAppStateChanged.
//
// Components receive a reference to the state member, so a component that requests another state from
// inside appStateChanged starts a nested pass at once; components after it then see the newer state.
// This is sound only while such a component is registered last (the main window is).
// GUI thread only. The controller does not own its components.
class AppController : public QObject {
    Q_OBJECT
public:
    explicit AppController(QObject* parent = nullptr);

    AppSta_t getState() const { return state; }
    QString getStateText() const;
    QString getStateEnumName() const;

    // Appends the component and tells it the current state at once.
    void registerComponent(AppComponentBaseClass* component);
    void printRegisteredComponents() const;

    // The lines printRegisteredComponents writes, one entry per debug message.
    QStringList registeredComponentsListing() const;

public slots:
    void slotSetAppState(AppSta_t requested);

signals:
    void sigAppStateChanged(AppSta_t& state);

private:
    AppSta_t state = APP_STA_DISCONN;
    QList<AppComponentBaseClass*> components;
};

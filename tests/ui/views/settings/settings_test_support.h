#pragma once
// The logger settings page on the real facade, connected to a simulated logger in a thread of its own on an
// address of this folder's loopback block, with its message boxes answered by the test.
#include "fakes.h"
#include "loggersettingsview.h"
#include "loopback.h"
#include "sim_logger_harness.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <functional>
#include <memory>

namespace settingstest {

inline QHostAddress address(int n)
{
    return vkdtest::loopback(vkdtest::LoopbackBlock::ViewsSettings, n);
}

// Short waits for every command of the page and its dialogs, for tests in which the logger stays silent.
LoggerSettingsTimeouts silentTimeouts();

class PageFixture {
public:
    // `connect` false: the page on a facade that has no logger connection.
    explicit PageFixture(int n, const std::function<void(SimKnobs&)>& tune = {}, bool connect = true);
    ~PageFixture();

    template <typename T>
    T* child(const char* name) const
    {
        return page->findChild<T*>(QString::fromLatin1(name));
    }
    void click(const char* button) const;
    void setState(AppSta_t state) { fl.controller.slotSetAppState(state); }
    void setKnobs(const std::function<void(SimKnobs&)>& change) { fl.sim->setKnobs(change); }
    SimSystemState* system() const { return fl.sim->logger()->system(); }

    // The text commands the logger received, in order, without the facade's keep-alives; and forgets them.
    QList<QByteArray> commands() const;
    void clearCommands() const { fl.sim->logger()->clear_received(); }
    // The texts of the boxes shown so far; and forgets them.
    QStringList takeMessages();

    vkdtest::FacadeWithLogger fl;
    FakePrompter prompts;
    std::unique_ptr<LoggerSettingsView> page;
};

} // namespace settingstest

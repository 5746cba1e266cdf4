/*
 * Sets up the settings page over a simulated logger and lets tests click its buttons, then read
 * back the commands sent and the message texts shown.
 */
#include "settings_test_support.h"

#include <QPushButton>
#include <gtest/gtest.h>

namespace settingstest {

LoggerSettingsTimeouts silentTimeouts()
{
    LoggerSettingsTimeouts t;
    const int ms = 300;
    t.vbat_out_ms = t.set_lan_ms = t.get_lan_ms = t.set_ssid_ms = t.get_ssid_ms = ms;
    t.set_debug_lvl_ms = t.get_debug_lvl_ms = t.clock_ms = ms;
    t.process_cmds.start_ms = t.process_cmds.status_ms = t.process_cmds.kill_ms = ms;
    return t;
}

PageFixture::PageFixture(int n, const std::function<void(SimKnobs&)>& tune, bool connect) : fl(address(n), tune)
{
    // Registered before the connect, as the main window does: the page starts from "Disconnected".
    page = std::make_unique<LoggerSettingsView>(nullptr, fl.facade.get(), &fl.controller,
                                                QStringLiteral("Logger_Settings_View"));
    page->registerAtController();
    if (connect) {
        EXPECT_TRUE(fl.connect());
    }
    // Drops what the connect itself sent, so commands() starts with the test's own actions.
    clearCommands();
}

PageFixture::~PageFixture()
{
    // The page hears of the disconnect while it still exists; afterwards nothing changes the state.
    if (fl.facade->is_connected())
        fl.facade->disconnectLogger();
    page.reset();
}

void PageFixture::click(const char* button) const
{
    // ASSERT_NE leaves only this function: after a missing button the calling test runs on.
    QPushButton* b = child<QPushButton>(button);
    ASSERT_NE(b, nullptr) << button;
    b->click();
}

// Copies without clearing, so a second call returns the same commands again until clearCommands();
// takeMessages() does empty its list.
QList<QByteArray> PageFixture::commands() const
{
    QList<QByteArray> out;
    for (const SimLogger::Received& r : fl.sim->received())
        if (r.type == 1 && !r.payload.startsWith("sys_get_software_version("))
            out.append(r.payload);
    return out;
}

QStringList PageFixture::takeMessages()
{
    QStringList texts;
    for (const PromptRequest& r : prompts.seen)
        texts << r.text;
    prompts.seen.clear();
    return texts;
}

} // namespace settingstest

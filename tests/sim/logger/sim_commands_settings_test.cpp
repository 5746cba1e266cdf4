// The simulated logger's settings commands and processes, through its command catalogue.
#include "sim_command_catalogue.h"
#include "sim_config_store.h"
#include "sim_system_state.h"

#include <gtest/gtest.h>

namespace {

// GoogleTest builds a new fixture for each test, so settings changed in one test do not reach the
// next. The config and system members stand before the catalogue because members are initialised
// in declaration order and the catalogue is constructed from both.
class SettingsCommands : public ::testing::Test {
protected:
    // Adds the line ending a command arrives with and hands over the current knobs, so a test can
    // change them between two calls. The replies compared below carry no line ending.
    QByteArray ask(const char* text) { return catalogue.reply(QByteArray(text) + "\r\n", knobs); }

    SimConfigStore config;
    SimSystemState system;
    SimCommandCatalogue catalogue{config, &system};
    SimKnobs knobs;
};

TEST_F(SettingsCommands, AddressSsidAndLevelsAreKept)
{
    EXPECT_EQ(ask("sys_get_lan_ipv4()"), QByteArray("sys_lan_ipv4=192.168.1.111,255.255.255.0"));
    EXPECT_EQ(ask("sys_set_lan_ipv4(10.0.0.2,255.0.0.0)"), QByteArray("OK"));
    EXPECT_EQ(ask("sys_get_lan_ipv4()"), QByteArray("sys_lan_ipv4=10.0.0.2,255.0.0.0"));
    // The leading zero in 010 makes the address itself invalid and gives -1102, while the missing
    // mask in the next command is a wrong argument list and gives -1103.
    EXPECT_EQ(ask("sys_set_lan_ipv4(010.0.0.2,255.0.0.0)"), QByteArray("ERROR=-1102"));
    EXPECT_EQ(ask("sys_set_lan_ipv4(10.0.0.2)"), QByteArray("ERROR=-1103"));

    EXPECT_EQ(ask("sys_set_wifi_ssid(Field_Car_7)"), QByteArray("OK"));
    EXPECT_EQ(ask("sys_set_wifi_ssid(bad ssid!)"), QByteArray("ERROR=-1103"));
    // The first name is still the accepted one, so the refused name changed nothing.
    EXPECT_EQ(ask("sys_get_wifi_ssid()"), QByteArray("sys_wifi_ssid=Field_Car_7,VKD_Logger"));

    EXPECT_EQ(ask("sys_get_debug_lvl_nfo()"), QByteArray("sys_debug_lvl_nfo=1,2,3"));
    EXPECT_EQ(ask("sys_set_debug_lvl(0,6,4)"), QByteArray("OK"));
    EXPECT_EQ(ask("sys_get_debug_lvl_nfo()"), QByteArray("sys_debug_lvl_nfo=0,6,4"));
    // The levels 0 and 6 were accepted above, so -1 and 7 lie just outside the range at either
    // end. The last entry has valid levels but one too few.
    for (const char* bad : {"sys_set_debug_lvl(-1,-1,-1)", "sys_set_debug_lvl(1,7,2)", "sys_set_debug_lvl(1,2)"})
        EXPECT_EQ(ask(bad), QByteArray("ERROR=-1103")) << bad;
}

TEST_F(SettingsCommands, ClockAndItsState)
{
    system.change([](SimSystemSettings& s) {
        // With the clock stopped, readings can be compared to the second however long the test
        // takes.
        s.clock_running = false;
        s.rtc_state = QStringLiteral("STOPPED");
        s.set_clock(QDateTime(QDate(2020, 2, 1), QTime(12, 0, 0)));
    });
    EXPECT_EQ(ask("get_rtc_status()"), QByteArray("rtc_status=STOPPED"));
    EXPECT_EQ(ask("get_datetime()"), QByteArray("datetime=12:00:00 01/02/2020"));
    // The arguments are hour, minute, second, day, month and year. The reply pads them and puts
    // the time first, so 5 and 9 come back as 05 and 09.
    EXPECT_EQ(ask("set_datetime(23,5,9,7,3,2024)"), QByteArray("OK"));
    EXPECT_EQ(ask("get_datetime()"), QByteArray("datetime=23:05:09 07/03/2024"));
    // Setting the time also moves the state from STOPPED to VALID.
    EXPECT_EQ(ask("get_rtc_status()"), QByteArray("rtc_status=VALID"));
    for (const char* bad : {"set_datetime(25,0,0,1,1,2020)", "set_datetime(1,2,3,4,5)", "set_datetime(a,0,0,1,1,2020)"})
        EXPECT_EQ(ask(bad), QByteArray("ERROR=-1103")) << bad;
    system.change([](SimSystemSettings& s) { s.rtc_state = QStringLiteral("COM_ERROR"); });
    // In this state a well-formed time is refused with -1000, not the -1103 of bad arguments, and
    // the next reading shows the earlier time kept.
    EXPECT_EQ(ask("set_datetime(1,0,0,1,1,2021)"), QByteArray("ERROR=-1000"));
    EXPECT_EQ(ask("get_datetime()"), QByteArray("datetime=23:05:09 07/03/2024"));

    // A running clock goes on from the time it was set.
    system.change([](SimSystemSettings& s) {
        s.clock_running = true;
        s.clock_value = QDateTime(QDate(2020, 1, 1), QTime(0, 0, 0));
        // Set to midnight 61 seconds ago, the clock should read 00:01:01. The comparison takes 14
        // characters, "datetime=" and "00:01", which leaves out the seconds and gives a slow run
        // 59 seconds before the minute changes.
        s.clock_set_ms = QDateTime::currentMSecsSinceEpoch() - 61000;
    });
    EXPECT_EQ(ask("get_datetime()").left(14), QByteArray("datetime=00:01"));
}

TEST_F(SettingsCommands, SupplyResetClearsTheErrorBit)
{
    system.change([](SimSystemSettings& s) { s.status_bits = 0x1 | SimSystemSettings::SupplyOutputError; });
    EXPECT_EQ(ask("set_vbat_out(2)"), QByteArray("ERROR=-1103"));
    EXPECT_EQ(ask("set_vbat_out(0)"), QByteArray("OK"));
    // Switching the output off leaves the error bit set. Only switching it on again clears that
    // bit, and the unrelated bit 0x1 must survive.
    EXPECT_EQ(system.settings().status_bits, 0x101u);
    EXPECT_EQ(ask("set_vbat_out(1)"), QByteArray("OK"));
    EXPECT_EQ(system.settings().status_bits, 0x1u);
}

TEST_F(SettingsCommands, ProcessScripts)
{
    // The first field is the state: 2 for not started or killed, 0 for running, 1 for finished.
    // The second is the percentage.
    EXPECT_EQ(ask("sys_get_proc_status(0)"), QByteArray("2^]0^]Process not started^]^]"));
    EXPECT_EQ(ask("sys_start_process(0)"), QByteArray("OK"));
    // Each query returns one step of the script and moves on to the next, so the number and order
    // of these queries matter, not the time between them.
    EXPECT_EQ(ask("sys_get_proc_status(0)"), QByteArray("0^]0^]^]^]Checking the file system "));
    EXPECT_EQ(ask("sys_get_proc_status(0)"), QByteArray("0^]50^]^]^]Clearing orphaned inodes "));
    EXPECT_EQ(ask("sys_get_proc_status(0)"), QByteArray("1^]100^]Done^]^]"));
    EXPECT_EQ(ask("sys_get_proc_status(0)"), QByteArray("1^]100^]Done^]^]")); // the last step repeats

    // The ping takes the PC's address; argument counts that do not fit its process are refused.
    EXPECT_EQ(ask("sys_start_process(1)"), QByteArray("ERROR=-1103"));
    EXPECT_EQ(ask("sys_start_process(0,1.2.3.4)"), QByteArray("ERROR=-1103"));
    EXPECT_EQ(ask("sys_start_process(7)"), QByteArray("ERROR=-1103"));
    EXPECT_EQ(ask("sys_start_process(1,192.168.178.20)"), QByteArray("OK"));
    EXPECT_EQ(system.settings().processes[1].start_args, QStringList{"192.168.178.20"});

    // A script of steps, one of fewer fields, never ending; then killed.
    system.change([](SimSystemSettings& s) { s.processes[1].script = {"0^]5", SimSystemSettings::proc_status(0, 9)}; });
    // Starting again begins at the first step of the new script. The argument "..." is no address,
    // yet it is accepted.
    EXPECT_EQ(ask("sys_start_process(1,...)"), QByteArray("OK"));
    EXPECT_EQ(ask("sys_get_proc_status(1)"), QByteArray("0^]5"));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(ask("sys_get_proc_status(1)"), QByteArray("0^]9^]^]^]"));
    EXPECT_EQ(ask("sys_kill_proc(1)"), QByteArray("OK"));
    EXPECT_EQ(ask("sys_get_proc_status(1)"), QByteArray("2^]0^]Process killed^]^]"));
    EXPECT_EQ(system.settings().processes[1].kills, 1);
    // Only the two accepted starts of process 1 count; the one refused for its missing argument
    // does not.
    EXPECT_EQ(system.settings().processes[1].starts, 2);
    EXPECT_EQ(ask("sys_kill_proc(3)"), QByteArray("ERROR=-1103"));

    // The knobs still come first: silence, another reply, an error for every command.
    knobs.reply_overrides.insert(QStringLiteral("sys_get_proc_status"), QByteArray());
    EXPECT_TRUE(ask("sys_get_proc_status(0)").isEmpty());
    knobs.reply_overrides.clear();
    knobs.error_code = -1000;
    EXPECT_EQ(ask("sys_get_wifi_ssid()"), QByteArray("ERROR=-1000"));
}

} // namespace

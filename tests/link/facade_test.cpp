/*
 * Runs the facade against a simulated logger on loopback and checks connecting, configuration
 * writes, text commands, time-outs, lost connections, configuration files and the firmware image.
 * While connected, a write leaves the working configuration alone: the logger acknowledges the
 * record and sends it back, the event loop hands it to the facade, and only then does the value
 * change and the update signal come. Tests therefore make a spy, write, and let wait_until run the
 * event loop. Without a logger the write is applied within the call. The fixture's start() must
 * come before its other helpers.
 */
#include "appcontroller.h"
#include "cmd_handler_class.h"
#include "data_handler_class.h"
#include "link_test_address.h"
#include "logger_data_handler_class.h"
#include "n5tap_ted_info.h"
#include "sim_logger_harness.h"
#include "terminalstruct.h"
#include "test_output.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// A facade against a simulated logger of its own.
class FacadeTest : public ::testing::Test {
protected:
    // `with_logger` false: nobody listens on the address.
    void start(int address_nr, bool with_logger = true)
    {
        // The old pair must be gone before the new one is built; assigning alone would construct
        // the second while the first still lives. It matters for the test that calls start() in a
        // loop.
        link.reset();
        link = std::make_unique<vkdtest::FacadeWithLogger>(linktest::address(address_nr), nullptr, with_logger);
        facade = link->facade.get();
        sim = link->sim.get();
        address = link->address;
        if (with_logger) {
            ASSERT_TRUE(sim->started());
        }
    }
    // For tests that wait for a time-out.
    void short_timeouts() { link->expectSilence(); }
    // ASSERT_TRUE returns from the function it stands in and so needs a void one, which is why the
    // helper hands no result to its caller.
    void connect_logger() { ASSERT_TRUE(link->connect()); }
    void set_knobs(const std::function<void(SimKnobs&)>& change) { sim->setKnobs(change); }

    // Owns the facade and the simulated logger. The two pointers below only borrow from it, and
    // start() sets them anew; tests use sim only after a start with a logger.
    std::unique_ptr<vkdtest::FacadeWithLogger> link;
    Logger_Data_Handler_Class* facade = nullptr;
    vkdtest::SimulatedLogger* sim = nullptr;
    QHostAddress address;
};

TEST_F(FacadeTest, ConnectsAndTakesTheConfigurationTheLoggerSends)
{
    start(30);
    connect_logger();
    EXPECT_TRUE(facade->is_connected());
    // The value before anything was received, so the 1 checked further down must have come from
    // the logger.
    EXPECT_EQ(facade->terminal_struct->cfg_gps.enabled, 0);

    QSignalSpy full(facade, &Logger_Data_Handler_Class::signal_full_update);
    EXPECT_TRUE(facade->cmd_request_cfg());
    // The request returns on the acknowledge; the configuration is handled only when the event
    // loop runs, hence the wait.
    ASSERT_TRUE(vkdtest::wait_until([&] { return full.count() == 1; }));
    EXPECT_EQ(facade->terminal_struct->cfg_gps.enabled, 1);
    EXPECT_EQ(facade->terminal_struct->cfg_event_measurement.event_measurement_name, QStringLiteral("SIM_EVENT"));
    EXPECT_EQ(facade->terminal_struct->cfg_rs485[0].voltage_lvl, 12000);
    EXPECT_EQ(facade->terminal_struct->name, QStringLiteral("MASTER - Local"));
    const QList<SimLogger::Received> got = sim->logger()->received();
    // The request itself is the one record the logger got: type 2 without a payload.
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0].type, 2);
    EXPECT_TRUE(got[0].payload.isEmpty());
}

// The configuration comes in the acknowledge's frame, so it is queued for the facade when the request
// returns. A facade that ends before it handles the record still frees it (a leak under the sanitizer).
TEST_F(FacadeTest, RecordsStillQueuedWhenTheFacadeEndsAreFreed)
{
    start(49);
    connect_logger();
    EXPECT_TRUE(facade->cmd_request_cfg());
    EXPECT_EQ(facade->terminal_struct->cfg_gps.enabled, 0); // not handled yet
    link->facade.reset();
    // The borrowed pointer would dangle after the reset above.
    facade = nullptr;
}

TEST_F(FacadeTest, RefusedCommandPortReportsOnceAndStaysDisconnected)
{
    start(31, false);
    // Moved away from the disconnected state first, so that the check below shows the refused
    // connect itself bringing it back.
    link->controller.slotSetAppState(APP_STA_CONN_INIT);
    QSignalSpy errors(facade, &Logger_Data_Handler_Class::signal_show_tcp_error);
    EXPECT_FALSE(facade->connectLogger(address));
    // Counted without a wait: the error has to be emitted before connectLogger returns.
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.at(0).at(0).toString(),
              QStringLiteral("No VKD logger listens at %1 (Connection refused).").arg(address.toString()));
    EXPECT_EQ(link->controller.getState(), APP_STA_DISCONN);
    EXPECT_FALSE(facade->is_connected());
}

// One typed write: what it changes, the signal that announces it and how to read the value back.
struct WriteCase {
    const char* name;
    std::function<void(Logger_Data_Handler_Class&)> write;
    // Text made by SIGNAL(), because one field has to hold signals with different parameters;
    // QSignalSpy looks the signal up by this text.
    const char* signal;
    // Must be false before the write and must stay true through the rows that follow, since the
    // connected test checks all rows again at its end. Rows that touch the same structure
    // therefore must not undo each other.
    std::function<bool(const TerminalStruct&)> written; // true once the new value is in the configuration
};

std::vector<WriteCase> write_cases()
{
    return {
        {"can enabled", [](auto& f) { f.cmd_write_can_enabled(11, 1); }, SIGNAL(signal_update_cfg_can(int)),
         [](const TerminalStruct& t) { return t.cfg_can[11].can_enabled == 1; }},
        {"ccp xcp enabled", [](auto& f) { f.cmd_write_ccp_xcp_enabled(0, 1); }, SIGNAL(signal_update_cfg_can(int)),
         [](const TerminalStruct& t) { return t.cfg_can[0].a2l_module.get_enabled() == 1; }},
        {"can cfg",
         [](auto& f) {
             // A CAN record is announced twice, first with its channel and then by the log trigger
             // signal. This row watches the second, the two CAN rows above the first.
             StreamingClass_Cfg_CAN can;
             can.can_enabled = 1;
             f.cmd_write_can_cfg(6, can);
         },
         SIGNAL(signal_update_cfg_logtrigger()), [](const TerminalStruct& t) { return t.cfg_can[6].can_enabled == 1; }},
        {"eth module selection", [](auto& f) { f.cmd_write_eth_module_selection(0, 3); },
         SIGNAL(signal_update_cfg_ethernet(int)),
         [](const TerminalStruct& t) { return t.cfg_ethernet.get_module_selection() == 3; }},
        {"eth xcp", [](auto& f) { f.cmd_write_eth_xcp_enabled(0, 1); }, SIGNAL(signal_update_cfg_ethernet(int)),
         [](const TerminalStruct& t) { return t.cfg_ethernet.get_a2l_module().get_enabled() == 1; }},
        {"eth tunneling", [](auto& f) { f.cmd_write_eth_tunneling_enabled(0, 1); },
         SIGNAL(signal_update_cfg_ethernet(int)),
         [](const TerminalStruct& t) { return t.cfg_ethernet.get_hsfz_cfg().get_tunneling_enabled(); }},
        {"eth mirroring", [](auto& f) { f.cmd_write_eth_mirroring_enabled(0, 1); },
         SIGNAL(signal_update_cfg_ethernet(int)),
         [](const TerminalStruct& t) { return t.cfg_ethernet.get_hsfz_cfg().get_mirroring_enabled(); }},
        {"gps enabled", [](auto& f) { f.cmd_write_gps_enabled(1); }, SIGNAL(signal_update_cfg_gps()),
         [](const TerminalStruct& t) { return t.cfg_gps.enabled == 1; }},
        {"agm enabled", [](auto& f) { f.cmd_write_agm_enabled(1); }, SIGNAL(sigUpdCfgAgm()),
         [](const TerminalStruct& t) { return t.cfg_agm.enabled == 1; }},
        {"agm cfg",
         [](auto& f) {
             StreamingClass_Cfg_AGM agm;
             // Set again because this write passes a whole configuration, and the closing check of
             // the connected test still expects the row "agm enabled" to hold.
             agm.enabled = 1;
             agm.gyro_scale = 7;
             // A negative value, so the sign has to survive the way to the logger and back.
             agm.mag_offset_y = -12;
             f.cmd_write_agm_cfg(agm);
         },
         SIGNAL(sigUpdCfgAgm()),
         [](const TerminalStruct& t) { return t.cfg_agm.gyro_scale == 7 && t.cfg_agm.mag_offset_y == -12; }},
        {"log trigger",
         [](auto& f) {
             StreamingClass_Cfg_LogTrigger trigger;
             trigger.delay_seconds = 42;
             f.cmd_write_logtrigger_cfg(trigger);
         },
         SIGNAL(signal_update_cfg_logtrigger()),
         [](const TerminalStruct& t) { return t.cfg_log_trigger.delay_seconds == 42; }},
        {"event name",
         [](auto& f) {
             StreamingClass_Cfg_Event_Measurement ev;
             // The last letter is outside ASCII, so the row also checks that the text's encoding
             // survives the round trip.
             ev.event_measurement_name = QStringLiteral("Testfahrt \u00c4");
             f.cmd_write_event_measurement_name(ev);
         },
         SIGNAL(signal_full_update()),
         [](const TerminalStruct& t) {
             return t.cfg_event_measurement.event_measurement_name == QStringLiteral("Testfahrt \u00c4");
         }},
        {"aux supply", [](auto& f) { f.cmd_write_aux_supply_control(2); }, SIGNAL(signal_full_update()),
         [](const TerminalStruct& t) { return t.cfg_event_measurement.aux_supply_control == 2; }},
        {"rs485 supply", [](auto& f) { f.cmd_write_rs485_supply_out_enabled(3, 1); },
         SIGNAL(signal_update_cfg_rs485(int)),
         [](const TerminalStruct& t) { return t.cfg_rs485[3].supply_out_enabled == 1; }},
        {"rs485 voltage", [](auto& f) { f.cmd_write_rs485_voltage_lvl(9, 24000); },
         SIGNAL(signal_update_cfg_rs485(int)),
         [](const TerminalStruct& t) { return t.cfg_rs485[9].voltage_lvl == 24000; }},
        {"n5tap enabled", [](auto& f) { f.cmd_write_n5tap_enabled(1, 1); }, SIGNAL(signal_update_cfg_rs485(int)),
         [](const TerminalStruct& t) { return t.cfg_rs485[1].n5tap_cfg.enabled == 1; }},
        {"n5tap mode", [](auto& f) { f.cmd_write_n5tap_mode(2, 3, 4, 1000); }, SIGNAL(signal_update_cfg_rs485(int)),
         [](const TerminalStruct& t) {
             // The value 1000 is also what a port holds before any write, so the change shows in
             // mode and sample_rate.
             const auto& n = t.cfg_rs485[2].n5tap_cfg;
             return n.mode == 3 && n.sample_rate == 4 && n.value == 1000;
         }},
        {"ethercat enabled", [](auto& f) { f.cmd_write_ethercat_enabled(7, 1); },
         SIGNAL(signal_update_cfg_ethercat(int)),
         [](const TerminalStruct& t) { return t.cfg_ethercat[7].enabled == 1; }},
        {"ethercat rate", [](auto& f) { f.cmd_write_ethercat_sample_rate(0, 1000); },
         SIGNAL(signal_update_cfg_ethercat(int)),
         [](const TerminalStruct& t) { return t.cfg_ethercat[0].sample_rate == 1000; }},
        {"ethercat cfg",
         [](auto& f) {
             StreamingClass_Cfg_EtherCAT ecat;
             ecat.sample_rate = 500;
             ecat.enabled = 1;
             f.cmd_write_ethercat_cfg(4, ecat);
         },
         SIGNAL(signal_update_cfg_ethercat(int)),
         [](const TerminalStruct& t) {
             return t.cfg_ethercat[4].sample_rate == 500 && t.cfg_ethercat[4].enabled == 1;
         }},
    };
}

TEST_F(FacadeTest, EveryRecordWriteComesBackFromTheLogger)
{
    start(32);
    connect_logger();
    for (const WriteCase& c : write_cases()) {
        SCOPED_TRACE(c.name);
        // A new spy for each row starts at zero, so signals from earlier rows are not counted.
        QSignalSpy spy(facade, c.signal);
        // Taken before the write to show at the end that one write sends exactly one record.
        const int before = int(sim->logger()->received().size());
        c.write(*facade);
        // The working configuration keeps the old value until the logger's record arrives.
        EXPECT_FALSE(c.written(*facade->terminal_struct));
        // The acknowledge has come by now, but the record sent back is handled only by the wait
        // below.
        EXPECT_EQ(spy.count(), 0);
        ASSERT_TRUE(vkdtest::wait_until([&] { return spy.count() == 1; }));
        EXPECT_TRUE(c.written(*facade->terminal_struct));
        EXPECT_EQ(sim->logger()->received().size(), before + 1);
    }
    // The logger now holds every change: the whole configuration it sends back carries them all.
    ASSERT_TRUE(facade->cmd_write_terminal_struct());
    // Making the spy after the write loses nothing: the configuration coming back stays queued
    // until wait_until runs the event loop.
    QSignalSpy full(facade, &Logger_Data_Handler_Class::signal_full_update);
    ASSERT_TRUE(vkdtest::wait_until([&] { return full.count() == 1; }));
    for (const WriteCase& c : write_cases())
        EXPECT_TRUE(c.written(*facade->terminal_struct)) << c.name;
}

TEST_F(FacadeTest, OfflineWritesGoStraightIntoTheConfiguration)
{
    start(33, false);
    // The same rows as in the connected test. With no logger to send the record back, the facade
    // applies it itself during the call, so no wait is needed.
    for (const WriteCase& c : write_cases()) {
        SCOPED_TRACE(c.name);
        QSignalSpy spy(facade, c.signal);
        c.write(*facade);
        EXPECT_EQ(spy.count(), 1); // emitted before the write returned
        EXPECT_TRUE(c.written(*facade->terminal_struct));
    }
    QSignalSpy full(facade, &Logger_Data_Handler_Class::signal_full_update);
    // Counts as a success although nothing can be sent, and still announces the update.
    EXPECT_TRUE(facade->cmd_write_terminal_struct());
    EXPECT_EQ(full.count(), 1);
}

TEST_F(FacadeTest, OfflineRs485WriteEmptiesTheTedInfosOfEveryPort)
{
    start(34, false);
    // Every port gets an entry first, so the empty lists afterwards show that a write to port 3
    // clears the other ports too.
    for (auto& rs485 : facade->terminal_struct->cfg_rs485)
        rs485.ted_infos.append(new N5Tap_TED_Info());
    facade->cmd_write_rs485_voltage_lvl(3, 9000);
    for (const auto& rs485 : facade->terminal_struct->cfg_rs485)
        EXPECT_TRUE(rs485.ted_infos.isEmpty());
}

TEST_F(FacadeTest, FieldWritesPutTheOldValuesBack)
{
    start(35);
    connect_logger();
    // With the record not sent back, whatever stands in the configuration afterwards was left
    // there by the write call itself.
    set_knobs([](SimKnobs& k) { k.echo_records = false; }); // acknowledged, but nothing comes back
    facade->cmd_write_n5tap_mode(5, 9, 8, 77);
    facade->cmd_write_gps_enabled(1);
    facade->cmd_write_ethercat_sample_rate(2, 3);
    // Gives a record that was queued after all the chance to arrive before the values are checked.
    QCoreApplication::processEvents();
    const auto& n5 = facade->terminal_struct->cfg_rs485[5].n5tap_cfg;
    // The numbers expected from here on are those from before the writes: mode 0 and not 9, value
    // 1000 and not 77, EtherCAT rate 100 and not 3.
    EXPECT_EQ(n5.mode, 0);
    EXPECT_EQ(n5.sample_rate, 0);
    EXPECT_EQ(n5.value, 1000);
    EXPECT_EQ(facade->terminal_struct->cfg_gps.enabled, 0);
    EXPECT_EQ(facade->terminal_struct->cfg_ethercat[2].sample_rate, 100);
    // The payloads carried the new values.
    const QList<SimLogger::Received> got = sim->logger()->received();
    // Listed in the order of the writes: the N5TAP mode went out as type 55, GPS as 4 and the
    // EtherCAT rate as 72.
    ASSERT_EQ(got.size(), 3);
    EXPECT_EQ(got[0].type, 55);
    EXPECT_EQ(got[1].type, 4);
    // Nine bytes, the last one being the enabled flag. ReceivePathTakesKnownTypesOnly feeds the
    // same bytes into the receive path, where they switch GPS on.
    EXPECT_EQ(got[1].payload.toHex(), QByteArray("000000050000000101"));
    EXPECT_EQ(got[2].type, 72);
}

TEST_F(FacadeTest, UnacknowledgedWriteTimesOutAndChangesNothing)
{
    start(36);
    short_timeouts();
    connect_logger();
    // Set after connecting, so it affects the two writes below and not the connect.
    set_knobs([](SimKnobs& k) { k.no_record_ack = true; });
    QSignalSpy shown(facade, &Logger_Data_Handler_Class::signal_show_error_if_connected);
    EXPECT_FALSE(facade->cmd_write_terminal_struct());
    facade->cmd_write_gps_enabled(1);
    // Waits until both failures are reported; they come in the order of the writes, the whole
    // configuration first.
    ASSERT_TRUE(vkdtest::wait_until([&] { return shown.count() == 2; }));
    // The signal carries a title and then the message.
    EXPECT_EQ(shown.at(0).at(0).toString(), QStringLiteral("Timeout"));
    // The record by name, not by its type number.
    EXPECT_EQ(shown.at(0).at(1).toString(),
              QStringLiteral("The logger did not acknowledge the whole configuration in time."));
    EXPECT_EQ(shown.at(1).at(1).toString(),
              QStringLiteral("The logger did not acknowledge the GPS configuration in time."));
    EXPECT_EQ(facade->terminal_struct->cfg_gps.enabled, 0);
}

TEST_F(FacadeTest, RepliesWithAnotherSequenceNumberNeverComplete)
{
    start(37);
    short_timeouts();
    connect_logger();
    for (SimKnobs::SeqMode mode : {SimKnobs::SEQ_WRONG, SimKnobs::SEQ_OLD, SimKnobs::SEQ_ZERO}) {
        set_knobs([&](SimKnobs& k) { k.seq_mode = mode; });
        int major = -1, minor = -1;
        // A reply with a foreign sequence number is dropped rather than judged, so the command
        // runs into its time-out and reports the same error as after silence.
        EXPECT_FALSE(facade->cmd_get_software_version(&major, &minor)) << mode;
        EXPECT_EQ(facade->last_error, QStringLiteral("No CMD-Response. (sys_get_software_version)"));
        // The same rule holds for records: an acknowledge with the wrong number does not complete
        // the request.
        EXPECT_FALSE(facade->cmd_request_cfg()) << mode;
    }
    set_knobs([](SimKnobs& k) { k.seq_mode = SimKnobs::SEQ_SAME; });
    // Succeeds without a new connection, so the dropped replies did not put the channel out of
    // step.
    EXPECT_TRUE(facade->cmd_get_subsystems_rdy());
}

TEST_F(FacadeTest, SplitAndStrayBytesDoNotMatter)
{
    start(38);
    connect_logger();
    set_knobs([](SimKnobs& k) {
        k.split_bytes = 1;
        // The length 3 has to be given because the bytes start with a zero, where a plain C string
        // would end.
        k.stray_bytes = QByteArray("\x00\x13\x55", 3);
    });
    int major = 0, minor = 0;
    EXPECT_TRUE(facade->cmd_get_software_version(&major, &minor));
    EXPECT_EQ(major, 1);
    EXPECT_EQ(minor, 61);
    QSignalSpy spy(facade, &Logger_Data_Handler_Class::signal_update_cfg_rs485);
    // After the text command, a record goes the same way, so the receive paths for both kinds of
    // answer are covered.
    facade->cmd_write_rs485_voltage_lvl(4, 7000);
    ASSERT_TRUE(vkdtest::wait_until([&] { return spy.count() == 1; }));
    EXPECT_EQ(spy.at(0).at(0).toInt(), 4);
    EXPECT_EQ(facade->terminal_struct->cfg_rs485[4].voltage_lvl, 7000);
}

TEST_F(FacadeTest, SilenceGivesNoCmdResponseWithTheCommandsName)
{
    start(39);
    short_timeouts();
    connect_logger();
    set_knobs([](SimKnobs& k) { k.no_text_reply = true; });
    int a = 0, b = 0;
    QString s1, s2, s3, s4, s5;
    uint8_t u1 = 0, u2 = 0;
    // The second entry is the name the error text uses, which is not always the command as sent:
    // the capabilities query is reported as "sys_system_capabilities", and commands with a channel
    // number show an asterisk in its place.
    const std::vector<std::pair<std::function<bool()>, QString>> cases = {
        {[&] { return facade->cmd_get_software_version(&a, &b); }, "sys_get_software_version"},
        {[&] { return facade->cmd_get_system_capabilities(); }, "sys_system_capabilities"},
        {[&] { return facade->cmd_get_subsystems_rdy(); }, "sys_get_subsystems_rdy"},
        {[&] { return facade->cmd_get_mst_cpu_hw_version(&a); }, "get_mst_cpu_hw_version"},
        {[&] { return facade->cmd_disable_stop_logging(); }, "sys_disable_stop_logging"},
        {[&] { return facade->cmd_restart_lte(); }, "sys_restart_lte"},
        {[&] { return facade->cmd_write_lte_config("APN=x"); }, "sys_write_lte_config"},
        {[&] { return facade->cmd_read_lte_config(&s1); }, "sys_read_lte_config"},
        {[&] { return facade->cmd_get_n5tap_channel_infos(2, 0, &s1, &s2, &u1, &u2, &s3, &s4, &s5); },
         "n5tap_*_channel_infos"},
        {[&] { return facade->cmd_send_can_msg(0, 0, 0, 0x123, 2, "0102"); }, "write_can_*_msg"},
    };
    // Each row waits for its own time-out, which is why the test shortens them. Silence also
    // leaves the connection standing: otherwise the second row would report "Logger not
    // connected".
    for (const auto& c : cases) {
        EXPECT_FALSE(c.first());
        EXPECT_EQ(facade->last_error, QStringLiteral("No CMD-Response. (%1)").arg(c.second));
    }
}

TEST_F(FacadeTest, TextCommandsWithoutLoggerFailAtOnce)
{
    start(40, false);
    int a = 0, b = 0;
    EXPECT_FALSE(facade->cmd_get_software_version(&a, &b));
    EXPECT_EQ(facade->last_error, QStringLiteral("Logger not connected"));
    EXPECT_FALSE(facade->cmd_send_can_msg(1, 0, 0, 1, 0, ""));
    EXPECT_EQ(facade->last_error, QStringLiteral("Logger not connected"));
    // The two commands that accept nothing but a plain acknowledgement have one message for every
    // failure, so a missing connection reads like an unknown reply.
    EXPECT_FALSE(facade->cmd_restart_lte());
    EXPECT_EQ(facade->last_error, QStringLiteral("Unknown CMD-Response."));
    EXPECT_FALSE(facade->cmd_write_lte_config("x"));
    EXPECT_EQ(facade->last_error, QStringLiteral("Unknown CMD-Response."));
    // The image is not sent without a connection either; only the result is checked.
    EXPECT_FALSE(facade->cmd_send_update_file());
}

// A facade built as the program builds it (no time-out set) gives its channels the program's time-outs: the first
// reply of a connection has its least wait before the round trip is known, connecting its own.
TEST(FacadeAsBuilt, ItsChannelsHaveTheProgramsTimeOuts)
{
    AppController controller;
    Logger_Data_Handler_Class facade(nullptr, &controller, QStringLiteral("Logger_Data_Handler_Class"));
    // Default-constructed, so the expected values come from the struct itself and the test follows
    // when they change.
    const LinkTimeouts program;
    EXPECT_EQ(facade.cmd_handler->effective_timeout(program.text_cmd_ms), program.first_reply_ms);
    EXPECT_EQ(facade.cmd_handler->connect_timeout(), program.connect_ms);
    EXPECT_EQ(facade.data_handler->connect_timeout_ms(), program.connect_ms);
    EXPECT_EQ(facade.get_timeouts().keep_alive_ms, program.keep_alive_ms);
}

TEST_F(FacadeTest, KeepAliveGoesOutWhenIdle)
{
    start(41);
    LinkTimeouts t = facade->get_timeouts();
    t.keep_alive_ms = 100;
    // Given to the facade before connecting, so the short interval applies from the start of the
    // connection.
    facade->set_timeouts(t);
    connect_logger();
    // The test itself does not send this command, so the keep-alive does. Three of them show that
    // it repeats and is not sent just once.
    ASSERT_TRUE(vkdtest::wait_until([&] { return sim->commandsReceived("sys_get_software_version") >= 3; }));
    // A command restarts the idle time: right after one, no keep-alive is due.
    EXPECT_TRUE(facade->cmd_get_subsystems_rdy());
    EXPECT_TRUE(facade->last_error.isEmpty());
}

// A reply frame whose length no frame has, or one that announces more than comes (5,000 bytes), puts the
// command channel out of step: it disconnects, and the command that met it, the next command and the
// connection-error box all say why.
TEST_F(FacadeTest, FrameTheChannelCannotStayInStepWithDisconnectsAndSaysWhy)
{
    const QString outOfStep = QStringLiteral("; the command channel is out of step.");
    // One broken frame: the address number for its own logger, the length announced and the text
    // expected everywhere.
    struct Case {
        int address;
        // Goes into the length field of the reply; -1, set at the end of each round, makes the
        // simulator announce true lengths again.
        int64_t length;
        QString reason;
    };
    // Lengths 0 and 100000001 lie just outside the allowed range and are refused as such. 5000 is
    // allowed, so the channel waits for the rest and gives up after 300 ms. The 27 bytes in that
    // message are the 23 of the reply and 4 of the length field.
    const Case cases[] = {
        {42, 0, QStringLiteral("The logger sent a reply frame of length 0 (allowed: 1 to 100000000)") + outOfStep},
        {45, 100000001,
         QStringLiteral("The logger sent a reply frame of length 100000001 (allowed: 1 to 100000000)") + outOfStep},
        // The reply is 23 bytes after the length field: "sys_subsystems_rdy=1" and its inner header.
        {50, 5000,
         QStringLiteral("The logger's reply frame did not complete within 300 ms (27 of 5000 bytes arrived)")
             + outOfStep},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        start(c.address);
        // Needed in every round, because start() has just replaced the link that the short
        // time-outs were set on.
        short_timeouts();
        connect_logger();
        // Changed only after connecting, so that the broken frame meets the command below.
        set_knobs([&](SimKnobs& k) { k.bad_length = c.length; });
        QSignalSpy errors(facade, &Logger_Data_Handler_Class::signal_show_tcp_error);
        EXPECT_FALSE(facade->cmd_get_subsystems_rdy());
        EXPECT_EQ(facade->last_error, c.reason);
        // The channel keeps the reason after it has dropped the connection; the next command adds
        // it to its own error.
        EXPECT_EQ(facade->cmd_handler->drop_reason(), c.reason);
        int major = 0, minor = 0;
        EXPECT_FALSE(facade->cmd_get_software_version(&major, &minor));
        EXPECT_EQ(facade->last_error, QString(QStringLiteral("Logger not connected.\r\n") + c.reason));
        // The controller learns of the drop through the event loop, while the commands above
        // already failed at once.
        EXPECT_TRUE(vkdtest::wait_until([&] { return link->controller.getState() == APP_STA_DISCONN; }));
        EXPECT_FALSE(facade->is_connected());
        EXPECT_TRUE(vkdtest::wait_until([&] { return sim->logger()->connection_count() == 0; }));
        // One message for the lost connection, although two commands have failed by now.
        ASSERT_EQ(errors.count(), 1);
        EXPECT_EQ(errors.at(0).at(0).toString(), c.reason);
        // A new connection starts in step, without the old reason.
        set_knobs([](SimKnobs& k) { k.bad_length = -1; });
        connect_logger();
        // Connecting has to clear the kept reason, or a later failure would be explained with an
        // old one.
        EXPECT_TRUE(facade->cmd_handler->drop_reason().isEmpty());
        EXPECT_TRUE(facade->cmd_get_subsystems_rdy()) << facade->last_error.toStdString();
    }
}

TEST_F(FacadeTest, LoggerClosingTheConnectionDisconnects)
{
    start(44);
    connect_logger();
    QSignalSpy errors(facade, &Logger_Data_Handler_Class::signal_show_tcp_error);
    // The logger must have taken the connection before it can close it.
    ASSERT_TRUE(vkdtest::wait_until([&] { return sim->logger()->connection_count() == 1; }));
    sim->closeConnections();
    EXPECT_TRUE(vkdtest::wait_until([&] { return link->controller.getState() == APP_STA_DISCONN; }));
    EXPECT_FALSE(facade->is_connected());
    // At most one message; whether a close by the logger shows one at all is left open.
    EXPECT_LE(errors.count(), 1);
    // And it can connect again.
    connect_logger();
    // A command on the new connection shows that it really carries traffic.
    EXPECT_TRUE(facade->cmd_disable_stop_logging());
}

// A host that takes the connection but closes it at the first command, without a byte sent, has lost the
// connection (a logger reset on the way looks the same): the command ends at once with that reason, the next one
// finds the connection gone and says why, and the error names the host. Only what a host sends can show that it
// is no logger.
TEST_F(FacadeTest, AHostThatClosesAtTheFirstCommandHasLostTheConnection)
{
    start(62);
    connect_logger();
    // The logger must have taken the connection before the knob is changed, otherwise the close
    // might meet no connection.
    ASSERT_TRUE(vkdtest::wait_until([&] { return sim->logger()->connection_count() == 1; }));
    set_knobs([](SimKnobs& k) { k.close_on_command = true; });
    QSignalSpy errors(facade, &Logger_Data_Handler_Class::signal_show_tcp_error);
    const QString reason = QStringLiteral("The connection to the logger at %1 was lost: The remote host closed the "
                                          "connection.")
                               .arg(address.toString());
    EXPECT_FALSE(facade->cmd_get_subsystems_rdy());
    // The reason is there as soon as the command returns, without a turn of the event loop.
    EXPECT_EQ(facade->last_error, reason);
    EXPECT_EQ(facade->lost_connection_reason(), reason);
    // Nothing can be sent any more, so the error combines "Logger not connected." with the reason
    // kept from the first command.
    EXPECT_FALSE(facade->cmd_disable_stop_logging());
    EXPECT_EQ(facade->last_error, QStringLiteral("Logger not connected.\r\n") + reason);
    ASSERT_TRUE(vkdtest::wait_until([&] { return link->controller.getState() == APP_STA_DISCONN; }));
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.at(0).at(0).toString(), reason);
    // A logger that has answered once is one: its close is reported as the socket says it.
    set_knobs([](SimKnobs& k) { k.close_on_command = false; });
    connect_logger();
    // The new connection starts without the reason of the lost one.
    EXPECT_TRUE(facade->lost_connection_reason().isEmpty());
    // One good reply, so that the next close hits a logger that has already answered.
    EXPECT_TRUE(facade->cmd_get_subsystems_rdy());
    set_knobs([](SimKnobs& k) { k.close_on_command = true; });
    EXPECT_FALSE(facade->cmd_get_subsystems_rdy());
    const QString lost = QStringLiteral("The connection to the logger at %1 was lost: The remote host closed the "
                                        "connection.")
                             .arg(address.toString());
    EXPECT_EQ(facade->last_error, lost);
    // The spy spans both connections, so the second loss brings the count to 2 and its text stands
    // at index 1.
    ASSERT_TRUE(vkdtest::wait_until([&] { return errors.count() == 2; }));
    EXPECT_EQ(errors.at(1).at(0).toString(), lost);
}

// The previous connection's disconnect notices are still queued when a connect is made before the event loop
// runs again; they must not end the new connection.
TEST_F(FacadeTest, DisconnectAndConnectBackToBackKeepTheNewConnection)
{
    start(60);
    connect_logger();
    QSignalSpy errors(facade, &Logger_Data_Handler_Class::signal_show_tcp_error);
    // Repeated, so that notices left over from one round could also hit the connection of the
    // next.
    for (int cycle = 0; cycle < 5; ++cycle) {
        SCOPED_TRACE(cycle);
        facade->disconnectLogger();
        ASSERT_TRUE(facade->connectLogger(address));
        // Sets a state that a late notice would visibly undo: if it were taken for the new
        // connection, the check below would find APP_STA_DISCONN.
        link->controller.slotSetAppState(APP_STA_CONN_INIT);
        // Every notice of the ended connection is delivered now; the logger has seen it go.
        ASSERT_TRUE(vkdtest::wait_until([&] { return sim->connectionCount() == 1; }));
        QCoreApplication::processEvents();
        EXPECT_TRUE(facade->is_connected());
        EXPECT_NE(link->controller.getState(), APP_STA_DISCONN);
        EXPECT_TRUE(facade->cmd_get_subsystems_rdy()) << facade->last_error.toStdString();
    }
    // Disconnecting on request is no error, so five rounds must not show a single message.
    EXPECT_EQ(errors.count(), 0);
    // A notice of the current connection still ends it.
    sim->closeConnections();
    EXPECT_TRUE(vkdtest::wait_until([&] { return link->controller.getState() == APP_STA_DISCONN; }));
    EXPECT_FALSE(facade->is_connected());
}

// Returning to the event loop between disconnect and connect behaves as before: the notice of the ended
// connection is handled first, and the next connection stands.
TEST_F(FacadeTest, DisconnectHandledBeforeTheNextConnect)
{
    start(61);
    connect_logger();
    facade->disconnectLogger();
    // Delivers the notice of the ended connection; the state is disconnected before the next
    // connect begins.
    QCoreApplication::processEvents();
    EXPECT_EQ(link->controller.getState(), APP_STA_DISCONN);
    connect_logger();
    // A second turn of the event loop, to show that no leftover notice ends the new connection.
    QCoreApplication::processEvents();
    EXPECT_TRUE(facade->is_connected());
    EXPECT_TRUE(facade->cmd_get_subsystems_rdy());
}

TEST_F(FacadeTest, CanRecordAnnouncesTheChannelThenTheLogTrigger)
{
    // Started without a logger, so both signals are emitted within the write and no wait is
    // needed.
    start(48, false);
    QStringList order;
    // Both signals write into one list, since two separate spies would give the counts but not the
    // order.
    QObject::connect(facade, &Logger_Data_Handler_Class::signal_update_cfg_can,
                     [&](int channel) { order << QStringLiteral("can%1").arg(channel); });
    QObject::connect(facade, &Logger_Data_Handler_Class::signal_update_cfg_logtrigger,
                     [&] { order << QStringLiteral("trigger"); });
    facade->cmd_write_can_enabled(4, 1);
    // The extra parentheses keep the macro from taking the comma inside the braces as the end of
    // an argument.
    EXPECT_EQ(order, (QStringList{"can4", "trigger"}));
    EXPECT_EQ(facade->terminal_struct->cfg_can[4].can_enabled, 1);
}

TEST_F(FacadeTest, ReceivePathTakesKnownTypesOnly)
{
    start(45, false);
    // The slot is called directly, with no logger involved, so the signals can be counted right
    // after the calls.
    QSignalSpy gps(facade, &Logger_Data_Handler_Class::signal_update_cfg_gps);
    QSignalSpy full(facade, &Logger_Data_Handler_Class::signal_full_update);
    for (int type : {2, 6, 78, 79, 85, 89, 99})
        facade->slot_streaming_prot_received(type, QByteArray("\x00\x00\x00\x05\x00\x00\x00\x01\x01", 9));
    EXPECT_EQ(gps.count(), 0);
    EXPECT_EQ(full.count(), 0);
    EXPECT_EQ(facade->terminal_struct->cfg_gps.enabled, 0);
    // The same nine bytes as in the loop: a valid GPS record, which only the type number 4 lets
    // through.
    facade->slot_streaming_prot_received(4, QByteArray("\x00\x00\x00\x05\x00\x00\x00\x01\x01", 9));
    EXPECT_EQ(gps.count(), 1);
    EXPECT_EQ(facade->terminal_struct->cfg_gps.enabled, 1);
}

TEST_F(FacadeTest, LoadingABadFileChangesNothingButStillAnnouncesAnUpdate)
{
    start(46, false);
    const QString path = vkdtest::outputPath("tampered.vkc");
    // Saved as 1 and set back to 0 before loading, so a load that took anything from the file
    // would show.
    facade->terminal_struct->cfg_gps.enabled = 1;
    ASSERT_TRUE(facade->save_cfg_to_file(path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    // One changed byte is enough for the file to be refused.
    bytes[10] = char(bytes[10] + 1);
    // readAll left the position at the end, so without this step the changed bytes would be
    // appended rather than replace the old ones.
    f.seek(0);
    f.write(bytes);
    // Closing flushes the bytes to disk, so the load reads the changed file.
    f.close();
    facade->terminal_struct->cfg_gps.enabled = 0;
    QSignalSpy full(facade, &Logger_Data_Handler_Class::signal_full_update);
    EXPECT_FALSE(facade->load_cfg_from_file(path));
    EXPECT_EQ(full.count(), 1);
    EXPECT_EQ(facade->terminal_struct->cfg_gps.enabled, 0);
}

TEST_F(FacadeTest, FirmwareImageIsSentOnlyWhenItPassesItsCheck)
{
    start(47);
    connect_logger();
    // The compiled-in image of this build is a placeholder: refused, nothing sent.
    EXPECT_TRUE(QFile::exists(QStringLiteral(":/update_file/update.enc")));
    // Refused although the logger is connected, so it is the image's own check that stops it.
    EXPECT_FALSE(facade->cmd_send_update_file());

    // A varied pattern rather than equal bytes, so lost or swapped pieces would show when the
    // payload is compared. For the last byte the product is about 2.38 billion, which is too large
    // for int but fits uint32_t, hence the unsigned arithmetic.
    QByteArray image(300000, '\0');
    for (int i = 0; i < image.size(); ++i)
        image[i] = char((uint32_t(i) * 7919u) >> 3);
    const QString image_path = vkdtest::outputPath("update.enc");
    const QString manifest_path = vkdtest::outputPath("update.enc.manifest");
    QFile out(image_path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(image);
    out.close();
    // Writes the two lines that the check compares, size and hash. Truncate replaces the previous
    // manifest, and the file is closed when the lambda ends, before the facade reads it.
    const auto write_manifest = [&](qint64 size, const QByteArray& sha) {
        QFile m(manifest_path);
        ASSERT_TRUE(m.open(QIODevice::WriteOnly | QIODevice::Truncate));
        m.write("size=" + QByteArray::number(size) + "\nsha256=" + sha.toHex() + "\n");
    };
    // Set once for all attempts below; only the manifest file is rewritten, so the facade has to
    // read it anew at each call.
    facade->set_update_file(image_path, manifest_path);
    const QByteArray sha = QCryptographicHash::hash(image, QCryptographicHash::Sha256);
    // First a size that is off by one with the right hash, then the right size with one bit of the
    // hash flipped: either mismatch alone must stop the image.
    write_manifest(image.size() + 1, sha);
    EXPECT_FALSE(facade->cmd_send_update_file());
    QByteArray wrong = sha;
    wrong[0] = char(wrong[0] ^ 1);
    write_manifest(image.size(), wrong);
    EXPECT_FALSE(facade->cmd_send_update_file());
    // Covers all refusals so far, the compiled-in image included: not one record reached the
    // logger.
    EXPECT_TRUE(sim->logger()->received().isEmpty());

    write_manifest(image.size(), sha);
    EXPECT_TRUE(facade->cmd_send_update_file());
    const QList<SimLogger::Received> got = sim->logger()->received();
    // The image goes out as a single record of type 100 whose payload is the file byte for byte.
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0].type, 100);
    EXPECT_EQ(got[0].payload, image);
}

} // namespace

// The simulated logger's CAN channel records (types 20 to 31): stored whole and echoed as stored, lists and
// module included; a channel's record that the logger leaves unacknowledged; a type outside the channels.
#include "loopback.h"
#include "sim_config_store.h"
#include "sim_logger_harness.h"
#include "streaming_frame.h"
#include "terminalstruct.h"
#include "terminalstruct_sample.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

TEST(SimCanRecords, EveryChannelIsStoredAndEchoedWhole)
{
    TerminalStruct sent(QStringLiteral("sent"));
    recordtest::populateTerminalStruct(sent); // filters, DBC signals and, on 0 and 11, an A2L module
    SimConfigStore store;
    for (int ch = 0; ch < 12; ++ch) {
        const QByteArray bytes = recordframe::toBytes(sent.cfg_can[size_t(ch)]);
        const QByteArray echo = store.store(20 + ch, bytes);
        EXPECT_EQ(echo, bytes) << ch;
        EXPECT_EQ(recordframe::toBytes(store.config()->cfg_can[size_t(ch)]), bytes) << ch;
    }
    EXPECT_EQ(store.config()->cfg_can[11].a2l_module.measurements.size(),
              sent.cfg_can[11].a2l_module.measurements.size());
    EXPECT_FALSE(store.config()->cfg_can[11].a2l_module.measurements.isEmpty());
    // Not a channel: nothing stored, nothing to echo.
    EXPECT_TRUE(store.store(32, recordframe::toBytes(sent.cfg_can[0])).isEmpty());
}

TEST(SimCanRecords, ARecordTypeLeftUnacknowledged)
{
    vkdtest::FacadeWithLogger fl(vkdtest::loopback(vkdtest::LoopbackBlock::Sim, 20),
                                 [](SimKnobs& k) { k.unacked_record_types = {24}; });
    ASSERT_TRUE(fl.connect());
    fl.expectSilence();
    QSignalSpy updates(fl.facade.get(), &Logger_Data_Handler_Class::signal_update_cfg_can);
    QSignalSpy errors(fl.facade.get(), &Logger_Data_Handler_Class::signal_show_error_if_connected);

    StreamingClass_Cfg_CAN record;
    record.can_enabled = 1;
    fl.facade->cmd_write_can_cfg(4, record); // waits out the time-out, reported on the way back
    ASSERT_TRUE(vkdtest::wait_until([&] { return errors.size() == 1; }));
    EXPECT_EQ(errors.at(0).at(1).toString(),
              QStringLiteral("The logger did not acknowledge the CAN channel 4 configuration in time."));
    EXPECT_EQ(fl.facade->terminal_struct->cfg_can[4].can_enabled, 0);

    // Other channels are answered as before.
    fl.facade->cmd_write_can_cfg(5, record);
    ASSERT_TRUE(vkdtest::wait_until([&] { return fl.facade->terminal_struct->cfg_can[5].can_enabled == 1; }));
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(fl.sim->receivedTypes().count(24), 1);
}

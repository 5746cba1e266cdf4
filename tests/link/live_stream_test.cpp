#include "appcontroller.h"
#include "can_msg_class.h"
#include "data_handler_class.h"
#include "eth_frame_class.h"
#include "live_data_containers.h"
#include "logger_data_handler_class.h"
#include "loopback.h"
#include "sim_live_service.h"
#include "sim_logger_harness.h"
#include "tunnelingmsg.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

namespace {

QHostAddress liveAddress(int n)
{
    return vkdtest::loopback(vkdtest::LoopbackBlock::LinkLive, n);
}

// The simulated logger streams every live record type; the facade hands them to its signals in batches,
// one signal per record type and hand-over however many bursts the hand-over carries.
TEST(LiveStream, SimulatedLoggerReachesTheFacadeSignalsInBatches)
{
    const QHostAddress address = liveAddress(1);
    vkdtest::SimulatedLogger sim(address);
    ASSERT_TRUE(sim.started());
    sim.setLiveKnobs([](SimLiveKnobs& k) {
        k.split_bytes = 7;                         // every frame arrives split over reads
        k.stray_bytes = QByteArray("\x00\x13", 2); // bytes outside any frame before every burst
        k.unconfigured_records = true;             // Ethernet and CCP/XCP records too, with nothing configured
    });

    AppController controller;
    Logger_Data_Handler_Class facade(nullptr, &controller, QStringLiteral("Logger_Data_Handler_Class"));
    ASSERT_TRUE(facade.connectLogger(address));
    // The test hands over itself, so that what each hand-over carries does not depend on timing.
    Data_Handler_Class& channel = *facade.data_handler;
    channel.set_hand_over_interval_ms(0);

    int handOvers = 0; // one system-status record per burst: one signal per hand-over
    std::set<int> canChannels;
    int canFrames = 0, eth = 0, tun = 0, n5tap = 0, gps = 0, agm = 0, lte = 0, ted = 0, rs485 = 0, n5tapInfo = 0,
        ccp = 0, ecatInfo = 0, ecatData = 0, xcp = 0, hsfz = 0, mirror = 0;
    QObject::connect(&facade, &Logger_Data_Handler_Class::signal_can_msg_list, [&](int c, QList<CAN_Msg_Class*> l) {
        canChannels.insert(c);
        canFrames += l.size();
    });
    QObject::connect(&facade, &Logger_Data_Handler_Class::signal_ethernet_frame_list,
                     [&](int, QList<ETH_Frame_Class*> l) {
                         eth += l.size();
                         qDeleteAll(l);
                     });
    QObject::connect(&facade, &Logger_Data_Handler_Class::sigEthTunnelingMsgList, [&](int, QList<TunnelingMsg*> l) {
        tun += l.size();
        qDeleteAll(l);
    });
    QObject::connect(&facade, &Logger_Data_Handler_Class::signal_n5tap_msg_list,
                     [&](int, QList<N5Tap_Msg_Class*> l) { n5tap += l.size(); });
    QObject::connect(&facade, &Logger_Data_Handler_Class::signal_gps_data_list,
                     [&](QList<GPS_DataContainer*> l) { gps += l.size(); });
    QObject::connect(&facade, &Logger_Data_Handler_Class::signal_agm_data_list,
                     [&](QList<AGM_DataContainer*> l) { agm += l.size(); });
    QObject::connect(&facade, &Logger_Data_Handler_Class::signal_lte_data_list,
                     [&](QList<LTE_DataContainer*> l) { lte += l.size(); });
    QObject::connect(&facade, &Logger_Data_Handler_Class::signal_system_infos_received, [&] { ++handOvers; });
    QObject::connect(&facade, &Logger_Data_Handler_Class::signal_n5tap_TED_infos, [&](int, int, QString) { ++ted; });
    QObject::connect(&facade, &Logger_Data_Handler_Class::signal_rs485_infos, [&](int, uchar, uint16_t) { ++rs485; });
    QObject::connect(&facade, &Logger_Data_Handler_Class::signal_n5tap_infos, [&](int, int, uint16_t) { ++n5tapInfo; });
    QObject::connect(&facade, &Logger_Data_Handler_Class::signal_ccp_xcp_infos, [&](int, uchar, uchar) { ++ccp; });
    QObject::connect(&facade, &Logger_Data_Handler_Class::signal_ethercat_infos,
                     [&](int, uchar, ushort, ushort, uchar) { ++ecatInfo; });
    QObject::connect(&facade, &Logger_Data_Handler_Class::signal_ethercat_data_prot,
                     [&](int, unsigned char*, int) { ++ecatData; });
    QObject::connect(&facade, &Logger_Data_Handler_Class::sigEthXcpNfos,
                     [&](uint8_t, int8_t, int8_t, int8_t, int8_t) { ++xcp; });
    QObject::connect(&facade, &Logger_Data_Handler_Class::sigEthHSFZNfo, [&](uchar, quint8* b, uint) {
        ++hsfz;
        std::free(b);
    });
    QObject::connect(&facade, &Logger_Data_Handler_Class::sigEthMirroringNfo, [&](uchar, quint8* b, uint) {
        ++mirror;
        std::free(b);
    });

    // Nothing is collected before the enable flag is set.
    ASSERT_TRUE(vkdtest::wait_until([&] { return channel.bytes_read() > 4000; }));
    EXPECT_EQ(channel.frames_waiting(), 0);
    channel.hand_over_now();
    QCoreApplication::processEvents();
    EXPECT_EQ(handOvers, 0);
    EXPECT_EQ(canFrames, 0);

    // Each burst: twelve CAN frames and one record of every other type; the EtherCAT status and data records
    // only once a master is enabled.
    const int perBurst = 12 + SimLiveService::recordTypes().size() - 2;
    channel.live_data_enabled = 1;
    ASSERT_TRUE(vkdtest::wait_until([&] { return channel.frames_waiting() >= 3 * perBurst; }));
    channel.hand_over_now();
    ASSERT_TRUE(vkdtest::wait_until([&] { return handOvers == 1; }));
    QCoreApplication::processEvents();
    EXPECT_GT(canFrames, 0);
    EXPECT_EQ(ecatInfo, 0);
    EXPECT_EQ(ecatData, 0);

    facade.cmd_write_ethercat_enabled(0, 1);
    ASSERT_TRUE(vkdtest::wait_until([&] {
        channel.hand_over_now();
        QCoreApplication::processEvents();
        return ecatInfo > 0 && ecatData > 0;
    }));
    QCoreApplication::processEvents();
    handOvers = 0;
    for (int round = 1; round <= 3; ++round) {
        ASSERT_TRUE(vkdtest::wait_until([&] { return channel.frames_waiting() >= 3 * perBurst; }));
        channel.hand_over_now();
        ASSERT_TRUE(vkdtest::wait_until([&] { return handOvers == round; }));
        QCoreApplication::processEvents();
        EXPECT_EQ(handOvers, round); // several bursts, one hand-over: one signal
        EXPECT_GE(canFrames, (round + 1) * 3 * 12);
    }
    EXPECT_EQ(canChannels.size(), 12u);
    for (int n : {eth, tun, n5tap, gps, agm, lte, ted, rs485, n5tapInfo, ccp, ecatInfo, ecatData, xcp, hsfz, mirror})
        EXPECT_GT(n, 0);
    EXPECT_NE(facade.system_infos->status_bits, 0u);
}

// A logger that puts a stray header announcing 65,535 bytes before every burst: only those four bytes are
// lost, every CAN record of every burst arrives.
TEST(LiveStream, StrayHeaderBeforeEveryBurstCostsNoRecords)
{
    const QHostAddress address = liveAddress(2);
    vkdtest::SimulatedLogger sim(address);
    ASSERT_TRUE(sim.started());
    sim.setLiveKnobs([](SimLiveKnobs& k) {
        k.all_record_types = false; // bursts of twelve CAN records only
        k.stray_bytes = QByteArray("\xAA\x55\xFF\xFF", 4);
    });
    AppController controller;
    Logger_Data_Handler_Class facade(nullptr, &controller, QStringLiteral("Logger_Data_Handler_Class"));
    ASSERT_TRUE(facade.connectLogger(address));
    Data_Handler_Class& channel = *facade.data_handler;
    channel.set_hand_over_interval_ms(0);
    channel.live_data_enabled = 1;
    const qint64 skippedBefore = channel.bytes_skipped();
    ASSERT_TRUE(vkdtest::wait_until([&] { return channel.frames_waiting() >= 20 * 12; }));
    // Read together as closely as the running stream allows: a burst or two may fall between them.
    const int frames = channel.frames_waiting();
    const qint64 bursts = (channel.bytes_skipped() - skippedBefore) / 4;
    EXPECT_EQ((channel.bytes_skipped() - skippedBefore) % 4, 0);
    EXPECT_GE(frames, 12 * (bursts - 2)) << bursts << " bursts";
    EXPECT_LE(frames, 12 * (bursts + 2)) << bursts << " bursts";
}

} // namespace

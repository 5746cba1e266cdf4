#include "appcontroller.h"
#include "data_handler_class.h"
#include "link_test_support.h"
#include "can_msg_class.h"
#include "eth_frame_class.h"
#include "live_data_containers.h"
#include "tunnelingmsg.h"
#include "logger_data_handler_class.h"
#include "sim_live_service.h"
#include "sim_logger_thread.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

#include "loopback.h"

#include <algorithm>
#include <cstdlib>
#include <set>
#include <vector>

namespace {

QHostAddress liveAddress(int n)
{
    return vkdtest::loopback(vkdtest::LoopbackBlock::LinkLive, n);
}

// The simulated logger streams every live record type; the facade hands them to its signals in 100 ms batches.
TEST(LiveStream, SimulatedLoggerReachesTheFacadeSignalsInBatches)
{
    const QHostAddress address = liveAddress(1);
    SimLoggerThread sim(address);
    QString error;
    ASSERT_TRUE(sim.start_and_listen(&error)) << error.toStdString();
    SimLiveKnobs k;
    k.split_bytes = 7;                      // every frame arrives split over reads
    k.stray_bytes = QByteArray("\x00\x13", 2);  // bytes outside any frame before every burst
    sim.logger()->live()->set_knobs(k);

    AppController controller;
    Logger_Data_Handler_Class facade(nullptr, &controller, QStringLiteral("Logger_Data_Handler_Class"));
    ASSERT_TRUE(facade.connectLogger(address));

    QElapsedTimer clock;
    clock.start();
    std::vector<qint64> handOvers;  // one system-status record per burst: one signal per hand-over
    std::set<int> canChannels;
    int canFrames = 0, eth = 0, tun = 0, n5tap = 0, gps = 0, agm = 0, lte = 0, ted = 0, rs485 = 0, n5tapInfo = 0,
        ccp = 0, ecatInfo = 0, ecatData = 0, xcp = 0, hsfz = 0, mirror = 0;
    QObject::connect(&facade, &Logger_Data_Handler_Class::signal_can_msg_list, [&](int c, QList<CAN_Msg_Class*> l) {
        canChannels.insert(c);
        canFrames += l.size();
    });
    QObject::connect(&facade, &Logger_Data_Handler_Class::signal_ethernet_frame_list,
                     [&](int, QList<ETH_Frame_Class*> l) { eth += l.size(); qDeleteAll(l); });
    QObject::connect(&facade, &Logger_Data_Handler_Class::sigEthTunnelingMsgList,
                     [&](int, QList<TunnelingMsg*> l) { tun += l.size(); qDeleteAll(l); });
    QObject::connect(&facade, &Logger_Data_Handler_Class::signal_n5tap_msg_list,
                     [&](int, QList<N5Tap_Msg_Class*> l) { n5tap += l.size(); });
    QObject::connect(&facade, &Logger_Data_Handler_Class::signal_gps_data_list,
                     [&](QList<GPS_DataContainer*> l) { gps += l.size(); });
    QObject::connect(&facade, &Logger_Data_Handler_Class::signal_agm_data_list,
                     [&](QList<AGM_DataContainer*> l) { agm += l.size(); });
    QObject::connect(&facade, &Logger_Data_Handler_Class::signal_lte_data_list,
                     [&](QList<LTE_DataContainer*> l) { lte += l.size(); });
    QObject::connect(&facade, &Logger_Data_Handler_Class::signal_system_infos_received,
                     [&] { handOvers.push_back(clock.elapsed()); });
    QObject::connect(&facade, &Logger_Data_Handler_Class::signal_n5tap_TED_infos, [&](int, int, QString) { ++ted; });
    QObject::connect(&facade, &Logger_Data_Handler_Class::signal_rs485_infos, [&](int, uchar, uint16_t) { ++rs485; });
    QObject::connect(&facade, &Logger_Data_Handler_Class::signal_n5tap_infos,
                     [&](int, int, uint16_t) { ++n5tapInfo; });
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
    linktest::wait_until([] { return false; }, 250);
    EXPECT_TRUE(handOvers.empty());
    EXPECT_EQ(canFrames, 0);

    facade.data_handler->live_data_enabled = 1;
    ASSERT_TRUE(linktest::wait_until([&] { return handOvers.size() >= 8; }, 5000));
    EXPECT_EQ(canChannels.size(), 12u);
    for (int n : {eth, tun, n5tap, gps, agm, lte, ted, rs485, n5tapInfo, ccp, ecatInfo, ecatData, xcp, hsfz, mirror})
        EXPECT_GT(n, 0);
    EXPECT_NE(facade.system_infos->status_bits, 0u);
    // The sim sends a burst every 10 ms; the facade hands them over about every 100 ms, many frames at a time.
    EXPECT_GT(canFrames, 8 * 12 * 3);
    std::vector<qint64> gaps;
    for (size_t i = 1; i < handOvers.size(); ++i)
        gaps.push_back(handOvers[i] - handOvers[i - 1]);
    std::sort(gaps.begin(), gaps.end());
    const qint64 median = gaps[gaps.size() / 2];
    EXPECT_GE(median, 60);
    EXPECT_LE(median, 200);
}

} // namespace

#pragma once
#include <QHostAddress>
#include <QString>

namespace vkdtest {

// The logger's ports are fixed, so tests that talk to a (simulated) logger run in parallel by each taking a
// loopback address of its own. Every test executable owns one block of 256 addresses, 127.<net>.<block>.N;
// a new test folder takes a free block here, and each test in it its own N.
//
// <net> is 0 unless VKD_TEST_NET says otherwise, so that two checkouts can run their tests on one machine
// at the same time without meeting on a port.
enum class LoopbackBlock : int {
    Link = 6,              // test_link: facade, command channel
    LinkLive = 7,          // test_link: live-data stream and console
    MainWindow = 8,        // test_ui_mainwindow
    ViewsLogging = 9,      // ui/views/logging: logging control, GPS, AGM
    ViewsSettings = 10,    // ui/views/settings: logger settings page and process dialogs
    ViewsCan = 11,         // ui/views/can
    ViewsEthernet = 12,    // ui/views/ethernet
    ViewsRs485 = 13,       // ui/views/rs485
    ViewsEthercatLte = 14, // ui/views/ethercat, ui/views/lte
    ViewsAim = 15,         // ui/views/aim
    Download = 16,         // download/
    A2lImport = 17,        // a2l/import
    Sim = 18,              // sim/
    Bench = 19,            // bench/ (benchmarks that talk to the simulated logger)
    LinkN5tap = 20,        // test_link_n5tap: the transparent-mode controllers against the simulated logger
};

// 127.<net>.<block>.<n>; n in 1..254.
QHostAddress loopback(LoopbackBlock block, int n);

} // namespace vkdtest

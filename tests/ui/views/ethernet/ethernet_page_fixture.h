#pragma once
// The Ethernet page as the main window builds it, on a real facade: offline, or connected to a simulated logger
// of its own on 127.x.12.n.
#include "logger_ethernet_view.h"
#include "loopback.h"
#include "sim_logger_harness.h"
#include "streaming_frame.h"
#include "terminalstruct.h"
#include "ui_logger_ethernet_view.h"

#include <gtest/gtest.h>

#include <memory>

namespace ethtest {

inline QHostAddress address(int n)
{
    return vkdtest::loopback(vkdtest::LoopbackBlock::ViewsEthernet, n);
}

class EthPage {
public:
    // n: the test's own address; `withLogger` false: offline, every write goes to the facade's receive path.
    explicit EthPage(int n, bool withLogger = false, const std::function<void(SimKnobs&)>& tune = {})
        : fl(address(n), tune, withLogger)
    {
        page = std::make_unique<Logger_Ethernet_View>(nullptr, fl.facade.get(), 0, &fl.controller,
                                                      QStringLiteral("Logger_Ethernet_View_0"));
        page->registerAtController();
        if (withLogger) {
            EXPECT_TRUE(fl.connect());
            fl.controller.slotSetAppState(APP_STA_CONN_LOG_OFF);
            fl.sim->logger()->clear_received();
        }
    }
    ~EthPage()
    {
        if (fl.facade->is_connected())
            fl.facade->disconnectLogger();
        page.reset();
    }

    Ui_Logger_Ethernet_View& ui() const { return *page->get_ui(); }
    StreamingClass_Cfg_Ethernet& record() const { return fl.facade->terminal_struct->cfg_ethernet; }
    // Sets fields of the working record directly (as a received record would) and refreshes the page.
    void setRecord(const std::function<void(StreamingClass_Cfg_Ethernet&)>& change)
    {
        change(record());
        page->full_update();
    }
    // The Ethernet records the simulated logger received, decoded.
    std::vector<std::unique_ptr<StreamingClass_Cfg_Ethernet>> sentRecords() const
    {
        std::vector<std::unique_ptr<StreamingClass_Cfg_Ethernet>> out;
        for (const SimLogger::Received& r : fl.sim->received()) {
            if (r.type != 80)
                continue;
            out.push_back(std::make_unique<StreamingClass_Cfg_Ethernet>());
            recordframe::fromBytes(r.payload, *out.back());
        }
        return out;
    }

    vkdtest::FacadeWithLogger fl;
    std::unique_ptr<Logger_Ethernet_View> page;
};

} // namespace ethtest

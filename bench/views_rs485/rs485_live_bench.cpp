// GUI-thread work of one live delivery on an RS485 page: 15 channels with TED summaries, a list of 150
// samples (ten per channel), scaled and shown in the channel table; then the DTI voltages of the 15 channels.
#include "appcontroller.h"
#include "live_data_containers.h"
#include "logger_data_handler_class.h"
#include "logger_rs485_view.h"
#include "terminalstruct.h"

#include <QApplication>
#include <QTableView>
#include <benchmark/benchmark.h>

#include <vector>

namespace {

void BM_Rs485LiveBatch(benchmark::State& state)
{
    AppController controller;
    Logger_Data_Handler_Class facade(nullptr, &controller, QStringLiteral("bench"));
    Logger_RS485_View page(nullptr, &facade, 0, &controller, QStringLiteral("page"));
    page.resize(900, 700);
    page.show();
    for (int c = 0; c < 15; ++c)
        page.slot_receive_n5tap_TEDs_Block(
            0, c,
            QStringLiteral("#MODULE%1-OW0000000000000001$SENEQ=0$SENSA=0.5$SENSB=2$$@LOCAT=S%1@PHYSU=bar@@").arg(c));
    std::vector<N5Tap_Msg_Class> msgs(150);
    QList<N5Tap_Msg_Class*> list;
    for (size_t i = 0; i < msgs.size(); ++i) {
        msgs[i].channel = uint8_t(i % 15);
        msgs[i].values = {uint16_t(i)};
        list << &msgs[i];
    }
    for (auto _ : state) {
        page.slot_receive_n5tap_msg_list(0, list);
        for (int c = 0; c < 15; ++c)
            page.slot_receive_n5tap_infos(0, c, uint16_t(5000 + c));
        QApplication::processEvents(); // the table repaints what changed
    }
}
BENCHMARK(BM_Rs485LiveBatch)->Unit(benchmark::kMicrosecond);

} // namespace

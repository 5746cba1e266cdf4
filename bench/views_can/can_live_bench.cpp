// GUI-thread time of a CAN page per live batch: one 100 ms batch of 1,000 frames over 500 identifiers with
// "Receive" ticked, the table shown, 20 live DBC signals and 20 live A2L measurements; and the received-message
// list alone, filing a batch over 100, 1,000 and 5,000 known identifiers. Twelve busy channels share the GUI
// thread, so a batch should stay well under 5 ms.
#include "appcontroller.h"
#include "can_msg_class.h"
#include "logger_can_view.h"
#include "logger_data_handler_class.h"
#include "model_can_rx_list_items.h"
#include "terminalstruct.h"

#include <QApplication>
#include <QGroupBox>
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

struct Batch {
    std::vector<std::unique_ptr<CAN_Msg_Class>> owned;
    QList<CAN_Msg_Class*> frames;

    // `count` frames cycling over `ids` identifiers (0x100 on), 8 bytes each, 100 us apart.
    Batch(int count, int ids)
    {
        for (int i = 0; i < count; ++i) {
            auto f = std::make_unique<CAN_Msg_Class>();
            f->id = uint32_t(0x100 + i % ids);
            f->length = 8;
            for (int b = 0; b < 8; ++b)
                f->data[b] = uint8_t(i + b);
            f->timestamp = uint32_t(i) * 100u;
            frames.append(f.get());
            owned.push_back(std::move(f));
        }
    }
    void advance(uint32_t us)
    {
        for (CAN_Msg_Class* f : frames)
            f->timestamp += us;
    }
};

void addDbcSignals(StreamingClass_Cfg_CAN& channel, int count)
{
    for (int i = 0; i < count; ++i) {
        auto* s = new StreamingClass_DBC_Signal;
        s->name = QStringLiteral("Signal_%1").arg(i);
        s->msgId = quint32(0x100 + i * 25);
        s->startBit = qint16(8 * (i % 8));
        s->bitLength = 8;
        s->factor = 0.5;
        s->dlc = 8;
        s->flags = StreamingClass_DBC_Signal::kFlagLive | StreamingClass_DBC_Signal::kFlagRecord;
        channel.dbc_signals.append(s);
    }
}

// `count` one- and two-byte measurements placed into one DAQ list of CAN ODTs by the program's own placement;
// every frame's first byte is read as a PID, as the module's decoding does for a CAN channel. Returns how many
// measurements found a place.
int addA2lMeasurements(StreamingClass_A2L_Module& module, int count)
{
    auto* ident = new StreamingClass_A2L_COMPU_METHOD;
    ident->name = QStringLiteral("ident");
    ident->conversion_type = A2L_CONV_LINEAR;
    ident->coeffs_linear[0] = 1;
    ident->coeffs_linear[1] = 0;
    module.set_compu_methods({ident});
    QList<StreamingClass_A2L_MEASUREMENT*> ms;
    for (int i = 0; i < count; ++i) {
        auto* m = new StreamingClass_A2L_MEASUREMENT;
        m->name = QStringLiteral("Measurement_%1").arg(i);
        m->data_type = i % 2 ? A2L_UWORD : A2L_UBYTE;
        m->ecu_address = quint32(0x1000 + 4 * i);
        m->selection_flags = 0x03;
        m->conversion = QStringLiteral("ident");
        ms.append(m);
    }
    module.set_measurements(ms);
    auto* daq = new StreamingClass_A2L_DAQ;
    daq->max_odt = 32;
    daq->set_odt_size(8);
    module.a2l_cfg.set_daqs({daq});
    int placed = 0;
    for (auto* m : ms)
        placed += daq->add_measurement(module.a2l_cfg, DAQ_ASS_STRAT_NO_SPLIT, *m) ? 1 : 0;
    return placed;
}

void BM_ReceiveBatch(benchmark::State& state)
{
    const bool paint = state.range(0) != 0;
    AppController controller;
    Logger_Data_Handler_Class facade(nullptr, &controller, QStringLiteral("Logger_Data_Handler"));
    StreamingClass_Cfg_CAN& channel = facade.terminal_struct->cfg_can[3];
    addDbcSignals(channel, 20);
    const int placed = addA2lMeasurements(channel.a2l_module, 20);
    Logger_CAN_View page(nullptr, &facade, 3, &controller, QStringLiteral("Logger_CAN_View_3"));
    page.slot_update_cfg_can(3);
    page.findChild<QGroupBox*>(QStringLiteral("groupBox_receive"))->setChecked(true);
    page.resize(1321, 769);
    page.show();
    Batch batch(1000, 500);
    page.slot_receive_can_msg_list(3, batch.frames); // the 500 rows exist from here on
    QApplication::processEvents();
    for (auto _ : state) {
        batch.advance(100000);
        page.slot_receive_can_msg_list(3, batch.frames);
        if (paint)
            QApplication::processEvents(); // the views repaint what changed, as after every batch
    }
    state.SetItemsProcessed(state.iterations() * batch.frames.size());
    state.counters["a2l_placed"] = placed;
    state.SetLabel(paint ? "batch and repaint" : "batch");
}
BENCHMARK(BM_ReceiveBatch)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_HandleNewItem(benchmark::State& state)
{
    const int ids = int(state.range(0));
    Model_CAN_Rx_List_Items list;
    Batch batch(ids, ids);
    for (CAN_Msg_Class* f : batch.frames)
        list.handleNewItem(f);
    for (auto _ : state) {
        batch.advance(100000);
        for (CAN_Msg_Class* f : batch.frames)
            list.handleNewItem(f);
    }
    benchmark::DoNotOptimize(list.rowCount());
    state.SetItemsProcessed(state.iterations() * ids);
}
BENCHMARK(BM_HandleNewItem)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

} // namespace

// GUI-thread time of the strain-gauge page per live batch: one 100 ms list of a 16-channel module at 4,000 Hz
// with the angle counter on (400 samples: 1,600 data frames, 400 angle frames and a status frame), taken by
// the page, then the page's 100 ms tick that draws it; with and without repainting the shown page. The
// wheel-sensor page's batch of the same size is measured beside it.
#include "aim_timer.h"
#include "appcontroller.h"
#include "can_msg_class.h"
#include "logger_data_handler_class.h"
#include "module_aim_8_16_dms.h"
#include "module_aim_messreaeder.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

class Batch {
public:
    void add(uint32_t id, std::initializer_list<uint8_t> bytes)
    {
        auto f = std::make_unique<CAN_Msg_Class>();
        f->id = id;
        f->length = uint8_t(bytes.size());
        std::copy(bytes.begin(), bytes.end(), f->data);
        list.append(f.get());
        owned.push_back(std::move(f));
    }
    QList<CAN_Msg_Class*> list;

private:
    std::vector<std::unique_ptr<CAN_Msg_Class>> owned;
};

// 100 ms of the master at 4,000 Hz: four data frames and the angle counter per sample, one status frame.
void fill100ms(Batch& b)
{
    b.add(0x12A, {0, 0x80, 100, 0, 0x3C, 0, 0, 0});
    for (int s = 0; s < 400; ++s) {
        for (uint32_t j = 0; j < 4; ++j)
            b.add(0x3C + j, {uint8_t(s), uint8_t(j), uint8_t(s + 1), 0x10, uint8_t(s + 2), 0xF0, uint8_t(s), 0});
        b.add(0x40, {uint8_t(s), 0, 0, 0});
    }
}

// The answer to whatever read the page has outstanding for the master, so that its set-up completes.
void answer(Module_AIM_8_16_DMS& page)
{
    const das::DasModuleState& m = page.module_state(0);
    for (int kind = 0; kind < das::ReadKinds; ++kind) {
        if (!m.pending[kind])
            continue;
        Batch b;
        if (kind == das::ReadFrequency || kind == das::ReadBridgeMask)
            b.add(0x129, {0x00, 0x9F});
        else
            b.add(0x129,
                  {3, 1, 0, 0, uint8_t(kind == das::ReadSensitivity ? m.sensitivityRequestChannel : 2), 0, 0, 0});
        page.slot_receive_can_msg_list(0, b.list);
    }
}

void BM_StrainGaugeBatch(benchmark::State& state)
{
    const bool paint = state.range(0) != 0;
    AppController controller;
    Logger_Data_Handler_Class facade(nullptr, &controller, QStringLiteral("Logger_Data_Handler"));
    Module_AIM_8_16_DMS page(nullptr, &facade, &controller, QStringLiteral("Module_AIM_8_16_DMS"));
    page.use_manual_timers();
    page.findChild<QPushButton*>(QStringLiteral("pushButton_enable_disable_module"))->click();
    Batch batch;
    fill100ms(batch);
    page.slot_receive_can_msg_list(0, batch.list); // chooses the master
    for (int i = 0; i < 40 && page.module_state(0).setupStep != das::DasModuleState::SetupComplete; ++i) {
        page.slot_receive_can_msg_list(0, batch.list);
        page.timer_slot();
        answer(page);
    }
    if (page.module_state(0).setupStep != das::DasModuleState::SetupComplete)
        state.SkipWithError("the module's set-up did not complete");
    page.resize(1045, 755);
    if (paint)
        page.show();
    QApplication::processEvents();
    for (auto _ : state) {
        page.slot_receive_can_msg_list(0, batch.list);
        page.timer_slot();
        answer(page);
        if (paint)
            QApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations() * batch.list.size());
    state.SetLabel(paint ? "list, tick and repaint" : "list and tick");
}
BENCHMARK(BM_StrainGaugeBatch)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_WheelSensorBatch(benchmark::State& state)
{
    AppController controller;
    Logger_Data_Handler_Class facade(nullptr, &controller, QStringLiteral("Logger_Data_Handler"));
    Module_AIM_Messreaeder page(nullptr, &facade, &controller, QStringLiteral("Module_AIM_Messreaeder"));
    page.use_manual_timers();
    page.findChild<QPushButton*>(QStringLiteral("pushButton_enable_disable_module"))->click();
    Batch batch;
    for (int s = 0; s < 1000; ++s) {
        batch.add(s % 2 ? 0x21 : 0x25, {0, 0, 0, 0, uint8_t(s), uint8_t(s >> 8), 0, 0});
        if (s % 100 == 0)
            batch.add(s % 200 ? 0x102 : 0x10C, {0, 0, uint8_t(s / 10), 0, 0, 0, 0, 0});
    }
    for (auto _ : state) {
        page.slot_receive_can_msg_list(0, batch.list);
        page.timer_slot();
    }
    state.SetItemsProcessed(state.iterations() * batch.list.size());
}
BENCHMARK(BM_WheelSensorBatch)->Unit(benchmark::kMicrosecond);

} // namespace

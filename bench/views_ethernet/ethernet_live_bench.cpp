// GUI-thread time of one 100 ms live-data batch on the shown Ethernet page: decoding, the page's slots, trimming
// the lists to 600 rows and painting the visible table. Two batches: 1,000 tunnelled messages, and 500 sniffed
// packets of 1,500 bytes from several sources (with the status records that come with them).
#include "appcontroller.h"
#include "live_record_builder.h"
#include "logger_data_handler_class.h"
#include "logger_ethernet_view.h"
#include "pcapnfocontainer.h"
#include "terminalstruct.h"
#include "tunnelinnfocontainer.h"
#include "ui_logger_ethernet_view.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace LB = LiveRecordBuilder;

namespace {

// 1,000 messages (CAN with 8 data bytes, LIN with 4), 60 to a record, as the logger groups them.
QList<QByteArray> tunnelingBatch(uint32_t seed)
{
    QList<QByteArray> frames;
    QByteArray elements;
    for (int i = 0; i < 1000; ++i) {
        const auto channel = int8_t(i % 7);
        const bool lin = channel >= 4;
        elements += LB::tunneledMessage(uint64_t(seed) * 1000 + uint64_t(i), channel, uint8_t(i % 2),
                                        lin ? 0x3C : 0x700 + uint32_t(i % 64), QByteArray(lin ? 4 : 8, char(i)));
        if ((i + 1) % 60 == 0 || i == 999) {
            frames << LB::tunneledFrame(elements);
            elements.clear();
        }
    }
    TunnelinNfoContainerStatus status(0);
    status.runState = 1;
    status.actState = 16;
    std::vector<uint8_t> record;
    status.serialize(record);
    frames << LB::ethStatusFrame(2, record);
    return frames;
}

QByteArray udpFrame(int n, int size)
{
    QByteArray f = QByteArray::fromHex("02000000aa0102000000001008004500");
    f += char((size - 14) >> 8);
    f += char((size - 14) & 0xFF);
    f += QByteArray::fromHex("000040004011000"
                             "0c0a801");
    f += char(10 + n % 12);
    f += QByteArray::fromHex("c0a80101d4310d05");
    f += char((size - 34) >> 8);
    f += char((size - 34) & 0xFF);
    f += QByteArray(2, '\0');
    while (f.size() < size)
        f += char(f.size() + n);
    return f;
}

QList<QByteArray> mirroringBatch(uint32_t seed)
{
    QList<QByteArray> frames;
    std::vector<uint8_t> record;
    PcapSniffing::PcapNfoContainerStatus status(0);
    status.snifferState = 2;
    status.capturedPackets = uint64_t(seed) * 500;
    status.serialize(record);
    frames << LB::ethStatusFrame(3, record);
    for (int i = 0; i < 500; ++i) {
        PcapSniffing::PcapNfoContainerPacket packet(2);
        const QByteArray f = udpFrame(int(seed) * 500 + i, 1500);
        packet.packetData.assign(f.constBegin(), f.constEnd());
        packet.packetLen = uint16_t(f.size());
        packet.serialize(record);
        frames << LB::ethStatusFrame(3, record);
    }
    return frames;
}

class ShownPage {
public:
    explicit ShownPage(int innerTab)
        : facade(nullptr, &controller, QStringLiteral("Logger_Data_Handler_Class")),
          page(nullptr, &facade, 0, &controller, QStringLiteral("Logger_Ethernet_View_0"))
    {
        page.registerAtController();
        StreamingClass_Cfg_Ethernet& r = facade.terminal_struct->cfg_ethernet;
        r.set_module_selection(2);
        r.get_hsfz_cfg().set_tunneling_enabled(true);
        r.get_hsfz_cfg().set_mirroring_enabled(true);
        page.full_update();
        page.get_ui()->tabWidgetTunnelingMirroring->setCurrentIndex(innerTab);
        page.resize(1321, 769);
        page.show();
        QCoreApplication::processEvents();
    }

    // What the live-data thread hands over, then the GUI thread's share: decoding, the slots, painting.
    void deliver(const QList<QByteArray>& batch, benchmark::State& state)
    {
        state.PauseTiming();
        QList<QByteArray*> frames;
        frames.reserve(batch.size());
        for (const QByteArray& b : batch)
            frames << new QByteArray(b);
        state.ResumeTiming();
        facade.slot_take_logger_data(frames);
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents(); // decode; hand over to the page; paint
    }

    AppController controller;
    Logger_Data_Handler_Class facade;
    Logger_Ethernet_View page;
};

// Delivers the two batches in turn to the page shown on `innerTab` and reports the rows the list keeps.
template <typename Model>
void runBatches(benchmark::State& state, int innerTab, QList<QByteArray> (*batch)(uint32_t), int itemsPerBatch,
                Model* (Logger_Ethernet_View::*model)())
{
    ShownPage p(innerTab);
    const QList<QByteArray> batches[2] = {batch(1), batch(2)};
    int n = 0;
    for (auto _ : state)
        p.deliver(batches[n++ % 2], state);
    state.counters["rows"] = (p.page.*model)()->rowCount();
    state.SetItemsProcessed(state.iterations() * itemsPerBatch);
}

void BM_TunneledMessagesBatch(benchmark::State& state)
{
    runBatches(state, 0, tunnelingBatch, 1000, &Logger_Ethernet_View::get_tunneling_model);
}
BENCHMARK(BM_TunneledMessagesBatch)->Unit(benchmark::kMillisecond);

void BM_SniffedPacketsBatch(benchmark::State& state)
{
    runBatches(state, 1, mirroringBatch, 500, &Logger_Ethernet_View::get_packet_model);
}
BENCHMARK(BM_SniffedPacketsBatch)->Unit(benchmark::kMillisecond);

} // namespace

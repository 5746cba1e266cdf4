// The logging pages on the GUI thread: a log-file list of 5,000 files read and shown in the table, then
// "Select all files less than" over it (which asks for the list again), against the simulated logger on a
// loopback address in a thread of its own; and the time per live batch of the GPS and AGM pages.
#include "appcontroller.h"
#include "inisettingsfile.h"
#include "live_data_containers.h"
#include "logger_agm_view.h"
#include "logger_data_handler_class.h"
#include "logger_gps_view.h"
#include "logger_main_view.h"
#include "logging_replies.h"
#include "loopback.h"
#include "qt_bench_main.h"
#include "sim_logger_thread.h"
#include "terminalstruct.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// Sets the length of the simulated reply and doubles as the expected row count and the items per
// iteration, so the two table benchmarks reject a run whose table or selection does not fit it.
constexpr int kFiles = 5000;

// A reply as a logger with kFiles log files sends it: sizes from a few KiB to a few hundred MiB.
QByteArray fileListReply()
{
    // 7919 shares no factor with 400, so every 400 consecutive files take each whole-MiB size from
    // 0 to 399 once. File 0 is empty; file 1 gets 7919 % 400 = 319 MiB plus 131 bytes.
    QByteArray reply = "logfiles=";
    for (int i = 0; i < kFiles; ++i) {
        const qint64 size = (qint64(i) * 7919 % 400) * 1048576 + (i * 131) % 1048576;
        // Starting at 100000 keeps the number six digits wide up to 104999 and makes each name
        // unique.
        reply += "2026-12-14_" + QByteArray::number(100000 + i) + "_event.rld," + QByteArray::number(size) + "\r\n";
    }
    return reply;
}

// One simulated logger and a connected facade with the logging page, made once for all benchmarks.
struct Bench {
    Bench()
        : sim(vkdtest::loopback(vkdtest::LoopbackBlock::Bench, 22)),
          settings(QDir::tempPath() + QStringLiteral("/vkd_bench_logging_usr_settings.ini"))
    {
        QString error;
        listening = sim.start_and_listen(&error);
        SimKnobs k = sim.knobs();
        // Installed before the facade connects, so any list request already gets the long reply.
        k.reply_overrides.insert(QStringLiteral("sys_get_logfiles"), fileListReply());
        sim.set_knobs(k);
        facade = std::make_unique<Logger_Data_Handler_Class>(nullptr, &controller, QStringLiteral("facade"));
        // Without a listening logger no connection is tried. The page is still built, and the
        // benchmarks that need the logger check this flag themselves.
        connected = listening && facade->connectLogger(sim.logger()->address());
        page = std::make_unique<Logger_Main_View>(nullptr, facade.get(), &settings, &controller,
                                                  QStringLiteral("Logger_Main_View"));
        page->show();
    }
    ~Bench()
    {
        // The page holds a plain pointer to the facade and so goes first; both go while the
        // controller, the logger thread and the settings still exist.
        page.reset();
        facade.reset();
    }
    // Members are built in this order and destroyed in reverse, so the controller outlives
    // everything that was given its address.
    AppController controller;
    SimLoggerThread sim;
    IniSettingsFile settings;
    std::unique_ptr<Logger_Data_Handler_Class> facade;
    std::unique_ptr<Logger_Main_View> page;
    bool listening = false;
    bool connected = false;
};

// Made on first use, released before the application object goes.
std::unique_ptr<Bench> shared_bench;
Bench& bench()
{
    if (!shared_bench) {
        shared_bench = std::make_unique<Bench>();
        // Registered only when the object is made, so a run that never calls bench() starts no
        // logger thread.
        vkdbench::releaseBeforeAppExit([] { shared_bench.reset(); });
    }
    return *shared_bench;
}

// Times the parser alone, with neither connection nor table; freeing the parsed result counts too.
void BM_ParseFileList(benchmark::State& state)
{
    const QByteArray reply = fileListReply();
    for (auto _ : state) {
        logging_replies::LogFiles files = logging_replies::parse_logfile_list(reply);
        benchmark::DoNotOptimize(files.names.size());
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_ParseFileList)->Unit(benchmark::kMillisecond);

void BM_FileListShownInTable(benchmark::State& state)
{
    Bench& b = bench();
    if (!b.connected) {
        state.SkipWithError("no simulated logger");
        return;
    }
    auto* table = b.page->findChild<QTableWidget*>(QStringLiteral("tableWidget_log_files"));
    for (auto _ : state) {
        b.page->request_logfile_infos();
        QApplication::processEvents();
    }
    if (table->rowCount() != kFiles)
        state.SkipWithError("the table does not hold every file");
    state.SetItemsProcessed(state.iterations() * kFiles);
}
// Wall time is used because the reply is produced in another thread, whose work and waiting the
// CPU time of this thread would miss.
BENCHMARK(BM_FileListShownInTable)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

void BM_SelectAllFilesLessThan(benchmark::State& state)
{
    Bench& b = bench();
    if (!b.connected) {
        state.SkipWithError("no simulated logger");
        return;
    }
    auto* table = b.page->findChild<QTableWidget*>(QStringLiteral("tableWidget_log_files"));
    auto* button = b.page->findChild<QPushButton*>(QStringLiteral("pushButton_select_all_files_less_than_mb"));
    // With sizes spread evenly over 0 to 399 MiB, a limit of 200 picks about half the files, which
    // the check after the loop relies on.
    b.page->findChild<QSpinBox*>(QStringLiteral("spinBox_select_logs_less_than_mb"))->setValue(200);
    // Fills the table before the timed clicks begin.
    b.page->request_logfile_infos();
    for (auto _ : state) {
        button->click();
        QApplication::processEvents();
    }
    // Looks at the selection left by the last click only.
    const int selected = table->selectionModel()->selectedRows().size();
    if (selected == 0 || selected == kFiles)
        state.SkipWithError("the selection is not a part of the list");
    state.counters["selected_rows"] = selected;
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_SelectAllFilesLessThan)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

// Live batches as the facade hands them over every 100 ms.
void BM_GpsBatch(benchmark::State& state)
{
    Bench& b = bench();
    // The facade is shared, so this setting stays on for benchmarks that run later.
    b.facade->terminal_struct->cfg_gps.enabled = 1;
    Logger_gps_view page(nullptr, b.facade.get(), &b.controller, QStringLiteral("Logger_Gps_View"));
    page.show();
    // Sized once and never grown, because the batch keeps pointers to the elements.
    std::vector<GPS_DataContainer> fixes(size_t(state.range(0)));
    QList<GPS_DataContainer*> batch;
    for (GPS_DataContainer& g : fixes) {
        g = GPS_DataContainer{};
        g.latitude = 48.1;
        g.longitude = 11.5;
        batch.append(&g);
    }
    uint16_t speed = 0;
    for (auto _ : state) {
        // Changes one value per batch so that no two successive batches are equal; the counter
        // wraps from 65535 to 0. Events are not processed here, so queued repaints stay out of the
        // time.
        fixes.back().speed = ++speed;
        page.slot_receive_gps_data_list(batch);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_GpsBatch)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond);

void BM_AgmBatch(benchmark::State& state)
{
    Bench& b = bench();
    b.facade->terminal_struct->cfg_agm.enabled = 1;
    Logger_AGM_View page(nullptr, b.facade.get(), &b.controller, QStringLiteral("Logger_Agm_View"));
    page.show();
    page.findChild<QWidget*>(QStringLiteral("groupBox_agm_realtime"))->setEnabled(true);
    std::vector<AGM_DataContainer> samples(size_t(state.range(0)));
    QList<AGM_DataContainer*> batch;
    for (AGM_DataContainer& s : samples) {
        s = AGM_DataContainer{};
        batch.append(&s);
    }
    uint32_t n = 0;
    for (auto _ : state) {
        // Writes entries 1 to 9 of the last sample: 1 to 9 in the first batch, 10 to 18 in the
        // second. Entry 0 is left alone.
        for (int i = 1; i < 10; ++i)
            samples.back().data[i] = ++n;
        page.slot_receive_agm_data_list(batch);
    }
    // Counts samples, not batches, so the rates for 1 and 100 samples can be compared.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AgmBatch)->Arg(1)->Arg(100)->Unit(benchmark::kMicrosecond);

} // namespace

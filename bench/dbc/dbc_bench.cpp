// DBC import on the GUI thread: reading a file of about 1 MB, the selection dialog's first sort (its
// construction sorts by Name), a sort by another column and a Select All over every row. Peak memory is the
// process's resident high-water mark.
#include "dbc_file_parser.h"
#include "dbc_generator.h"
#include "dialog_dbc_signal_selector.h"
#include "streamingclass_cfg_can.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

#include <sys/resource.h>

namespace {

double g_startRssMiB = 0.0; // the process before the first benchmark: Qt and the application object

double peakRssMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0; // kB on Linux
}

// The generated file, written once per run.
const QString& dbcPath()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.filePath(QStringLiteral("vehicle.dbc"));
        QFile file(p);
        const QByteArray bytes = dbcbench::generateDbc();
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write the generated DBC file");
        return p;
    }();
    return path;
}

// The generated file read, and a selection dialog over it for an empty channel.
struct OpenDialog {
    DBC_File_Parser parser;
    StreamingClass_Cfg_CAN channel;
    std::unique_ptr<Dialog_DBC_Signal_Selector> dialog;
    OpenDialog()
    {
        parser.load_dbc_file(dbcPath());
        dialog.reset(new Dialog_DBC_Signal_Selector(nullptr, &channel, &parser.dbc_signals));
        dialog->show();
        QApplication::processEvents();
    }
};

void BM_LoadDbcFile(benchmark::State& state)
{
    const qint64 bytes = QFile(dbcPath()).size();
    DBC_File_Parser parser;
    for (auto _ : state) {
        if (!parser.load_dbc_file(dbcPath()))
            state.SkipWithError(qPrintable(parser.last_error));
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["file_KB"] = double(bytes) / 1024.0;
    state.counters["signals"] = parser.dbc_signals.size();
    state.counters["peak_rss_MiB"] = peakRssMiB();
    state.counters["start_rss_MiB"] = g_startRssMiB;
}
BENCHMARK(BM_LoadDbcFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DialogOpenWithFirstSort(benchmark::State& state)
{
    DBC_File_Parser parser;
    parser.load_dbc_file(dbcPath());
    StreamingClass_Cfg_CAN channel;
    for (auto _ : state) {
        auto* dialog = new Dialog_DBC_Signal_Selector(nullptr, &channel, &parser.dbc_signals);
        state.PauseTiming();
        delete dialog;
        state.ResumeTiming();
    }
    state.counters["rows"] = count_dbc_signals_without_multiplexors(parser.dbc_signals);
    state.counters["peak_rss_MiB"] = peakRssMiB();
}
BENCHMARK(BM_DialogOpenWithFirstSort)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DialogSortByColumn(benchmark::State& state)
{
    OpenDialog open;
    int column = 1;
    for (auto _ : state) {
        open.dialog->set_sorting_column(column); // ID [hex], then Description, as text
        column = column == 1 ? 4 : 1;
    }
    state.counters["peak_rss_MiB"] = peakRssMiB();
}
BENCHMARK(BM_DialogSortByColumn)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DialogSelectAll(benchmark::State& state)
{
    OpenDialog open;
    Dialog_DBC_Signal_Selector& dialog = *open.dialog;
    for (auto _ : state) {
        dialog.on_pushButton_select_all_clicked();
        state.PauseTiming();
        dialog.on_pushButton_unselect_all_clicked();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["peak_rss_MiB"] = peakRssMiB();
}
BENCHMARK(BM_DialogSelectAll)->Unit(benchmark::kMillisecond)->UseRealTime();

// Unselect All while only ticked rows are shown: the proxy drops every row as it is unticked.
void BM_DialogUnselectAllShowingSelections(benchmark::State& state)
{
    OpenDialog open;
    Dialog_DBC_Signal_Selector& dialog = *open.dialog;
    auto* selections = dialog.findChild<QCheckBox*>(QStringLiteral("checkBox_filter_selections"));
    for (auto _ : state) {
        state.PauseTiming();
        selections->setChecked(false);
        dialog.refresh_filter(false);
        dialog.on_pushButton_select_all_clicked();
        selections->setChecked(true);
        dialog.refresh_filter(true);
        QApplication::processEvents();
        state.ResumeTiming();
        dialog.on_pushButton_unselect_all_clicked();
    }
    state.counters["peak_rss_MiB"] = peakRssMiB();
}
BENCHMARK(BM_DialogUnselectAllShowingSelections)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The reader logs two debug lines per load; they would only fill the terminal.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& msg) {
        if (type != QtDebugMsg)
            fprintf(stderr, "%s\n", qPrintable(msg));
    });
    g_startRssMiB = peakRssMiB();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

// The A2L import of a generated file shaped like a large ECU: N measurements (every tenth an array of 16
// elements), 5,000 computation methods, 1,000 conversion tables (half verbal, half numeric) and XCP on CAN
// interface data with a dynamic DAQ. Each benchmark runs at 25,000, 50,000 and 100,000 measurements, so that
// the growth shows whether a step is linear.
//
//   BM_ImportParse    parsing the file into the keyword tree (WorkProject, as the import job does)
//   BM_ImportExtract  the extraction of the parsed module into the module record, the final checks included
//   BM_ImportChecks   the final checks alone on the filled module (address consistency, method references)
//   BM_ImportPeak     the whole job once in a child process: the peak resident memory it adds
#include "a2l_blocks.h"
#include "a2l_file_generator.h"
#include "a2l_file_loader.h"
#include "a2l_target_interface.h"
#include "child_peak.h"
#include "streamingclass_a2l_module.h"
#include "work_project.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QtGlobal>

#include <map>
#include <unistd.h>

namespace {

A2lFileShape shapeFor(int measurements)
{
    A2lFileShape shape;
    shape.measurements = measurements;
    shape.characteristics = 0;
    shape.compuMethods = 5000;
    shape.compuTables = 1000;
    shape.arrayEvery = 10;
    shape.arraySize = 16;
    return shape;
}

// The generated files of this run, removed at its end.
struct BenchFiles {
    std::map<int, QString> paths;
    ~BenchFiles()
    {
        for (const auto& p : paths)
            QFile::remove(p.second);
    }
};

// The generated file for that many measurements, written once per run into the temporary folder.
QString benchFile(int measurements)
{
    static BenchFiles files;
    std::map<int, QString>& paths = files.paths;
    auto it = paths.find(measurements);
    if (it != paths.end())
        return it->second;
    const QString path =
        QDir::temp().filePath(QStringLiteral("vkd_a2l_import_bench_%1_%2.a2l").arg(measurements).arg(qint64(getpid())));
    if (!writeA2lFile(path, shapeFor(measurements)))
        return QString();
    paths[measurements] = path;
    return path;
}

// The parsed file and its one module (null when the file has not exactly one).
struct ParsedFile {
    explicit ParsedFile(const QString& path) : project(path, QString())
    {
        project.parse();
        const auto* root = dynamic_cast<const A2LFILE*>(project.root());
        const PROJECT* p = root ? root->getProject() : nullptr;
        const QList<Node*> modules = p ? p->getModules() : QList<Node*>();
        module = modules.size() == 1 ? modules.first() : nullptr;
    }
    WorkProject project;
    Node* module = nullptr;
};

void BM_ImportParse(benchmark::State& state)
{
    const QString path = benchFile(int(state.range(0)));
    for (auto _ : state) {
        WorkProject project(path, QString());
        project.parse();
        if (!project.isOk())
            state.SkipWithError("parse errors");
    }
}
BENCHMARK(BM_ImportParse)->Arg(25000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_ImportExtract(benchmark::State& state)
{
    const QString path = benchFile(int(state.range(0)));
    ParsedFile parsed(path);
    if (!parsed.module) {
        state.SkipWithError("no module");
        return;
    }
    StreamingClass_A2L_Module target;
    A2L_FileLoader loader;
    loader.setTarget(path, A2L_TARGET_CAN, &target);
    for (auto _ : state) {
        target.a2l_file_name = QStringLiteral("bench.a2l");
        loader.fill_a2l_streaming_list(parsed.module);
    }
    if (!loader.error_text().isEmpty())
        state.SkipWithError(qPrintable(loader.error_text()));
    state.counters["records"] = double(target.measurements.size());
    state.counters["methods"] = double(target.compu_methods.size());
    state.counters["tables"] = double(target.compu_tabs.size() + target.compu_vtabs.size());
    state.counters["daqs"] = double(target.a2l_cfg.daqs.size());
}
BENCHMARK(BM_ImportExtract)->Arg(25000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_ImportChecks(benchmark::State& state)
{
    const QString path = benchFile(int(state.range(0)));
    StreamingClass_A2L_Module target;
    {
        ParsedFile parsed(path);
        if (!parsed.module) {
            state.SkipWithError("no module");
            return;
        }
        A2L_FileLoader loader;
        loader.setTarget(path, A2L_TARGET_CAN, &target);
        loader.fill_a2l_streaming_list(parsed.module);
    }
    bool valid = true;
    for (auto _ : state) {
        StreamingClass_A2L_MEASUREMENT* faulty = nullptr;
        valid = target.is_ECU_ADDRESS_parameters_valid(&faulty) && target.has_all_compu_references();
        benchmark::DoNotOptimize(faulty);
    }
    if (!valid)
        state.SkipWithError("checks failed");
    state.counters["records"] = double(target.measurements.size());
}
BENCHMARK(BM_ImportChecks)->Arg(25000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_ImportPeak(benchmark::State& state)
{
    const QString path = benchFile(int(state.range(0)));
    long peakKb = -1;
    for (auto _ : state) {
        peakKb = childPeakKb([&] {
            StreamingClass_A2L_Module target;
            A2L_FileLoader loader;
            loader.setTarget(path, A2L_TARGET_CAN, &target);
            loader.load_a2l_file();
            return loader.error_text().isEmpty();
        });
    }
    if (peakKb < 0)
        state.SkipWithError("import failed");
    QFile file(path);
    state.counters["file_MB"] = double(file.size()) / 1e6;
    state.counters["import_peak_MB"] = double(peakKb) * 1024 / 1e6;
}
BENCHMARK(BM_ImportPeak)->Arg(25000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

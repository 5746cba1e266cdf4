/*
 * Runs the benchmarks inside a QApplication, then empties a shared stack of release callbacks
 * before that object is destroyed on return.
 */
#include "qt_bench_main.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <vector>

namespace {
std::vector<std::function<void()>>& releases()
{
    static std::vector<std::function<void()>> list;
    return list;
}
} // namespace

void vkdbench::releaseBeforeAppExit(std::function<void()> release)
{
    releases().push_back(std::move(release));
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    while (!releases().empty()) {
        // Taken off the list before it runs, so a callback may itself register another, which the
        // loop then runs next.
        const std::function<void()> release = std::move(releases().back());
        releases().pop_back();
        release();
    }
    return 0;
}

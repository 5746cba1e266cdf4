// Start-up of the main window: from the constructor (settings file, facade with its two channel threads,
// every page, the form) to the first frame of the shown window, and the window's end.
// Runs on the platform of the environment (offscreen when none is set; xcb under Xvfb).
#include "appcontroller.h"
#include "mainwindow.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTest>
#include <benchmark/benchmark.h>

namespace {

void BM_MainWindowToFirstShow(benchmark::State& state)
{
    MainWindow::setSettingsFilePath(QDir::tempPath() + QStringLiteral("/vkd_bench_usr_settings.ini"));
    for (auto _ : state) {
        AppController controller;
        auto* window = new MainWindow(nullptr, &controller, QStringLiteral("MainWindow"));
        window->registerAtController();
        window->show();
        const bool exposed = QTest::qWaitForWindowExposed(window, 5000);
        QApplication::processEvents();
        if (!exposed)
            state.SkipWithError("window was not exposed");
        state.PauseTiming();
        delete window;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MainWindowToFirstShow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

void BM_MainWindowTeardown(benchmark::State& state)
{
    MainWindow::setSettingsFilePath(QDir::tempPath() + QStringLiteral("/vkd_bench_usr_settings.ini"));
    for (auto _ : state) {
        state.PauseTiming();
        AppController controller;
        auto* window = new MainWindow(nullptr, &controller, QStringLiteral("MainWindow"));
        window->registerAtController();
        window->show();
        (void)QTest::qWaitForWindowExposed(window, 5000);
        state.ResumeTiming();
        delete window;
    }
}
BENCHMARK(BM_MainWindowTeardown)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

} // namespace

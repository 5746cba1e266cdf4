#pragma once
// The shared main of the benchmarks with an application object (vkd_bench_qtmain): a QApplication on the
// offscreen platform (unless QT_QPA_PLATFORM names another), then every benchmark the command line selects.
#include <functional>

namespace vkdbench {

// Runs `release` after the last benchmark while the application object still exists, for what a benchmark
// keeps from one run to the next and must not outlive it (widgets, sockets, threads). Last registered, first run.
void releaseBeforeAppExit(std::function<void()> release);

} // namespace vkdbench

// What a caller pays to log a line: stamp, format and queue, while the writer drains to a file.
#include "debuglog.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>

namespace {

// Initialising a local static is thread safe, which matters because the four-thread run may arrive
// here at once. The log is never deleted, so it outlives every channel that points to it.
DebugLog& benchLog()
{
    static DebugLog* log = [] {
        auto* l = new DebugLog();
        DebugLogOutputCfg cfg;
        cfg.id = 0;
        cfg.name = "vkd-bench-debuglog";
        cfg.directory = std::filesystem::temp_directory_path().string();
        cfg.level = None;
        cfg.extension = "txt";
        l->init({cfg});
        return l;
    }();
    return *log;
}

// Each benchmark thread runs this function with a channel of its own, but all channels feed the
// one log, so comparing one thread with four shows the contention there.
void BM_ChannelWrite(benchmark::State& state)
{
    DebugLogChannel channel("Bench ->", Info, 0, &benchLog());
    for (auto _ : state)
        channel.write("a typical diagnostic line of moderate length, about eighty characters");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ChannelWrite)->Threads(1)->Threads(4);

void BM_ChannelPrint(benchmark::State& state)
{
    DebugLogChannel channel("Bench ->", Info, 0, &benchLog());
    int i = 0;
    for (auto _ : state)
        channel.print("frame %d id 0x%08X value %.3f", i++, 0x18FEF100u, 12.5);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ChannelPrint);

// The channel's level lies one above the None given to the output, so this measures a call whose
// line is dropped.
void BM_FilteredOut(benchmark::State& state)
{
    DebugLogChannel channel("Bench ->", None + 1, 0, &benchLog());
    for (auto _ : state)
        channel.write("never queued");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FilteredOut);

} // namespace

BENCHMARK_MAIN();

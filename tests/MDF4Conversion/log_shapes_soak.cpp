// The longer run of the log-shape property tests: log_shapes_soak [first seed] [seeds] [shapes|clean|damaged] checks
// the generated logs of that many seeds (default 1 and 10,000) of the shapes of log_shapes.h, or of the traffic of
// log_traffic.h undamaged (clean) or damaged, and prints each failing seed with its shape, then the totals. Exit code
// 1 when any seed failed.
#include "log_traffic.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The conversion's debug lines are not what this run is for.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    const bool verbose = qEnvironmentVariableIsSet("VKD_LOG_SHAPES_VERBOSE");
    if (verbose)
        qInstallMessageHandler(nullptr);
    const std::string kind = argc > 3 ? argv[3] : "shapes";
    const auto make = [&kind](uint32_t seed) {
        return kind == "shapes" ? logshapes::Generator(seed).make()
                                : logshapes::TrafficGenerator(seed, kind == "damaged").make();
    };
    if (const char* dump = std::getenv("VKD_LOG_SHAPES_DUMP")) {
        const logshapes::Log log = make(uint32_t(std::strtoul(dump, nullptr, 10)));
        const logshapes::Outcome outcome = logshapes::check(log);
        std::printf("%s\n", log.what.c_str());
        // Each entry, and what became of it: left out, or kept that far from its true time (µs).
        for (size_t n = 0; n < log.items.size(); ++n) {
            const logshapes::Item& it = log.items[n];
            const int64_t placed = outcome.placed[n];
            std::printf("%6zu s%-3d raw %10u true %14llu %-5s%s%s\n", n, int(it.source), it.raw,
                        static_cast<unsigned long long>(it.time),
                        placed == INT64_MIN ? "out" : placed == 0 ? "kept" : std::to_string(placed).c_str(),
                        it.damaged ? " DAMAGED" : "", it.lenient ? " lenient" : "");
        }
        for (const std::string& w : outcome.warnings)
            std::printf("warning: %s\n", w.c_str());
        std::printf("%s", outcome.failure.c_str());
        return 0;
    }
    const uint32_t first = argc > 1 ? uint32_t(std::strtoul(argv[1], nullptr, 10)) : 1;
    const uint32_t count = argc > 2 ? uint32_t(std::strtoul(argv[2], nullptr, 10)) : 10000;
    uint64_t entries = 0;
    uint64_t damaged = 0;
    uint32_t failed = 0;
    for (uint32_t seed = first; seed < first + count; ++seed) {
        const logshapes::Log log = make(seed);
        const logshapes::Outcome outcome = logshapes::check(log);
        entries += outcome.entries;
        damaged += outcome.damaged;
        if (!outcome.failure.empty()) {
            ++failed;
            std::printf("seed %u: %s\n%s\n", seed, log.what.c_str(), outcome.failure.c_str());
        }
    }
    std::printf("seeds %u to %u: %u seeds, %llu entries, %llu damaged, %u failed\n", first, first + count - 1, count,
                static_cast<unsigned long long>(entries), static_cast<unsigned long long>(damaged), failed);
    return failed ? 1 : 0;
}

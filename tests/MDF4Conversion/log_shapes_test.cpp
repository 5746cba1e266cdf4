// The log's time over generated logs of random shapes (log_shapes.h): for a few hundred fixed seeds, no good
// record moves, no good entry is left out, every damaged entry is counted and every jump said is real. The
// longer run is log_shapes_soak.
#include "log_shapes.h"

namespace {

TEST(LogShapes, GoodRecordsKeepTheirTimesForManySeeds)
{
    uint64_t entries = 0;
    uint64_t damaged = 0;
    int failed = 0;
    for (uint32_t seed = 1; seed <= 300; ++seed) {
        const logshapes::Log log = logshapes::Generator(seed).make();
        const logshapes::Outcome outcome = logshapes::check(log);
        entries += outcome.entries;
        damaged += outcome.damaged;
        if (!outcome.failure.empty() && failed++ < 10)
            ADD_FAILURE() << "seed " << seed << ": " << log.what << "\n" << outcome.failure;
    }
    EXPECT_EQ(failed, 0) << "of 300 seeds";
    std::cout << "300 seeds, " << entries << " entries, " << damaged << " damaged, " << failed << " failed\n";
}

} // namespace

// The log's time over generated logs of random shapes (log_shapes.h) and of the traffic of real buses
// (log_traffic.h): for a few hundred fixed seeds, and the seeds the longer run (log_shapes_soak) once found failing,
// no good record moves, no good entry is left out, every damaged entry is counted and every jump said is real.
#include "log_traffic.h"

#include <functional>
#include <vector>

namespace {

// Runs the seeds (of the shapes, or of the traffic a maker draws); a failure names its seed and shape (at most ten
// are shown).
void checkSeeds(const std::vector<uint32_t>& seeds,
                const std::function<logshapes::Log(uint32_t)>& make = [](uint32_t seed) {
                    return logshapes::Generator(seed).make();
                })
{
    uint64_t entries = 0;
    uint64_t damaged = 0;
    int failed = 0;
    for (const uint32_t seed : seeds) {
        const logshapes::Log log = make(seed);
        const logshapes::Outcome outcome = logshapes::check(log);
        entries += outcome.entries;
        damaged += outcome.damaged;
        if (!outcome.failure.empty() && failed++ < 10)
            ADD_FAILURE() << "seed " << seed << ": " << log.what << "\n" << outcome.failure;
    }
    EXPECT_EQ(failed, 0) << "of " << seeds.size() << " seeds";
    std::cout << seeds.size() << " seeds, " << entries << " entries, " << damaged << " damaged, " << failed
              << " failed\n";
}

TEST(LogShapes, GoodRecordsKeepTheirTimesForManySeeds)
{
    std::vector<uint32_t> seeds;
    for (uint32_t seed = 1; seed <= 300; ++seed)
        seeds.push_back(seed);
    checkSeeds(seeds);
}

// Shapes the longer run found: a restart hidden in a burst of random values with the log's time placed a wrap
// early (1054, 3331), good entries between two bursts left out (1316, 4628), a start's pace taken from damage
// (2021), a silence and a restart said as one stretch (5011, 9414), a short silence taken as a step of the line
// that left-out entries had widened (6884, 8894, 9840), a burst of flipped bits at the log's start kept as the log
// because the last entry a good line passed over was forgotten for a run among the damage before it (8120), and
// readings that left good entries out between two bursts and then jumped onto their line, only a few of the entries
// passed over being remembered: one good entry between a plausible line and flipped bits (19358), good runs of 1-8
// between bursts (8089, 10592, 11668, 12672, 19270, 29796, 32624, 36122, 38422, 38782), bursts at the log's start
// kept as the log where flipped bits put a quarter of it on each of several lines (7519, 8117, 8462, 18251, 18671,
// 20542, 21095, 31543, 36581), and others (3503, 5020, 10153); the right reading charged as a detour because a
// damaged entry it passed over alone lay on the line of a burst of flipped bits to come (11984, 13806, 17644, 27140,
// 28813, 29737, 32004, 33449, 33868); good entries between two bursts left out because the reading keeping them came
// through flipped bits that later cost a return, and the plain jump to them from the log's line had been given up
// (8026, 11278, 18071, 22521, 30239); a jump from the log's line over a few hundred good entries, onto their line,
// cheaper than their reading, which a second burst of the same flipped bit charged as a detour (12375, 21910); a
// random value that met the line after a restart or a silence by chance, ahead of it, taken as the jump's first
// entry, so that its group left out its next records as out of order (16119, 26031, 26853, 30788, 30917, 32228,
// 32639, 34988); the right reading charged as a detour because two entries in a row it passed over, a flipped bit
// off its own line, lay on the line of a burst of flipped bits to come (14218, 21776, 27117, 30700, 31327, 36525);
// at the log's start, before any line is the log's, a reading that jumped onto the line of good entries it had
// passed over before its last departure (11637, 31439, 33951); a plausible line to the log's end kept as a jump, the
// one or two good entries among its last ones, on the log's line to within its pace, left out (10508, 11071, 16041,
// 23719, 34577, 34885, 35281, 36910, 50267, 54274); at the log's start a burst of flipped bits kept as the log, a
// burst of a plausible line after it and the log's line, the flipped bits' own line but for the bit, after that: the
// reading that left the 34 good entries between the bursts out paid only one return (44189); after a restart hidden
// in a burst of one flipped bit and 165 good entries, a burst of bit 31 to the log's end taken by a jump from the
// line before the restart, which passed over the good entries (6250); a reading that began on a plausible line at the
// log's start and left it for the log charged a return for a random value that met that line by chance (117550); a
// burst of random values that hides a silence or a restart, one of them kept as the jump's entry ahead of the line
// after it, because the direct jump to that line was charged a return for another random value it passed over that
// lay within the jitter of the line (74542, 80291, 93039); a plausible line, or two random values, kept as a jump
// ahead of the log's line after a silence or a restart hidden in the burst, the good entries after it lying behind
// them within the jitter and left out of their groups as out of order (83090, 87535, 88923); a burst of one flipped
// bit to the log's end, soon after a silence, taken by a jump from the line after the silence onto that line but for
// the bit, the good entries between its own left out (107455); on a slow log, a plausible line that hides a silence
// and a restart, the direct jump to the good line after it charged a return for two of its values in a row that lay
// within that log's wide line of the good one, so that the burst was followed and the log placed a wrap late (87456);
// logs with CPU timestamps, whose entries come in cycles (the CPU timestamp at one time with a message's entry): good
// entries after a burst not seen as close to the line the reading left, the pace over 64 entries missing by a step per
// stretch over hundreds of entries and entries at one time lying a pace off the line, more than the spread of its
// steps, so that a burst of one flipped bit or a plausible line was kept as a jump (82781, 147820, 174916, 182617,
// 245417, 384103); a jump onto a restart charged a return for a short plausible line the reading had passed over, which
// lay ahead of the restart's line within the jitter but further than the log goes ahead (82781); the right reading
// charged a return for a plausible line seen on the line of an earlier burst's first entries, ahead of it within the
// jitter but further than the log goes ahead (86842), or behind it within the jitter at the plausible line's own faster
// steps (151143), so that good entries between the bursts were left out; and in logs without them, plausible lines
// around a silence and a restart (285319, 391063) or two restarts of a slow log (129666); a burst of one flipped bit
// from the first entry after a silence or a restart on, the direct jump over it to the good entries after it charged a
// return as though the burst were the log and those entries damaged, so that they were left out (200950, 204947,
// 335809; and 196823, a plausible line after a silence); a plausible line at the log's start (or two long ones) taken
// as the start's pace, steps of a pace or more apart where the log's own are even, so that the good entries after it
// lay off the line and were left out (179599, 252676, 288248), as did bursts of a bit per entry in a log of one entry
// every 5 minutes (392468); two long bursts on one line (a plausible line at the log's start and a burst of one flipped
// bit, or two of one flipped bit) with the good entries between them passed over, kept as so many entries of one line
// that it was taken for the log and the lines it left forgotten, so that the jump back to the good entries paid no
// return (131593, 136021, 199298); in a log of one entry every second or slower that steps evenly, a long plausible
// line kept for as little as the good entries after it (or between it and a second one), which were left out instead
// (302183, 394851, 336806); on a log of one entry every 5 minutes, bursts of a flipped bit per entry whose steps, a
// whole number of 2^28 µs off the log's own, widened the line the start read (or, agreeing in two stretches, made its
// pace) until damaged entries a flipped bit off lay on it and were kept (69299, 392468); a silence or a restart a few
// entries before a burst of one flipped bit kept by a jump over the good entries after it, which lay a flipped bit off
// the burst, so that the good entries on their line after the burst never charged that reading a return and were left
// out (362573, 136021, 169472, 252714, 282782, 321378); a restart just before a burst of random values on a 5-minute
// log, its one good entry left out because the good line after the burst lay on the line before the restart within the
// drift over 173 entries (312855); on a 20 s log, a silence of more than a wrap with the burst of bit 31 that hides it,
// 322 good entries before it: the jump over the burst paid a return for the run it passed over, and a reading that
// began after the burst, leaving all 322 out, cost less (335809); on 20 s logs, the jump over a burst to the good
// entries after a silence or restart charged a return for a damaged value it passed over that lay within that slow
// log's wide line by chance, so that the burst was kept and the log after it placed a wrap late, or a plausible line
// followed through its jumps (309979, 336806); with CPU timestamps and a burst of a bit per entry at the log's
// start, its steps a whole number of 2^28 µs off a median that was itself damage, the log's own shorter steps were
// left out of the start's pace, so that the damage made it (26465, 375370). Watching the order of the entries: a burst
// of a flipped bit whose good values cross a power of two of the counter steps back to near its start from within
// (218756, 263712, 295981), or lands back on the line the log left (209887, 263521), or just past it across the wrap
// (210560), which is no restart of the clock; a plausible line a few dozen entries into the log read by the judge
// from a start without a pace (10585, 17087); and two long plausible lines close together a hundred entries into the
// log, which the judge reading from the log's start took for the log (326678; the start taken in order first now).
// Bursts of a bit per entry at the start of a log with CPU timestamps, one line of flipped bits after another, whose
// step back to the log across the entries of the next line lies a flipped bit off only as far as the jitter tells (the
// pace's error adds up across them): not a restart (42053, 107682, 207757, 246588, 261466, 273402, 282681, 329855).
// Bursts of random values at the log's start, two or three of them on a line, before a log near the counter's start:
// a restart only after a line of entries in a row from the log's first (142005, 249058, 260216, 279610, 310717,
// 361537, 382540, 387541, 395172). A burst of random values that hides a jump of the log, two of them kept just ahead
// of the log after it: the entries behind them are no late path of the logger's, whose entries lie on from the jump
// (233449, 281831). A burst of a bit per entry after a silence of a sparse log, whose values step evenly with the log
// after it: entries going on from a jump confirm that jump, not the ones before it (129157). A burst of a plausible
// line near the counter's start after the log's first entries, read as a restart: the log's entries after it come
// back to the line the reading left before it, which costs a return even on the log's plain start (14178, 16146,
// 49946, 99234, 102321, 108495, 153917, 182184, 200815, 244052, 268945, 280268). A burst of one flipped bit across
// which the log wraps (or restarts), the log after it near the counter's start: no restart from the burst's line,
// which the reading took up by that bit (92776, 168864, 253127). A burst near the counter's start read as a restart,
// hiding a silence or a restart of the log: the jump that leaves it goes further than the clock stepped back, round
// the counter from the line before it (3130, 8612, 17734); one that lands a flipped high bit off that line (31327);
// a silence that lands near the counter's start, a burst of random values right after it (160101). Two bursts of a
// plausible line about a restart, the log going on from it by short steps, which go round the counter nowhere
// (281572).
TEST(LogShapes, SeedsTheLongerRunFound)
{
    checkSeeds({1054,  1316,  2021,  3331,  3503,  4628,  5011,  5020,  6884,  7519,  8026,  8089,  8117,  8120,
                8462,  8894,  9414,  9840,  10153, 10592, 11278, 11637, 11668, 11984, 12375, 12672, 13806, 14218,
                16119, 17644, 18071, 18251, 18671, 19270, 19358, 20542, 21095, 21776, 21910, 22521, 26031, 26853,
                27117, 27140, 28813, 29737, 29796, 30239, 30700, 30788, 30917, 31327, 31439, 31543, 32004, 32228,
                32624, 32639, 33449, 33868, 33951, 34988, 36122, 36525, 36581, 38422, 38782, 59119, 10508, 11071,
                16041, 23719, 34577, 34885, 35281, 36910, 50267, 54274, 44189, 6250,  117550, 74542, 80291, 93039,
                83090, 87535, 88923, 107455, 87456, 82781, 86842, 147820, 151143, 174916, 182617, 245417, 384103,
                285319, 391063, 129666, 200950, 204947, 335809, 196823, 179599, 252676, 288248, 392468, 131593,
                136021, 199298, 302183, 394851, 336806, 69299, 362573, 169472, 252714, 282782, 321378, 312855, 309979,
                26465, 375370, 218756, 263712, 295981, 209887, 263521, 210560, 10585, 17087, 326678, 42053,
                107682, 207757, 246588, 261466, 273402, 282681, 329855, 142005, 249058, 260216, 279610, 310717,
                361537, 382540, 387541, 395172, 233449, 281831, 129157, 14178, 16146, 49946, 99234, 102321,
                108495, 153917, 182184, 200815, 244052, 268945, 280268, 92776, 168864, 253127, 3130,
                8612,   17734, 160101, 76820, 14355, 82001, 13036, 281572});
}

// Traffic of real buses that the longer run found losing or moving good records: undamaged (messages bunched per
// cycle at the log's start, restarts of the clock close together, a slower message going on for a few entries at the
// log's end where a faster one stopped, a silence after the log's first entries that the counter shows as a step back
// of about a flipped bit, a restart after the first few entries of a sparse log, a message written late that goes
// on after a silence of the whole log, a log's start slower than the log after it, a slow message going on alone at
// the log's end, two silences that together go round the counter, a slow start with a restart near the counter's
// start before faster messages join or after a few entries, a silence and a restart near the counter's start that
// together go round the counter, a short start and then a silence of more than half a wrap, a restart whose first
// entry comes a slow message's step after the counter's start, slow messages going on where the fast ones stopped
// across silences that together go round the counter, messages bunched once a minute whose cycles after a second
// silence step by their own steps, the same from a log's start whose time was not known, sparse messages whose step
// to the next entry is shorter than the log's pace, slow messages whose cycles sum to earlier lines at the log's pace),
// and damaged (of late: a burst of one flipped bit below the counter's high ones, whose entries keep their message's
// steps; sparse logs as above).
TEST(LogTraffic, UndamagedSeedsTheLongerRunFound)
{
    checkSeeds({8,   22,  27,  46,  55,  58,  74,  81,  87,  102, 104, 107, 117, 123, 127, 132, 145, 149,
                184, 208, 244, 254, 281, 283, 293, 306, 312, 315, 330, 336, 357, 358, 364, 379, 385, 388,
                17,  60,  47,  233, 78,  99,  164, 346, 103, 153, 289, 374, 248, 383, 399, 126, 298,
                142, 148, 353, 387, 173, 179, 224, 361, 75,  356, 191, 317, 264, 66,  133, 327,
                349, 764, 641, 592, 110, 135, 136, 194, 241, 332, 418, 450, 464, 468, 487, 547, 575, 787,
                476, 696, 503, 429, 146, 152, 414, 673, 2816, 1856, 2159, 938, 1078, 3349, 846, 4275},
               [](uint32_t seed) { return logshapes::TrafficGenerator(seed, false).make(); });
}

TEST(LogTraffic, DamagedSeedsTheLongerRunFound)
{
    checkSeeds({8, 27, 40, 82, 102, 117, 181, 17, 60, 47, 164, 153, 168, 126, 148, 81, 75, 123, 87, 162, 6, 146, 361,
                336, 293, 136, 53, 219, 255, 267, 290, 299, 315, 326, 329, 376, 20, 22, 45, 74, 76, 92, 174, 230,
                239, 283, 304, 187, 173, 194, 241, 152, 1856, 690, 429, 1078, 4755, 6168},
               [](uint32_t seed) { return logshapes::TrafficGenerator(seed, true).make(); });
}

} // namespace

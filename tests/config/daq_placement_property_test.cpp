// Placement properties over random slaves and random sequences of ticks, unticks and repacks: nothing is
// lost, the limits hold, a refusal leaves nothing half placed, and a repack ends without losing an element.
// The seed is printed; set VKD_TEST_SEED to repeat a run.
#include "bitextract.h"
#include "daq_placement_test_util.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <map>
#include <random>
#include <set>

namespace {

using namespace placementtest;

// The static is initialised once per process, so the printed seed, the traces and the generators
// of both tests agree. Base 0 lets the variable hold decimal or 0x-prefixed hex; text that is no
// number gives seed 0.
uint64_t testSeed()
{
    static const uint64_t seed = [] {
        if (const char* env = std::getenv("VKD_TEST_SEED"))
            return uint64_t(std::strtoull(env, nullptr, 0));
        // The cast comes before the shift because a 32-bit value must not be shifted by 32; two
        // draws fill the upper and lower halves.
        return uint64_t(std::random_device{}()) << 32 | std::random_device{}();
    }();
    return seed;
}

// Mixing in the test's name gives each test its own sequence, so one test run alone with a printed
// seed repeats what it did in the full run. The value of std::hash depends on the standard
// library, so a seed carries over only between builds whose hash agrees.
std::mt19937_64 seededRng(const char* testName)
{
    std::cout << "[ seed ] VKD_TEST_SEED=" << testSeed() << std::endl;
    return std::mt19937_64(testSeed() ^ std::hash<std::string>{}(testName));
}

// Adds up the sizes itself instead of asking the ODT for its free bytes, so the limit checks do
// not lean on the code under test.
int used(const StreamingClass_A2L_ODT* odt)
{
    int sum = 0;
    for (const StreamingClass_A2L_ODT_ELEMENT* e : odt->elements)
        sum += e->size;
    return sum;
}

// Looks at the raw name lists, which gives a second opinion beside contains_measurement: a single
// part left behind by a refused or removed measurement is enough to return true.
bool nameInList(const StreamingClass_A2L_DAQ& daq, const QString& name)
{
    for (const StreamingClass_A2L_ODT* odt : daq.odts)
        for (const StreamingClass_A2L_ODT_ELEMENT* e : odt->elements)
            if (e->names.contains(name))
                return true;
    return false;
}

// True when some element starts at the measurement's address with the same extension, whatever its
// size. It therefore announces a possible join, not a certain one: an element too short for the
// measurement is not shared. The extensions are compared as int so that neither is narrowed first.
bool addressTaken(const StreamingClass_A2L_DAQ& daq, const StreamingClass_A2L_MEASUREMENT& m)
{
    for (const StreamingClass_A2L_ODT* odt : daq.odts)
        for (const StreamingClass_A2L_ODT_ELEMENT* e : odt->elements)
            if (e->address == qint32(m.ecu_address) && int(e->address_extension) == int(m.ecu_address_extension))
                return true;
    return false;
}

// Repacks a deep copy, so the list under test stays as it is and the result can serve as the
// second permitted state after a refusal.
QByteArray resortedCopy(const StreamingClass_A2L_DAQ& daq)
{
    StreamingClass_A2L_DAQ copy;
    recordframe::deepCopy(daq, copy);
    copy.resort_odts();
    return bytesOf(copy);
}

// What the test knows of one DAQ list: the measurements in it and how each one that got elements of its
// own was placed (whole, or cut into this many bytes).
struct Expected {
    // Pool indices of the ticked measurements. One that found its address taken appears here only,
    // without an entry in the two maps below.
    std::set<int> in;
    std::map<int, int> wholeSize; // measurement index -> element size
    std::map<int, int> cutSize;   // measurement index -> number of one-byte parts
};

TEST(DaqPlacementProperties, RandomTicksKeepEverythingWithinTheLimits)
{
    std::mt19937_64 rng = seededRng("RandomTicks");
    SCOPED_TRACE("VKD_TEST_SEED=" + std::to_string(testSeed()));
    // Yields 0 to n - 1, so n must be positive. A plain modulo is used on the generator's output,
    // which the standard fixes, whereas the results of the standard distributions differ between
    // libraries.
    auto pick = [&](int n) { return int(rng() % uint64_t(n)); };
    int refusals = 0, placements = 0, cuts = 0, joins = 0;

    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        Slave slave(pick(2) ? Slave::Dynamic : Slave::Static);
        if (pick(3) == 0) {
            slave.cfg.daq_flags |= StreamingClass_A2L_CFG::kDaqFlagExpandedPids;
            // Values 0 to 11 allow 1 to 12 ODTs for the whole slave; 255 gives a limit of 0, with
            // which no ODT can be opened at all.
            slave.cfg.max_pid_expanded = quint8(pick(4) == 0 ? 255 : pick(12));
        }
        // Some slaves take no ODT entry longer than a few bytes.
        if (pick(3) == 0)
            slave.cfg.max_odt_entry_size = quint16(1 + pick(6));
        const int daqCount = 1 + pick(3);
        // The arguments are the ODT count, 0 to 6, and the ODT size: mostly 1 to 12 bytes, with
        // one draw in five taken from 0 to 2 to reach lists that hold next to nothing.
        for (int d = 0; d < daqCount; ++d)
            slave.addDaq(quint16(pick(7)), quint16(pick(5) == 0 ? pick(3) : 1 + pick(12)));

        // A pool of measurements, some sharing addresses; types include ones without a size and 64-bit ones.
        std::vector<StreamingClass_A2L_MEASUREMENT> pool;
        // The pick(13) below must follow the number of entries here. Addresses lie 4 apart, so the
        // one-byte parts of a cut four-byte value, say 0x1000 to 0x1003, do not run into the next
        // measurement's address.
        const quint8 types[] = {0, 1, 2, 3, 4, 5, 8, 0, 2, 4, 6, 9, 10};
        for (int i = 0; i < 40; ++i)
            pool.push_back(measurement(QStringLiteral("m%1").arg(i), types[pick(13)], quint32(0x1000 + 4 * pick(30)),
                                       qint16(pick(4) == 0 ? 1 : 0)));
        std::vector<Expected> expected(static_cast<size_t>(daqCount));

        for (int step = 0; step < 120; ++step) {
            const int d = pick(daqCount);
            StreamingClass_A2L_DAQ& daq = *slave.cfg.daqs[d];
            Expected& exp = expected[size_t(d)];
            const int mi = pick(int(pool.size()));
            const StreamingClass_A2L_MEASUREMENT& m = pool[size_t(mi)];
            // 0 to 6 ticks, 7 and 8 untick, 9 repacks. Ticks outweigh unticks so that the lists
            // fill up and refusals occur.
            const int op = pick(10);

            if (op < 7) {
                // All of this has to be captured before the call, which may change the list even
                // when it refuses.
                const bool already = daq.contains_measurement(m);
                const bool joining = !already && addressTaken(daq, m);
                const QByteArray before = bytesOf(daq);
                const QByteArray afterResort = resortedCopy(daq);
                const quint8 strategy = quint8(pick(4));
                const bool added = daq.add_measurement(slave.cfg, strategy, m);
                // Ticking a measurement that is already in the list must also return true, so the
                // result and the containment agree in each case.
                ASSERT_EQ(added, daq.contains_measurement(m));
                if (!added) {
                    ++refusals;
                    // Nothing half placed: the list is as before, or as the one repack left it.
                    const QByteArray after = bytesOf(daq);
                    // A refused add may have repacked the list once in search of room, so both
                    // states are allowed, and anything between them is not.
                    ASSERT_TRUE(after == before || after == afterResort);
                    ASSERT_FALSE(nameInList(daq, m.name));
                } else if (!already) {
                    exp.in.insert(mi);
                    ++placements;
                    if (joining) {
                        ++joins;
                    } else {
                        // Count the elements that carry the new name, since the outcome depends on
                        // strategy, free space and entry limit and is not predicted here. It is
                        // recorded instead, and later steps must preserve it.
                        int parts = 0;
                        bool split = false;
                        for (const StreamingClass_A2L_ODT* odt : daq.odts)
                            for (const StreamingClass_A2L_ODT_ELEMENT* e : odt->elements)
                                if (e->names.contains(m.name)) {
                                    ++parts;
                                    split = e->split;
                                }
                        const int size = a2lDataTypeSize(m.data_type, 1);
                        if (split) {
                            ++cuts;
                            // Parts are one byte each, so a four-byte value must show up as
                            // exactly four elements.
                            ASSERT_EQ(parts, size);
                            exp.cutSize[mi] = size;
                        } else {
                            ASSERT_EQ(parts, 1);
                            exp.wholeSize[mi] = size;
                        }
                    }
                }
            } else if (op < 9) {
                // The return value has to tell whether anything was removed, so unticking a
                // measurement that is not in the list is exercised too.
                const bool present = nameInList(daq, m.name);
                ASSERT_EQ(daq.remove_measurement(m), present);
                ASSERT_FALSE(nameInList(daq, m.name));
                exp.in.erase(mi);
                // Erasing a missing key does nothing, so joined or absent measurements need no
                // special case.
                exp.wholeSize.erase(mi);
                exp.cutSize.erase(mi);
            } else {
                daq.resort_odts();
            }

            // Limits and conservation over every DAQ list of the slave after every step.
            int totalOdts = 0;
            // All lists are checked, not just the one touched, because they share the slave's
            // configuration and, in dynamic mode, its ODT budget.
            for (int k = 0; k < daqCount; ++k) {
                const StreamingClass_A2L_DAQ& list = *slave.cfg.daqs[k];
                const Expected& e = expected[size_t(k)];
                totalOdts += list.get_odt_count();
                // The list's own maximum binds only a static configuration; a dynamic one is held
                // to the slave's total after this loop.
                if (!(slave.cfg.daq_mode & StreamingClass_A2L_CFG::kDaqModeDynamic)) {
                    ASSERT_LE(list.get_odt_count(), int(list.max_odt));
                }
                std::set<QString> names;
                for (const StreamingClass_A2L_ODT* odt : list.odts) {
                    ASSERT_FALSE(odt->elements.isEmpty()) << "empty ODT left behind";
                    ASSERT_LE(used(odt), int(list.odt_size));
                    for (const StreamingClass_A2L_ODT_ELEMENT* el : odt->elements) {
                        ASSERT_FALSE(el->names.isEmpty());
                        names.insert(el->names.cbegin(), el->names.cend());
                        // 0 stands for no limit on the entry length.
                        if (slave.cfg.max_odt_entry_size > 0) {
                            ASSERT_LE(int(el->size), int(slave.cfg.max_odt_entry_size));
                        }
                    }
                }
                // Comparing the complete sets catches both a lost name and one that outlived its
                // untick. Sets are used because a cut measurement repeats its name on each part.
                std::set<QString> expectedNames;
                for (int i : e.in) {
                    expectedNames.insert(pool[size_t(i)].name);
                    ASSERT_TRUE(list.contains_measurement(pool[size_t(i)])) << "lost " << i;
                }
                ASSERT_EQ(names, expectedNames);
                // A measurement placed whole must stay one element of its original size through
                // all later joins, removals and repacks.
                for (const auto& [i, size] : e.wholeSize) {
                    int count = 0;
                    for (const StreamingClass_A2L_ODT* odt : list.odts)
                        for (const StreamingClass_A2L_ODT_ELEMENT* el : odt->elements)
                            if (el->names.contains(pool[size_t(i)].name)) {
                                ++count;
                                ASSERT_EQ(int(el->size), size);
                            }
                    ASSERT_EQ(count, 1);
                }
                for (const auto& [i, size] : e.cutSize) {
                    const StreamingClass_A2L_MEASUREMENT& cutM = pool[size_t(i)];
                    // Distinct offsets are collected, so a part that was duplicated in place of
                    // another still shows up as a smaller count. For 0x1000 cut in four, offsets 0
                    // to 3 must sit at 0x1000 to 0x1003.
                    std::set<int> offsets;
                    for (const StreamingClass_A2L_ODT* odt : list.odts)
                        for (const StreamingClass_A2L_ODT_ELEMENT* el : odt->elements)
                            if (el->names.contains(cutM.name)) {
                                ASSERT_EQ(el->split, 1);
                                ASSERT_EQ(el->size, 1);
                                ASSERT_EQ(el->address, qint32(cutM.ecu_address) + el->split_offset);
                                offsets.insert(el->split_offset);
                            }
                    ASSERT_EQ(int(offsets.size()), size) << "a part of " << i << " is lost";
                }
            }
            if (slave.cfg.daq_mode & StreamingClass_A2L_CFG::kDaqModeDynamic) {
                // With a limit of 0 this demands that no list has any ODT.
                ASSERT_LE(totalOdts, slave.cfg.odt_limit());
            }
        }

        // Unticking everything leaves no element and no ODT.
        for (int k = 0; k < daqCount; ++k) {
            StreamingClass_A2L_DAQ& list = *slave.cfg.daqs[k];
            // Where several names share an element, each removal must succeed and the element may
            // go only with its last name.
            for (int i : expected[size_t(k)].in)
                ASSERT_TRUE(list.remove_measurement(pool[size_t(i)]));
            ASSERT_EQ(list.get_odt_count(), 0);
        }
    }
    // The random walk reached the branches worth reaching.
    EXPECT_GT(refusals, 0);
    // Without these counts a change to the generator could leave a branch unvisited and the checks
    // above would still pass.
    EXPECT_GT(cuts, 0);
    EXPECT_GT(joins, 0);
    EXPECT_GT(placements, 0);
}

TEST(DaqPlacementProperties, RepackEndsAndNeverLosesAnElement)
{
    std::mt19937_64 rng = seededRng("RepackEnds");
    SCOPED_TRACE("VKD_TEST_SEED=" + std::to_string(testSeed()));
    auto pick = [&](int n) { return int(rng() % uint64_t(n)); };
    int kept = 0, packed = 0;

    for (int round = 0; round < 3000; ++round) {
        // Hand-made layouts, also overfull ones, empty ODTs and elements of 0 or more than 8 bytes, as a
        // file may bring them.
        StreamingClass_A2L_DAQ daq;
        // 0 to 13 bytes per ODT against up to four elements each, so many layouts break the limit
        // before the repack starts.
        daq.odt_size = quint16(pick(14));
        const int odtCount = pick(6);
        for (int o = 0; o < odtCount; ++o) {
            QList<StreamingClass_A2L_ODT_ELEMENT*> elements;
            const int n = pick(5);
            for (int i = 0; i < n; ++i)
                elements.append(
                    element(QStringLiteral("e%1_%2").arg(o).arg(i), quint8(pick(8) == 0 ? pick(12) : 1 + pick(4))));
            daq.odts.append(odt(elements));
        }
        const QByteArray before = bytesOf(daq);
        // Pointers are compared, not contents: the repack has to move the very same elements. A
        // multiset also reveals a pointer that ends up in two places.
        std::multiset<const StreamingClass_A2L_ODT_ELEMENT*> elementsBefore;
        for (const StreamingClass_A2L_ODT* o : daq.odts)
            elementsBefore.insert(o->elements.cbegin(), o->elements.cend());

        daq.resort_odts();

        std::multiset<const StreamingClass_A2L_ODT_ELEMENT*> elementsAfter;
        for (const StreamingClass_A2L_ODT* o : daq.odts)
            elementsAfter.insert(o->elements.cbegin(), o->elements.cend());
        ASSERT_EQ(elementsAfter, elementsBefore) << "round " << round;
        // A repack may close ODTs but must not open more than there were.
        ASSERT_LE(daq.get_odt_count(), odtCount);
        // Unchanged bytes mean that the repack gave up and restored the layout, or that the layout
        // was already packed. A restored one may still be overfull or hold empty ODTs, so the
        // checks below apply only to a changed list.
        if (bytesOf(daq) == before) {
            ++kept;
            continue;
        }
        ++packed;
        for (const StreamingClass_A2L_ODT* o : daq.odts) {
            ASSERT_FALSE(o->elements.isEmpty());
            ASSERT_LE(used(o), int(daq.odt_size));
        }
    }
    // Both outcomes must have occurred, or one half of the property went untested.
    EXPECT_GT(kept, 0);
    EXPECT_GT(packed, 0);
}

} // namespace

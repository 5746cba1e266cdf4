// Placing measurements into DAQ lists and ODTs: the worked examples, the edge cases, and the limits that
// must hold whatever the order of ticks.
#include "daq_placement_test_util.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace placementtest;

// ---- worked example ----------------------------------------------------------------------------------------

TEST(DaqPlacement, WorkedExampleStaticTwoOdtsOfSeven)
{
    // Two ODTs of 7 bytes give 14 bytes in all, and the steps below fill them exactly.
    Slave slave(Slave::Static);
    StreamingClass_A2L_DAQ* daq = slave.addDaq(2, 7);
    const quint8 strategy = DAQ_ASS_STRAT_OPT_MSG_CNT;

    const auto A = measurement("A", A2L_ULONG, 0x1000);
    ASSERT_TRUE(daq->add_measurement(slave.cfg, strategy, A));
    // In the layout text brackets enclose one ODT, name:size is an element, name@offset marks a
    // part of a cut measurement, and + joins the names that share an element.
    EXPECT_EQ(layout(*daq), "[A:4]");

    const auto B = measurement("B", A2L_UWORD, 0x2000);
    ASSERT_TRUE(daq->add_measurement(slave.cfg, strategy, B));
    EXPECT_EQ(layout(*daq), "[A:4 B:2]");

    const auto C = measurement("C", A2L_SLONG, 0x3000);
    // C needs 4 bytes and the open ODT has 7 - 6 = 1 left, so this strategy cuts it: one part
    // fills the gap and three go into a new ODT.
    ASSERT_TRUE(daq->add_measurement(slave.cfg, strategy, C));
    EXPECT_EQ(layout(*daq), "[A:4 B:2 C@0:1] [C@1:1 C@2:1 C@3:1]");
    // The parts sit at rising addresses with their offsets.
    EXPECT_EQ(daq->odts[0]->elements[2]->address, 0x3000);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(daq->odts[1]->elements[i]->address, 0x3001 + i);
    // 7 bytes less the three parts leaves 4, just enough for D to go in whole.
    EXPECT_EQ(daq->odts[1]->get_free_bytes(7), 4);

    const auto D = measurement("D", A2L_FLOAT32_IEEE, 0x4000);
    ASSERT_TRUE(daq->add_measurement(slave.cfg, strategy, D));
    EXPECT_EQ(layout(*daq), "[A:4 B:2 C@0:1] [C@1:1 C@2:1 C@3:1 D:4]");

    const auto E = measurement("E", A2L_UBYTE, 0x5000);
    // All 14 bytes are taken now, so even one byte must be refused. Comparing the serialized list
    // shows that the attempt left no trace.
    const QByteArray beforeE = bytesOf(*daq);
    EXPECT_FALSE(daq->add_measurement(slave.cfg, strategy, E));
    EXPECT_EQ(bytesOf(*daq), beforeE);
    EXPECT_FALSE(daq->contains_measurement(E));

    // F lies at A's address and is shorter than A, so it shares A's element. That costs no space
    // and works although the list is full.
    const auto F = measurement("F", A2L_UBYTE, 0x1000);
    ASSERT_TRUE(daq->add_measurement(slave.cfg, strategy, F));
    EXPECT_EQ(layout(*daq), "[A+F:4 B:2 C@0:1] [C@1:1 C@2:1 C@3:1 D:4]");
    EXPECT_TRUE(daq->contains_measurement(F));

    // The four parts of C go from both ODTs in one call; the ODTs stay because each still holds
    // another element.
    EXPECT_TRUE(daq->remove_measurement(C));
    EXPECT_EQ(layout(*daq), "[A+F:4 B:2] [D:4]");
    EXPECT_FALSE(daq->contains_measurement(C));
}

TEST(DaqPlacement, RepackingExample)
{
    StreamingClass_A2L_DAQ daq;
    daq.max_odt = 2;
    daq.odt_size = 7;
    daq.odts = {odt({element("a", 1), element("b", 1), element("c", 1)}), odt({element("d", 4), element("e", 2)})};
    // Larger elements are packed first: 4 + 2 leaves one byte, which a takes, and b and c move to
    // the second ODT.
    daq.resort_odts();
    EXPECT_EQ(layout(daq), "[d:4 e:2 a:1] [b:1 c:1]");
}

// ---- edge cases --------------------------------------------------------------------------------------------

TEST(DaqPlacement, AlreadyContainedChangesNothing)
{
    Slave slave(Slave::Static);
    StreamingClass_A2L_DAQ* daq = slave.addDaq(2, 7);
    const auto m = measurement("m", A2L_UWORD, 0x10);
    ASSERT_TRUE(daq->add_measurement(slave.cfg, 0, m));
    const QByteArray before = bytesOf(*daq);
    // The other strategy must not cut or move what is already placed. True here means that the
    // measurement is in the list, not that something was added.
    EXPECT_TRUE(daq->add_measurement(slave.cfg, 1, m));
    EXPECT_EQ(bytesOf(*daq), before);
}

TEST(DaqPlacement, SixtyFourBitTypesAreRefusedUnderEveryStrategy)
{
    for (quint8 strategy : {0, 1, 2, 7}) {
        for (quint8 type : {A2L_A_UINT64, A2L_A_INT64, A2L_FLOAT64_IEEE}) {
            Slave slave(Slave::Dynamic);
            // ODTs of 255 bytes and a dynamic configuration leave ample room, so the type alone
            // causes the refusal.
            StreamingClass_A2L_DAQ* daq = slave.addDaq(4, 255);
            EXPECT_FALSE(daq->add_measurement(slave.cfg, strategy, measurement("x", type, 0)));
            // The refusal has to come before an ODT is opened, or an empty one would remain.
            EXPECT_EQ(daq->get_odt_count(), 0);
        }
    }
}

TEST(DaqPlacement, EnforcedByteSizeCutsWordsButNotBytes)
{
    Slave slave(Slave::Static);
    StreamingClass_A2L_DAQ* daq = slave.addDaq(2, 7);
    ASSERT_TRUE(daq->add_measurement(slave.cfg, DAQ_ASS_STRAT_ENFORCE_BYTE_SIZE, measurement("w", A2L_UWORD, 0x20)));
    ASSERT_TRUE(daq->add_measurement(slave.cfg, DAQ_ASS_STRAT_ENFORCE_BYTE_SIZE, measurement("b", A2L_UBYTE, 0x30)));
    // The word becomes two parts at 0x20 and 0x21, while the single byte remains an ordinary
    // element with the split flag and offset at 0.
    EXPECT_EQ(layout(*daq), "[w@0:1 w@1:1 b:1]");
    const auto& e = daq->odts[0]->elements;
    EXPECT_EQ(e[0]->split, 1);
    EXPECT_EQ(e[1]->split_offset, 1);
    EXPECT_EQ(e[1]->address, 0x21);
    EXPECT_EQ(e[2]->split, 0);
    EXPECT_EQ(e[2]->split_offset, 0);
}

TEST(DaqPlacement, OptimisedCountCutsOnlyToFillGaps)
{
    Slave slave(Slave::Static);
    StreamingClass_A2L_DAQ* daq = slave.addDaq(3, 7);
    const quint8 s = DAQ_ASS_STRAT_OPT_MSG_CNT;
    // The list has no ODT yet, so there is no gap to fill and the value goes in whole.
    ASSERT_TRUE(daq->add_measurement(slave.cfg, s, measurement("a", A2L_ULONG, 0x100)));
    ASSERT_TRUE(daq->add_measurement(slave.cfg, s, measurement("b", A2L_UWORD, 0x200))); // fits whole
    ASSERT_TRUE(daq->add_measurement(slave.cfg, s, measurement("c", A2L_UBYTE, 0x300))); // ODT now full
    EXPECT_EQ(layout(*daq), "[a:4 b:2 c:1]");
    // Only full ODTs: not cut, a new ODT is opened.
    ASSERT_TRUE(daq->add_measurement(slave.cfg, s, measurement("d", A2L_ULONG, 0x400)));
    // Cutting d would gain nothing, as the first ODT has 4 + 2 + 1 = 7 bytes and no gap.
    EXPECT_EQ(layout(*daq), "[a:4 b:2 c:1] [d:4]");
}

// No entry is longer than the slave takes: a longer measurement goes in as one-byte parts, and the strategy that
// cuts none cannot place it. A copy of the configuration keeps the limit; its defaults have none.
TEST(DaqPlacement, AnEntryIsNeverLongerThanTheSlaveTakes)
{
    for (const quint8 strategy : {DAQ_ASS_STRAT_NO_SPLIT, DAQ_ASS_STRAT_ENFORCE_BYTE_SIZE, DAQ_ASS_STRAT_OPT_MSG_CNT}) {
        SCOPED_TRACE(int(strategy));
        Slave slave(Slave::Static);
        // With a limit of 2 the four-byte value is too long for one entry, while the word just
        // meets the limit and may stay whole.
        slave.cfg.max_odt_entry_size = 2;
        StreamingClass_A2L_DAQ* daq = slave.addDaq(2, 7);
        EXPECT_EQ(daq->add_measurement(slave.cfg, strategy, measurement("l", A2L_ULONG, 0x10)),
                  strategy != DAQ_ASS_STRAT_NO_SPLIT);
        ASSERT_TRUE(daq->add_measurement(slave.cfg, strategy, measurement("w", A2L_UWORD, 0x20)));
        // After the refusal the list holds only the word. In the other cases the four parts leave
        // 3 bytes, enough for the word, whole or as two parts, in the same ODT.
        EXPECT_EQ(layout(*daq), strategy == DAQ_ASS_STRAT_NO_SPLIT            ? "[w:2]"
                                : strategy == DAQ_ASS_STRAT_ENFORCE_BYTE_SIZE ? "[l@0:1 l@1:1 l@2:1 l@3:1 w@0:1 w@1:1]"
                                                                              : "[l@0:1 l@1:1 l@2:1 l@3:1 w:2]");
    }
    StreamingClass_A2L_CFG cfg;
    cfg.max_odt_entry_size = 3;
    const StreamingClass_A2L_CFG copy(cfg);
    EXPECT_EQ(copy.max_odt_entry_size, 3);
    cfg.set_defaults();
    EXPECT_EQ(cfg.max_odt_entry_size, 0);
}

TEST(DaqPlacement, TypeWithoutSizeBecomesZeroByteElement)
{
    Slave slave(Slave::Static);
    StreamingClass_A2L_DAQ* daq = slave.addDaq(2, 7);
    // Even an element of 0 bytes needs an ODT to live in, so this opens the first one.
    ASSERT_TRUE(daq->add_measurement(slave.cfg, 0, measurement("z", 10, 0x10)));
    EXPECT_EQ(layout(*daq), "[z:0]");
    ASSERT_TRUE(daq->add_measurement(slave.cfg, 0, measurement("a", A2L_ULONG, 0x20)));
    ASSERT_TRUE(daq->add_measurement(slave.cfg, 0, measurement("b", A2L_ULONG, 0x30)));
    ASSERT_TRUE(daq->add_measurement(slave.cfg, 0, measurement("y", 200, 0x40)));
    // b does not fit beside a, as 4 + 4 exceeds 7, and opens a second ODT. y needs no room and
    // lands in the first.
    EXPECT_EQ(layout(*daq), "[z:0 a:4 y:0] [b:4]");
}

TEST(DaqPlacement, JoiningASplitMeasurementJoinsEveryPart)
{
    Slave slave(Slave::Static);
    StreamingClass_A2L_DAQ* daq = slave.addDaq(2, 7);
    // The parts inherit the extension 3, which is what the joins below are matched against.
    ASSERT_TRUE(daq->add_measurement(slave.cfg, 1, measurement("L", A2L_ULONG, 0x500, 3)));
    // Same address, other extension: no sharing.
    ASSERT_TRUE(daq->add_measurement(slave.cfg, 0, measurement("X", A2L_UBYTE, 0x500, 2)));
    ASSERT_TRUE(daq->add_measurement(slave.cfg, 0, measurement("J", A2L_UWORD, 0x500, 3)));
    // J needs only two bytes, yet its name is put on all four parts. The cut element is shared as
    // a unit, and no part goes while J or L still holds it.
    EXPECT_EQ(layout(*daq), "[L+J@0:1 L+J@1:1 L+J@2:1 L+J@3:1 X:1]");
    EXPECT_TRUE(daq->contains_measurement(measurement("J", A2L_UWORD, 0x500, 3)));
    // An extension outside 0 to 255 never shares an element.
    ASSERT_TRUE(daq->add_measurement(slave.cfg, 0, measurement("H", A2L_UBYTE, 0x500, 259)));
    // 259 is 256 + 3, so cutting it to one byte would make it equal to L's extension and let H
    // join by mistake. It gets an element of its own instead.
    EXPECT_EQ(layout(*daq), "[L+J@0:1 L+J@1:1 L+J@2:1 L+J@3:1 X:1 H:1]");
}

// The members of a union at one address: a measurement takes its value from an element only when the element
// holds all its bytes, so a wider member never reads the bytes of a narrower one's element.
TEST(DaqPlacement, MembersOfAUnionShareOnlyWhatHoldsAllTheirBytes)
{
    struct Case {
        const char* what;
        quint8 strategy;
        // The order matters: each entry sees only the elements that the ones before it created.
        std::vector<StreamingClass_A2L_MEASUREMENT> ticked;
        std::string layout;
    };
    // Narrow first, nothing can be shared, and 1 + 2 + 4 fills the 7 bytes. Wide first, one
    // four-byte element serves all three. For cut members the total of the parts counts: two parts
    // hold too little for the long, while four parts are more than the word needs.
    const Case cases[] = {
        {"narrow first",
         0,
         {measurement("u.b", A2L_UBYTE, 0x40), measurement("u.w", A2L_UWORD, 0x40),
          measurement("u.l", A2L_ULONG, 0x40)},
         "[u.b:1 u.w:2 u.l:4]"},
        {"wide first",
         0,
         {measurement("u.l", A2L_ULONG, 0x40), measurement("u.w", A2L_UWORD, 0x40),
          measurement("u.b", A2L_UBYTE, 0x40)},
         "[u.l+u.w+u.b:4]"},
        {"a cut narrow member, then a wide one",
         DAQ_ASS_STRAT_ENFORCE_BYTE_SIZE,
         {measurement("u.w", A2L_UWORD, 0x40), measurement("u.l", A2L_ULONG, 0x40)},
         "[u.w@0:1 u.w@1:1 u.l@0:1 u.l@1:1 u.l@2:1 u.l@3:1]"},
        {"a cut wide member, then a narrow one",
         DAQ_ASS_STRAT_ENFORCE_BYTE_SIZE,
         {measurement("u.l", A2L_ULONG, 0x40), measurement("u.w", A2L_UWORD, 0x40)},
         "[u.l+u.w@0:1 u.l+u.w@1:1 u.l+u.w@2:1 u.l+u.w@3:1]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh slave for each case keeps one order of ticks from influencing the next.
        Slave slave(Slave::Static);
        StreamingClass_A2L_DAQ* daq = slave.addDaq(2, 7);
        for (const StreamingClass_A2L_MEASUREMENT& m : c.ticked)
            ASSERT_TRUE(daq->add_measurement(slave.cfg, c.strategy, m)) << m.name.toStdString();
        EXPECT_EQ(layout(*daq), c.layout);
    }
}

TEST(DaqPlacement, DynamicConfigurationIgnoresMaxOdtUpToTheSlaveLimit)
{
    for (Slave::Mode mode : {Slave::Static, Slave::Dynamic}) {
        Slave slave(mode);
        StreamingClass_A2L_DAQ* daq = slave.addDaq(2, 7);
        // Overwritten on each pass, so after the loop it holds the result of the third add only.
        bool third = true;
        for (int i = 0; i < 3; ++i)
            third = daq->add_measurement(slave.cfg, 0, measurement(QString::number(i), A2L_ULONG, 0x10 * i));
        // Each four-byte value needs its own 7-byte ODT, so the third asks for a third ODT. The
        // static list stops at its maximum of 2, and the dynamic one goes beyond it.
        EXPECT_EQ(third, mode == Slave::Dynamic);
        EXPECT_EQ(daq->get_odt_count(), mode == Slave::Dynamic ? 3 : 2);
    }
}

TEST(DaqPlacement, DynamicStopsAtTheSlavesOdtLimit)
{
    Slave slave(Slave::Dynamic);
    slave.cfg.daq_flags |= StreamingClass_A2L_CFG::kDaqFlagExpandedPids;
    slave.cfg.max_pid_expanded = 3; // four ODTs for the whole slave
    StreamingClass_A2L_DAQ* first = slave.addDaq(1, 7);
    StreamingClass_A2L_DAQ* second = slave.addDaq(1, 7);
    EXPECT_TRUE(first->add_measurement(slave.cfg, 0, measurement("a", A2L_ULONG, 0x10)));
    EXPECT_TRUE(first->add_measurement(slave.cfg, 0, measurement("b", A2L_ULONG, 0x20)));
    EXPECT_TRUE(second->add_measurement(slave.cfg, 0, measurement("c", A2L_ULONG, 0x30)));
    EXPECT_TRUE(second->add_measurement(slave.cfg, 0, measurement("d", A2L_ULONG, 0x40)));
    // The limit counts the ODTs of both lists together: 2 + 2 reaches four. The 3 bytes left in
    // each ODT are too few for e.
    EXPECT_FALSE(second->add_measurement(slave.cfg, 0, measurement("e", A2L_ULONG, 0x50)));
    EXPECT_EQ(first->get_odt_count() + second->get_odt_count(), 4);

    // A limit of 0 (expanded PIDs up to 255) opens nothing; one already exceeded opens nothing either.
    for (quint8 maxPid : {quint8(255), quint8(1)}) {
        slave.cfg.max_pid_expanded = maxPid;
        EXPECT_FALSE(second->add_measurement(slave.cfg, 0, measurement("f", A2L_ULONG, 0x60)));
        EXPECT_EQ(first->get_odt_count() + second->get_odt_count(), 4);
    }
}

TEST(DaqPlacement, FullListResortsOnceThenRefuses)
{
    Slave slave(Slave::Static);
    StreamingClass_A2L_DAQ* daq = slave.addDaq(2, 7);
    // Each ODT has one byte free. That makes two in total, but an uncut word needs both in the
    // same ODT, and packing 4, 4, 2, 2 again gives the same layout.
    daq->odts = {odt({element("a", 4), element("b", 2)}), odt({element("c", 4), element("d", 2)})};
    const QByteArray before = bytesOf(*daq);
    EXPECT_FALSE(daq->add_measurement(slave.cfg, 0, measurement("n", A2L_UWORD, 0x900)));
    EXPECT_EQ(bytesOf(*daq), before);
}

TEST(DaqPlacement, ResortMakesRoomForAWholeMeasurement)
{
    Slave slave(Slave::Static);
    StreamingClass_A2L_DAQ* daq = slave.addDaq(2, 7);
    daq->odts = {odt({element("a", 1), element("b", 3)}), odt({element("c", 1), element("d", 3)})};
    // 3 + 3 bytes free, 4 needed in one ODT: only the repack that packs b, d and a together makes room.
    ASSERT_TRUE(daq->add_measurement(slave.cfg, 0, measurement("n", A2L_ULONG, 0x900)));
    // The repack fills the first ODT with 3 + 3 + 1 = 7 bytes and leaves c alone in the second,
    // where 6 bytes are free for n.
    EXPECT_EQ(layout(*daq), "[b:3 d:3 a:1] [c:1 n:4]");
}

TEST(DaqPlacement, PartLargerThanAnOdtIsRefusedWithoutOpeningOne)
{
    for (Slave::Mode mode : {Slave::Static, Slave::Dynamic}) {
        Slave slave(mode);
        StreamingClass_A2L_DAQ* daq = slave.addDaq(5, 3);
        // 4 bytes cannot fit into an ODT of 3, however many ODTs may still be opened, so opening
        // one would only leave it empty.
        EXPECT_FALSE(daq->add_measurement(slave.cfg, 0, measurement("l", A2L_ULONG, 0x10)));
        EXPECT_EQ(daq->get_odt_count(), 0);
        EXPECT_TRUE(daq->add_measurement(slave.cfg, 1, measurement("l", A2L_ULONG, 0x10))); // cut, it fits
        EXPECT_EQ(layout(*daq), "[l@0:1 l@1:1 l@2:1] [l@3:1]");
    }
    Slave slave(Slave::Dynamic);
    // With an ODT size of 0 cutting does not help either: a one-byte part is already too long.
    StreamingClass_A2L_DAQ* none = slave.addDaq(5, 0);
    EXPECT_FALSE(none->add_measurement(slave.cfg, 1, measurement("b", A2L_UBYTE, 0x10)));
    EXPECT_EQ(none->get_odt_count(), 0);
}

TEST(DaqPlacement, RefusedCutLeavesNoPartAndNoOpenedOdt)
{
    Slave slave(Slave::Static);
    StreamingClass_A2L_DAQ* daq = slave.addDaq(2, 4);
    ASSERT_TRUE(daq->add_measurement(slave.cfg, 0, measurement("a", A2L_UWORD, 0x10)));
    ASSERT_TRUE(daq->add_measurement(slave.cfg, 0, measurement("b", A2L_UBYTE, 0x20)));
    // Part 0 fills ODT 1, parts 1 to 3 open the second and last ODT.
    ASSERT_TRUE(daq->add_measurement(slave.cfg, 1, measurement("c", A2L_ULONG, 0x30)));
    EXPECT_EQ(layout(*daq), "[a:2 b:1 c@0:1] [c@1:1 c@2:1 c@3:1]");
    // Removing c empties the second ODT, which must disappear so that the list can open it again
    // below.
    ASSERT_TRUE(daq->remove_measurement(measurement("c", A2L_ULONG, 0x30)));
    EXPECT_EQ(layout(*daq), "[a:2 b:1]");

    // Parts 0 to 2 find room, part 3 none: the three placed parts go again.
    ASSERT_TRUE(daq->add_measurement(slave.cfg, 0, measurement("d", A2L_UWORD, 0x40)));
    // The first ODT has one byte left, too little for d, so d opens the second. That leaves 1 + 2
    // = 3 free bytes for the four parts of e.
    EXPECT_EQ(layout(*daq), "[a:2 b:1] [d:2]");
    const QByteArray before = bytesOf(*daq);
    EXPECT_FALSE(daq->add_measurement(slave.cfg, 1, measurement("e", A2L_SLONG, 0x50)));
    EXPECT_EQ(bytesOf(*daq), before);

    // Parts placed into an ODT opened for them take the ODT with them.
    Slave other(Slave::Static);
    StreamingClass_A2L_DAQ* two = other.addDaq(2, 2);
    ASSERT_TRUE(two->add_measurement(other.cfg, 0, measurement("w", A2L_UWORD, 0x10)));
    // w fills the first ODT, parts 0 and 1 fill the newly opened second, and part 2 finds neither
    // room nor an ODT to open.
    EXPECT_FALSE(two->add_measurement(other.cfg, 1, measurement("l", A2L_ULONG, 0x20)));
    EXPECT_EQ(layout(*two), "[w:2]");
}

TEST(DaqPlacement, RemovingAnAbsentNameChangesNothing)
{
    Slave slave(Slave::Static);
    StreamingClass_A2L_DAQ* daq = slave.addDaq(2, 7);
    ASSERT_TRUE(daq->add_measurement(slave.cfg, 0, measurement("a", A2L_UWORD, 0x10)));
    const QByteArray before = bytesOf(*daq);
    EXPECT_FALSE(daq->remove_measurement(measurement("A", A2L_UWORD, 0x10))); // names are case-sensitive
    EXPECT_EQ(bytesOf(*daq), before);
}

TEST(DaqPlacement, RemovingDeletesOnlyWhatItEmptied)
{
    StreamingClass_A2L_DAQ daq;
    daq.odt_size = 7;
    daq.max_odt = 4;
    // The list mixes a shared element, an ODT that starts out empty, an ODT holding only b, and a
    // nameless element next to b.
    daq.odts = {odt({element("a+b", 2), element("c", 1)}), odt({}), odt({element("b", 4)}),
                odt({element("", 1), element("b", 1)})};
    // Removal goes by name: b is passed as a word, yet the elements of 4 bytes and 1 byte go as
    // well. Only the ODT that this call itself emptied is dropped.
    EXPECT_TRUE(daq.remove_measurement(measurement("b", A2L_UWORD, 0)));
    // a keeps its element; the ODT that was empty stays; the nameless element that was there stays.
    EXPECT_EQ(layout(daq), "[a:2 c:1] [] [:1]");
}

TEST(DaqPlacement, ResortKeepsContentDropsEmptyOdtsNeverAddsOdts)
{
    StreamingClass_A2L_DAQ daq;
    daq.odt_size = 8;
    daq.max_odt = 5;
    // The contents add up to 4 + 2 + 1 = 7 of 8 bytes, so five ODTs shrink to one.
    daq.odts = {odt({}), odt({element("a", 2), element("b", 1)}), odt({}), odt({element("c", 4)}), odt({})};
    daq.resort_odts();
    EXPECT_EQ(layout(daq), "[c:4 a:2 b:1]");
}

TEST(DaqPlacement, StuckResortPutsEveryElementBack)
{
    // Size-class packing places 3, 3 and then 2, 2, 2 into the second ODT and finds no room for the
    // last 2 bytes, although the old layout held everything.
    StreamingClass_A2L_DAQ daq;
    daq.odt_size = 7;
    daq.max_odt = 2;
    // Both ODTs are exactly full, 3 + 2 + 2 = 7, so there is no slack to make up for a poor
    // packing order.
    daq.odts = {odt({element("a", 3), element("b", 2), element("c", 2)}),
                odt({element("d", 3), element("e", 2), element("f", 2)})};
    // This copy of the list holds the element pointers, so the comparison at the end tests
    // identity, which equal bytes alone would not prove.
    const QList<StreamingClass_A2L_ODT_ELEMENT*> first = daq.odts[0]->elements;
    const QByteArray before = bytesOf(daq);
    daq.resort_odts();
    EXPECT_EQ(bytesOf(daq), before);
    EXPECT_EQ(daq.odts[0]->elements, first); // the same elements, not copies
}

TEST(DaqPlacement, ResortPlacesZeroAndOversizedElements)
{
    StreamingClass_A2L_DAQ daq;
    daq.odt_size = 20;
    daq.max_odt = 2;
    // Sizes at both ends of the range: 12 + 1 + 0 bytes fit into one ODT of 20. The element of 0
    // bytes comes last and must not be dropped for having no size.
    daq.odts = {odt({element("z", 0), element("a", 1)}), odt({element("big", 12)})};
    daq.resort_odts();
    EXPECT_EQ(layout(daq), "[big:12 a:1 z:0]");
}

} // namespace

// Values and bindings are imported as the file writes them, or left out with a warning: never a value or a
// binding that the file does not hold (verbal range tables, wide and signed numbers, event channels, the CAN
// ids of DAQ lists, settings after passed-over keywords, a second XCP block).
#include "a2l_import_support.h"
#include "a2l_target_interface.h"

#include <gtest/gtest.h>

#include <functional>

using namespace a2limporttest;

namespace {

// Builds one complete IF_DATA XCP block as text. The lists go in front of the events inside the
// DAQ section, and the transport text follows after that section is closed. The arguments are
// pasted in as they are, so each must hold whole blocks and end in a newline. The line breaks
// matter as well, because the last test of this file checks line numbers that are counted through
// this layout.
QByteArray xcpWith(const QByteArray& events, const QByteArray& can, const QByteArray& daqMode = "DYNAMIC",
                   const QByteArray& daqLists = QByteArray())
{
    return "/begin IF_DATA XCP\n"
           "/begin PROTOCOL_LAYER 0x0100 0 0 0 0 0 0 0 8 8 BYTE_ORDER_MSB_LAST ADDRESS_GRANULARITY_BYTE "
           "/end PROTOCOL_LAYER\n"
           "/begin DAQ "
           + daqMode
           + " 2 3 0 OPTIMISATION_TYPE_DEFAULT ADDRESS_EXTENSION_FREE IDENTIFICATION_FIELD_TYPE_ABSOLUTE "
             "GRANULARITY_ODT_ENTRY_SIZE_DAQ_BYTE 8\n"
           + daqLists + events + "/end DAQ\n" + can + "/end IF_DATA\n";
}

// The id is passed as text so that a case can write a number which does not fit a channel, such as
// 256. The long name gets the suffix " long", so a warning that quotes "e256" can only have taken
// the short name.
QByteArray xcpEvent(const QByteArray& name, const QByteArray& id)
{
    return "/begin EVENT \"" + name + " long\" \"" + name + "\" " + id + " DAQ 1 10 6 0 /end EVENT\n";
}

// The master id is expected back as can_id_send and the slave id as can_id_recv. The block sets no
// BAUDRATE, and the second-block test relies on that.
const QByteArray kCanIds = "/begin XCP_ON_CAN 0x0100 CAN_ID_MASTER 0x7E0 CAN_ID_SLAVE 0x7E8 /end XCP_ON_CAN\n";

// Writes a module from the identity method, one measurement and the given body, then imports it
// for a CAN interface. The default measurement refers to the method "ident" and carries its own
// BYTE_ORDER, so the fallback to the protocol layer's byte order, which adds a warning on CAN,
// does not come into play.
ImportRun importBody(StreamingClass_A2L_Module& module, const QByteArray& body,
                     const QByteArray& measurement = "/begin MEASUREMENT m \"\" ULONG ident 1 0 0 1 ECU_ADDRESS 0x10 "
                                                     "BYTE_ORDER MSB_LAST /end MEASUREMENT\n")
{
    const QString path = writeModule("bindings.a2l", identMethod() + measurement + body);
    return runImport(path, A2L_TARGET_CAN, module);
}

// Copies the pairs out in stored order, so a comparison checks the order too. An unknown table
// gives an empty list, which fails the comparison because each case below expects at least one
// pair.
QList<QPair<qint32, QString>> verbalPairsOf(const StreamingClass_A2L_Module& module, const QString& table)
{
    QList<QPair<qint32, QString>> out;
    if (const StreamingClass_A2L_COMPU_VTAB* t = module.get_compu_vtab(table))
        for (const auto* p : t->pairs)
            out.append({p->value, p->text});
    return out;
}

using VerbalPairs = QList<QPair<qint32, QString>>;

} // namespace

// Each case imports one table named "t" and compares the complete list of pairs, so an extra,
// missing or misplaced value fails as much as a wrong text.
TEST(A2lImportBindings, VerbalTablesKeepTheValuesTheFileWrites)
{
    struct Case {
        const char* what;
        QByteArray table;
        // The order follows the numbers as the file writes them, before they are narrowed to 32
        // signed bits: 4294967295 is stored as -1 and still comes after 0.
        VerbalPairs pairs;
        QString warning; // a part of the warning text; empty: no warning about the table
    };
    // Ranges become one pair per integer they hold. In 0..2 "low" and 2..4 "high" the shared bound
    // 2 goes to "high", while 4 stays in since no range starts there. For 0.5..1.5 only 1 lies
    // inside. The one-value range 5..5 keeps its 5 although 5..6 starts at the same place, which
    // leaves 6 for "on". From 2147483648 upwards the 32-bit pattern is kept in a signed field, so
    // 0x80000000 reads as a negative number; 4294967296 needs a 33rd bit and is dropped with a
    // warning.
    const Case cases[] = {
        {"bounds between integers: a range includes its lower bound and excludes its upper one where they touch",
         "/begin COMPU_VTAB_RANGE t \"\" 3 0 0.5 \"zero\" 0.5 1.5 \"one\" 1.5 2.5 \"two\" /end COMPU_VTAB_RANGE",
         VerbalPairs{{0, "zero"}, {1, "one"}, {2, "two"}}, QString()},
        {"integer bounds that touch", "/begin COMPU_VTAB_RANGE t \"\" 2 0 2 \"low\" 2 4 \"high\" /end COMPU_VTAB_RANGE",
         VerbalPairs{{0, "low"}, {1, "low"}, {2, "high"}, {3, "high"}, {4, "high"}}, QString()},
        {"a one-value range beside a range that starts there",
         "/begin COMPU_VTAB_RANGE t \"\" 2 5 5 \"five\" 5 6 \"on\" /end COMPU_VTAB_RANGE",
         VerbalPairs{{5, "five"}, {6, "on"}}, QString()},
        {"hexadecimal bounds", "/begin COMPU_VTAB_RANGE t \"\" 2 0x0 0x1 \"a\" 0x2 0x3 \"b\" /end COMPU_VTAB_RANGE",
         VerbalPairs{{0, "a"}, {1, "a"}, {2, "b"}, {3, "b"}}, QString()},
        {"bounds above 2^31-1 on a ULONG",
         "/begin COMPU_VTAB_RANGE t \"\" 2 0 1 \"low\" 2147483648 2147483650 \"top\" /end COMPU_VTAB_RANGE",
         VerbalPairs{{0, "low"},
                     {1, "low"},
                     {qint32(0x80000000u), "top"},
                     {qint32(0x80000001u), "top"},
                     {qint32(0x80000002u), "top"}},
         QString()},
        {"a wide range above 2^31-1 keeps its lower bound, with a warning",
         "/begin COMPU_VTAB_RANGE t \"\" 2 0 1 \"low\" 2147483648 4294967295 \"top\" /end COMPU_VTAB_RANGE",
         VerbalPairs{{0, "low"}, {1, "low"}, {qint32(0x80000000u), "top"}},
         "the range 2147483648..4294967295 of \"top\" keeps only its lower bound"},
        {"a range beyond 32 bits is left out, with a warning",
         "/begin COMPU_VTAB_RANGE t \"\" 2 0 0 \"zero\" 4294967296 4294967297 \"far\" /end COMPU_VTAB_RANGE",
         VerbalPairs{{0, "zero"}}, "the range 4294967296..4294967297 of \"far\" lies beyond 32 bits: left out"},
        {"a range that holds no integer is left out, with a warning",
         "/begin COMPU_VTAB_RANGE t \"\" 2 0 0 \"zero\" 0.2 0.8 \"between\" /end COMPU_VTAB_RANGE",
         VerbalPairs{{0, "zero"}}, "the range 0.2..0.8 of \"between\" holds no integer value: left out"},
        {"a verbal value above 2^31-1",
         "/begin COMPU_VTAB t \"\" TAB_VERB 2 0 \"ok\" 4294967295 \"invalid\" /end COMPU_VTAB",
         VerbalPairs{{0, "ok"}, {-1, "invalid"}}, QString()},
        {"a verbal value beyond 32 bits is left out, with a warning",
         "/begin COMPU_VTAB t \"\" TAB_VERB 2 0 \"ok\" 4294967296 \"far\" /end COMPU_VTAB", VerbalPairs{{0, "ok"}},
         "the value 4294967296 of \"far\" lies beyond 32 bits: left out"},
        {"a signed hexadecimal value",
         "/begin COMPU_VTAB t \"\" TAB_VERB 2 -0x10 \"minus\" 0x10 \"plus\" /end COMPU_VTAB",
         VerbalPairs{{-16, "minus"}, {16, "plus"}}, QString()},
        {"signed hexadecimal bounds", "/begin COMPU_VTAB_RANGE t \"\" 1 -0x2 -0x1 \"neg\" /end COMPU_VTAB_RANGE",
         VerbalPairs{{-2, "neg"}, {-1, "neg"}}, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh module per case keeps the table "t" of one case out of the next.
        StreamingClass_A2L_Module module;
        // The same XCP block follows each table, so the cases differ in nothing but the table. The
        // tables end without a newline, which is added here.
        const ImportRun run = importBody(module, c.table + "\n" + xcpWith(xcpEvent("e", "0"), kCanIds));
        // A failed ASSERT leaves the whole test function, so the cases after it do not run; the
        // EXPECT checks below let the loop go on.
        ASSERT_TRUE(run.success) << run.error.toStdString();
        EXPECT_EQ(verbalPairsOf(module, "t"), c.pairs);
        if (c.warning.isEmpty()) {
            // Looks for the keyword instead of an empty warning, so a warning about something else
            // does not fail the case. The text also matches COMPU_VTAB_RANGE.
            EXPECT_FALSE(run.warning.contains("COMPU_VTAB")) << run.warning.toStdString();
        } else {
            EXPECT_TRUE(run.warning.contains(c.warning)) << run.warning.toStdString();
        }
    }
}

// The sign stands before the 0x prefix, so -0x10 has to read as -16. The measurement is an SLONG,
// whose limits may be negative, and replaces the default one of importBody.
TEST(A2lImportBindings, SignedHexadecimalNumbers)
{
    StreamingClass_A2L_Module module;
    const ImportRun run = importBody(module, xcpWith(xcpEvent("e", "0"), kCanIds),
                                     "/begin MEASUREMENT m \"\" SLONG ident 1 0 -0x10 0x10 ECU_ADDRESS 0x10 BYTE_ORDER "
                                     "MSB_LAST /end MEASUREMENT\n");
    ASSERT_TRUE(run.success) << run.error.toStdString();
    // Must hold before the elements are indexed below.
    ASSERT_EQ(module.measurements.size(), 1);
    EXPECT_EQ(module.measurements[0]->lower_limit, -16.0);
    EXPECT_EQ(module.measurements[0]->upper_limit, 16.0);
}

// A channel or list number above 255 is dropped with a warning instead of being cut down. Cut to
// eight bits, 256 would become 0, which is the channel of "e0", and signals would then be bound to
// the wrong event.
TEST(A2lImportBindings, EventsAndListsAreNeverBoundToAnotherChannel)
{
    struct Case {
        const char* what;
        QByteArray body;
        // Expected channels of the raster events that remain, in stored order.
        QList<int> eventChannels;
        // Expected event channel of each DAQ list that remains. With dynamic lists there is one
        // list per kept event, so it equals the list above.
        QList<int> daqChannels;
        QString warning;
    };
    // List 256 comes first in the text and neither list names an event. Once 256 is dropped, list
    // 1 is the first one left and takes channel 0, so a single list remains although there are two
    // events.
    const QByteArray staticList = "/begin DAQ_LIST 256 DAQ_LIST_TYPE DAQ MAX_ODT 2 MAX_ODT_ENTRIES 7 /end DAQ_LIST\n"
                                  "/begin DAQ_LIST 1 DAQ_LIST_TYPE DAQ MAX_ODT 2 MAX_ODT_ENTRIES 7 /end DAQ_LIST\n";
    const Case cases[] = {
        {"an event above 255 with dynamic lists",
         xcpWith(xcpEvent("e0", "0") + xcpEvent("e256", "256"), kCanIds),
         {0},
         {0},
         "EVENT \"e256\""},
        {"an event of 255 is kept",
         xcpWith(xcpEvent("e0", "0") + xcpEvent("e255", "255"), kCanIds),
         {0, 255},
         {0, 255},
         QString()},
        // List 1 fixes no event: it runs on the first, the one at its place.
        {"a static list above 255",
         xcpWith(xcpEvent("e0", "0") + xcpEvent("e1", "1"), kCanIds, "STATIC", staticList),
         {0, 1},
         {0},
         "DAQ_LIST 256"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StreamingClass_A2L_Module module;
        const ImportRun run = importBody(module, c.body);
        ASSERT_TRUE(run.success) << run.error.toStdString();
        QList<int> events;
        for (const auto* e : module.a2l_cfg.raster_events)
            events.append(e->channel);
        QList<int> daqs;
        for (const auto* d : module.a2l_cfg.daqs)
            daqs.append(d->event_channel);
        EXPECT_EQ(events, c.eventChannels);
        EXPECT_EQ(daqs, c.daqChannels);
        if (c.warning.isEmpty()) {
            EXPECT_FALSE(run.warning.contains("above 255")) << run.warning.toStdString();
        } else {
            // The item has to be named together with its line in the file; the reason is checked
            // on its own below.
            EXPECT_TRUE(run.warning.contains(c.warning + " (line ")) << run.warning.toStdString();
            EXPECT_TRUE(run.warning.contains("above 255")) << run.warning.toStdString();
        }
    }
}

// A stray quote after a keyword the import passes over is refused as it is without that keyword: never taken
// into the passed-over values.
TEST(A2lImportBindings, ABadTokenEndsAPassOver)
{
    struct Case {
        const char* what;
        QByteArray can;
    };
    // The quote opens a line that holds no second quote, so the error must cite the text from the
    // quote to the end of that line, the same in all three cases. In the last case an empty line
    // stands where the others have the keyword, which keeps the quote on the same line number.
    const Case cases[] = {
        {"after a passed-over keyword", "/begin XCP_ON_CAN 0x0100\nCAN_ID_BROADCAST 0x100\n\" CAN_ID_MASTER 0x7E0\n"
                                        "CAN_ID_SLAVE 0x7E8\n/end XCP_ON_CAN\n"},
        {"after an unknown keyword", "/begin XCP_ON_CAN 0x0100\nVENDOR_WORD 0x100\n\" CAN_ID_MASTER 0x7E0\n"
                                     "CAN_ID_SLAVE 0x7E8\n/end XCP_ON_CAN\n"},
        {"without a passed-over keyword", "/begin XCP_ON_CAN 0x0100\n\n\" CAN_ID_MASTER 0x7E0\n"
                                          "CAN_ID_SLAVE 0x7E8\n/end XCP_ON_CAN\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StreamingClass_A2L_Module module;
        const ImportRun run = importBody(module, xcpWith(xcpEvent("e", "0"), c.can));
        EXPECT_FALSE(run.success);
        EXPECT_TRUE(run.error.contains("a string that is not closed before the end of its line: \" CAN_ID_MASTER "
                                       "0x7E0"))
            << run.error.toStdString();
    }
}

// Two events give two dynamic lists, numbered 0 and 1, and each list's CAN id is checked at its
// place.
TEST(A2lImportBindings, CanFdAndFixedDaqListIds)
{
    struct Case {
        const char* what;
        QByteArray can;
        // Ids by list number. A list without a FIXED id gets the slave id 0x7E8.
        QList<qint32> daqIds;
        QString warning; // a part of the warning text; empty: no warning about CAN FD
    };
    // Leaves XCP_ON_CAN open, so each case has to add its inner block and the closing keyword.
    const QByteArray head = "/begin XCP_ON_CAN 0x0100 CAN_ID_MASTER 0x7E0 CAN_ID_SLAVE 0x7E8 BAUDRATE 500000\n";
    // In the second case the blocks come in the order 1, 0 and VARIABLE gives list 0 no id of its
    // own, so the result is 0x7E8 for list 0 and 0x311 for list 1. The CAN FD settings change no
    // id; they only appear in the warning, with their values.
    const Case cases[] = {
        {"a fixed id for DAQ list 0",
         head + "/begin DAQ_LIST_CAN_ID 0 FIXED 0x310 /end DAQ_LIST_CAN_ID\n/end XCP_ON_CAN\n",
         {0x310, 0x7E8},
         QString()},
        {"fixed ids in hexadecimal list numbers",
         head
             + "/begin DAQ_LIST_CAN_ID 0x1 FIXED 0x311 /end DAQ_LIST_CAN_ID\n"
               "/begin DAQ_LIST_CAN_ID 0x0 VARIABLE /end DAQ_LIST_CAN_ID\n/end XCP_ON_CAN\n",
         {0x7E8, 0x311},
         QString()},
        {"CAN FD settings",
         head
             + "/begin CAN_FD MAX_DLC 64 CAN_FD_DATA_TRANSFER_BAUDRATE 2000000 SAMPLE_POINT 80 /end CAN_FD\n"
               "/end XCP_ON_CAN\n",
         {0x7E8, 0x7E8},
         "CAN_FD (MAX_DLC 64, CAN_FD_DATA_TRANSFER_BAUDRATE 2000000, SAMPLE_POINT 80)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StreamingClass_A2L_Module module;
        const ImportRun run = importBody(module, xcpWith(xcpEvent("e0", "0") + xcpEvent("e1", "1"), c.can));
        ASSERT_TRUE(run.success) << run.error.toStdString();
        QList<qint32> ids;
        for (const auto* d : module.a2l_cfg.daqs)
            ids.append(d->can_id);
        EXPECT_EQ(ids, c.daqIds);
        // The inner blocks must not disturb the classic settings: the CAN FD data rate of 2000000,
        // for example, must not replace the 500000 of BAUDRATE.
        EXPECT_EQ(module.a2l_cfg.can_id_recv, 0x7E8);
        EXPECT_EQ(module.a2l_cfg.baudrate, 500000);
        if (c.warning.isEmpty()) {
            EXPECT_FALSE(run.warning.contains("CAN_FD")) << run.warning.toStdString();
        } else {
            EXPECT_TRUE(run.warning.contains(c.warning)) << run.warning.toStdString();
        }
    }
}

// The first block wins as a whole and nothing of the second is merged into it.
TEST(A2lImportBindings, ASecondXcpBlockIsLeftOutWithAWarning)
{
    StreamingClass_A2L_Module module;
    const ImportRun run = importBody(
        module, xcpWith(xcpEvent("e0", "0") + xcpEvent("e1", "1"), kCanIds) + "\n"
                    + xcpWith(xcpEvent("e0", "0") + xcpEvent("e1", "1"),
                              "/begin XCP_ON_CAN 0x0100 CAN_ID_MASTER 0x600 CAN_ID_SLAVE 0x601 BAUDRATE 250000 "
                              "/end XCP_ON_CAN\n"));
    ASSERT_TRUE(run.success) << run.error.toStdString();
    EXPECT_EQ(module.a2l_cfg.can_id_send, 0x7E0);
    EXPECT_EQ(module.a2l_cfg.can_id_recv, 0x7E8);
    // The first block sets no baud rate, so 250000 could only have come from the second one.
    EXPECT_NE(module.a2l_cfg.baudrate, 250000);
    // Both blocks define the same two events; reading both would give four events here, and more
    // lists below.
    EXPECT_EQ(module.a2l_cfg.raster_events.size(), 2);
    EXPECT_EQ(module.a2l_cfg.daqs.size(), 2);
    // The second line number follows from the first: a block from xcpWith with two events takes 8
    // lines and the extra newline adds an empty one, so 6 + 9 = 15. The 6 depends on what the
    // support helpers and importBody write ahead of the body, so a changed line break there moves
    // both numbers.
    EXPECT_TRUE(run.warning.contains(QStringLiteral("IF_DATA XCP at line 15 is left out: the IF_DATA XCP at line 6 "
                                                    "is read")))
        << run.warning.toStdString();
}

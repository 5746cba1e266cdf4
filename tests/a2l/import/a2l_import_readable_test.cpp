// Files that the standard allows are imported, with what cannot be taken left out by name: FLOAT16_IEEE
// measurements, hexadecimal range bounds, SAMPLE_RATE TRIPLE, names that are keywords elsewhere.
#include "a2l_import_support.h"
#include "a2l_target_interface.h"

#include <gtest/gtest.h>

#include <functional>

using namespace a2limporttest;

namespace {

// Builds one MEASUREMENT block as text, ending in a newline so that blocks can be joined with +.
// The conversion is the word ident, and cases that need another method swap it with
// replace("ident", ...). That call replaces each occurrence in the block, so a name or type passed
// in must not contain "ident" itself. Two measurements in one body share address 0x10 unless the
// caller passes another.
QByteArray plainMeasurement(const QByteArray& name, const QByteArray& type = "UBYTE",
                            const QByteArray& address = "0x10")
{
    // The byte order is written in the block itself, so these measurements do not depend on the
    // one in the interface data.
    return "/begin MEASUREMENT " + name + " \"\" " + type + " ident 1 0 0 1 ECU_ADDRESS " + address
           + " BYTE_ORDER MSB_LAST /end MEASUREMENT\n";
}

} // namespace

// Table test: each row is the inside of a module that holds one unusual but accepted construct.
// The loop imports it as a CAN target, compares the measurement names, looks for the warning if
// the row has one, and then runs the row's own check on the imported module.
TEST(A2lImportReadable, FilesOfTheStandardImport)
{
    struct Case {
        const char* what;
        QByteArray body;
        // Must be listed in sorted order, because the loop sorts the imported names before
        // comparing: the keyword row writes LENGTH first but expects DATA first.
        QStringList measurements;
        QString warning; // a part of the warning text; empty: none checked
        // Must hold a callable, since the loop calls it unconditionally and an empty std::function
        // would throw.
        std::function<void(const StreamingClass_A2L_Module&)> check;
    };
    // Stands in for the check of rows where the names, and the warning if there is one, say
    // enough.
    const auto nothing = [](const StreamingClass_A2L_Module&) {};
    const Case cases[] = {
        {"FLOAT16_IEEE of ASAP2 1.71",
         plainMeasurement("half", "FLOAT16_IEEE") + plainMeasurement("kept", "UWORD", "0x20") + xcpOnCan(),
         {"kept"},
         "1 measurement of the data type FLOAT16_IEEE (ASAP2 1.71), which the logger does not take, is left out: half",
         nothing},
        {"SAMPLE_RATE TRIPLE of the XCP description",
         plainMeasurement("m") + xcpOnCan("BYTE_ORDER_MSB_LAST", "DYNAMIC", QByteArray(), "SAMPLE_RATE TRIPLE\n"),
         {"m"},
         QString(),
         [](const StreamingClass_A2L_Module& m) { EXPECT_EQ(m.a2l_cfg.sample_rate, 3); }},
        {"hexadecimal bounds of a verbal range table",
         "/begin COMPU_METHOD r \"\" TAB_VERB \"%4.0\" \"\" COMPU_TAB_REF vr /end COMPU_METHOD\n"
         "/begin COMPU_VTAB_RANGE vr \"\" 2 0x00 0x0F \"low\" 0x10 0xFF \"high\" /end COMPU_VTAB_RANGE\n"
             + plainMeasurement("m").replace("ident", "r") + xcpOnCan(),
         {"m"},
         QString(),
         [](const StreamingClass_A2L_Module& m) {
             // Looked up by the table's name, vr, and not by the name of the method r that refers
             // to it.
             const StreamingClass_A2L_COMPU_VTAB* t = m.get_compu_vtab("vr");
             // A failing ASSERT returns from this lambda only, so the loop still goes on to the
             // next row.
             ASSERT_NE(t, nullptr);
             // Each range becomes one pair per value: 0x00 to 0x0F gives 16 and 0x10 to 0xFF gives
             // 240, 256 in all. Index 15 is therefore the last "low" and index 16 the first
             // "high", which shows that both hexadecimal bounds are read and included.
             ASSERT_EQ(t->pairs.size(), 16 + 240);
             EXPECT_EQ(t->pairs[15]->text, "low");
             EXPECT_EQ(t->pairs[16]->text, "high");
         }},
        {"names that are keywords elsewhere",
         plainMeasurement("LENGTH") + plainMeasurement("EVENT", "UBYTE", "0x11")
             + plainMeasurement("DATA", "UBYTE", "0x12") + plainMeasurement("VALUE", "UBYTE", "0x13") + xcpOnCan(),
         {"DATA", "EVENT", "LENGTH", "VALUE"},
         QString(),
         nothing},
        {"DAQ_ALTERNATING_SUPPORTED with the number the XCP description gives it",
         plainMeasurement("m") + xcpOnCan("BYTE_ORDER_MSB_LAST", "DYNAMIC", "DAQ_ALTERNATING_SUPPORTED 0x0\n"),
         {"m"},
         QString(),
         [](const StreamingClass_A2L_Module& m) { EXPECT_EQ(m.a2l_cfg.daqs.size(), 1); }},
        {"a CCP KP_BLOB with its RASTER in a measurement",
         "/begin MEASUREMENT m \"\" UBYTE ident 1 0 0 1 ECU_ADDRESS 0x10 BYTE_ORDER MSB_LAST\n"
         "/begin IF_DATA ASAP1B_CCP KP_BLOB 0 0x1000 1 RASTER 1 RASTER 2 /end IF_DATA\n/end MEASUREMENT\n"
             + xcpOnCan(),
         {"m"},
         QString(),
         nothing},
        {"DEFAULT_VALUE_NUMERIC written as an integer",
         "/begin COMPU_METHOD t \"\" TAB_INTP \"%6.2\" \"\" COMPU_TAB_REF nt /end COMPU_METHOD\n"
         "/begin COMPU_METHOD u \"\" TAB_NOINTP \"%6.2\" \"\" COMPU_TAB_REF nu /end COMPU_METHOD\n"
         "/begin COMPU_TAB nt \"\" TAB_INTP 2 0 0 10 100 DEFAULT_VALUE_NUMERIC -1 /end COMPU_TAB\n"
         "/begin COMPU_TAB nu \"\" TAB_NOINTP 2 0 0 10 100 DEFAULT_VALUE_NUMERIC 7 /end COMPU_TAB\n"
             + plainMeasurement("m").replace("ident", "t")
             + plainMeasurement("n", "UBYTE", "0x11").replace("ident", "u") + xcpOnCan(),
         {"m", "n"},
         QString(),
         [](const StreamingClass_A2L_Module& m) { EXPECT_EQ(m.compu_tabs.size(), 2); }},
        {"CCP numbers written in hexadecimal",
         plainMeasurement("m")
             + "/begin IF_DATA ASAP1B_CCP\n"
               "/begin SOURCE \"10 ms\" 0x4 0x1 /begin QP_BLOB 0x0 LENGTH 0x8 CAN_ID_FIXED 0x300 FIRST_PID 0x0 "
               "RASTER 0x0 EXCLUSIVE 0x0 /end QP_BLOB /end SOURCE\n"
               "/begin RASTER \"10 ms\" \"r10\" 0x0 0x4 0x1 EXCLUSIVE 0x1 /end RASTER\n"
               "/begin TP_BLOB 0x201 0x202 0x200 0x201 0x39 0x1 SAMPLE_POINT 0x4B SYNC_EDGE SINGLE /end TP_BLOB\n"
               "/end IF_DATA\n",
         {"m"},
         QString(),
         [](const StreamingClass_A2L_Module& m) {
             const StreamingClass_A2L_CFG& cfg = m.a2l_cfg;
             // The size is asserted before the list is indexed; the one entry comes from the one
             // SOURCE block.
             ASSERT_EQ(cfg.daqs.size(), 1);
             // Unit and rate are the 0x4 and 0x1 after the SOURCE name. The expected values are
             // all non-zero, so a reader that stopped at the x and took 0 would fail here.
             EXPECT_EQ(cfg.daqs[0]->period_unit, 4);
             EXPECT_EQ(cfg.daqs[0]->period_rate, 1);
             // From LENGTH 0x8 in the QP_BLOB.
             EXPECT_EQ(cfg.daqs[0]->max_odt, 8);
             ASSERT_EQ(cfg.raster_events.size(), 1);
             // From the 0x4 in the RASTER block, which is separate from the 0x4 of the SOURCE.
             EXPECT_EQ(cfg.raster_events[0]->period_unit, 4);
             // From the 0x1 that follows the station address 0x39 in the TP_BLOB.
             EXPECT_EQ(cfg.byte_order, 1);
         }},
        {"a form feed and a vertical tab between items",
         "/begin MEASUREMENT m \"\" UBYTE ident 1 0 0 1\fECU_ADDRESS\f0x1000\vBYTE_ORDER MSB_LAST\v/end MEASUREMENT\n"
             + xcpOnCan(),
         {"m"},
         QString(),
         [](const StreamingClass_A2L_Module& m) { EXPECT_EQ(m.measurements[0]->ecu_address, 0x1000u); }},
        {"the members of a union, dotted names at one address",
         plainMeasurement("a.b", "UWORD", "0x40") + plainMeasurement("a.c", "UBYTE", "0x40")
             + plainMeasurement("a.d", "ULONG", "0x40") + xcpOnCan(),
         {"a.b", "a.c", "a.d"},
         QString(),
         nothing},
        {"a method named like a conversion type",
         "/begin COMPU_METHOD IDENTICAL \"\" IDENTICAL \"%6.2\" \"-\" /end COMPU_METHOD\n"
             + plainMeasurement("m").replace("ident", "IDENTICAL") + xcpOnCan(),
         {"m"},
         QString(),
         nothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Created anew for each row, so no records carry over from the import before.
        StreamingClass_A2L_Module module;
        const ImportRun run = runImport(writeModule("readable.a2l", identMethod() + c.body), A2L_TARGET_CAN, module);
        // EXPECT with continue, not ASSERT, so that one refused file does not hide the results of
        // the rows after it.
        EXPECT_TRUE(run.success) << run.error.toStdString();
        if (!run.success)
            continue;
        QStringList names = measurementNames(module);
        names.sort();
        EXPECT_EQ(names, c.measurements);
        if (!c.warning.isEmpty()) {
            // Only a part is compared, as the warning text may hold other notes around it.
            EXPECT_TRUE(run.warning.contains(c.warning)) << run.warning.toStdString();
        }
        c.check(module);
    }
}

// A module named like a keyword (ECU is one inside MOD_PAR).
TEST(A2lImportReadable, AModuleNamedLikeAKeyword)
{
    // Written with writeFile() and its own PROJECT and MODULE lines, because the module name is
    // what is tested here and writeModule() takes none.
    const QString path = writeFile("ecu_module.a2l",
                                   "ASAP2_VERSION 1 61\n/begin PROJECT P \"\"\n/begin MODULE ECU \"\"\n" + identMethod()
                                       + plainMeasurement("m") + xcpOnCan() + "/end MODULE\n/end PROJECT\n");
    StreamingClass_A2L_Module module;
    const ImportRun run = runImport(path, A2L_TARGET_CAN, module);
    ASSERT_TRUE(run.success) << run.error.toStdString();
    // The stored name joins the file name and the module name with " - ", so it also proves that
    // ECU was read as the module's name.
    EXPECT_EQ(module.a2l_file_name, "ecu_module.a2l - ECU");
    EXPECT_EQ(measurementNames(module), QStringList{"m"});
}

// Files that the standard allows are imported, with what cannot be taken left out by name: FLOAT16_IEEE
// measurements, hexadecimal range bounds, SAMPLE_RATE TRIPLE, names that are keywords elsewhere.
#include "a2l_import_support.h"
#include "a2l_target_interface.h"

#include <gtest/gtest.h>

#include <functional>

using namespace a2limporttest;

namespace {

QByteArray plainMeasurement(const QByteArray& name, const QByteArray& type = "UBYTE",
                            const QByteArray& address = "0x10")
{
    return "/begin MEASUREMENT " + name + " \"\" " + type + " ident 1 0 0 1 ECU_ADDRESS " + address
           + " BYTE_ORDER MSB_LAST /end MEASUREMENT\n";
}

} // namespace

TEST(A2lImportReadable, FilesOfTheStandardImport)
{
    struct Case {
        const char* what;
        QByteArray body;
        QStringList measurements;
        QString warning; // a part of the warning text; empty: none checked
        std::function<void(const StreamingClass_A2L_Module&)> check;
    };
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
             const StreamingClass_A2L_COMPU_VTAB* t = m.get_compu_vtab("vr");
             ASSERT_NE(t, nullptr);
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
        {"a method named like a conversion type",
         "/begin COMPU_METHOD IDENTICAL \"\" IDENTICAL \"%6.2\" \"-\" /end COMPU_METHOD\n"
             + plainMeasurement("m").replace("ident", "IDENTICAL") + xcpOnCan(),
         {"m"},
         QString(),
         nothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StreamingClass_A2L_Module module;
        const ImportRun run = runImport(writeModule("readable.a2l", identMethod() + c.body), A2L_TARGET_CAN, module);
        ASSERT_TRUE(run.success) << run.error.toStdString();
        QStringList names = measurementNames(module);
        names.sort();
        EXPECT_EQ(names, c.measurements);
        if (!c.warning.isEmpty()) {
            EXPECT_TRUE(run.warning.contains(c.warning)) << run.warning.toStdString();
        }
        c.check(module);
    }
}

// A module named like a keyword (ECU is one inside MOD_PAR).
TEST(A2lImportReadable, AModuleNamedLikeAKeyword)
{
    const QString path = writeFile("ecu_module.a2l",
                                   "ASAP2_VERSION 1 61\n/begin PROJECT P \"\"\n/begin MODULE ECU \"\"\n" + identMethod()
                                       + plainMeasurement("m") + xcpOnCan() + "/end MODULE\n/end PROJECT\n");
    StreamingClass_A2L_Module module;
    const ImportRun run = runImport(path, A2L_TARGET_CAN, module);
    ASSERT_TRUE(run.success) << run.error.toStdString();
    EXPECT_EQ(module.a2l_file_name, "ecu_module.a2l - ECU");
    EXPECT_EQ(measurementNames(module), QStringList{"m"});
}

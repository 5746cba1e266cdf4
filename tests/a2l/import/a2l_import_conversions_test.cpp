// Computation methods and conversion tables as the import reads them.
#include "a2l_import_support.h"
#include "a2l_target_interface.h"

#include <gtest/gtest.h>

using namespace a2limporttest;

namespace {

// Places the given blocks ahead of an XCP on UDP section and imports for Ethernet. A measurement
// without a byte order causes no warning on that target, so a test can compare the warning text as
// a whole.
ImportRun importConversions(StreamingClass_A2L_Module& module, const QByteArray& conversions)
{
    const QString path = writeModule("conversions.a2l", conversions + xcpOnUdp());
    return runImport(path, A2L_TARGET_ETHERNET, module);
}

// Copies the pairs by value in stored order, since the table holds pointers, which would compare
// by address.
QList<QPair<double, double>> numericPairs(const StreamingClass_A2L_COMPU_TAB& table)
{
    QList<QPair<double, double>> out;
    for (const StreamingClass_A2L_COMPU_TAB_PAIR* p : table.pairs)
        out.append({p->in_value, p->out_value});
    return out;
}

// Takes the table itself and not its name, because two tables may share a name and a lookup
// returns only one of them.
QList<QPair<qint32, QString>> verbalPairs(const StreamingClass_A2L_COMPU_VTAB& table)
{
    QList<QPair<qint32, QString>> out;
    for (const StreamingClass_A2L_COMPU_VTAB_PAIR* p : table.pairs)
        out.append({p->value, p->text});
    return out;
}

} // namespace

// Covers one method per conversion type, along with methods whose details are missing or of the
// wrong kind: these are kept with zero or empty fields and do not fail the import. The names start
// with m1 to m9 in file order, so an index below matches its method in file order and in name
// order alike.
TEST(A2lImportConversions, MethodsByConversionType)
{
    StreamingClass_A2L_Module module;
    // The degree sign is written as the single byte 0xb0. The C after it has to be spelled \x43,
    // because a hexadecimal escape takes in all hex digits that follow, and "\xb0C" would be read
    // as one escape.
    const ImportRun run = importConversions(
        module,
        "/begin COMPU_METHOD m1_lin \" linear \" LINEAR \"%6.2\" \"km/h\" COEFFS_LINEAR 2.5 -1 /end COMPU_METHOD\n"
        "/begin COMPU_METHOD m2_rat \"rational\" RAT_FUNC \"%6.2\" \"\" COEFFS 0 1 0 0 0 1 /end COMPU_METHOD\n"
        "/begin COMPU_METHOD m3_lin_bare \"\" LINEAR \"%6.2\" \"\" COEFFS 1 2 3 4 5 6 /end COMPU_METHOD\n"
        "/begin COMPU_METHOD m4_form \"\" FORM \"%6.2\" \"\xb0\x43\"\n"
        "  /begin FORMULA \"X1*2 \xb0\" /end FORMULA\n/end COMPU_METHOD\n"
        "/begin COMPU_METHOD m5_form_bare \"\" FORM \"%6.2\" \"\" /end COMPU_METHOD\n"
        "/begin COMPU_METHOD m6_verb \"\" TAB_VERB \"%6.2\" \"\" COMPU_TAB_REF vt /end COMPU_METHOD\n"
        "/begin COMPU_METHOD m7_intp \"\" TAB_INTP \"%6.2\" \"\" /end COMPU_METHOD\n"
        "/begin COMPU_METHOD m8_ident \"\" IDENTICAL \"%6.2\" \"\" /end COMPU_METHOD\n"
        "/begin COMPU_METHOD m9_dup \"first\" IDENTICAL \"%6.2\" \"\" /end COMPU_METHOD\n"
        "/begin COMPU_METHOD m9_dup \"second\" IDENTICAL \"%6.2\" \"\" /end COMPU_METHOD\n");
    ASSERT_TRUE(run.success) << run.error.toStdString();
    EXPECT_TRUE(run.status.contains("Reading Computational Methods.."));
    const auto& methods = module.compu_methods;
    // Nine names but ten methods: the second m9_dup is kept beside the first.
    ASSERT_EQ(methods.size(), 10);

    EXPECT_EQ(methods[0]->conversion_type, A2L_CONV_LINEAR);
    EXPECT_EQ(methods[0]->long_identifier, " linear ");
    EXPECT_EQ(methods[0]->unit, "km/h");
    EXPECT_EQ(methods[0]->coeffs_linear[0], 2.5);
    EXPECT_EQ(methods[0]->coeffs_linear[1], -1.0);
    // COEFFS_LINEAR fills its own two fields; the six of COEFFS stay at zero, and for RAT_FUNC it
    // is the other way round.
    for (double c : methods[0]->coeffs)
        EXPECT_EQ(c, 0.0);

    EXPECT_EQ(methods[1]->conversion_type, A2L_CONV_RAT_FUNC);
    const double rational[6] = {0, 1, 0, 0, 0, 1};
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(methods[1]->coeffs[k], rational[k]) << k;
    EXPECT_EQ(methods[1]->coeffs_linear[0], 0.0);

    // LINEAR with COEFFS in place of COEFFS_LINEAR: nothing is taken.
    for (double c : methods[2]->coeffs)
        EXPECT_EQ(c, 0.0);
    EXPECT_EQ(methods[2]->coeffs_linear[0], 0.0);

    EXPECT_EQ(methods[3]->conversion_type, A2L_CONV_FORM);
    // The single byte 0xb0 of the file has to arrive as the Unicode degree sign, both in the
    // formula and in the unit.
    EXPECT_EQ(methods[3]->formula, QString::fromUtf8("X1*2 °"));
    EXPECT_EQ(methods[3]->unit, QString::fromUtf8("°C"));
    EXPECT_EQ(methods[4]->formula, "");
    EXPECT_EQ(methods[5]->compu_tab_ref, "vt");
    EXPECT_EQ(methods[6]->conversion_type, A2L_CONV_TAB_INTP);
    // A table method without COMPU_TAB_REF is kept with an empty reference. No measurement uses it
    // here.
    EXPECT_EQ(methods[6]->compu_tab_ref, "");
    EXPECT_EQ(methods[7]->conversion_type, A2L_CONV_IDENTICAL);
    EXPECT_EQ(methods[8]->name, "m9_dup");
    EXPECT_EQ(methods[9]->name, "m9_dup");
}

// Tables are sorted by name, with capital letters ahead of small ones as in ASCII, and their pairs
// by input value. Tables that share a name are all kept.
TEST(A2lImportConversions, NumericTables)
{
    StreamingClass_A2L_Module module;
    const ImportRun run =
        importConversions(module, "/begin COMPU_TAB B_sorted \" sorted \" TAB_NOINTP 3 3 30 1 10 2 20 /end COMPU_TAB\n"
                                  "/begin COMPU_TAB a_dup \"\" TAB_INTP 2 5 1 5 2 /end COMPU_TAB\n"
                                  "/begin COMPU_TAB A_float \"\" TAB_INTP 1 0.1 0.1 /end COMPU_TAB\n"
                                  "/begin COMPU_TAB a_dup \"\" TAB_NOINTP 1 1 1 /end COMPU_TAB\n");
    ASSERT_TRUE(run.success) << run.error.toStdString();
    EXPECT_TRUE(run.status.contains("Reading Computational Tabs.."));
    const auto& tabs = module.compu_tabs;
    ASSERT_EQ(tabs.size(), 4);
    // Names in byte order: A, B, a, a.
    EXPECT_EQ(tabs[0]->name, "A_float");
    EXPECT_EQ(tabs[0]->conversion_type, A2L_CONV_TAB_INTP);
    ASSERT_EQ(tabs[0]->pairs.size(), 1);
    // 0.1 rounded to a float and widened again is about 0.1000000015 and not equal to the double
    // 0.1, so the expected value must go through 0.1f. The output on the next line keeps double
    // precision.
    EXPECT_EQ(tabs[0]->pairs[0]->in_value, double(0.1f)); // the input is a 32-bit value
    EXPECT_EQ(tabs[0]->pairs[0]->out_value, 0.1);
    EXPECT_EQ(tabs[1]->name, "B_sorted");
    EXPECT_EQ(tabs[1]->long_identifier, " sorted ");
    EXPECT_EQ(tabs[1]->conversion_type, A2L_CONV_TAB_NOINTP);
    EXPECT_EQ(numericPairs(*tabs[1]), (QList<QPair<double, double>>{{1, 10}, {2, 20}, {3, 30}}));
    EXPECT_EQ(tabs[2]->name, "a_dup");
    // The file declares two pairs, both with input 5. The first wins and one pair remains, but
    // this field keeps the declared count, so it must not be used as the length of the pair list.
    EXPECT_EQ(tabs[2]->number_value_pairs, 2);
    EXPECT_EQ(numericPairs(*tabs[2]), (QList<QPair<double, double>>{{5, 1}}));
    // The table with two declared pairs comes first in the file and stands at index 2, so tables
    // of equal name keep their file order.
    EXPECT_EQ(tabs[3]->name, "a_dup");
}

// Verbal tables and range tables end up in one list with one pair type. Pairs are sorted by value,
// so -1 comes before 1 although the file has them the other way round.
TEST(A2lImportConversions, VerbalAndRangeTables)
{
    StreamingClass_A2L_Module module;
    const ImportRun run = importConversions(
        module, "/begin COMPU_VTAB order \"\" TAB_VERB 3 2 \"two\" 0 \"zero\" 1 \"one\" /end COMPU_VTAB\n"
                "/begin COMPU_VTAB signs \"\" TAB_VERB 2 1 \"plus\" -1 \"minus\" /end COMPU_VTAB\n"
                "/begin COMPU_VTAB twice \"\" TAB_VERB 3 1 \"a\" 1 \"b\" 2 \"c \xb0\" /end COMPU_VTAB\n"
                "/begin COMPU_VTAB_RANGE twice \"ranges\" 3 0 9 \"low\" 10 19 \"mid\" 20 255 \"high\" "
                "/end COMPU_VTAB_RANGE\n");
    ASSERT_TRUE(run.success) << run.error.toStdString();
    EXPECT_TRUE(run.status.contains("Reading Compu Vtabs.."));
    EXPECT_TRUE(run.status.contains("Reading Compu Vtab Ranges.."));
    const auto& vtabs = module.compu_vtabs;
    ASSERT_EQ(vtabs.size(), 4);
    EXPECT_EQ(vtabs[0]->name, "order");
    EXPECT_EQ(verbalPairs(*vtabs[0]), (QList<QPair<qint32, QString>>{{0, "zero"}, {1, "one"}, {2, "two"}}));
    EXPECT_EQ(vtabs[0]->number_value_pairs, 3);
    EXPECT_EQ(verbalPairs(*vtabs[1]), (QList<QPair<qint32, QString>>{{-1, "minus"}, {1, "plus"}}));
    // Value 1 appears twice in the file: the first text, "a", is kept and "b" is dropped.
    EXPECT_EQ(verbalPairs(*vtabs[2]), (QList<QPair<qint32, QString>>{{1, "a"}, {2, QString::fromUtf8("c °")}}));
    // Unlike in a numeric table, the count follows the pairs that remain: 3 are declared and 2 are
    // left.
    EXPECT_EQ(vtabs[2]->number_value_pairs, 2);
    // The range table comes after the verbal tables, also under the same name.
    EXPECT_EQ(vtabs[3]->name, "twice");
    EXPECT_EQ(vtabs[3]->long_identifier, "ranges");
    // A range table is turned into a verbal table, so it carries the verbal conversion type.
    EXPECT_EQ(vtabs[3]->conversion_type, A2L_CONV_TAB_VERB);
    // One pair per value of each range.
    EXPECT_EQ(vtabs[3]->number_value_pairs, 256);
    const auto ranges = verbalPairs(*vtabs[3]);
    ASSERT_EQ(ranges.size(), 256);
    EXPECT_EQ(ranges[0], qMakePair(0, QString("low")));
    EXPECT_EQ(ranges[9], qMakePair(9, QString("low")));
    EXPECT_EQ(ranges[10], qMakePair(10, QString("mid")));
    EXPECT_EQ(ranges[20], qMakePair(20, QString("high")));
    EXPECT_EQ(ranges[255], qMakePair(255, QString("high")));
    // A lookup by name returns the verbal table, which hides the range table of the same name.
    EXPECT_EQ(module.get_compu_vtab("twice"), vtabs[2]);
}

// A progress text is sent only for a kind of block that the file contains, and a module without
// any conversions still imports.
TEST(A2lImportConversions, NoConversionBlocksNoTexts)
{
    StreamingClass_A2L_Module module;
    const ImportRun run = importConversions(module, QByteArray());
    ASSERT_TRUE(run.success) << run.error.toStdString();
    for (const char* text : {"Reading Computational Methods..", "Reading Computational Tabs..", "Reading Compu Vtabs..",
                             "Reading Compu Vtab Ranges.."})
        EXPECT_FALSE(run.status.contains(text)) << text;
    EXPECT_TRUE(module.compu_methods.isEmpty());
    EXPECT_TRUE(module.compu_tabs.isEmpty());
    EXPECT_TRUE(module.compu_vtabs.isEmpty());
}

// "verb" points to a table that does not exist, so the measurement using it is removed and named
// in the warning. "tab" finds its table and keeps its measurement. The import succeeds in both
// respects.
TEST(A2lImportConversions, TableMethodsWithoutTheirTableLoseTheirMeasurements)
{
    StreamingClass_A2L_Module module;
    const ImportRun run = importConversions(
        module, "/begin COMPU_METHOD verb \"\" TAB_VERB \"%6.2\" \"\" COMPU_TAB_REF nowhere /end COMPU_METHOD\n"
                "/begin COMPU_METHOD tab \"\" TAB_INTP \"%6.2\" \"\" COMPU_TAB_REF numbers /end COMPU_METHOD\n"
                "/begin COMPU_TAB numbers \"\" TAB_INTP 1 1 2 /end COMPU_TAB\n"
                "/begin MEASUREMENT gone \"\" UBYTE verb 1 0 0 1 /end MEASUREMENT\n"
                "/begin MEASUREMENT kept \"\" UBYTE tab 1 0 0 1 ECU_ADDRESS 0x1 /end MEASUREMENT\n");
    ASSERT_TRUE(run.success) << run.error.toStdString();
    // Compared as a whole, including the leading line breaks, so a second warning of any kind
    // would fail the test.
    EXPECT_EQ(run.warning, "\r\n\r\nComputation-Method missing, removed 1 signals: gone");
    ASSERT_EQ(module.measurements.size(), 1);
    EXPECT_EQ(module.measurements[0]->name, "kept");
}

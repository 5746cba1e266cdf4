// What the file describes can be measured as written, or is said: measurements that have no memory of their own
// or whose address extension is no byte are left out by name, conversions that give one value for every raw value
// leave their measurements raw by the method's name, a rational function gives the root within the measurement's
// limits, and each measurement shows the unit the file gives it.
#include "a2l_import_support.h"
#include "a2l_target_interface.h"
#include "streamingclass_a2l_conversion.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace a2limporttest;

namespace {

// Writes the block over four lines as long as the items hold no line break: the head, the items,
// the byte order and the end. The tests below count on this when they expect line numbers in
// warnings. MSB_LAST is fixed here because shown() hands over its bytes least significant first.
QByteArray measurement(const QByteArray& name, const QByteArray& method, const QByteArray& items,
                       const QByteArray& type = "UWORD", const QByteArray& limits = "0 65535")
{
    return "/begin MEASUREMENT " + name + " \"\" " + type + " " + method + " 1 0 " + limits + "\n" + items
           + "\nBYTE_ORDER MSB_LAST\n/end MEASUREMENT\n";
}

ImportRun import(StreamingClass_A2L_Module& module, const QByteArray& body)
{
    return runImport(writeModule("measurable.a2l", identMethod() + body + xcpOnCan()), A2L_TARGET_CAN, module);
}

// The physical value the live view shows for the raw value of the measurement (two bytes, least significant
// first), and whether it was computed or is the raw value.
struct Shown {
    // Equals the raw value when no conversion took place, so a test has to look at the flag as
    // well to tell a raw 7 from a computed 7.
    double value;
    bool computed;
};

// Goes the way from the measurement's name to its method and then through the conversion.
// GoogleTest allows ASSERT_ macros only in functions that return void, so a missing measurement is
// recorded with EXPECT_NE and left by an explicit return.
Shown shown(const StreamingClass_A2L_Module& module, const QString& name, quint16 raw)
{
    const StreamingClass_A2L_MEASUREMENT* m = measurementNamed(module, name);
    EXPECT_NE(m, nullptr) << name.toStdString();
    if (!m)
        return {0.0, false};
    const StreamingClass_A2L_COMPU_METHOD* method = module.get_compu_method(*m);
    EXPECT_NE(method, nullptr) << name.toStdString();
    // Raw 100 (0x0064) becomes {0x64, 0x00}. This order has to agree with the BYTE_ORDER that
    // measurement() writes, or 100 would be read as 0x6400.
    const quint8 bytes[2] = {quint8(raw & 0xFF), quint8(raw >> 8)};
    double value = 0.0;
    const bool computed = convert_measurement_value(bytes, 0, m, method, &value, 2);
    return {value, computed};
}

// The unit is read from the method the measurement resolves to, not from the measurement. The
// placeholder equals no unit expected below, so a measurement or method that is absent fails the
// comparison instead of passing as an empty unit.
QString unitOf(const StreamingClass_A2L_Module& module, const QString& name)
{
    const StreamingClass_A2L_MEASUREMENT* m = measurementNamed(module, name);
    const StreamingClass_A2L_COMPU_METHOD* method = m ? module.get_compu_method(*m) : nullptr;
    return method ? method->unit : QStringLiteral("<no method>");
}

} // namespace

// Each case puts x next to an ordinary measurement. Leaving x out must neither fail the import nor
// take "kept" with it, and the warning has to name x, its line and the reason.
TEST(A2lImportMeasurable, MeasurementsWithoutAMemoryOfTheirOwnAreLeftOutByName)
{
    struct Case {
        const char* what;
        QByteArray items;
        bool kept;
        QString warning; // a part of the warning text when left out
        // Compared only in the cases that keep x; the 0 in the others is a filler. The type holds
        // 255 as a positive number, which a signed byte could not.
        qint16 extension;
    };
    const Case cases[] = {
        {"a value computed from others", "ECU_ADDRESS 0 /begin VIRTUAL a b /end VIRTUAL", false,
         "MEASUREMENT x (line 9) is VIRTUAL", 0},
        {"an extension below 0", "ECU_ADDRESS 0x100 ECU_ADDRESS_EXTENSION -1", false,
         "MEASUREMENT x (line 9): ECU_ADDRESS_EXTENSION -1", 0},
        {"an extension above a byte", "ECU_ADDRESS 0x100 ECU_ADDRESS_EXTENSION 256", false,
         "MEASUREMENT x (line 9): ECU_ADDRESS_EXTENSION 256", 0},
        {"an extension above a byte in hexadecimal", "ECU_ADDRESS 0x100 ECU_ADDRESS_EXTENSION 0x100", false,
         "MEASUREMENT x (line 9): ECU_ADDRESS_EXTENSION 0x100", 0},
        {"the largest extension", "ECU_ADDRESS 0x100 ECU_ADDRESS_EXTENSION 0xFF", true, QString(), 255},
        {"an extension of 7", "ECU_ADDRESS 0x100 ECU_ADDRESS_EXTENSION 7", true, QString(), 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StreamingClass_A2L_Module module;
        const ImportRun run =
            import(module, measurement("kept", "ident", "ECU_ADDRESS 0x10") + measurement("x", "ident", c.items));
        ASSERT_TRUE(run.success) << run.error.toStdString();
        if (c.kept) {
            EXPECT_EQ(measurementNames(module), QStringList({"kept", "x"}));
            // x stands second both in the file and by name.
            EXPECT_EQ(module.measurements[1]->ecu_address_extension, c.extension);
            EXPECT_FALSE(run.warning.contains("MEASUREMENT x")) << run.warning.toStdString();
        } else {
            EXPECT_EQ(measurementNames(module), QStringList{"kept"});
            EXPECT_TRUE(run.warning.contains(c.warning)) << run.warning.toStdString();
            EXPECT_TRUE(run.warning.contains("left out")) << run.warning.toStdString();
        }
    }
}

// A method that cannot tell raw values apart is of no use for display, so the measurement stays in
// the module and shows its raw number. The two usable methods at the end of the table make sure
// that good conversions are neither disabled nor warned about.
TEST(A2lImportMeasurable, ConversionsThatGiveOneValueForEveryRawValueLeaveTheMeasurementRaw)
{
    struct Case {
        const char* what;
        QByteArray method; // a COMPU_METHOD named cm
        bool degenerate;
        double shownFor7; // the value shown for the raw value 7
    };
    const QByteArray head = "/begin COMPU_METHOD cm \"\" ";
    // RAT_FUNC gives raw = (a p² + b p + c) / (d p² + e p + f). With 0 0 4 0 0 2 raw is 2 for any
    // p, so raw 7 has no p. With 0 2 0 0 0 1 raw is 2p, so 7 gives 3.5. LINEAR goes the other way,
    // p = a raw + b: 0 5 gives 5 for any raw value, 2 1 gives 2 * 7 + 1 = 15.
    const Case cases[] = {
        {"RAT_FUNC whose denominator is 0", head + "RAT_FUNC \"%6.2\" \"\" COEFFS 0 1 0 0 0 0 /end COMPU_METHOD\n",
         true, 7},
        {"RAT_FUNC all zero", head + "RAT_FUNC \"%6.2\" \"\" COEFFS 0 0 0 0 0 0 /end COMPU_METHOD\n", true, 7},
        {"RAT_FUNC without COEFFS", head + "RAT_FUNC \"%6.2\" \"\" /end COMPU_METHOD\n", true, 7},
        {"RAT_FUNC of a constant", head + "RAT_FUNC \"%6.2\" \"\" COEFFS 0 0 4 0 0 2 /end COMPU_METHOD\n", true, 7},
        {"LINEAR without COEFFS_LINEAR", head + "LINEAR \"%6.2\" \"\" /end COMPU_METHOD\n", true, 7},
        {"LINEAR of a constant", head + "LINEAR \"%6.2\" \"\" COEFFS_LINEAR 0 5 /end COMPU_METHOD\n", true, 7},
        {"FORM without FORMULA", head + "FORM \"%6.2\" \"\" /end COMPU_METHOD\n", true, 7},
        {"RAT_FUNC of a straight line", head + "RAT_FUNC \"%6.2\" \"\" COEFFS 0 2 0 0 0 1 /end COMPU_METHOD\n", false,
         3.5},
        {"LINEAR", head + "LINEAR \"%6.2\" \"\" COEFFS_LINEAR 2 1 /end COMPU_METHOD\n", false, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StreamingClass_A2L_Module module;
        const ImportRun run = import(module, c.method + measurement("m", "cm", "ECU_ADDRESS 0x10"));
        ASSERT_TRUE(run.success) << run.error.toStdString();
        EXPECT_EQ(measurementNames(module), QStringList{"m"});
        const Shown s = shown(module, "m", 7);
        // NaN is unequal to everything, so the next check would fail as well; this one names the
        // cause.
        EXPECT_FALSE(std::isnan(s.value));
        EXPECT_EQ(s.value, c.shownFor7);
        EXPECT_EQ(s.computed, !c.degenerate);
        EXPECT_EQ(run.warning.contains("COMPU_METHOD cm (line 5)"), c.degenerate) << run.warning.toStdString();
        if (c.degenerate) {
            EXPECT_TRUE(run.warning.contains("raw")) << run.warning.toStdString();
        }
    }
}

// Inverting a quadratic function gives two candidates, and the formula alone cannot choose. The
// cases repeat the same coefficients and raw value with other limits, so only the limits can
// account for the different result.
TEST(A2lImportMeasurable, ARationalFunctionGivesTheRootWithinTheLimits)
{
    struct Case {
        const char* what;
        QByteArray coeffs;
        QByteArray limits;
        quint16 raw;
        double physical;
    };
    // 1 0 0 0 0 1 means raw = p², so 100 has the roots 10 and -10, and the limits -300 to 0 leave
    // -10. 1 2 1 0 0 1 means raw = (p + 1)², with the roots 9 and -11 on either side of -1. The
    // last case has no square term and therefore a single root.
    const Case cases[] = {
        {"raw is the square, positive limits", "1 0 0 0 0 1", "0 65535", 100, 10.0},
        {"raw is the square, negative limits", "1 0 0 0 0 1", "-300 0", 100, -10.0},
        {"raw is the square of phys + 1, limits above -1", "1 2 1 0 0 1", "-1 300", 100, 9.0},
        {"raw is the square of phys + 1, limits below -1", "1 2 1 0 0 1", "-300 -1", 100, -11.0},
        {"a straight line", "0 1 0 0 0 1", "0 65535", 100, 100.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StreamingClass_A2L_Module module;
        const ImportRun run = import(module, "/begin COMPU_METHOD cm \"\" RAT_FUNC \"%6.2\" \"\" COEFFS " + c.coeffs
                                                 + " /end COMPU_METHOD\n"
                                                 + measurement("m", "cm", "ECU_ADDRESS 0x10", "UWORD", c.limits));
        ASSERT_TRUE(run.success) << run.error.toStdString();
        const Shown s = shown(module, "m", c.raw);
        // Needed for the straight line above all: its result 100 equals the raw value, so the
        // number alone would not show that a conversion took place.
        EXPECT_TRUE(s.computed);
        EXPECT_DOUBLE_EQ(s.value, c.physical);
    }
}

// The order of precedence is PHYS_UNIT, then the method's own unit, then the unit its REF_UNIT
// refers to.
TEST(A2lImportMeasurable, EachMeasurementShowsTheUnitTheFileGivesIt)
{
    struct Case {
        const char* what;
        QByteArray body;
        QStringList names;
        // Runs parallel to the names, so both lists need the same length.
        QStringList units; // of the measurements named, in that order
    };
    // REF_UNIT refers to this block by its name kmh, while the unit shown is its display text
    // "km/h".
    const QByteArray kmh = "/begin UNIT kmh \"kilometres per hour\" \"km/h\" DERIVED /end UNIT\n";
    // In the PHYS_UNIT case m, n and o all name cm, yet m must show km/h and the others m/s. As
    // the unit is read from the method, m has to resolve to another method object than n, and cm
    // itself must keep its unit.
    const Case cases[] = {
        {"the method's unit",
         "/begin COMPU_METHOD cm \"\" LINEAR \"%6.2\" \"m/s\" COEFFS_LINEAR 1 0 /end COMPU_METHOD\n"
             + measurement("m", "cm", "ECU_ADDRESS 0x10"),
         {"m"},
         {"m/s"}},
        {"the method's REF_UNIT when its unit is empty",
         kmh + "/begin COMPU_METHOD cm \"\" LINEAR \"%6.2\" \"\" COEFFS_LINEAR 1 0 REF_UNIT kmh /end COMPU_METHOD\n"
             + measurement("m", "cm", "ECU_ADDRESS 0x10"),
         {"m"},
         {"km/h"}},
        {"the method's own unit before its REF_UNIT",
         kmh + "/begin COMPU_METHOD cm \"\" LINEAR \"%6.2\" \"m/s\" COEFFS_LINEAR 1 0 REF_UNIT kmh /end COMPU_METHOD\n"
             + measurement("m", "cm", "ECU_ADDRESS 0x10"),
         {"m"},
         {"m/s"}},
        {"the measurement's PHYS_UNIT before its method's unit",
         "/begin COMPU_METHOD cm \"\" LINEAR \"%6.2\" \"m/s\" COEFFS_LINEAR 1 0 /end COMPU_METHOD\n"
             + measurement("m", "cm", "ECU_ADDRESS 0x10 PHYS_UNIT \"km/h\"")
             + measurement("n", "cm", "ECU_ADDRESS 0x12")
             + measurement("o", "cm", "ECU_ADDRESS 0x14 PHYS_UNIT \"m/s\""),
         {"m", "n", "o"},
         {"km/h", "m/s", "m/s"}},
        {"the measurement's PHYS_UNIT before its method's REF_UNIT",
         kmh + "/begin COMPU_METHOD cm \"\" IDENTICAL \"%6.2\" \"\" REF_UNIT kmh /end COMPU_METHOD\n"
             + measurement("m", "cm", "ECU_ADDRESS 0x10 PHYS_UNIT \"mph\"")
             + measurement("n", "cm", "ECU_ADDRESS 0x12 PHYS_UNIT \"mph\""),
         {"m", "n"},
         {"mph", "mph"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StreamingClass_A2L_Module module;
        const ImportRun run = import(module, c.body);
        ASSERT_TRUE(run.success) << run.error.toStdString();
        for (int i = 0; i < c.names.size(); ++i) {
            // The methods in this table all map a raw value to itself, so 7 must stay 7 even where
            // the unit was replaced.
            EXPECT_EQ(unitOf(module, c.names[i]), c.units[i]) << c.names[i].toStdString();
            // The conversion is the method's, whatever the unit.
            EXPECT_EQ(shown(module, c.names[i], 7).value, 7.0);
        }
        EXPECT_TRUE(module.has_all_compu_references());
    }
}

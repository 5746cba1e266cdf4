// The TED summary of an N5TAP channel: the fields picked out of a TED text and the scaling of raw samples.
#include "n5tap_ted_info.h"

#include <cmath>

#include <gtest/gtest.h>

namespace {

// With equation 0 and both numbers readable, the value is SENSA + SENSB * raw: 0.5 + 2 * 100 =
// 200.5. In the other cases the scaling is invalid and the raw number comes back unchanged.
TEST(TedSummary, FieldsAndScaling)
{
    struct Case {
        const char* name;
        QString text;
        bool valid;
        qint16 raw;
        double physical;
        QString locat, physu, moduleId;
    };
    // The module ID is characters 1 to 10 of a text longer than 30, whatever they are, which is
    // why one long text without a header yields "SENEQ=0$SE". Blanks around a value are dropped
    // and a double blank inside shrinks to one.
    const Case cases[] = {
        {"equation 0", QStringLiteral("$SENEQ=0$SENSA=0.5$SENSB=2$"), true, 100, 200.5, {}, {}, {}},
        {"negative raw", QStringLiteral("$SENEQ=0$SENSA=0.5$SENSB=2$"), true, -1, -1.5, {}, {}, {}},
        {"other equation", QStringLiteral("$SENEQ=1$SENSA=0.5$SENSB=2$"), false, 100, 100.0, {}, {}, {}},
        {"decimal comma", QStringLiteral("$SENEQ=0$SENSA=1,5$SENSB=2$"), false, 7, 7.0, {}, {}, {}},
        {"blanks around the value", QStringLiteral("$SENEQ=0$SENSA=1$SENSB = 2 $"), true, 3, 7.0, {}, {}, {}},
        {"key at the end", QStringLiteral("$SENEQ=0$SENSA=1$SENSB=3"), true, 2, 7.0, {}, {}, {}},
        {"no SENSB", QStringLiteral("$SENEQ=0$SENSA=1$"), false, 2, 2.0, {}, {}, {}},
        {"names", QStringLiteral("#ABCDEFGHIJ-uuid$LOCAT= Front  left $PHYSU=\u00B0C$"), false, 5, 5.0,
         QStringLiteral("Front left"), QStringLiteral("\u00B0C"), QStringLiteral("ABCDEFGHIJ")},
        {"names in the user part", QStringLiteral("$SENEQ=0$SENSA=1$SENSB=2$$@LOCAT=Left@PHYSU=bar@UTCHK=0@@"), true, 3,
         7.0, QStringLiteral("Left"), QStringLiteral("bar"), QStringLiteral("SENEQ=0$SE")},
        {"a maker field keeps its @",
         QStringLiteral("$LOCAT=a@b$PHYSU=V$"),
         false,
         0,
         0.0,
         QStringLiteral("a@b"),
         QStringLiteral("V"),
         {}},
        {"30 characters: no module id", QString(30, QLatin1Char('x')), false, 0, 0.0, {}, {}, {}},
        {"31 characters",
         QStringLiteral("x0123456789") + QString(20, QLatin1Char('y')),
         false,
         0,
         0.0,
         {},
         {},
         QStringLiteral("0123456789")},
    };
    for (const Case& c : cases) {
        N5Tap_TED_Info t;
        t.set_ted_text(c.text);
        EXPECT_EQ(t.scaling_valid, c.valid) << c.name;
        EXPECT_DOUBLE_EQ(t.get_physical_value(c.raw), c.physical) << c.name;
        // Asking for the physical value also stores it in last_value.
        EXPECT_DOUBLE_EQ(t.last_value, c.physical) << c.name;
        EXPECT_EQ(t.locat, c.locat) << c.name;
        EXPECT_EQ(t.physu, c.physu) << c.name;
        EXPECT_EQ(t.module_id, c.moduleId) << c.name;
    }
}

// A new text resets what was read from the old one: SENEQ falls back to -1, so SENSA and SENSB
// alone do not make the scaling valid. The voltage and the last value, 1 + 2 * 10 = 21, do not
// come from the text and stay.
TEST(TedSummary, SecondTextStartsAfresh)
{
    N5Tap_TED_Info t;
    t.dti_voltage = 4711;
    t.set_ted_text(QStringLiteral("$SENEQ=0$SENSA=1$SENSB=2$LOCAT=A$"));
    t.get_physical_value(10);
    t.set_ted_text(QStringLiteral("$SENSA=1$SENSB=2$"));
    EXPECT_EQ(t.seneq, -1);
    EXPECT_FALSE(t.scaling_valid);
    EXPECT_TRUE(t.locat.isEmpty());
    EXPECT_EQ(t.dti_voltage, 4711);
    EXPECT_DOUBLE_EQ(t.last_value, 21.0);
}

} // namespace

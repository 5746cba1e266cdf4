/*
 * Checks convert_measurement_value, which reads a raw value from bytes according to a measurement
 * and then applies a conversion method. The return value tells whether the result is physical;
 * false means that it is the raw value, a clamped one or zero. A table covers data types and
 * conversions, and separate tests cover offset and byte order, unknown codes, null arguments and
 * unreadable input. Warnings are captured by a Qt message handler installed for the length of a
 * scope.
 */
#include "streamingclass_a2l_compu.h"
#include "streamingclass_a2l_conversion.h"
#include "streamingclass_a2l_measurement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Shared by the handler and the tests. It is reached through a function because the handler is a
// plain function pointer and cannot capture a list.
QStringList& warnings()
{
    static QStringList w;
    return w;
}

// Starts with an empty list and puts the previous handler back on destruction, so it must live in
// a scope of its own around the calls being checked. Messages of other types are dropped
// meanwhile.
struct WarningLog {
    WarningLog()
    {
        warnings().clear();
        old = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& msg) {
            if (type == QtWarningMsg)
                warnings() << msg;
        });
    }
    ~WarningLog() { qInstallMessageHandler(old); }
    QtMessageHandler old;
};

struct Case {
    const char* what;
    quint8 dataType;
    QList<quint8> bytes; // little-endian measurement (byte order MSB_LAST)
    quint8 conversion;
    // Coefficients a to f of raw = (a*p*p + b*p + c) / (d*p*p + e*p + f), which the conversion
    // solves for p. With {0, 10, 0, 0, 0, 1} and raw 25 this is 10*p = 25, so p = 2.5.
    double coeffs[6];
    // Factor and offset, applied directly to the raw value: {2, 1} turns 3 into 2*3 + 1 = 7.
    double linear[2];
    // For verbal tables the raw value is clamped to these limits: 12 becomes 10 with limits 0 and
    // 10. NaN limits clamp nothing, as comparisons with NaN are false.
    double lower, upper;
    double expected; // NaN: expect NaN
    bool physical;
};

const double nan = std::numeric_limits<double>::quiet_NaN();

// In the rows with a pole, (10*p + 1)/p = 10 has no solution, so raw 10 comes back unconverted,
// while raw 11 gives p = 1. For p*p = 4 the negative root is expected. The 64-bit row expects 2^64
// because a double cannot hold 2^64 - 1 and rounds up.
TEST(ConvertMeasurementValue, TableOfCases)
{
    const Case cases[] = {
        {"UBYTE identical", A2L_UBYTE, {0xFF}, A2L_CONV_IDENTICAL, {}, {}, 0, 0, 255.0, false},
        {"SBYTE identical", A2L_SBYTE, {0xFF}, A2L_CONV_IDENTICAL, {}, {}, 0, 0, -1.0, false},
        {"SWORD form", A2L_SWORD, {0xFE, 0xFF}, A2L_CONV_FORM, {}, {}, 0, 0, -2.0, false},
        {"ULONG table", A2L_ULONG, {1, 0, 0, 0x80}, A2L_CONV_TAB_INTP, {}, {}, 0, 0, 2147483649.0, false},
        {"A_UINT64 all ones",
         A2L_A_UINT64,
         {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
         A2L_CONV_TAB_NOINTP,
         {},
         {},
         0,
         0,
         18446744073709551616.0,
         false},
        {"FLOAT32 1.5", A2L_FLOAT32_IEEE, {0x00, 0x00, 0xC0, 0x3F}, A2L_CONV_IDENTICAL, {}, {}, 0, 0, 1.5, false},
        {"FLOAT64 -2", A2L_FLOAT64_IEEE, {0, 0, 0, 0, 0, 0, 0x00, 0xC0}, A2L_CONV_IDENTICAL, {}, {}, 0, 0, -2.0, false},
        {"linear", A2L_UBYTE, {3}, A2L_CONV_LINEAR, {}, {2, 1}, 0, 0, 7.0, true},
        {"rat func reduced", A2L_UBYTE, {25}, A2L_CONV_RAT_FUNC, {0, 10, 0, 0, 0, 1}, {}, 0, 0, 2.5, true},
        {"rat func chosen root", A2L_UBYTE, {4}, A2L_CONV_RAT_FUNC, {1, 0, 0, 0, 0, 1}, {}, 0, 0, -2.0, true},
        // A raw value that no physical value gives (no real root, a pole) stays the raw value, said as raw.
        {"rat func negative discriminant", A2L_UBYTE, {0}, A2L_CONV_RAT_FUNC, {1, 0, 1, 0, 0, 1}, {}, 0, 0, 0.0, false},
        {"rat func pole", A2L_UBYTE, {10}, A2L_CONV_RAT_FUNC, {0, 10, 1, 0, 1, 0}, {}, 0, 0, 10.0, false},
        {"rat func zero over zero", A2L_UBYTE, {10}, A2L_CONV_RAT_FUNC, {0, 10, 0, 0, 1, 0}, {}, 0, 0, 10.0, false},
        {"rat func beside the pole", A2L_UBYTE, {11}, A2L_CONV_RAT_FUNC, {0, 10, 1, 0, 1, 0}, {}, 0, 0, 1.0, true},
        {"rat func asymptote", A2L_UBYTE, {1}, A2L_CONV_RAT_FUNC, {1, 0, 0, 1, 0, -1}, {}, -10, 10, 1.0, false},
        {"verbal above", A2L_UBYTE, {12}, A2L_CONV_TAB_VERB, {}, {}, 0, 10, 10.0, false},
        {"verbal below", A2L_SBYTE, {0xFD}, A2L_CONV_TAB_VERB, {}, {}, 0, 10, 0.0, false},
        {"verbal default limits", A2L_UBYTE, {200}, A2L_CONV_TAB_VERB, {}, {}, 0, 0, 0.0, false},
        {"verbal NaN limit", A2L_UBYTE, {200}, A2L_CONV_TAB_VERB, {}, {}, nan, nan, 200.0, false},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.what);
        StreamingClass_A2L_MEASUREMENT m;
        m.data_type = t.dataType;
        m.lower_limit = t.lower;
        m.upper_limit = t.upper;
        for (int i = 0; i < t.bytes.size(); ++i)
            m.helper_raw_bytes[i] = t.bytes[i];
        StreamingClass_A2L_COMPU_METHOD c;
        c.conversion_type = t.conversion;
        std::copy(t.coeffs, t.coeffs + 6, c.coeffs);
        std::copy(t.linear, t.linear + 2, c.coeffs_linear);
        // A start value that no row expects, so a call that leaves the result unwritten fails.
        double result = 123;
        EXPECT_EQ(convert_measurement_value(m.helper_raw_bytes, 0, &m, &c, &result), t.physical);
        // NaN compares unequal to itself, so EXPECT_EQ could not confirm it.
        if (std::isnan(t.expected)) {
            EXPECT_TRUE(std::isnan(result));
        } else {
            EXPECT_EQ(result, t.expected);
        }
    }
}

TEST(ConvertMeasurementValue, ByteOffsetAndByteOrder)
{
    StreamingClass_A2L_MEASUREMENT m;
    m.data_type = A2L_UWORD;
    m.byte_order = A2L_MSB_FIRST;
    StreamingClass_A2L_COMPU_METHOD c;
    // The value sits at offset 1 between two filler bytes. A wrong offset or order shows at once:
    // little-endian reading would give 0x3412.
    const quint8 bytes[4] = {0xAA, 0x12, 0x34, 0xBB};
    double result = 0;
    EXPECT_FALSE(convert_measurement_value(bytes, 1, &m, &c, &result, 4));
    EXPECT_EQ(result, double(0x1234));
}

TEST(ConvertMeasurementValue, UnknownTypesWarnAndMissingPartsGiveZero)
{
    StreamingClass_A2L_MEASUREMENT m;
    StreamingClass_A2L_COMPU_METHOD c;
    // A non-zero raw byte, so that the zero expected for an unknown conversion cannot be mistaken
    // for the raw value.
    m.helper_raw_bytes[0] = 5;
    double result = 9;
    {
        WarningLog log;
        c.conversion_type = 7;
        EXPECT_FALSE(convert_measurement_value(m.helper_raw_bytes, 0, &m, &c, &result));
        EXPECT_EQ(result, 0.0);
        EXPECT_EQ(warnings(), (QStringList{"!!!!!!!!!!!!!!!", "compu_method->get_conversionType() - landed in default",
                                           "!!!!!!!!!!!!!!!"}));
    }
    {
        WarningLog log;
        // An unknown data type reads as 0 but the conversion still runs, hence 2*0 + 1 = 1 and a
        // physical result.
        m.data_type = 10;
        c.conversion_type = A2L_CONV_LINEAR;
        c.coeffs_linear[0] = 2;
        c.coeffs_linear[1] = 1;
        EXPECT_TRUE(convert_measurement_value(m.helper_raw_bytes, 0, &m, &c, &result));
        EXPECT_EQ(result, 1.0);
        EXPECT_EQ(warnings(), (QStringList{"!!!!!!!!!!!!!!!", "measurement->get_dataType() - landed in default",
                                           "!!!!!!!!!!!!!!!"}));
    }
    {
        WarningLog log;
        // Reset before each call so that a zero left by an earlier one cannot pass. The
        // measurement still has the unknown data type 10, yet no warning is expected, so a null
        // argument has to be caught before the type is looked at.
        result = 9;
        EXPECT_FALSE(convert_measurement_value(m.helper_raw_bytes, 0, &m, nullptr, &result));
        EXPECT_EQ(result, 0.0);
        result = 9;
        EXPECT_FALSE(convert_measurement_value(m.helper_raw_bytes, 0, nullptr, &c, &result));
        EXPECT_EQ(result, 0.0);
        EXPECT_FALSE(convert_measurement_value(m.helper_raw_bytes, 0, &m, &c, nullptr));
        EXPECT_TRUE(warnings().isEmpty());
    }
}

// Unlike an unknown data type, a value that cannot be read skips the conversion: the offset of 5
// is not added and the result is 0, reported as raw.
TEST(ConvertMeasurementValue, UnreadableValuesGiveZeroAndRaw)
{
    StreamingClass_A2L_MEASUREMENT m;
    m.data_type = A2L_ULONG;
    StreamingClass_A2L_COMPU_METHOD c;
    c.conversion_type = A2L_CONV_LINEAR;
    c.coeffs_linear[0] = 1;
    c.coeffs_linear[1] = 5;
    double result = 9;
    m.byte_order = 9; // no reading exists for this code
    EXPECT_FALSE(convert_measurement_value(m.helper_raw_bytes, 0, &m, &c, &result));
    EXPECT_EQ(result, 0.0);
    m.byte_order = A2L_MSB_LAST;
    result = 9;
    // Four bytes from offset 62 would end at 66.
    EXPECT_FALSE(convert_measurement_value(m.helper_raw_bytes, 62, &m, &c, &result)); // beyond the 64 bytes
    EXPECT_EQ(result, 0.0);
}

} // namespace

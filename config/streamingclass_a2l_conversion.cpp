/*
 * Turns the raw bytes of one measurement into a number and, where the method allows it, into a
 * physical value. convert_measurement_value has rawValue pick the extractor for the data type,
 * then applies the method's conversion type. Rational functions go to rat_func_physical, which
 * reports a missing solution as a non-finite number rather than an error. No state is kept between
 * calls.
 */
#include "streamingclass_a2l_conversion.h"

#include "a2l_measurement_extract.h"
#include "streamingclass_a2l_compu.h"
#include "streamingclass_a2l_measurement.h"

#include <QDebug>

#include <cmath>

namespace {
void warnDefault(const char* what)
{
    qWarning("!!!!!!!!!!!!!!!");
    qWarning("%s", what);
    qWarning("!!!!!!!!!!!!!!!");
}

// The raw number of the measurement; false when its bytes cannot be read (unknown byte order, value
// beyond the byte area), in which case no value may be used.
bool rawValue(const quint8* raw, int rawLength, quint8 byteOffset, const StreamingClass_A2L_MEASUREMENT& m, double& x)
{
    switch (m.get_dataType()) {
    case A2L_UBYTE:
    case A2L_UWORD:
    case A2L_ULONG:
    case A2L_A_UINT64: {
        const auto v = extractMeasurementU64(raw, rawLength, byteOffset, &m);
        // A double holds whole numbers exactly only up to 2^53, so larger 64-bit values are
        // rounded: 9007199254740993 becomes 9007199254740992.
        x = double(v.value);
        return v.ok();
    }
    case A2L_SBYTE:
    case A2L_SWORD:
    case A2L_SLONG:
    case A2L_A_INT64: {
        const auto v = extractMeasurementI64(raw, rawLength, byteOffset, &m);
        x = double(v.value);
        return v.ok();
    }
    case A2L_FLOAT32_IEEE: {
        const auto v = extractMeasurementFloat(raw, rawLength, byteOffset, &m);
        x = double(v.value);
        return v.ok();
    }
    case A2L_FLOAT64_IEEE: {
        const auto v = extractMeasurementDouble(raw, rawLength, byteOffset, &m);
        x = v.value;
        return v.ok();
    }
    default:
        warnDefault("measurement->get_dataType() - landed in default");
        x = 0.0;
        return true;
    }
}
} // namespace

// True means *result is a physical value. False does not have to mean failure: *result is then
// either the raw number, possibly clamped, or 0 when nothing could be read or the conversion type
// is unknown.
bool convert_measurement_value(const quint8* raw, quint8 byteOffset, const StreamingClass_A2L_MEASUREMENT* measurement,
                               const StreamingClass_A2L_COMPU_METHOD* method, double* result, int rawLength)
{
    if (!result)
        return false;
    if (!measurement || !method || !raw) {
        *result = 0.0;
        return false;
    }
    double x = 0.0;
    if (!rawValue(raw, rawLength, byteOffset, *measurement, x)) {
        *result = 0.0;
        return false;
    }

    switch (method->get_conversionType()) {
    case A2L_CONV_IDENTICAL:
    case A2L_CONV_FORM:
    case A2L_CONV_TAB_INTP:
    case A2L_CONV_TAB_NOINTP:
        *result = x;
        return false;
    // With coefficients 0.5 and -40, raw 100 gives 10.
    case A2L_CONV_LINEAR:
        *result = method->coeffs_linear[0] * x + method->coeffs_linear[1];
        return true;
    case A2L_CONV_RAT_FUNC: {
        const double p = rat_func_physical(method->coeffs, x, measurement->lower_limit, measurement->upper_limit);
        // A raw value the function gives no physical value for (a pole, no real root) stays raw, said as raw.
        if (!std::isfinite(p)) {
            *result = x;
            return false;
        }
        *result = p;
        return true;
    }
    case A2L_CONV_TAB_VERB: {
        // Stays a raw number, hence the false return, but is held within the limits: with 0 to 3,
        // raw 7 becomes 3.
        double v = x;
        if (v > measurement->upper_limit)
            v = measurement->upper_limit;
        if (measurement->lower_limit > v)
            v = measurement->lower_limit;
        *result = v;
        return false;
    }
    default:
        warnDefault("compu_method->get_conversionType() - landed in default");
        *result = 0.0;
        return false;
    }
}

double rat_func_physical(const double coeffs[6], double raw, double lower, double upper)
{
    const double a = coeffs[0], b = coeffs[1], c = coeffs[2];
    const double d = coeffs[3], e = coeffs[4], f = coeffs[5];
    // raw (d p^2 + e p + f) = a p^2 + b p + c, solved for p: qa p^2 + qb p + qc = 0.
    const double qa = d * raw - a, qb = e * raw - b, qc = f * raw - c;
    // No square term is left, so the equation is linear. With b = 1, f = 10 and the rest 0, raw 5
    // gives qb = -1, qc = 50 and the result 50. If qb is 0 too, the division gives infinity or
    // NaN, which the caller catches.
    if (qa == 0.0)
        return -qc / qb;
    const double root = std::sqrt(qb * qb - 4.0 * qa * qc);
    const double first = (-qb + root) / (2.0 * qa);
    const double second = (-qb - root) / (2.0 * qa);
    const auto within = [&](double p) { return p >= lower && p <= upper; };
    // The second root is taken only if it alone lies within the limits. With a = 1, f = 1 and the
    // rest 0, raw 9 gives -3 and 3; limits 0 to 100 select 3. A negative radicand makes both roots
    // NaN, and NaN is returned.
    return within(second) && !within(first) ? second : first;
}

#pragma once
// Turning the bytes of one measurement into a number, as the live decoding does for every completed value.
// Stateless, allocation-free; the result location is its only output.
#include <QtGlobal>

class StreamingClass_A2L_MEASUREMENT;
class StreamingClass_A2L_COMPU_METHOD;

// Reads the measurement's raw value from raw[byteOffset...] and converts it with the method.
// Returns true when *result is a physical value computed by a formula (LINEAR, RAT_FUNC); false when it
// is the raw value (IDENTICAL, FORM, TAB_INTP, TAB_NOINTP; TAB_VERB limited to the measurement's limits; a
// RAT_FUNC raw value that has no finite physical value, at a pole or without a real root) or 0.0 after an
// error (missing argument, unknown conversion type, a value that cannot be read).
// rawLength is the size of the byte area behind raw: reads never go past it. The live decoding passes a
// measurement's helper_raw_bytes, which is what the default describes.
bool convert_measurement_value(const quint8* raw, quint8 byteOffset, const StreamingClass_A2L_MEASUREMENT* measurement,
                               const StreamingClass_A2L_COMPU_METHOD* method, double* result, int rawLength = 64);

// The physical value of a raw value through a rational function (RAT_FUNC), whose six coefficients a to f give the
// raw value from the physical one: raw = (a p^2 + b p + c) / (d p^2 + e p + f). Of the two roots of a quadratic
// the one within the measurement's limits [lower, upper] is the value (raw = p^2 gives +10 for 100 with limits 0 to
// 65535, -10 with -300 to 0); when both or neither lie within them, the first root.
double rat_func_physical(const double coeffs[6], double raw, double lower, double upper);

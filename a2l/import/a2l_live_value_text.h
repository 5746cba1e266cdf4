#pragma once
// The text of a measurement's live value, written alike by every table and field that shows one: three
// decimals when the live decoding converted the value; for a raw value of a verbal table the text of the
// matching pair or "UNDEFINED:<key>"; otherwise "NC:" for a measurement without conversion and "raw:" for
// the rest, each with three decimals.
#include <QString>
#include <QtGlobal>

class StreamingClass_A2L_COMPU_METHOD;
class StreamingClass_A2L_COMPU_VTAB;
class StreamingClass_A2L_MEASUREMENT;
class StreamingClass_A2L_Module;

// The live value text of m, whose computation method is `method` (may be null). A null QString means no
// text at all: a raw value of a verbal method whose table the module lacks.
QString a2lLiveValueText(const StreamingClass_A2L_Module& module, const StreamingClass_A2L_MEASUREMENT& m,
                         const StreamingClass_A2L_COMPU_METHOD* method);

// The text of a raw value looked up in a verbal table. The key is the value truncated toward zero; a key
// within 32 bits (signed) takes the text of the first pair that has it, or reads "UNDEFINED:" and the key as
// an unsigned 32-bit number (-1 gives 4294967295). NaN, infinities and keys beyond 32 bits match no pair
// and read "UNDEFINED:" with the truncated value in decimal ("nan", "inf" and "-inf" for those).
QString a2lVerbalText(const StreamingClass_A2L_COMPU_VTAB& table, double rawValue);

// The name of the copy of a computation method that the import makes for measurements whose own unit differs
// from the method's: "<method> [<unit>]".
QString a2lUnitMethodName(const QString& method, const QString& unit);
// Whether a measurement's conversion name says it has no conversion: NO_COMPU_METHOD, or its copy for a unit.
bool a2lIsNoComputationMethod(const QString& conversion);

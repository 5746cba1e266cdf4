#pragma once
#include <QString>
#include <QtGlobal>

namespace aim {

// What the CAN ID field of a new module layout accepts: an optional prefix 0x, 0X, x or X and one to eight
// hexadecimal digits of either case.
extern const char* const CanIdPattern;
constexpr quint32 MaxCanId = 0x1FFFFFFF;

// The identifier typed into the field, read as unsigned hexadecimal after the prefix. False, with *id left
// alone, for an empty text, a bare prefix, anything else the pattern refuses, or a value above 0x1FFFFFFF.
bool parse_can_id(const QString& text, quint32* id);

} // namespace aim

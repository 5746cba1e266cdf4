#pragma once
// The rules of a CAN page's transmit panel that need no widgets: which data lengths a frame may have and
// the input mask of the long data field of a CAN FD frame.
#include <QString>

namespace cantx {

constexpr int kClassicMax = 8;
constexpr int kFdMax = 64;

// 12, 16, 20, 24, 32, 48 or 64: the CAN FD lengths above 8.
bool isFdLength(int length);
// A length above 8 that is no CAN FD length, moved to the next valid length below (going down) or above;
// going down from 9 to 11 gives 8.
int snapFdLength(int length, bool goingDown);
// For n bytes: the bytes in groups of eight, each group led by " - ", each byte "HH ", and " - " at the end.
QString fdDataMask(int bytes);

} // namespace cantx

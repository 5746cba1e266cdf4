/*
 * Decides which data lengths a CAN FD frame may take and builds the matching input mask; the
 * length test and the snapping share one ascending table.
 */
#include "can_transmit_rules.h"

namespace cantx {

namespace {
constexpr int kFdLengths[] = {8, 12, 16, 20, 24, 32, 48, 64};
}

bool isFdLength(int length)
{
    for (int v : kFdLengths)
        if (v > kClassicMax && v == length)
            return true;
    return false;
}

int snapFdLength(int length, bool goingDown)
{
    // The first larger entry and the one before it enclose the length: 13 gives 16 going up and 12
    // going down. A length of 64 or more ends at kFdMax.
    for (size_t i = 1; i < sizeof kFdLengths / sizeof kFdLengths[0]; ++i)
        if (length < kFdLengths[i])
            return goingDown ? kFdLengths[i - 1] : kFdLengths[i];
    return kFdMax;
}

QString fdDataMask(int bytes)
{
    QString mask;
    mask.reserve(bytes * 3 + (bytes / 8 + 2) * 3);
    for (int i = 0; i < bytes; ++i) {
        if (i % 8 == 0)
            mask += QLatin1String(" - ");
        mask += QLatin1String("HH ");
    }
    mask += QLatin1String(" - ");
    return mask;
}

} // namespace cantx

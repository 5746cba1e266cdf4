/*
 * Compares CAN acceptance filters field by field and streams each one as a versioned blob of its
 * own.
 */
#include "streamingclass_cfg_can_filter.h"

#include "streaming_frame.h"

namespace {
constexpr qint32 kFilterVersion = 1;
} // namespace

bool operator==(const StreamingClass_Cfg_CAN_Filter& a, const StreamingClass_Cfg_CAN_Filter& b)
{
    // The comparison is literal: two "Dual" filters with id1 and id2 swapped count as different.
    return a.is_29bit == b.is_29bit && a.type == b.type && a.reject == b.reject && a.id1 == b.id1 && a.id2 == b.id2;
}

bool operator!=(const StreamingClass_Cfg_CAN_Filter& a, const StreamingClass_Cfg_CAN_Filter& b)
{
    return !(a == b);
}

QDataStream& operator<<(QDataStream& out, const StreamingClass_Cfg_CAN_Filter& filter)
{
    return recordframe::writeBlob(out, kFilterVersion, [&](QDataStream& s) {
        // This order is the stored layout, and the read below has to follow it.
        s << filter.is_29bit << filter.type << filter.reject << filter.id1 << filter.id2;
    });
}

QDataStream& operator>>(QDataStream& in, StreamingClass_Cfg_CAN_Filter& filter)
{
    return recordframe::readBlob(in, [&](recordframe::Fields& s, qint32) {
        s >> filter.is_29bit >> filter.type >> filter.reject >> filter.id1 >> filter.id2;
    });
}

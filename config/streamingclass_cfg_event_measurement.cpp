/*
 * Streams the event name and the auxiliary supply mode, which is in the blob only from version 2
 * on.
 */
#include "streamingclass_cfg_event_measurement.h"

#include "streaming_frame.h"

namespace {
constexpr qint32 kEventVersion = 2;
} // namespace

QDataStream& operator<<(QDataStream& out, const StreamingClass_Cfg_Event_Measurement& event)
{
    return recordframe::writeBlob(
        out, kEventVersion, [&](QDataStream& s) { s << event.event_measurement_name << event.aux_supply_control; });
}

QDataStream& operator>>(QDataStream& in, StreamingClass_Cfg_Event_Measurement& event)
{
    return recordframe::readBlob(in, [&](recordframe::Fields& s, qint32 version) {
        s >> event.event_measurement_name;
        // The compare is signed, so a negative version matches neither branch and, like version 1,
        // leaves the mode unchanged.
        if (version >= 2)
            s >> event.aux_supply_control;
        else if (version == 0)
            event.aux_supply_control = 0;
    });
}

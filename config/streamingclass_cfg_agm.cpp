/*
 * Copies, compares and streams the settings of the accelerometer, gyroscope and magnetometer unit.
 * Copying and comparing both leave out the on/off switch, so a unit that has just taken over
 * another's settings compares equal to it whatever the two switches say. Streaming does include
 * the switch, and its two operators depend on listing the fields in the same order.
 */
#include "streamingclass_cfg_agm.h"

#include "streaming_frame.h"

#include <algorithm>

namespace {
constexpr qint32 kAgmVersion = 1;
} // namespace

void StreamingClass_Cfg_AGM::copy_settings(const StreamingClass_Cfg_AGM& other)
{
    // The assignment below overwrites every member, so the switch is saved first and put back
    // afterwards.
    const quint8 keep = enabled;
    *this = other;
    enabled = keep;
}

bool operator!=(const StreamingClass_Cfg_AGM& a, const StreamingClass_Cfg_AGM& b)
{
    // mag_skew goes through std::equal because != on two arrays would compare their addresses, not
    // their six values.
    return a.mag_scale_x != b.mag_scale_x || a.mag_scale_y != b.mag_scale_y || a.mag_scale_z != b.mag_scale_z
           || a.mag_offset_x != b.mag_offset_x || a.mag_offset_y != b.mag_offset_y || a.mag_offset_z != b.mag_offset_z
           || !std::equal(std::begin(a.mag_skew), std::end(a.mag_skew), std::begin(b.mag_skew))
           || a.accel_scale != b.accel_scale || a.gyro_scale != b.gyro_scale || a.accel_gyro_rate != b.accel_gyro_rate
           || a.accel_low_pass_filter != b.accel_low_pass_filter || a.accel_high_pass_filter != b.accel_high_pass_filter
           || a.gyro_low_pass_filter != b.gyro_low_pass_filter || a.gyro_high_pass_filter != b.gyro_high_pass_filter;
}

QDataStream& operator<<(QDataStream& out, const StreamingClass_Cfg_AGM& agm)
{
    return recordframe::writeBlob(out, kAgmVersion, [&](QDataStream& s) {
        s << agm.enabled;
        s << agm.mag_scale_x << agm.mag_scale_y << agm.mag_scale_z;
        s << agm.mag_offset_x << agm.mag_offset_y << agm.mag_offset_z;
        for (qint16 skew : agm.mag_skew)
            s << skew;
        s << agm.accel_scale << agm.gyro_scale;
        s << agm.accel_gyro_rate << agm.accel_low_pass_filter << agm.accel_high_pass_filter << agm.gyro_low_pass_filter
          << agm.gyro_high_pass_filter;
    });
}

QDataStream& operator>>(QDataStream& in, StreamingClass_Cfg_AGM& agm)
{
    // The version is ignored: a body of any version is read with this one layout.
    return recordframe::readBlob(in, [&](recordframe::Fields& s, qint32) {
        s >> agm.enabled;
        s >> agm.mag_scale_x >> agm.mag_scale_y >> agm.mag_scale_z;
        s >> agm.mag_offset_x >> agm.mag_offset_y >> agm.mag_offset_z;
        for (qint16& skew : agm.mag_skew)
            s >> skew;
        s >> agm.accel_scale >> agm.gyro_scale;
        s >> agm.accel_gyro_rate >> agm.accel_low_pass_filter >> agm.accel_high_pass_filter >> agm.gyro_low_pass_filter
            >> agm.gyro_high_pass_filter;
    });
}

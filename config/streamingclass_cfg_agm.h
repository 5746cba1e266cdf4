#pragma once
// Settings of the logger's accelerometer / gyroscope / magnetometer unit (AGM); configuration record type 5.
#include <QDataStream>
#include <QtGlobal>

class StreamingClass_Cfg_AGM {
public:
    // Copies every setting except `enabled`.
    void copy_settings(const StreamingClass_Cfg_AGM& other);

    quint8 enabled = 0;
    qint16 mag_scale_x = 4096;
    qint16 mag_scale_y = 4096;
    qint16 mag_scale_z = 4096;
    qint16 mag_offset_x = 0;
    qint16 mag_offset_y = 0;
    qint16 mag_offset_z = 0;
    qint16 mag_skew[6] = {0, 0, 0, 0, 0, 0};
    qint16 accel_scale = 0;     // 0 "2G", 1 "4G", 2 "8G"
    qint16 gyro_scale = 3;      // 0 "32dps" ... 7 "4096dps"
    quint8 accel_gyro_rate = 3; // 0 "1000Hz", 1 "250Hz", 2 "125Hz", 3 "31.25Hz"
    quint8 accel_low_pass_filter = 0;
    quint8 accel_high_pass_filter = 0;
    quint8 gyro_low_pass_filter = 1;
    quint8 gyro_high_pass_filter = 1;
};

// True when any setting except `enabled` differs.
bool operator!=(const StreamingClass_Cfg_AGM& a, const StreamingClass_Cfg_AGM& b);

QDataStream& operator<<(QDataStream& out, const StreamingClass_Cfg_AGM& agm);
QDataStream& operator>>(QDataStream& in, StreamingClass_Cfg_AGM& agm);

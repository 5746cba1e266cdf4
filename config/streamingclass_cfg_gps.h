#pragma once
// The GPS receiver switch and the two spare bytes that the root record streams right after it.
#include <QDataStream>
#include <QtGlobal>

// GPS receiver on or off; configuration record type 4. The conversion makes its "GPS" group only when on.
class StreamingClass_Cfg_GPS {
public:
    quint8 enabled = 0;
};

QDataStream& operator<<(QDataStream& out, const StreamingClass_Cfg_GPS& gps);
QDataStream& operator>>(QDataStream& in, StreamingClass_Cfg_GPS& gps);

// Two bytes between the GPS record and the log trigger. The logger keeps them; this program only carries
// them through (both 0) and has no record type for them.
class StreamingClass_Cfg_BytePair {
public:
    quint8 byte_0 = 0;
    quint8 byte_1 = 0;
};

QDataStream& operator<<(QDataStream& out, const StreamingClass_Cfg_BytePair& pair);
QDataStream& operator>>(QDataStream& in, StreamingClass_Cfg_BytePair& pair);

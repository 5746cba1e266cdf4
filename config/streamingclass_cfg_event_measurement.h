#pragma once
// The event / measurement name written into every log file, and the mode of the auxiliary supply output;
// configuration record type 41.
#include <QDataStream>
#include <QString>
#include <QtGlobal>

class StreamingClass_Cfg_Event_Measurement {
public:
    // The logging page accepts only names matching "[a-zA-Z0-9-._]{0,20}".
    QString event_measurement_name = QStringLiteral("");
    // 0 "always on", 1 "terminal 15 controled", 2 "CAN-0 traffic controlled"
    quint8 aux_supply_control = 0;
};

QDataStream& operator<<(QDataStream& out, const StreamingClass_Cfg_Event_Measurement& event);
// A version-1 blob has no supply mode and leaves it as it was; a missing blob (version 0) sets it to 0.
QDataStream& operator>>(QDataStream& in, StreamingClass_Cfg_Event_Measurement& event);

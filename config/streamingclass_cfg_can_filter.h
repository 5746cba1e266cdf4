#pragma once
// One CAN acceptance filter of a channel, a plain value streamed as its own record blob.
#include <QDataStream>
#include <QList>
#include <QtGlobal>

class StreamingClass_Cfg_CAN_Filter {
public:
    quint8 is_29bit = 0; // 0 "11-Bit", 1 "29-Bit"
    quint8 type = 2;     // 0 "Range" (id1..id2), 1 "Dual" (id1 or id2), 2 "Classic" (id1 with mask id2), 3 "Range T2"
    quint8 reject = 0;   // 0 "Accept", 1 "Reject" on match
    quint32 id1 = 0;
    quint32 id2 = 0;
};

// All five fields equal.
bool operator==(const StreamingClass_Cfg_CAN_Filter& a, const StreamingClass_Cfg_CAN_Filter& b);
bool operator!=(const StreamingClass_Cfg_CAN_Filter& a, const StreamingClass_Cfg_CAN_Filter& b);
// Lists of filters compare with QList's own operators, which give exactly the wanted rule: unequal when
// the lengths differ or two filters at the same position differ. A free operator of our own would only
// make every comparison ambiguous.

QDataStream& operator<<(QDataStream& out, const StreamingClass_Cfg_CAN_Filter& filter);
// Reads all five fields whatever the version.
QDataStream& operator>>(QDataStream& in, StreamingClass_Cfg_CAN_Filter& filter);

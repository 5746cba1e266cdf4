#pragma once
// The layout of one message of an AIM measuring module on a CAN bus, used by the MDF4 conversion.
// Rows are streamed inside the CAN channel record, without a blob of their own.
#include <QDataStream>
#include <QString>
#include <QtGlobal>

class AimMsgMeta {
public:
    qint32 MsgId = 0;                     // "Message ID"
    qint32 msgLength = 0;                 // bytes
    qint32 channelsInMsg = 0;             // "Channel count"
    qint32 samplesInMsg = 0;              // "Sample count"
    quint8 sampleSizeInBytes = 0;         // "Sample size (bytes)"
    quint8 gapBetweenChannelsInBytes = 0; // "Chgap (bytes)"
    bool isSigned = false;                // "Is signed"
    bool isMsbFirst = false;              // "Is MsgFirst": "MSB First (Big Endian)"
    QString name;                         // "Name"
    QString unit;                         // "Unit"
};

bool operator==(const AimMsgMeta& a, const AimMsgMeta& b);
bool operator!=(const AimMsgMeta& a, const AimMsgMeta& b);

// One row as the channel body carries it. The logger's layout repeats `isSigned` after `isMsbFirst`;
// the reader keeps that third boolean as `isSigned`.
void writeAimRow(QDataStream& s, const AimMsgMeta& row);
void readAimRow(QDataStream& s, AimMsgMeta& row);

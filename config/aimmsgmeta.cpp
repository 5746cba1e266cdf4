/*
 * Compares AIM message rows and streams them inside a larger record. A row carries no length or
 * version of its own, so writer and reader stay in step only by naming the same fields in the same
 * order with the same types.
 */
#include "aimmsgmeta.h"

#include "streaming_frame.h"

bool operator==(const AimMsgMeta& a, const AimMsgMeta& b)
{
    return a.MsgId == b.MsgId && a.msgLength == b.msgLength && a.channelsInMsg == b.channelsInMsg
           && a.samplesInMsg == b.samplesInMsg && a.sampleSizeInBytes == b.sampleSizeInBytes
           && a.gapBetweenChannelsInBytes == b.gapBetweenChannelsInBytes && a.isSigned == b.isSigned
           && a.isMsbFirst == b.isMsbFirst && a.name == b.name && a.unit == b.unit;
}

bool operator!=(const AimMsgMeta& a, const AimMsgMeta& b)
{
    return !(a == b);
}

void writeAimRow(QDataStream& s, const AimMsgMeta& row)
{
    s << row.MsgId << row.msgLength << row.channelsInMsg << row.samplesInMsg;
    s << row.sampleSizeInBytes << row.gapBetweenChannelsInBytes;
    s << row.isSigned << row.isMsbFirst << row.isSigned;
    s << row.name << row.unit;
}

void readAimRow(QDataStream& s, AimMsgMeta& row)
{
    bool firstSigned = false;
    s >> row.MsgId >> row.msgLength >> row.channelsInMsg >> row.samplesInMsg;
    s >> row.sampleSizeInBytes >> row.gapBetweenChannelsInBytes;
    // The first boolean is read just to move the stream on; for a signed, little-endian row the
    // three are true, false, true.
    s >> firstSigned >> row.isMsbFirst >> row.isSigned;
    recordframe::readText(s, row.name);
    recordframe::readText(s, row.unit);
}

// Live decoding of a CAN channel's DBC signals from received frames.
#include "streamingclass_cfg_can.h"

#include "bitextract.h"
#include "can_msg_class.h"

#include <QHash>
#include <QVector>

namespace {

// A message: its identifier and whether it is a 29-bit one.
quint64 liveMessageKey(bool extended, quint32 id)
{
    return (quint64(extended ? 1 : 0) << 32) | id;
}

// The physical value of one signal, or false when its byte order or value kind has no decoding or its bits
// reach past the frame's `length` data bytes.
bool decode(const StreamingClass_DBC_Signal& s, const uint8_t* data, int32_t length, double* value)
{
    double raw = 0.0;
    switch (s.valueType) {
    case 0: {
        const auto v = extractRawU64(data, length, s.startBit, s.bitLength, s.byteOrder);
        if (!v)
            return false;
        raw = double(v.value);
        break;
    }
    case 1: {
        const auto v = extractRawI64(data, length, s.startBit, s.bitLength, s.byteOrder);
        if (!v)
            return false;
        raw = double(v.value);
        break;
    }
    case 2: {
        const auto v = extractRawFloat(data, length, s.startBit, s.bitLength, s.byteOrder);
        if (!v)
            return false;
        raw = double(v.value);
        break;
    }
    case 3: {
        const auto v = extractRawDouble(data, length, s.startBit, s.bitLength, s.byteOrder);
        if (!v)
            return false;
        raw = v.value;
        break;
    }
    default:
        return false; // no reader of this program produces another value kind
    }
    *value = raw * s.factor + s.offset;
    return true;
}

} // namespace

QList<StreamingClass_DBC_Signal*> StreamingClass_Cfg_CAN::extract_dbc_live_values(const QList<CAN_Msg_Class*>& frames)
{
    QList<StreamingClass_DBC_Signal*> decoded;
    if (frames.isEmpty())
        return decoded;

    // The Live signals by message, each message's signals in list order. Built once per batch, so a batch
    // costs one pass over the signals plus one lookup per frame rather than a walk of the list per frame.
    QHash<quint64, QVector<StreamingClass_DBC_Signal*>> byMessage;
    for (StreamingClass_DBC_Signal* s : qAsConst(dbc_signals)) {
        if ((s->flags & StreamingClass_DBC_Signal::kFlagLive) != 0)
            byMessage[liveMessageKey(s->isExtended != 0, s->msgId)].append(s);
    }
    if (byMessage.isEmpty())
        return decoded;
    // A message's switch says which of its multiplexed signals a frame carries. It is never a row of the
    // signal table, so nobody ticks it Live: it counts as Live for the Live signals of its message.
    for (StreamingClass_DBC_Signal* s : qAsConst(dbc_signals)) {
        if (s->muxType != DBC_MUX_SWITCH || (s->flags & StreamingClass_DBC_Signal::kFlagLive) != 0)
            continue;
        const auto it = byMessage.find(liveMessageKey(s->isExtended != 0, s->msgId));
        if (it != byMessage.end())
            it->append(s);
    }

    for (const CAN_Msg_Class* frame : frames) {
        if (!frame)
            continue;
        const auto it = byMessage.constFind(liveMessageKey(frame->extended_id != 0, frame->id));
        if (it == byMessage.constEnd())
            continue;
        const QVector<StreamingClass_DBC_Signal*>& matching = it.value();
        // Only the bytes the frame carried: a signal that reaches past them was not sent and gets no value
        // (the rest of the 64-byte area is zero padding, not data).
        const uint8_t* data = frame->data;
        const int32_t length = qMin<int32_t>(frame->length, CAN_Msg_Class::DataCapacity);

        bool haveMux = false;
        quint64 muxValue = 0;
        for (const StreamingClass_DBC_Signal* s : matching) {
            if (s->muxType != DBC_MUX_SWITCH)
                continue;
            const auto v = extractRawU64(data, length, s->startBit, s->bitLength, s->byteOrder);
            if (v) {
                haveMux = true;
                muxValue = v.value;
            }
        }

        for (StreamingClass_DBC_Signal* s : matching) {
            if (s->muxType == DBC_MUX_MULTIPLEXED) {
                if (!haveMux || quint32(muxValue) != quint32(s->muxValue))
                    continue;
            } else if (s->muxType != DBC_MUX_NONE) {
                continue; // the switch itself, or a role no reader produces
            }
            double value = 0.0;
            if (!decode(*s, data, length, &value))
                continue;
            s->value = value;
            decoded.append(s);
        }
    }
    return decoded;
}

// Live decoding of a CAN channel's DBC signals from received frames.
#include "streamingclass_cfg_can.h"

#include "bitextract.h"
#include "can_msg_class.h"

namespace {

bool isLiveSignalOf(const StreamingClass_DBC_Signal& s, const CAN_Msg_Class& frame)
{
    return (s.flags & StreamingClass_DBC_Signal::kFlagLive) != 0 && s.msgId == frame.id
        && quint8(s.isExtended != 0 ? 1 : 0) == quint8(frame.extended_id != 0 ? 1 : 0);
}

// The physical value of one signal, or false when its byte order or value kind has no decoding.
bool decode(const StreamingClass_DBC_Signal& s, const uint8_t* data, double* value)
{
    double raw = 0.0;
    switch (s.valueType) {
    case 0: {
        const auto v = extractRawU64(data, CAN_Msg_Class::DataCapacity, s.startBit, s.bitLength, s.byteOrder);
        if (!v)
            return false;
        raw = double(v.value);
        break;
    }
    case 1: {
        const auto v = extractRawI64(data, CAN_Msg_Class::DataCapacity, s.startBit, s.bitLength, s.byteOrder);
        if (!v)
            return false;
        raw = double(v.value);
        break;
    }
    case 2: {
        const auto v = extractRawFloat(data, CAN_Msg_Class::DataCapacity, s.startBit, s.bitLength, s.byteOrder);
        if (!v)
            return false;
        raw = double(v.value);
        break;
    }
    case 3: {
        const auto v = extractRawDouble(data, CAN_Msg_Class::DataCapacity, s.startBit, s.bitLength, s.byteOrder);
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

QList<StreamingClass_DBC_Signal*>
StreamingClass_Cfg_CAN::extract_dbc_live_values(const QList<CAN_Msg_Class*>& frames)
{
    QList<StreamingClass_DBC_Signal*> decoded;
    for (const CAN_Msg_Class* frame : frames) {
        if (!frame)
            continue;
        // The whole 64-byte data area is read, as the logger's frames lay it out; bytes past the frame's
        // length are zero.
        const uint8_t* data = frame->data;

        bool haveMux = false;
        quint64 muxValue = 0;
        for (const StreamingClass_DBC_Signal* s : qAsConst(dbc_signals)) {
            if (s->muxType != DBC_MUX_SWITCH || !isLiveSignalOf(*s, *frame))
                continue;
            const auto v = extractRawU64(data, CAN_Msg_Class::DataCapacity, s->startBit, s->bitLength, s->byteOrder);
            if (v) {
                haveMux = true;
                muxValue = v.value;
            }
        }

        for (StreamingClass_DBC_Signal* s : qAsConst(dbc_signals)) {
            if (s->muxType == DBC_MUX_SWITCH || !isLiveSignalOf(*s, *frame))
                continue;
            if (s->muxType == DBC_MUX_MULTIPLEXED && (!haveMux || quint32(muxValue) != quint32(s->muxValue)))
                continue;
            if (s->muxType != DBC_MUX_NONE && s->muxType != DBC_MUX_MULTIPLEXED)
                continue;
            double value = 0.0;
            if (!decode(*s, data, &value))
                continue;
            s->value = value;
            decoded.append(s);
        }
    }
    return decoded;
}

#include "sim_config_store.h"

#include "config_record_types.h"
#include "streaming_frame.h"
#include "terminalstruct.h"

namespace {
template <class Record>
QByteArray restream_record(Record& record, const QByteArray& payload)
{
    QDataStream in(payload);
    recordframe::prepareStream(in);
    in >> record;
    QByteArray out;
    QDataStream os(&out, QIODevice::WriteOnly);
    recordframe::prepareStream(os);
    os << record;
    return out;
}
} // namespace

QByteArray SimConfigStore::store_can_or_ethernet(int type, const QByteArray& payload)
{
    if (cfgrecord::isCanType(type))
        return restream_record(terminal->cfg_can[size_t(type - cfgrecord::TYPE_CAN_FIRST)], payload);
    if (type == cfgrecord::TYPE_ETHERNET)
        return restream_record(terminal->cfg_ethernet, payload);
    return QByteArray();
}

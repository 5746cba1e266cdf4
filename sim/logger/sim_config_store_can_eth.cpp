#include "sim_config_store.h"

#include "config_record_types.h"
#include "streaming_frame.h"
#include "terminalstruct.h"

QByteArray SimConfigStore::store_can_or_ethernet(int type, const QByteArray& payload)
{
    if (cfgrecord::isCanType(type))
        return restream(terminal->cfg_can[size_t(type - cfgrecord::TYPE_CAN_FIRST)], payload);
    if (type == cfgrecord::TYPE_ETHERNET)
        return restream(terminal->cfg_ethernet, payload);
    return QByteArray();
}

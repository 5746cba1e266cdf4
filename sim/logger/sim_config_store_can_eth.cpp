#include "sim_config_store.h"

#include "config_record_types.h"

// Until the configuration model holds the CAN and Ethernet records they are echoed as they came.
QByteArray SimConfigStore::store_can_or_ethernet(int type, const QByteArray& payload)
{
    if (cfgrecord::isCanType(type) || type == cfgrecord::TYPE_ETHERNET)
        return payload;
    return QByteArray();
}

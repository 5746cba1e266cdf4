/*
 * Stores the record types that store() passes on: CAN records by channel index, and the Ethernet
 * record, whose activation byte a knob may replace. Other types give an empty array.
 */
#include "sim_config_store.h"

#include "config_record_types.h"
#include "sim_knobs.h"
#include "streaming_frame.h"
#include "terminalstruct.h"

QByteArray SimConfigStore::store_can_or_ethernet(int type, const QByteArray& payload, const SimKnobs* knobs)
{
    if (cfgrecord::isCanType(type))
        return restream(terminal->cfg_can[size_t(type - cfgrecord::TYPE_CAN_FIRST)], payload);
    if (type == cfgrecord::TYPE_ETHERNET) {
        StreamingClass_Cfg_Ethernet& eth = terminal->cfg_ethernet;
        QByteArray stored = restream(eth, payload);
        if (knobs && knobs->eth_hsfz_activation >= 0) {
            // A logger that answers the activation its own way (still waiting, say).
            eth.get_a2l_module().set_hsfz_activation(quint8(knobs->eth_hsfz_activation));
            // Serialised again, because the bytes from restream() were made before the activation
            // was replaced.
            stored = recordframe::toBytes(eth);
        }
        return stored;
    }
    return QByteArray();
}

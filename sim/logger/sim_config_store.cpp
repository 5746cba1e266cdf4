/*
 * Keeps the logger's configuration in one TerminalStruct and routes each typed record to the part
 * its type number selects. The chosen part is read from the payload and serialised again, and
 * those bytes are the echo; types not matched in store() go on to store_can_or_ethernet().
 */
#include "sim_config_store.h"

#include "config_record_types.h"
#include "streaming_frame.h"
#include "terminalstruct.h"

SimConfigStore::SimConfigStore() : terminal(new TerminalStruct(QStringLiteral("Simulated Logger")))
{
    // A few values that differ from the program's defaults, so that a configuration taken from this logger
    // is told apart from a fresh one.
    terminal->cfg_gps.enabled = 1;
    terminal->cfg_event_measurement.event_measurement_name = QStringLiteral("SIM_EVENT");
    terminal->cfg_rs485[0].voltage_lvl = 12000;
    terminal->cfg_ethercat[0].sample_rate = 250;
}

SimConfigStore::~SimConfigStore()
{
    // The header only declares TerminalStruct, so the delete belongs here, where the full type is
    // included.
    delete terminal;
}

QByteArray SimConfigStore::store(int type, const QByteArray& payload, const SimKnobs* knobs)
{
    TerminalStruct& t = *terminal;
    ++stored;
    if (type == cfgrecord::TYPE_TERMINAL_STRUCT)
        return restream(t, payload);
    if (type == cfgrecord::TYPE_GPS)
        return restream(t.cfg_gps, payload);
    if (type == cfgrecord::TYPE_AGM)
        return restream(t.cfg_agm, payload);
    if (type == cfgrecord::TYPE_LOG_TRIGGER)
        return restream(t.cfg_log_trigger, payload);
    if (type == cfgrecord::TYPE_EVENT_MEASUREMENT)
        return restream(t.cfg_event_measurement, payload);
    // The check must come first: it keeps the distance from the first RS485 type usable as an
    // array index.
    if (cfgrecord::isRs485Type(type))
        return restream(t.cfg_rs485[size_t(type - cfgrecord::TYPE_RS485_FIRST)], payload);
    if (cfgrecord::isEtherCatType(type))
        return restream(t.cfg_ethercat[size_t(type - cfgrecord::TYPE_ETHERCAT_FIRST)], payload);
    return store_can_or_ethernet(type, payload, knobs);
}

QByteArray SimConfigStore::whole() const
{
    return recordframe::toBytes(*terminal);
}

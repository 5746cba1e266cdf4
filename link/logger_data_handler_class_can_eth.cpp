// The CAN channel and Ethernet records of the working configuration: their receive path, their typed writes
// and the offline limit of the DBC acceptance filters.
#include "logger_data_handler_class.h"

#include "config_record_types.h"
#include "streaming_frame.h"
#include "terminalstruct.h"

#include <QDebug>

// Moves CAN and Ethernet records between the byte stream and terminal_struct. On the way in, the
// record type picks the member to overwrite and the signals that follow. On the way out, a
// single-field write changes the stored record just long enough to serialize it, puts the old
// value back and hands the bytes to write_record. A false result from the receive function means
// the type is neither CAN nor Ethernet and nothing was read from the stream, so the caller can go
// on testing other types.
bool Logger_Data_Handler_Class::receive_can_or_ethernet_record(int type, QDataStream& in)
{
    if (cfgrecord::isCanType(type)) {
        // The offset within the CAN type range is the array index: TYPE_CAN_FIRST + 2 lands in
        // cfg_can[2]. The type test must come first, since a negative offset cast to size_t would
        // become a huge index.
        const int channel = type - cfgrecord::TYPE_CAN_FIRST;
        in >> terminal_struct->cfg_can[size_t(channel)];
        emit signal_update_cfg_can(channel);
        // cfg_log_trigger is not changed here, yet its listeners are told as well, so they refresh
        // after a CAN change too.
        emit signal_update_cfg_logtrigger();
        return true;
    }
    if (type == cfgrecord::TYPE_ETHERNET) {
        in >> terminal_struct->cfg_ethernet;
        emit signal_update_cfg_ethernet(0);
        return true;
    }
    return false;
}

// A negative channel means every CAN channel. A channel of 0 or more is used directly as an index
// and must lie within cfg_can.
void Logger_Data_Handler_Class::limit_can_dbc_filters(int channel)
{
    if (channel >= 0) {
        terminal_struct->cfg_can[size_t(channel)].limit_dbc_filters();
        return;
    }
    for (StreamingClass_Cfg_CAN& can : terminal_struct->cfg_can)
        can.limit_dbc_filters();
}

// The logger gets the whole record, not just the flag, so the stored record serves as the template
// for the other fields.
void Logger_Data_Handler_Class::cmd_write_can_enabled(int channel, uint8_t enabled)
{
    auto& rec = terminal_struct->cfg_can[size_t(channel)];
    const quint8 saved = rec.can_enabled;
    rec.can_enabled = enabled;
    const QByteArray bytes = recordframe::toBytes(rec);
    // Restored before write_record runs, so that call already finds the configuration with its old
    // value.
    rec.can_enabled = saved;
    qDebug().noquote() << "cmd_write_can_enabled - serialized data lenth:" << bytes.size();
    write_record(cfgrecord::canType(channel), bytes);
}

// The flag sits in the A2L module inside the CAN record, so the complete CAN record of the channel
// is sent under its CAN type.
void Logger_Data_Handler_Class::cmd_write_ccp_xcp_enabled(int channel, uint8_t enabled)
{
    auto& module = terminal_struct->cfg_can[size_t(channel)].a2l_module;
    const quint8 saved = module.get_enabled();
    module.set_enabled(enabled);
    const QByteArray bytes = recordframe::toBytes(terminal_struct->cfg_can[size_t(channel)]);
    module.set_enabled(saved);
    write_record(cfgrecord::canType(channel), bytes);
}

// Sends the caller's record as it is; the stored one is neither read nor changed here.
void Logger_Data_Handler_Class::cmd_write_can_cfg(int channel, const StreamingClass_Cfg_CAN& record)
{
    write_record(cfgrecord::canType(channel), recordframe::toBytes(record));
}

// index only shifts the record type; the bytes come from the one cfg_ethernet whatever its value.
// Index 0 gives TYPE_ETHERNET, the type the receive function takes.
void Logger_Data_Handler_Class::cmd_write_eth_module_selection(int index, uint8_t selection)
{
    qDebug().noquote() << "Logger_Data_Handler_Class::cmd_write_eth_module_selection() - selection: t:" << selection;
    auto& rec = terminal_struct->cfg_ethernet;
    const quint8 saved = rec.get_module_selection();
    rec.set_module_selection(selection);
    const QByteArray bytes = recordframe::toBytes(rec);
    rec.set_module_selection(saved);
    qDebug().noquote() << "cmd_write_eth_module_selection - serialized data lenth:" << bytes.size();
    write_record(cfgrecord::TYPE_ETHERNET + index, bytes);
}

void Logger_Data_Handler_Class::cmd_write_eth_xcp_enabled(int index, uint8_t enabled)
{
    auto& module = terminal_struct->cfg_ethernet.get_a2l_module();
    const quint8 saved = module.get_enabled();
    module.set_enabled(enabled);
    const QByteArray bytes = recordframe::toBytes(terminal_struct->cfg_ethernet);
    module.set_enabled(saved);
    write_record(cfgrecord::TYPE_ETHERNET + index, bytes);
}

void Logger_Data_Handler_Class::cmd_write_eth_tunneling_enabled(int index, uint8_t enabled)
{
    auto& hsfz = terminal_struct->cfg_ethernet.get_hsfz_cfg();
    const bool saved = hsfz.get_tunneling_enabled();
    // Any non-zero value counts as on, so 2 is stored as true.
    hsfz.set_tunneling_enabled(enabled != 0);
    const QByteArray bytes = recordframe::toBytes(terminal_struct->cfg_ethernet);
    hsfz.set_tunneling_enabled(saved);
    write_record(cfgrecord::TYPE_ETHERNET + index, bytes);
}

void Logger_Data_Handler_Class::cmd_write_eth_mirroring_enabled(int index, uint8_t enabled)
{
    auto& hsfz = terminal_struct->cfg_ethernet.get_hsfz_cfg();
    const bool saved = hsfz.get_mirroring_enabled();
    hsfz.set_mirroring_enabled(enabled != 0);
    const QByteArray bytes = recordframe::toBytes(terminal_struct->cfg_ethernet);
    hsfz.set_mirroring_enabled(saved);
    write_record(cfgrecord::TYPE_ETHERNET + index, bytes);
}

void Logger_Data_Handler_Class::cmd_write_eth_cfg(int index, const StreamingClass_Cfg_Ethernet& record)
{
    write_record(cfgrecord::TYPE_ETHERNET + index, recordframe::toBytes(record));
}

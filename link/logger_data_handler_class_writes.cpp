// The typed record writes. With a logger the record goes out and the working configuration changes only when
// the logger sends it back; without one the same bytes go straight into the receive path. Field writes set
// the new value only for the moment of streaming and put the old one back at once.
#include "logger_data_handler_class.h"

#include "cmd_handler_class.h"
#include "config_record_types.h"
#include "streaming_frame.h"
#include "terminalstruct.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QFile>

namespace {
// Streams `record` with `field` set to `value`, then puts the old value back.
template <class Record, class Field, class Value>
QByteArray stream_with(const Record& record, Field& field, Value value)
{
    // `field` must be a part of `record`: toBytes reads the changed value through `record`,
    // although that reference is const. The copy is taken before the change, so the record ends as
    // it began and the new value lives on only in the returned bytes.
    const Field saved = field;
    field = Field(value);
    QByteArray bytes = recordframe::toBytes(record);
    field = saved;
    return bytes;
}

void debug_size(const char* what, const QByteArray& bytes)
{
    qDebug().noquote() << what << bytes.size();
}
} // namespace

// With the socket connected the result is that of the transfer. Offline it is true once the bytes
// have gone through the receive path; while a lost link is still being wound up it is false, with
// nothing sent or applied.
bool Logger_Data_Handler_Class::write_record(int type, const QByteArray& payload)
{
    if (cmd_handler->is_socket_connected())
        return cmd_handler->send_streaming_prot(type, payload, timeouts.record_ms);
    // Still taken for connected (the end of the connection is being told): the record is not for the offline
    // configuration, and it cannot reach the logger.
    if (logger_connected && command_link_lost())
        return false;
    fake_streaming_prot_transfer(type, payload);
    return true;
}

void Logger_Data_Handler_Class::fake_streaming_prot_transfer(int type, const QByteArray& payload)
{
    // The record is taken in before the follow-up steps, so that they act on the configuration as
    // it stands after the write.
    slot_streaming_prot_received(type, payload);
    if (type == cfgrecord::TYPE_TERMINAL_STRUCT) {
        limit_can_dbc_filters(-1);
    } else if (cfgrecord::isCanType(type)) {
        // The distance from the first CAN type is the 0-based index: TYPE_CAN_FIRST itself gives
        // 0. The whole terminal struct belongs to no single CAN record and passes -1 instead.
        limit_can_dbc_filters(type - cfgrecord::TYPE_CAN_FIRST);
    } else if (cfgrecord::isRs485Type(type)) {
        // One RS485 record clears the TED infos of each port, not just those of the port written.
        for (StreamingClass_Cfg_RS485& rs485 : terminal_struct->cfg_rs485)
            rs485.clear_ted_infos();
    } else if (cfgrecord::isEtherCatType(type)) {
        qDebug().noquote() << "Fake Transfer Triggered from EtherCAT";
    } else if (type == cfgrecord::TYPE_ETHERNET) {
        qDebug().noquote() << "Fake Transfer Triggered from Ethernet";
    }
}

bool Logger_Data_Handler_Class::cmd_write_terminal_struct()
{
    // The working configuration itself is streamed, so a change made in it beforehand goes out
    // too.
    return write_record(cfgrecord::TYPE_TERMINAL_STRUCT, recordframe::toBytes(*terminal_struct));
}

void Logger_Data_Handler_Class::cmd_write_gps_enabled(uint8_t enabled)
{
    // The whole GPS record goes out with one field changed; its other fields travel with the
    // values of the working configuration. The result of write_record is dropped here, so the
    // caller gets no word of a failed transfer.
    auto& rec = terminal_struct->cfg_gps;
    const QByteArray bytes = stream_with(rec, rec.enabled, enabled);
    debug_size("cmd_write_gps_enabled - serialized data lenth:", bytes);
    write_record(cfgrecord::TYPE_GPS, bytes);
}

void Logger_Data_Handler_Class::cmd_write_agm_enabled(uint8_t enabled)
{
    auto& rec = terminal_struct->cfg_agm;
    const QByteArray bytes = stream_with(rec, rec.enabled, enabled);
    debug_size("cmd_write_agm_enabled - serialized data lenth:", bytes);
    write_record(cfgrecord::TYPE_AGM, bytes);
}

void Logger_Data_Handler_Class::cmd_write_agm_cfg(const StreamingClass_Cfg_AGM& record)
{
    // The caller's record replaces all fields, `enabled` included, so it has to be filled
    // completely and not just where it differs.
    write_record(cfgrecord::TYPE_AGM, recordframe::toBytes(record));
}

void Logger_Data_Handler_Class::cmd_write_logtrigger_cfg(const StreamingClass_Cfg_LogTrigger& record)
{
    qDebug().noquote() << "cmd_write_logtrigger_cfg";
    write_record(cfgrecord::TYPE_LOG_TRIGGER, recordframe::toBytes(record));
}

void Logger_Data_Handler_Class::cmd_write_event_measurement_name(const StreamingClass_Cfg_Event_Measurement& record)
{
    // The aux supply control lies in this same record, so the caller's copy must carry the wanted
    // aux_supply_control besides the name.
    write_record(cfgrecord::TYPE_EVENT_MEASUREMENT, recordframe::toBytes(record));
}

void Logger_Data_Handler_Class::cmd_write_aux_supply_control(uint8_t control)
{
    auto& rec = terminal_struct->cfg_event_measurement;
    const QByteArray bytes = stream_with(rec, rec.aux_supply_control, control);
    debug_size("cmd_write_aux_supply_control - serialized data lenth:", bytes);
    write_record(cfgrecord::TYPE_EVENT_MEASUREMENT, bytes);
}

void Logger_Data_Handler_Class::cmd_write_rs485_supply_out_enabled(int port, uint8_t enabled)
{
    // `port` is used as an index without a check and must lie within cfg_rs485. The same number
    // picks the record type below, which keeps the bytes and their type on one port.
    auto& rec = terminal_struct->cfg_rs485[size_t(port)];
    const QByteArray bytes = stream_with(rec, rec.supply_out_enabled, enabled);
    debug_size("cmd_write_rs485_supply_out_enabled - serialized data lenth:", bytes);
    write_record(cfgrecord::rs485Type(port), bytes);
}

void Logger_Data_Handler_Class::cmd_write_rs485_voltage_lvl(int port, int16_t level)
{
    auto& rec = terminal_struct->cfg_rs485[size_t(port)];
    const QByteArray bytes = stream_with(rec, rec.voltage_lvl, level);
    debug_size("cmd_write_rs485_voltage_lvl - serialized data lenth:", bytes);
    write_record(cfgrecord::rs485Type(port), bytes);
}

void Logger_Data_Handler_Class::cmd_write_n5tap_enabled(int port, uint8_t enabled)
{
    // The N5TAP settings are nested in the port's RS485 record, so its supply and voltage settings
    // are sent along unchanged.
    auto& rec = terminal_struct->cfg_rs485[size_t(port)];
    const QByteArray bytes = stream_with(rec, rec.n5tap_cfg.enabled, enabled);
    debug_size("cmd_write_n5tap_enabled - serialized data lenth:", bytes);
    write_record(cfgrecord::rs485Type(port), bytes);
}

void Logger_Data_Handler_Class::cmd_write_n5tap_mode(int port, uint8_t mode, uint8_t sampleRate, int32_t value)
{
    auto& rec = terminal_struct->cfg_rs485[size_t(port)];
    auto& n5 = rec.n5tap_cfg;
    // stream_with changes a single field, but mode, sample rate and value have to reach the logger
    // in one record; separate writes would pass through mixed settings.
    const auto saved_mode = n5.mode;
    const auto saved_rate = n5.sample_rate;
    const auto saved_value = n5.value;
    n5.mode = mode;
    n5.sample_rate = sampleRate;
    n5.value = value;
    const QByteArray bytes = recordframe::toBytes(rec);
    // The old values are back before write_record runs: offline that call applies the bytes to the
    // configuration, and restoring afterwards would undo the write.
    n5.mode = saved_mode;
    n5.sample_rate = saved_rate;
    n5.value = saved_value;
    debug_size("cmd_write_n5tap_mode - serialized data lenth:", bytes);
    write_record(cfgrecord::rs485Type(port), bytes);
}

void Logger_Data_Handler_Class::cmd_write_ethercat_enabled(int index, uint8_t enabled)
{
    // `index` has to lie within cfg_ethercat, as the ports do within cfg_rs485.
    auto& rec = terminal_struct->cfg_ethercat[size_t(index)];
    const QByteArray bytes = stream_with(rec, rec.enabled, enabled);
    debug_size("cmd_write_ethercat_enabled - serialized data lenth:", bytes);
    write_record(cfgrecord::etherCatType(index), bytes);
}

void Logger_Data_Handler_Class::cmd_write_ethercat_sample_rate(int index, uint16_t rate)
{
    auto& rec = terminal_struct->cfg_ethercat[size_t(index)];
    const QByteArray bytes = stream_with(rec, rec.sample_rate, rate);
    debug_size("cmd_write_ethercat_sample_rate - serialized data lenth:", bytes);
    write_record(cfgrecord::etherCatType(index), bytes);
}

void Logger_Data_Handler_Class::cmd_write_ethercat_cfg(int index, const StreamingClass_Cfg_EtherCAT& record)
{
    // Here `index` only picks the record type; the working record is not read.
    write_record(cfgrecord::etherCatType(index), recordframe::toBytes(record));
}

bool Logger_Data_Handler_Class::cmd_send_update_file()
{
    // Unlike write_record there is no offline path: without a connection the call ends before the
    // image is read.
    if (!is_connected())
        return false;
    QFile image(update_image_path);
    if (!image.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = image.readAll();
    image.close();

    // The image is sent unchanged, but only when it is the image its manifest describes: the size and the
    // SHA-256 must match. A build without a real image (a placeholder) has no matching manifest and so never
    // sends anything to a logger.
    QFile manifest(update_manifest_path);
    // These defaults fail the check below, so a manifest that is missing or lacks a line stops the
    // transfer. A size that is no number becomes 0 and is refused as well; when a key is repeated,
    // its last line counts.
    qint64 size = -1;
    QByteArray sha256;
    if (manifest.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : manifest.readAll().split('\n')) {
            const QByteArray l = line.trimmed();
            if (l.startsWith("size="))
                size = l.mid(5).toLongLong();
            else if (l.startsWith("sha256="))
                sha256 = QByteArray::fromHex(l.mid(7));
        }
    }
    // The cheap comparisons come first, so the hash is computed only once the sizes agree. 64 hex
    // digits give the 32 bytes asked for, and an empty image is refused even if the manifest says
    // size=0.
    if (size <= 0 || bytes.size() != size || sha256.size() != 32
        || QCryptographicHash::hash(bytes, QCryptographicHash::Sha256) != sha256) {
        qWarning().noquote() << "cmd_send_update_file: the firmware image" << update_image_path
                             << "fails its size or checksum check and is not sent";
        return false;
    }
    // The bytes sent are the ones checked above, from memory; the file is not read a second time.
    return cmd_handler->send_streaming_prot(cfgrecord::TYPE_FIRMWARE_IMAGE, bytes, timeouts.record_ms);
}

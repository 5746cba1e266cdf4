// The working configuration: its receive path (records from the logger, or offline the facade's own writes),
// and the configuration file operations.
#include "logger_data_handler_class.h"

#include "config_record_types.h"
#include "streaming_frame.h"
#include "terminalstruct.h"

#include <QDebug>

// Holds the working configuration, terminal_struct, from its creation to its deletion and fills it
// from records or from a file. Each accepted record is read straight into the member its type
// stands for, and a signal then tells the pages what to refresh. init_configuration has to run
// first and release_configuration last, because the functions between them dereference the pointer
// without a test.
void Logger_Data_Handler_Class::init_configuration()
{
    terminal_struct = new TerminalStruct(QStringLiteral("MASTER - Local"));
    qDebug() << "INITIAL Stream Term-Addr:" << static_cast<void*>(terminal_struct);
}

// Resetting the pointer makes a second call harmless, since deleting null does nothing.
void Logger_Data_Handler_Class::release_configuration()
{
    delete terminal_struct;
    terminal_struct = nullptr;
}

bool Logger_Data_Handler_Class::save_cfg_to_file(const QString& path)
{
    return TerminalStruct::write_to_file(path, *terminal_struct);
}

bool Logger_Data_Handler_Class::load_cfg_from_file(const QString& path)
{
    const bool ok = TerminalStruct::read_from_file(path, *terminal_struct);
    // Emitted even when reading failed, so the pages show whatever the structure now holds; only
    // the return value tells success from failure.
    emit signal_full_update();
    return ok;
}

void Logger_Data_Handler_Class::slot_streaming_prot_received(int type, const QByteArray& payload)
{
    QDataStream in(payload);
    // Has to come before the first read, because stream settings affect only what is read after
    // them.
    recordframe::prepareStream(in);
    qDebug().noquote() << "slot_streaming_prot_received TYPE:" << type;

    if (type == cfgrecord::TYPE_TERMINAL_STRUCT) {
        in >> *terminal_struct;
        emit signal_full_update();
    } else if (type == cfgrecord::TYPE_GPS) {
        in >> terminal_struct->cfg_gps;
        emit signal_update_cfg_gps();
    } else if (type == cfgrecord::TYPE_AGM) {
        in >> terminal_struct->cfg_agm;
        emit sigUpdCfgAgm();
    } else if (type == 6) {
        // Accepted and ignored.
    } else if (receive_can_or_ethernet_record(type, in)) {
        // Taken by the CAN or Ethernet receive path.
    } else if (type == cfgrecord::TYPE_LOG_TRIGGER) {
        in >> terminal_struct->cfg_log_trigger;
        emit signal_update_cfg_logtrigger();
    } else if (type == cfgrecord::TYPE_EVENT_MEASUREMENT) {
        in >> terminal_struct->cfg_event_measurement;
        // Event measurement has no signal of its own here, so its record triggers the full
        // refresh.
        emit signal_full_update();
    } else if (cfgrecord::isRs485Type(type)) {
        // As with CAN, the offset is the index: TYPE_RS485_FIRST + 1 is port 1.
        const int port = type - cfgrecord::TYPE_RS485_FIRST;
        in >> terminal_struct->cfg_rs485[size_t(port)];
        emit signal_update_cfg_rs485(port);
    } else if (cfgrecord::isEtherCatType(type)) {
        const int index = type - cfgrecord::TYPE_ETHERCAT_FIRST;
        in >> terminal_struct->cfg_ethercat[size_t(index)];
        emit signal_update_cfg_ethercat(index);
    } else {
        // An unknown type is only logged; the configuration stays as it was and no signal goes
        // out.
        qWarning("slot_streaming_prot_received -> UNKNOWN-Type");
    }
}

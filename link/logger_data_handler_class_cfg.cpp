// The working configuration, its receive path and the typed writes.
// Placeholder until the configuration model exists: records are dropped, writes are not sent.
#include "logger_data_handler_class.h"

#include <QDebug>

void Logger_Data_Handler_Class::init_configuration() {}

void Logger_Data_Handler_Class::release_configuration() {}

void Logger_Data_Handler_Class::slot_streaming_prot_received(int type, QByteArray* payload)
{
    qDebug().noquote() << "slot_streaming_prot_received TYPE:" << type;
    delete payload;
}

// The live-data side of the facade. Until the live-data channel exists the facade has none: is_connected
// then follows the command socket, and nothing is handed over or decoded.
#include "logger_data_handler_class.h"

void Logger_Data_Handler_Class::init_live_channel() {}

void Logger_Data_Handler_Class::release_live_channel() {}

QObject* Logger_Data_Handler_Class::live_channel() const
{
    return nullptr;
}

void Logger_Data_Handler_Class::slot_take_logger_data(QList<QByteArray*> frames)
{
    qDeleteAll(frames);
}

void Logger_Data_Handler_Class::slot_process_logger_data() {}

void Logger_Data_Handler_Class::send_signals_to_data_receivers() {}

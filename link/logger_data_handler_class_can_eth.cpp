// The CAN and Ethernet records of the working configuration. Until the configuration model holds them the
// facade takes none: their record types count as unknown.
#include "logger_data_handler_class.h"

bool Logger_Data_Handler_Class::receive_can_or_ethernet_record(int, QDataStream&)
{
    return false;
}

void Logger_Data_Handler_Class::limit_can_dbc_filters(int) {}

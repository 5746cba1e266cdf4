/*
 * Builds the modules' command frame and hands frames to the logger as hexadecimal text.
 */
#include "aim_command_frame.h"

#include "logger_data_handler_class.h"

namespace aim {

// The argument goes before the command in the frame, the reverse of the parameter order. A
// parameter of 0x12345678 is laid out as 78 56 34 12.
CommandFrame command_frame(uint8_t command, uint8_t argument, uint32_t parameter)
{
    return {0xAA,
            0x55,
            argument,
            command,
            uint8_t(parameter),
            uint8_t(parameter >> 8),
            uint8_t(parameter >> 16),
            uint8_t(parameter >> 24)};
}

QByteArray hex_text(const uint8_t* data, int length)
{
    static const char digits[] = "0123456789ABCDEF";
    QByteArray text(2 * length, Qt::Uninitialized);
    for (int i = 0; i < length; ++i) {
        text[2 * i] = digits[data[i] >> 4];
        text[2 * i + 1] = digits[data[i] & 0x0F];
    }
    return text;
}

bool send_can_command(Logger_Data_Handler_Class* facade, int bus, int id, uint8_t length, const uint8_t* data)
{
    // Checked before the facade is used, so false means that nothing was sent.
    if (!facade || bus < 0 || bus >= CanBuses)
        return false;
    facade->cmd_send_can_msg(bus, 0, 0, id, length, hex_text(data, length));
    return true;
}

} // namespace aim

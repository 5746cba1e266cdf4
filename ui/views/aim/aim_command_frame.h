#pragma once
// The one command every AIM module takes: an 8-byte CAN data frame with an 11-bit identifier that the logger
// puts on one of its CAN buses when the program asks it to (the modules are not reachable otherwise).
//
//   byte 0 0xAA, byte 1 0x55, byte 2 argument, byte 3 command code, bytes 4..7 a 32-bit parameter, LSB first.
#include <QByteArray>

#include <array>
#include <cstdint>

class Logger_Data_Handler_Class;

namespace aim {

constexpr int CommandFrameLength = 8;
constexpr int CanBuses = 12;
using CommandFrame = std::array<uint8_t, CommandFrameLength>;

CommandFrame command_frame(uint8_t command, uint8_t argument = 0, uint32_t parameter = 0);

// Every byte as two upper-case hexadecimal digits, without separators.
QByteArray hex_text(const uint8_t* data, int length);

// Asks the logger to send `length` bytes as a standard data frame with `id` on `bus`. A bus outside 0..11
// sends nothing and returns false. The logger's answer is the facade's to judge (its last error keeps a
// refusal); the AIM pages show nothing about it, so the result only says whether the command went out.
bool send_can_command(Logger_Data_Handler_Class* facade, int bus, int id, uint8_t length, const uint8_t* data);

} // namespace aim

#pragma once
// What the N5TAP modules of an RS485 port are told through the logger's transparent mode, and how their
// replies are read. All texts are Latin-1, one byte per character.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

namespace n5tap {

constexpr int Ports = 10;
constexpr int ModuleSlots = 15;
constexpr int EnumerationReplySize = 1200;
constexpr int MinTedReadReply = 2729; // a read reply is complete above 2728 bytes
constexpr int BufferChunk = 32;

// The logger CPU that serves each RS485 port; two neighbouring ports share one.
constexpr std::array<uint8_t, Ports> cpuOfChannel{8, 8, 9, 9, 10, 10, 11, 11, 12, 12};

struct N5TapModuleSlot {
    std::array<uint8_t, 10> id{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    uint8_t present = 0;
};
using ModuleSlots15 = std::array<N5TapModuleSlot, ModuleSlots>;

// Slot k holds 80 reply bytes; bit 0x20 of each gives one bit of the ID, the first byte the highest bit.
// Only a reply of exactly EnumerationReplySize bytes is read; false leaves the table as they were.
bool parseEnumeration(const QByteArray& reply, ModuleSlots15& table);
// The IDs of the present table in slot order, as text.
QStringList presentModuleIds(const ModuleSlots15& table);
// The slot numbers (0-based) of the present table in the same order.
QList<int> presentSlots(const ModuleSlots15& table);

QByteArray enumerateCommand();               // ";AMOAD0\r\n"
QByteArray readTedCommand(int moduleNumber); // ";2730;0;reee<hex>\r\n"
// ";<text padded to MinWriteTextLength>;<length>;256;WREE<decimal>\r\n"; the text in device form.
QByteArray writeTedCommand(const QString& deviceText, int moduleNumber);

// Whether a write acknowledgement is complete: more than one byte holding "Ok".
bool isWriteAcknowledged(const QByteArray& reply);

} // namespace n5tap

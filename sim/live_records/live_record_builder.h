#pragma once
#include <QByteArray>

#include <cstdint>
#include <vector>

// Builds live-data frames as the logger sends them (0xAA 0x55, little-endian length L, type, three header
// bytes, record data). Used by the simulated logger's live-data service and by tests.
namespace LiveRecordBuilder {

// A frame of the given type and header bytes around `data` (the bytes from frame offset 8 on).
QByteArray frame(uint8_t type, uint8_t b5, uint8_t b6, uint8_t b7, const QByteArray& data);

void put16(QByteArray& a, uint16_t v);
void put32(QByteArray& a, uint32_t v);

// The identifier word of a CAN record: bits 0-28 the identifier, bit 30 the 29-bit flag.
QByteArray canFrame(uint8_t channel, uint32_t timestampUs, uint32_t idWord, const QByteArray& data);
QByteArray agmFrame(const uint32_t words[10]);
QByteArray n5tapSamplesFrame(uint8_t port, uint32_t timestamp, const uint16_t* samples, uint8_t count);
// Latitude and longitude in degrees; stored as sign and magnitude in 1e-7 degree.
QByteArray gpsFrame(uint32_t timestamp, bool valid, bool antenna, uint8_t hour, uint8_t minute, uint8_t second,
                    uint16_t year, uint8_t month, uint8_t day, uint16_t course, uint16_t speed, double latitude,
                    double longitude, int16_t altitude);
QByteArray etherCatDataFrame(const QByteArray& data);
QByteArray ethernetFrame(const QByteArray& frameBytes);
// One tunnelled message element (CAN for channels 0-3, LIN for 4-6).
QByteArray tunneledMessage(uint64_t timestamp, int8_t channel, uint8_t direction, uint32_t id, const QByteArray& data);
QByteArray tunneledFrame(const QByteArray& messages);
QByteArray xcpStatusFrame(int8_t error, int8_t state, int8_t a, int8_t b);
QByteArray ethStatusFrame(uint8_t subtype, const QByteArray& infoRecord);
// The same for an info record as its serialize() writes it.
QByteArray ethStatusFrame(uint8_t subtype, const std::vector<uint8_t>& infoRecord);
QByteArray transparentFrame(uint8_t port, const QByteArray& data);
QByteArray etherCatStatusFrame(uint8_t state, uint16_t workingCounter, uint16_t errorCode, uint8_t extra);
QByteArray n5tapStatusFrame(uint8_t port, const uint16_t* values, uint8_t count);
QByteArray tedTextFrame(uint8_t port, uint8_t channel, const QByteArray& text);
QByteArray rs485StatusFrame(uint8_t port, uint8_t status, uint16_t value);
QByteArray ccpXcpStatusFrame(uint8_t channel, uint8_t state, uint8_t lastError);
QByteArray lteFrame(uint8_t power, uint8_t registration, uint8_t quality, uint8_t flags, uint32_t band,
                    const QByteArray& ipText, const QByteArray& statusText);
QByteArray systemStatusFrame(uint16_t ignitionCentiVolt, uint16_t batteryCentiVolt, uint32_t statusBits,
                             uint32_t statusExtra);

} // namespace LiveRecordBuilder

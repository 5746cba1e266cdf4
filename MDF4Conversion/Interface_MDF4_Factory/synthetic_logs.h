#pragma once
// Small raw log files for trying the conversion on streams whose 32-bit timestamps wrap and whose cyclic CPU
// timestamps step through the whole 32-bit range: four files "SyntheticLog_Simulation_<n>.rld", each with a
// configuration of CAN channels 0 and 3 recording one DBC signal "Test-Signal" (8 bits, factor 2) on identifier
// 0x123, and seven CAN frames whose signal reads 20, 40, ..., 140 in file order. The simulated logger serves them.
#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <cstdint>

// One entry: AA 55, N (8 + the payload rounded up to 4 bytes), type, interface index, two header bytes, the
// timestamp, the payload and zero bytes up to the next multiple of 4.
QByteArray buildLogEntry(uint32_t timestamp, uint8_t type, uint8_t interfaceIndex, uint8_t headerByte1,
                         uint8_t headerByte2, const QByteArray& payload);
// A CAN entry of 8 data bytes: the identifier, then the data.
QByteArray buildCanLogEntry(uint32_t timestamp, uint8_t canChannel, uint32_t identifier, const QByteArray& data);
// The head of a raw log: the configuration file's byte count (u32 little-endian), then its bytes.
QByteArray writeLogConfigHeader(const QByteArray& configurationFile);

// The entries of scenario 1 to 4; false when a write failed.
bool writeSyntheticScenario1(QIODevice& out);
bool writeSyntheticScenario2(QIODevice& out);
bool writeSyntheticScenario3(QIODevice& out);
bool writeSyntheticScenario4(QIODevice& out);

// Writes the four files into folder (each whole or not at all); returns how many were written.
int generateSyntheticLogs(const QString& folder);

#pragma once
#include <QByteArray>

#include <cstdint>
#include <vector>

// The image of one HSFZ message as the logger stores it in a tunnelling error record (72 bytes, little-endian).
// A frame whose `length` is 0 counts as absent.
struct HsfzFrame {
    static constexpr int Size = 72;
    static constexpr int PayloadSize = 64;

    uint32_t length = 0; // counts the two address bytes and the payload
    uint16_t ctlWord = 0;
    uint8_t sourceAddr = 0;
    uint8_t targetAddr = 0;
    uint8_t payload[PayloadSize] = {};

    bool present() const { return length != 0; }
    // Reads the 72 bytes at `p`.
    static HsfzFrame fromBytes(const uint8_t* p);
    void appendTo(std::vector<uint8_t>& out) const;
};

// "length: 5 | ctlWord: 0x0001 | sourceAddr: 0xF4  | targetAddr: 0x10  | payload (HEX): 22 F1 90 "
QByteArray hsfzFrameToString(const HsfzFrame& frame);

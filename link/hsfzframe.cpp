/*
 * Turns the stored image into an HsfzFrame and back, and renders a frame as one line of text.
 * fromBytes and appendTo mirror each other byte for byte, so a change of layout must be made in
 * both.
 */
#include "hsfzframe.h"

#include <QtEndian>

#include <algorithm>
#include <cstdio>
#include <cstring>

HsfzFrame HsfzFrame::fromBytes(const uint8_t* p)
{
    HsfzFrame f;
    f.length = qFromLittleEndian<quint32>(p);
    f.ctlWord = qFromLittleEndian<quint16>(p + 4);
    f.sourceAddr = p[6];
    f.targetAddr = p[7];
    std::memcpy(f.payload, p + 8, PayloadSize);
    return f;
}

void HsfzFrame::appendTo(std::vector<uint8_t>& out) const
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(length >> (8 * i)));
    out.push_back(uint8_t(ctlWord & 0xFF));
    out.push_back(uint8_t(ctlWord >> 8));
    out.push_back(sourceAddr);
    out.push_back(targetAddr);
    // The whole payload goes out whatever `length` says, which keeps the image at 72 bytes.
    out.insert(out.end(), payload, payload + PayloadSize);
}

QByteArray hsfzFrameToString(const HsfzFrame& frame)
{
    char head[128];
    std::snprintf(
        head, sizeof head, "length: %u | ctlWord: 0x%04X | sourceAddr: 0x%02X  | targetAddr: 0x%02X  | payload (HEX): ",
        unsigned(frame.length), unsigned(frame.ctlWord), unsigned(frame.sourceAddr), unsigned(frame.targetAddr));
    QByteArray text(head);
    // `length` counts the two address bytes; only the 64 stored payload bytes can be shown.
    const uint32_t shown = frame.length < 2 ? 0 : std::min<uint32_t>(frame.length - 2, HsfzFrame::PayloadSize);
    // A length of 5 shows 3 bytes, 100 shows 64.
    for (uint32_t i = 0; i < shown; ++i) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02X ", unsigned(frame.payload[i]));
        // The 3 leaves out the terminating zero.
        text.append(hex, 3);
    }
    return text;
}

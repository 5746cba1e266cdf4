/*
 * Packs the fields of a live-data record into a byte array, mostly low byte first through put16
 * and put32, and hands it to frame, which puts the eight header bytes in front. The type byte and
 * the three header bytes after it tell the records apart and often carry a port, channel or count.
 * tunneledMessage differs: it returns a bare element with its numbers high byte first, and such
 * elements are joined and passed to tunneledFrame. Nothing is kept between calls.
 */
#include "live_record_builder.h"

#include <cmath>

namespace LiveRecordBuilder {

// Shifts fix the byte order whatever the host's: 0x1234 is appended as 34 12.
void put16(QByteArray& a, uint16_t v)
{
    a.append(char(v & 0xFF));
    a.append(char(v >> 8));
}

void put32(QByteArray& a, uint32_t v)
{
    put16(a, uint16_t(v & 0xFFFF));
    put16(a, uint16_t(v >> 16));
}

QByteArray frame(uint8_t type, uint8_t b5, uint8_t b6, uint8_t b7, const QByteArray& data)
{
    QByteArray f;
    f.reserve(8 + data.size());
    f.append(char(0xAA));
    f.append(char(0x55));
    // The length counts the type, the three header bytes and the data, but not the marker or
    // itself: 20 data bytes give 24 in a frame of 28. The field has 16 bits, so data must not
    // exceed 65531 bytes.
    put16(f, uint16_t(4 + data.size()));
    f.append(char(type));
    f.append(char(b5));
    f.append(char(b6));
    f.append(char(b7));
    f.append(data);
    return f;
}

QByteArray canFrame(uint8_t channel, uint32_t timestampUs, uint32_t idWord, const QByteArray& data)
{
    QByteArray d;
    put32(d, timestampUs);
    put32(d, idWord);
    d.append(data);
    return frame(0x01, channel, 0, uint8_t(data.size()), d);
}

// The array parameter is a plain pointer to the compiler, so the caller must supply ten words;
// they make a 40-byte record.
QByteArray agmFrame(const uint32_t words[10])
{
    QByteArray d;
    for (int i = 0; i < 10; ++i)
        put32(d, words[i]);
    return frame(0x02, 0, 0, 0, d);
}

// samples must hold at least count values. The count also goes into the last header byte.
QByteArray n5tapSamplesFrame(uint8_t port, uint32_t timestamp, const uint16_t* samples, uint8_t count)
{
    QByteArray d;
    put32(d, timestamp);
    for (int i = 0; i < count; ++i)
        put16(d, samples[i]);
    return frame(0x05, port, 0, count, d);
}

// Example: -12.5 degrees becomes 125000000 (0x07735940), and with the sign bit 0x87735940.
static uint32_t signMagnitude(double degrees)
{
    const double mag = std::fabs(degrees) * 10000000.0;
    // Rounding keeps a product that falls just below a whole number from losing a unit. 180
    // degrees gives 1800000000, which fits in 31 bits, so the mask leaves real coordinates
    // unchanged.
    uint32_t w = uint32_t(std::llround(mag)) & 0x7FFFFFFFu;
    if (std::signbit(degrees))
        w |= 0x80000000u;
    return w;
}

QByteArray gpsFrame(uint32_t timestamp, bool valid, bool antenna, uint8_t hour, uint8_t minute, uint8_t second,
                    uint16_t year, uint8_t month, uint8_t day, uint16_t course, uint16_t speed, double latitude,
                    double longitude, int16_t altitude)
{
    QByteArray d;
    put32(d, timestamp);
    d.append(char((valid ? 1 : 0) | (antenna ? 2 : 0)));
    d.append(char(hour));
    d.append(char(minute));
    d.append(char(second));
    put16(d, year);
    d.append(char(month));
    d.append(char(day));
    put16(d, course);
    put16(d, speed);
    put32(d, signMagnitude(latitude));
    put32(d, signMagnitude(longitude));
    // Unlike the coordinates, the altitude is sent in two's complement: -1 becomes 0xFFFF.
    put16(d, uint16_t(altitude));
    return frame(0x09, 0, 0, 0, d);
}

QByteArray etherCatDataFrame(const QByteArray& data)
{
    return frame(0x0A, 0, 0, 0, data);
}

QByteArray ethernetFrame(const QByteArray& frameBytes)
{
    // Shares type 0x0C with tunneledFrame; the second header byte, 1 here and 2 there, separates
    // them. The four zero bytes put the Ethernet data at frame offset 12.
    return frame(0x0C, 0, 1, 0, QByteArray(4, '\0') + frameBytes);
}

QByteArray tunneledMessage(uint64_t timestamp, int8_t channel, uint8_t direction, uint32_t id, const QByteArray& data)
{
    QByteArray m;
    for (int i = 7; i >= 0; --i)
        m.append(char((timestamp >> (8 * i)) & 0xFF));
    m.append(char(channel));
    m.append(char(direction));
    // Channels from 4 up carry a one-byte identifier, so their data starts at byte 12 of the
    // element; the others carry four bytes and start at 15. The size is a single byte in both
    // layouts, which limits data to 255 bytes.
    if (channel >= 4) {
        m.append(char(id & 0xFF));
        m.append(char(data.size()));
    } else {
        for (int i = 3; i >= 0; --i)
            m.append(char((id >> (8 * i)) & 0xFF));
        m.append(char(data.size()));
    }
    m.append(data);
    return m;
}

QByteArray tunneledFrame(const QByteArray& messages)
{
    // Record bytes 4 to 23 (frame offsets 8 to 27) carry nothing the program reads.
    return frame(0x0C, 0, 2, 0, QByteArray(20, '\0') + messages);
}

QByteArray xcpStatusFrame(int8_t error, int8_t state, int8_t a, int8_t b)
{
    QByteArray d;
    d.append(char(error));
    d.append(char(state));
    d.append(char(a));
    d.append(char(b));
    return frame(0x0D, 0, 1, 0, d);
}

QByteArray ethStatusFrame(uint8_t subtype, const QByteArray& infoRecord)
{
    return frame(0x0D, 0, subtype, 0, infoRecord);
}

QByteArray ethStatusFrame(uint8_t subtype, const std::vector<uint8_t>& infoRecord)
{
    return ethStatusFrame(subtype,
                          QByteArray(reinterpret_cast<const char*>(infoRecord.data()), int(infoRecord.size())));
}

QByteArray transparentFrame(uint8_t port, const QByteArray& data)
{
    // Tail count 0: every byte after frame offset 12 is data.
    return frame(0x0E, port, 0, 1, QByteArray(4, '\0') + data);
}

QByteArray etherCatStatusFrame(uint8_t state, uint16_t workingCounter, uint16_t errorCode, uint8_t extra)
{
    QByteArray d;
    d.append('\0');
    d.append(char(state));
    put16(d, workingCounter);
    put16(d, errorCode);
    d.append(char(extra));
    return frame(0xF9, 0, 0, 0, d);
}

QByteArray n5tapStatusFrame(uint8_t port, const uint16_t* values, uint8_t count)
{
    QByteArray d;
    for (int i = 0; i < count; ++i)
        put16(d, values[i]);
    return frame(0xFA, port, 0, count, d);
}

QByteArray tedTextFrame(uint8_t port, uint8_t channel, const QByteArray& text)
{
    return frame(0xFB, port, 0, channel, text);
}

QByteArray rs485StatusFrame(uint8_t port, uint8_t status, uint16_t value)
{
    QByteArray d;
    d.append(char(status));
    put16(d, value);
    return frame(0xFC, port, 0, 0, d);
}

QByteArray ccpXcpStatusFrame(uint8_t channel, uint8_t state, uint8_t lastError)
{
    QByteArray d;
    d.append(char(state));
    d.append(char(lastError));
    return frame(0xFD, channel, 0, 0, d);
}

QByteArray lteFrame(uint8_t power, uint8_t registration, uint8_t quality, uint8_t flags, uint32_t band,
                    const QByteArray& ipText, const QByteArray& statusText)
{
    QByteArray d;
    d.append(char(power));
    d.append(char(registration));
    d.append(char(quality));
    d.append(char(flags));
    put32(d, band);
    // Each text is cut or zero-filled to exactly 50 bytes, so the status text starts at record
    // byte 58 whatever the length of the IP text. A text of 50 bytes or more has no closing zero.
    QByteArray ip = ipText.left(50);
    ip.append(QByteArray(50 - ip.size(), '\0'));
    QByteArray st = statusText.left(50);
    st.append(QByteArray(50 - st.size(), '\0'));
    d.append(ip);
    d.append(st);
    return frame(0xFE, 0, 0, 0, d);
}

QByteArray systemStatusFrame(uint16_t ignitionCentiVolt, uint16_t batteryCentiVolt, uint32_t statusBits,
                             uint32_t statusExtra)
{
    QByteArray d;
    put16(d, ignitionCentiVolt);
    put16(d, batteryCentiVolt);
    put32(d, statusBits);
    put32(d, statusExtra);
    return frame(0xFF, 0, 0, 0, d);
}

} // namespace LiveRecordBuilder

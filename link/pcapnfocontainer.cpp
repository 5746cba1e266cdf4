/*
 * Converts sniffing info records between entry bytes and typed objects. getPcapNfo measures the
 * record with infoRecordLength, picks the subclass from the kind byte and fills it once the length
 * reaches what that kind needs; otherwise the defaults stay. serialize goes the other way but
 * starts at the kind byte, so the 8 entry bytes in front of the record are not in its output.
 * toString renders the same fields for display.
 */
#include "pcapnfocontainer.h"

#include "pcap_sniffing_defs.h"
#include "tunnelinnfocontainer.h"

#include <QtEndian>

#include <cstdio>

namespace PcapSniffing {

// Counts the whole vector, so it has to run after the last field: 10 status bytes become 12, 2
// error bytes become 4.
void PcapNfoContainer::pad(std::vector<uint8_t>& out)
{
    while (out.size() % 4)
        out.push_back(0xFE);
}

void PcapNfoContainer::serialize(std::vector<uint8_t>& out)
{
    out.clear();
    out.push_back(nfoType);
}

QByteArray PcapNfoContainer::toString() const
{
    return QByteArrayLiteral("PcapNfoContainer Base Type - Empty");
}

void PcapNfoContainerStatus::serialize(std::vector<uint8_t>& out)
{
    out.clear();
    out.push_back(nfoType);
    out.push_back(snifferState);
    // Low byte first: a count of 258 goes out as 02 01 and six zero bytes, the order getPcapNfo
    // reads back at offset 2.
    for (int i = 0; i < 8; ++i)
        out.push_back(uint8_t(capturedPackets >> (8 * i)));
    pad(out);
}

QByteArray PcapNfoContainerStatus::toString() const
{
    return infoCodeText(snifferStateTexts, snifferState, snifferState)
           + " - Captured: " + QByteArray::number(qulonglong(capturedPackets));
}

void PcapNfoContainerErr::serialize(std::vector<uint8_t>& out)
{
    out.clear();
    out.push_back(nfoType);
    out.push_back(errCode);
    pad(out);
}

QByteArray PcapNfoContainerErr::toString() const
{
    return infoCodeText(snifferErrTexts, errCode, errCode);
}

// Writes packetLen as the length but the whole of packetData after it, so whoever fills the object
// must keep the two equal.
void PcapNfoContainerPacket::serialize(std::vector<uint8_t>& out)
{
    out.clear();
    out.push_back(nfoType);
    out.push_back(uint8_t(packetLen & 0xFF));
    out.push_back(uint8_t(packetLen >> 8));
    out.insert(out.end(), packetData.begin(), packetData.end());
    pad(out);
}

QByteArray PcapNfoContainerPacket::toString() const
{
    QByteArray t = "PacketData - Len: " + QByteArray::number(packetLen) + " Data: ";
    const size_t shown = std::min<size_t>(packetLen, packetData.size());
    t.reserve(t.size() + int(3 * shown));
    for (size_t i = 0; i < shown; ++i) {
        // Two digits, a space and the terminating zero fill the four bytes; the zero is left out
        // of the append.
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02X ", unsigned(packetData[i]));
        t.append(hex, 3);
    }
    return t;
}

void PcapNfoContainerGeneric::serialize(std::vector<uint8_t>& out)
{
    out.clear();
    out.push_back(nfoType);
    out.push_back(severity);
    // 65535 is the most the two length bytes can hold, so the cut comes before they are written.
    if (text.size() > 65535) {
        text.truncate(65535);
        text[65533] = '.';
        text[65534] = '.';
    }
    out.push_back(uint8_t(text.size() & 0xFF));
    out.push_back(uint8_t(text.size() >> 8));
    out.insert(out.end(), text.constBegin(), text.constEnd());
    pad(out);
}

QByteArray PcapNfoContainerGeneric::toString() const
{
    return infoCodeText(severityTexts, severity, severity) + " - " + text;
}

} // namespace PcapSniffing

std::unique_ptr<PcapSniffing::PcapNfoContainer> getPcapNfo(const uint8_t* rldEntryStart, uint32_t len)
{
    using namespace PcapSniffing;
    const uint32_t n = infoRecordLength(rldEntryStart, len);
    const uint8_t* r = rldEntryStart + 8;
    // An empty record gets 0xFF, which has no case, so it ends in default with null instead of
    // passing for a status of kind 0.
    const uint8_t kind = n ? r[0] : 0xFF;
    switch (kind) {
    case 0: {
        auto s = std::make_unique<PcapNfoContainerStatus>(kind);
        if (n >= s->getMinSize()) {
            s->snifferState = r[1];
            s->capturedPackets = qFromLittleEndian<quint64>(r + 2);
        }
        return s;
    }
    case 1: {
        auto e = std::make_unique<PcapNfoContainerErr>(kind);
        // Its nominal minimum is 10, but the record carries only the kind and the code (4 bytes once padded);
        // the code is read whenever it is there.
        if (n >= 2)
            e->errCode = r[1];
        return e;
    }
    case 2: {
        auto p = std::make_unique<PcapNfoContainerPacket>(kind);
        if (n >= p->getMinSize()) {
            const uint32_t L = qFromLittleEndian<quint16>(r + 1);
            // A packet length that runs past the record is not followed: the record stays empty.
            if (3 + L <= n) {
                p->packetLen = uint16_t(L);
                p->packetData.assign(r + 3, r + 3 + L);
            }
        }
        return p;
    }
    case 3: {
        auto g = std::make_unique<PcapNfoContainerGeneric>(kind);
        if (n >= g->getMinSize()) {
            g->severity = r[1];
            const uint32_t L = qFromLittleEndian<quint16>(r + 2);
            // n is at least 5 here, so n - 4 cannot wrap. With n = 12 a text of up to 8 bytes is
            // taken; a larger length leaves text empty but keeps severity.
            if (L <= n - 4)
                g->text = QByteArray(reinterpret_cast<const char*>(r + 4), int(L));
        }
        return g;
    }
    default:
        std::fputs("PcapNfoContainer* getPcapNfo( uint8_t* rldEntryStart, uint32_t len ) landed in default!", stdout);
        return nullptr;
    }
}

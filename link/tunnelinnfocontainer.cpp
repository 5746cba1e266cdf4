/*
 * Converts tunnelling info records between entry bytes and typed objects, and holds the length
 * check that getPcapNfo shares. getTunnelinNfo asks infoRecordLength how many bytes may be read,
 * chooses the subclass by the kind byte and fills its fields within that bound. serialize writes
 * the record from its kind byte on, without the entry's first 8 bytes; toString gives the display
 * text.
 */
#include "tunnelinnfocontainer.h"

#include "oem_tunneling_defs.h"

#include <QtEndian>

#include <cstdio>

uint32_t infoRecordLength(const uint8_t* rldEntryStart, uint32_t len)
{
    // The entry is the frame (4 + L bytes) and four bytes more; the info record is the frame's record after
    // its 4-byte header, so it holds L - 4 bytes, never more than the entry has after byte 8.
    if (!rldEntryStart || len < 12)
        return 0;
    // The 12 bytes are the 8 in front of the record and the 4 behind the frame. L = 16 in a
    // 24-byte entry gives 12 both ways; with an entry of only 20 bytes, n = 8 wins.
    uint32_t n = len - 12;
    const uint32_t L = qFromLittleEndian<quint16>(rldEntryStart + 2);
    // A length below 4 would wrap the unsigned subtraction to a huge count, so it is taken as an
    // empty record.
    const uint32_t fromFrame = L >= 4 ? L - 4 : 0;
    return n < fromFrame ? n : fromFrame;
}

// Works on the total size, so it comes after the last field: 3 status bytes become 4, a
// 17-character VIN's 19 bytes become 20.
void TunnelinNfoContainer::pad(std::vector<uint8_t>& out)
{
    while (out.size() % 4)
        out.push_back(0x00);
}

void TunnelinNfoContainer::serialize(std::vector<uint8_t>& out)
{
    out.clear();
    out.push_back(nfoType);
}

QByteArray TunnelinNfoContainer::toString() const
{
    return QByteArrayLiteral("TunnelinNfoContainer Base Type - Empty");
}

void TunnelinNfoContainerStatus::serialize(std::vector<uint8_t>& out)
{
    out.clear();
    out.push_back(nfoType);
    out.push_back(runState);
    out.push_back(actState);
    pad(out);
}

QByteArray TunnelinNfoContainerStatus::toString() const
{
    using namespace OemTunnelingDefs;
    QByteArray t = infoCodeText(oemTunnelingRunStateTexts, runState, runState);
    // actState is shown only while runState is running; in other states its byte is parsed but
    // left out of the text.
    if (runState == OEM_TUNNELING_RUN_STATE_RUNNING)
        t += " - " + infoCodeText(oemTunnelingActStateTexts, OemTunnelingActState_t(actState), actState);
    return t;
}

void TunnelinNfoContainerVin::serialize(std::vector<uint8_t>& out)
{
    out.clear();
    out.push_back(nfoType);
    // 255 is the most the single length byte can hold, so the cut comes before it is written.
    if (vin.size() > 255) {
        vin.truncate(255);
        vin[253] = '.';
        vin[254] = '.';
    }
    out.push_back(uint8_t(vin.size()));
    out.insert(out.end(), vin.constBegin(), vin.constEnd());
    pad(out);
}

void TunnelinNfoContainerTCPErr::serialize(std::vector<uint8_t>& out)
{
    out.clear();
    out.push_back(nfoType);
    out.push_back(errCode);
    lastRequest.appendTo(out);
    lastResponse.appendTo(out);
    pad(out);
}

QByteArray TunnelinNfoContainerTCPErr::toString() const
{
    QByteArray t = infoCodeText(OemTunnelingDefs::oemTunnelingErrTexts, errCode, errCode);
    if (lastRequest.present())
        t += "\nLast Sent Request: " + hsfzFrameToString(lastRequest);
    if (lastResponse.present())
        t += "\nLast Received Response: " + hsfzFrameToString(lastResponse) + "\n";
    return t;
}

void TunnelinNfoContainerGeneric::serialize(std::vector<uint8_t>& out)
{
    out.clear();
    out.push_back(nfoType);
    out.push_back(severity);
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

QByteArray TunnelinNfoContainerGeneric::toString() const
{
    return infoCodeText(OemTunnelingDefs::oemTunnelingSeverityTexts, severity, severity) + " - " + text;
}

std::unique_ptr<TunnelinNfoContainer> getTunnelinNfo(const uint8_t* rldEntryStart, uint32_t len)
{
    const uint32_t n = infoRecordLength(rldEntryStart, len);
    const uint8_t* r = n ? rldEntryStart + 8 : nullptr; // the record; r[0] is the kind
    // An empty record falls to kind 0 and comes back as a status object with default fields, where
    // getPcapNfo returns null.
    const uint8_t kind = n ? r[0] : 0;
    switch (kind) {
    case 0: {
        auto s = std::make_unique<TunnelinNfoContainerStatus>(kind);
        if (n >= s->getMinSize()) {
            s->runState = r[1];
            s->actState = r[2];
        }
        return s;
    }
    case 1: {
        auto v = std::make_unique<TunnelinNfoContainerVin>(kind);
        if (n >= v->getMinSize()) {
            const uint32_t L = r[1];
            // A length byte that points past the record leaves the VIN empty; with n = 20 up to 18
            // characters fit.
            if (2 + L <= n)
                v->vin = QByteArray(reinterpret_cast<const char*>(r + 2), int(L));
        }
        return v;
    }
    case 2: {
        auto e = std::make_unique<TunnelinNfoContainerTCPErr>(kind);
        // fromBytes is given no length, so this check alone bounds both reads: getMinSize has to
        // cover 2 + 2 * HsfzFrame::Size.
        if (n >= e->getMinSize()) {
            e->errCode = r[1];
            e->lastRequest = HsfzFrame::fromBytes(r + 2);
            e->lastResponse = HsfzFrame::fromBytes(r + 2 + HsfzFrame::Size);
        }
        return e;
    }
    case 3: {
        auto g = std::make_unique<TunnelinNfoContainerGeneric>(kind);
        if (n >= g->getMinSize()) {
            g->severity = r[1];
            const uint32_t L = qFromLittleEndian<quint16>(r + 2);
            // n is at least 5 here, so n - 4 cannot wrap. Padding stays out of the text because L
            // counts the text alone.
            if (L <= n - 4)
                g->text = QByteArray(reinterpret_cast<const char*>(r + 4), int(L));
        }
        return g;
    }
    default:
        std::fputs("TunnelinNfoContainer* getTunnelinNfo( uint8_t* rldEntryStart, uint32_t len ) landed in default!",
                   stdout);
        return nullptr;
    }
}

/*
 * Holds the defaults, comparison and streaming of the HSFZ settings. The constructor and reset()
 * share one set of defaults. The writer puts out the newest layout only, while the reader also
 * takes versions 0 and 1 and fills in what they lack. The filter rows lie in the middle of the
 * body, so the fields behind them can be found only by reading every row.
 */
#include "streamingclass_cfg_ethernet_hsfz.h"

#include "streaming_frame.h"

namespace {
constexpr qint32 kHsfzVersion = 2;
constexpr quint16 kDefaultPort = 56789;
// Bits 0 to 3 set, one for each of the four switch ports.
constexpr quint8 kAllPortsMask = 0x0F;
} // namespace

bool operator==(const TunnelingFilterElement& a, const TunnelingFilterElement& b)
{
    return a.toId == b.toId && a.fromId == b.fromId && a.channel == b.channel && a.reserved == b.reserved;
}

bool operator!=(const TunnelingFilterElement& a, const TunnelingFilterElement& b)
{
    return !(a == b);
}

StreamingClass_Cfg_Ethernet_HSFZ::StreamingClass_Cfg_Ethernet_HSFZ()
{
    reset();
}

void StreamingClass_Cfg_Ethernet_HSFZ::reset()
{
    // These values repeat the in-class initialisers for the flags and masks but not for the port,
    // which starts there as 0; keep the two in step where they agree.
    port = kDefaultPort;
    ip_address = QStringLiteral("169.254.174.64");
    fallback_ip_address = QStringLiteral("169.254.86.68");
    tunneling_enabled = false;
    mirroring_enabled = false;
    mirroring_ingress_mask = kAllPortsMask;
    mirroring_egress_mask = kAllPortsMask;
    option_flags = 0;
    tunneling_filters.clear();
}

bool operator==(const StreamingClass_Cfg_Ethernet_HSFZ& a, const StreamingClass_Cfg_Ethernet_HSFZ& b)
{
    return a.port == b.port && a.ip_address == b.ip_address && a.fallback_ip_address == b.fallback_ip_address
           && a.tunneling_filters == b.tunneling_filters && a.tunneling_enabled == b.tunneling_enabled
           && a.mirroring_enabled == b.mirroring_enabled && a.mirroring_ingress_mask == b.mirroring_ingress_mask
           && a.mirroring_egress_mask == b.mirroring_egress_mask && a.option_flags == b.option_flags;
}

bool operator!=(const StreamingClass_Cfg_Ethernet_HSFZ& a, const StreamingClass_Cfg_Ethernet_HSFZ& b)
{
    return !(a == b);
}

QDataStream& operator<<(QDataStream& out, const StreamingClass_Cfg_Ethernet_HSFZ& hsfz)
{
    return recordframe::writeBlob(out, kHsfzVersion, [&](QDataStream& s) {
        s << qint8(0); // legacy tunnelling byte: version 0 kept the enable here
        s << qint16(hsfz.port) << hsfz.ip_address << hsfz.fallback_ip_address;
        s << qint32(hsfz.tunneling_filters.size());
        // A row is 4 + 4 + 1 + 1 = 10 bytes. The range 0x100 to 0x1FF is written as 0x1FF, then
        // 0x100, and the reader must keep that order.
        for (const TunnelingFilterElement& f : hsfz.tunneling_filters)
            s << qint32(f.toId) << qint32(f.fromId) << f.channel << f.reserved; // end of range first
        // The enable that counts from version 1 on; the legacy byte at the front stays 0 even when
        // tunnelling is on.
        s << qint8(hsfz.tunneling_enabled ? 1 : 0) << qint8(hsfz.mirroring_enabled ? 1 : 0)
          << hsfz.mirroring_ingress_mask << hsfz.mirroring_egress_mask;
        s << qint32(hsfz.option_flags);
    });
}

QDataStream& operator>>(QDataStream& in, StreamingClass_Cfg_Ethernet_HSFZ& hsfz)
{
    return recordframe::readBlob(in, [&](recordframe::Fields& s, qint32 version) {
        qint8 legacyTunneling = 0;
        quint16 port = 0;
        QString address;
        QString fallback;
        quint32 count = 0;
        s >> legacyTunneling >> port >> address >> fallback >> count;
        hsfz.port = port;
        hsfz.ip_address = address;
        hsfz.fallback_ip_address = fallback;

        // Rows have no blob of their own, so only the end of the body bounds them; a row cut by the end
        // is dropped rather than kept half read.
        hsfz.tunneling_filters.clear();
        // The count is written signed and read unsigned, so -1 arrives as 4294967295 and the
        // status check ends the loop. With a count of 5 and data for 3 rows, 3 filters are kept.
        for (quint32 i = 0; i < count && s.status() == QDataStream::Ok; ++i) {
            TunnelingFilterElement f;
            s >> f.toId >> f.fromId >> f.channel >> f.reserved;
            if (s.status() != QDataStream::Ok)
                break;
            hsfz.tunneling_filters.append(f);
        }

        if (version != 0) {
            quint8 tunneling = 0;
            quint8 mirroring = 0;
            s >> tunneling >> mirroring >> hsfz.mirroring_ingress_mask >> hsfz.mirroring_egress_mask;
            // Any nonzero byte counts as on.
            hsfz.tunneling_enabled = tunneling != 0;
            hsfz.mirroring_enabled = mirroring != 0;
            // Version 1 ends before the flags, so they are cleared first; otherwise a reused
            // object would keep its former ones.
            hsfz.option_flags = 0;
            if (quint32(version) > 1)
                s >> hsfz.option_flags;
        } else {
            // Version 0 has tunnelling only in the legacy byte and knows no mirroring, so the rest
            // gets the same values as in reset().
            hsfz.tunneling_enabled = legacyTunneling != 0;
            hsfz.mirroring_enabled = false;
            hsfz.mirroring_ingress_mask = kAllPortsMask;
            hsfz.mirroring_egress_mask = kAllPortsMask;
            hsfz.option_flags = 0;
        }
    });
}

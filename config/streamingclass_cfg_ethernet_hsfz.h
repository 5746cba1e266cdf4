#pragma once
// OEM bus tunnelling and port mirroring over HSFZ: the part of the Ethernet record that says where the
// tunnelling connection goes, which message-ID ranges are tunnelled and which switch ports are mirrored.
#include <QDataStream>
#include <QList>
#include <QString>
#include <QtGlobal>

// One tunnelled message-ID range.
class TunnelingFilterElement {
public:
    // OemTunnelingCh_t: 0 to 3 CAN ("D_CAN", "MR_CAN", "A_CAN", "FAS_CAN"),
    // 4 to 6 LIN ("FRONT_LIN", "REAR_LIN", "HANDLEBAR_LIN")
    qint8 channel = 0;
    quint32 fromId = 0; // inclusive
    quint32 toId = 0;   // inclusive
    quint8 reserved = 0;
};

bool operator==(const TunnelingFilterElement& a, const TunnelingFilterElement& b);
bool operator!=(const TunnelingFilterElement& a, const TunnelingFilterElement& b);

class StreamingClass_Cfg_Ethernet_HSFZ {
public:
    StreamingClass_Cfg_Ethernet_HSFZ();

    // Port 56789, the two default addresses, no filters, tunnelling and mirroring off, both masks 0x0F,
    // option flags 0.
    void reset();

    QString get_ip_address() const { return ip_address; }
    void set_ip_address(const QString& address) { ip_address = address; }
    quint16 get_port() const { return port; }
    void set_port(quint16 value) { port = value; }
    QString get_fallback_ip_address() const { return fallback_ip_address; }
    void set_fallback_ip_address(const QString& address) { fallback_ip_address = address; }
    QList<TunnelingFilterElement>& get_tunneling_filters() { return tunneling_filters; }
    const QList<TunnelingFilterElement>& get_tunneling_filters() const { return tunneling_filters; }
    QList<TunnelingFilterElement> get_tunneling_filters_copy() const { return tunneling_filters; }
    void set_tunneling_filters(const QList<TunnelingFilterElement>& filters) { tunneling_filters = filters; }
    bool get_tunneling_enabled() const { return tunneling_enabled; }
    void set_tunneling_enabled(bool enabled) { tunneling_enabled = enabled; }
    bool get_mirroring_enabled() const { return mirroring_enabled; }
    void set_mirroring_enabled(bool enabled) { mirroring_enabled = enabled; }
    quint8 get_mirroring_ingress_mask() const { return mirroring_ingress_mask; }
    void set_mirroring_ingress_mask(quint8 mask) { mirroring_ingress_mask = mask; }
    quint8 get_mirroring_egress_mask() const { return mirroring_egress_mask; }
    void set_mirroring_egress_mask(quint8 mask) { mirroring_egress_mask = mask; }
    quint32 get_option_flags() const { return option_flags; }
    void set_option_flags(quint32 flags) { option_flags = flags; }

    QString ip_address;          // the HSFZ tunnelling connection ("IP Address:")
    quint16 port = 0;            // UDP DAQ port
    QString fallback_ip_address; // "Target Fallback IP:"
    QList<TunnelingFilterElement> tunneling_filters;
    bool tunneling_enabled = false;
    bool mirroring_enabled = false;
    quint8 mirroring_ingress_mask = 0x0F; // bits 0-3: switch ports "OABR - 0" to "OABR - 3"
    quint8 mirroring_egress_mask = 0x0F;
    quint32 option_flags = 0; // bit 0 "Live Data", bit 1 "Skip Discovery (direct connect to fallback)"
};

// Equal settings, with the filters equal position by position.
bool operator==(const StreamingClass_Cfg_Ethernet_HSFZ& a, const StreamingClass_Cfg_Ethernet_HSFZ& b);
bool operator!=(const StreamingClass_Cfg_Ethernet_HSFZ& a, const StreamingClass_Cfg_Ethernet_HSFZ& b);

QDataStream& operator<<(QDataStream& out, const StreamingClass_Cfg_Ethernet_HSFZ& hsfz);
// The filter rows stop where the data ends: a damaged count never drives the loop past the blob.
QDataStream& operator>>(QDataStream& in, StreamingClass_Cfg_Ethernet_HSFZ& hsfz);

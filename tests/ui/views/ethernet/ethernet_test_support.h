#pragma once
// What the Ethernet page's tests share: tunnelled messages and info-record entries as the facade hands them over,
// and sniffed frames.
#include <QByteArray>

#include <cstdint>
#include <vector>

class TunnelingMsg;
namespace PcapSniffing {
class PcapNfoContainerPacket;
}

namespace ethtest {

// A tunnelled message as the live-data decoding makes it (CAN for channels 0-3, LIN for 4-6; any other channel:
// a bare message of the CAN layout).
TunnelingMsg* message(uint64_t timestamp, int8_t channel, uint8_t direction, uint32_t id, const QByteArray& data);

// An entry as the facade hands it over: the live-data frame of type 0x0D with the info record, in a block from
// malloc() four bytes longer than the frame. The receiver frees it.
struct Entry {
    uint8_t* block;
    uint32_t length;
};
Entry entry(uint8_t subtype, const QByteArray& infoRecord);
Entry tunnelingStatus(uint8_t runState, uint8_t actState);
Entry tunnelingGeneric(const QByteArray& text);
Entry snifferStatus(uint8_t state, uint64_t captured);
Entry snifferError(uint8_t code);
Entry snifferPacket(const QByteArray& frame);

// A packet record holding `frame` as its captured bytes.
PcapSniffing::PcapNfoContainerPacket* packet(const QByteArray& frame);

// Ethernet frames: an IPv4 frame with the given protocol, IPv4 source and transport bytes (header and payload),
// padded with zeros to `size`; an ARP frame of 60 bytes.
QByteArray ipv4Frame(uint8_t protocol, uint32_t source, const QByteArray& transport, int size = 0);
QByteArray arpFrame();

} // namespace ethtest

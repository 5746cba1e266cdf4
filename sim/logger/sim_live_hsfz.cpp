// The live records of the Ethernet port: XCP frames and states while the XCP module is selected and XCP is on,
// and, while the HSFZ module is selected, tunnelled bus messages and tunnelling status while OEM tunnelling is
// on, sniffer status and sniffed packets while port mirroring is on.
#include "sim_live_service.h"

#include "live_record_builder.h"
#include "pcapnfocontainer.h"
#include "sim_config_store.h"
#include "terminalstruct.h"
#include "tunnelinnfocontainer.h"

namespace LB = LiveRecordBuilder;

// Message numbers run on between bursts: call n covers n * messages up to n * messages + messages
// - 1, so with a constant count no number comes twice until 32 bits wrap. Each field follows from
// m: n = 1, messages = 8 and i = 3 give m = 11, hence channel 4, a LIN message with identifier
// 0x3C, time 11000 and two bytes of 0x0B.
QByteArray SimLiveService::tunnelingRecords(uint32_t n, int messages)
{
    QByteArray elements;
    for (int i = 0; i < messages; ++i) {
        const uint32_t m = n * uint32_t(messages) + uint32_t(i);
        const auto channel = int8_t(m % 7); // 0-3 CAN, 4-6 LIN
        const bool lin = channel >= 4;
        const uint32_t id = lin ? 0x3C : 0x700u + m % 0x100u;
        elements += LB::tunneledMessage(uint64_t(m) * 1000u, channel, uint8_t(m % 2), id,
                                        QByteArray(lin ? int(m % 9) : int(m % 65), char(m)));
    }
    QByteArray out = LB::tunneledFrame(elements);
    TunnelinNfoContainerStatus status(0);
    status.runState = 1;
    status.actState = uint8_t(n % 17);
    std::vector<uint8_t> record;
    status.serialize(record);
    out += LB::ethStatusFrame(2, record);
    // With the default knobs, a system and a client, send_burst moves the counter on by 14 per
    // burst (12 CAN frames, the other records, RS485), so this text comes with one burst in five.
    if (n % 10 == 0) {
        TunnelinNfoContainerGeneric text(3);
        text.severity = 1;
        text.text = "simulated tunnelling " + QByteArray::number(n);
        text.serialize(record);
        out += LB::ethStatusFrame(2, record);
    }
    return out;
}

QByteArray SimLiveService::sniffedFrame(uint32_t n)
{
    QByteArray f;
    const uint8_t source = uint8_t(n % 5);
    const QByteArray dstMac = QByteArray::fromHex("02000000aa01");
    const QByteArray srcMac = QByteArray::fromHex("0200000000") + char(0x10 + source);
    f += dstMac + srcMac;
    if (source == 4) {
        // An ARP request: no IPv4 header, so all such frames share one colour in the list.
        f += QByteArray::fromHex("0806"
                                 "0001080006040001")
             + srcMac + QByteArray::fromHex("c0a8010a") + QByteArray(6, '\0') + QByteArray::fromHex("c0a80101");
        // The ARP frame has 42 bytes so far (14 of Ethernet header, 28 of ARP); zeros fill it up
        // to 60, the Ethernet minimum without the checksum.
        f += QByteArray(60 - f.size(), '\0');
        return f;
    }
    // At least 18 bytes, because 14 + 20 + 8 + 18 makes exactly 60 and the frame needs no padding.
    // For n = 7 the payload is 25 bytes, ipLength 53, udpLength 33 and the whole frame 67 bytes.
    const QByteArray payload(18 + int(n % 40), char(n));
    const int ipLength = 20 + 8 + payload.size();
    f += QByteArray::fromHex("0800");
    f += QByteArray::fromHex("4500") + char(ipLength >> 8) + char(ipLength & 0xFF)
         + QByteArray::fromHex("00004000"
                               "4011"
                               "0000")
         + QByteArray::fromHex("c0a801") + char(10 + source) + QByteArray::fromHex("c0a80101");
    const int udpLength = 8 + payload.size();
    // The two zero bytes at the end are the UDP checksum; over IPv4, zero means that none was
    // computed.
    f += QByteArray::fromHex("d431"
                             "0d05")
         + char(udpLength >> 8) + char(udpLength & 0xFF) + QByteArray(2, '\0');
    f += payload;
    return f;
}

QByteArray SimLiveService::mirroringRecords(uint32_t n, int packets)
{
    QByteArray out;
    std::vector<uint8_t> record;
    PcapSniffing::PcapNfoContainerStatus status(0);
    status.snifferState = 2;
    // The total before this burst's own packets. It is widened before the multiplication, so it
    // goes on past 32 bits, while the frame numbers below wrap there.
    status.capturedPackets = uint64_t(n) * uint64_t(packets);
    status.serialize(record);
    out += LB::ethStatusFrame(3, record);
    for (int i = 0; i < packets; ++i) {
        PcapSniffing::PcapNfoContainerPacket packet(2);
        const QByteArray f = sniffedFrame(n * uint32_t(packets) + uint32_t(i));
        packet.packetData.assign(f.constBegin(), f.constEnd());
        packet.packetLen = uint16_t(f.size());
        packet.serialize(record);
        out += LB::ethStatusFrame(3, record);
    }
    return out;
}

QByteArray SimLiveService::hsfz_records(const SimLiveKnobs& k)
{
    if (!config)
        return QByteArray();
    const StreamingClass_Cfg_Ethernet& eth = config->config()->cfg_ethernet;
    const StreamingClass_Cfg_Ethernet_HSFZ& hsfz = eth.get_hsfz_cfg();
    // A module that is not selected runs nothing, whatever its own switches say.
    const quint8 selection = eth.get_module_selection();
    QByteArray out;
    if ((selection & StreamingClass_Cfg_Ethernet::kSelectXcp) && eth.get_a2l_module().get_enabled()) {
        for (const QByteArray& dto : k.xcp_dtos)
            out += LB::ethernetFrame(dto);
        // A state of any other length than four bytes is left out, as is the default empty one.
        if (k.xcp_state.size() == 4)
            out += LB::xcpStatusFrame(int8_t(k.xcp_state[0]), int8_t(k.xcp_state[1]), int8_t(k.xcp_state[2]),
                                      int8_t(k.xcp_state[3]));
    }
    // XCP is handled before this return because it has its own selection bit and does not depend
    // on HSFZ.
    if (!(selection & StreamingClass_Cfg_Ethernet::kSelectHsfz))
        return out;
    if (hsfz.get_tunneling_enabled() && k.tunneled_per_burst > 0)
        out += tunnelingRecords(counter, k.tunneled_per_burst);
    if (hsfz.get_mirroring_enabled() && k.packets_per_burst > 0)
        out += mirroringRecords(counter, k.packets_per_burst);
    return out;
}

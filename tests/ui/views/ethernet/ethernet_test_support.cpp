/*
 * Builds the inputs the Ethernet page's tests feed in: heap blocks shaped like live-data entries,
 * message and packet objects, raw Ethernet frames and a filled XCP module. The entry builders fill
 * an info record, serialize it, wrap it in a status frame and copy that into a malloc() block
 * which the receiver has to free. Message, packet and frame objects come from new and belong to
 * the caller. The XCP module and the transfer object form a pair: the object's value bytes only
 * decode correctly because the measurements are packed in list order.
 */
#include "ethernet_test_support.h"

#include "eth_frame_class.h"
#include "live_record_builder.h"
#include "pcapnfocontainer.h"
#include "streamingclass_a2l_module.h"
#include "tunnelingmsg.h"
#include "tunnelinnfocontainer.h"

#include <cstdlib>
#include <cstring>
#include <memory>

namespace ethtest {

namespace {

// The frame in a block from malloc(), four bytes longer, as the facade hands an entry over.
Entry entryOfFrame(const QByteArray& frame)
{
    // The four extra bytes count towards the reported length: a frame of 60 bytes gives an entry
    // of length 64.
    const auto n = uint32_t(frame.size()) + 4;
    auto* block = static_cast<uint8_t*>(std::malloc(n));
    std::memcpy(block, frame.constData(), size_t(frame.size()));
    // malloc() leaves the block unset, so the tail is zeroed to give the same entry on each run.
    std::memset(block + frame.size(), 0, 4);
    return {block, n};
}

template <typename Record>
Entry entryOf(uint8_t subtype, Record& record)
{
    // Records write themselves into a byte vector; the frame is then built from that, so the
    // record need not outlive the call.
    std::vector<uint8_t> bytes;
    record.serialize(bytes);
    return entryOfFrame(LiveRecordBuilder::ethStatusFrame(subtype, bytes));
}

} // namespace

TunnelingMsg* message(uint64_t timestamp, int8_t channel, uint8_t direction, uint32_t id, const QByteArray& data)
{
    const QByteArray e = LiveRecordBuilder::tunneledMessage(timestamp, channel, direction, id, data);
    // This pointer is valid only as long as the local array, that is until the function returns.
    const auto* p = reinterpret_cast<const uint8_t*>(e.constData());
    if (channel >= 4 && channel <= 6)
        return new TunnelingMsgLIN(p, uint32_t(e.size()));
    return new TunnelingMsgCAN(p, uint32_t(e.size()));
}

Entry entry(uint8_t subtype, const QByteArray& infoRecord)
{
    return entryOfFrame(LiveRecordBuilder::ethStatusFrame(subtype, infoRecord));
}

Entry tunnelingStatus(uint8_t runState, uint8_t actState)
{
    TunnelinNfoContainerStatus s(0);
    s.runState = runState;
    s.actState = actState;
    // Subtype 2 carries the tunnelling records, subtype 3 the sniffer records below.
    return entryOf(2, s);
}

Entry tunnelingGeneric(const QByteArray& text)
{
    TunnelinNfoContainerGeneric g(3);
    g.severity = 1;
    g.text = text;
    return entryOf(2, g);
}

Entry snifferStatus(uint8_t state, uint64_t captured)
{
    PcapSniffing::PcapNfoContainerStatus s(0);
    s.snifferState = state;
    s.capturedPackets = captured;
    return entryOf(3, s);
}

Entry snifferError(uint8_t code)
{
    PcapSniffing::PcapNfoContainerErr e(1);
    e.errCode = code;
    return entryOf(3, e);
}

Entry snifferPacket(const QByteArray& frame)
{
    // The entry holds serialized bytes, so the record made by packet() can be deleted on return.
    std::unique_ptr<PcapSniffing::PcapNfoContainerPacket> p(packet(frame));
    return entryOf(3, *p);
}

PcapSniffing::PcapNfoContainerPacket* packet(const QByteArray& frame)
{
    auto* p = new PcapSniffing::PcapNfoContainerPacket(2);
    p->packetData.assign(frame.constBegin(), frame.constEnd());
    // The length field has 16 bits, so a frame may have at most 65535 bytes here.
    p->packetLen = uint16_t(frame.size());
    return p;
}

QByteArray ipv4Frame(uint8_t protocol, uint32_t source, const QByteArray& transport, int size)
{
    QByteArray f = QByteArray::fromHex("0a0b0c0d0e0f"
                                       "102030405060"
                                       "0800");
    // First half of a 20-byte IPv4 header without options; the total length stays zero. Byte 9 is
    // the protocol, filled in next.
    QByteArray ip = QByteArray::fromHex("45000000000040000000");
    ip[9] = char(protocol);
    ip += QByteArray(2, '\0'); // checksum
    // Network byte order, highest byte first: 0x01020304 is appended as 01 02 03 04.
    for (int i = 3; i >= 0; --i)
        ip += char((source >> (8 * i)) & 0xFF);
    ip += QByteArray::fromHex("c0a80101");
    f += ip + transport;
    // Pads only. With 8 transport bytes the frame has 14 + 20 + 8 = 42 bytes, so a size of 60 adds
    // 18 zeros; a smaller size cuts nothing.
    if (f.size() < size)
        f += QByteArray(size - f.size(), '\0');
    return f;
}

QByteArray arpFrame()
{
    QByteArray f = QByteArray::fromHex("ffffffffffff"
                                       "020000000010"
                                       "0806"
                                       "0001080006040001");
    // The header part has 22 bytes; each further byte holds its own offset, 22 to 59, so a shifted
    // or cut display is noticeable.
    while (f.size() < 60)
        f += char(f.size());
    return f;
}

void xcpModule(StreamingClass_A2L_Module& module, const QString& fileName)
{
    module.reset();
    module.a2l_file_name = fileName;
    StreamingClass_A2L_CFG& cfg = module.get_a2l_cfg();
    cfg.transport = ACTIVE_A2L_IF_XCP_O_UDP;
    cfg.daq_mode = StreamingClass_A2L_CFG::kDaqModeXcp;
    auto* lin = new StreamingClass_A2L_COMPU_METHOD;
    lin->name = QStringLiteral("lin");
    lin->conversion_type = A2L_CONV_LINEAR;
    // Factor 2, then offset 1: a raw value of 5 reads as 11.
    lin->coeffs_linear[0] = 2;
    lin->coeffs_linear[1] = 1;
    module.set_compu_methods({lin});
    QList<StreamingClass_A2L_MEASUREMENT*> measurements;
    for (int i = 0; i < 4; ++i) {
        auto* m = new StreamingClass_A2L_MEASUREMENT;
        m->name = QStringLiteral("M%1").arg(i);
        m->data_type = A2L_UBYTE;
        m->conversion = QStringLiteral("lin");
        m->ecu_address = 0x1000u + uint32_t(i);
        m->selection_flags = StreamingClass_A2L_MEASUREMENT::kSelRecording | StreamingClass_A2L_MEASUREMENT::kSelLive;
        measurements.append(m);
    }
    module.set_measurements(measurements);
    auto* daq = new StreamingClass_A2L_DAQ;
    daq->name = QStringLiteral("DAQ0");
    daq->max_odt = 8;
    daq->odt_size = 7;
    cfg.set_daqs({daq});
    // Packing in list order gives xcpDto() its byte order. Four one-byte values fit in the 7 bytes
    // of one ODT, so none spills into a second.
    for (const StreamingClass_A2L_MEASUREMENT* m : qAsConst(module.measurements))
        daq->add_measurement(cfg, DAQ_ASS_STRAT_NO_SPLIT, *m);
    cfg.number_daqs_and_odts();
}

QByteArray xcpDto(uint8_t m0, uint8_t m1, uint8_t m2, uint8_t m3)
{
    QByteArray dto(1, '\0');
    for (uint8_t v : {m0, m1, m2, m3})
        dto.append(char(v));
    return dto;
}

ETH_Frame_Class* ethFrame(const QByteArray& bytes)
{
    return new ETH_Frame_Class(reinterpret_cast<const uint8_t*>(bytes.constData()), uint32_t(bytes.size()));
}

QStringList measurementNames(const StreamingClass_A2L_Module& module)
{
    QStringList out;
    for (const StreamingClass_A2L_MEASUREMENT* m : module.measurements)
        out << m->name;
    return out;
}

} // namespace ethtest

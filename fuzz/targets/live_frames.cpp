// The live-data stream: frames cut from any split of the bytes, decoded into messages, and the info records of
// tunnelling and port mirroring parsed as the pages parse them. Every receiver reads every byte it is given, so
// a sanitizer sees anything handed out past its end or after it was freed.
#include "fuzz_target.h"
#include "live_feed.h"
#include "live_record_builder.h"
#include "pcapnfocontainer.h"
#include "sim_live_service.h"
#include "tunnelinnfocontainer.h"

#include <cstdlib>

namespace {

// Pushes a byte stream through a LiveDataDecoder and reads what the decoder hands out. The target
// connects the readers first and then feeds the input, so the slots run while the stream is being
// decoded. The readers add what they read to gFrameSink; as it is volatile, the compiler cannot
// drop the reads as unused. The seeds come from the simulated logger and from hand-built info
// records, each behind a leading byte that sets how the stream is cut into reads, 0 leaving it in
// one piece.
volatile uint32_t gFrameSink = 0;

// Sums in a local variable and updates the volatile one once per call. A size of zero or less
// reads nothing.
void touch(const void* data, int size)
{
    const auto* p = static_cast<const uint8_t*>(data);
    uint32_t sum = 0;
    for (int i = 0; i < size; ++i)
        sum += p[i];
    gFrameSink = gFrameSink + sum;
}

// Ownership differs by signal. Ethernet frames and tunnelling messages are deleted by their slot
// and info blocks are released with free, so a second receiver that did the same would release
// them twice. CAN, N5TAP and LTE objects are read here but not released. The lambdas have no
// context object, so they are called directly and stay connected until the decoder is destroyed.
void connectReaders(LiveDataDecoder& decoder)
{
    QObject::connect(&decoder, &LiveDataDecoder::signal_can_msg_list, [](int, const QList<CAN_Msg_Class*>& list) {
        for (CAN_Msg_Class* m : list)
            touch(m->get_data(), m->length);
    });
    QObject::connect(&decoder, &LiveDataDecoder::signal_ethernet_frame_list,
                     [](int, const QList<ETH_Frame_Class*>& list) {
                         for (ETH_Frame_Class* f : list) {
                             touch(f->get_data(), f->get_size());
                             delete f;
                         }
                     });
    QObject::connect(&decoder, &LiveDataDecoder::sigEthTunnelingMsgList, [](int, const QList<TunnelingMsg*>& list) {
        for (TunnelingMsg* m : list) {
            touch(m->buffer(), int(m->buffer_size()));
            delete m;
        }
    });
    QObject::connect(&decoder, &LiveDataDecoder::signal_n5tap_msg_list, [](int, const QList<N5Tap_Msg_Class*>& l) {
        for (N5Tap_Msg_Class* m : l)
            touch(m->values.constData(), int(m->values.size() * sizeof(uint16_t)));
    });
    // QString holds 16-bit units, so the byte count is twice size(): 5 units make 10 bytes.
    QObject::connect(&decoder, &LiveDataDecoder::signal_n5tap_TED_infos,
                     [](int, int, const QString& text) { touch(text.constData(), text.size() * 2); });
    // qstrlen runs to the terminating zero, so a text field without one makes the read leave the
    // field.
    QObject::connect(&decoder, &LiveDataDecoder::signal_lte_data_list, [](const QList<LTE_DataContainer*>& l) {
        for (LTE_DataContainer* m : l)
            gFrameSink = gFrameSink + uint32_t(qstrlen(m->ip_interface_text) + qstrlen(m->status_text));
    });
    QObject::connect(&decoder, &LiveDataDecoder::signal_ethercat_data_prot,
                     [](int, unsigned char* data, int size) { touch(data, size); });
    QObject::connect(&decoder, &LiveDataDecoder::signal_transparent_data,
                     [](int, const QByteArray& data) { touch(data.constData(), data.size()); });
    // The parsed record goes out of scope before the block it was read from is freed. A block that
    // does not parse is still touched and freed.
    QObject::connect(&decoder, &LiveDataDecoder::sigEthHSFZNfo, [](uchar, quint8* block, uint size) {
        touch(block, int(size));
        if (const auto nfo = getTunnelinNfo(block, size)) {
            const QByteArray text = nfo->toString();
            touch(text.constData(), text.size());
        }
        std::free(block);
    });
    QObject::connect(&decoder, &LiveDataDecoder::sigEthMirroringNfo, [](uchar, quint8* block, uint size) {
        touch(block, int(size));
        if (const auto nfo = getPcapNfo(block, size)) {
            const QByteArray text = nfo->toString();
            touch(text.constData(), text.size());
        }
        std::free(block);
    });
}

// The QByteArray constructor copies the bytes, so the caller can use the same vector for its next
// record.
QByteArray bytesOf(const std::vector<uint8_t>& v)
{
    return QByteArray(reinterpret_cast<const char*>(v.data()), int(v.size()));
}

// Info records of every kind the pages parse, each in its live frame (type 0x0D, subtype 2 or 3).
QList<QByteArray> infoRecordFrames()
{
    std::vector<uint8_t> out;
    QList<QByteArray> frames;
    TunnelinNfoContainerVin vin(1);
    vin.vin = "WVWZZZ1JZXW000001";
    vin.serialize(out);
    frames.append(LiveRecordBuilder::ethStatusFrame(2, bytesOf(out)));
    TunnelinNfoContainerTCPErr tcpErr(2);
    tcpErr.errCode = 3;
    tcpErr.lastRequest.length = 5;
    tcpErr.lastRequest.ctlWord = 1;
    tcpErr.lastRequest.sourceAddr = 0xF4;
    tcpErr.lastRequest.targetAddr = 0x10;
    tcpErr.lastRequest.payload[0] = 0x22;
    tcpErr.lastResponse = tcpErr.lastRequest;
    tcpErr.serialize(out);
    frames.append(LiveRecordBuilder::ethStatusFrame(2, bytesOf(out)));
    TunnelinNfoContainerGeneric tunnelText(3);
    tunnelText.severity = 2;
    tunnelText.text = "tunnel closed by the gateway";
    tunnelText.serialize(out);
    frames.append(LiveRecordBuilder::ethStatusFrame(2, bytesOf(out)));
    PcapSniffing::PcapNfoContainerErr pcapErr(1);
    pcapErr.errCode = 4;
    pcapErr.serialize(out);
    frames.append(LiveRecordBuilder::ethStatusFrame(3, bytesOf(out)));
    PcapSniffing::PcapNfoContainerPacket packet(2);
    packet.packetData = {0x01, 0x00, 0x5E, 0x00, 0x00, 0xFB, 0x08, 0x00, 0x45, 0x00};
    // The length is a field of its own, so it is taken from the data once that is filled in: 10
    // for the bytes above.
    packet.packetLen = uint16_t(packet.packetData.size());
    packet.serialize(out);
    frames.append(LiveRecordBuilder::ethStatusFrame(3, bytesOf(out)));
    PcapSniffing::PcapNfoContainerGeneric pcapText(3);
    pcapText.severity = 1;
    pcapText.text = "mirroring started";
    pcapText.serialize(out);
    frames.append(LiveRecordBuilder::ethStatusFrame(3, bytesOf(out)));
    return frames;
}

} // namespace

VKD_FUZZ_SEEDS(live_frames)
{
    // A burst of the simulated logger's stream: one record of every type it sends, then CAN frames.
    QByteArray burst;
    uint32_t counter = 1;
    for (const auto& [type, subtype] : SimLiveService::recordTypes())
        burst += SimLiveService::generate(type, subtype, counter++);
    // counter and ch both grow, so the number passed rises by 2 per frame: c, c + 2, up to c + 22
    // for the twelfth.
    for (int ch = 0; ch < 12; ++ch)
        burst += SimLiveService::generate(0x01, 0, counter++ + uint32_t(ch));
    vkdfuzz::Seeds seeds;
    seeds.push_back({QStringLiteral("burst_one_read"), QByteArray(1, '\0') + burst});
    // The same bytes as the seed before, but in reads of 7, so that records are broken across
    // reads.
    seeds.push_back({QStringLiteral("burst_reads_of_7"), QByteArray(1, '\7') + burst});
    // Each record type alone, split where its header ends.
    for (const auto& [type, subtype] : SimLiveService::recordTypes())
        seeds.push_back({QStringLiteral("type_%1_%2").arg(int(type), 2, 16, QLatin1Char('0')).arg(int(subtype)),
                         QByteArray(1, '\4') + SimLiveService::generate(type, subtype, 7)});
    int kind = 0;
    for (const QByteArray& frame : infoRecordFrames())
        seeds.push_back({QStringLiteral("info_record_%1").arg(++kind), QByteArray(1, '\0') + frame});
    return seeds;
}

VKD_FUZZ_TARGET(live_frames)
{
    vkdfuzz::quietMessages();
    LiveDataDecoder decoder;
    // Has to come before the feed: a signal emitted without a receiver is lost, and the frames
    // that a slot should delete would stay allocated.
    connectReaders(decoder);
    vkdfuzz::Input in(data, size);
    vkdfuzz::feedLiveStream(in, decoder);
    return 0;
}

/*
 * Decodes logger records into typed objects and values and passes them on in batches. decode_frame
 * dispatches on the type byte; messages and samples pile up in pools, lists and queues, while a
 * status value overwrites the last one and sets a flag. hand_over later emits what has gathered,
 * and discard drops it instead. EtherCAT, Ethernet status and transparent records are emitted
 * during decoding, ahead of the batch they came with. L counts from frame offset 4, so a record
 * ends at offset 4 + L.
 */
#include "live_data_decoder.h"

#include "live_frame_assembler.h"

#include <QDebug>
#include <QMetaMethod>
#include <QtEndian>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace {

// The numbers are the type byte as received at frame offset 4. A value without a case in
// decode_frame is logged as unknown; the IGNORED ones pass silently.
enum RecordType : uint8_t {
    TYPE_CAN = 0x01,
    TYPE_AGM = 0x02,
    TYPE_IGNORED_04 = 0x04,
    TYPE_N5TAP = 0x05,
    TYPE_GPS = 0x09,
    TYPE_ETHERCAT_DATA = 0x0A,
    TYPE_IGNORED_0B = 0x0B,
    TYPE_ETHERNET = 0x0C,
    TYPE_ETHERNET_STATUS = 0x0D,
    TYPE_TRANSPARENT_DATA = 0x0E,
    TYPE_IGNORED_F0 = 0xF0,
    TYPE_IGNORED_F8 = 0xF8,
    TYPE_ETHERCAT_STATUS = 0xF9,
    TYPE_N5TAP_STATUS = 0xFA,
    TYPE_TED_TEXT = 0xFB,
    TYPE_RS485_STATUS = 0xFC,
    TYPE_CCP_XCP_STATUS = 0xFD,
    TYPE_LTE = 0xFE,
    TYPE_SYSTEM_STATUS = 0xFF,
};

// Least record lengths L of the fixed layouts (bytes after the length field).
constexpr uint32_t MinAgm = 44;
// The decoder reads GPS fields up to offset 33, and 34 less the 4 bytes that L leaves out gives
// 30. Reading a further field of a record means raising its minimum.
constexpr uint32_t MinGps = 30;
constexpr uint32_t MinEthFrame = 8;
constexpr uint32_t MinXcpStatus = 8;
constexpr uint32_t MinEtherCatStatus = 11;
constexpr uint32_t MinRs485Status = 7;
constexpr uint32_t MinCcpXcpStatus = 6;
constexpr uint32_t MinLte = 112;
constexpr uint32_t MinSystemStatus = 16;
constexpr uint32_t MinTransparent = 12;

inline uint16_t rd16(const uint8_t* p)
{
    return qFromLittleEndian<quint16>(p);
}
inline uint32_t rd32(const uint8_t* p)
{
    return qFromLittleEndian<quint32>(p);
}

// A coordinate word: bit 31 the sign, bits 0 to 30 the magnitude in 1e-7 degree.
double signMagnitudeDegrees(uint32_t w)
{
    // Sign and magnitude are separate, so a cast to a signed integer would be wrong: magnitude
    // 485000000 gives 48.5, and with bit 31 set -48.5.
    const double v = double(w & 0x7FFFFFFFu) / 10000000.0;
    return (w & 0x80000000u) ? -v : v;
}

} // namespace

// The frame assembler refuses every length above the longest record taken here.
static_assert(LiveDataDecoder::MaxEthRecordLength == LiveFrameAssembler::MaxRecordLength,
              "the live-data framing and the decoding disagree on the longest record");

LiveDataDecoder::LiveDataDecoder(QObject* parent) : QObject(parent) {}

LiveDataDecoder::~LiveDataDecoder() = default;

// Takes ownership of the frames: each is deleted once decoded, null entries are skipped and the
// list comes back empty.
void LiveDataDecoder::decode_frames(QList<QByteArray*>& frames)
{
    for (QByteArray* frame : frames) {
        if (frame)
            decode_frame(reinterpret_cast<uint8_t*>(frame->data()), frame->size());
        delete frame;
    }
    frames.clear();
}

void LiveDataDecoder::decode_frame(uint8_t* f, int size)
{
    // Eight bytes cover the header up to f[7], which cases below read without a further check.
    if (!f || size < 8)
        return;
    // The length field says how many bytes follow it; never trust it beyond the bytes really there.
    uint32_t L = rd16(f + 2);
    // An L below 4 would not reach f[7], and L - 4 further down would wrap.
    if (L < 4)
        return;
    // 20 bytes with a length field of 40 give L = 16. As size is at least 8, the reduced L is
    // still 4 or more.
    if (L > uint32_t(size) - 4)
        L = uint32_t(size) - 4;

    const uint8_t type = f[4];
    switch (type) {
    case TYPE_CAN:
        decode_can(f, L);
        break;
    case TYPE_AGM:
        if (L >= MinAgm) {
            AGM_DataContainer& agm = agm_data_list.next();
            for (int i = 0; i < 10; ++i)
                agm.data[i] = rd32(f + 8 + 4 * i);
        }
        break;
    case TYPE_N5TAP:
        decode_n5tap_samples(f, L);
        break;
    case TYPE_GPS:
        if (L >= MinGps)
            decode_gps(f);
        break;
    case TYPE_ETHERCAT_DATA:
        // The pointer leads into the frame, which decode_frames deletes after this call, so a
        // receiver must copy whatever it needs before its slot returns.
        emit signal_ethercat_data_prot(0, f + 4, int(L));
        break;
    case TYPE_ETHERNET:
        decode_ethernet(f, L);
        break;
    case TYPE_ETHERNET_STATUS:
        decode_eth_status(f, L);
        break;
    case TYPE_TRANSPARENT_DATA:
        decode_transparent(f, L);
        break;
    case TYPE_IGNORED_04:
    case TYPE_IGNORED_0B:
    case TYPE_IGNORED_F0:
    case TYPE_IGNORED_F8:
        break;
    case TYPE_ETHERCAT_STATUS:
        if (L >= MinEtherCatStatus)
            emit signal_ethercat_infos(0, f[9], rd16(f + 10), rd16(f + 12), f[14]);
        break;
    case TYPE_N5TAP_STATUS: {
        const uint8_t port = f[5];
        const uint8_t n = f[7];
        // Channel i takes the word at offset 8 + 2 * i, so n = 3 needs L >= 10. A record that
        // claims more values than it holds is dropped whole.
        if (port < Rs485Ports && n >= 1 && n <= 15 && L >= 4u + 2u * n) {
            for (int i = 0; i < n; ++i) {
                n5tap_infos[port][i] = rd16(f + 8 + 2 * i);
                n5tap_infos_new[port][i] = 1;
            }
        }
        break;
    }
    case TYPE_TED_TEXT: {
        const uint8_t port = f[5];
        const uint8_t channel = f[7];
        if (port < Rs485Ports && channel < N5TapChannels) {
            const char* text = reinterpret_cast<const char*>(f + 8);
            const void* zero = std::memchr(text, 0, L - 4);
            const int len = zero ? int(static_cast<const char*>(zero) - text) : int(L - 4);
            QString s = QString::fromLatin1(text, len);
            if (s.contains(QLatin1String("@@")))
                ted_info_queues[port].enqueue(qMakePair(int(channel), s));
        }
        break;
    }
    case TYPE_RS485_STATUS: {
        const uint8_t port = f[5];
        if (port < Rs485Ports && L >= MinRs485Status) {
            // A second status before hand_over replaces the first, so receivers see only the
            // latest.
            rs485_infos[port].status = f[8];
            rs485_infos[port].value = rd16(f + 9);
            rs485_infos_new[port] = 1;
        }
        break;
    }
    case TYPE_CCP_XCP_STATUS: {
        const uint8_t ch = f[5];
        if (ch < CanChannels && L >= MinCcpXcpStatus) {
            ccp_xcp_infos[ch][0] = f[8];
            ccp_xcp_infos[ch][1] = f[9];
            ccp_xcp_infos_new[ch] = 1;
        }
        break;
    }
    case TYPE_LTE:
        if (L >= MinLte)
            decode_lte(f);
        break;
    case TYPE_SYSTEM_STATUS:
        if (L >= MinSystemStatus) {
            system_infos.ignition_voltage = rd16(f + 8);
            system_infos.battery_voltage = rd16(f + 10);
            system_infos.status_bits = rd32(f + 12);
            system_infos.status_extra = rd32(f + 16);
            system_infos.new_data = 1;
        }
        break;
    default:
        qDebug().noquote() << "unknown Protocoll type: " + QString::number(type);
        break;
    }
}

void LiveDataDecoder::decode_can(const uint8_t* f, uint32_t L)
{
    const uint8_t ch = f[5];
    const uint8_t n = f[7];
    // The data starts at offset 16, which L counts as 12, so 8 data bytes need L >= 20. The check
    // on ch must come before it indexes can_msg_lists.
    if (ch >= CanChannels || n > CAN_Msg_Class::DataCapacity || L < 12u + n)
        return;
    can_msg_lists[ch].next().set_from_record(rd32(f + 8), rd32(f + 12), f + 16, n);
}

void LiveDataDecoder::decode_n5tap_samples(const uint8_t* f, uint32_t L)
{
    const uint8_t port = f[5];
    const uint8_t n = f[7];
    if (port >= Rs485Ports || n < 1 || n > 15 || L < 8u + 2u * n)
        return;
    const uint32_t ts = rd32(f + 8);
    LivePool<N5Tap_Msg_Class>& pool = n5tap_msg_lists[port];
    // One record holds a sample for each of the first n channels; each becomes a message of its
    // own, all with the same timestamp.
    for (int i = 0; i < n; ++i) {
        N5Tap_Msg_Class& m = pool.next();
        m.timestamp = ts;
        m.channel = uint8_t(i);
        m.values.resize(1);
        m.values[0] = rd16(f + 12 + 2 * i);
    }
}

void LiveDataDecoder::decode_gps(const uint8_t* f)
{
    GPS_DataContainer& g = gps_data_list.next();
    g.timestamp = rd32(f + 8);
    // Two flags share byte 12: 3 sets both, 2 means an antenna without a valid position.
    g.position_valid = f[12] & 1u;
    g.antenna_detected = (f[12] >> 1) & 1u;
    g.hour = f[13];
    g.minute = f[14];
    g.second = f[15];
    g.year = rd16(f + 16);
    g.month = f[18];
    g.day = f[19];
    g.course = rd16(f + 20);
    g.speed = rd16(f + 22);
    g.latitude = signMagnitudeDegrees(rd32(f + 24));
    g.longitude = signMagnitudeDegrees(rd32(f + 28));
    // Altitude is two's complement, unlike the coordinates: 0xFFFE is -2.
    g.altitude = int16_t(rd16(f + 32));
}

void LiveDataDecoder::decode_ethernet(const uint8_t* f, uint32_t L)
{
    if (f[5] != 0 || L > uint32_t(MaxEthRecordLength))
        return;
    switch (f[6]) {
    case 1:
        if (L >= MinEthFrame)
            eth_frame_list.push_back(std::make_unique<ETH_Frame_Class>(f + 12, L - 8));
        break;
    case 2:
        decode_tunneled(f, L);
        break;
    default:
        break;
    }
}

void LiveDataDecoder::decode_tunneled(const uint8_t* f, uint32_t L)
{
    // Keeps L - m from wrapping at the start: L = 37 leaves 13 bytes, the least the loop accepts.
    if (L <= 36)
        return;
    // m counts from the record type byte (frame offset 4); the first message stands at record offset 24.
    const uint8_t* record = f + 4;
    uint32_t m = 24;
    while (L - m > 12) {
        const uint32_t r = L - m;
        std::unique_ptr<TunnelingMsg> msg;
        uint32_t consumed = 0;
        // After a failure the start of the next message is unknown, so the rest of the record is
        // given up; messages already read stay in the list. After a success the loop relies on
        // consumed lying between 1 and r, since L - m is unsigned.
        if (TunnelingMsgCreator::newTunnelingMessage(record + m, r, msg, consumed) != TunnelingMsgCreator::Ok) {
            qWarning("Err bytesConsumed: %u", r);
            break;
        }
        tunneling_msg_list.push_back(std::move(msg));
        m += consumed;
    }
}

void LiveDataDecoder::decode_eth_status(const uint8_t* f, uint32_t L)
{
    if (f[5] != 0)
        return;
    const uint8_t subtype = f[6];
    if (subtype == 1) {
        if (L >= MinXcpStatus)
            emit sigEthXcpNfos(0, int8_t(f[9]), int8_t(f[10]), int8_t(f[11]), int8_t(f[8]));
        return;
    }
    if (subtype != 2 && subtype != 3)
        return;
    // The receiver gets the whole frame in a block of its own plus four bytes (zero) and frees it.
    const uint32_t frameSize = 4 + L;
    const uint32_t blockSize = frameSize + 4;
    const bool hsfz = subtype == 2;
    const QMetaMethod sig = hsfz ? QMetaMethod::fromSignal(&LiveDataDecoder::sigEthHSFZNfo)
                                 : QMetaMethod::fromSignal(&LiveDataDecoder::sigEthMirroringNfo);
    // Without a receiver nobody would free the block, so none is made. It comes from malloc and
    // must be released with free, not delete.
    if (!isSignalConnected(sig))
        return;
    auto* block = static_cast<quint8*>(std::malloc(blockSize));
    if (!block) {
        qDebug("SIFUP");
        return;
    }
    std::memcpy(block, f, frameSize);
    std::memset(block + frameSize, 0, 4);
    if (hsfz)
        emit sigEthHSFZNfo(f[5], block, blockSize);
    else
        emit sigEthMirroringNfo(f[5], block, blockSize);
}

void LiveDataDecoder::decode_transparent(const uint8_t* f, uint32_t L)
{
    if (L < MinTransparent)
        return;
    const uint8_t port = f[5];
    if (port >= Rs485Ports)
        return;
    if (f[7] != 1) {
        qCritical("TYPE_TRANSPARENT_DATA arrived with unknown interface type");
        return;
    }
    const uint8_t tail = f[6];
    // With a tail of 0 the data fills the record; otherwise its last 4 bytes hold only tail & 3
    // bytes of data. L = 20 gives 12 bytes for tail 0 and 9 for tail 1.
    const uint32_t k = tail == 0 ? L - 8 : L - 12 + (tail & 3u);
    emit signal_transparent_data(port, QByteArray(reinterpret_cast<const char*>(f + 12), int(k)));
}

void LiveDataDecoder::decode_lte(const uint8_t* f)
{
    LTE_DataContainer& lte = lte_data_list.next();
    lte.power_state = f[8];
    lte.registration_status = f[9];
    lte.signal_quality = f[10];
    lte.status_flags = f[11];
    lte.band = rd32(f + 12);
    // The logger may fill all 50 bytes; the last one stays a terminator so that no reader runs past the text.
    std::memcpy(lte.ip_interface_text, f + 16, LTE_DataContainer::TextSize - 1);
    lte.ip_interface_text[LTE_DataContainer::TextSize - 1] = 0;
    std::memcpy(lte.status_text, f + 66, LTE_DataContainer::TextSize - 1);
    lte.status_text[LTE_DataContainer::TextSize - 1] = 0;
}

namespace {

// Emits a pool's objects as one list, taking the pool out of the accumulator first; the storage goes back
// for reuse unless a nested decoding has started a new batch meanwhile.
template <typename T, typename Emit>
void handOverPool(LivePool<T>& accumulator, Emit emitList)
{
    if (accumulator.empty())
        return;
    LivePool<T> batch;
    // Swapping first matters when a slot runs an event loop and more is decoded: new objects then
    // go to the accumulator and not into the batch being read.
    batch.swap(accumulator);
    // The objects still belong to the batch: receivers must copy what they need before their slot
    // returns, because clear() and reuse follow.
    emitList(batch.pointers());
    batch.clear();
    if (accumulator.empty())
        accumulator.swap(batch);
}

// Releases the objects of a list into the receiver's hands (when there is one).
template <typename T>
QList<T*> releaseAll(std::vector<std::unique_ptr<T>>& owned)
{
    QList<T*> list;
    list.reserve(int(owned.size()));
    // After release() only the list refers to the objects, so whoever receives it must delete
    // them.
    for (auto& p : owned)
        list.append(p.release());
    owned.clear();
    return list;
}

} // namespace

// Status values keep their last content; only their flags are cleared, so hand_over stays silent
// about them until a new record arrives.
void LiveDataDecoder::discard()
{
    for (auto& pool : can_msg_lists)
        pool.clear();
    std::fill(std::begin(ccp_xcp_infos_new), std::end(ccp_xcp_infos_new), uint8_t(0));
    eth_frame_list.clear();
    tunneling_msg_list.clear();
    for (auto& pool : n5tap_msg_lists)
        pool.clear();
    for (auto& queue : ted_info_queues)
        queue.clear();
    std::fill(std::begin(rs485_infos_new), std::end(rs485_infos_new), uint8_t(0));
    for (auto& port : n5tap_infos_new)
        std::fill(std::begin(port), std::end(port), uint8_t(0));
    gps_data_list.clear();
    agm_data_list.clear();
    lte_data_list.clear();
    system_infos.new_data = 0;
}

// Emits kind by kind: CAN channels, Ethernet, RS485 ports, then the rest. Order of arrival holds
// within one list or queue, not between kinds.
void LiveDataDecoder::hand_over()
{
    for (int c = 0; c < CanChannels; ++c) {
        handOverPool(can_msg_lists[c], [&](const QList<CAN_Msg_Class*>& l) { emit signal_can_msg_list(c, l); });
        if (ccp_xcp_infos_new[c]) {
            // Cleared before the signal, so that a status decoded inside a slot sets it again and
            // is not lost.
            ccp_xcp_infos_new[c] = 0;
            emit signal_ccp_xcp_infos(c, ccp_xcp_infos[c][0], ccp_xcp_infos[c][1]);
        }
    }

    if (!eth_frame_list.empty()) {
        std::vector<std::unique_ptr<ETH_Frame_Class>> batch;
        batch.swap(eth_frame_list);
        // With nothing connected the list is never built, and batch deletes the objects at the end
        // of the block.
        if (isSignalConnected(QMetaMethod::fromSignal(&LiveDataDecoder::signal_ethernet_frame_list)))
            emit signal_ethernet_frame_list(0, releaseAll(batch));
    }
    if (!tunneling_msg_list.empty()) {
        std::vector<std::unique_ptr<TunnelingMsg>> batch;
        batch.swap(tunneling_msg_list);
        if (isSignalConnected(QMetaMethod::fromSignal(&LiveDataDecoder::sigEthTunnelingMsgList)))
            emit sigEthTunnelingMsgList(0, releaseAll(batch));
    }

    for (int p = 0; p < Rs485Ports; ++p) {
        handOverPool(n5tap_msg_lists[p], [&](const QList<N5Tap_Msg_Class*>& l) { emit signal_n5tap_msg_list(p, l); });
        while (!ted_info_queues[p].isEmpty()) {
            // Taken out before the signal, so a nested hand_over does not emit the same text
            // twice.
            const QPair<int, QString> entry = ted_info_queues[p].dequeue();
            emit signal_n5tap_TED_infos(p, entry.first, entry.second);
        }
        if (rs485_infos_new[p]) {
            rs485_infos_new[p] = 0;
            emit signal_rs485_infos(p, rs485_infos[p].status, rs485_infos[p].value);
        }
        for (int ch = 0; ch < N5TapChannels; ++ch) {
            if (n5tap_infos_new[p][ch]) {
                n5tap_infos_new[p][ch] = 0;
                emit signal_n5tap_infos(p, ch, n5tap_infos[p][ch]);
            }
        }
    }

    handOverPool(gps_data_list, [&](const QList<GPS_DataContainer*>& l) { emit signal_gps_data_list(l); });
    handOverPool(agm_data_list, [&](const QList<AGM_DataContainer*>& l) { emit signal_agm_data_list(l); });
    handOverPool(lte_data_list, [&](const QList<LTE_DataContainer*>& l) { emit signal_lte_data_list(l); });

    if (system_infos.new_data == 1) {
        system_infos.new_data = 0;
        // The signal carries no values; they stay in system_infos.
        emit signal_system_infos_received();
    }
}

// Live values: a CAN channel's record (its Live DBC signals and its CCP/XCP module) and a live-data stream. The
// stream goes through the live path; every batch of CAN frames is decoded into DBC signal values and, with the
// Ethernet frames, into measurement values of the module, as the live pages do.
//   u8 selection mask | u16 record length n | n bytes of the channel record | the stream (see live_feed.h)
#include "fuzz_target.h"
#include "live_feed.h"
#include "live_record_builder.h"
#include "streaming_frame.h"
#include "streamingclass_cfg_can.h"

#include <QBuffer>
#include <QDataStream>

namespace {

// Decodes live frames into signal and measurement values with a configuration that itself comes
// from the input. The seed side builds a channel, serialises it and puts CAN or Ethernet frames
// behind it; the target reads the channel back and feeds the frames to a LiveDataDecoder, whose
// slots pass each batch to the channel's extract functions. The two halves of a seed have to
// agree: PIDs, CAN identifiers and signal layouts in channelRecord match the frames in canStream.
// The results go into the volatile gValueSink, which keeps their reads from being optimised away.
volatile double gValueSink = 0;

StreamingClass_A2L_MEASUREMENT* measurement(const char* name, quint8 type, quint8 byteOrder)
{
    auto* m = new StreamingClass_A2L_MEASUREMENT;
    m->name = QLatin1String(name);
    m->data_type = type;
    m->byte_order = byteOrder;
    // Both flags are set, so that the seed with the recording mask has measurements to match as
    // well as those with the live mask.
    m->selection_flags = StreamingClass_A2L_MEASUREMENT::kSelRecording | StreamingClass_A2L_MEASUREMENT::kSelLive;
    // Refers by name to the conversion that channelRecord adds to the module, so the two strings
    // have to stay equal.
    m->conversion = QStringLiteral("lin");
    return m;
}

StreamingClass_A2L_ODT* odt(quint8 pid, const QList<QPair<quint8, const char*>>& elements)
{
    auto* o = new StreamingClass_A2L_ODT;
    o->pid = pid;
    QList<StreamingClass_A2L_ODT_ELEMENT*> list;
    for (const auto& [size, name] : elements) {
        auto* e = new StreamingClass_A2L_ODT_ELEMENT;
        e->size = size;
        e->names = QStringList{QLatin1String(name)};
        list.append(e);
    }
    o->set_elements(list);
    return o;
}

StreamingClass_DBC_Signal* dbcSignal(const char* name, quint32 msgId, qint16 startBit, qint16 bitLength,
                                     quint8 byteOrder, quint8 valueType, quint8 muxType = DBC_MUX_NONE,
                                     qint32 muxValue = 0)
{
    auto* s = new StreamingClass_DBC_Signal;
    s->name = QLatin1String(name);
    s->msgId = msgId;
    s->startBit = startBit;
    s->bitLength = bitLength;
    s->byteOrder = byteOrder;
    s->valueType = valueType;
    s->muxType = muxType;
    s->muxValue = muxValue;
    // All signals share the scaling raw * 0.5 - 10. WheelSpeed in the bytes 88 13 is 0x1388 =
    // 5000, which gives 2490.
    s->factor = 0.5;
    s->offset = -10;
    s->dlc = 8;
    s->flags = StreamingClass_DBC_Signal::kFlagRecord | StreamingClass_DBC_Signal::kFlagLive;
    return s;
}

// A channel as the A2L and DBC imports leave it: a module with one DAQ list of three ODTs (one value split over
// two of them) and Live DBC signals of two messages, one of them multiplexed.
QByteArray channelRecord(quint8 daqMode)
{
    StreamingClass_Cfg_CAN channel;
    channel.can_enabled = 1;
    StreamingClass_A2L_Module& module = channel.a2l_module;
    module.set_enabled(1);
    auto* lin = new StreamingClass_A2L_COMPU_METHOD;
    lin->name = QStringLiteral("lin");
    lin->conversion_type = A2L_CONV_LINEAR;
    // Linear conversion, 0.1 * raw - 40. Engine.Speed arrives as 34 12, least significant byte
    // first, so raw 0x1234 = 4660 gives 426. Vehicle.Odometer arrives as 00 01 86 A0, most
    // significant byte first, so raw 100000 gives 9960.
    lin->coeffs_linear[0] = 0.1;
    lin->coeffs_linear[1] = -40;
    module.set_compu_methods({lin});
    module.set_measurements({measurement("Engine.Speed", A2L_UWORD, A2L_MSB_LAST),
                             measurement("Engine.Temp", A2L_SBYTE, A2L_MSB_LAST),
                             measurement("Vehicle.Odometer", A2L_ULONG, A2L_MSB_FIRST),
                             measurement("Brake.Pressure", A2L_FLOAT32_IEEE, A2L_MSB_LAST),
                             measurement("Counter.Total", A2L_A_UINT64, A2L_MSB_LAST)});
    StreamingClass_A2L_CFG& cfg = module.get_a2l_cfg();
    cfg.transport = ACTIVE_A2L_IF_CCP_XCP_O_CAN;
    cfg.daq_mode = daqMode;
    auto* daq = new StreamingClass_A2L_DAQ;
    daq->name = QStringLiteral("10ms");
    daq->first_pid = 0x10;
    daq->max_odt = 4;
    daq->can_id = 0x720;
    // The sizes 2 + 1 + 4 fill the seven data bytes that a classic CAN frame leaves behind the
    // PID. The names tie the elements to the measurements above.
    StreamingClass_A2L_ODT* first = odt(0x10, {{2, "Engine.Speed"}, {1, "Engine.Temp"}, {4, "Vehicle.Odometer"}});
    StreamingClass_A2L_ODT* second = odt(0x11, {{4, "Brake.Pressure"}});
    // Counter.Total does not fit the rest of the second ODT: its bytes go one by one, split over two ODTs.
    for (quint8 k = 0; k < 3; ++k) {
        auto* e = new StreamingClass_A2L_ODT_ELEMENT;
        e->names = QStringList{QStringLiteral("Counter.Total")};
        e->split = 1;
        e->split_offset = k;
        second->elements.append(e);
    }
    // Takes the last five of the eight bytes, offsets 3 to 7. Counter.Total therefore needs the
    // DTOs 0x11 and 0x12 together: bytes 1 2 3 come in the first, 4 to 8 in the second.
    StreamingClass_A2L_ODT* third = odt(0x12, {});
    for (quint8 k = 3; k < 8; ++k) {
        auto* e = new StreamingClass_A2L_ODT_ELEMENT;
        e->names = QStringList{QStringLiteral("Counter.Total")};
        e->split = 1;
        e->split_offset = k;
        third->elements.append(e);
    }
    daq->set_odts({first, second, third});
    cfg.set_daqs({daq});

    // Mode, the low four bits of message 0x301, selects what follows it: 1 means Voltage, 2 means
    // Current, and both start at bit 8. Yaw is big-endian and starts at bit 39, the top bit of
    // byte 4, so it covers bytes 4 and 5.
    channel.dbc_signals = {
        dbcSignal("WheelSpeed", 0x200, 0, 16, 1, 0),
        dbcSignal("Torque", 0x200, 16, 12, 1, 1),
        dbcSignal("Yaw", 0x200, 39, 16, 0, 1),
        dbcSignal("Mode", 0x301, 0, 4, 1, 0, DBC_MUX_SWITCH),
        dbcSignal("Voltage", 0x301, 8, 32, 1, 2, DBC_MUX_MULTIPLEXED, 1),
        dbcSignal("Current", 0x301, 8, 16, 1, 1, DBC_MUX_MULTIPLEXED, 2),
    };
    return recordframe::toBytes(channel);
}

// Takes ints so that values above 0x7F can be listed without a cast; each is cut to one byte.
QByteArray dto(quint8 pid, std::initializer_list<int> bytes)
{
    QByteArray data(1, char(pid));
    for (int b : bytes)
        data.append(char(b));
    return data;
}

// What the logger streams for that channel: DTOs of each ODT on the DAQ identifier and the DBC messages.
QByteArray canStream(bool overloadBit)
{
    // 0x90 is PID 0x10 with its top bit set. The DTOs for 0x11 and 0x12 go out without that bit in
    // either case.
    const quint8 pid0 = overloadBit ? 0x90 : 0x10;
    QByteArray s;
    s += LiveRecordBuilder::canFrame(0, 100, 0x720, dto(pid0, {0x34, 0x12, 0xF6, 0x00, 0x01, 0x86, 0xA0}));
    s += LiveRecordBuilder::canFrame(0, 110, 0x720, dto(0x11, {0x00, 0x00, 0x20, 0x41, 1, 2, 3}));
    s += LiveRecordBuilder::canFrame(0, 120, 0x720, dto(0x12, {4, 5, 6, 7, 8}));
    s += LiveRecordBuilder::canFrame(0, 130, 0x200, QByteArray::fromHex("88130a0bfe7f0000"));
    s += LiveRecordBuilder::canFrame(0, 140, 0x301, QByteArray::fromHex("010000c8420000"));
    // Mode 2 selects Current, whose bytes E8 03 are 1000 and scale to 490.
    s += LiveRecordBuilder::canFrame(0, 150, 0x301, QByteArray::fromHex("02e803"));
    s += LiveRecordBuilder::canFrame(0, 160, 0x200, QByteArray::fromHex("8813")); // shorter than its signals
    return s;
}

QByteArray input(quint8 mask, const QByteArray& record, quint8 readSize, const QByteArray& stream)
{
    QByteArray in(1, char(mask));
    // The length has 16 bits, so a record of 65536 bytes or more would wrap it and the record's
    // tail would be taken for the stream.
    LiveRecordBuilder::put16(in, uint16_t(record.size()));
    return in + record + QByteArray(1, char(readSize)) + stream;
}

void readRecord(const QByteArray& blob, StreamingClass_Cfg_CAN& channel)
{
    QByteArray bytes = blob;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QDataStream stream(&buffer);
    recordframe::prepareStream(stream);
    stream >> channel;
}

void readMeasurements(const QList<StreamingClass_A2L_MEASUREMENT*>& values)
{
    for (const StreamingClass_A2L_MEASUREMENT* m : values)
        gValueSink = gValueSink + m->value + m->value_is_raw;
}

} // namespace

VKD_FUZZ_SEEDS(live_values)
{
    // The same first DTO as in canStream, here for the Ethernet seed. The DTO that follows it
    // there has three data bytes, one fewer than Brake.Pressure needs, so that seed also covers a
    // value cut off by the end of its frame.
    const QByteArray dtoBytes = dto(0x10, {0x34, 0x12, 0xF6, 0x00, 0x01, 0x86, 0xA0});
    return {
        {QStringLiteral("ccp_and_dbc"), input(0x02, channelRecord(0x00), 0, canStream(false))},
        {QStringLiteral("xcp_overload"), input(0x02, channelRecord(0x08), 0, canStream(true) + canStream(false))},
        {QStringLiteral("recording_mask_split_reads"), input(0x01, channelRecord(0x00), 9, canStream(false))},
        {QStringLiteral("xcp_on_ethernet"),
         input(0x02, channelRecord(0x08), 0,
               LiveRecordBuilder::ethernetFrame(dtoBytes) + LiveRecordBuilder::ethernetFrame(dto(0x11, {0, 0, 0x20})))},
    };
}

VKD_FUZZ_TARGET(live_values)
{
    vkdfuzz::quietMessages();
    vkdfuzz::Input in(data, size);
    const quint8 mask = in.u8();
    // Declared before the decoder and so destroyed after it, since the slots hold references to
    // channel and mask.
    StreamingClass_Cfg_CAN channel;
    // The length is read first, then that many bytes. What is left, starting with the read size,
    // goes to feedLiveStream.
    readRecord(in.bytes(in.u16()), channel);

    LiveDataDecoder decoder;
    QObject::connect(&decoder, &LiveDataDecoder::signal_can_msg_list, [&](int, const QList<CAN_Msg_Class*>& list) {
        for (const StreamingClass_DBC_Signal* s : channel.extract_dbc_live_values(list))
            gValueSink = gValueSink + s->value;
        // A QList of derived pointers does not convert to a QList of base pointers, so the
        // pointers are copied; the messages themselves are shared.
        QList<RawMessageBaseClass*> messages;
        for (CAN_Msg_Class* m : list)
            messages.append(m);
        readMeasurements(channel.a2l_module.extract_live_values(messages, mask));
    });
    QObject::connect(&decoder, &LiveDataDecoder::signal_ethernet_frame_list,
                     [&](int, const QList<ETH_Frame_Class*>& list) {
                         QList<RawMessageBaseClass*> messages;
                         for (ETH_Frame_Class* f : list)
                             messages.append(f);
                         readMeasurements(channel.a2l_module.extract_live_values(messages, mask));
                         // Comes after the extraction, because messages holds the same pointers.
                         // The CAN slot does not delete its messages.
                         qDeleteAll(list);
                     });
    vkdfuzz::feedLiveStream(in, decoder);
    return 0;
}

// The command channel from the logger: frames reassembled from reads of any size, their inner frames walked, and
// every text reply judged by the reply functions the pages use.
#include "cmd_frame.h"
#include "cmd_response.h"
#include "config_record_types.h"
#include "fuzz_target.h"
#include "streaming_frame.h"
#include "terminalstruct.h"

#include <QByteArray>

namespace {

// Wraps around: it adds up across every run of a fuzzing session, millions of them.
volatile uint32_t gCmdSink = 0;

void judgeReply(const QByteArray& reply)
{
    uint32_t n = uint32_t(get_cmd_response_key(reply).size());
    n += is_cmd_response_ok(reply) ? 1 : 0;
    n += is_cmd_response_error(reply) ? 1 : 0;
    n += uint32_t(get_cmd_response_error_text(reply).size());
    n += uint32_t(get_cmd_response_args(reply).size());
    n += uint32_t(cmd_response_text(reply).size());
    gCmdSink = gCmdSink + n;
}

} // namespace

VKD_FUZZ_SEEDS(cmd_frames)
{
    using cmd_frame::build_frame;
    // Replies as the logger sends them, and a frame that packs several inner frames (a record with its ack).
    const QByteArray request = build_frame(cfgrecord::TYPE_REQUEST_CONFIG, 7, QByteArray());
    const TerminalStruct cfg(QStringLiteral("seed"));
    QByteArray packed;
    cmd_frame::append_inner_frame(packed, cfgrecord::TYPE_GPS, 9, QByteArray::fromHex("0000000900000001010203"));
    cmd_frame::append_inner_frame(packed, cmd_frame::TYPE_ACK_OR_FIRMWARE, 9, QByteArray("OK"));
    cmd_frame::append_inner_frame(packed, cmd_frame::TYPE_TEXT, 10, QByteArray("GET_VERSION=1,8,3"));
    return {
        {QStringLiteral("ok"), QByteArray(1, '\0') + build_frame(cmd_frame::TYPE_TEXT, 1, QByteArray("OK"))},
        {QStringLiteral("error"),
         QByteArray(1, '\3') + build_frame(cmd_frame::TYPE_TEXT, 2, QByteArray("ERROR=-1105"))},
        {QStringLiteral("values"),
         QByteArray(1, '\0')
             + build_frame(cmd_frame::TYPE_TEXT, 3, QByteArray("GET_SD_INFO= 31166976 , 30000,1\0", 33))},
        {QStringLiteral("request_echo"), QByteArray(1, '\1') + request},
        {QStringLiteral("whole_configuration"),
         QByteArray(1, '\0') + build_frame(cfgrecord::TYPE_TERMINAL_STRUCT, 4, recordframe::toBytes(cfg))},
        {QStringLiteral("packed"), QByteArray(1, '\5') + cmd_frame::wrap_frame(packed)},
    };
}

VKD_FUZZ_TARGET(cmd_frames)
{
    vkdfuzz::quietMessages();
    vkdfuzz::Input in(data, size);
    const int readSize = in.u8();
    const QByteArray stream = in.rest();
    cmd_frame::Receiver receiver;
    const auto onFrame = [](const QByteArray& frame) {
        cmd_frame::for_each_inner_frame(frame, [](uint8_t type, uint16_t, const char* payload, uint32_t n) {
            const QByteArray bytes(payload, int(n));
            if (type == cmd_frame::TYPE_TEXT)
                judgeReply(bytes);
            else
                gCmdSink = gCmdSink + uint32_t(cmd_frame::is_record_type(type)) + uint32_t(bytes.size());
        });
    };
    int pos = 0;
    do {
        const int n = readSize == 0 ? stream.size() - pos : qMin(readSize, stream.size() - pos);
        if (!receiver.feed(stream.constData() + pos, n, onFrame))
            receiver.reset(); // the channel closes and a new connection starts clean
        pos += n;
    } while (pos < stream.size());
    return 0;
}

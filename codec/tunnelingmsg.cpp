/*
 * Cuts one tunnelled CAN or LIN message off a run of bytes and hands it back as an object. The
 * creator picks the layout from byte 8, tests the length byte against the layout's limit and
 * against the bytes left, and only then builds the message. The size used goes back with it, so a
 * caller can step to the next message; on a failure that size is 0.
 */
#include "tunnelingmsg.h"

#include <QtGlobal>

#include <cstdlib>
#include <cstring>

TunnelingMsg::TunnelingMsg(const uint8_t* bytes, uint32_t n)
{
    if (n == 0)
        return;
    buf = static_cast<uint8_t*>(std::malloc(n));
    if (!buf)
        return;
    std::memcpy(buf, bytes, n);
    bufSize = n;
}

TunnelingMsg::~TunnelingMsg()
{
    if (!borrowed && buf)
        std::free(buf);
}

TunnelingMsgCreator::Result TunnelingMsgCreator::newTunnelingMessage(const uint8_t* bytes, uint32_t remaining,
                                                                     std::unique_ptr<TunnelingMsg>& msg,
                                                                     uint32_t& consumed)
{
    msg.reset();
    consumed = 0;
    Result result = BadLength;
    if (remaining > 8) {
        // Read as signed, so a byte of 0xFF becomes -1 and counts as an unknown kind.
        const int8_t kind = static_cast<int8_t>(bytes[8]);
        if (kind >= 0 && kind <= 3) {
            // Byte 14 exists only from 15 bytes on. With 20 bytes left a data length of 5 just
            // fits (15 + 5), while 6 ends as BadLength.
            if (remaining >= 15) {
                const uint32_t d = bytes[14];
                if (d <= 64 && remaining >= 15 + d) {
                    consumed = 15 + d;
                    msg = std::make_unique<TunnelingMsgCAN>(bytes, consumed);
                    return Ok;
                }
            }
        } else if (kind >= 4 && kind <= 6) {
            if (remaining >= 12) {
                const uint32_t d = bytes[11];
                if (d <= 8 && remaining >= 12 + d) {
                    consumed = 12 + d;
                    msg = std::make_unique<TunnelingMsgLIN>(bytes, consumed);
                    return Ok;
                }
            }
        } else {
            qWarning("TunnelingMsgCreator::newTunnelingMessage() unknown type: %d", int(kind));
            result = BadKind;
        }
    }
    // Through the program's message handler, whose console policy caps the repeats of a stream of damaged records.
    qWarning("TunnelingMsgCreator::newTunnelingMessage() warning! %d|%d|%d", 0, result == BadKind ? 1 : 0,
             result == BadLength ? 1 : 0);
    return result;
}

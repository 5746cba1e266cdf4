/*
 * Encodes command-channel frames by appending to byte arrays, keeping no state between calls. A
 * frame with one payload is written straight into its buffer; a body of several inner frames is
 * collected first and then wrapped, because the outer length precedes it.
 */
#include "cmd_frame.h"

namespace cmd_frame {

namespace {
void put_u32(QByteArray& out, uint32_t v)
{
    // Shifting fixes the byte order whatever the host's.
    const char b[4] = {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char((v >> 24) & 0xFF)};
    out.append(b, 4);
}
} // namespace

void append_inner_frame(QByteArray& body, uint8_t type, uint16_t seq, const char* payload, int size)
{
    const char head[3] = {char(type), char(seq & 0xFF), char(seq >> 8)};
    body.append(head, 3);
    put_u32(body, uint32_t(size));
    if (size > 0)
        body.append(payload, size);
}

QByteArray wrap_frame(const QByteArray& body)
{
    QByteArray out;
    out.reserve(5 + body.size());
    out.append(char(START_BYTE));
    put_u32(out, uint32_t(body.size()));
    out.append(body);
    return out;
}

QByteArray build_frame(uint8_t type, uint16_t seq, const QByteArray& payload)
{
    QByteArray out;
    out.reserve(5 + INNER_HEADER_SIZE + payload.size());
    out.append(char(START_BYTE));
    // A 3-byte payload announces 10 here and 3 in the inner header.
    put_u32(out, uint32_t(payload.size() + INNER_HEADER_SIZE));
    append_inner_frame(out, type, seq, payload);
    return out;
}

bool is_record_type(int type)
{
    return (type >= 2 && type <= 6) || (type >= 20 && type <= 31) || type == 40 || type == 41
           || (type >= 50 && type <= 59) || (type >= 70 && type <= 89);
}

} // namespace cmd_frame

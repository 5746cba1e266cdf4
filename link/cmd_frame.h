#pragma once
#include <QByteArray>
#include <cstdint>

// The frame of the command channel, both directions, all numbers little-endian:
//   0xAA, u32 L (bytes that follow), then one or more inner frames: u8 type, u16 sequence, u32 N, N bytes.
// The program sends one inner frame per frame (L = N + 7); the logger may pack several into one frame.
namespace cmd_frame {

constexpr uint8_t START_BYTE = 0xAA;
constexpr int INNER_HEADER_SIZE = 7;
constexpr uint32_t MAX_FRAME_LEN = 100000000u;

constexpr uint8_t TYPE_TEXT = 1;
constexpr uint8_t TYPE_ACK_OR_FIRMWARE = 100;

// Appends one inner frame (type, sequence, payload length, payload) to `body`.
void append_inner_frame(QByteArray& body, uint8_t type, uint16_t seq, const char* payload, int size);
inline void append_inner_frame(QByteArray& body, uint8_t type, uint16_t seq, const QByteArray& payload)
{
    append_inner_frame(body, type, seq, payload.constData(), payload.size());
}
// Wraps a body of inner frames into a frame: start byte and length, then the body.
QByteArray wrap_frame(const QByteArray& body);
// One frame with one inner frame.
QByteArray build_frame(uint8_t type, uint16_t seq, const QByteArray& payload);

// Whether a type from the logger is a configuration record (2-6, 20-31, 40, 41, 50-59, 70-89).
bool is_record_type(int type);

// Reassembles frames from a byte stream that may arrive in any split. Bytes before a start byte are dropped
// one by one. The buffer grows only with the bytes actually received, never by the announced length.
// A length of 0 or above MAX_FRAME_LEN poisons the receiver: it drops everything until reset().
class Receiver {
public:
    enum State { HUNT = 0, LEN0 = 1, LEN1 = 2, LEN2 = 3, LEN3 = 4, BODY = 5, POISONED = 6 };

    // Calls on_frame(const QByteArray& body) for each complete frame. Returns false when a bad length
    // was met in this call (the receiver is then poisoned).
    template <class OnFrame>
    bool feed(const char* data, qint64 size, OnFrame&& on_frame);

    void reset()
    {
        state = HUNT;
        frame_len = 0;
        frame.clear();
    }
    int get_state() const { return state; }
    // Whether a frame has begun and not yet completed.
    bool in_frame() const { return state != HUNT && state != POISONED; }
    // The length the current frame announced (complete from state BODY on; the refused one when poisoned),
    // and the bytes of it held so far.
    uint32_t announced_length() const { return frame_len; }
    int held_bytes() const { return frame.size(); }

private:
    int state = HUNT;
    uint32_t frame_len = 0;
    QByteArray frame;
};

template <class OnFrame>
bool Receiver::feed(const char* data, qint64 size, OnFrame&& on_frame)
{
    qint64 pos = 0;
    while (pos < size) {
        switch (state) {
        case POISONED:
            return true;
        case HUNT:
            if (static_cast<uint8_t>(data[pos++]) == START_BYTE) {
                frame.clear();
                frame_len = 0;
                state = LEN0;
            }
            break;
        case LEN0:
        case LEN1:
        case LEN2:
        case LEN3: {
            const int shift = 8 * (state - LEN0);
            frame_len |= uint32_t(static_cast<uint8_t>(data[pos++])) << shift;
            if (state == LEN3) {
                if (frame_len == 0 || frame_len > MAX_FRAME_LEN) {
                    state = POISONED;
                    frame.clear();
                    return false;
                }
                state = BODY;
            } else {
                ++state;
            }
            break;
        }
        case BODY: {
            const qint64 want = qint64(frame_len) - frame.size();
            const qint64 take = qMin(want, size - pos);
            frame.append(data + pos, int(take));
            pos += take;
            if (frame.size() == qint64(frame_len)) {
                state = HUNT;
                QByteArray done;
                done.swap(frame);
                on_frame(static_cast<const QByteArray&>(done));
            }
            break;
        }
        }
    }
    return true;
}

// Walks the inner frames of a frame body. on_inner(type, seq, const char* payload, uint32_t n) is called for
// each complete inner frame; an inner frame that claims more than remains ends the walk (the rest is dropped).
template <class OnInner>
void for_each_inner_frame(const QByteArray& body, OnInner&& on_inner)
{
    const auto* p = reinterpret_cast<const uint8_t*>(body.constData());
    const qint64 size = body.size();
    qint64 pos = 0;
    while (size - pos >= INNER_HEADER_SIZE) {
        const uint8_t type = p[pos];
        const uint16_t seq = uint16_t(p[pos + 1] | (p[pos + 2] << 8));
        const uint32_t n = uint32_t(p[pos + 3]) | (uint32_t(p[pos + 4]) << 8) | (uint32_t(p[pos + 5]) << 16)
                           | (uint32_t(p[pos + 6]) << 24);
        pos += INNER_HEADER_SIZE;
        if (qint64(n) > size - pos)
            return;
        on_inner(type, seq, body.constData() + pos, n);
        pos += n;
    }
}

} // namespace cmd_frame
